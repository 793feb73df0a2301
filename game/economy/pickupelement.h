#pragma once

#include "game/levels/element.h"

// STAND-IN until the pick-ups are built: the kind of element that lies on the ground to be
// picked up (items and money, type 8). It carries nothing yet; the game window gives its
// orders through it (walk there and pick up, or straight into the inventory when close).
class PickUpElement : public Element {
public:
	int getElementType() override { return kElementPickUp; }
};
