// The achievements screen over a real session of the demo data, on the fake clock: which
// awards the missions and the tennis reward unlock, the completion figure, the name tag of
// the award under the pointer and the way back to the main menu.
#include "game/session/session_testutil.h"

#include "game/screens/achievementicon.h"
#include "game/screens/achievementswindow.h"
#include "game/story/mouseovertag.h"
#include "game/story/missionmanager.h"
#include "toolkit/widgets/label.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/transition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class AchievementsTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		sessiontest::DemoSessionTest::SetUp();
		// A fatal assertion in the base's SetUp() returns only from that function, so without this
		// check the lines below would run on a half-built fixture.
		if (HasFatalFailure())
			return;
		// The game serves here as the source of mission state only, so its window is hidden and
		// its always-active flag cleared.
		game->setVisible(false);
		game->setAlwaysActive(false);
		// The screen is handed no pointer to this window; the back button test expects the fade to
		// end on it.
		menu = Add(std::make_unique<OvGUI::Window>());
		menu->setName("mainmenu");
		menu->setVisible(false);
		achievements = Add(std::make_unique<AchievementsWindow>());
		Layout();
	}

	void startSession()
	{
		game->init(kProfile, "");
		ASSERT_TRUE(game->isInitialized());
	}

	// init() comes first because it works out the locks and the figure from the current state; it
	// can lock an award again as well as unlock it.
	void show()
	{
		achievements->init(game);
		achievements->setVisible(true);
		achievements->setAlwaysActive(true);
		Frame();
	}

	// Needs startSession() first: until then the game's mission manager is null. Completed
	// missions add up over a test.
	void complete(std::vector<char const*> const& missions)
	{
		for (char const* m : missions)
			game->getMissionManager()->completeMission(m);
	}

	// The flag lives in the script state and not in the session, so it can be set before the game
	// is initialised.
	static void setTennis(bool got)
	{
		ScriptManager::instance()->setLuaBooleanVariable("gotTennisReward", got);
	}

	int unlockedCount() const
	{
		int n = 0;
		for (AchievementIcon* icon : achievements->getIcons())
			n += icon->isUnlocked() ? 1 : 0;
		return n;
	}

	std::string percentText() const
	{
		return achievements->getPercentLabel()->getText().c_str();
	}

	// Builds the expected label from the same string table entry as the screen, so the tests
	// depend on the number and not on the wording.
	static std::string expectedText(int percent)
	{
		return OvGUI::StringTable::instance()
			->getString("percentcomplete", std::to_string(percent).c_str())
			.c_str();
	}

	// Moves the pointer to the middle of the window and runs a frame.
	void pointAt(OvGUI::Window* w)
	{
		Event(TEvent::kMouseMove, (w->getLeft() + w->getRight()) / 2,
			(w->getTop() + w->getBottom()) / 2);
		Frame();
	}

	// Non-owning: both windows are handed over to Add() in SetUp(), and the pointers stay null if
	// the base's set-up failed.
	OvGUI::Window* menu = nullptr;
	AchievementsWindow* achievements = nullptr;
};

TEST_F(AchievementsTest, TheFigureFollowsTheUnlockedAwards)
{
	// The percentages below all rest on this total; another award would shift them even with the
	// same missions completed.
	EXPECT_EQ(achievements->getIcons().size(), 43u);
	startSession();
	// Each step adds to what the steps before it completed.
	struct Step {
		// Only the missions new in this step, whereas the unlocked count and the percentage are
		// totals so far. The last big step, for example, adds 3 awards for "missionrochelle19", 15
		// for the side missions, the tennis award and "all": 22 + 20 = 42.
		std::vector<char const*> missions;
		bool tennis;
		int unlocked;
		int percent;
	};
	std::vector<Step> const steps = {
		{{}, false, 0, 0},
		{{"missioncardguardgambling1"}, false, 1, 2},
		// The story awards from the second to the nineteenth, and "missionrochelle10",
		// which unlocks two at once.
		{{"missionparis1", "missionparis8", "missionparis13", "missionparis15",
			 "missionparis22", "missionparis25", "missionparis31", "missionlondon1",
			 "missionlondon5", "missionlondon7", "missionlondon10", "missionparisb2",
			 "missionparisb9", "missionparisb16", "missionparisb19", "missionparisb25",
			 "missionparisb29", "missionparisb33", "missionrochelle10"},
			false, 21, 49},
		{{"missionrochelle1"}, false, 22, 51},
		// "missionrochelle19" unlocks three; every side mission and the tennis reward add
		// "all", while the first story award stays locked.
		{{"missionrochelle19", "missionmarin3", "missioncheese2", "missiongraveyard3",
			 "missionfencers4", "missionfathermessage4", "missiondungeon9",
			 "missioninventor2", "missionmalkeur1", "missionretirement2",
			 "missionsinglepuppy4", "missionmultipuppy2", "missionbaguettedelivery2",
			 "missionespionage2", "missionguardsmanbounty2", "missionaquireflintlock1"},
			true, 42, 98},
		{{"missiontarbes3"}, true, 43, 100},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.unlocked);
		complete(s.missions);
		setTennis(s.tennis);
		show();
		EXPECT_EQ(unlockedCount(), s.unlocked);
		EXPECT_EQ(percentText(), expectedText(s.percent));
		// The figure is rounded to the nearest whole number: 21 of 43 is 48.8 and gives 49, 42 of
		// 43 is 97.7 and gives 98. Cutting off the fraction would give 48 and 97.
		EXPECT_EQ(AchievementsWindow::percentComplete(s.unlocked, 43), s.percent);
	}
	EXPECT_NE(percentText().find("100"), std::string::npos) << percentText();
	// Opened again without progress in between: the same figure, worked out afresh.
	achievements->init(game);
	EXPECT_EQ(percentText(), expectedText(100));
}

