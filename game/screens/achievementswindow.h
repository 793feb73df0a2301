#pragma once

#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/core/listener.h"

namespace OvGUI {
class Label;
class TextButton;
} // namespace OvGUI

class AchievementIcon;
class GameWindow;
class MouseOverTag;

// The achievements screen "achievementswindow": the 43 awards on one framed panel, the story
// block on the left and the side-quest block on the right, under the completion figure in
// percent. Only the main menu opens it (after init) and its back button only returns there.
// Nothing is stored: every opening works each award out afresh from the session's missions
// and the saved script boolean "gotTennisReward". An unlocked award under the pointer shows
// its name in a tag that lies over every icon.
class AchievementsWindow : public OvGUI::FancyWindow, public OvGUI::Listener {
public:
	static constexpr int kWidth = 750;
	static constexpr int kHeight = 520;
	static constexpr int kNumAchievements = 43;

	AchievementsWindow();
	~AchievementsWindow() override;

	// Works every icon and the figure out for the session of the game window (locked
	// without one); progress made while the screen is open changes nothing until the next
	// init.
	void init(GameWindow* game);
	// Fades out to the main menu, which fades in.
	void goToMainMenu();
	// A type-0 icon of that name for the mission at (x, y) from the window's top-left corner.
	void createAchievement(str name, str mission, int x, int y);

	// round(unlocked / total x 100), a half going up; 0 without icons.
	static int percentComplete(int unlocked, int total);

	std::vector<AchievementIcon*> const& getIcons() const { return icons; }
	// The icon of that name (the part after "award"), null when none.
	AchievementIcon* getIcon(str name) const;
	OvGUI::TextButton* getBackButton() const { return backButton.get(); }
	OvGUI::Label* getPercentLabel() const { return percentLabel.get(); }
	MouseOverTag* getTag() const { return tag.get(); }

	// ---- Window ----
	void updateSelf() override;
	void draw() override;

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* b) override;

private:
	std::unique_ptr<OvGUI::TextButton> backButton;
	std::unique_ptr<OvGUI::Label> percentLabel;
	std::unique_ptr<MouseOverTag> tag;
	std::vector<AchievementIcon*> icons; // owned, in creation order
	std::vector<str> iconNames; // beside icons
};
