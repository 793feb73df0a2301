#pragma once

#include "toolkit/window.h"

class ComicManager;

// The screen that shows the session's comic pages, one at a time, and returns to the game
// window (or the main menu) after the last. Its page drawing and "next" button come with the
// comics; it knows whose pages to show and where to return.
class ComicWindow : public OvGUI::Window {
public:
	ComicWindow() = default;
	~ComicWindow() override = default;

	void setComicManager(ComicManager* manager) { comicManager = manager; }
	ComicManager* getComicManager() const { return comicManager; }
	void setReturnToMainMenu(bool on) { returnToMainMenu = on; }
	bool getReturnToMainMenu() const { return returnToMainMenu; }

private:
	ComicManager* comicManager = nullptr; // not owned: the session's
	bool returnToMainMenu = false;
};
