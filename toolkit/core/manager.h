#pragma once

#include "base/str.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <utility>

struct TEvent;

namespace OvGUI {

class ConsolePrompt;
class FrameBench;
class Label;
class MouseCursor;
class OvEvent;
class OvGame;
class TUpdateGameTask;
class TextBox;
class TextButton;
class Tooltip;
class Transition;
class Window;

// The single entry of every toolkit event the main loop produces: drops it after exit(),
// toggles the frame-rate read-out on "W" held with "1", then routes it to the console or the
// window tree and finally to the game's global hook (GameHooks::globalEvent).
void managerCallbackFunc(OvEvent& e);

// The toolkit's central singleton. It owns the root of the window tree and a few shared
// widgets, puts the host window OvGame with its 16 ms frame task on the framework's modal
// stack, and runs the main loop: framework events become input state and toolkit events,
// and every event then goes on to the framework's window manager, whose idle processing runs
// the frame task (update) and draws the screen (draw). The game's pieces of a frame (tutorial,
// particles, music, overlays) and its options come in through the installed GameHooks.
//
// Main thread only.
class Manager {
public:
	// Set by run(); before it the host window draws the loading bar and no frame is updated.
	static bool finishedLoading;
	// drawLoadBar calls so far: the loading bar's progress out of 34.
	static int loadedChunks;

	static double defaultBackR;
	static double defaultBackG;
	static double defaultBackB;
	// The colour with which dialogs dim the screens under them: the background colour.
	static double defaultOverlayR;
	static double defaultOverlayG;
	static double defaultOverlayB;
	static float textColourR;
	static float textColourG;
	static float textColourB;
	static float textColourA;
	static float textShadowColourR;
	static float textShadowColourG;
	static float textShadowColourB;
	static float textShadowColourA;
	static float titleColourR;
	static float titleColourG;
	static float titleColourB;
	static float titleColourA;

	// Created on first use with the screen size, depth, mode and title of the game's hooks.
	static Manager* instance();
	static void deleteInstance();
	// The manager when one exists; never creates it.
	static Manager* getInstanceIfAny() { return sInstance.get(); }
	// The manager's screen size, or the game's when there is no manager yet.
	static int screenWidth();
	static int screenHeight();
	// True when the root child "logoscreens" is absent or hidden (or there is no manager).
	static bool logoScreensHidden();
	// Through the manager's cache when there is a manager, else straight to the renderer.
	static void setGlobalBlendModeShared(int mode);

	Manager(int width, int height, int depth, bool windowed, str title);
	~Manager();
	Manager(Manager const&) = delete;
	Manager& operator=(Manager const&) = delete;

	// ---- main loop ----
	void run();
	// False for the quit event: the loop ends.
	bool handleEvent(TEvent& e);
	void update();
	void draw();
	void messageCallback(OvEvent& e);
	void exit();
	// One loading step: pumps framework events for 0.2 s (first step) or 0.02 s so that the
	// host window draws the loading bar. A close request taken there is answered at once
	// (TPlatform::Exit): run() then ends as soon as it begins. Does nothing once run() has
	// started.
	static void drawLoadBar();

