#pragma once

#include "toolkit/core/window.h"

namespace OvGUI {

// A horizontal bar showing a ratio 0..1. The owner sets the actual ratio; the bar shows a
// displayed ratio that glides toward it every frame, quickly when far and steadily when near
// (4 x the gap plus 0.1 per second), and never overshoots. Drawn as a black box with a grey
// bar, fully opaque; children are not drawn.
class ProgressBar : public Window {
public:
	ProgressBar();
	~ProgressBar() override;

	// Clamped to 0..1 (NaN counts as 0).
	void setActualRatioFull(double r);
	double getActualRatioFull() const { return actualRatio; }
	// Sets both ratios: the bar jumps without gliding.
	void setActualDisplayRatioFull(double r);
	double getDisplayRatioFull() const { return displayRatio; }
	// roundToInt(pixel width x displayed ratio).
	int getBarWidth();

	void updateSelf() override;
	void draw() override;

protected:
	double actualRatio = 0.0;
	double displayRatio = 0.0;
	bool easing = true;
};

} // namespace OvGUI
