/*
 * Replaces the toolkit's tooltip picture with a tag that updateSelf moves to the pointer and draw
 * paints, while the base window still decides when a tooltip is showing.
 */
#include "game/screens/mouseovertagarea.h"

#include "game/story/mouseovertag.h"

MouseOverTagArea::MouseOverTagArea() : tag(std::make_unique<MouseOverTag>(nullptr))
{
	tag->setVisible(true);
	// Needed for the tooltip timing behind isTooltipShowing; the text shown comes from the tag.
	setTooltip(true, "None");
}

MouseOverTagArea::~MouseOverTagArea() = default;

void MouseOverTagArea::setText(str text)
{
	tag->setText(text);
}

void MouseOverTagArea::updateSelf()
{
	OvGUI::Window::updateSelf();
	if (!isTooltipShowing())
		return;
	// The pointer in screen pixels, from its last position over this window.
	int x = relToAbsX(pixCurToParX(curVirtToPixX(lastMouseX)));
	int y = relToAbsY(pixCurToParY(curVirtToPixY(lastMouseY)));
	tag->setDesiredScreenPos(OvGUI::Vector2d(x, y - 2));
	tag->update();
}

void MouseOverTagArea::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	OvGUI::Window::draw();
	if (isTooltipShowing())
		tag->draw(1.0f);
}
