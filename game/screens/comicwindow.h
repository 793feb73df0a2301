#pragma once

#include "game/session/gamescreens.h"
#include "toolkit/core/listener.h"
#include "toolkit/core/window.h"

#include <memory>

class ComicManager;

namespace OvGUI {
class TextButton;
}

// The screen "comicwindow": the session's comic pages one at a time, 800 x 600 in the middle
// of the screen, with a "next" button in its bottom-right corner; after the last page it
// returns to the game window (through a fade when the session asks for one) or, when told,
// to the main menu. Hiding it deletes the pages.
class ComicWindow : public OvGUI::Window, public OvGUI::Listener, public ComicScreen {
public:
	ComicWindow();
	~ComicWindow() override;

	// The session's pages; the session takes it back (null) when it ends.
	void setComicManager(ComicManager* manager) override { comicManager = manager; }
	ComicManager* getComicManager() const override { return comicManager; }
	void setReturnToMainMenu(bool on) override { returnToMainMenu = on; }
	bool getReturnToMainMenu() const { return returnToMainMenu; }
	OvGUI::TextButton* getNextButton() const { return nextButton.get(); }

	void updateSelf() override;
	void draw() override;
	void messageMouseMove(int x, int y, int button, bool moved) override;
	void messageMouseDrag(int x, int y, int button, bool moved) override;
	void messageBecomeInvisible() override;
	void buttonReleased(OvGUI::Button* button) override;

	// The next page, or out after the last.
	void continueComic();
	void exitComicWindow();
	void goToGameWindow();
	void goToMainMenu();

private:
	std::unique_ptr<OvGUI::TextButton> nextButton;
	ComicManager* comicManager = nullptr; // not owned: the session's
	bool returnToMainMenu = false;
};