TEST_F(AchievementsTest, TheLastAwardNeedsTheFinalMissionEverySideAwardAndTheTennisReward)
{
	startSession();
	complete({"missioncardguardgambling1", "missionmarin3", "missioncheese2",
		"missiongraveyard3", "missionfencers4", "missionfathermessage4", "missiondungeon9",
		"missioninventor2", "missionmalkeur1", "missionretirement2", "missionsinglepuppy4",
		"missionmultipuppy2", "missionbaguettedelivery2", "missionespionage2",
		"missionguardsmanbounty2", "missionaquireflintlock1"});
	setTennis(true);
	show();
	EXPECT_TRUE(achievements->getIcon("tennis")->isUnlocked());
	EXPECT_FALSE(achievements->getIcon("all")->isUnlocked()) << "the final mission is missing";

	// Now the mission condition is met and the tennis one withdrawn, so each of the two is shown
	// to be needed by itself. Clearing the flag also locks the tennis award again.
	complete({"missionrochelle19"});
	setTennis(false);
	show();
	for (char const* name : {"veyradies", "lieutenant", "gamedone"})
		EXPECT_TRUE(achievements->getIcon(name)->isUnlocked()) << name;
	EXPECT_FALSE(achievements->getIcon("tennis")->isUnlocked());
	EXPECT_FALSE(achievements->getIcon("all")->isUnlocked()) << "no tennis reward";

	setTennis(true);
	show();
	EXPECT_TRUE(achievements->getIcon("all")->isUnlocked());
}

TEST_F(AchievementsTest, WithoutAGameOrItsMissionsTheAwardsStayLocked)
{
	// A session that has not started has no mission manager: only the tennis reward counts.
	setTennis(true);
	ASSERT_EQ(game->getMissionManager(), nullptr);
	achievements->init(game);
	EXPECT_EQ(unlockedCount(), 1);
	EXPECT_TRUE(achievements->getIcon("tennis")->isUnlocked());
	// The Lua flag is still true here, yet without a game even the tennis award is locked.
	achievements->init(nullptr);
	EXPECT_EQ(unlockedCount(), 0);
	EXPECT_EQ(percentText(), expectedText(0));

	// A mission the manager does not know is never complete.
	startSession();
	// The session is running by now, so the icon is locked because of the unknown mission and not
	// for want of a mission manager. It is initialised directly and never added to the screen.
	AchievementIcon unknown("leavetarbes");
	unknown.setNeedMissionComplete("missionnosuchthing");
	unknown.init(game);
	EXPECT_FALSE(unknown.isUnlocked());
}

