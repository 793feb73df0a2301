#pragma once

#include <memory>

#include "toolkit/widgets/tooltip.h"

class MouseOverTag;

// The game's tooltip: the toolkit's one tooltip box drawn as a mouse-over tag, placed like
// the toolkit's box (kept 5 pixels inside the screen, below the pointer or flipped above it
// near the bottom) but sized by the tag.
class SabrTooltip : public OvGUI::Tooltip {
public:
	SabrTooltip();
	~SabrTooltip() override;

	void setDesiredPos(int x, int y) override;
	void draw() override;

	MouseOverTag* getTag() const { return tag.get(); }

private:
	std::unique_ptr<MouseOverTag> tag;
};
