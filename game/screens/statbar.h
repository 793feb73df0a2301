#pragma once

#include "toolkit/geometry/vector2d.h"
#include "toolkit/core/window.h"

namespace OvGUI {
class ImageMapCellPair;
} // namespace OvGUI

// One character statistic as rows of small segments, comparing three values: the base value
// solid dark blue, what the stat is now light blue, and the segments a change would add
// (green) or take away (red) pulsing. A row holds 38 segments; two or three rows are stacked
// with the earlier rows fainter; a stat that needs more than three rows is not drawn.
// The inventory and level-up windows each show four.
class StatBar : public OvGUI::Window {
public:
	StatBar();
	~StatBar() override;

	// True when any of the three values changed; the pulse is left as it is either way.
	bool setStats(int base, int current, int compared);
	// Restarts the pulse; owners restart all their bars together so that they pulse in step.
	void resetFades();
	// Rows needed for the larger of the current and compared values (at least one).
	int getNumBars() const;
	// The screen point at the end of the base value's segments.
	OvGUI::Vector2d getMostRecentStatPos();

	void updateSelf() override;
	void draw() override;
	void drawOneBar(int yOffset, double alpha, int base, int current, int compared);

	int getBase() const { return base; }
	int getCurrent() const { return current; }
	int getCompared() const { return compared; }
	int getPulsePhase() const { return pulsePhase; }
	double getPulse() const { return pulse; }

	// Pulse phases.
	enum { kRising = 0, kFalling = 1, kHolding = 2, kResting = 3 };

private:
	// Offset and alpha of row `row` of `rows`; false when that many rows are not drawn.
	static bool rowPlace(int rows, int row, int& yOffset, double& alpha);

	int segmentsPerRow = 38;
	int base = 0;
	int current = 0;
	int compared = 0;
	OvGUI::ImageMapCellPair* rowCell; // not owned
	OvGUI::ImageMapCellPair* segmentCell; // not owned
	int pulsePhase = kRising;
	double phaseTime = 0.0;
	double pulse = 0.0;
	int segmentOffsetX = 6;
	int segmentOffsetY = 4;
	int segmentSpacing = 5;
};
