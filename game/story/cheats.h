#pragma once

#include <memory>

namespace OvGUI {
class OvEvent;
}

// STAND-IN until the cheat keys are built: takes the toolkit events of the global hook and
// counts them; no developer keys yet. The 800 x 600 frame overlay and the debug overlays are
// plain switches, off at first.
class Cheats {
public:
	static Cheats* instance();
	static void deleteInstance();

	void messageCallback(OvGUI::OvEvent&) { ++eventsSeen; }
	// 0 none, 1 or 2: the 800 x 600 frame overlay to draw (2 opaque).
	int getDraw800By600Overlay() const { return draw800By600Overlay; }
	void setDraw800By600Overlay(int v) { draw800By600Overlay = v; }
	bool getShowCollisionInfo() const { return false; }
	bool getShowPointerPos() const { return false; }
	bool getShowSoundTileInfo() const { return false; }
	// The wave makers' emit circles and directions.
	bool getShowWaveMaker() const { return showWaveMaker; }
	void setShowWaveMaker(bool on) { showWaveMaker = on; }

	int getEventsSeen() const { return eventsSeen; }

private:
	Cheats() = default;

	static std::unique_ptr<Cheats> sInstance;

	int draw800By600Overlay = 0;
	bool showWaveMaker = false;
	int eventsSeen = 0;
};
