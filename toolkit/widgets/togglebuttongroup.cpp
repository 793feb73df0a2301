/*
 * Keeps one button of a set held down and reports when a click changes which one. A click arrives
 * through buttonReleased, which updates the selection and the button states at once. Selecting
 * from code only moves the index and lifts the buttons; the next updateSelf presses the selected
 * one.
 */
#include "toolkit/widgets/togglebuttongroup.h"

#include "toolkit/widgets/button.h"

#include <algorithm>

namespace OvGUI {

ToggleButtonGroup::~ToggleButtonGroup()
{
	// Members are destroyed before the Window base, so the buttons are detached as children while
	// they still exist.
	clear();
}

void ToggleButtonGroup::addButton(std::unique_ptr<Button> owned)
{
	if (!owned)
		return;
	Button* b = owned.get();
	buttons.push_back(std::move(owned));
	b->setListener(this);
	addWindow(b);
	if (buttons.size() == 1)
		selectedIndex = 0;
}

Button* ToggleButtonGroup::getButton(int i) const
{
	if (i < 0 || i >= getNumButtons())
		return nullptr;
	return buttons[static_cast<size_t>(i)].get();
}

int ToggleButtonGroup::getButtonIndex(Button* b) const
{
	auto it = std::find_if(buttons.begin(), buttons.end(),
		[b](std::unique_ptr<Button> const& own) { return own.get() == b; });
	if (it == buttons.end())
		return -1;
	return static_cast<int>(it - buttons.begin());
}

void ToggleButtonGroup::setSelectedIndex(int i)
{
	for (auto const& b : buttons)
		b->setState(Button::kStateUp);
	// std::clamp needs a low bound no greater than the high one, which an empty group would break.
	// With three buttons, 7 becomes 2.
	if (buttons.empty())
		selectedIndex = -1;
	else
		selectedIndex = std::clamp(i, 0, getNumButtons() - 1);
}

void ToggleButtonGroup::setSelectedButton(Button* b)
{
	int i = getButtonIndex(b);
	if (i >= 0)
		setSelectedIndex(i);
}

void ToggleButtonGroup::setFitSize()
{
	// Starting from 0 gives an empty group size 0 x 0; buttons at x 0 and 50, each 40 wide, give
	// width 90.
	int right = 0;
	int bottom = 0;
	for (auto const& b : buttons) {
		b->calcAlignCoord();
		right = std::max(right, b->getPixPosX() + b->getPixWidth());
		bottom = std::max(bottom, b->getPixPosY() + b->getPixHeight());
	}
	setPixSize(right, bottom);
}

void ToggleButtonGroup::clear()
{
	for (auto const& b : buttons)
		removeWindow(b.get());
	buttons.clear();
	selectedIndex = -1;
}

void ToggleButtonGroup::updateSelf()
{
	if (Button* selected = getSelectedButton())
		selected->setState(Button::kStateDown);
	Window::updateSelf();
}

void ToggleButtonGroup::draw()
{
	Window::draw();
}

void ToggleButtonGroup::buttonReleased(Button* b)
{
	int old = selectedIndex;
	selectedIndex = getButtonIndex(b);
	for (int i = 0; i < getNumButtons(); ++i)
		buttons[static_cast<size_t>(i)]->setState(i == selectedIndex ? Button::kStateDown
																	  : Button::kStateUp);
	// Clicking the selected button again keeps it down without a call. The listener runs last, so
	// it already sees the new selection.
	if (listener && selectedIndex != old)
		listener->itemSelected(this, selectedIndex);
}

} // namespace OvGUI
