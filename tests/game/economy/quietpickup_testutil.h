#pragma once

// A pick-up that answers the pick-up kinds' own questions with nothing to show or take, for
// tests that need a pick-up without an item type.

#include "game/economy/pickupelement.h"

class QuietPickUp : public PickUpElement {
public:
	QuietPickUp() : PickUpElement(nullptr) {}
	str getDisplayName() override { return str(); }
	bool canAutoDelete() override { return false; }
	int getReticleWidth() override { return 0; }
	int getReticleHeight() override { return 0; }
	double getReticleAngle() override { return 0; }
	int getReticleNumIcons() override { return 0; }
	int getReticleOffsetX() override { return 0; }
	int getReticleOffsetY() override { return 0; }
	int getSparkleOffsetX() override { return 0; }
	int getSparkleOffsetY() override { return 0; }
	void getDropSound(str&, float&) override {}
	void addToInventory(Inventory*) override {}
	void playPickUpSound() override {}
	void drawSubClass(OvGUI::Window*) override {}
};
