#include "game/characters/statewalkthroughdoor.h"

#include "game/characters/characterelement.h"
#include "game/objects/doorelement.h"

void StateWalkThroughDoor::getFadeColour(float& r, float& g, float& b, float& a)
{
	r = fadeColour[0];
	g = fadeColour[1];
	b = fadeColour[2];
	a = fadeColour[3];
}

void StateWalkThroughDoor::setWalkThroughDoor(bool in)
{
	goingIn = in;
	DoorElement* door = owner->getInDoor();
	if (!in && door) {
		fadeColour[0] = door->getFadeFromR();
		fadeColour[1] = door->getFadeFromG();
		fadeColour[2] = door->getFadeFromB();
		fadeColour[3] = door->getFadeFromA();
	}
}
