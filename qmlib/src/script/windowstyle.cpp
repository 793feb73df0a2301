/*
 * Resolves a key of a window table to a Lua value and converts it to a C++ value or a new handle.
 * Each typed getter calls Find, which pushes the window's table and lets _GetTag search from
 * there. A hit leaves two stack slots for the getter to clear; a miss leaves none, so the getter
 * returns at once.
 */
#include "script/windowstyle.h"

#include "script/luabind.h"
#include "script/luafunction.h"
#include "script/luatable.h"
#include "base/debug.h"

#include <lua.hpp>

#include <cmath>
#include <vector>

bool TWindowStyle::_GetTag(char const* key, bool useDefault) const
{
	lua_State* L = mTable->GetState();
	lua_checkstack(L, 4);
	int start = lua_gettop(L);

	// First the table itself (or the globals, when it is not a table).
	if (lua_istable(L, start)) {
		lua_pushstring(L, key);
		lua_rawget(L, start);
	} else {
		LuaBind::GetGlobal(L, key);
	}
	if (!lua_isnil(L, -1))
		return true;
	lua_pop(L, 1);

	// Then the chain: the default style and its parents, or the table's own parents.
	std::vector<void const*> seen;
	// Recording the start table keeps it from being searched twice when the default style is that
	// same table.
	if (lua_istable(L, start))
		seen.push_back(lua_topointer(L, start));
	if (useDefault)
		LuaBind::GetGlobal(L, "gCurrentDefaultStyle");
	else if (lua_istable(L, start)) {
		lua_pushliteral(L, "parent");
		lua_rawget(L, start);
	} else {
		lua_pushnil(L);
	}
	// Depth starts at 1 because the start table counts, so at most 31 more are visited.
	for (int32_t depth = 1; depth < kMaxChainDepth && lua_istable(L, -1); ++depth) {
		void const* table = lua_topointer(L, -1);
		bool repeated = false;
		for (void const* earlier : seen)
			repeated = repeated || earlier == table;
		if (repeated)
			break;
		seen.push_back(table);

		lua_pushstring(L, key);
		lua_rawget(L, -2);
		if (!lua_isnil(L, -1)) {
			// The value overwrites the chain table at start + 1, so callers find it directly above
			// the start table at whatever depth it was found.
			lua_replace(L, start + 1);
			lua_settop(L, start + 1);
			return true;
		}
		lua_pop(L, 1);
		lua_pushliteral(L, "parent");
		lua_rawget(L, -2);
		// Dropping the child leaves its parent in the same slot, so the stack doesn't grow with
		// depth.
		lua_remove(L, -2);
	}
	lua_settop(L, start);
	return false;
}

lua_State* TWindowStyle::Find(str const& key) const
{
	if (!mTable)
		return nullptr;
	lua_State* L = mTable->GetState();
	mTable->Push();
	if (_GetTag(key.c_str(), true))
		return L;
	lua_pop(L, 1);
	return nullptr;
}

double TWindowStyle::GetNumber(str key, double defaultValue) const
{
	lua_State* L = Find(key);
	if (!L)
		return defaultValue;
	double value = LuaBind::GetNumber(L, -1);
	lua_pop(L, 2);
	return value;
}

str TWindowStyle::GetString(str key, str defaultValue) const
{
	lua_State* L = Find(key);
	if (!L)
		return defaultValue;
	str value = LuaBind::ToText(L, -1);
	lua_pop(L, 2);
	return value;
}

bool TWindowStyle::GetBool(str key, bool defaultValue) const
{
	lua_State* L = Find(key);
	if (!L)
		return defaultValue;
	// A found value of another type gives false, not defaultValue: the string "true" reads false
	// even with a default of true.
	bool value = false;
	switch (lua_type(L, -1)) {
	case LUA_TBOOLEAN:
		value = lua_toboolean(L, -1) != 0;
		break;
	case LUA_TNUMBER:
		// NaN compares unequal to 0, so it counts as true.
		value = lua_tonumber(L, -1) != 0.0;
		break;
	case LUA_TSTRING:
		WriteDbgWarning("PopBool used on lua string %s", lua_tostring(L, -1));
		break;
	default:
		WriteDbgWarning("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)",
		         lua_type(L, -1));
		break;
	}
	lua_pop(L, 2);
	return value;
}

TLuaFunction* TWindowStyle::GetFunction(str key) const
{
	lua_State* L = Find(key);
	if (!L)
		return nullptr;
	auto* function = new TLuaFunction(L);
	// One pop balances Find's two slots only if the handle's constructor takes the value off.
	lua_pop(L, 1);
	return function;
}

TLuaTable* TWindowStyle::GetTable(str key)
{
	lua_State* L = Find(key);
	if (!L)
		return nullptr;
	auto* table = new TLuaTable(L);
	lua_pop(L, 1);
	return table;
}
