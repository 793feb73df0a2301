#pragma once

#include "base/str.h"
#include "toolkit/core/listener.h"
#include "toolkit/core/window.h"

#include <memory>
#include <vector>

namespace OvGUI {
class ChunkedImage;
} // namespace OvGUI

// One logo of the opening sequence: a chunked picture that fades in from black, stays, and
// fades out. Its picture is held only while it is being shown.
class LogoScreen {
public:
	LogoScreen();
	~LogoScreen();
	LogoScreen(LogoScreen const&) = delete;
	LogoScreen& operator=(LogoScreen const&) = delete;

	// The picture described by folder + name + ".xml".
	void setChunkedImage(str folder, str name);
	void setFadeInTime(double seconds) { fadeInTime = seconds; }
	void setShowTime(double seconds) { showTime = seconds; }
	void setFadeOutTime(double seconds) { fadeOutTime = seconds; }

	// Loads the picture when none is held and restarts the clock.
	void start();
	// Lets go of the picture.
	void stop();
	// Advances the clock by the frame time and the strength with it; asks for a black
	// background this frame.
	void update();
	// True once faded out, and at once when the picture is missing.
	bool isDone() const;
	// The picture centred on the screen at the current strength.
	void draw();

	double getAlpha() const { return alpha; }
	double getElapsed() const { return elapsed; }
	bool hasImage() const { return image != nullptr; }

private:
	std::unique_ptr<OvGUI::ChunkedImage> image;
	str name;
	str folder;
	double fadeInTime = 0;
	double showTime = 0;
	double fadeOutTime = 0;
	double elapsed = 0;
	double alpha = 0;
};

// The first screen of every run ("logoscreens"): the developer's logo "orvanelogo", then the
// distributor's "distributorlogo/distributor_logo", each 0.5 s in, 3 s shown, 0.5 s out, on
// black. At the end, or once the left mouse button has been released, it hands over to the
// main menu, or on the very first start straight to the game window.
class LogoScreens : public OvGUI::Window, public OvGUI::Listener {
public:
	LogoScreens();
	~LogoScreens() override;

	void transitionFinished(bool in) override;
	void updateSelf() override;
	void drawBetweenWindowAndTransition() override {}
	void draw() override;
	void messageMouseReleased(int x, int y, int button) override;
	void messageBecomeVisible() override;
	void messageBecomeInvisible() override;

	// Leave the sequence at the next frame without a transition running. The toolkit calls it
	// on every left-button release while the window is visible.
	void setMouseReleased() { mouseReleased = true; }
	bool getMouseReleased() const { return mouseReleased; }

	void transitionToNextWindow();
	void transitionToMainMenu();
	void transitionToGameWindow();

	int getCurrent() const { return current; }
	size_t getNumLogos() const { return logos.size(); }
	LogoScreen* getLogo(size_t i) const { return i < logos.size() ? logos[i].get() : nullptr; }

private:
	void transitionTo(str windowName);

	std::vector<std::unique_ptr<LogoScreen>> logos;
	bool mouseReleased = false;
	int current = 0;
};
