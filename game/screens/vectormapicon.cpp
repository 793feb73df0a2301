/*
 * Reads one picture of the map, tests whether the mouse is over it and draws it through a
 * temporary sprite. Pointing and drawing use the same map conversions and the same isShown test,
 * so the circle that can be pointed at follows the picture. contains adds the window's position
 * itself to compare in screen pixels, while draw gives the sprite the position relative to the
 * window.
 */
#include "game/screens/vectormapicon.h"

#include "game/screens/vectormap.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/pictures/sprite.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"
#include "toolkit/files/xmlelement.h"

namespace {

// Pointing may miss the drawn circle by this many pixels.
constexpr double kHoverSlack = 2.0;
constexpr float kHoveredAlpha = 0.8f;

} // namespace

VectorMapIcon::VectorMapIcon(VectorMap* map) : map(map) {}

void VectorMapIcon::readXML(OvGUI::XmlElement& e)
{
	str cellName;
	// An absent or empty name leaves the image null, and draw then returns early.
	if (!e.queryStringAttribute("image", cellName) && cellName.length() > 0)
		image = OvGUI::ImageMaps::instance()->getCell(cellName);
	e.queryDoubleAttribute("x", pos.x);
	e.queryDoubleAttribute("y", pos.y);
	str key;
	if (!e.queryStringAttribute("mouseovertext", key) && key.length() > 0)
		mouseOverText = OvGUI::StringTable::instance()->getString(key);
	e.queryStringAttribute("togglevis", toggleVis);
	e.queryIntAttribute("width", width);
	e.queryDoubleAttribute("angle", angle);
	e.queryFloatAttribute("r", r);
	e.queryFloatAttribute("g", g);
	e.queryFloatAttribute("b", b);
	e.queryFloatAttribute("a", a);
}

bool VectorMapIcon::isShown() const
{
	// A named group is looked up at every call, so a change in its visibility shows at the next
	// draw.
	return toggleVis.length() == 0 || (map && map->isGroupShown(toggleVis));
}

bool VectorMapIcon::contains(int x, int y, OvGUI::Window* window) const
{
	if (mouseOverText.length() == 0 || !map || !window || !isShown())
		return false;
	OvGUI::Vector2d c = map->levelToMapPos(pos);
	c += OvGUI::Vector2d(window->getPixPosX(), window->getPixPosY());
	// A width of 100 at 0.4 pixels per unit draws 40 pixels wide and gives a radius of 22. The
	// height plays no part.
	double const radius = map->levelToMapWidth(width) * 0.5 + kHoverSlack;
	return OvGUI::distanceBetweenPoints(c, OvGUI::Vector2d(x, y)) <= radius;
}

void VectorMapIcon::draw(double, double, double, double, bool hovered, OvGUI::Window* window)
{
	if (!image || !image->getImageMap() || !map || !window || !isShown())
		return;
	OvGUI::ImageMap* imageMap = image->getImageMap();
	// A cell without a size has no proportions for the sprite to keep.
	image->setCell();
	if (imageMap->getCellWidth() <= 0 || imageMap->getCellHeight() <= 0)
		return;
	OvGUI::Sprite sprite(window);
	sprite.setImageMap(imageMap);
	sprite.setCell(image->getCellIndex());
	sprite.setPos(map->levelToMapPos(pos));
	sprite.setWidth(map->levelToMapWidth(width));
	sprite.setAngle(angle);
	// Hovering multiplies the icon's own alpha: 0.5 becomes 0.4.
	sprite.setBlitColour(r, g, b, a * (hovered ? kHoveredAlpha : 1.0f));
	sprite.draw();
}
