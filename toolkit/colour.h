#pragma once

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

} // namespace OvGUI
