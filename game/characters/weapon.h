#pragma once

class CharacterElement;
class ItemType;

// A weapon a character carries: a sword (melee, item kind 1) or a pistol or rifle (ranged,
// item kind 2), made from its item type. A firearm reloads while its owner stands idle or
// aims; loadedRatio runs from 0 to 1 (loaded).
//
// Drawing and putting away, reloading, shooting and the body layers that show the weapon
// come with the character pieces and the item types.
class Weapon {
public:
	static constexpr int kMeleeKind = 1;
	static constexpr int kRangedKind = 2;

	// The kind is the item type's; it is read from the item type once the item types exist.
	Weapon(CharacterElement* owner, ItemType* itemType);
	// A weapon whose item kind is already known.
	Weapon(CharacterElement* owner, ItemType* itemType, int itemKind);
	Weapon(Weapon const&) = delete;
	Weapon& operator=(Weapon const&) = delete;
	virtual ~Weapon() = default;

	CharacterElement* getOwner() const { return owner; }
	ItemType* getItemType() const { return itemType; }
	bool isMeleeWeapon() const { return itemKind == kMeleeKind; }
	bool isRangedWeapon() const { return itemKind == kRangedKind; }
	// 0..1.
	double getLoadedRatio() const { return loadedRatio; }
	void setLoadedRatio(double r) { loadedRatio = r; }
	bool isLoaded() const { return loadedRatio >= 1.0; }
	void setLoaded() { loadedRatio = 1.0; }
	bool isDrawn() const { return drawn; }
	// Once a frame, from the owner's update: drawing, putting away and reloading join with
	// the weapons' animations.
	void update() {}

	// The item type's fencing flag (false without an item type).
	bool doesFencing() const;
	// Draws (true) or puts away (false) the weapon. Drawing always restarts the time it
	// stays out, and never draws while the owner drives a vehicle.
	void drawWeapon(bool draw);
	double getKeepDrawnTime() const { return keepDrawnTime; }

private:
	CharacterElement* owner; // not owned
	ItemType* itemType;      // not owned
	int itemKind = 0;
	bool drawn = false;
	double loadedRatio = 0;
	double keepDrawnTime = 0;
};