	// ---- accessors ----
	Window* getRoot() { return root.get(); }
	Window* getGameWindow() { return gameWindow; }
	Window* getLogoScreens() { return logoScreens; }
	Tooltip* getTooltip() { return tooltip.get(); }
	int getMouseX() const { return mouseX; }
	int getMouseY() const { return mouseY; }
	int getWidth() const { return width; }
	int getHeight() const { return height; }
	ConsolePrompt* getConsolePrompt() { return consolePrompt.get(); }
	bool getConsolePromptOpen() const { return consoleOpen; }
	void setConsolePromptOpen(bool open) { consoleOpen = open; }
	TextButton* getOkButton() { return okButton.get(); }
	TextButton* getYesButton() { return yesButton.get(); }
	TextButton* getNoButton() { return noButton.get(); }
	MouseCursor* getMouseCursor() { return mouseCursor.get(); }
	Label* getFrameRateLabel() { return frameRateLabel.get(); }
	TextBox* getDebugTextBox() { return debugTextBox.get(); }
	TUpdateGameTask* getUpdateTask() { return updateTask; }
	OvGame* getHostWindow() { return hostWindow; }
	bool isApplicationActive() const { return applicationActive; }
	bool isExiting() const { return exiting; }
	int getGlobalBlendMode() const { return blendMode; }
	bool isFillRequested() const { return fillRequested; }
	size_t getQueuedTransitionCount() const { return queuedTransitions.size(); }
	static double getDefaultBackR() { return defaultBackR; }
	static double getDefaultBackG() { return defaultBackG; }
	static double getDefaultBackB() { return defaultBackB; }
	static double getDefaultOverlayR() { return defaultOverlayR; }
	static double getDefaultOverlayG() { return defaultOverlayG; }
	static double getDefaultOverlayB() { return defaultOverlayB; }

	// ---- the window tree (forwarded to the root) ----
	void addWindow(Window* w);
	Window* getChild(str name);
	void moveChildToTopMes(Window* w);
	void moveChildToTopMes(str name);

	// ---- drawing ----
	// The next draw first fills the screen; every update clears the request.
	void setFillBack(double r, double g, double b);
	void setFillBack();
	void fill(double r, double g, double b);
	// 0 normal, 1 additive; the renderer is told only when the mode changes.
	void setGlobalBlendMode(int mode);
	void toggleShowFramerate();

	// Takes t and attaches it to the window at the start of the next update (deletes it
	// there when w is null, or with the manager when no update comes).
	void addTransition(Transition* t, Window* w);

	// ---- the five mouse checks of update(), in this order ----
	void checkMousePressMessage();
	void checkMouseReleaseMessage();
	void checkMouseDragMoveMessages();
	void checkMouseEnterMessage();
	void checkMouseExitMessage();

private:
	bool inside(int x, int y) const { return x >= 0 && x < width && y >= 0 && y < height; }

	// The first manager constructed; deleteInstance (or deleting it) ends it.
	static std::unique_ptr<Manager> sInstance;

	std::unique_ptr<Window> root;
	// Not owned: children of the root that the game added.
	Window* gameWindow = nullptr;
	Window* logoScreens = nullptr;
	int lastMouseX = 0;
	int lastMouseY = 0;
	int mouseX = 0;
	int mouseY = 0;
	bool lastLeftDown = false;
	bool leftDown = false;
	int width;
	int height;
	int depth;
	bool windowed;
	str title;
	int blendMode = 0;
	// Not owned: the host window's task list holds it.
	TUpdateGameTask* updateTask = nullptr;
	// Not owned: the framework's window manager holds it from the push on.
	OvGame* hostWindow = nullptr;
	bool fillRequested = false;
	double fillR = 0.0;
	double fillG = 0.0;
	double fillB = 0.0;
	bool exiting = false;
	bool applicationActive = true;
	std::unique_ptr<Label> frameRateLabel;
	std::unique_ptr<TextBox> debugTextBox;
	std::unique_ptr<TextButton> okButton;
	std::unique_ptr<TextButton> yesButton;
	std::unique_ptr<TextButton> noButton;
	std::unique_ptr<MouseCursor> mouseCursor;
	std::unique_ptr<Tooltip> tooltip;
	bool consoleOpen = false;
	std::unique_ptr<ConsolePrompt> consolePrompt;
	// Each transition with the window it goes to (not owned; null drops the transition).
	std::deque<std::pair<std::unique_ptr<Transition>, Window*>> queuedTransitions;
	// The frame benchmark's measuring run, when the environment asks for one.
	std::unique_ptr<FrameBench> frameBench;
};

} // namespace OvGUI
