#pragma once

#include <cstdint>

struct lua_State;

// One flat colour laid over the whole game screen, above everything else it draws, faded in
// or out over a given time. Scripts use it for scene changes.
class ColourFader {
public:
	enum State : int32_t { kFadingIn = 0, kFadingOut = 1, kFull = 2, kNone = 3 };

	ColourFader() = default;

	void update();
	void draw();
	int32_t getState() const { return state; }
	double getRatio() const { return ratio; }

	// Script functions.
	int luaSetColour(lua_State* state);
	int luaFadeToColour(lua_State* state);
	int luaFadeFromColour(lua_State* state);
	int luaIsFading(lua_State* state);
	int luaSetFadeFull(lua_State* state);
	int luaSetFadeNone(lua_State* state);
	int luaSetFadeRatio(lua_State* state);
	int luaGetFadeRatio(lua_State* state);

private:
	float r = 0, g = 0, b = 0, a = 0;
	int32_t state = kNone;
	double ratio = 0;
	double duration = 0;
};
