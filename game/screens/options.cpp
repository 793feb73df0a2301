#include "game/screens/options.h"

#include "toolkit/stringtable.h"

#include <lua.hpp>

std::unique_ptr<Options> Options::sInstance;

Options* Options::instance()
{
	if (!sInstance)
		sInstance.reset(new Options());
	return sInstance.get();
}

void Options::deleteInstance()
{
	sInstance.reset();
}

str Options::getWindowTitle() const
{
	return OvGUI::StringTable::instance()->getString("windowtitle");
}

int Options::luaGetWidth(lua_State* L)
{
	lua_pushinteger(L, getWidth());
	return 1;
}

int Options::luaGetHeight(lua_State* L)
{
	lua_pushinteger(L, getHeight());
	return 1;
}
