#pragma once

#include "toolkit/core/listener.h"
#include "toolkit/core/window.h"

#include <memory>

namespace OvGUI {
class ChunkedImage;
class Label;
class TextButton;
} // namespace OvGUI

// The title screen ("mainmenu"): the title picture and lettering, five buttons (play,
// options, achievements, change player, exit), a welcome line naming the active player and
// the notice line. It asks for the title music when it appears and leaves for the game, the
// options, the achievements, the change-player dialog or the exit dialog through transitions.
class MainMenu : public OvGUI::Window, public OvGUI::Listener {
public:
	// The title music's priority in the music player.
	static constexpr int kTitleMusicPriority = 1000;
	// The title lettering is drawn this far left of and above the menu's corner.
	static constexpr int kTitleLeftOffset = 146;
	static constexpr int kTitleUpOffset = 76;

	MainMenu();
	~MainMenu() override;

	void transitionFinished(bool /*in*/) override {}
	void updateSelf() override;
	void drawBetweenWindowAndTransition() override {}
	void draw() override;
	void messageMouseMove(int x, int y, int button, bool moved) override;
	void messageBecomeVisible() override;
	void messageBecomeInvisible() override {}

	void buttonReleased(OvGUI::Button* button) override;

	// Starts a session for the active profile (making "Player 1" the active profile when none
	// is) unless one runs already.
	void ensureGameWindowInitialized();

	OvGUI::TextButton* getPlayButton() const { return playButton.get(); }
	OvGUI::TextButton* getOptionsButton() const { return optionsButton.get(); }
	OvGUI::TextButton* getAchievementsButton() const { return achievementsButton.get(); }
	OvGUI::TextButton* getExitButton() const { return exitButton.get(); }
	OvGUI::TextButton* getChangePlayerButton() const { return changePlayerButton.get(); }
	OvGUI::Label* getWelcomeLabel() const { return welcomeLabel.get(); }
	OvGUI::Window* getWelcomeBox() const { return welcomeBox.get(); }
	// The title music's request in the music player; -1 while none is held.
	int getTitleMusicId() const { return titleMusicId; }

private:
	void playAction();
	void optionsAction();
	void achievementsAction();
	void exitAction();
	void changePlayerAction();

	std::unique_ptr<OvGUI::TextButton> playButton;
	std::unique_ptr<OvGUI::TextButton> optionsButton;
	std::unique_ptr<OvGUI::TextButton> achievementsButton;
	std::unique_ptr<OvGUI::TextButton> exitButton;
	std::unique_ptr<OvGUI::TextButton> changePlayerButton;
	std::unique_ptr<OvGUI::Label> welcomeLabel;
	std::unique_ptr<OvGUI::Label> noticeLabel;
	std::unique_ptr<OvGUI::ChunkedImage> titleScreenImage;
	std::unique_ptr<OvGUI::ChunkedImage> titleImage;
	std::unique_ptr<OvGUI::Window> welcomeBox;
	int titleMusicId = -1;
};
