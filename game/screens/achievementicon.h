#pragma once

#include "base/str.h"
#include "toolkit/core/window.h"

namespace OvGUI {
class ImageMapCellPair;
} // namespace OvGUI

class GameWindow;

// One award of the achievements screen: the picture "award" + name at its natural size, in
// its colours when unlocked and as a faint dark silhouette when locked. An unlocked icon grows
// from 0.9 to full size while the pointer rests on it; its owner then shows the display name
// (the string-table text of "award_" + name) in a tag. Nothing is stored: init works the
// unlocked flag out afresh from the session's progress.
class AchievementIcon : public OvGUI::Window {
public:
	// What unlocks an icon.
	enum NeedType {
		kNeedMission = 0, // the needed mission is complete
		kNeedTennis = 1, // the saved script boolean "gotTennisReward" is true
		kNeedEverything = 2, // "gotTennisReward" and every side award's mission
	};
	static constexpr char const* kTennisVariable = "gotTennisReward";
	static constexpr double kLargestScale = 1.0;
	static constexpr double kSmallestScale = 0.9;

	explicit AchievementIcon(str name);
	~AchievementIcon() override;

	void setNeedMissionComplete(str mission);
	void setSpecialNeedType(int type) { specialNeedType = type; }
	int getSpecialNeedType() const { return specialNeedType; }
	str getNeededMission() const { return neededMission; }

	// Locked without a game window, or without its mission manager for the mission-based
	// kinds; the pointer is taken as away and the icon back at rest.
	void init(GameWindow* game);

	bool isUnlocked() const { return unlocked; }
	bool getMouseIsOver() const { return mouseOver; }
	str getDisplayName() const { return displayName; }
	double getScale() const { return scale; }
	OvGUI::ImageMapCellPair* getImage() const { return image; }
	// The screen point the name tag hangs from: centred 30 pixels below the icon.
	void getMouseOverTagPos(double& x, double& y);

	// ---- Window ----
	void updateSelf() override;
	void draw() override;
	void messageMouseEnter(int x, int y, int button) override;
	void messageMouseExit(int x, int y, int button) override;
	// The name shows in the owner's tag only: the toolkit's shared tooltip is never drawn
	// over an icon.
	void drawTooltip() override {}

private:
	int specialNeedType = kNeedMission;
	str neededMission;
	str displayName;
	OvGUI::ImageMapCellPair* image = nullptr; // not owned: the image map registry's
	double largestScale = kLargestScale;
	double smallestScale = kSmallestScale;
	double scale = kSmallestScale;
	bool unlocked = true;
	bool mouseOver = false;
};
