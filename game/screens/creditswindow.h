#pragma once

#include "base/str.h"
#include "toolkit/core/listener.h"
#include "toolkit/core/window.h"

#include <memory>

class TTextGraphic;

namespace OvGUI {
class ChunkedImage;
} // namespace OvGUI

// The credits ("creditswindow"): the text of "credits.txt" rolls upwards at 50 pixels a
// second over the "vezurovez" backdrop; once the whole text has passed the top the window
// fades out to the background colour and the main menu fades in again.
class CreditsWindow : public OvGUI::Window, public OvGUI::Listener {
public:
	// The most bytes of the file that are kept.
	static constexpr int kMaxTextBytes = 4999;
	static constexpr double kScrollSpeed = 50.0;

	CreditsWindow();
	~CreditsWindow() override;

	void transitionFinished(bool /*in*/) override {}
	void updateSelf() override;
	void draw() override;
	void drawBetweenWindowAndTransition() override;
	void messageActivate() override;
	void messageBecomeInvisible() override;
	void messageCallback(OvGUI::OvEvent& e) override;

	// The first kMaxTextBytes bytes below 128 of the file (empty when it cannot be opened).
	static str readCreditsText(str path);

	str getText() const { return text; }
	double getScrollOffset() const { return scrollOffset; }
	bool isLeaving() const { return leaving; }
	bool hasBackdrop() const { return backdrop != nullptr; }
	TTextGraphic* getTextGraphic() const { return creditsText.get(); }

private:
	std::unique_ptr<OvGUI::ChunkedImage> backdrop;
	bool leaving = false;
	str text;
	std::unique_ptr<TTextGraphic> creditsText;
	double scrollOffset = 0.0;
};
