#pragma once

#include <cstdint>
#include <vector>

#include "text/textrun.h"

// One laid-out line of a text graphic.
class TTextLine {
public:
	// Pixels: the tallest run plus the pad of a line-break tag.
	int32_t mHeight = 0;
	// Quarter pixels: the lowest run baseline.
	int32_t mBaseline = 0;
	// Alignment anchor in the box (pixels) and the shift added to it when drawing.
	int32_t mX = 0;
	float mXAdjust = 0.0f;
	std::vector<TTextRun> mRuns;
};
