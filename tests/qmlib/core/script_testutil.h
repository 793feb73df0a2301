#pragma once

// Shared fixtures of the script-host tests: the fake clock, an asset manager, captured debug
// lines, memory files for scripts, and readers of Lua globals.

#include "core/assetmanager.h"
#include "core/file.h"
#include "core/luabind.h"
#include "core/script.h"
#include "core/timesource.h"
#include "platform/debug.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <list>
#include <string>
#include <vector>

class ScriptTestBase : public ::testing::Test {
protected:
	void SetUp() override
	{
		mTime.SetMicroseconds(5000000);
		TAssetManager::SetInstance(&mAssets);
		SetDbgSink([this](char const* line) { mDbg.push_back(line); });
	}

	void TearDown() override
	{
		SetDbgSink({});
		for (std::string const& name : mFileNames)
			TFile::AddMemoryFile(name.c_str(), nullptr, 0);
		TAssetManager::SetInstance(nullptr);
	}

	// Registers a script under a logical name; the text lives as long as the test.
	void AddFile(std::string const& name, std::string const& text)
	{
		mFileTexts.push_back(text);
		mFileNames.push_back(name);
		TFile::AddMemoryFile(name.c_str(), mFileTexts.back().data(), uint32_t(mFileTexts.back().size()));
	}

	static std::string Global(lua_State* L, char const* name)
	{
		lua_getglobal(L, name);
		std::string text = lua_isnil(L, -1)       ? "nil"
		                   : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
		                                          : LuaBind::ToText(L, -1).c_str();
		lua_pop(L, 1);
		return text;
	}

	TManualTimeSource mTime;
	TScopedTimeSource mScopedTime{mTime};
	TAssetManager mAssets;
	std::vector<std::string> mDbg;
	std::list<std::string> mFileTexts;
	std::vector<std::string> mFileNames;
};
