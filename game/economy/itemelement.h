#pragma once

#include "game/economy/pickupelement.h"

class ItemType;

// One item lying in a level: a pick-up whose look, size, mouse-over areas, reticle and
// sparkle come from its item type's ground look, whose sounds follow the item's kind and
// name, and which goes into the inventory as one item of its type. Made by
// ItemType::createItemElement, only for types that have a ground look.
class ItemElement : public PickUpElement {
public:
	// The type is not owned and must have a ground look.
	ItemElement(ItemType* type, GameSession* game);
	~ItemElement() override;

	ItemType* getItemType() const { return itemType; }
	double getDrawJitter() const { return drawJitter; }

	// ---- Element ----
	str getDebugName() override;
	double getAngle() override;
	double getWidth() override;
	double getHeight() override;
	// The ground look's local extent plus the position, truncated toward zero.
	int getExtentX1() override;
	int getExtentX2() override;
	int getExtentY1() override;
	int getExtentY2() override;
	OvGUI::ConvexPolygons* getInnerMouseOverPolys() override;
	OvGUI::ConvexPolygons* getOuterMouseOverPolys() override;
	OvGUI::ConvexPolygons* getHighlightMouseOverPolys() override;
	str getMouseOverText() override;
	// The ground draw point plus a jitter drawn once, so that items on one spot keep their
	// order from frame to frame.
	double getDrawPointY() override;

	// ---- PickUpElement ----
	str getDisplayName() override;
	// Dropable items that are no mission items may vanish.
	bool canAutoDelete() override;
	int getReticleWidth() override;
	int getReticleHeight() override;
	double getReticleAngle() override;
	int getReticleNumIcons() override;
	int getReticleOffsetX() override;
	int getReticleOffsetY() override;
	int getSparkleOffsetX() override;
	int getSparkleOffsetY() override;
	// By kind: ointment, gems and rings, puppies, other plain things, swords, firearms,
	// clothes of three weights and boots each have their sound and volume.
	void getDropSound(str& name, float& volumeFactor) override;
	// Inventory::addItem with the place it lay, rounded, for a drop back.
	void addToInventory(Inventory* inventory) override;
	// A puppy barks; everything else "pickupitem" at 0.25.
	void playPickUpSound() override;
	void drawSubClass(OvGUI::Window* window) override;

private:
	ItemType* itemType; // not owned: the item types'
	double drawJitter;
};
