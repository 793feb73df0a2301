#include "game/characters/stateidle.h"

#include "game/characters/characterelement.h"
#include "toolkit/timer.h"

void StateIdle::update()
{
	owner->setEffectiveVel(OvGUI::Vector2d(0, 0));
	double dt = OvGUI::Timer::instance()->getDeltaT();
	idleTime += dt;
	if (lookTimer >= 0)
		lookTimer -= dt;
}
