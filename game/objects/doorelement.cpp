#include "game/objects/doorelement.h"

#include <algorithm>
#include <cmath>

#include "base/saturate.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/objects/doormanager.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/doortype.h"
#include "game/session/gamewindow.h"
#include "toolkit/convexpolygons.h"
#include "toolkit/shapes.h"
#include "toolkit/stringtable.h"
#include "toolkit/utils.h"
#include "toolkit/xmlelement.h"

namespace {

struct NamedColour {
	char const* name;
	float rgba[4];
};

// Tested in this order by colourToString.
NamedColour const kNamedColours[] = {
	{"white", {1, 1, 1, 1}},
	{"black", {0, 0, 0, 1}},
	{"blue", {DoorElement::kBlueR, DoorElement::kBlueG, DoorElement::kBlueB, DoorElement::kBlueA}},
};

void SetColour(float* out, float const* in)
{
	std::copy(in, in + 4, out);
}

// The position truncated toward zero plus a local offset, saturating.
int Extent(double position, int local)
{
	return SaturateToInt32(std::trunc(position) + double(local));
}

} // namespace

char const* const DoorElement::kDefaultWallName = "tile_house_wall_outline_top_long_1";

DoorElement::DoorElement(DoorType* type, GameWindow* game)
{
	init(type, game);
}

DoorElement::~DoorElement()
{
	// Each leaves the list before it is deleted, so that its own removal finds nothing.
	while (!drawCharacters.empty()) {
		CharacterElement* c = drawCharacters.back();
		drawCharacters.pop_back();
		delete c;
	}
}

void DoorElement::addDrawCharacter(CharacterElement* c)
{
	if (c && std::find(drawCharacters.begin(), drawCharacters.end(), c) == drawCharacters.end())
		drawCharacters.push_back(c);
}

void DoorElement::removeDrawCharacter(CharacterElement* c)
{
	auto it = std::find(drawCharacters.begin(), drawCharacters.end(), c);
	if (it != drawCharacters.end())
		drawCharacters.erase(it);
}

void DoorElement::init(DoorType* t, GameWindow* g)
{
	game = g;
	type = t;
	level = nullptr;
	duplicate = nullptr;
	destinationLevel = nullptr;
	destinationDoor = nullptr;
	name = str();
	displayName = str();
	destinationX = 0;
	destinationY = 0;
	permanentlyLocked = false;
	wallTile = nullptr;
	float const white[4] = {1, 1, 1, 1};
	float const black[4] = {0, 0, 0, 1};
	switch (type->getType()) {
	case DoorType::kDoorTop:
		SetColour(fadeTo, black);
		SetColour(fadeFrom, white);
		break;
	case DoorType::kDoorBottom:
		SetColour(fadeTo, white);
		SetColour(fadeFrom, black);
		break;
	case DoorType::kStairsTop:
	case DoorType::kStairsBottom:
		SetColour(fadeTo, black);
		SetColour(fadeFrom, black);
		setWallName(str());
		break;
	default: // boatbottom
		stringToColour("blue", fadeTo[0], fadeTo[1], fadeTo[2], fadeTo[3]);
		stringToColour("blue", fadeFrom[0], fadeFrom[1], fadeFrom[2], fadeFrom[3]);
		break;
	}
	SetColour(closedColour, white);
	SetColour(frameColour, white);
	closerClock = 0;
	// Stairs and boats are open from the start and never close.
	state = type->getType() == DoorType::kDoorTop || type->getType() == DoorType::kDoorBottom
	            ? kClosed
	            : kOpen;
}

bool DoorElement::isStairs()
{
	return type->getType() == DoorType::kStairsTop || type->getType() == DoorType::kStairsBottom;
}

double DoorElement::getWidth()
{
	return isStairs() ? 80 : 60;
}

double DoorElement::getHeight()
{
	switch (type->getType()) {
	case DoorType::kStairsBottom:
		return 200;
	case DoorType::kStairsTop:
		return 40;
	default:
		return 80;
	}
}

int DoorElement::getExtentX1()
{
	return Extent(pos.x, type->getLocalExtentX1());
}

int DoorElement::getExtentX2()
{
	return Extent(pos.x, type->getLocalExtentX2());
}

int DoorElement::getExtentY1()
{
	return Extent(pos.y, type->getLocalExtentY1());
}

int DoorElement::getExtentY2()
{
	return Extent(pos.y, type->getLocalExtentY2());
}

double DoorElement::getBiggerDim()
{
	return std::max(getWidth(), getHeight());
}

int DoorElement::getIntersectionType()
{
	return isStairs() ? kIntersectStatic : kIntersectNone;
}

