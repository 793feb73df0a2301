#pragma once

#include <list>
#include <memory>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ConvexPolygon;
class ConvexPolygons;
class Window;
} // namespace OvGUI

class ElementPosition;

// The debug overlay of one frame: elements drawn in the level's depth-sorted pass queue their
// outlines, rectangles and texts here, and the game window draws them all at once over the
// level, then throws them away.
class PolyDrawer {
public:
	static PolyDrawer* instance();
	static void deleteInstance();
	~PolyDrawer();
	PolyDrawer(PolyDrawer const&) = delete;
	PolyDrawer& operator=(PolyDrawer const&) = delete;

	// A filled rectangle with those corners (sprite coordinates) and colour.
	void addRect(double x1, double y1, double x2, double y2, float r, float g, float b, float a);
	// A text centred at (x, y).
	void addText(str text, double x, double y);
	// A copy of the polygon, its local points placed at offset.
	void addPoly(OvGUI::ConvexPolygon const& polygon, OvGUI::Vector2d offset);
	// addPoly for every polygon of the set, in order; nothing for null.
	void addPolys(OvGUI::ConvexPolygons* polys, OvGUI::Vector2d offset);
	// The polygons (red, filled), then the rectangles, then the texts (font 0, with a
	// shadow), each in queue order; then clears the queues.
	void draw(OvGUI::Window* window);
	void clear();

	int getPolyCount() const { return int(polys.size()); }
	int getRectCount() const { return int(rects.size()); }
	int getTextCount() const { return int(texts.size()); }

private:
	PolyDrawer() = default;

	struct Rect {
		double x1, y1, x2, y2;
		float r, g, b, a;
	};
	struct Text {
		str text;
		double x, y;
	};

	static std::unique_ptr<PolyDrawer> sInstance;
	std::list<std::unique_ptr<OvGUI::ConvexPolygon>> polys;
	std::list<std::unique_ptr<ElementPosition>> placements; // one per polygon
	std::list<Rect> rects;
	std::list<Text> texts;
};
