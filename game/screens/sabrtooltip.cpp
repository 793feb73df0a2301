/*
 * Lays out and draws the tooltip through a mouse-over tag: setDesiredPos measures the current text
 * and stores the corner, which draw then turns into the tag's position.
 */
#include "game/screens/sabrtooltip.h"

#include "game/story/mouseovertag.h"
#include "toolkit/core/manager.h"

namespace {

constexpr int kEdge = 5;
constexpr int kBelow = 35;
constexpr int kAbove = 6;

} // namespace

SabrTooltip::SabrTooltip() : tag(std::make_unique<MouseOverTag>(nullptr))
{
	tag->setVisible(true);
	tag->setBackOpacityMult(0.9f);
}

SabrTooltip::~SabrTooltip() = default;

void SabrTooltip::setDesiredPos(int px, int py)
{
	tag->setText(text);
	width = tag->getWidth();
	height = tag->getHeight();
	int const screenW = OvGUI::Manager::screenWidth();
	int const screenH = OvGUI::Manager::screenHeight();
	if (px < kEdge)
		px = kEdge;
	if (px + width > screenW - kEdge)
		px = screenW - kEdge - width;
	// On a 600-high screen a 20-high tag at 550 would end at 605, past 595, so it goes to 524.
	if (py + kBelow + height > screenH - kEdge)
		py = py - height - kAbove;
	else
		py = py + kBelow;
	x = px;
	y = py;
}

void SabrTooltip::draw()
{
	if (!show)
		return;
	tag->setText(text);
	tag->setDesiredScreenPos(
		OvGUI::Vector2d(x + tag->getWidth() / 2, y + 2 + tag->getHeight()));
	tag->update();
	tag->draw(1.0f);
}
