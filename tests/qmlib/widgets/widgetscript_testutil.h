#pragma once

// The fixture of the widget-window tests that need the window script: the window test base
// with a screen, a window script attached to the manager, one modal window on top, memory
// files that live as long as the test, and readers of Lua globals.

#include "qmlib/script/script_testutil.h"
#include "qmlib/window/window_testutil.h"

#include "files/file.h"
#include "script/luabind.h"
#include "window/screen.h"
#include "script/windowscript.h"

#include <lua.hpp>

#include <list>
#include <string>
#include <vector>

class WidgetScriptTest : public WindowTestBase {
protected:
	void SetUp() override
	{
		WindowTestBase::SetUp();
		mScreen = new TScreen;
		mScreen->SetWindowSize(800, 600);
		mManager->SetScreen(mScreen);
		mScript = new TWindowScript(nullptr);
		mManager->AttachWindowScript(mScript);
		L = mScript->GetState();
		mModal = new TModalWindow;
		mModal->SetName("dialog");
		mModal->SetWindowSize(800, 600);
		mManager->PushModal(mModal);
		CaptureDbg();
	}

	void TearDown() override
	{
		mFiles.Clear();
		WindowTestBase::TearDown();
	}

	void AddFile(std::string const& name, std::string const& text) { mFiles.Add(name, text); }

	void Run(char const* lua) { mScript->DoLuaString(lua); }

	std::string G(char const* name) { return LuaGlobalText(L, name); }

	// Adopts the window into parent (the modal window by default) under that name.
	template <class TWin>
	TWin* Adopt(TWin* window, char const* name, TWindow* parent = nullptr)
	{
		window->SetName(name);
		(parent ? parent : mModal)->AdoptChild(window, true);
		return window;
	}

	bool DbgHas(std::string const& part) const
	{
		for (std::string const& line : mDbg)
			if (line.find(part) != std::string::npos)
				return true;
		return false;
	}

	TScreen* mScreen = nullptr;
	TWindowScript* mScript = nullptr;
	TModalWindow* mModal = nullptr;
	lua_State* L = nullptr;
	TTestMemoryFiles mFiles;
};
