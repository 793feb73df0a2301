#pragma once

#include "core/str.h"
#include "toolkit/window.h"

namespace OvGUI {

// STAND-IN until the text box is built with its fonts and scrolling: a window that keeps its
// text and draws nothing.
class TextBox : public Window {
public:
	TextBox() = default;

	void setText(str t) { text = t; }
	str getText() const { return text; }

private:
	str text;
};

} // namespace OvGUI
