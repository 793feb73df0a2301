/*
 * Builds the fixed panel of award icons, works out the completion figure and shows a name tag for
 * the unlocked icon under the pointer. The constructor creates the icons once, filling icons and
 * iconNames side by side. init has each icon recompute its state and derives the percentage from
 * the results; updateSelf afterwards only reads the icons to place the tag. The back button leads
 * to goToMainMenu, which hands over to the menu through two chained transitions.
 */
#include "game/screens/achievementswindow.h"

#include <string>

#include "game/screens/achievementicon.h"
#include "game/screens/dialoglayout.h"
#include "game/story/mouseovertag.h"
#include "game/screens/screenconventions.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/manager.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/transition.h"
#include "toolkit/files/utils.h"

namespace {

// The name is both the key getIcon searches for and the ending of the icon's picture and text
// names. Rows may share a mission, as breakfast and sabrenaut do with missionrochelle10, and then
// unlock together.
struct Award {
	char const* name;
	char const* mission;
	int x, y;
};

// The awards unlocked by one mission each, in creation order: the story block in five
// columns 60 pixels apart and rows 70 apart, then the side block.
Award const kMissionAwards[] = {
	{"leavetarbes", "missiontarbes3", 50, 110},
	{"arriveparis", "missionparis1", 110, 110},
	{"befriendsabrenauts", "missionparis8", 170, 110},
	{"rewardking", "missionparis13", 230, 110},
	{"joinedguards", "missionparis15", 290, 110},
	{"saveaubrette", "missionparis22", 50, 180},
	{"escortravensholt", "missionparis25", 110, 180},
	{"vastroprison", "missionparis31", 170, 180},
	{"leaveforlondon", "missionlondon1", 230, 180},
	{"duelhaldrec", "missionlondon5", 290, 180},
	{"london", "missionlondon7", 50, 250},
	{"returnstuds", "missionlondon10", 110, 250},
	{"royalball", "missionparisb2", 170, 250},
	{"sabrenautsalive", "missionparisb9", 230, 250},
	{"followveyra", "missionparisb16", 290, 250},
	{"duelenglishmen", "missionparisb19", 50, 320},
	{"conquest", "missionparisb25", 110, 320},
	{"weardress", "missionparisb29", 170, 320},
	{"meetcardinal", "missionparisb33", 230, 320},
	{"larochelle", "missionrochelle1", 290, 320},
	{"breakfast", "missionrochelle10", 50, 390},
	{"sabrenaut", "missionrochelle10", 110, 390},
	{"veyradies", "missionrochelle19", 170, 390},
	{"lieutenant", "missionrochelle19", 230, 390},
	{"gamedone", "missionrochelle19", 290, 390},
	{"cardcheat", "missioncardguardgambling1", 405, 110},
	{"marin", "missionmarin3", 465, 110},
	{"cheese", "missioncheese2", 525, 110},
	{"priestgrave", "missiongraveyard3", 585, 110},
	{"fencingbrothers", "missionfencers4", 645, 110},
	{"mistressfather", "missionfathermessage4", 405, 180},
	{"dungeon", "missiondungeon9", 465, 180},
	{"inventor", "missioninventor2", 525, 180},
	{"duelmalkeur", "missionmalkeur1", 585, 180},
	{"retirement", "missionretirement2", 645, 180},
	{"singlepuppy", "missionsinglepuppy4", 405, 250},
	{"multipuppy", "missionmultipuppy2", 465, 250},
	{"baguette", "missionbaguettedelivery2", 525, 250},
	{"espionage", "missionespionage2", 585, 250},
	{"lazyguard", "missionguardsmanbounty2", 645, 250},
	{"flintlockrich", "missionaquireflintlock1", 465, 320},
};

constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 30;
constexpr int kButtonRight = 17;
constexpr int kButtonBottom = 18;
constexpr int kPercentTop = 60;
constexpr double kTime = 0.3;

} // namespace

