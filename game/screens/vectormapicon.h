#pragma once

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ImageMapCellPair;
class Window;
class XmlElement;
} // namespace OvGUI

class VectorMap;

// A picture on a city map (a house, a tree, a sign), centred on a level point, as wide as
// given in level units and turned; one with a mouse-over text can be pointed at. One that
// names a visibility group of the levels shows, and can be pointed at, only while the story
// shows that group, so that the map follows what the story has made of the place.
class VectorMapIcon {
public:
	explicit VectorMapIcon(VectorMap* map);

	void readXML(OvGUI::XmlElement& e);

	OvGUI::Vector2d getPos() const { return pos; }
	str getMouseOverText() const { return mouseOverText; }
	int getWidth() const { return width; }
	double getAngle() const { return angle; }
	OvGUI::ImageMapCellPair* getImage() const { return image; }
	// The visibility group the icon follows; empty for one that always shows.
	str getToggleVis() const { return toggleVis; }
	bool isShown() const;
	// Whether the screen point (x, y) lies within the icon's circle (half its drawn width
	// plus 2 pixels); never for an icon without a text, or one not shown.
	bool contains(int x, int y, OvGUI::Window* window) const;
	// Through a sprite in the window's sprite space; 80 % of the alpha while hovered. An icon
	// without a picture, whose cell has no size, or not shown, draws nothing.
	void draw(double left, double right, double top, double bottom, bool hovered,
		OvGUI::Window* window);

private:
	VectorMap* map;                         // not owned: the owner
	OvGUI::ImageMapCellPair* image = nullptr; // not owned: the image maps'
	OvGUI::Vector2d pos{0, 0};
	int width = 100;
	str mouseOverText;
	str toggleVis;
	double angle = 0;
	float r = 1, g = 1, b = 1, a = 1;
};
