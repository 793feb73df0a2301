#pragma once

#include "script/luaobjectwrapper.h"

// A handle on a message box (the Lua userdata that holds a window message): keeps a box that
// a script posted alive while its message travels through the window manager's queue.
class TLuaMessage : public TLuaObjectWrapper {
public:
	explicit TLuaMessage(lua_State* state) : TLuaObjectWrapper(state) {}
};
