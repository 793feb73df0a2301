#pragma once

// Shared fixture of the button, slider and text-edit tests: the window-test base with a
// screen, a dialog pushed on top of it, a script sink that keeps every message nobody
// handled, a small Lua state for style tables, and readers for what was posted.

#include "script/luafunction.h"
#include "script/luatable.h"
#include "window/screen.h"
#include "qmlib/window/window_testutil.h"
#include "support/lua_fixture.h"

#include <lua.hpp>

#include <ostream>
#include <string>
#include <vector>

// Failures show texts as text.
inline void PrintTo(str const& text, std::ostream* out)
{
	*out << '"' << text.c_str() << '"';
}

// A map style that also answers "graphics" (a list of names) and "command" (a Lua function)
// from a Lua state of its own.
class TWidgetStyle : public TMapStyle {
public:
	explicit TWidgetStyle(lua_State* L) : L(L) {}

	TLuaTable* GetTable(str key) override
	{
		if (key == str("graphics") && mHasGraphics) {
			lua_createtable(L, int(mGraphics.size()), 0);
			for (size_t i = 0; i < mGraphics.size(); ++i) {
				lua_pushstring(L, mGraphics[i].c_str());
				lua_rawseti(L, -2, lua_Integer(i + 1));
			}
			return new TLuaTable(L);
		}
		return nullptr;
	}
	TLuaFunction* GetFunction(str key) const override
	{
		if (key != str("command") || mCommand.empty())
			return nullptr;
		if (luaL_loadstring(L, mCommand.c_str()) != LUA_OK)
			return nullptr;
		return new TLuaFunction(L);
	}

	void Graphics(std::vector<std::string> names)
	{
		mGraphics = std::move(names);
		mHasGraphics = true;
	}

	lua_State* L;
	std::vector<std::string> mGraphics;
	bool mHasGraphics = false;
	std::string mCommand;
};

// A sink that keeps the string-table switch, on as the platform leaves it at start-up.
class TWidgetSink : public TSinkScript {
public:
	bool EnableStringTable(bool enable) override
	{
		bool previous = mStringTable;
		mStringTable = enable;
		return previous;
	}
	bool mStringTable = true;
};

class WidgetTestBase : public WindowTestBase {
protected:
	void SetUp() override
	{
		WindowTestBase::SetUp();
		L = mLua.Open();
		mManager->AttachWindowScript(&mScript);
		mScreen = new TScreen;
		mScreen->SetWindowSize(800, 600);
		mManager->SetScreen(mScreen);
		mDialog = new TModalWindow;
		mDialog->SetName("dialog");
		mManager->PushModal(mDialog);
		mDialog->SetWindowPos(0, 0);
		mDialog->SetWindowSize(800, 600);
	}

	void TearDown() override
	{
		WindowTestBase::TearDown();
		mLua.Close();
	}

	// Hands every queued message on; those nobody takes reach the sink.
	std::vector<std::string> Dispatch()
	{
		mManager->DispatchMessages();
		std::vector<std::string> texts = mScript.Texts();
		mScript.mMessages.clear();
		return texts;
	}

	TTestLuaState mLua;
	lua_State* L = nullptr;
	TWidgetSink mScript;
	TScreen* mScreen = nullptr;
	TModalWindow* mDialog = nullptr;
};
