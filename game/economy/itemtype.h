#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ConvexPolygons;
class ImageMapCellPair;
class Window;
class XmlElement;
} // namespace OvGUI

class CharacterElement;
class CharacterPieceDef;
class GameSession;
class GroundItemType;
class ItemElement;

// Item kinds (the "type" attribute of an item type).
enum ItemKind {
	kItemNormal = 0,
	kItemWeaponMelee = 1,
	kItemWeaponRanged = 2,
	kItemShirt = 3,
	kItemTabbard = 4,
	kItemHat = 5,
	kItemGloves = 6,
	kItemPants = 7,
	kItemBoots = 8,
	kItemCollar = 9,
	kItemSashBelt = 10,
	kItemBelt = 11,
};

// One body layer that wearing an item adds to a character: a piece definition by name and
// its blit colour.
struct EquippableCharPiece {
	str name;
	float r = 1.0f;
	float g = 1.0f;
	float b = 1.0f;
	float a = 1.0f;
};

// One item definition of "itemtypes.xml". Everything holds item types by pointer and
// compares items by pointer identity; the types live until ItemTypes goes at shut-down.
//
// Attributes of an "itemtype" element (absent or empty ones keep the defaults):
//   name; disdesc (key base of the texts, default the name); disover and descover (keys of
//   the display name and description, default key base + "_display" / "_description");
//   type (kind text, see getTypeFromString); ground (a look of "grounditemtypes.xml"; an
//   item without one is never placed in a level); dropable, loot, mission
//   (true/false); maxstackable; weaponsheathed, weapondrawn (piece definitions);
//   weaponfencing; weapondistancetype (pistolranged 0, rifleranged 1); weaponloadtime
//   (seconds); meleeattack, rangedattack, defence, honour, value; invpair1..invpair4
//   (inventory picture cells, drawn in order); inv1r .. inv4a (their colours). Child
//   elements "charpiece" (name, r, g, b, a) are the pieces worn. Numbers are held to what
//   play can use (see the limits below), colours to 0 to 1.
class ItemType {
public:
	// The largest price, stack, stat and reload time an item may have: prices are added up in
	// purses and stats in sums, which must stay within an int.
	static constexpr int kMaxValue = 1000000;
	static constexpr int kMaxStackable = 1000;
	static constexpr int kMaxStat = 1000;
	static constexpr double kMaxLoadTime = 600.0;

	ItemType();
	~ItemType();
	ItemType(ItemType const&) = delete;
	ItemType& operator=(ItemType const&) = delete;

	void readXML(OvGUI::XmlElement& xml);

	str getName() const { return name; }
	str getDisplayName() const { return displayName; }
	str getDescription() const { return description; }
	int getType() const { return kind; }
	bool isEquipable() const { return kind != kItemNormal; }
	// Only the ointment can be used.
	bool isUsable() const { return name == str("ointment"); }
	bool isDropable() const { return dropable; }
	bool isLoot() const { return loot; }
	bool isMission() const { return mission; }
	int getMaxStackable() const { return maxStackable; }
	int getValue() const { return value; }
	bool getFencing() const { return fencing; }
	int getWeaponDistanceType() const { return weaponDistanceType; }
	double getWeaponLoadTime() const { return weaponLoadTime; }
	int getEquipMeleeAttack() const { return meleeAttack; }
	int getEquipRangedAttack() const { return rangedAttack; }
	int getEquipDefence() const { return defence; }
	int getEquipHonour() const { return honour; }
	// Null when the item has no known ground look.
	GroundItemType* getGroundType() const { return groundType; }
	str getSheathedPieceName() const { return sheathedPiece; }
	str getDrawnPieceName() const { return drawnPiece; }
	// The piece definitions of those names; null when unknown or not given.
	CharacterPieceDef* getSheathedPieceDef() const;
	CharacterPieceDef* getDrawnPieceDef() const;
	int getNumEquippableCharPieces() const { return static_cast<int>(pieces.size()); }
	// Null outside 0..count-1.
	EquippableCharPiece* getEquipableCharPiece(int i) const;
	OvGUI::ImageMapCellPair* getInventoryLayer(int i) const;

	// Gives a living character below its maximum 100 hit points when this is the ointment.
	bool use(CharacterElement* character);
	// Draws the inventory picture's layers with its top-left corner at (x, y).
	void drawInInventory(int x, int y, int, int);
	// Wearing: each piece in order becomes a body layer of the character in its colour, in
	// step with the character's animation; taking off removes a layer of each piece's name.
	// Weapons are given to characters as weapons instead.
	void addEquippableCharPieces(CharacterElement* character);
	void removeEquippableCharPieces(CharacterElement* character);

	// The ground look's answers (zeros and nulls without one); the reticle turns with the
	// item on the ground.
	int getGroundWidth() const;
	int getGroundHeight() const;
	float getGroundAngle() const;
	double getGroundDrawPointY() const;
	int getReticleWidth() const;
	int getReticleHeight() const;
	double getReticleAngle() const { return getGroundAngle(); }
	int getReticleNumIcons() const;
	int getReticleOffsetX() const;
	int getReticleOffsetY() const;
	int getSparkleOffsetX() const;
	int getSparkleOffsetY() const;
	int getLocalExtentX1() const;
	int getLocalExtentX2() const;
	int getLocalExtentY1() const;
	int getLocalExtentY2() const;
	OvGUI::ConvexPolygons* getGroundHighlightMouseOverPolys() const;
	OvGUI::ConvexPolygons* getGroundOuterMouseOverPolys() const;
	OvGUI::ConvexPolygons* getGroundInnerMouseOverPolys() const;
	void drawOnGround(OvGUI::Window* window, OvGUI::Vector2d position, bool highlighted);

	// A new pick-up of this type for the session, owned by the caller; null for a type
	// without a ground look, which has nothing to show or click on the ground.
	std::unique_ptr<ItemElement> createItemElement(GameSession* game);

	int getBuyPrice(int honour) const { return valueToBuyPrice(value, honour); }
	int getSellPrice(int honour) const { return valueToSellPrice(value, honour); }

	// 0.4 at honour 1 and below, falling linearly to 0.2 at honour 60 and above.
	static double getMarkupRatio(int honour);
	// value plus or minus the markup, rounded, within 1..10,000,000.
	static int valueToBuyPrice(int value, int honour);
	static int valueToSellPrice(int value, int honour);
	// The kind of an exact, case-sensitive kind text; 0 for anything else.
	static int getTypeFromString(str text);

private:
	str name;
	str displayName;
	str description;
	GroundItemType* groundType = nullptr; // not owned: the ground item types'
	int kind = kItemNormal;
	bool dropable = true;
	bool loot = true;
	bool mission = false;
	int maxStackable = 1;
	std::vector<std::unique_ptr<EquippableCharPiece>> pieces;
	// Piece definitions by name, looked up when asked for, so that the table of piece
	// definitions may come and go independently of the item types.
	str sheathedPiece;
	str drawnPiece;
	bool fencing = false;
	int weaponDistanceType = 0;
	double weaponLoadTime = 0.0;
	int meleeAttack = 0;
	int rangedAttack = 0;
	int defence = 0;
	int honour = 0;
	int value = 0;
	OvGUI::ImageMapCellPair* layers[4] = {}; // not owned
	float layerColours[4][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
};
