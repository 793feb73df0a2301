// The level-up window over a real session of the demo data, on the fake clock, with the
// game's hooks installed so that its sparkles go into the screen-level particle engine: the
// timeline from the old to the new stats, the sparkle bursts, the tutorial dialogues of the
// first level-up of a game, the modal click rule and the way back into the game; and the
// demo hero reaching his second level by besting one brigand.
#include "game/session/session_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/experiencesystem.h"
#include "game/objects/particleengine.h"
#include "game/screens/levelupwindow.h"
#include "game/story/mouseovertag.h"
#include "game/screens/mouseovertagarea.h"
#include "game/screens/sabrgamehooks.h"
#include "game/screens/statbar.h"
#include "toolkit/widgets/graphic.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/transition.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

class LevelUpTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		sessiontest::DemoSessionTest::SetUp();
		if (HasFatalFailure())
			return;
		OvGUI::installGameHooks(&hooks);
		hooks.managerStarting(M()->getRoot());
		levelUp = Add(std::make_unique<LevelUpWindow>());
		levelUp->setVisible(false);
		game->init(kProfile, "");
		ASSERT_TRUE(game->isInitialized());
		game->setVisible(true);
		game->setAlwaysActive(true);
		Layout();
	}

	void TearDown() override
	{
		OvGUI::installGameHooks(&mHooks);
		sessiontest::DemoSessionTest::TearDown();
	}

	ParticleEngine* particles() { return hooks.getParticleEngine(); }

	static void setScriptBoolean(char const* name, bool value)
	{
		ScriptManager::instance()->setLuaBooleanVariable(name, value);
	}

	// Opens the window as the game window does, from level 3 to 4 with melee 8 to 10,
	// defence 9 to 11, honour 3 to 3 (unchanged) and ranged 7 to 9.
	void open()
	{
		game->showLevelUpWindow(3, 4, 8, 10, 9, 11, 3, 3, 7, 9);
		Frame();
	}

	// Frames of 16 ms until the condition holds (false after the given seconds).
	template <class Test>
	bool runUntil(Test test, double seconds)
	{
		for (int i = 0; i < int(seconds / 0.016) + 1; ++i) {
			if (test())
				return true;
			Frame();
		}
		return test();
	}

	double now() { return double(mTime.NowMicroseconds()) / 1000000.0; }

	std::string tip(int i) const
	{
		return levelUp->getTipArea(i)->getTag()->getText().c_str();
	}

	static std::string text(char const* key, int value)
	{
		return OvGUI::StringTable::instance()
			->getString(key, std::to_string(value).c_str())
			.c_str();
	}

	SabrGameHooks hooks;
	LevelUpWindow* levelUp = nullptr;
};

