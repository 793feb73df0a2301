/*
 * Drives one sprite as a layer of a body: it picks the animation for a type from the definition
 * and passes colour, position and drawing on to the sprite. The draws that alter the tint save the
 * sprite's colour first and put it back afterwards, because the layer keeps no copy of its own.
 */
#include "game/characters/characterpiece.h"

#include "game/characters/characterpiecedef.h"
#include "toolkit/pictures/animation.h"
#include "toolkit/pictures/animationdef.h"
#include "toolkit/pictures/sprite.h"

namespace {

// The share of the layer's alpha that its ground shadow keeps.
constexpr float kShadowAlpha = 0.3f;

} // namespace

CharacterPiece::CharacterPiece(OvGUI::Window* window)
	: sprite(std::make_unique<OvGUI::Sprite>(window))
{
	sprite->setNaturalSize();
}

CharacterPiece::~CharacterPiece() = default;

void CharacterPiece::play(int type, bool flipX, double speedMult)
{
	if (!characterPieceDef) {
		sprite->removeCurrentAnimation();
		return;
	}
	OvGUI::AnimationDef* def = characterPieceDef->getAnimationDef(type);
	// Only a looping run of the same definition and mirror is kept; an animation that does not
	// loop starts over at each call. When the type has no animation the test fails, as running is
	// not null, and the code below clears the sprite.
	if (OvGUI::Animation* current = sprite->getAnimation()) {
		OvGUI::AnimationDef* running = current->getAnimationDef();
		if (running && running->getLooping() && running == def && sprite->getFlipX() == flipX)
			return;
	}
	// Set before the check for a missing def, so the mirror follows the request even while the
	// layer shows nothing.
	sprite->setFlip(flipX, false);
	if (!def) {
		sprite->removeCurrentAnimation();
		return;
	}
	sprite->playAnimation(def, speedMult, nullptr);
}

bool CharacterPiece::matchAnimationWith(CharacterPiece* other, int type)
{
	// Leaving here, before play, keeps whatever the layer was showing. A false from further down
	// comes after play has already acted on the new type.
	if (type < 0 || !other || !other->sprite)
		return false;
	play(type, other->sprite->getFlipX(), other->sprite->getAnimSpeedMult());
	OvGUI::Animation* mine = sprite->getAnimation();
	OvGUI::Animation* theirs = other->sprite->getAnimation();
	if (!mine || !theirs)
		return false;
	return mine->matchTimingWith(theirs);
}

OvGUI::Animation* CharacterPiece::getAnimation() const
{
	return sprite->getAnimation();
}

int CharacterPiece::getPriority() const
{
	OvGUI::Animation* a = sprite->getAnimation();
	return a ? a->getPriority() : -1;
}

void CharacterPiece::getColour(float& r, float& g, float& b, float& a) const
{
	sprite->getBlitColour(r, g, b, a);
}

void CharacterPiece::setColour(float r, float g, float b, float a)
{
	sprite->setBlitColour(r, g, b, a);
}

void CharacterPiece::setPos(OvGUI::Vector2d p)
{
	sprite->setPos(p);
}

OvGUI::Vector2d CharacterPiece::getPos() const
{
	return sprite->getPos();
}

bool CharacterPiece::getFlipX() const
{
	return sprite->getFlipX();
}

void CharacterPiece::update()
{
	sprite->update();
}

void CharacterPiece::draw(bool highlight, float highlightAmount)
{
	if (highlight)
		sprite->drawHighlight(highlightAmount);
	else
		sprite->draw();
}

void CharacterPiece::drawWithOpacity(bool highlight, float highlightAmount, float opacity)
{
	float r, g, b, a;
	sprite->getBlitColour(r, g, b, a);
	sprite->setBlitColour(r, g, b, a * opacity);
	draw(highlight, highlightAmount);
	sprite->setBlitColour(r, g, b, a);
}

void CharacterPiece::drawShadow(float opacity)
{
	float r, g, b, a;
	sprite->getBlitColour(r, g, b, a);
	// A layer alpha of 0.8 at opacity 0.5 gives 0.3 x 0.8 x 0.5 = 0.12.
	sprite->setBlitColour(0, 0, 0, kShadowAlpha * a * opacity);
	sprite->draw();
	sprite->setBlitColour(r, g, b, a);
}

bool animPriorityCmp(CharacterPiece* a, CharacterPiece* b)
{
	// Strictly less, as the standard sorts require, so of two layers with equal priority neither
	// comes before the other. Both pointers must be non-null.
	return a->getPriority() < b->getPriority();
}
