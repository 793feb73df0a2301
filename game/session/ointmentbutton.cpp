/*
 * Stores the ointment count, disables the button at zero and prints the number over the button's
 * picture on each draw.
 */
#include "game/session/ointmentbutton.h"

#include <string>

#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"

OintmentButton::OintmentButton()
{
	setGraphic("gui_ointment_up", "gui_ointment_down", "gui_ointment_over",
		"gui_ointment_disabled");
}

OintmentButton::~OintmentButton() = default;

void OintmentButton::setNumOintments(int n)
{
	numOintments = n;
	setDisabled(n == 0);
}

void OintmentButton::draw()
{
	OvGUI::GraphicButton::draw();
	// The count goes on after the button so that it lands on top.
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(1);
	if (!font)
		return;
	int x = getLeft() + 36;
	int y = getTop() + 26;
	if (getState() == kStateDown) {
		++x;
		++y;
	}
	// A disabled button at opacity 0.5 gives 0.3 x 0.5 = 0.15 for shadow and number alike.
	double alpha = (isEnabled() ? 1.0 : 0.3) * getOpacity();
	str text(std::to_string(numOintments).c_str());
	font->setColour(0, 0, 0, alpha);
	font->drawStringFromRight(text, x + 1, y + 1);
	font->setColour(1, 1, 1, alpha);
	font->drawStringFromRight(text, x, y);
}