TEST_F(LevelUpTest, TheStatsGrowAfterOneSecondWithABurstOfSparklesAtEachShownBar)
{
	struct Case {
		bool guns;
		int sparkles;
	};
	for (Case c : {Case{false, 24}, Case{true, 32}}) {
		SCOPED_TRACE(c.guns);
		setScriptBoolean(LevelUpWindow::kTutorialVariable, false);
		setScriptBoolean(LevelUpWindow::kGunsVariable, c.guns);
		ASSERT_TRUE(runUntil([&] { return particles()->getActiveCount() == 0; }, 2.0));
		open();
		ASSERT_TRUE(levelUp->isVisible());
		EXPECT_TRUE(game->getPaused());
		EXPECT_FALSE(levelUp->getTutorialPending());
		EXPECT_EQ(std::string(levelUp->getDescription().c_str()),
			text("levelupdescription", 4));
		for (int i : {LevelUpWindow::kRanged})
			for (OvGUI::Window* w : {static_cast<OvGUI::Window*>(levelUp->getStatIcon(i)),
					 static_cast<OvGUI::Window*>(levelUp->getStatBar(i)),
					 static_cast<OvGUI::Window*>(levelUp->getTipArea(i))})
				EXPECT_EQ(w->isVisible(), c.guns);

		// The old values, on the base of the old level, for a whole second.
		ExperienceSystem* experience = ExperienceSystem::instance();
		int const oldBase[4] = {experience->getBaseMeleeAttackAtLevel(3),
			experience->getBaseDefenceAtLevel(3), experience->getBaseHonourAtLevel(3),
			experience->getBaseRangedAttackAtLevel(3)};
		int const newBase[4] = {experience->getBaseMeleeAttackAtLevel(4),
			experience->getBaseDefenceAtLevel(4), experience->getBaseHonourAtLevel(4),
			experience->getBaseRangedAttackAtLevel(4)};
		double const opened = now();
		EXPECT_TRUE(runUntil([&] { return levelUp->getStatsApplied(); }, 2.0));
		double const applied = now() - opened;
		EXPECT_GE(applied, 1.0 - 0.016);
		EXPECT_LE(applied, 1.0 + 0.033);

		std::vector<OvGUI::Vector2d> points;
		for (int i = 0; i < 4; ++i) {
			StatBar* bar = levelUp->getStatBar(i);
			EXPECT_EQ(bar->getBase(), newBase[i]) << i;
			EXPECT_EQ(bar->getCurrent(), levelUp->getNewStat(i)) << i;
			EXPECT_EQ(bar->getCompared(), levelUp->getNewStat(i)) << i;
			EXPECT_NE(newBase[i], oldBase[i]);
			char const* keys[4] = {"meleetip", "defencetip", "honourtip", "rangedtip"};
			EXPECT_EQ(tip(i), text(keys[i], levelUp->getNewStat(i))) << i;
			if (i != LevelUpWindow::kRanged || c.guns)
				points.push_back(bar->getMostRecentStatPos());
		}
		EXPECT_TRUE(levelUp->getOkButton()->isVisible());

		// Eight sparkles at the end of each shown bar's base segments, the unchanged
		// honour included.
		auto const& active = particles()->getActive();
		ASSERT_EQ(int(active.size()), c.sparkles);
		for (size_t k = 0; k < active.size(); ++k) {
			Particle const* p = active[k];
			OvGUI::Vector2d const at = points[k / LevelUpWindow::kSparklesPerBar];
			EXPECT_NEAR(p->pos.x, at.x, 0.01);
			EXPECT_NEAR(p->pos.y, at.y, 0.01);
			EXPECT_EQ(p->cell, particles()->getParticleImage(1).getCellIndex());
			EXPECT_FLOAT_EQ(p->size, 12.0f);
			EXPECT_FLOAT_EQ(p->sizeGrowth, 0.0f);
			EXPECT_FLOAT_EQ(p->lifetime, 0.7f);
			EXPECT_FALSE(p->additive);
			EXPECT_GE(p->a, 0.5f);
			EXPECT_LE(p->a, 1.0f);
			double const speed = std::hypot(p->vel.x, p->vel.y);
			EXPECT_GE(speed, 35.0 - 1e-9);
			EXPECT_LE(speed, 40.0 + 1e-9);
			EXPECT_GE(p->spin, -300.0f);
			EXPECT_LE(p->spin, 300.0f);
		}
		// They fade out over 0.7 s.
		EXPECT_TRUE(runUntil([&] { return particles()->getActiveCount() == 0; }, 0.8));

		levelUp->buttonReleased(levelUp->getOkButton());
		EXPECT_TRUE(runUntil([&] { return !levelUp->isVisible(); }, 1.0));
	}
}

TEST_F(LevelUpTest, TheFirstLevelUpOfAGameRunsTheTwoTutorialDialoguesAroundTheChange)
{
	ASSERT_TRUE(ScriptManager::instance()->getLuaBooleanVariable(
		LevelUpWindow::kTutorialVariable)) << "a new game still needs the tutorial";
	// The demo's two tutorials wait for OK; here they end at once.
	ASSERT_EQ(luaL_dostring(ScriptManager::instance()->getState(),
		          "function tutorial_levelup(name, number) end "
		          "function tutorial_levelupb(name, number) end"),
		LUA_OK);
	auto const& dialogues = TutorialManager::instance()->getDialogueScripts();
	size_t const before = dialogues.size();
	open();
	EXPECT_TRUE(levelUp->getTutorialPending());
	EXPECT_FALSE(
		ScriptManager::instance()->getLuaBooleanVariable(LevelUpWindow::kTutorialVariable));
	double const opened = now();

	ASSERT_TRUE(runUntil([&] { return dialogues.size() > before; }, 1.0));
	EXPECT_EQ(std::string(dialogues.back().first.c_str()), "levelup");
	EXPECT_NEAR(now() - opened, 0.5, 0.04);
	double const firstEnded = now() + 0.016; // no dialogue stays open: it ends next frame
	EXPECT_FALSE(levelUp->getStatsApplied());

	ASSERT_TRUE(runUntil([&] { return levelUp->getStatsApplied(); }, 1.0));
	EXPECT_NEAR(now() - firstEnded, 0.5, 0.04);
	EXPECT_FALSE(levelUp->getOkButton()->isVisible()) << "not before the second dialogue";
	double const changed = now();

	ASSERT_TRUE(runUntil([&] { return dialogues.size() > before + 1; }, 2.0));
	EXPECT_EQ(std::string(dialogues.back().first.c_str()), "levelupb");
	EXPECT_NEAR(now() - changed, 1.5, 0.04);
	EXPECT_FALSE(levelUp->getOkButton()->isVisible());
	EXPECT_TRUE(runUntil([&] { return levelUp->getOkButton()->isVisible(); }, 0.1));
	EXPECT_EQ(dialogues.size(), before + 2);

	// The second level-up of the game shows no tutorial.
	levelUp->goToGameWindow();
	ASSERT_TRUE(runUntil([&] { return !levelUp->isVisible(); }, 1.0));
	open();
	EXPECT_FALSE(levelUp->getTutorialPending());
	EXPECT_TRUE(runUntil([&] { return levelUp->getOkButton()->isVisible(); }, 1.1));
	EXPECT_EQ(dialogues.size(), before + 2);
}

