#include "game/session/gamewindow.h"

#include "game/story/activescripts.h"
#include "game/objects/ambientsoundmanager.h"
#include "game/story/bubblemanager.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/objects/chairelementmanager.h"
#include "game/objects/clickobjectelementmanager.h"
#include "game/story/comicmanager.h"
#include "game/objects/doorlockmanager.h"
#include "game/objects/doormanager.h"
#include "game/story/heartmakermanager.h"
#include "game/screens/highlighteddisplay.h"
#include "game/economy/inventory.h"
#include "game/levels/level.h"
#include "game/story/missionmanager.h"
#include "game/screens/mouseovertag.h"
#include "game/screens/ointmentbutton.h"
#include "game/objects/overridesaveposmanager.h"
#include "game/objects/particleengine.h"
#include "game/characters/persistentstats.h"
#include "game/economy/pickupmanager.h"
#include "game/screens/playerhealthbar.h"
#include "game/story/randomencounters.h"
#include "game/story/scriptelementmanager.h"
#include "game/story/scriptablewidgets.h"
#include "game/screens/targetreticle.h"
#include "game/levels/togglevisels.h"
#include "game/objects/triggerareamanager.h"
#include "game/economy/vehiclemanager.h"
#include "game/characters/watchmanager.h"
#include "game/screens/weapontoggle.h"
#include "game/objects/weathermanager.h"
#include "game/screens/xpprogressdisplay.h"
#include "game/session/camera.h"
#include "game/session/colourfader.h"
#include "toolkit/chunkedimage.h"
#include "toolkit/graphicbutton.h"
#include "toolkit/label.h"

// A first frame of the session hub: the window exists, every session part is absent. The
// session's start, end and frame update fill it in.

GameWindow::GameWindow()
{
	setName("gamewindow");
	setUseVirtCoordPos(true, true);
	setUseVirtCoordDim(true, true);
	setVirtSize(1, 1);
}

GameWindow::~GameWindow()
{
	finish();
}

void GameWindow::init(str, str)
{
	initialized = true;
}

void GameWindow::finish()
{
	if (!initialized)
		return;
	initialized = false;
}

CharacterElement* GameWindow::getPlayerCharacter() const
{
	return characterManager ? characterManager->getPlayerCharacter() : nullptr;
}

OvGUI::GraphicButton* GameWindow::getRangedButton() const
{
	return nullptr;
}

bool GameWindow::isGameFrozen() const
{
	return freezeCounter > 0;
}

bool GameWindow::isFrozenOrLocked() const
{
	return isGameFrozen() || lockCounter > 0;
}

bool GameWindow::playerIsDead() const
{
	CharacterElement* player = getPlayerCharacter();
	return !player || player->isDead();
}

bool GameWindow::playerInActiveLevel() const
{
	CharacterElement* player = getPlayerCharacter();
	return player && activeLevel && player->getLevel() == activeLevel;
}

void GameWindow::updateSelf()
{
	OvGUI::Window::updateSelf();
}

void GameWindow::draw()
{
	OvGUI::Window::draw();
}

void GameWindow::transitionFinished(bool isIn)
{
	if (isIn)
		paused = false;
}

void GameWindow::setPlayerInDanger(bool danger)
{
	playerInDanger = danger;
}

void GameWindow::incrementLapseHits()
{
	++lapseHits;
}

void GameWindow::addFollowingPath(double seconds)
{
	followingPathTime += seconds;
}

void GameWindow::addNotFollowingPath(double seconds)
{
	notFollowingPathTime += seconds;
}

void GameWindow::setStillNeedNoHealthOintmentTutorial(bool needed)
{
	noHealthTutorialStillNeeded = needed;
}

void GameWindow::updateCombatMusic() {}
void GameWindow::setQuickInfoTag(str) {}
void GameWindow::updateQuickInfoTagPos() {}

void GameWindow::lockPlayerInPlace()
{
	++lockCounter;
}

void GameWindow::unlockPlayerInPlace()
{
	if (lockCounter > 0)
		--lockCounter;
}

void GameWindow::freezeGame()
{
	++freezeCounter;
}

void GameWindow::unfreezeGame()
{
	if (freezeCounter > 0)
		--freezeCounter;
}

void GameWindow::failGame(str explanation)
{
	gameFailed = true;
	failureText = explanation;
}

void GameWindow::goToPauseWindow() {}
void GameWindow::showLevelUpWindow(int, int, int, int, int, int, int, int, int, int) {}
void GameWindow::showRetryWindow(str) {}
void GameWindow::goToComicWindow() {}
void GameWindow::buildHud() {}
