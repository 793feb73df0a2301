/*
 * Describes one kind of item: readXML fills it from an XML element, and the other methods serve
 * that data to the inventory, the level and the character. The look on the ground is left to a
 * shared ground type, which may be absent. The inventory picture is built from up to four tinted
 * layers, and worn pieces are put on a character and taken off by name. Static helpers turn a
 * value and an honour into shop prices.
 */
#include "game/economy/itemtype.h"

#include <algorithm>
#include <cmath>

#include "game/characters/characterelement.h"
#include "game/characters/characterpiecedefs.h"
#include "game/economy/grounditemtype.h"
#include "game/economy/grounditemtypes.h"
#include "game/economy/itemelement.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/xmlelement.h"

namespace {

constexpr int kMaxPrice = 10000000;

// The position in this table is the kind's number, so the order must match the item kind
// constants, and the loop in getTypeFromString must match its length.
char const* const kKindTexts[] = {"normal", "weaponmelee", "weaponranged", "shirt", "tabbard",
	"hat", "gloves", "pants", "boots", "collar", "sashbelt", "belt"};

// Rounds halves up and holds the price to 1 up to the maximum: 12.5 becomes 13 and 0 becomes 1.
int clampPrice(double price)
{
	double rounded = std::floor(price + 0.5);
	// Written as a negated test so that a NaN, which fails every comparison, also ends at 1.
	if (!(rounded >= 1.0))
		return 1;
	// Compared while still a double, because casting a value outside the int range is undefined.
	if (rounded > kMaxPrice)
		return kMaxPrice;
	return static_cast<int>(rounded);
}

} // namespace

ItemType::ItemType() = default;
ItemType::~ItemType() = default;

EquippableCharPiece* ItemType::getEquipableCharPiece(int i) const
{
	if (i < 0 || i >= getNumEquippableCharPieces())
		return nullptr;
	return pieces[size_t(i)].get();
}

OvGUI::ImageMapCellPair* ItemType::getInventoryLayer(int i) const
{
	return i >= 0 && i < 4 ? layers[i] : nullptr;
}

