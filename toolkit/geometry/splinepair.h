#pragma once

namespace OvGUI {

// One cubic Bézier segment of a Path. The handles are offsets from their end points: the
// first control point is start + start handle, the second end + end handle.
struct SplinePair {
	double startX = 0.0;
	double startY = 0.0;
	double endX = 0.0;
	double endY = 0.0;
	double startHandleX = 0.0;
	double startHandleY = 0.0;
	double endHandleX = 0.0;
	double endHandleY = 0.0;
};

} // namespace OvGUI
