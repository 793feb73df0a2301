#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/geometry/vector2d.h"

namespace OvGUI {

class Placer;
class Window;
class XmlElement;

// The centre of the clockwise sort in progress (see pointsToClockwise).
extern Vector2d angleCompareCenter;
// True when a lies at a greater angle around angleCompareCenter than b.
bool angleVectorCmp(Vector2d const& a, Vector2d const& b);

// A convex collision and mouse-over outline in the local coordinates of the object that
// places it (its Placer: position and angle), with a bounding circle for quick rejection.
// Points are kept in clockwise screen order (y grows downwards), so for the edge from p[i]
// to p[i+1] with direction e, (e.y, -e.x) points out of the polygon.
//
// The world (absolute) points are cached and recomputed at most once per frame (the frame
// clock's reading is the stamp); a polygon shared by several objects is recomputed on every
// use. Every world query recomputes first, so callers bind a placer and ask.
//
// The bounding circle holds every point: whatever makes or changes the points widens it
// about its centre to the farthest one when it falls short, so the circle tests that come
// first in every query never cut a corner off.
//
// XML form, read by readXML:
//   <any circleradius="r" circlex="x" circley="y">   bounding circle (each 0 when absent;
//     <point x="..." y="..."/>                        the radius unchanged when absent)
//     ...                                             points in clockwise screen order
//   </any>
// The points are taken as they stand: a file must list them clockwise. Its radius is only
// the least the circle has: one too small for the points grows to reach them.
class ConvexPolygon {
public:
	ConvexPolygon();
	ConvexPolygon(ConvexPolygon const& other);
	ConvexPolygon& operator=(ConvexPolygon const&) = delete;
	~ConvexPolygon();

	// The frame clock whose reading stamps the cached world points: the toolkit timer's last
	// reading unless another is set (tests); null restores the timer.
	static void setFrameClock(uint32_t (*clock)());

	void setElement(Placer* e) { element = e; }
	void setMultipleUsers(bool shared) { multipleUsers = shared; }
	void forceAbsRecompute() { stamp = 0; }
	void computeAbs();
	void computeAbs(Vector2d& in, Vector2d& out);

	// Appends the point if the polygon stays convex, then restores clockwise order; the
	// circle grows to hold it (builders then work out the smallest circle).
	void addPoint(Vector2d p);
	void createRect(double x1, double y1, double x2, double y2);
	void createNSided(Vector2d centre, double radius, int n);
	void readXML(XmlElement& xml);
	// The smallest circle through the points (at least three); a point the search lets lie a
	// hair outside widens it.
	void computeLocalCenterPosAndRadius();
	// The circle around the points' bounding box, which holds them.
	void computeQuickLocalCenterPosAndRadius();
	// The circle through three points; centre (0, 0) and radius 0 when they are (nearly)
	// collinear or two of them coincide.
	static void circumscribeTriangle(Vector2d& a, Vector2d& b, Vector2d& c, Vector2d& centre,
		double& radius);
	static bool allPointsInCircle(Vector2d& centre, double radius, std::vector<Vector2d>& pts);
	static double sqVecHelper(Vector2d& v) { return v.x * v.x + v.y * v.y; }
	static void pointsToClockwise(std::vector<Vector2d>& pts);
	static bool isSimplePolygon(std::vector<Vector2d>& pts);
	static bool isConvex(std::vector<Vector2d>& pts);

	// World point strictly inside (on an edge is outside). A polygon without points contains
	// nothing.
	bool isPointInside(Vector2d& pt);
	// World segment crosses an edge or lies wholly inside.
	bool intersectLineSegment(double x1, double y1, double x2, double y2);
	// Separating-axis overlap test. When true, push is the move that takes this polygon out
	// of other (afterwards they touch along the chosen axis); when false push is unchanged.
	// A polygon without points overlaps nothing.
	bool intersect(ConvexPolygon* other, Vector2d& push);
	void getExtents(double& minX, double& maxX, double& minY, double& maxY);
	double getLocalMinExtentX();
	double getLocalMaxExtentX();
	double getLocalMinExtentY();
	double getLocalMaxExtentY();
	// Stretches the polygon over the area it covers while moving by move (local), keeping
	// clockwise order. A move of 0.001 or less, or a polygon without points, changes nothing.
	void sweepPoly(Vector2d move);
	// Debug drawing in the window's sprite space: a translucent fill, the edges, and the
	// vertices as pixels in the inverse colour.
	void draw(Window* w, bool fill, double r, double g, double b, double a);

	std::vector<Vector2d> const& getPoints() const { return points; }
	std::vector<Vector2d> const& getAbsPoints() const { return absPoints; }
	Vector2d getLocalCenter() const { return localCenter; }
	double getLocalRadius() const { return localRadius; }
	Vector2d getAbsCenter() const { return absCenter; }
	double getAbsRadius() const { return absRadius; }

private:
	// One local point in world coordinates, the turn given by cosDeg(-angle) and
	// sinDeg(-angle).
	void place(Vector2d const& in, Vector2d& out, double cosine, double sine) const;
	// Grows the radius about the centre to the farthest point.
	void enclosePoints();
	// The point's offset along the axis.
	static void project(std::vector<Vector2d> const& pts, Vector2d const& axis, double& min,
		double& max);

	Vector2d localCenter{0, 0};
	double localRadius = 0;
	std::vector<Vector2d> points;
	Placer* element = nullptr; // not owned
	Vector2d worldPos{0, 0};
	double angle = 0;
	double scale = 1.0;
	bool mirrorX = false;
	bool mirrorY = false;
	uint32_t stamp = 0;
	bool multipleUsers = false;
	Vector2d absCenter{0, 0};
	double absRadius = 0;
	std::vector<Vector2d> absPoints;
};

} // namespace OvGUI
