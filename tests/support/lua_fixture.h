#pragma once

// A Lua state of a test's own, for tests that call Lua directly rather than through the
// script host: opened by the test (with no library, or with the base library only) and closed
// when the test says so or when the holder goes, so that no failed assertion leaks it.

#include <lua.hpp>

class TTestLuaState {
public:
	enum ELibraries { kNoLibraries, kBaseLibrary };

	TTestLuaState() = default;
	explicit TTestLuaState(ELibraries libraries) { Open(libraries); }
	~TTestLuaState() { Close(); }
	TTestLuaState(TTestLuaState const&) = delete;
	TTestLuaState& operator=(TTestLuaState const&) = delete;

	// A new state in place of any open one.
	lua_State* Open(ELibraries libraries = kNoLibraries)
	{
		Close();
		mState = luaL_newstate();
		if (libraries == kBaseLibrary) {
			luaL_requiref(mState, "_G", luaopen_base, 1);
			lua_pop(mState, 1);
		}
		return mState;
	}

	void Close()
	{
		if (mState)
			lua_close(mState);
		mState = nullptr;
	}

	lua_State* Get() const { return mState; }

private:
	lua_State* mState = nullptr;
};
