#pragma once

#include "base/str.h"
#include "toolkit/core/window.h"

namespace OvGUI {

class Font;

// A one-line text window with a colour and an optional drop shadow. It always takes the size
// of its text (every update), so its alignment places it: a right-aligned or centred label
// stays so when its text changes. The alpha of the text is the window's own opacity, so
// fading the label fades its children too.
class Label : public Window {
public:
	Label();
	~Label() override;

	void setText(str t) { text = t; }
	str getText() const { return text; }
	// r, g, b for the text; a becomes the window's own opacity.
	void setColour(double r, double g, double b, double a);
	void setShadowColour(double r, double g, double b, double a);
	void setShadow(bool on, int dx, int dy);

	double getColourR() const { return colourR; }
	double getColourG() const { return colourG; }
	double getColourB() const { return colourB; }
	bool getShadowOn() const { return shadowOn; }

	void updateSelf() override;
	// The size is always in pixels: the arguments are ignored.
	void setUseVirtCoordDim(bool x, bool y) override;
	void draw() override;

private:
	// The window's font, else toolkit font 0.
	Font* labelFont();

	str text;
	double colourR;
	double colourG;
	double colourB;
	bool shadowOn = false;
	int shadowDX = 1;
	int shadowDY = 1;
	double shadowR;
	double shadowG;
	double shadowB;
	double shadowA;
};

} // namespace OvGUI