AchievementsWindow::AchievementsWindow()
	: FancyWindow(true, screens::text("achievements")),
	  backButton(std::make_unique<OvGUI::TextButton>()),
	  percentLabel(std::make_unique<OvGUI::Label>()), tag(std::make_unique<MouseOverTag>(nullptr))
{
	screens::setUpDialog(this, "achievementswindow", kWidth, kHeight);
	setUseBigOnTop(true);
	setUseBigOnBottom(false);
	setUseTopMiddle(true);
	screens::setPixelSprites(this, kWidth, kHeight);

	backButton->setText(screens::text("ok"));
	backButton->setTooltip(true, screens::text("mainmenutip"));
	backButton->setListener(this);
	screens::placeChild(this, backButton.get(), kButtonWidth, kButtonHeight, kButtonRight,
		kButtonBottom, kAlignRight, kAlignBottom);

	percentLabel->setColour(OvGUI::Manager::titleColourR, OvGUI::Manager::titleColourG,
		OvGUI::Manager::titleColourB, OvGUI::Manager::titleColourA);
	percentLabel->setOpacitySelf(1.0);
	screens::placeChild(this, percentLabel.get(), 0, 0, 0, kPercentTop, kAlignCentre, kAlignTop);

	// The tag is not added as a child window. updateSelf updates it by hand and draw paints it
	// after the panel, which is what puts it above the icons.
	tag->setVisible(true);

	for (Award const& a : kMissionAwards)
		createAchievement(a.name, a.mission, a.x, a.y);
	struct Special {
		char const* name;
		int type;
		int x, y;
	};
	// These two depend on no single mission, so they are built here instead of through
	// createAchievement, which would set the mission rule. They follow the 41 table rows and bring
	// the total to 43, the value of kNumAchievements.
	Special const specials[] = {
		{"tennis", AchievementIcon::kNeedTennis, 525, 320},
		{"all", AchievementIcon::kNeedEverything, 585, 320},
	};
	for (Special const& s : specials) {
		auto* icon = new AchievementIcon(s.name);
		icon->setSpecialNeedType(s.type);
		icon->setPixAlPos(s.x, s.y);
		addWindow(icon);
		icons.push_back(icon);
		iconNames.push_back(s.name);
	}
}

AchievementsWindow::~AchievementsWindow()
{
	// Children are detached before they are destroyed, because the base window outlives both this
	// body and the members. The icons are raw pointers owned by this window, so they also need the
	// explicit delete.
	removeWindow(backButton.get());
	removeWindow(percentLabel.get());
	for (AchievementIcon* icon : icons) {
		removeWindow(icon);
		delete icon;
	}
}

void AchievementsWindow::createAchievement(str name, str mission, int x, int y)
{
	auto* icon = new AchievementIcon(name);
	icon->setNeedMissionComplete(mission);
	icon->setPixAlPos(x, y);
	addWindow(icon);
	// Both lists grow together, since getIcon uses an index found in iconNames to read icons. A
	// repeated name is not rejected, and getIcon then returns the first icon that has it.
	icons.push_back(icon);
	iconNames.push_back(name);
}

AchievementIcon* AchievementsWindow::getIcon(str name) const
{
	for (size_t i = 0; i < icons.size(); ++i)
		if (iconNames[i] == name)
			return icons[i];
	return nullptr;
}

int AchievementsWindow::percentComplete(int unlocked, int total)
{
	if (total <= 0)
		return 0;
	// The division is done in double because whole numbers would give 0 for anything short of the
	// total. Of 43 icons, 1 unlocked is 2.33 and shows as 2, while 42 are 97.67 and show as 98, so
	// 100 appears only when all are unlocked.
	return OvGUI::roundToInt(double(unlocked) / double(total) * 100.0);
}

void AchievementsWindow::init(GameWindow* game)
{
	int unlocked = 0;
	for (AchievementIcon* icon : icons) {
		icon->init(game);
		// Counted straight after the icon's own init, so the figure and the icons come from the
		// same progress.
		unlocked += icon->isUnlocked() ? 1 : 0;
	}
	int const percent = percentComplete(unlocked, int(icons.size()));
	percentLabel->setText(screens::text("percentcomplete", std::to_string(percent).c_str()));
}

void AchievementsWindow::goToMainMenu()
{
	OvGUI::Transition* out = screens::makeTransition(5, 0, 0, kTime);
	OvGUI::Transition* in = screens::makeTransition(6, 0, 0, kTime);
	OvGUI::Window* menu = screens::findScreen("mainmenu");
	// The menu is made active and raised before the transition is set on this window. If no menu
	// is found, the transition still starts, with a null next window.
	if (menu) {
		menu->setAlwaysActive(true);
		OvGUI::Manager::getInstanceIfAny()->moveChildToTopMes("mainmenu");
	}
	out->setNextTransition(in);
	out->setNextWindow(menu);
	setTransition(out);
	setAlwaysActive(false);
}

void AchievementsWindow::updateSelf()
{
	FancyWindow::updateSelf();
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
		manager->setFillBack(0, 0, 0);
	// Hidden first and shown again only for a matching icon, so the tag goes away once the pointer
	// leaves.
	tag->setVisible(false);
	for (AchievementIcon* icon : icons) {
		// A locked award keeps its name to itself. Should two unlocked icons both report the
		// pointer, the later one in creation order gets the tag.
		if (!icon->isUnlocked() || !icon->getMouseIsOver())
			continue;
		tag->setText(icon->getDisplayName());
		double x = 0;
		double y = 0;
		icon->getMouseOverTagPos(x, y);
		tag->setDesiredScreenPos(OvGUI::Vector2d(x, y));
		// The text and the target point are set before this call, so the tag updates with this
		// frame's icon and not the previous one.
		tag->update();
		tag->setVisible(true);
	}
}

void AchievementsWindow::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	FancyWindow::draw();
	tag->draw(1.0f);
}

void AchievementsWindow::buttonReleased(OvGUI::Button* b)
{
	if (b == backButton.get())
		goToMainMenu();
}
