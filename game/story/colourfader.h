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
	// Neither full nor none.
	bool isFading() const { return state != kFull && state != kNone; }

	// The operations behind the script functions of the same names.
	void setColour(float red, float green, float blue, float alpha);
	// Both restart from ratio 0 in any state.
	void fadeToColour(double seconds);
	void fadeFromColour(double seconds);
	void setFadeFull();
	void setFadeNone();
	// Sets the ratio, then ends a fade that it completes (see applyEndOfFade).
	void setFadeRatio(double value);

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
	// How much of the colour covers the screen: the ratio fading in, its rest fading out, all
	// of it when full, nothing when none.
	double getStrength() const;
	// A ratio below 0 becomes 0; one of 1 or more becomes 1 and ends a fade in (full) or out
	// (none).
	void applyEndOfFade();

	float r = 0, g = 0, b = 0, a = 0;
	int32_t state = kNone;
	double ratio = 0;
	double duration = 0;
};