TEST_F(LevelUpTest, TheWindowTakesEveryClickAndOnlyOkLeadsBackIntoTheGame)
{
	setScriptBoolean(LevelUpWindow::kTutorialVariable, false);
	open();
	ASSERT_TRUE(runUntil([&] { return levelUp->getOkButton()->isVisible(); }, 1.1));
	for (auto [x, y] : {std::pair{5, 5}, std::pair{790, 590}, std::pair{400, 300}}) {
		EXPECT_TRUE(levelUp->contains(x, y));
		EXPECT_TRUE(levelUp->contains(double(x), double(y)));
	}
	// A click far from the window reaches nothing below it.
	Event(TEvent::kMouseMove, 20, 20);
	Frame();
	Event(TEvent::kMouseDown, 20, 20);
	Frame();
	Event(TEvent::kMouseUp, 20, 20);
	Frame();
	EXPECT_TRUE(levelUp->isAlwaysActive());
	EXPECT_TRUE(game->getPaused());
	OvGUI::TextButton other;
	levelUp->buttonReleased(&other);
	EXPECT_EQ(levelUp->getTransition(), nullptr);

	OvGUI::TextButton* ok = levelUp->getOkButton();
	EXPECT_EQ(levelUp->getRight() - ok->getRight(), 20);
	EXPECT_EQ(levelUp->getBottom() - ok->getBottom(), 20);
	int const x = (ok->getLeft() + ok->getRight()) / 2;
	int const y = (ok->getTop() + ok->getBottom()) / 2;
	LeftClick(x, y, [this] { Frame(); });
	OvGUI::Transition* away = levelUp->getTransition();
	ASSERT_NE(away, nullptr);
	EXPECT_EQ(away->getType(), 10);
	EXPECT_EQ(away->getType2(), 7);
	EXPECT_DOUBLE_EQ(away->getAngle(), 90);
	EXPECT_DOUBLE_EQ(away->getTotalTime(), 0.3);
	EXPECT_FALSE(levelUp->isAlwaysActive());
	EXPECT_TRUE(game->isAlwaysActive());
	EXPECT_FALSE(game->getPaused());
	EXPECT_TRUE(runUntil([&] { return !levelUp->isVisible(); }, 1.0));
}

TEST_F(LevelUpTest, TheDemoHeroReachesHisSecondLevelByBestingOneBrigand)
{
	ExperienceSystem* experience = ExperienceSystem::instance();
	// The first mission's script gives the hero his arrival experience once.
	ASSERT_TRUE(runUntil([&] { return experience->getPlayerExperience() > 0; }, 1.0));
	double const arrival = experience->getPlayerExperience();
	EXPECT_LT(arrival, experience->getExperiencePointsNeededForLevel(2));
	EXPECT_FALSE(experience->playerLevelUpdateNeeded());

	CharacterElement* brigand = game->getCharacterManager()->getCharacter("brigand1");
	ASSERT_NE(brigand, nullptr);
	experience->addExperience(brigand);
	EXPECT_TRUE(experience->playerLevelUpdateNeeded());
	// With no enemy near, the window opens after the game window's wait.
	ASSERT_TRUE(runUntil([&] { return levelUp->isVisible(); }, 3.0));
	EXPECT_EQ(levelUp->getOldLevel(), 1);
	EXPECT_EQ(levelUp->getNewLevel(), 2);
	EXPECT_EQ(experience->getPlayerLevel(), 2);
	EXPECT_TRUE(game->getPaused());
}

} // namespace
