#pragma once

#include <memory>

#include "toolkit/widgets/togglebuttongroup.h"

namespace OvGUI {
class Graphic;
class GraphicButton;
class ImageMapCellPair;
} // namespace OvGUI

class GameWindow;

// The HUD's sword-or-firearm switch in the game window's bottom-right corner: two radio
// buttons over a bar picture. While the firearm reloads the ranged button gives way to its
// disabled picture with a shrinking red sector over it, and the sword is taken up unless
// the player may only shoot from where it stands; the finished reload sounds once.
class WeaponToggle : public OvGUI::ToggleButtonGroup {
public:
	explicit WeaponToggle(GameWindow* game);
	~WeaponToggle() override;

	OvGUI::GraphicButton* getWeaponMeleeButton() const { return melee; }
	OvGUI::GraphicButton* getWeaponRangedButton() const { return ranged; }
	// Unless the player is locked to ranged attacks where it stands.
	bool isMeleeAvailable();
	// When fully loaded, or when melee is not available.
	bool isRangedAvailable();
	// Clamped to 0..1.
	void setWeaponRatioFull(double ratio);
	double getWeaponRatioFull() const { return ratioFull; }
	// The player's lock to ranged attacks where it stands, as the game window reports it
	// until CharacterElement answers it.
	void setPlayerLockedRangedStill(bool locked) { lockedRangedStill = locked; }
	bool isLoadingShown() const;
	// How many times the reload sound was due.
	int getReloadSoundCount() const { return reloadSounds; }
	GameWindow* getGameWindow() const { return game; }

	void itemSelected(OvGUI::Window* group, int index) override;
	void draw() override;

private:
	void drawReloadSector();

	GameWindow* game; // not owned
	double ratioFull = 1.0;
	double previousRatio = 1.0;
	OvGUI::GraphicButton* melee = nullptr;  // owned by the group
	OvGUI::GraphicButton* ranged = nullptr; // owned by the group
	std::unique_ptr<OvGUI::Graphic> loading;
	OvGUI::ImageMapCellPair* overlay = nullptr; // not owned
	OvGUI::ImageMapCellPair* bar = nullptr;     // not owned
	bool lockedRangedStill = false;
	int reloadSounds = 0;
};
