#pragma once

#include <memory>

#include "toolkit/geometry/vector2d.h"

class CharacterPieceDef;

namespace OvGUI {
class Animation;
class Sprite;
class Window;
} // namespace OvGUI

// One body layer: a sprite at its pictures' natural size that plays, for the animation type
// the body plays, its definition's animation, tinted with its own colour. Colour, position,
// mirroring and the running animation all live in the sprite. A layer without a definition,
// or whose definition lacks the type that plays, shows nothing.
class CharacterPiece {
public:
	explicit CharacterPiece(OvGUI::Window* window);
	~CharacterPiece();
	CharacterPiece(CharacterPiece const&) = delete;
	CharacterPiece& operator=(CharacterPiece const&) = delete;

	void setCharacterPieceDef(CharacterPieceDef* def) { characterPieceDef = def; }
	CharacterPieceDef* getCharacterPieceDef() const { return characterPieceDef; }

	// Starts the definition's animation of the type, mirrored or not, at the speed. A looping
	// animation that already runs with the same mirror is left running (asked for every
	// frame, a walk runs on smoothly; a new speed does not restart it). A type the definition
	// lacks stops the layer's animation.
	void play(int type, bool flipX, double speedMult);
	// Plays the type with the other layer's mirror and speed and, when both animations have
	// the same timing, takes over its clock so that the two run in step: true then.
	bool matchAnimationWith(CharacterPiece* other, int type);

	// Null when nothing plays.
	OvGUI::Animation* getAnimation() const;
	bool isAnimationVisible() const { return getAnimation() != nullptr; }
	// -1 when nothing plays; else the current frame's own priority, or the animation's.
	int getPriority() const;

	void getColour(float& r, float& g, float& b, float& a) const;
	void setColour(float r, float g, float b, float a);
	void setPos(OvGUI::Vector2d p);
	OvGUI::Vector2d getPos() const;
	bool getFlipX() const;

	void update();
	void draw(bool highlight, float highlightAmount);
	// As draw, with the alpha multiplied by opacity for this one draw.
	void drawWithOpacity(bool highlight, float highlightAmount, float opacity);
	// Black at 0.3 x the layer's alpha x opacity; the colour is left as it was.
	void drawShadow(float opacity);

	OvGUI::Sprite* getSprite() const { return sprite.get(); }

private:
	CharacterPieceDef* characterPieceDef = nullptr; // not owned
	std::unique_ptr<OvGUI::Sprite> sprite;
};

// The order of a character's layers: a before b when a's priority is lower.
bool animPriorityCmp(CharacterPiece* a, CharacterPiece* b);
