/*
 * Lets Lua scripts call the toolkit's helpers. Each function reads its arguments from the Lua
 * stack by position, calls the C++ side and returns the number of results it pushed: one, or none
 * for the replay switch. The register functions at the end bind them to their global names.
 */
#include "toolkit/files/scriptglobals.h"

#include <lua.hpp>

#include "script/luabind.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/utils.h"

namespace OvGUI {

namespace {

// Goes through roundToInt, so 2.5 becomes 3 and a number beyond the int range becomes the nearest
// int limit.
int roundedArg(lua_State* L, int index)
{
	return roundToInt(LuaBind::GetNumber(L, index));
}

// The upper bound is excluded: randomInt(1, 6) gives 1 to 5.
int luaRandomInt(lua_State* L)
{
	lua_pushinteger(L, randomInt(roundedArg(L, 1), roundedArg(L, 2)));
	return 1;
}

int luaRandomDouble(lua_State* L)
{
	double a = LuaBind::GetNumber(L, 1);
	double b = LuaBind::GetNumber(L, 2);
	lua_pushnumber(L, a + (b - a) * randomDouble0to1());
	return 1;
}

int luaDistanceBetweenPoints(lua_State* L)
{
	lua_pushnumber(L, distanceBetweenPoints(LuaBind::GetNumber(L, 1), LuaBind::GetNumber(L, 2),
		LuaBind::GetNumber(L, 3), LuaBind::GetNumber(L, 4)));
	return 1;
}

int luaIntToFrancs(lua_State* L)
{
	str text = intToFrancs(roundedArg(L, 1));
	lua_pushlstring(L, text.c_str(), text.length());
	return 1;
}

int luaIntToCommaString(lua_State* L)
{
	str text = intToCommaString(roundedArg(L, 1));
	lua_pushlstring(L, text.c_str(), text.length());
	return 1;
}

int luaSetReplaySaving(lua_State* L)
{
	// Only a request: setSaving refuses to switch on outside cheat mode, and the script gets no
	// result to tell it so.
	SaveReplay::instance()->setSaving(lua_toboolean(L, 1) != 0);
	return 0;
}

int luaGetString(lua_State* L)
{
	str params[5];
	for (int i = 0; i < 5; ++i) {
		bool isText = false;
		// Parameter i is Lua argument i + 2, because argument 1 is the key. Arguments that are not
		// text leave their slot empty.
		str text = LuaBind::ToText(L, i + 2, &isText);
		if (isText)
			params[i] = text;
	}
	str text = StringTable::instance()->getString(LuaBind::ToText(L, 1), params[0], params[1],
		params[2], params[3], params[4]);
	lua_pushlstring(L, text.c_str(), text.length());
	return 1;
}

} // namespace

void registerUtilityGlobals(lua_State* L)
{
	LuaBind::SetGlobalFunction(L, "randomInt", luaRandomInt);
	LuaBind::SetGlobalFunction(L, "randomDouble", luaRandomDouble);
	LuaBind::SetGlobalFunction(L, "distanceBetweenPoints", luaDistanceBetweenPoints);
	LuaBind::SetGlobalFunction(L, "intToFrancs", luaIntToFrancs);
	LuaBind::SetGlobalFunction(L, "intToCommaString", luaIntToCommaString);
}

void registerReplayGlobals(lua_State* L)
{
	LuaBind::SetGlobalFunction(L, "setReplaySaving", luaSetReplaySaving);
}

void registerStringTableGlobals(lua_State* L)
{
	LuaBind::SetGlobalFunction(L, "getString", luaGetString);
}

} // namespace OvGUI
