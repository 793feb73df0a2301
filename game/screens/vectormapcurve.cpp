/*
 * Builds a coloured triangle strip from a list of level points and draws it. readXML fills the
 * colour, thickness and points; the first draw has initDrawData set two vertices per point, one on
 * each side of the line, using the owning map's conversion. The map must therefore be fitted
 * before that draw. Points added or a window moved afterwards change nothing, because later draws
 * send the stored vertices again.
 */
#include "game/screens/vectormapcurve.h"

#include <cmath>

#include "base/color.h"
#include "base/saturate.h"
#include "base/vec.h"
#include "game/screens/vectormap.h"
#include "render/renderer.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"
#include "toolkit/files/xmlelement.h"

namespace {

// The old parchment brown of the maps' roads, drawn in a darker ink that reads better over
// the parchment picture.
constexpr float kOldInk[3] = {0.82f, 0.64f, 0.4f};
constexpr float kNewInk[3] = {0.6f, 0.5f, 0.4f};
// Below this sine of the half corner the mitre is held at its longest.
constexpr double kMinSine = 0.01;

// A colour channel times 255, truncated and kept to its low eight bits.
uint8_t channel(double v)
{
	// 1.0 gives 255 and 0.5 gives 127. Values above 1 wrap instead of stopping at 255: 1.01 gives
	// 257, which becomes 1.
	return uint8_t(uint32_t(SaturateToInt32(v * 255.0)) & 0xffu);
}

OvGUI::Vector2d unit(OvGUI::Vector2d v)
{
	v.normalize();
	return v;
}

} // namespace

void VectorMapCurvePoint::readXML(OvGUI::XmlElement& e)
{
	e.queryDoubleAttribute("x", pos.x);
	e.queryDoubleAttribute("y", pos.y);
	e.queryDoubleAttribute("fade", fade);
	// The query answers false when it found the attribute.
	if (!e.queryDoubleAttribute("thickness", thickness))
		hasThickness = true;
}

VectorMapCurve::VectorMapCurve(VectorMap* map) : map(map) {}

VectorMapCurve::~VectorMapCurve() = default;

void VectorMapCurve::readXML(OvGUI::XmlElement& e)
{
	e.queryDoubleAttribute("thickness", thickness);
	e.queryFloatAttribute("r", r);
	e.queryFloatAttribute("g", g);
	e.queryFloatAttribute("b", b);
	e.queryFloatAttribute("a", a);
	// All three channels have to match for the swap; the alpha from the file is kept.
	if (OvGUI::floatEqual(r, kOldInk[0]) && OvGUI::floatEqual(g, kOldInk[1]) &&
		OvGUI::floatEqual(b, kOldInk[2])) {
		r = kNewInk[0];
		g = kNewInk[1];
		b = kNewInk[2];
	}
	e.resetIterateChildren();
	for (OvGUI::XmlElement c = e.iterateChildren(); c.isValid(); c = e.iterateChildren()) {
		auto point = std::make_unique<VectorMapCurvePoint>();
		point->readXML(c);
		points.push_back(std::move(point));
	}
}

void VectorMapCurve::initDrawData(double, double, double, double, OvGUI::Window* window)
{
	// Cleared before the early return, so that a curve too short to stroke leaves an empty strip,
	// which draw skips.
	vertices.clear();
	size_t const n = points.size();
	if (n < 2 || !map)
		return;
	vertices.resize(2 * n);
	double const wx = window ? window->getPixPosX() : 0;
	double const wy = window ? window->getPixPosY() : 0;
	for (size_t i = 0; i < n; ++i) {
		VectorMapCurvePoint const& point = *points[i];
		OvGUI::Vector2d const p = point.getPos();
		double const half = (point.getHasThickness() ? point.getThickness() : thickness) / 2;
		OvGUI::Vector2d A(0, 0), B(0, 0);
		if (i == 0 || i == n - 1) {
			// The ends stand square across the direction of travel; A on its left as the
			// screen shows it.
			OvGUI::Vector2d const d = i == 0 ? unit(points[1]->getPos() - p)
			                                 : unit(p - points[i - 1]->getPos());
			// With y growing downwards, travel along (1, 0) through (10, 10) at half width 2 puts
			// A at (10, 8) and B at (10, 12).
			A = OvGUI::Vector2d(p.x + d.y * half, p.y - d.x * half);
			B = OvGUI::Vector2d(p.x - d.y * half, p.y + d.x * half);
		} else {
			// Both angles point from a neighbour towards this point, so their average lies along
			// the corner's bisector. On a straight run they differ by 180 degrees: the half angle
			// is 90, its sine 1 and the mitre one half width. A right-angled corner has a half
			// angle of 45 and a mitre of about 1.41 half widths.
			double const a1 = (p - points[i - 1]->getPos()).getTheta();
			double const a2 = (p - points[i + 1]->getPos()).getTheta();
			double const mid = OvGUI::getAverageAngle(a1, a2);
			double const halfAngle = OvGUI::angleDifference(a1, a2) / 2;
			double const s = std::fabs(OvGUI::sinDeg(halfAngle));
			// At a sine of 0.01 the quotient is 100, equal to kMaxMitre, so the length does not
			// jump where the limit takes over.
			double const k = s >= kMinSine ? 1.0 / s : kMaxMitre;
			OvGUI::Vector2d v(0, 0);
			v.setPolar(k * half, mid);
			// The sign tells on which side of the line the bisector falls. A and B are swapped by
			// it to stay on their own sides; otherwise the strip would cross over itself between
			// two points.
			if (halfAngle < 0) {
				A = p + v;
				B = p - v;
			} else {
				A = p - v;
				B = p + v;
			}
		}
		// The offsets were added in level units, so the stroke's width scales with the map.
		OvGUI::Vector2d const a = map->levelToMapPos(A);
		OvGUI::Vector2d const b = map->levelToMapPos(B);
		vertices[2 * i].mPos = TVec3(float(a.x + wx), float(a.y + wy), 0.0f);
		vertices[2 * i + 1].mPos = TVec3(float(b.x + wx), float(b.y + wy), 0.0f);
	}
	for (size_t k = 0; k < vertices.size(); ++k) {
		// Vertices 2i and 2i + 1 belong to point i, so both sides fade alike: vertices 4 and 5
		// take the fade of point 2.
		double const fade = points[k / 2]->getFade();
		vertices[k].mDiffuse = TColor32(channel(r), channel(g), channel(b), channel(a * fade));
	}
}

void VectorMapCurve::draw(double left, double right, double top, double bottom,
	OvGUI::Window* window)
{
	if (!drawDataReady) {
		initDrawData(left, right, top, bottom, window);
		// Set even when no strip came out, so a curve with too few points is not tried again at
		// every draw.
		drawDataReady = true;
	}
	if (vertices.empty())
		return;
	OvGUI::Manager::setGlobalBlendModeShared(0);
	TRenderer* renderer = TRenderer::GetInstance();
	renderer->SetTexture(nullptr);
	TVertexSet set(vertices.data(), uint32_t(vertices.size()));
	renderer->DrawVertices(TRenderer::kTriangleStrip, set);
}
