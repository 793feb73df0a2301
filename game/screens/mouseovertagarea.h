#pragma once

#include <memory>

#include "base/str.h"
#include "toolkit/core/window.h"

class MouseOverTag;

// An invisible area that shows a mouse-over tag just above the pointer once the pointer has
// rested on it for the window's tooltip delay, and hides it when the pointer leaves. The
// inventory and level-up windows lay these over their stats to explain them. The area shows
// its own tag, so the toolkit's shared tooltip is never asked for it.
class MouseOverTagArea : public OvGUI::Window {
public:
	MouseOverTagArea();
	~MouseOverTagArea() override;

	void setText(str text);
	MouseOverTag* getTag() const { return tag.get(); }

	void updateSelf() override;
	void draw() override;
	// The tag takes the place of the shared tooltip.
	void drawTooltip() override {}

private:
	std::unique_ptr<MouseOverTag> tag;
};
