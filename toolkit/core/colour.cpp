/*
 * Looks up preset colours and packs floating-point channels into bytes, each channel going through
 * the same limiting and scaling.
 */
#include "toolkit/core/colour.h"

#include <cstdint>

#include "toolkit/files/utils.h"

namespace OvGUI {

Colour::Colour(int preset)
{
	setColourType(preset);
}

void Colour::setColourType(int preset)
{
	struct Preset {
		float r, g, b;
	};
	static constexpr Preset kPresets[] = {
		{1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f},
		{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},
	};
	if (preset < 0 || preset >= int(sizeof(kPresets) / sizeof(kPresets[0])))
		return;
	r = kPresets[preset].r;
	g = kPresets[preset].g;
	b = kPresets[preset].b;
	a = 1.0f;
}

namespace {

uint8_t channel(double v)
{
	// NaN is the one value unequal to itself, and converting it to an integer would be undefined.
	if (!(v == v))
		return 0;
	boundDouble(v, 0.0, 1.0);
	// The cast cuts off the fraction: 0.5 becomes 127.5 and is stored as 127.
	return static_cast<uint8_t>(v * 255.0);
}

} // namespace

TColor32 packColour(double r, double g, double b, double a)
{
	TColor32 c;
	c.SetRed(channel(r));
	c.SetGreen(channel(g));
	c.SetBlue(channel(b));
	c.SetAlpha(channel(a));
	return c;
}

} // namespace OvGUI
