#include "toolkit/geometry/path.h"

#include "base/color.h"
#include "render/renderer.h"
#include "render/vertexset.h"
#include "toolkit/core/colour.h"
#include "toolkit/core/manager.h"
#include "toolkit/geometry/spline.h"
#include "toolkit/geometry/splinepoint.h"
#include "toolkit/files/utils.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace OvGUI {

namespace {

// Truncation towards zero that saturates at the ends of the int range (NaN gives 0).
int truncToInt(double x)
{
	if (!(x == x))
		return 0;
	if (x >= static_cast<double>(std::numeric_limits<int>::max()))
		return std::numeric_limits<int>::max();
	if (x <= static_cast<double>(std::numeric_limits<int>::min()))
		return std::numeric_limits<int>::min();
	return static_cast<int>(x);
}

double distance(Vector2d a, Vector2d b)
{
	return (a - b).getR();
}

} // namespace

Vector2d Path::getPoint(double t) const
{
	if (pairs.empty())
		return Vector2d(0.0, 0.0);
	int i = truncToInt(t);
	boundInt(i, 0, static_cast<int>(pairs.size()) - 1);
	double u = t - i;
	boundDouble(u, 0.0, 1.0);
	SplinePair const& s = pairs[static_cast<size_t>(i)];
	SplinePoint out;
	Spline().getPoint(&out, s.startX, s.startY, s.endX, s.endY, s.startX + s.startHandleX,
		s.startY + s.startHandleY, s.endX + s.endHandleX, s.endY + s.endHandleY, u);
	return Vector2d(out.x, out.y);
}

void Path::segmentPath()
{
	points.clear();
	if (pairs.empty())
		return;
	points.push_back(getPoint(0.0));
	double const total = static_cast<double>(pairs.size());
	// The control polygons' length bounds the curve's; it sets the spacing of a path whose
	// samples at the usual spacing would be too many.
	double bound = 0.0;
	for (SplinePair const& s : pairs) {
		Vector2d const a(s.startX, s.startY);
		Vector2d const b(s.startX + s.startHandleX, s.startY + s.startHandleY);
		Vector2d const c(s.endX + s.endHandleX, s.endY + s.endHandleY);
		Vector2d const d(s.endX, s.endY);
		bound += distance(a, b) + distance(b, c) + distance(c, d);
	}
	double widen = bound / kSampleMin / kMaxSamples;
	if (!(widen > 1.0) || !std::isfinite(widen))
		widen = 1.0;
	double const sampleMin = kSampleMin * widen;
	double const sampleMax = kSampleMax * widen;
	double t = 0.0;
	double previousT = 0.0;
	// The values of t at the start of the last five steps, oldest first.
	std::array<double, 5> recent{};
	int steps = 0;

	while (t < total) {
		Vector2d c = getPoint(t);
		double guess = t + (t - previousT);
		double d = distance(c, getPoint(guess));
		for (int n = 0; n < 20 && d < sampleMin; ++n) {
			guess += 0.1;
			d = distance(c, getPoint(guess));
		}
		double lo = t;
		double hi = guess;
		double m = t;
		Vector2d p = c;
		for (int n = 0; n < 20; ++n) {
			m = lo + (hi - lo) * 0.5;
			p = getPoint(m);
			d = distance(c, p);
			if (d < sampleMin)
				lo = m;
			else if (d > sampleMax)
				hi = m;
			else
				break;
		}
		// The bisection always moves forward; should rounding ever stall it, stop rather
		// than spin.
		if (!(m > t))
			break;
		points.push_back(p);
		for (size_t k = 0; k + 1 < recent.size(); ++k)
			recent[k] = recent[k + 1];
		recent.back() = t;
		++steps;
		previousT = t;
		t = m;
	}

	// Re-space the final five intervals evenly in parameter so that the path does not end in
	// a short stub. A path of fewer steps has no five intervals to re-space.
	if (steps >= 5 && t >= total) {
		double t5 = recent.front();
		double s = (total - t5) / 5.0;
		size_t last = points.size() - 1;
		for (size_t k = 0; k < 4; ++k)
			points[last - 4 + k] = getPoint(t5 + s * static_cast<double>(k + 1));
	}
}