void DoorElement::intersectAndAddToList(Element* other, std::list<IntersectedElements*>& out)
{
	handPairToMover(other, out);
}

OvGUI::ConvexPolygons* DoorElement::getIntersectionPolys()
{
	return type->getIntersectionPolys();
}

OvGUI::ConvexPolygons* DoorElement::getInnerMouseOverPolys()
{
	return type->getInnerMouseOverPolys();
}

OvGUI::ConvexPolygons* DoorElement::getOuterMouseOverPolys()
{
	return type->getOuterMouseOverPolys();
}

OvGUI::ConvexPolygons* DoorElement::getHighlightMouseOverPolys()
{
	return type->getHighlightMouseOverPolys();
}

double DoorElement::getDiameter()
{
	double const w = getWidth(), h = getHeight();
	return std::sqrt(w * w + h * h);
}

double DoorElement::getRadius()
{
	return getDiameter() / 2;
}

double DoorElement::getDrawPointY()
{
	switch (type->getType()) {
	case DoorType::kStairsBottom:
		return pos.y + 70;
	case DoorType::kStairsTop:
		return pos.y + 23;
	default:
		return pos.y;
	}
}

bool DoorElement::isHighlightable()
{
	return game && game->freezeAllowHighlightElement(this);
}

bool DoorElement::isPlayersTarget()
{
	return game && game->getPlayersTargetElement() == this;
}

bool DoorElement::isHighlighted()
{
	return game && game->getHighlightedElement() == this;
}

void DoorElement::draw(OvGUI::Window* window)
{
	if (!window)
		return;
	OvGUI::ConvexPolygons* polys = type->getIntersectionPolys();
	if (polys)
		polys->draw(this, window, true, 1, 0, 0, 0.5);
	polys = type->getHighlightMouseOverPolys();
	if (polys)
		polys->draw(this, window, false, 0, 1, 0, 0.5);
	polys = type->getOuterMouseOverPolys();
	if (polys)
		polys->draw(this, window, false, 0, 1, 0, 0.5);
	polys = type->getInnerMouseOverPolys();
	if (polys)
		polys->draw(this, window, false, 1, 1, 0, 0.5);
	OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
	shapes->drawRectEdgeSprite(window, pos.x - 1, pos.y - 1, pos.x + 1, pos.y + 1, 1, 0.5, 0.2,
		1);
	shapes->drawRectEdgeSprite(window, pos.x + type->getCharClipX1(),
		pos.y + type->getCharClipY1(), pos.x + type->getCharClipX2(),
		pos.y + type->getCharClipY2(), 1, 1, 1, 1);
	shapes->drawRectEdgeSprite(window, getExtentX1(), getExtentY1(), getExtentX2(),
		getExtentY2(), 0.7, 0.1, 0.3, 1);
}

int DoorElement::getReticleWidth()
{
	return type->getReticleWidth();
}

int DoorElement::getReticleHeight()
{
	return type->getReticleHeight();
}

int DoorElement::getReticleNumIcons()
{
	return type->getReticleNumIcons();
}

double DoorElement::getReticleRotationalVel()
{
	return type->getReticleRotationalVel();
}

int DoorElement::getReticleOffsetX()
{
	return type->getReticleOffsetX();
}

int DoorElement::getReticleOffsetY()
{
	return type->getReticleOffsetY();
}

double DoorElement::getFlipMult()
{
	return type->getFlipX() ? -1.0 : 1.0;
}

int DoorElement::getFlipMultInt()
{
	return type->getFlipX() ? -1 : 1;
}

Level* DoorElement::getFunctionalDestinationLevel()
{
	if (destinationDoor)
		return destinationDoor->getLevel();
	return destinationLevel;
}

OvGUI::Vector2d DoorElement::getEnterFaceDirection()
{
	return type->getEnterFaceDirection();
}

OvGUI::Vector2d DoorElement::getMarkerArrowPos()
{
	if (type->getType() == DoorType::kStairsBottom)
		return OvGUI::Vector2d(pos.x + getFlipMult() * -25, pos.y - 27);
	return OvGUI::Vector2d(pos.x, pos.y - 42);
}

OvGUI::Vector2d DoorElement::getReticlePos()
{
	return OvGUI::Vector2d(pos.x + getReticleOffsetX(), pos.y + getReticleOffsetY());
}

