/*
 * Makes a Lua thread and anchors it, which pops it off the creating stack.
 */
#include "script/luathread.h"

#include "script/luaobjectwrapper.h"

#include <lua.hpp>

TLuaThread::TLuaThread(lua_State* state)
{
	lua_checkstack(state, 1);
	mThreadState = lua_newthread(state);
	mAnchor = std::make_unique<TLuaObjectWrapper>(state);
}

TLuaThread::~TLuaThread() = default;
