#pragma once

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ImageMapCellPair;
class Window;
} // namespace OvGUI

// A town or inn on the world map: a small round point that grows while the pointer is near
// it and fades its name in to its left on a soft dark halo.
class CityPoint {
public:
	// The pointer hovers a point closer than this many pixels.
	static constexpr double kHoverDistance = 10.0;
	static constexpr double kMinScale = 0.5;
	static constexpr double kMaxScale = 1.0;
	// Growth of the point and fading of the name, per second.
	static constexpr double kScaleSpeed = 3.5;
	static constexpr double kLabelSpeed = 5.0;

	// key is the string-table key of the name; (x, y) the point on the 800 x 600 world map.
	CityPoint(str key, int x, int y);

	// With the pointer in window pixels, once a frame while the world map shows.
	void update(int x, int y);
	void drawPoint(OvGUI::Window* window);
	void drawText(OvGUI::Window* window);

	str getName() const { return name; }
	OvGUI::Vector2d getPos() const { return pos; }
	bool isHovered() const { return hovered; }
	double getScale() const { return scale; }
	double getLabelAlpha() const { return labelAlpha; }

private:
	str name;
	OvGUI::ImageMapCellPair* image = nullptr; // not owned: the image maps'
	OvGUI::Vector2d pos;
	bool hovered = false;
	double scale = kMinScale;
	double labelAlpha = 0.0;
};
