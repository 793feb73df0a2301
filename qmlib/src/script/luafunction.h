#pragma once

#include "script/luaobjectwrapper.h"

// A handle on a Lua function (a button's command, a style's function value, a closure the
// script host hands to a waiting coroutine). It holds whatever value it was made from; the
// users check that it is a function before calling it.
class TLuaFunction : public TLuaObjectWrapper {
public:
	explicit TLuaFunction(lua_State* state) : TLuaObjectWrapper(state) {}
};
