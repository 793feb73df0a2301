/*
 * Loads a level area with its icons and curves, fits it into the map window and converts points
 * between the two. readXML must set the edges and the scale before computeFitting derives the
 * sizes and offsets that all the conversions share. Icons and curves keep a pointer back to the
 * map and call those conversions when they draw. update remembers the hovered icon as a plain
 * pointer into the icon list, and draw tells each icon whether it is that one.
 */
#include "game/screens/vectormap.h"

#include <algorithm>
#include <cmath>

#include "base/debug.h"
#include "base/rect.h"
#include "base/saturate.h"
#include "game/levels/layer.h"
#include "game/levels/togglevisels.h"
#include "game/screens/vectormapcurve.h"
#include "game/screens/vectormapicon.h"
#include "game/session/gamewindow.h"
#include "render/renderer.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/core/input.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/window.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

namespace {

constexpr double kWideAspect = 4.0 / 3.0;
// The scales a map may be drawn at: a hundredth of the map area to a hundred times it.
constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 100.0;
// The map's drawing stays this far inside the window when the file gives no clip.
constexpr int kClipMargin = 10;
constexpr double kClipMax = 10000.0;
constexpr float kParchmentAlpha = 0.5f;

// Rectangle corners are unsigned, so a corner left of or above the screen has to become 0 before
// the conversion.
uint32_t clipCoord(double v)
{
	return SaturateToUInt32(std::clamp(v, 0.0, kClipMax));
}

} // namespace

VectorMap::VectorMap(GameWindow* game) : game(game) {}

// Defined here because deleting through the unique_ptr lists needs the complete icon and curve
// types, which the header only declares.
VectorMap::~VectorMap()
{
	while (!icons.empty())
		icons.pop_back();
	while (!curves.empty())
		curves.pop_back();
}

bool VectorMap::readXML(str path)
{
	OvGUI::XmlDocument doc(path, false, "Vector map");
	OvGUI::XmlElement root = doc.getRoot();
	bool const loaded = doc.isLoadOkay() && root.isValid();
	bool hasChildren = false;
	if (loaded) {
		root.resetIterateChildren();
		hasChildren = root.iterateChildren().isValid();
		// Looking for a first child moved the iterator; without this second reset the loop below
		// would start at the second child and lose the first icon or curve.
		root.resetIterateChildren();
	}
	if (hasChildren) {
		str key;
		// A false answer means the attribute was found, hence the negation; the level name below
		// is tested the same way.
		if (!root.queryStringAttribute("displayname", key))
			displayName = OvGUI::StringTable::instance()->getString(key);
		str levelName;
		if (!root.queryStringAttribute("level", levelName) && game)
			level = game->getLevel(levelName);
		// A scale that shows nothing or draws far off the screen, and an area or clip beyond
		// the levels' reach, are held to what a map can show.
		double const reach = Layer::kWorldReach;
		root.queryDoubleAttribute("scale", scale, kMinScale, kMaxScale);
		root.queryDoubleAttribute("levelarealeft", left, -reach, reach);
		root.queryDoubleAttribute("levelarearight", right, -reach, reach);
		root.queryDoubleAttribute("levelareatop", top, -reach, reach);
		root.queryDoubleAttribute("levelareabottom", bottom, -reach, reach);
		double c[4] = {0, 0, 0, 0};
		// The queries answer false when they found the attribute; all four are read.
		bool const missing[4] = {root.queryDoubleAttribute("clipx1", c[0], -reach, reach),
			root.queryDoubleAttribute("clipy1", c[1], -reach, reach),
			root.queryDoubleAttribute("clipx2", c[2], -reach, reach),
			root.queryDoubleAttribute("clipy2", c[3], -reach, reach)};
		bool const clip = !missing[0] && !missing[1] && !missing[2] && !missing[3];
		if (clip) {
			hasClip = true;
			clipX1 = c[0];
			clipY1 = c[1];
			clipX2 = c[2];
			clipY2 = c[3];
		}
		// Icons that follow a visibility group no level has never show: told in one line.
		ToggleVisElsManager* groups = game ? game->getToggleVisElsManager() : nullptr;
		int unknownGroups = 0;
		str firstUnknownGroup;
		for (OvGUI::XmlElement e = root.iterateChildren(); e.isValid(); e = root.iterateChildren()) {
			str const name = e.getName();
			if (name == "icon") {
				auto icon = std::make_unique<VectorMapIcon>(this);
				icon->readXML(e);
				str const group = icon->getToggleVis();
				// This only counts for the warning. The icon is kept either way, and without a
				// session there are no groups to check against.
				if (group.length() > 0 && groups && !groups->findToggleVisEls(group)) {
					if (unknownGroups++ == 0)
						firstUnknownGroup = group;
				}
				icons.push_back(std::move(icon));
			} else if (name == "curve") {
				auto curve = std::make_unique<VectorMapCurve>(this);
				curve->readXML(e);
				curves.push_back(std::move(curve));
			}
		}
		if (unknownGroups > 0)
			WriteDbgWarning("VectorMap: %s: icons that follow a visibility group no level has "
				"never show (%d of them, the first following \"%s\")", path.c_str(),
				unknownGroups, firstUnknownGroup.c_str());
	} else if (loaded) {
		// A file that is no XML at all has been reported by the document already.
		WriteDbgWarning("VectorMap: %s has no icons or curves; the map stays empty", path.c_str());
	}
	// Runs after a failed read too: the edges are then still all 0, so the map ends up without an
	// area.
	computeFitting();
	// A root that loaded but has no children also answers false, and its attributes have not been
	// read. Children of other names are enough for true.
	return hasChildren;
}

