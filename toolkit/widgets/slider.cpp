/*
 * Keeps one number, value, as the meeting point of the inputs: the setter, drags on the track and
 * drags of the handle store a bounded value and move nothing. updateSelf compares it with
 * reportedValue, tells the listener and then places the handle from it. The placement there and
 * buttonPosToValue are inverses built on the same pads, so a change to one needs the same change
 * in the other.
 */
#include "toolkit/widgets/slider.h"

#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/utils.h"

#include <cmath>
#include <cstdlib>

namespace OvGUI {

namespace {

// The middle of the track is clipped only at the sides.
constexpr int kClipTop = 0;
constexpr int kClipBottom = 10000;

} // namespace

Slider::Slider()
{
	setUseVirtCoordPos(false, false);
	setUseVirtCoordDim(false, false);
	setPixSize(100, 24);
	handle = std::make_unique<GraphicButton>();
	handle->setGraphic("gui_slider_button_up", "gui_slider_button_down",
		"gui_slider_button_over", "gui_slider_button_up");
	handle->setDragButton(true);
	addWindow(handle.get());
	handle->setListener(this);
	leftCell = Button::findCell("gui_slider_left");
	middleCell = Button::findCell("gui_slider_middle");
	rightCell = Button::findCell("gui_slider_right");
}

Slider::~Slider()
{
	// The handle is destroyed with the members, before the Window base, so it must leave the child
	// list while it still exists.
	removeWindow(handle.get());
}

void Slider::setSliderValue(double v)
{
	// NaN would pass the bounds and then be reported again on every frame.
	if (std::isnan(v))
		v = 0.0;
	boundDouble(v, 0.0, 1.0);
	value = v;
}

int Slider::getRightWithPad()
{
	return getPixWidth() - rightPad - handle->getPixWidth();
}

double Slider::buttonPosToValue(int x)
{
	// A slider no wider than its handle has no travel (or none to speak of): without this
	// the value would come from a division by zero or by a negative length.
	if (getPixWidth() <= handle->getPixWidth())
		return 0.0;
	// For a slider 100 wide and a handle 20 wide the right end is 100 + 3 - 20 = 83 and the travel
	// 85, so x = 15 gives 17 / 85 = 0.2.
	return double(x - leftPad) / double(getRightWithPad() - leftPad);
}

void Slider::updateSelf()
{
	handle->setPixAlPosY(getPixHeight() / 2 - handle->getPixHeight() / 2);
	if (value != reportedValue) {
		// Stored before the call: if the listener sets the slider again, the values differ once
		// more and the next update reports it.
		reportedValue = value;
		if (listener)
			listener->sliderValueChanged(this);
	}
	handle->setPixAlPosX(roundToInt((getRightWithPad() - leftPad) * value) + leftPad);
	Window::updateSelf();
}

void Slider::messageMouseDrag(int x, int y, int button, bool moved)
{
	double v = buttonPosToValue(pixParToCurX(x) - handle->getPixWidth() / 2);
	boundDouble(v, 0.0, 1.0);
	value = v;
	Window::messageMouseDrag(x, y, button, moved);
}

void Slider::buttonPressed(Button* b)
{
	if (b != handle.get())
		return;
	Manager* manager = Manager::getInstanceIfAny();
	int mouseX = manager ? manager->getMouseX() : 0;
	int mouseY = manager ? manager->getMouseY() : 0;
	grabOffsetX = mouseX - handle->getLeft();
	grabOffsetY = mouseY - handle->getTop();
	valueAtPress = buttonPosToValue(handle->getPixPosX());
}

void Slider::buttonDragged(int x, int y, Button* b)
{
	if (b != handle.get())
		return;
	double v = std::abs(y) <= kStrayDistance ? buttonPosToValue(x - grabOffsetX) : valueAtPress;
	boundDouble(v, 0.0, 1.0);
	value = v;
}

void Slider::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	float alpha = float(getOpacity());
	int left = getLeft();
	int right = getRight();
	int x1 = left + Button::cellWidth(leftCell);
	int x2 = right - Button::cellWidth(rightCell);
	int y = getTop() + getPixHeight() / 2 - Button::cellHeight(rightCell) / 2;
	Button::blitCell(leftCell, left, y, alpha);
	if (ImageMap* map = Button::selectCell(middleCell)) {
		int step = map->getCellWidth();
		// Tiles are drawn whole, so the clip cuts the last one at the right cell. It is lifted
		// afterwards because the map belongs to the registry, not to this slider.
		map->setClip(true, x1, kClipTop, x2, kClipBottom);
		int count = ImageMap::tileCount(x2 - x1, step);
		for (int i = 0; i < count; ++i)
			map->blitAlphaRectFx(x1 + i * step, y, 0.0f, 1.0f, alpha);
		map->setClip(false, 0, 0, 0, 0);
	}
	Button::blitCell(rightCell, x2, y, alpha);
	Window::draw();
}

} // namespace OvGUI
