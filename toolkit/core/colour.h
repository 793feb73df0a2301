#pragma once

#include "base/color.h"

namespace OvGUI {

// A plain RGBA colour of four floats, each nominally 0 to 1, with six numbered presets.
class Colour {
public:
	Colour(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
	// A preset; a number without a preset gives opaque white.
	explicit Colour(int preset);

	// 0 white, 1 black, 2 grey, 3 red, 4 green, 5 blue, all opaque. Any other number leaves
	// the colour as it is.
	void setColourType(int preset);

	float r = 1.0f;
	float g = 1.0f;
	float b = 1.0f;
	float a = 1.0f;
};

// The channels (nominally 0 to 1) as a packed vertex colour. Each is held to 0..1 first, so
// a colour outside the range never wraps round as a byte (a bright ribbon turning dark);
// NaN gives 0.
TColor32 packColour(double r, double g, double b, double a);

} // namespace OvGUI
