#pragma once

// Shared fixtures of the script-host tests: the fake clock, an asset manager, captured debug
// lines, memory files for scripts, readers of Lua globals, and a script host of the test's own.

#include "app/platform.h"
#include "base/config.h"
#include "files/assetmanager.h"
#include "files/file.h"
#include "script/luabind.h"
#include "script/script.h"
#include "base/timesource.h"
#include "base/debug.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <list>
#include <memory>
#include <string>
#include <vector>

// A Lua global as text: "nil", "true" or "false", else the text of a string or number
// (numbers as the scripts write them).
inline std::string LuaGlobalText(lua_State* L, char const* name)
{
	lua_getglobal(L, name);
	std::string text = lua_isnil(L, -1)       ? "nil"
	                   : lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
	                                          : LuaBind::ToText(L, -1).c_str();
	lua_pop(L, 1);
	return text;
}

// Memory files whose texts live as long as this object (or until Clear, which takes them
// off the file layer again).
class TTestMemoryFiles {
public:
	TTestMemoryFiles() = default;
	TTestMemoryFiles(TTestMemoryFiles const&) = delete;
	TTestMemoryFiles& operator=(TTestMemoryFiles const&) = delete;
	~TTestMemoryFiles() { Clear(); }

	// Registers the text under a logical name; the answer is the registered text itself (a
	// test may change it in place, as the file layer reads it from there).
	std::string& Add(std::string const& name, std::string const& text)
	{
		mTexts.push_back(text);
		mNames.push_back(name);
		TFile::AddMemoryFile(name.c_str(), mTexts.back().data(), uint32_t(mTexts.back().size()));
		return mTexts.back();
	}

	void Clear()
	{
		for (std::string const& name : mNames)
			TFile::AddMemoryFile(name.c_str(), nullptr, 0);
		mNames.clear();
		mTexts.clear();
	}

private:
	std::list<std::string> mTexts;
	std::vector<std::string> mNames;
};

// A setting for as long as the object lives.
class TScopedSetting {
public:
	TScopedSetting(char const* key, char const* value) : mKey(key) { TPlatform::SetConfig(key, value); }
	~TScopedSetting() { TConfig::mConfigMap.erase(mKey); }
	TScopedSetting(TScopedSetting const&) = delete;
	TScopedSetting& operator=(TScopedSetting const&) = delete;

private:
	str mKey;
};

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
		mFiles.Clear();
		TAssetManager::SetInstance(nullptr);
	}

	// Registers a script under a logical name; the text lives as long as the test.
	std::string& AddFile(std::string const& name, std::string const& text)
	{
		return mFiles.Add(name, text);
	}

	static std::string Global(lua_State* L, char const* name) { return LuaGlobalText(L, name); }

	TManualTimeSource mTime;
	TScopedTimeSource mScopedTime{mTime};
	TAssetManager mAssets;
	std::vector<std::string> mDbg;
	TTestMemoryFiles mFiles;
};

// The base with a script host of the test's own (no window), its Lua state in L.
class ScriptHostTestBase : public ScriptTestBase {
protected:
	void SetUp() override
	{
		ScriptTestBase::SetUp();
		mScript = std::make_unique<TScript>(nullptr);
		L = mScript->GetState();
	}
	void TearDown() override
	{
		mScript.reset();
		ScriptTestBase::TearDown();
	}

	std::unique_ptr<TScript> mScript;
	lua_State* L = nullptr;
};
