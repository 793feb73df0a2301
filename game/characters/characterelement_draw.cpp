#include "game/characters/characterelement.h"

#include "game/characters/characterstate.h"
#include "toolkit/font.h"
#include "toolkit/fonts.h"
#include "toolkit/shapes.h"
#include "toolkit/window.h"

#include <cmath>
#include <numbers>

namespace {

// The stand-in's box around the feet: the character's outer mouse-over rectangle.
constexpr double kBoxLeft = -25;
constexpr double kBoxRight = 25;
constexpr double kBoxTop = -74;
constexpr double kBoxBottom = 10;
// The facing tick from the feet, and the gap between the box and the name above it.
constexpr double kFacingTickLength = 18;
constexpr int kNameGap = 2;

struct Colour {
	double r, g, b;
};
// The player blue, women pink, everyone else amber: told apart at a glance.
constexpr Colour kPlayerColour{0.25, 0.55, 1.0};
constexpr Colour kWomanColour{1.0, 0.45, 0.7};
constexpr Colour kManColour{1.0, 0.75, 0.2};

} // namespace

// Until the body layers are drawn, a character shows as a box with its facing and its name,
// faded as its state fades the body (the dead fade out, a door fades its passer).
void CharacterElement::draw(OvGUI::Window* w)
{
	if (!w)
		return;
	double o = activeState ? activeState->getCharOpacity() : 1.0;
	Colour c = player ? kPlayerColour : (isWoman() ? kWomanColour : kManColour);
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	double x1 = pos.x + kBoxLeft;
	double x2 = pos.x + kBoxRight;
	double y1 = pos.y + kBoxTop;
	double y2 = pos.y + kBoxBottom;
	shapes->drawFillRectSprite(w, x1, y1, x2, y2, c.r, c.g, c.b, 0.3 * o);
	// Two pixels wide, so that it reads on any ground.
	shapes->drawRectEdgeSprite(w, x1, y1, x2, y2, c.r, c.g, c.b, o);
	shapes->drawRectEdge(w->spriteToScreenX(x1) + 1, w->spriteToScreenY(y1) + 1,
		w->spriteToScreenX(x2) - 1, w->spriteToScreenY(y2) - 1, c.r, c.g, c.b, o);
	if (facingDirection >= 0 && facingDirection < 8) {
		double a = facingDirection * std::numbers::pi / 4; // clockwise on the screen from the right
		shapes->drawLineSprite(w, pos.x, pos.y, pos.x + kFacingTickLength * std::cos(a),
			pos.y + kFacingTickLength * std::sin(a), 0, 0, 0, o);
	}

	if (OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0)) {
		int x = w->spriteToScreenX(pos.x);
		int y = w->spriteToScreenY(y1) - font->getHeightPix() - kNameGap;
		str text = getDisplayName();
		font->setColour(0, 0, 0, 0.8 * o);
		font->drawStringCentered(text, x + 1, x + 1, y + 1);
		font->setColour(1, 1, 1, o);
		font->drawStringCentered(text, x, x, y);
	}

	if (activeState)
		activeState->draw(w);
}

void CharacterElement::playStandAnimation()
{
	// Only the switch into standing restarts the clock of the stand.
	if (animMode != 2)
		timeInAnimMode = 0;
	animMode = 2;
}

void CharacterElement::playDieAnimation()
{
	animMode = 4;
}