void ItemType::readXML(OvGUI::XmlElement& xml)
{
	xml.queryStringAttribute("name", name);

	OvGUI::StringTable* strings = OvGUI::StringTable::instance();
	// The text keys are built from the name unless disdesc gives another base, which lets several
	// types share their texts.
	str keyBase = name;
	xml.queryStringAttribute("disdesc", keyBase);
	str key;
	// The query's result is read as a failure flag, true meaning that no value was got. Without
	// disover, a base of "ruby" gives the key "ruby_display". The tests on ground,
	// weapondistancetype and invpair below are negated for the same reason.
	if (xml.queryStringAttribute("disover", key))
		key = keyBase + str("_display");
	displayName = strings->getString(key);
	key = str();
	if (xml.queryStringAttribute("descover", key))
		key = keyBase + str("_description");
	description = strings->getString(key);

	str kindText;
	xml.queryStringAttribute("type", kindText);
	kind = getTypeFromString(kindText);
	str groundName;
	if (!xml.queryStringAttribute("ground", groundName))
		groundType = GroundItemTypes::instance()->getGroundItemTypeFromString(groundName);
	xml.queryBoolAttribute("dropable", dropable);
	xml.queryBoolAttribute("loot", loot);
	xml.queryBoolAttribute("mission", mission);
	xml.queryIntAttribute("maxstackable", maxStackable, 1, kMaxStackable);
	xml.queryStringAttribute("weaponsheathed", sheathedPiece);
	xml.queryStringAttribute("weapondrawn", drawnPiece);
	xml.queryBoolAttribute("weaponfencing", fencing);
	str distance;
	if (!xml.queryStringAttribute("weapondistancetype", distance)) {
		// Any other text leaves the distance type as it was.
		if (distance == str("pistolranged"))
			weaponDistanceType = 0;
		else if (distance == str("rifleranged"))
			weaponDistanceType = 1;
	}
	// Numbers past what play can use (a price that overflows a purse, a stat that
	// overflows a sum) are held to it, each told in the file's one line.
	xml.queryDoubleAttribute("weaponloadtime", weaponLoadTime, 0.0, kMaxLoadTime);
	xml.queryIntAttribute("meleeattack", meleeAttack, -kMaxStat, kMaxStat);
	xml.queryIntAttribute("rangedattack", rangedAttack, -kMaxStat, kMaxStat);
	xml.queryIntAttribute("defence", defence, -kMaxStat, kMaxStat);
	xml.queryIntAttribute("honour", honour, -kMaxStat, kMaxStat);
	xml.queryIntAttribute("value", value, 0, kMaxValue);

	OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
	char const* const channels = "rgba";
	// Attributes count from 1 and the arrays from 0: i = 1 and c = 2 read "inv2b" into
	// layerColours[1][2].
	for (int i = 0; i < 4; ++i) {
		str cell;
		if (!xml.queryStringAttribute(str("invpair") + str(std::to_string(i + 1).c_str()), cell))
			layers[i] = maps->getCell(cell);
		for (int c = 0; c < 4; ++c) {
			std::string attribute = "inv" + std::to_string(i + 1) + channels[c];
			xml.queryFloatAttribute(str(attribute.c_str()), layerColours[i][c], 0.0f, 1.0f);
		}
	}

	// The child iteration keeps its place inside the element, so it is rewound before the loop.
	xml.resetIterateChildren();
	for (OvGUI::XmlElement child = xml.iterateChildren("charpiece"); child.isValid();
	     child = xml.iterateChildren("charpiece")) {
		auto piece = std::make_unique<EquippableCharPiece>();
		child.queryStringAttribute("name", piece->name);
		child.queryFloatAttribute("r", piece->r);
		child.queryFloatAttribute("g", piece->g);
		child.queryFloatAttribute("b", piece->b);
		child.queryFloatAttribute("a", piece->a);
		// Pieces are appended, so reading the same object a second time would list them twice.
		pieces.push_back(std::move(piece));
	}
}

// Returns true only when health was given, so a caller can tell a use that took effect from one
// refused because the character is dead or needs none.
bool ItemType::use(CharacterElement* character)
{
	if (!isUsable() || !character || character->isDead() || !character->needHealth())
		return false;
	character->giveHealth(100);
	return true;
}

CharacterPieceDef* ItemType::getSheathedPieceDef() const
{
	// No piece name means no piece, answered without asking the definitions.
	if (sheathedPiece.length() == 0)
		return nullptr;
	return CharacterPieceDefs::instance()->get(sheathedPiece);
}

CharacterPieceDef* ItemType::getDrawnPieceDef() const
{
	if (drawnPiece.length() == 0)
		return nullptr;
	return CharacterPieceDefs::instance()->get(drawnPiece);
}

void ItemType::addEquippableCharPieces(CharacterElement* character)
{
	if (!character)
		return;
	for (auto const& piece : pieces) {
		CharacterPiece* layer =
			character->addCharacterPiece(piece->name, piece->r, piece->g, piece->b, piece->a);
		// A new layer has to be brought to the animation the character is already playing, or it
		// would move out of step with the body.
		character->matchCurrentAnimation(layer);
	}
}

void ItemType::removeEquippableCharPieces(CharacterElement* character)
{
	if (!character)
		return;
	for (auto const& piece : pieces)
		character->removeCharacterPiece(piece->name);
}

// Without a ground type these getters answer zero and the polygon getters null, so callers need
// not test for one first.
int ItemType::getGroundWidth() const { return groundType ? groundType->getGroundWidth() : 0; }
int ItemType::getGroundHeight() const { return groundType ? groundType->getGroundHeight() : 0; }
float ItemType::getGroundAngle() const { return groundType ? groundType->getGroundAngle() : 0.0f; }

double ItemType::getGroundDrawPointY() const
{
	return groundType ? groundType->getGroundDrawPointY() : 0.0;
}