TEST_F(AchievementsTest, OnlyAnUnlockedAwardUnderThePointerGrowsAndShowsItsName)
{
	startSession();
	complete({"missiontarbes3"});
	show();
	AchievementIcon* open = achievements->getIcon("leavetarbes");
	AchievementIcon* locked = achievements->getIcon("arriveparis");
	ASSERT_TRUE(open->isUnlocked());
	ASSERT_FALSE(locked->isUnlocked());
	EXPECT_GT(open->getPixWidth(), 0) << "sized by its picture";
	EXPECT_EQ(open->getPixWidth(), locked->getPixWidth());
	EXPECT_EQ(open->getLeft() - achievements->getLeft(), 50);
	EXPECT_EQ(open->getTop() - achievements->getTop(), 110);

	pointAt(locked);
	// With the frame in pointAt() this makes eleven, more than the eight in which the unlocked
	// icon below reaches full size, so a locked icon that grew at all would be noticed.
	for (int i = 0; i < 10; ++i)
		Frame();
	EXPECT_TRUE(locked->getMouseIsOver());
	EXPECT_DOUBLE_EQ(locked->getScale(), AchievementIcon::kSmallestScale);
	EXPECT_FALSE(achievements->getTag()->isVisible());

	pointAt(open);
	EXPECT_TRUE(achievements->getTag()->isVisible());
	EXPECT_EQ(std::string(achievements->getTag()->getText().c_str()),
		std::string(open->getDisplayName().c_str()));
	EXPECT_EQ(std::string(open->getDisplayName().c_str()), "Farewell to Tarbes");
	double x = 0;
	double y = 0;
	open->getMouseOverTagPos(x, y);
	EXPECT_DOUBLE_EQ(x, (open->getLeft() + open->getRight()) * 0.5);
	EXPECT_DOUBLE_EQ(y, open->getBottom() + 30.0);
	// The tag's text hangs centred over that point.
	MouseOverTag::Pairs p{};
	ASSERT_TRUE(achievements->getTag()->placeFrame(10, 10, 10, 10, p));
	EXPECT_NEAR((p.textLeft + p.textRight) * 0.5, x, 1.0);
	// The text has to fit strictly between the icon's lower edge and the tag point 30 pixels below
	// it: with the edge at 200, between 200 and 230.
	EXPECT_LT(p.textBottom, y);
	EXPECT_GT(p.textTop, open->getBottom());

	// 0.1 s of frame time from rest to full size.
	EXPECT_LT(open->getScale(), AchievementIcon::kLargestScale);
	for (int i = 0; i < 7; ++i)
		Frame();
	EXPECT_DOUBLE_EQ(open->getScale(), AchievementIcon::kLargestScale);

	// A spot on the screen away from the icon. One frame is enough to drop the hover, hide the tag
	// and start the shrinking, which then ends at the smallest scale.
	Event(TEvent::kMouseMove, achievements->getLeft() + 400, achievements->getTop() + 480);
	Frame();
	EXPECT_FALSE(open->getMouseIsOver());
	EXPECT_FALSE(achievements->getTag()->isVisible()) << "hidden at the next update";
	EXPECT_LT(open->getScale(), AchievementIcon::kLargestScale);
	for (int i = 0; i < 7; ++i)
		Frame();
	EXPECT_DOUBLE_EQ(open->getScale(), AchievementIcon::kSmallestScale);
}

TEST_F(AchievementsTest, TheBackButtonFadesOverToTheMainMenu)
{
	// No session is started: the screen can be shown, and left again, without a mission manager.
	show();
	// Passed straight to the handler, without a click, to show that it acts on which button was
	// released and not on any release.
	OvGUI::TextButton other;
	achievements->buttonReleased(&other);
	EXPECT_EQ(achievements->getTransition(), nullptr) << "another button changes nothing";

	OvGUI::TextButton* back = achievements->getBackButton();
	EXPECT_EQ(achievements->getRight() - back->getRight(), 17);
	EXPECT_EQ(achievements->getBottom() - back->getBottom(), 18);
	// The pointer is moved onto the button first, and press and release each get a frame of their
	// own, so that the click goes through the normal event path.
	pointAt(back);
	Event(TEvent::kMouseDown, back->getLeft() + 5, back->getTop() + 5);
	Frame();
	Event(TEvent::kMouseUp, back->getLeft() + 5, back->getTop() + 5);
	Frame();
	OvGUI::Transition* out = achievements->getTransition();
	ASSERT_NE(out, nullptr);
	EXPECT_EQ(out->getType(), 5);
	EXPECT_DOUBLE_EQ(out->getTotalTime(), 0.3);
	ASSERT_NE(out->getNextTransition(), nullptr);
	EXPECT_EQ(out->getNextTransition()->getType(), 6);
	EXPECT_EQ(out->getNextWindow(), menu);
	// The always-active flags change hands as soon as the click is handled, while visibility
	// changes only once the transitions have run.
	EXPECT_FALSE(achievements->isAlwaysActive());
	EXPECT_TRUE(menu->isAlwaysActive());
	// Eight frames cover the icon's 0.1 s of growth, so fifty cover at least 0.6 s, twice the
	// first transition's 0.3.
	for (int i = 0; i < 50; ++i)
		Frame();
	EXPECT_FALSE(achievements->isVisible());
	EXPECT_TRUE(menu->isVisible());
}

} // namespace
