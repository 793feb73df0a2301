#pragma once

#include "core/str.h"
#include "toolkit/window.h"

namespace OvGUI {

// STAND-IN until the label widget is built with its fonts: a window that keeps its text and
// colour and draws nothing.
class Label : public Window {
public:
	Label() = default;

	void setText(str t) { text = t; }
	str getText() const { return text; }
	void setColour(double r, double g, double b, double a)
	{
		colourR = r;
		colourG = g;
		colourB = b;
		colourA = a;
	}

private:
	str text;
	double colourR = 1.0;
	double colourG = 1.0;
	double colourB = 1.0;
	double colourA = 1.0;
};

} // namespace OvGUI
