#pragma once

#include "toolkit/widgets/graphicprogressbar.h"

class GameWindow;

// The player's health bar in the top-left corner of the game window. The shown ratio eases
// toward the health ratio; below a fifth of full health the bar throbs red (0.25 s rise, a
// beep at the peak, 0.05 s hold, 0.25 s fall, 0.25 s rest) and the whole screen flashes red
// in time with it while the flash is on. A dead player's bar stays solid red. The first
// throb with an ointment in the inventory may start the tutorial that teaches using one.
// The bar is a child of the game window, which it asks for the player.
class PlayerHealthBar : public OvGUI::GraphicProgressBar {
public:
	static constexpr double kLowHealth = 0.2;
	// Per second.
	static constexpr double kThrobEaseOff = 1.0 / 0.3;

	PlayerHealthBar();
	~PlayerHealthBar() override;

	void setVisible(bool v) override { OvGUI::GraphicProgressBar::setVisible(v); }
	// The ratio the bar eases toward (bounded to 0..1).
	void setHealthRatio(double r) { setActualRatioFull(r); }
	void setHealthScreenFlashOn(bool on) { screenFlashOn = on; }
	bool getHealthScreenFlashOn() const { return screenFlashOn; }
	// Per frame: the throb.
	void gameUpdate();
	// Red over the 800 x 600 screen at 0.15 x the throb, when that exceeds 0.01.
	void drawScreenFlash();
	void easeOffScreenThrobAmount();

	int getPhase() const { return phase; }
	double getScreenThrobAmount() const { return screenThrobAmount; }
	// The number of beeps sounded.
	int getBeepCount() const { return beepCount; }

private:
	void setThrobColour(double throb);
	// The parent, when it is the game window.
	GameWindow* getGameWindow() const;
	void startOintmentTutorial(GameWindow* game);

	double phaseTime = 0.0;
	int phase = 0;
	double screenThrobAmount = 0.0;
	bool screenFlashOn = true;
	int beepCount = 0;
};
