#pragma once

#include "toolkit/geometry/splinepair.h"
#include "toolkit/geometry/vector2d.h"

#include <vector>

namespace OvGUI {

// A curve of cubic Bézier segments, resampled into points about 3 pixels apart so that a
// position can be looked up by the fraction of the path's length, and drawn as a ribbon
// that tapers at both ends and can be drawn partially (a stroke being drawn).
//
// Build it with addPair, call segmentPath once, then look positions up or draw it.
class Path {
public:
	// Wanted distance between neighbouring samples, in pixels: [kSampleMin, kSampleMax].
	static constexpr double kSampleMin = 3.0;
	static constexpr double kSampleMax = 3.01;
	// At most this many samples: a longer path (far larger than any screen) is sampled with
	// the spacing widened in proportion, so that its cost stays bounded.
	static constexpr int kMaxSamples = 4096;
	// A whole path is drawn as this many steps of kDrawStep.
	static constexpr int kDrawSteps = 50;
	static constexpr double kDrawStep = 0.02;
	// Width of a ribbon pass before extraWidth and the tapers.
	static constexpr double kRibbonWidth = 7.0;

	Path() = default;
	~Path() = default;

	void addPair(SplinePair p) { pairs.push_back(p); }
	// The curve at parameter t: the segment index plus the fraction in it. Values beyond
	// either end give the end points; (0, 0) on a path without segments.
	Vector2d getPoint(double t) const;
	// Replaces the samples: points whose distance from their predecessor lies within
	// kSampleMin..kSampleMax, the curve's start first and its end last; the last five
	// intervals are re-spaced evenly in parameter when there are at least five of them. A
	// path too long for kMaxSamples samples at that spacing widens both bounds alike.
	void segmentPath();
	// The position at fraction f (0..1) of the sampled path, interpolated between samples;
	// (0, 0) before segmentPath or on a path without segments.
	Vector2d getPos(double f) const;

	// The ribbon in two passes: a fainter, slightly wider one under a stronger one.
	void drawScreen(float r, float g, float b, float a, double fraction, double opacity) const;
	// One ribbon pass over fraction (0..1) of the path, as one untextured triangle strip in
	// the normal blend mode. Colour channels are clamped to 0..1.
	void drawScreenSinglePass(float r, float g, float b, float a, double fraction,
		double opacity, double extraWidth) const;

	std::vector<SplinePair> const& getPairs() const { return pairs; }
	std::vector<Vector2d> const& getPoints() const { return points; }

private:
	std::vector<SplinePair> pairs;
	std::vector<Vector2d> points;
};

} // namespace OvGUI