OvGUI::Vector2d DoorElement::getAccessPointOut(CharacterElement*)
{
	double const f = getFlipMult();
	switch (type->getType()) {
	case DoorType::kDoorTop:
		return OvGUI::Vector2d(pos.x, pos.y + 60);
	case DoorType::kDoorBottom:
		return OvGUI::Vector2d(pos.x, pos.y - 30);
	case DoorType::kStairsTop:
		return OvGUI::Vector2d(pos.x + 56 * f, pos.y);
	case DoorType::kStairsBottom:
		return OvGUI::Vector2d(pos.x - 56 * f, pos.y + 54);
	case DoorType::kBoatBottom:
		return OvGUI::Vector2d(pos.x, pos.y - 60);
	default:
		return pos;
	}
}

OvGUI::Vector2d DoorElement::getAccessPointIn(CharacterElement* character)
{
	double const f = getFlipMult();
	bool const player = character && character->isPlayer();
	switch (type->getType()) {
	case DoorType::kDoorTop:
		return player ? OvGUI::Vector2d(pos.x, pos.y + 30) : OvGUI::Vector2d(pos.x, pos.y - 40);
	case DoorType::kDoorBottom:
		return player ? OvGUI::Vector2d(pos.x, pos.y + 30) : OvGUI::Vector2d(pos.x, pos.y + 97);
	case DoorType::kStairsTop:
		return player ? OvGUI::Vector2d(pos.x, pos.y + 40)
		              : OvGUI::Vector2d(pos.x - 45 * f, pos.y + 85);
	case DoorType::kStairsBottom:
		return player ? pos : OvGUI::Vector2d(pos.x + 40 * f, pos.y - 40);
	case DoorType::kBoatBottom:
		return OvGUI::Vector2d(pos.x, pos.y - 60);
	default:
		return pos;
	}
}

OvGUI::Vector2d DoorElement::getFunctionalDestinationPos()
{
	if (destinationDoor)
		return destinationDoor->getAccessPointOut(nullptr);
	return OvGUI::Vector2d(destinationX, destinationY);
}

void DoorElement::setWallName(str n)
{
	if (!isStairs())
		return;
	if (n.length() == 0)
		n = str(kDefaultWallName);
	wallName = n;
	wallTile = n == str("none") ? nullptr : TileElementDefs::instance()->get(n);
}

void DoorElement::getClosedColour(float& r, float& g, float& b, float& a)
{
	r = closedColour[0];
	g = closedColour[1];
	b = closedColour[2];
	a = closedColour[3];
}

void DoorElement::getFrameColour(float& r, float& g, float& b, float& a)
{
	r = frameColour[0];
	g = frameColour[1];
	b = frameColour[2];
	a = frameColour[3];
}

void DoorElement::stringToColour(str text, float& r, float& g, float& b, float& a)
{
	for (NamedColour const& c : kNamedColours) {
		if (text == str(c.name)) {
			r = c.rgba[0];
			g = c.rgba[1];
			b = c.rgba[2];
			a = c.rgba[3];
			return;
		}
	}
}

str DoorElement::colourToString(float r, float g, float b, float a)
{
	float const rgba[4] = {r, g, b, a};
	for (NamedColour const& c : kNamedColours) {
		bool near = true;
		for (int i = 0; i < 4; ++i)
			near = near && std::fabs(rgba[i] - c.rgba[i]) < 0.01f;
		if (near)
			return str(c.name);
	}
	return str();
}

void DoorElement::readXML(OvGUI::XmlElement& xml)
{
	xml.queryStringAttribute("name", name);
	xml.queryStringAttribute("destinationdoorname", destinationDoorName);
	xml.queryStringAttribute("destinationlevelname", destinationLevelName);
	xml.queryIntAttribute("destinationposx", destinationX);
	xml.queryIntAttribute("destinationposy", destinationY);
	xml.queryBoolAttribute("permanentlylocked", permanentlyLocked);
	str colour;
	if (!xml.queryStringAttribute("fadetocolour", colour))
		stringToColour(colour, fadeTo[0], fadeTo[1], fadeTo[2], fadeTo[3]);
	colour = str();
	if (!xml.queryStringAttribute("fadefromcolour", colour))
		stringToColour(colour, fadeFrom[0], fadeFrom[1], fadeFrom[2], fadeFrom[3]);
	str wall;
	if (!xml.queryStringAttribute("wallname", wall))
		setWallName(wall);
	xml.queryFloatAttribute("closedr", closedColour[0]);
	xml.queryFloatAttribute("closedg", closedColour[1]);
	xml.queryFloatAttribute("closedb", closedColour[2]);
	xml.queryFloatAttribute("closeda", closedColour[3]);
	xml.queryFloatAttribute("framer", frameColour[0]);
	xml.queryFloatAttribute("frameg", frameColour[1]);
	xml.queryFloatAttribute("frameb", frameColour[2]);
	xml.queryFloatAttribute("framea", frameColour[3]);
	int x = 0, y = 0;
	xml.queryIntAttribute("posx", x);
	xml.queryIntAttribute("posy", y);
	setPos(OvGUI::Vector2d(x, y));
	xml.queryStringAttribute("dispname", displayNameKey);
	lookUpDisplayName();
}

