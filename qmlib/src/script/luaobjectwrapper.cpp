/*
 * Stores, fetches and clears one registry slot keyed by the handle's address.
 */
#include "script/luaobjectwrapper.h"

#include <lua.hpp>

TLuaObjectWrapper::TLuaObjectWrapper(lua_State* state)
{
	lua_checkstack(state, 1);
	lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
	mLuaState = lua_tothread(state, -1);
	lua_pop(state, 1);
	// Pops the value, back on top after the thread lookup; a nil leaves no entry, and Push then
	// gives nil.
	lua_rawsetp(state, LUA_REGISTRYINDEX, this);
}

TLuaObjectWrapper::~TLuaObjectWrapper()
{
	lua_checkstack(mLuaState, 1);
	lua_pushnil(mLuaState);
	lua_rawsetp(mLuaState, LUA_REGISTRYINDEX, this);
}

void TLuaObjectWrapper::Push() const
{
	Push(mLuaState);
}

void TLuaObjectWrapper::Push(lua_State* thread) const
{
	lua_checkstack(thread, 1);
	lua_rawgetp(thread, LUA_REGISTRYINDEX, this);
}