void VectorMap::computeFitting()
{
	areaWidth = right - left;
	areaHeight = bottom - top;
	// The map sizes that hasArea also tests are still the previous ones here, 1.0 on the first
	// call, so the area decides.
	if (!hasArea()) {
		// Nothing to fit: the map is never chosen, and its sizes stay harmless.
		mapWidth = mapHeight = 1.0;
		mapOffsetX = mapOffsetY = 0;
		return;
	}
	// The tighter side fills the window and the other follows the proportions. An area of 2000 x
	// 1000 has aspect 2, giving 800 x 400 with offsets 0 and 100; one of 1000 x 1000 gives 600 x
	// 600 with offsets 100 and 0.
	double const aspect = areaWidth / areaHeight;
	if (aspect > kWideAspect) {
		mapWidth = kMapAreaWidth;
		mapHeight = kMapAreaWidth / aspect;
	} else {
		mapHeight = kMapAreaHeight;
		mapWidth = aspect * kMapAreaHeight;
	}
	mapWidth *= scale;
	mapHeight *= scale;
	// Taken after scaling so that the map stays centred: at scale 2 a width of 800 becomes 1600
	// and the offset -400.
	mapOffsetX = (kMapAreaWidth - mapWidth) * 0.5;
	mapOffsetY = (kMapAreaHeight - mapHeight) * 0.5;
}

bool VectorMap::hasArea() const
{
	// A zero-size area would make every conversion divide by zero.
	return std::isfinite(areaWidth) && std::isfinite(areaHeight) && areaWidth > 0 &&
		areaHeight > 0 && std::isfinite(mapWidth) && std::isfinite(mapHeight);
}

bool VectorMap::isGroupShown(str const& group) const
{
	ToggleVisElsManager* groups = game ? game->getToggleVisElsManager() : nullptr;
	ToggleVisEls* found = groups ? groups->findToggleVisEls(group) : nullptr;
	return found && found->getVisible();
}

bool VectorMap::posInMap(OvGUI::Vector2d p) const
{
	return hasArea() && left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
}

// Meaningful only while hasArea holds, as it divides by the area's size. With left 1000, top 0 and
// an area of 2000 x 1000 at scale 1, the point (2000, 250) lands on (400, 200). The result is
// relative to the window, so callers that need screen pixels add its position.
OvGUI::Vector2d VectorMap::levelToMapPos(OvGUI::Vector2d p) const
{
	double const x = (p.x - left) / areaWidth * mapWidth + mapOffsetX;
	double const y = (p.y - top) / areaHeight * mapHeight + mapOffsetY;
	return OvGUI::Vector2d(std::floor(x + 0.5), std::floor(y + 0.5));
}

// Inverts levelToMapPos up to the rounding: at 0.4 pixels per unit a pixel spans 2.5 units, so a
// round trip can be off by up to 1.25.
OvGUI::Vector2d VectorMap::mapToLevelPos(OvGUI::Vector2d m) const
{
	double const mx = std::floor(m.x + 0.5);
	double const my = std::floor(m.y + 0.5);
	return OvGUI::Vector2d((mx - mapOffsetX) / mapWidth * areaWidth + left,
		(my - mapOffsetY) / mapHeight * areaHeight + top);
}

double VectorMap::levelToMapWidth(double w) const
{
	// The horizontal ratio serves for any direction, because the fitting scales both axes by the
	// same factor. At 0.4 pixels per unit, 100 units are 40 pixels.
	return mapWidth / areaWidth * w;
}

void VectorMap::update(OvGUI::Window* window)
{
	OvGUI::Input* input = OvGUI::Input::instance();
	int const x = input->getMouseX();
	int const y = input->getMouseY();
	// The hovered icon keeps the hover while the mouse stays in its circle, so overlapping icons
	// do not take it from each other.
	if (mouseOverIcon && mouseOverIcon->contains(x, y, window))
		return;
	mouseOverIcon = nullptr;
	// The search runs on after a hit, so the last match wins; that is the one draw paints on top.
	for (auto const& icon : icons)
		if (icon->contains(x, y, window))
			mouseOverIcon = icon.get();
}

void VectorMap::draw(OvGUI::Window* window, OvGUI::ChunkedImage* parchment)
{
	if (!window)
		return;
	int const x = window->getPixPosX();
	int const y = window->getPixPosY();
	TURect clip;
	if (hasClip) {
		OvGUI::Vector2d const a = levelToMapPos(OvGUI::Vector2d(clipX1, clipY1));
		OvGUI::Vector2d const b = levelToMapPos(OvGUI::Vector2d(clipX2, clipY2));
		clip = TURect(clipCoord(x + a.x), clipCoord(y + a.y), clipCoord(x + b.x),
			clipCoord(y + b.y));
	} else {
		int const w = window->getPixWidth();
		int const h = window->getPixHeight();
		clip = TURect(clipCoord(x + kClipMargin), clipCoord(y + kClipMargin),
			clipCoord(double(x) + w - kClipMargin), clipCoord(double(y) + h - kClipMargin));
	}
	TRenderer* renderer = TRenderer::GetInstance();
	// Everything up to the pop is drawn under this clip. An early return added in between would
	// leave the rectangle on the renderer's stack.
	renderer->PushClippingRectangle(clip);
	for (auto const& curve : curves)
		curve->draw(left, right, top, bottom, window);
	if (parchment)
		parchment->blitAlphaRectFx(x, y, kParchmentAlpha);
	for (auto const& icon : icons)
		icon->draw(left, right, top, bottom, icon.get() == mouseOverIcon, window);
	renderer->PopClippingRectangle();
}
