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

	int getEventsSeen() const { return eventsSeen; }

	// Developer overlays of the level view: path nodes, world-map positions, load positions,
	// ambient sounds and the quadtree grid of the visible layers.
	bool getShowPathfinding() const { return showPathfinding; }
	void setShowPathfinding(bool v) { showPathfinding = v; }
	bool getShowWorldMapPos() const { return showWorldMapPos; }
	void setShowWorldMapPos(bool v) { showWorldMapPos = v; }
	bool getShowLoadPosition() const { return showLoadPosition; }
	void setShowLoadPosition(bool v) { showLoadPosition = v; }
	bool getShowAmbientSound() const { return showAmbientSound; }
	void setShowAmbientSound(bool v) { showAmbientSound = v; }
	bool getShowGrid() const { return showGrid; }
	void setShowGrid(bool v) { showGrid = v; }

private:
	Cheats() = default;

	static std::unique_ptr<Cheats> sInstance;

	int draw800By600Overlay = 0;
	int eventsSeen = 0;
	bool showPathfinding = false;
	bool showWorldMapPos = false;
	bool showLoadPosition = false;
	bool showAmbientSound = false;
	bool showGrid = false;
};
