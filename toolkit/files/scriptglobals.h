#pragma once

struct lua_State;

namespace OvGUI {

// Script functions of the toolkit's helpers, registered as plain Lua globals by the game's
// script host. Arguments are read by position; a missing number counts as 0, and nothing
// here raises a Lua error.

// randomInt(a, b), randomDouble(a, b), distanceBetweenPoints(x1, y1, x2, y2),
// intToFrancs(n), intToCommaString(n). Whole-number arguments are rounded as roundToInt does.
void registerUtilityGlobals(lua_State* L);

// setReplaySaving(on): switches replay recording by the truth of its argument (nil and false
// are off).
void registerReplayGlobals(lua_State* L);

// getString(key, ...): the text of key; arguments 2 to 6 that are strings or numbers are its
// parameters (numbers as Lua writes them), anything else counts as empty.
void registerStringTableGlobals(lua_State* L);

} // namespace OvGUI
