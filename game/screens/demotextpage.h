#pragma once

#include "toolkit/core/window.h"

#include <memory>

class TTextGraphic;

// A demo page of marked-up text: several faces from "fonts/", sizes, colours, alignment,
// outlines, bold, italic and underlined runs, tab stops, a link and a wrapped paragraph,
// laid out with the framework's text graphics on a paper panel that fills the parent.
// Hovering the link shows its hover colour.
class DemoTextPage : public OvGUI::Window {
public:
	DemoTextPage();
	~DemoTextPage() override;

	void draw() override;
	void messageMouseMove(int x, int y, int button, bool moved) override;

	// The page's markup.
	static char const* getMarkup();

private:
	// The text's box in window pixels: the panel less its margins.
	int textLeft();
	int textTop();

	std::unique_ptr<TTextGraphic> text;
};
