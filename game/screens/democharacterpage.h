#pragma once

#include "toolkit/core/window.h"

#include <memory>

class CharacterElement;

// The demo program's character page: one character of the game's body layers (the bare
// body and hair, with a bundle of clothes when the data has one) standing still, turning
// through the eight facings standing and walking, then sitting, guarding, aiming, lunging,
// parrying and dying, a little over a second each, with the animation type's name below it.
// Right-facing poses are the left-facing ones mirrored.
//
// The page fills its parent; its sprite space is the page's pixels.
class DemoCharacterPage : public OvGUI::Window {
public:
	DemoCharacterPage();
	~DemoCharacterPage() override;

	void updateSelf() override;
	void draw() override;

	// The pose shown now, an index into the page's list (for tests).
	int getStep() const { return step; }
	static int getStepCount();
	CharacterElement* getCharacter() const { return character.get(); }

private:
	void showStep();

	std::unique_ptr<CharacterElement> character;
	int step = 0;
	double time = 0.0;
};
