/*
 * Fills a colour from a table of six presets; the range check returns before any channel is
 * written, which leaves the constructor's white defaults standing.
 */
#include "toolkit/colour.h"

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

} // namespace OvGUI