Vector2d Path::getPos(double f) const
{
	if (points.empty())
		return Vector2d(0.0, 0.0);
	int const n = static_cast<int>(points.size());
	double x = f * (n - 1);
	int i = truncToInt(x);
	int j = i + 1;
	double frac = x - i;
	boundInt(i, 0, n - 1);
	boundInt(j, 0, n - 1);
	Vector2d const& a = points[static_cast<size_t>(i)];
	Vector2d const& b = points[static_cast<size_t>(j)];
	return a + (b - a) * frac;
}

void Path::drawScreen(float r, float g, float b, float a, double fraction,
	double opacity) const
{
	drawScreenSinglePass(r, g, b, a, fraction, opacity * 0.45, 0.75);
	drawScreenSinglePass(r, g, b, a, fraction, opacity * 0.8, 0.0);
}

void Path::drawScreenSinglePass(float r, float g, float b, float a, double fraction,
	double opacity, double extraWidth) const
{
	int const n = roundDownToInt(fraction / kDrawStep);
	if (n <= 1)
		return;

	TColor32 const colour = packColour(r, g, b, static_cast<double>(a) * opacity);

	std::vector<TTransformedLitVert> verts(static_cast<size_t>(n) * 2);
	for (int i = 0; i < n; ++i) {
		double const f = i * kDrawStep;
		// Both tapers refer to the whole path, not to the part drawn.
		double w = kRibbonWidth + extraWidth;
		if (i <= 2)
			w *= minimum(i / 3.0, 1.0) * 0.8 + 0.2;
		if (i >= 45) {
			double k = (49 - i) / 5.0;
			boundDouble(k, 0.0, 1.0);
			w *= k * 0.8 + 0.2;
		}
		Vector2d p = getPos(f);
		Vector2d va(0.0, 0.0);
		Vector2d vb(0.0, 0.0);
		if (i == 0 || i == n - 1) {
			Vector2d d = i == 0 ? getPos(f + kDrawStep) - p : p - getPos(f - kDrawStep);
			d.normalize();
			Vector2d side(d.y, -d.x);
			va = p + side * (w / 2.0);
			vb = p - side * (w / 2.0);
		} else {
			// A mitred joint: the offset bisects the angle between the two neighbours.
			double theta1 = (p - getPos(f - kDrawStep)).getTheta();
			double theta2 = (p - getPos(f + kDrawStep)).getTheta();
			double direction = getAverageAngle(theta1, theta2);
			double h = angleDifference(theta1, theta2) * 0.5;
			double sh = absoluteValue(sinDeg(h));
			double factor = sh < 0.01 ? 100.0 : 1.0 / sh;
			Vector2d o(0.0, 0.0);
			o.setPolar(w * factor / 2.0, direction);
			va = h < 0 ? p + o : p - o;
			vb = h < 0 ? p - o : p + o;
		}
		TTransformedLitVert& v1 = verts[static_cast<size_t>(2 * i)];
		TTransformedLitVert& v2 = verts[static_cast<size_t>(2 * i + 1)];
		v1.mPos = TVec3(static_cast<float>(va.x), static_cast<float>(va.y), 0.0f);
		v2.mPos = TVec3(static_cast<float>(vb.x), static_cast<float>(vb.y), 0.0f);
		v1.mDiffuse = colour;
		v2.mDiffuse = colour;
	}

	TRenderer* renderer = TRenderer::GetInstance();
	renderer->SetTexture(nullptr);
	Manager::setGlobalBlendModeShared(0);
	TVertexSet set(verts.data(), static_cast<uint32_t>(verts.size()));
	renderer->DrawVertices(TRenderer::kTriangleStrip, set);
}

} // namespace OvGUI
