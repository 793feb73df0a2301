/*
 * Runs one colour cover as a small state machine. Scripts set a colour and start a fade, update
 * advances the ratio by the timer's delta, and draw turns state and ratio into an opacity. The
 * ratio climbs from 0 to 1 in both directions; getStrength inverts it when fading out. Timed
 * updates and setFadeRatio both finish through applyEndOfFade, so either way of driving a fade
 * ends it alike.
 */
#include "game/story/colourfader.h"

#include "game/levels/options.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"

#include "script/luabind.h"

#include <lua.hpp>

#include <algorithm>

namespace {

// A weaker cover than this is not drawn.
constexpr double kMinVisibleStrength = 0.005;

} // namespace

double ColourFader::getStrength() const
{
	switch (state) {
	case kFadingIn:
		return ratio;
	case kFadingOut:
		return 1.0 - ratio;
	case kFull:
		return 1.0;
	default:
		return 0.0;
	}
}

void ColourFader::applyEndOfFade()
{
	if (ratio < 0) {
		ratio = 0;
		return;
	}
	if (ratio >= 1) {
		ratio = 1;
		if (state == kFadingIn)
			state = kFull;
		else if (state == kFadingOut)
			state = kNone;
	}
}

void ColourFader::update()
{
	if (state != kFadingIn && state != kFadingOut)
		return;
	// A fade of no length ends in its first update; a negative one runs backwards and is held
	// at 0 until something else changes the state.
	double dt = OvGUI::Timer::instance()->getDeltaT();
	// Each update adds its share of the whole: 0.5 s of a 2 s fade adds 0.25. Zero is tested first
	// because it cannot be the divisor.
	if (duration == 0)
		ratio = 1;
	else
		ratio += dt / duration;
	applyEndOfFade();
}

void ColourFader::draw()
{
	double strength = std::clamp(getStrength(), 0.0, 1.0);
	if (strength < kMinVisibleStrength || state == kNone)
		return;
	// The colour's own alpha scales the cover: with a = 0.5, a fade out at ratio 0.25 has strength
	// 0.75 and is drawn at 0.375.
	Options* options = Options::instance();
	OvGUI::Shapes::instance()->drawFillRect(0, 0, options->getWidth(), options->getHeight(), r, g,
		b, a * strength);
}

void ColourFader::setColour(float red, float green, float blue, float alpha)
{
	r = red;
	g = green;
	b = blue;
	a = alpha;
}

void ColourFader::fadeToColour(double seconds)
{
	state = kFadingIn;
	ratio = 0;
	duration = seconds;
}

void ColourFader::fadeFromColour(double seconds)
{
	state = kFadingOut;
	ratio = 0;
	duration = seconds;
}

void ColourFader::setFadeFull()
{
	ratio = 1;
	state = kFull;
}

void ColourFader::setFadeNone()
{
	ratio = 0;
	state = kNone;
}

void ColourFader::setFadeRatio(double value)
{
	// While fading, update carries on from the new value. In kFull or kNone it is stored, but the
	// drawn strength stays the same.
	ratio = value;
	applyEndOfFade();
}

// ---- script functions ----

int ColourFader::luaSetColour(lua_State* L)
{
	setColour(float(LuaBind::GetNumber(L, 1)), float(LuaBind::GetNumber(L, 2)),
		float(LuaBind::GetNumber(L, 3)), float(LuaBind::GetNumber(L, 4)));
	return 0;
}

int ColourFader::luaFadeToColour(lua_State* L)
{
	fadeToColour(LuaBind::GetNumber(L, 1));
	return 0;
}

int ColourFader::luaFadeFromColour(lua_State* L)
{
	fadeFromColour(LuaBind::GetNumber(L, 1));
	return 0;
}

int ColourFader::luaIsFading(lua_State* L)
{
	lua_pushboolean(L, isFading());
	return 1;
}

int ColourFader::luaSetFadeFull(lua_State*)
{
	setFadeFull();
	return 0;
}

int ColourFader::luaSetFadeNone(lua_State*)
{
	setFadeNone();
	return 0;
}

int ColourFader::luaSetFadeRatio(lua_State* L)
{
	setFadeRatio(LuaBind::GetNumber(L, 1));
	return 0;
}

int ColourFader::luaGetFadeRatio(lua_State* L)
{
	lua_pushnumber(L, ratio);
	return 1;
}
