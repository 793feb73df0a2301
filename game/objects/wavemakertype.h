#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class Window;
}

class WaveMakerDrawer;

// A kind of wave: a name and interchangeable looks (drawers), one of which each new wave
// takes at random, and the random timings of a wave's life.
class WaveMakerType {
public:
	WaveMakerType();
	~WaveMakerType();
	WaveMakerType(WaveMakerType const&) = delete;
	WaveMakerType& operator=(WaveMakerType const&) = delete;

	void setName(str n) { name = n; }
	str getName() const { return name; }
	// Takes ownership.
	void addDrawer(WaveMakerDrawer* drawer);
	int getNumDrawers() const { return int(drawers.size()); }
	// Null for an index that names no drawer.
	WaveMakerDrawer* getDrawer(int index) const;
	// A random drawer index (0 when there is none).
	int getRandomIndex();
	// Random draws, the same for every drawer: speed 20..25 pixels a second; the time from
	// a wave's start to its fade-in 0.1..1.0 s, fading in 0.5..0.8 s, full 0.01..0.1 s,
	// fading out 0.5..0.8 s.
	double getWaveSpeed(int drawerIndex);
	double getFadeInTimeInc(int drawerIndex);
	double getFullVisibleTimeInc(int drawerIndex);
	double getFadeOutTimeInc(int drawerIndex);
	double getFullFadedTimeInc(int drawerIndex);
	// Advances every drawer's animation.
	void update();
	// The drawer of that index draws; nothing for an index that names none.
	void draw(OvGUI::Window* window, int drawerIndex, OvGUI::Vector2d position, double direction,
	          double alpha);

private:
	str name;
	std::vector<std::unique_ptr<WaveMakerDrawer>> drawers;
};
