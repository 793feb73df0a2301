/*
 * Runs a small timed cycle that turns low health into a red throb, a beep and a screen flash.
 * gameUpdate advances the cycle by the timer's frame time, colours the bar and leaves the throb in
 * screenThrobAmount, which drawScreenFlash later turns into a red rectangle over the screen.
 * Healthy and dead players leave the cycle early, and the flash then eases out by itself.
 */
#include "game/session/playerhealthbar.h"

#include <algorithm>

#include "game/characters/characterelement.h"
#include "game/economy/inventory.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/options.h"
#include "game/session/gamewindow.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"

namespace {

constexpr double kRise = 0.25;
constexpr double kHold = 0.05;
constexpr double kFall = 0.25;
constexpr double kRest = 0.25;
constexpr double kFlashStrength = 0.15;

} // namespace

PlayerHealthBar::PlayerHealthBar()
	: OvGUI::GraphicProgressBar("gui_player_health_bar_left", "gui_player_health_bar_middle",
		  "gui_player_health_bar_right", "gui_player_health_back_left",
		  "gui_player_health_back_middle", "gui_player_health_back_right", 4, 2, -8)
{
	setActualDisplayRatioFull(0.0);
	setPixSize(200, 20);
	setAlign(kAlignLeft, kAlignTop);
	setPixAlPos(8, 10);
	setVisible(true);
}

PlayerHealthBar::~PlayerHealthBar() = default;

void PlayerHealthBar::setThrobColour(double throb)
{
	// Green and blue drop as the throb rises: 0 leaves the pictures' own colours, 0.25 gives (1,
	// 0.75, 0.75), 1 is pure red.
	float t = float(std::clamp(throb, 0.0, 1.0));
	setBarColour(1, 1 - t, 1 - t, 1);
	setBackColour(1, 1 - t, 1 - t, 1);
}

void PlayerHealthBar::easeOffScreenThrobAmount()
{
	screenThrobAmount -= kThrobEaseOff * OvGUI::Timer::instance()->getDeltaT();
	if (screenThrobAmount < 0)
		screenThrobAmount = 0;
}

void PlayerHealthBar::gameUpdate()
{
	// Tests the health ratio itself, not the eased one on show, so the throb may start before the
	// bar has visibly fallen. Exactly 0.2 counts as healthy. Resetting the phase makes the next
	// throb begin with a full rise.
	if (getActualRatioFull() >= kLowHealth) {
		phaseTime = 0;
		phase = 0;
		setThrobColour(0);
		easeOffScreenThrobAmount();
		return;
	}
	phaseTime += OvGUI::Timer::instance()->getDeltaT();
	GameWindow* game = getGameWindow();
	CharacterElement* player = game ? game->getPlayerCharacter() : nullptr;
	if (player && player->isDead()) {
		// Solid red, no beep; the screen flash fades out.
		setThrobColour(1);
		easeOffScreenThrobAmount();
		return;
	}
	double throb = 0;
	switch (phase) {
	case 0:
		throb = phaseTime / kRise;
		// Time past the end of a phase is dropped, and the throb it produced is bounded after the
		// switch.
		if (phaseTime >= kRise) {
			phaseTime = 0;
			phase = 1;
			SoundEffectSystem::instance()->playSoundEffect("healthbeep", 0.5f, 0.0f);
			++beepCount;
		}
		break;
	case 1:
		throb = 1;
		if (phaseTime >= kHold) {
			phaseTime = 0;
			phase = 2;
		}
		break;
	case 2:
		throb = 1 - phaseTime / kFall;
		if (phaseTime >= kFall) {
			phaseTime = 0;
			phase = 3;
		}
		break;
	default:
		throb = 0;
		if (phaseTime >= kRest) {
			phaseTime = 0;
			phase = 0;
		}
		break;
	}
	throb = std::clamp(throb, 0.0, 1.0);
	setThrobColour(throb);
	screenThrobAmount = throb;
	startOintmentTutorial(game);
}

GameWindow* PlayerHealthBar::getGameWindow() const
{
	// Null without a parent or under another kind of window; the callers check for it.
	return dynamic_cast<GameWindow*>(getParent());
}

void PlayerHealthBar::startOintmentTutorial(GameWindow* game)
{
	if (!game || game->getOverrideNoHealthOintmentTutorial() ||
		!game->getStillNeedNoHealthOintmentTutorial())
		return;
	Inventory* inventory = game->getMainInventory();
	TutorialManager* tutorials = TutorialManager::instance();
	if (!inventory || inventory->getNumOintments() < 1 || tutorials->hasActiveTutorialDialogue())
		return;
	// Clearing the flag after the start keeps later frames from starting it again. While a
	// dialogue is active or no ointment is carried the flag stays set, so a later throbbing frame
	// tries again.
	tutorials->setDialogueScript("useointmentnohealth", 0);
	game->setStillNeedNoHealthOintmentTutorial(false);
}

void PlayerHealthBar::drawScreenFlash()
{
	double alpha = kFlashStrength * screenThrobAmount;
	if (!screenFlashOn || alpha <= 0.01)
		return;
	Options* options = Options::instance();
	OvGUI::Shapes::instance()->drawFillRect(0, 0, options->getWidth(), options->getHeight(), 1, 0,
		0, alpha);
}