void DoorElement::lookUpDisplayName()
{
	str key = displayNameKey.length() == 0 ? name + str("_door") : displayNameKey;
	OvGUI::StringTable* strings = OvGUI::StringTable::instance();
	if (strings->stringExists(key))
		displayName = strings->getString(key, "", "", "", "", "");
	else
		displayName = type->getDefaultDisplayName();
}

void DoorElement::writeXML(OvGUI::XmlElement& xml)
{
	xml.setAttribute("doortype", type->getName());
	xml.setAttribute("name", name);
	xml.setAttribute("destinationdoorname", destinationDoorName);
	xml.setAttribute("destinationlevelname", destinationLevelName);
	xml.setAttribute("destinationposx", destinationX);
	xml.setAttribute("destinationposy", destinationY);
	xml.setBoolAttribute("permanentlylocked", permanentlyLocked);
	xml.setAttribute("fadetocolour", colourToString(fadeTo[0], fadeTo[1], fadeTo[2], fadeTo[3]));
	xml.setAttribute("fadefromcolour",
		colourToString(fadeFrom[0], fadeFrom[1], fadeFrom[2], fadeFrom[3]));
	if (wallName.length() != 0)
		xml.setAttribute("wallname", wallName);
	xml.setFloatAttribute("closedr", closedColour[0]);
	xml.setFloatAttribute("closedg", closedColour[1]);
	xml.setFloatAttribute("closedb", closedColour[2]);
	xml.setFloatAttribute("closeda", closedColour[3]);
	xml.setFloatAttribute("framer", frameColour[0]);
	xml.setFloatAttribute("frameg", frameColour[1]);
	xml.setFloatAttribute("frameb", frameColour[2]);
	xml.setFloatAttribute("framea", frameColour[3]);
	xml.setAttribute("posx", OvGUI::roundToInt(pos.x));
	xml.setAttribute("posy", OvGUI::roundToInt(pos.y));
	xml.setAttribute("dispname", displayNameKey);
}

void DoorElement::openDoor()
{
	int const kind = type->getType();
	if (kind != DoorType::kDoorTop && kind != DoorType::kDoorBottom)
		return;
	if (state != kOpen) {
		state = kOpen;
		if (game && level && level == game->getActiveLevel() && level == game->getLastActiveLevel()) {
			Level* cameraLevel = nullptr;
			OvGUI::Vector2d cameraPos(0, 0);
			game->getCameraLevelPos(cameraLevel, cameraPos);
			if (cameraLevel == level) {
				float volume = 1.0f, panning = 0.0f;
				OvGUI::getVolumeAndPan(cameraPos, pos, volume, panning);
				SoundEffectSystem::instance()->playSoundEffect("opendoor", volume, panning);
			}
		}
		if (game && game->getDoorManager())
			game->getDoorManager()->addOpenDoor(this);
	}
	closerClock = 0;
}

void DoorElement::update()
{
	if (drawCharacters.empty())
		return;
	closerClock = 0;
	openDoor();
	// A copy: a character leaves the doorway during its own update when it is placed.
	std::vector<CharacterElement*> const inside = drawCharacters;
	bool const frozen = game && game->isGameFrozen();
	for (CharacterElement* c : inside) {
		if (c->isUpdatedElsewhere() || (frozen && !c->ignoreFreeze()))
			continue;
		c->update();
	}
}

void DoorElement::putCharacterAtDestination(CharacterElement* character)
{
	CharacterManager* characters = game ? game->getCharacterManager() : nullptr;
	if (!characters)
		return;
	if (destinationDoor)
		characters->placeCharacterInDoor(character, destinationDoor, false);
	else if (destinationLevel)
		characters->placeCharacter(character, destinationLevel, destinationX, destinationY);
}

void DoorElement::putCharacterAtSource(CharacterElement* character)
{
	CharacterManager* characters = game ? game->getCharacterManager() : nullptr;
	if (!characters || !level)
		return;
	OvGUI::Vector2d const out = getAccessPointOut(character);
	characters->placeCharacter(character, level, SaturateToInt32(std::trunc(out.x)),
		SaturateToInt32(std::trunc(out.y)));
}
