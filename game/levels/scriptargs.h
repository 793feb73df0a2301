#pragma once

struct lua_State;

// A script function's whole-number argument at the index: the number rounded to the nearest
// int, 0 when it is missing or not a number.
int LuaRoundToInt(lua_State* L, int index);
