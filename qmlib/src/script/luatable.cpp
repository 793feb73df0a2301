/*
 * Reads entries of an anchored Lua table by numeric key. The getters go through PushValue, which
 * puts the table and its entry on the main thread's stack and leaves just the entry, to be
 * converted and popped. Colours are read through a sub-table handle that lives only for the call.
 */
#include "script/luatable.h"

#include "script/luabind.h"
#include "script/script.h"

#include <lua.hpp>

#include <cmath>

bool TLuaTable::PushValue(double key) const
{
	lua_State* L = mLuaState;
	lua_checkstack(L, 3);
	Push();
	if (!lua_istable(L, -1)) {
		lua_pop(L, 1);
		return false;
	}
	// Whole keys must be integers to find the array part's entries.
	if (std::floor(key) == key && std::fabs(key) < 9.0e15)
		lua_rawgeti(L, -1, lua_Integer(key));
	else {
		lua_pushnumber(L, key);
		lua_rawget(L, -2);
	}
	lua_remove(L, -2);
	if (lua_isnil(L, -1)) {
		lua_pop(L, 1);
		return false;
	}
	return true;
}

double TLuaTable::GetNumber(double key, double defaultValue) const
{
	if (!PushValue(key))
		return defaultValue;
	double value = LuaBind::GetNumber(mLuaState, -1);
	lua_pop(mLuaState, 1);
	return value;
}

str TLuaTable::GetString(double key, str defaultValue) const
{
	if (!PushValue(key))
		return defaultValue;
	str value = LuaBind::ToText(mLuaState, -1);
	lua_pop(mLuaState, 1);
	return value;
}

std::unique_ptr<TLuaTable> TLuaTable::GetTable(double key) const
{
	if (!PushValue(key))
		return nullptr;
	if (!lua_istable(mLuaState, -1)) {
		lua_pop(mLuaState, 1);
		return nullptr;
	}
	// The new handle pops the entry as it anchors it, so the stack is level again without a
	// lua_pop.
	return std::make_unique<TLuaTable>(mLuaState);
}

TColor TLuaTable::GetColor(double key, TColor const& defaultValue) const
{
	std::unique_ptr<TLuaTable> sub = GetTable(key);
	if (!sub)
		return defaultValue;
	// With the default (0, 0, 0, 1), the list {1, 0.5} gives (1, 0.5, 0, 1).
	TColor color(float(sub->GetNumber(1, defaultValue.r)), float(sub->GetNumber(2, defaultValue.g)),
	             float(sub->GetNumber(3, defaultValue.b)), float(sub->GetNumber(4, defaultValue.a)));
	return color;
}

bool TLuaTable::DeferDelete(std::unique_ptr<TLuaTable> table)
{
	if (!table)
		return true;
	TScript* host = TScript::GetHost(table->GetState());
	if (!host)
		return false;
	host->DeferDeleteTable(std::move(table));
	return true;
}
