#pragma once

#include "base/str.h"

#include <memory>

namespace OvGUI {

class Button;
class OvEvent;
class Tooltip;
class Window;

// Everything the toolkit asks of the game above it, in one place: the toolkit includes no
// game header and calls the game only through the hooks installed here. The game installs
// its implementation at start-up; until then (and in programs without a game, such as the
// toolkit's tests) a null implementation answers, so the toolkit works on its own.
//
// The frame hooks are called at fixed points of Manager::update and Manager::draw, so the
// game's pieces keep their place in the frame (see each hook).
class GameHooks {
public:
	virtual ~GameHooks() = default;

	// ---- the screen, as the game's options hold it ----
	// The logical screen size; every window's sprite space and the manager's size.
	virtual int screenWidth() = 0;
	virtual int screenHeight() = 0;
	// -1 while windowed, else the colour depth of the full-screen mode.
	virtual int colourDepth() = 0;
	virtual bool windowed() = 0;
	virtual str windowTitle() = 0;
	// The display mode was switched from outside the game (the system or Alt-Enter).
	virtual void setWindowed(bool windowed) = 0;

	// ---- the manager's life ----
	// The tooltip box the manager owns and shows for every window.
	virtual std::unique_ptr<Tooltip> makeTooltip() = 0;
	// Called while the manager is built, right after its tooltip, with its root window: the
	// game makes the pieces it draws over the whole screen (the screen-level particles).
	virtual void managerStarting(Window* root) = 0;
	// Called while the manager is deleted, after the timer went and before its console
	// goes: the game deletes what managerStarting made.
	virtual void managerStopping() = 0;

	// ---- one frame: Manager::update ----
	// After the tooltip's update, before the pointer and the mouse messages: the particles.
	virtual void updateBeforeMouse() = 0;
	// After the mouse messages, right before the window tree's update: the tutorial.
	virtual void updateBeforeWindows() = 0;
	// After the window tree's and the console's update: the priority music.
	virtual void updateAfterWindows() = 0;

	// ---- one frame: Manager::draw ----
	// Right after the window tree: the tutorial, then the particles.
	virtual void drawOverWindows() = 0;
	// After the tooltip and the pointer, below the console, with the manager's screen size:
	// the developer's frame overlay.
	virtual void drawOverPointer(int width, int height) = 0;

	// ---- start-up ----
	// Drawn by the host window while the game loads, in the loading bar's frame colour.
	virtual void drawLoadingGraphic(float r, float g, float b) = 0;
	// The main loop starts: what only the loading screen drew can go.
	virtual void loadingFinished() = 0;

	// ---- input ----
	// Whether a button may act now (a tutorial can hold every other button back);
	// countRefusal is true when a refusal would count as a wrong click.
	virtual bool allowButtonUse(Button* button, bool countRefusal) = 0;
	// A button was used (released on itself and allowed).
	virtual void buttonUsed(Button* button) = 0;
	// Every toolkit event, after the window tree (or the console) has seen it: the cheat keys.
	virtual void globalEvent(OvEvent& e) = 0;
	// The left button went up while the root's window named "logoscreens" is shown.
	virtual void logoScreensMouseReleased(Window* logoScreens) = 0;
	// The display mode was switched while the root's window named "optionswindow" is shown:
	// its full-screen check box follows.
	virtual void optionsWindowDisplaySwitched(Window* optionsWindow) = 0;
};

// The answers of a toolkit without a game: an 800 x 600 window with no title, the plain
// tooltip, every button allowed, and nothing added to frames or events.
class NullGameHooks : public GameHooks {
public:
	int screenWidth() override { return 800; }
	int screenHeight() override { return 600; }
	int colourDepth() override { return -1; }
	bool windowed() override { return true; }
	str windowTitle() override { return ""; }
	void setWindowed(bool) override {}
	std::unique_ptr<Tooltip> makeTooltip() override;
	void managerStarting(Window*) override {}
	void managerStopping() override {}
	void updateBeforeMouse() override {}
	void updateBeforeWindows() override {}
	void updateAfterWindows() override {}
	void drawOverWindows() override {}
	void drawOverPointer(int, int) override {}
	void drawLoadingGraphic(float, float, float) override {}
	void loadingFinished() override {}
	bool allowButtonUse(Button*, bool) override { return true; }
	void buttonUsed(Button*) override {}
	void globalEvent(OvEvent&) override {}
	void logoScreensMouseReleased(Window*) override {}
	void optionsWindowDisplaySwitched(Window*) override {}
};

// Installs the game's hooks; nullptr puts the null ones back. Not owned: the installer keeps
// them alive until it installs others or nullptr. Main thread only.
void installGameHooks(GameHooks* hooks);
// The installed hooks, or the null ones.
GameHooks& gameHooks();

} // namespace OvGUI
