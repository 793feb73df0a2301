#pragma once

#include "toolkit/geometry/vector2d.h"

class CharacterElement;
class ItemType;
class ParticleEngine;

// A weapon a character carries: a sword (melee, item kind 1) or a pistol or rifle (ranged,
// item kind 2), made from its item type. The item type gives the kind, whether the weapon
// fences, the reload time and the two body layers that show it sheathed or drawn.
//
// A weapon draws itself when a live enemy of its owner comes near and puts itself away some
// seconds after the enemies are gone (a sword with a sound). A firearm reloads while its
// owner stands idle or aims; loadedRatio runs from 0 to 1 (loaded) and drops to 0 at every
// shot, which hits at once with smoke from the pan and the muzzle and a report.
class Weapon {
public:
	static constexpr int kMeleeKind = 1;
	static constexpr int kRangedKind = 2;
	// Ranged distance types of the item type.
	static constexpr int kPistolDistance = 0;
	static constexpr int kRifleDistance = 1;
	// Load times below this load the weapon in one frame.
	static constexpr double kMinLoadTime = 0.01;
	// Shot damage factor of the player and the hero's companions, and of everyone else.
	static constexpr double kHeroShotFactor = 20.0;
	static constexpr double kOtherShotFactor = 7.0;

	// The kind is the item type's (0 without one). Sheathed, not loaded.
	Weapon(CharacterElement* owner, ItemType* itemType);
	// A weapon whose kind is given instead of read from the item type.
	Weapon(CharacterElement* owner, ItemType* itemType, int itemKind);
	Weapon(Weapon const&) = delete;
	Weapon& operator=(Weapon const&) = delete;
	virtual ~Weapon() = default;

	// Adds the layer of the current look to the owner, joined to its current animation.
	void init();
	// Removes that layer from the owner.
	void finish();

	CharacterElement* getOwner() const { return owner; }
	ItemType* getItemType() const { return itemType; }
	bool isMeleeWeapon() const { return itemKind == kMeleeKind; }
	bool isRangedWeapon() const { return itemKind == kRangedKind; }
	bool isPistol() const;
	bool isRifle() const;
	bool doesFencing() const;
	// 0..1.
	double getLoadedRatio() const { return loadedRatio; }
	void setLoadedRatio(double r) { loadedRatio = r; }
	bool isLoaded() const { return loadedRatio >= 1.0; }
	void setLoaded() { loadedRatio = 1.0; }
	bool isDrawn() const { return drawn; }
	double getKeepDrawnTime() const { return keepDrawnTime; }
	double getDrawCheckTime() const { return drawCheckTime; }
	// A live enemy this near draws the weapon: 200 for a firearm, else 100.
	double getDrawWeaponAtDist() const;
	// A live enemy this near keeps it drawn: 400 for a firearm, else 200.
	double getKeepWeaponOutAtDist() const;

	// true: restarts the keep-drawn time (1..3 s) and, unless already drawn or the owner
	// drives a vehicle, shows the drawn layer (a sword seen by the camera rings as it comes
	// out). false: shows the sheathed layer again (a sword seen by the camera is heard).
	void drawWeapon(bool draw);
	// Once a frame, from the owner's update: reloading, putting away a weapon that is not
	// the active one, and the checks that draw or put away the active one.
	void update();
	// Fires at the target: always empties the weapon; with a target and a game window the
	// target takes the damage at once, and a pistol or rifle smokes and is heard.
	void shootAt(CharacterElement* target);
	// Smoke rising from the pan at the owner's position + offset.
	void panParticles(ParticleEngine* engine, OvGUI::Vector2d offset);
	// Smoke leaving the muzzle at the owner's position + offset, drifting upwards and half
	// way towards the barrel's angle (degrees, 0 right, 90 up the screen).
	void muzzleParticles(ParticleEngine* engine, OvGUI::Vector2d offset, double angle);
	// Where the pan and the muzzle are for a facing (0..7; others give nothing and angle 0).
	static void getShotOffsets(int facing, bool rifle, OvGUI::Vector2d& pan,
		OvGUI::Vector2d& muzzle, double& angle);

private:
	// Swaps the owner's layer for the look of the given drawn flag.
	void showLayer(bool showDrawn, bool remove);
	// "sworddraw" or "swordsheath" at the camera's distance times factor, for a sword.
	void playSwordSound(char const* effect, float factor);

	CharacterElement* owner; // not owned
	ItemType* itemType;      // not owned
	int itemKind = 0;
	bool drawn = false;
	double keepDrawnTime = 0;
	double drawCheckTime = 0;
	double loadedRatio = 0;
};
