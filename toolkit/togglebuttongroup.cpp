/*
 * Keeps a row of buttons with a single selection, owning the buttons and listening to each. A
 * release moves the selection at once and reports it; a selection set from code is not reported
 * and shows once updateSelf has pressed the chosen button.
 */
#include "toolkit/togglebuttongroup.h"

#include "toolkit/button.h"

#include <algorithm>

namespace OvGUI {

ToggleButtonGroup::~ToggleButtonGroup()
{
	clear();
}

void ToggleButtonGroup::addButton(Button* b)
{
	if (!b)
		return;
	buttons.push_back(b);
	b->setListener(this);
	addWindow(b);
	// The first button added becomes the selection.
	if (buttons.size() == 1)
		selectedIndex = 0;
}

Button* ToggleButtonGroup::getButton(int i) const
{
	if (i < 0 || i >= getNumButtons())
		return nullptr;
	return buttons[static_cast<size_t>(i)];
}

int ToggleButtonGroup::getButtonIndex(Button* b) const
{
	auto it = std::find(buttons.begin(), buttons.end(), b);
	if (it == buttons.end())
		return -1;
	return static_cast<int>(it - buttons.begin());
}

void ToggleButtonGroup::setSelectedIndex(int i)
{
	// All go up here, and updateSelf presses the chosen one. With three buttons, 7 is clamped to 2
	// and -4 to 0.
	for (Button* b : buttons)
		b->setState(Button::kStateUp);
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
	int right = 0;
	int bottom = 0;
	for (Button* b : buttons) {
		b->calcAlignCoord();
		right = std::max(right, b->getPixPosX() + b->getPixWidth());
		bottom = std::max(bottom, b->getPixPosY() + b->getPixHeight());
	}
	setPixSize(right, bottom);
}

void ToggleButtonGroup::clear()
{
	for (Button* b : buttons) {
		// Taken out of the window tree before the delete, so that the tree keeps no pointer to a
		// freed button.
		removeWindow(b);
		delete b;
	}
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
	// Releasing the selected button again is not reported.
	if (listener && selectedIndex != old)
		listener->itemSelected(this, selectedIndex);
}

} // namespace OvGUI
