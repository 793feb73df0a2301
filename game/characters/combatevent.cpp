/*
 * Timed combat events: update() takes the frame time off the delay and calls updateSub(), which
 * does nothing until the event is done and then animates, deals damage or plays a sound.
 */
#include "game/characters/combatevent.h"

#include "game/characters/characterelement.h"
#include "game/characters/statefighting.h"
#include "game/objects/soundeffect.h"
#include "game/levels/gamesession.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

void CombatEvent::update()
{
	delay -= OvGUI::Timer::instance()->getDeltaT();
	updateSub();
}

void CombatEventAnimation::updateSub()
{
	if (!isDone() || !character)
		return;
	if (animType < 0)
		character->playEnGardeAnimation();
	else
		character->playCharAnimType(animType, flipX, 1.0);
	// Replaces any time set while the animation was waiting, so the fighter stays busy for the
	// whole exchange.
	if (StateFighting* fighting = character->getStateFighting())
		fighting->setCombatMoveTime(moveTime);
}

void CombatEventResult::updateSub()
{
	if (!isDone() || !victim)
		return;
	victim->hitParticles(false);
	victim->takeVirtualDamage(attacker);
}

void CombatEventSound::updateSub()
{
	if (!isDone() || !gameWindow || !soundEffect)
		return;
	Level* cameraLevel = nullptr;
	OvGUI::Vector2d cameraPos(0, 0);
	gameWindow->getCameraLevelPos(cameraLevel, cameraPos);
	// A clash on another level than the camera's is dropped, not played later.
	if (cameraLevel != level)
		return;
	float volume = 0;
	float pan = 0;
	OvGUI::getVolumeAndPan(cameraPos, pos, volume, pan);
	soundEffect->play(volume, pan);
}