int ItemType::getReticleWidth() const { return groundType ? groundType->getReticleWidth() : 0; }
int ItemType::getReticleHeight() const { return groundType ? groundType->getReticleHeight() : 0; }

int ItemType::getReticleNumIcons() const
{
	return groundType ? groundType->getReticleNumIcons() : 0;
}

int ItemType::getReticleOffsetX() const { return groundType ? groundType->getReticleOffsetX() : 0; }
int ItemType::getReticleOffsetY() const { return groundType ? groundType->getReticleOffsetY() : 0; }
int ItemType::getSparkleOffsetX() const { return groundType ? groundType->getSparkleOffsetX() : 0; }
int ItemType::getSparkleOffsetY() const { return groundType ? groundType->getSparkleOffsetY() : 0; }
int ItemType::getLocalExtentX1() const { return groundType ? groundType->getLocalExtentX1() : 0; }
int ItemType::getLocalExtentX2() const { return groundType ? groundType->getLocalExtentX2() : 0; }
int ItemType::getLocalExtentY1() const { return groundType ? groundType->getLocalExtentY1() : 0; }
int ItemType::getLocalExtentY2() const { return groundType ? groundType->getLocalExtentY2() : 0; }

OvGUI::ConvexPolygons* ItemType::getGroundHighlightMouseOverPolys() const
{
	return groundType ? groundType->getGroundHighlightMouseOverPolys() : nullptr;
}

OvGUI::ConvexPolygons* ItemType::getGroundOuterMouseOverPolys() const
{
	return groundType ? groundType->getGroundOuterMouseOverPolys() : nullptr;
}

OvGUI::ConvexPolygons* ItemType::getGroundInnerMouseOverPolys() const
{
	return groundType ? groundType->getGroundInnerMouseOverPolys() : nullptr;
}

void ItemType::drawOnGround(OvGUI::Window* window, OvGUI::Vector2d position, bool highlighted)
{
	if (groundType)
		groundType->drawOnGround(window, position, highlighted);
}

// The caller owns the element, which keeps a plain pointer back to this type, so the type must
// outlive it. Null means the type has no ground look.
std::unique_ptr<ItemElement> ItemType::createItemElement(GameSession* game)
{
	if (!groundType)
		return nullptr;
	return std::make_unique<ItemElement>(this, game);
}

void ItemType::drawInInventory(int x, int y, int, int)
{
	// Layers are painted in order at the same point, later ones over earlier ones.
	for (int i = 0; i < 4; ++i) {
		OvGUI::ImageMapCellPair* layer = layers[i];
		if (!layer || !layer->getImageMap())
			continue;
		// Cell, blending and colour are set afresh for every layer, since layers may share one
		// image map and would otherwise be drawn with the previous layer's settings.
		layer->setCell();
		OvGUI::ImageMap* map = layer->getImageMap();
		map->setNormalBlending();
		map->setBlitColour(layerColours[i][0], layerColours[i][1], layerColours[i][2],
			layerColours[i][3]);
		map->blitAlphaRect(x, y);
	}
}

double ItemType::getMarkupRatio(int honour)
{
	// Falls in a straight line from 0.4 at honour 1 to 0.2 at honour 60. The clamp holds both ends
	// for honours outside that range.
	double t = 1.0 - (double(honour) - 1.0) / 59.0;
	return 0.2 + 0.2 * std::clamp(t, 0.0, 1.0);
}

// The ratio is added to the value here and taken off in valueToSellPrice. A value of 100 buys at
// 140 and sells at 60 with honour 1, and at 120 and 80 with honour 60.
int ItemType::valueToBuyPrice(int value, int honour)
{
	double v = value;
	return clampPrice(v + getMarkupRatio(honour) * v);
}

int ItemType::valueToSellPrice(int value, int honour)
{
	double v = value;
	return clampPrice(v - getMarkupRatio(honour) * v);
}

int ItemType::getTypeFromString(str text)
{
	for (int i = 0; i < 12; ++i) {
		if (text == str(kKindTexts[i]))
			return i;
	}
	// Text that matches no entry exactly makes a plain item.
	return kItemNormal;
}
