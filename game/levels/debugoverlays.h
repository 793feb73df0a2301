#pragma once

#include <memory>

// The developer's debug overlays: collision outlines, footstep sound areas, path nodes,
// world-map and load positions, ambient sounds, wave makers, the quadtree grid, the pointer
// position and the 800 x 600 frame. The cheat keys switch them; the level, the things in it
// and the game window only read them, which is why the switches live here at the bottom of the
// game and not with the keys. All start off at every start of the program and are never saved.
//
// Main thread only.
class DebugOverlays {
public:
	static DebugOverlays* instance();
	// Every switch goes off with it.
	static void deleteInstance();

	bool getShowCollisionInfo() const { return showCollisionInfo; }
	bool getShowSoundTileInfo() const { return showSoundTileInfo; }
	bool getShowPathfinding() const { return showPathfinding; }
	bool getShowWorldMapPos() const { return showWorldMapPos; }
	bool getShowLoadPosition() const { return showLoadPosition; }
	bool getShowAmbientSound() const { return showAmbientSound; }
	bool getShowWaveMaker() const { return showWaveMaker; }
	bool getShowGrid() const { return showGrid; }
	bool getShowPointerPos() const { return showPointerPos; }
	// 0 none, 1 or 2: the 800 x 600 frame overlay to draw (2 opaque).
	int getDraw800By600Overlay() const { return draw800By600Overlay; }

	void setShowCollisionInfo(bool v) { showCollisionInfo = v; }
	void setShowSoundTileInfo(bool v) { showSoundTileInfo = v; }
	void setShowPathfinding(bool v) { showPathfinding = v; }
	void setShowWorldMapPos(bool v) { showWorldMapPos = v; }
	void setShowLoadPosition(bool v) { showLoadPosition = v; }
	void setShowAmbientSound(bool v) { showAmbientSound = v; }
	void setShowWaveMaker(bool v) { showWaveMaker = v; }
	void setShowGrid(bool v) { showGrid = v; }
	void setShowPointerPos(bool v) { showPointerPos = v; }
	void setDraw800By600Overlay(int mode) { draw800By600Overlay = mode; }

private:
	DebugOverlays() = default;

	static std::unique_ptr<DebugOverlays> sInstance;

	bool showCollisionInfo = false;
	bool showSoundTileInfo = false;
	bool showPathfinding = false;
	bool showWorldMapPos = false;
	bool showLoadPosition = false;
	bool showAmbientSound = false;
	bool showWaveMaker = false;
	bool showGrid = false;
	bool showPointerPos = false;
	int draw800By600Overlay = 0;
};
