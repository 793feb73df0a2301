#pragma once

#include "game/session/gamescreens.h"
#include "base/str.h"
#include "game/screens/screenconventions.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/core/listener.h"

#include <memory>

namespace OvGUI {
class TextBox;
class TextButton;
} // namespace OvGUI

// The failure screen ("gameretrywindow"): why the game was lost, on a black screen, with one
// button (or Enter) that ends the session and starts it again for the active profile from its
// saved progress, behind the loading message.
class GameRetryWindow : public screens::ModalDialog<OvGUI::FancyWindow>, public OvGUI::Listener,
                        public RetryScreen {
public:
	static constexpr int kMusicPriority = 10000;

	GameRetryWindow();
	~GameRetryWindow() override;

	// The game window's text of "youhavedied", or the reason a script gave. It starts as the
	// text of "youhavefailed".
	void setExplanation(str text) override;
	str getExplanation() const;
	bool isRetryRequested() const { return retry.isRequested(); }
	// The id of the "sad" music request while shown, -1 otherwise.
	int getMusicRequest() const { return musicRequest; }
	OvGUI::TextButton* getRetryButton() { return retryButton.get(); }

	// ---- Window ----
	void updateSelf() override;
	void draw() override;
	void messageActivate() override { FancyWindow::messageActivate(); }
	// While shown, the window asks the music player for "sad", above every other song and
	// kept through a clearing.
	void messageBecomeVisible() override;
	void messageBecomeInvisible() override;
	// Enter retries, when the tutorial allows a general action.
	void messageCallback(OvGUI::OvEvent& e) override;

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;

private:
	void retryAction();

	std::unique_ptr<OvGUI::TextButton> retryButton;
	std::unique_ptr<OvGUI::TextBox> explanation;
	screens::DeferredAction retry;
	int musicRequest = -1;
};
