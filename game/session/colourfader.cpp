/*
 * Leaves the fader as constructed, in state kNone with ratio 0, since neither the frame calls nor
 * the script functions change it or draw.
 */
#include "game/session/colourfader.h"

void ColourFader::update() {}
void ColourFader::draw() {}
int ColourFader::luaSetColour(lua_State*) { return 0; }
int ColourFader::luaFadeToColour(lua_State*) { return 0; }
int ColourFader::luaFadeFromColour(lua_State*) { return 0; }
int ColourFader::luaIsFading(lua_State*) { return 0; }
int ColourFader::luaSetFadeFull(lua_State*) { return 0; }
int ColourFader::luaSetFadeNone(lua_State*) { return 0; }
int ColourFader::luaSetFadeRatio(lua_State*) { return 0; }
int ColourFader::luaGetFadeRatio(lua_State*) { return 0; }
