/*
 * Creates a Lua thread from a given state, with a wrapper object that lives as long as the
 * TLuaThread.
 */
#include "core/luathread.h"

#include "core/luaobjectwrapper.h"

#include <lua.hpp>

TLuaThread::TLuaThread(lua_State* state)
{
	lua_checkstack(state, 1);
	mThreadState = lua_newthread(state);
	mAnchor = new TLuaObjectWrapper(state);
}

TLuaThread::~TLuaThread()
{
	delete mAnchor;
}
