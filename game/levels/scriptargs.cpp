/*
 * Passes LuaBind's number straight to the toolkit's rounding, keeping no state.
 */
#include "game/levels/scriptargs.h"

#include "script/luabind.h"
#include "toolkit/files/utils.h"

int LuaRoundToInt(lua_State* L, int index)
{
	return OvGUI::roundToInt(LuaBind::GetNumber(L, index));
}
