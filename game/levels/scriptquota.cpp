#include "game/levels/scriptquota.h"

#include "base/debug.h"

#include <lua.hpp>

#include <string>

namespace {

// The script that made the call: the chunk and line of the innermost Lua function.
std::string CallingScript(lua_State* L)
{
	lua_Debug record;
	for (int level = 0; L && lua_getstack(L, level, &record); ++level) {
		if (lua_getinfo(L, "Sl", &record) && record.what[0] != 'C')
			return std::string(record.short_src) + ":" + std::to_string(record.currentline);
	}
	return "?";
}

} // namespace

bool ScriptQuota::allows(lua_State* L, char const* function, size_t held)
{
	if (held < limit)
		return true;
	if (!told) {
		told = true;
		WriteDbgError("Script %s: %s refused: %zu %s are the most the scripts may keep (told "
			"once a session)", CallingScript(L).c_str(), function, limit, kind);
	}
	return false;
}
