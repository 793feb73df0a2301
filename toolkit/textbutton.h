#pragma once

#include "core/str.h"
#include "toolkit/window.h"

namespace OvGUI {

// STAND-IN until the buttons are built: a window of a given pixel size that keeps its text
// and draws nothing.
class TextButton : public Window {
public:
	TextButton(int width, int height, str t)
		: text(t)
	{
		setPixSize(width, height);
	}

	void setText(str t) { text = t; }
	str getText() const { return text; }

private:
	str text;
};

} // namespace OvGUI
