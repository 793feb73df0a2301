#pragma once

#include <memory>
#include <vector>

#include "render/vertexset.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class Window;
class XmlElement;
} // namespace OvGUI

class VectorMap;

// One vertex of a city map's curve, in level coordinates.
class VectorMapCurvePoint {
public:
	VectorMapCurvePoint() = default;

	// x, y, fade, and thickness (whose presence sets getHasThickness).
	void readXML(OvGUI::XmlElement& e);

	OvGUI::Vector2d getPos() const { return pos; }
	void setPos(OvGUI::Vector2d p) { pos = p; }
	double getFade() const { return fade; }
	bool getHasThickness() const { return hasThickness; }
	double getThickness() const { return thickness; }

private:
	OvGUI::Vector2d pos{0, 0};
	double fade = 1.0;
	bool hasThickness = false;
	double thickness = 0.0;
};

// A stroked polyline of a city map: a triangle strip two vertices wide, mitred at the inner
// points so that the stroke keeps its width round corners, coloured per point by the fade.
// The strip is built in window pixels at the first draw and drawn unchanged from then on.
class VectorMapCurve {
public:
	// A near-reversal would put the mitre far away: it is held at this many half widths.
	static constexpr double kMaxMitre = 100.0;

	explicit VectorMapCurve(VectorMap* map);
	~VectorMapCurve();
	VectorMapCurve(VectorMapCurve const&) = delete;
	VectorMapCurve& operator=(VectorMapCurve const&) = delete;

	void readXML(OvGUI::XmlElement& e);
	// Builds the strip for the window's position at this moment. A curve of fewer than two
	// points has no direction to stroke along and gets no strip.
	void initDrawData(double left, double right, double top, double bottom, OvGUI::Window* window);
	void draw(double left, double right, double top, double bottom, OvGUI::Window* window);

	std::vector<std::unique_ptr<VectorMapCurvePoint>> const& getPoints() const { return points; }
	void addPoint(std::unique_ptr<VectorMapCurvePoint> p) { points.push_back(std::move(p)); }
	bool isDrawDataReady() const { return drawDataReady; }
	// The strip (two vertices a point), empty before the first draw.
	std::vector<TTransformedLitVert> const& getVertices() const { return vertices; }
	double getThickness() const { return thickness; }
	float getR() const { return r; }
	float getG() const { return g; }
	float getB() const { return b; }
	float getA() const { return a; }

private:
	VectorMap* map; // not owned: the owner
	std::vector<std::unique_ptr<VectorMapCurvePoint>> points;
	bool drawDataReady = false;
	std::vector<TTransformedLitVert> vertices;
	double thickness = 0.0;
	float r = 0, g = 0, b = 0, a = 1;
};
