// The session's other story managers: the bubble manager's click-tutorial count in the
// persistent statistics, heart makers ending on time, the random-encounter spots file and an
// encounter's run, done and finish functions, and the comic fade colours.
#include "story_testutil.h"

#include "game/story/bubblemanager.h"
#include "game/story/comicmanager.h"
#include "game/story/comicwindow.h"
#include "game/story/heartmakermanager.h"
#include "game/story/randomencounters.h"
#include "game/story/randomencounterspot.h"
#include "game/story/scriptablewidgets.h"
#include "game/story/scriptelementmanager.h"
#include "toolkit/xmlelement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using StoryManagersTest = StoryScriptTest;

TEST_F(StoryManagersTest, TheClickTutorialCountGoesIntoThePersistentStatistics)
{
	BubbleManager bubbles(nullptr);
	OvGUI::XmlElement absent("persistentstats");
	bubbles.setNumClickTutBubbles(2);
	bubbles.readXML(absent);
	EXPECT_EQ(bubbles.getNumClickTutBubbles(), 2) << "an absent attribute keeps the count";
	bubbles.setNumClickTutBubbles(5);
	OvGUI::XmlElement stats("persistentstats");
	bubbles.writeXML(stats);
	int written = 0;
	EXPECT_FALSE(stats.queryIntAttribute("numclicktutbubbles", written));
	EXPECT_EQ(written, 5);
	BubbleManager again(nullptr);
	again.readXML(stats);
	EXPECT_EQ(again.getNumClickTutBubbles(), 5);
	EXPECT_EQ(again.getDefaultClosableID(), -1);
	EXPECT_FALSE(again.freezeGameDueToTalk());
}

TEST_F(StoryManagersTest, HeartMakersMakeAHeartEveryPeriodAndEndOnTime)
{
	// The frame time before any frame was measured is 0.01 s.
	ASSERT_EQ(OvGUI::Timer::instance()->getDeltaT(), 0.01);
	HeartMakerManager hearts(nullptr);
	hearts.addHeartMaker("anne");
	hearts.addTimedHeartMaker("anne", 0.255);
	hearts.addTimedHeartMaker("bob", 0);
	hearts.update();
	ASSERT_EQ(hearts.getHeartMakers().size(), 2u) << "a time of 0 ends at the first update";
	for (auto const& maker : hearts.getHeartMakers())
		EXPECT_EQ(maker->getHeartsDue(), 1) << "the first heart comes at once";
	for (int frame = 0; frame < 30; ++frame)
		hearts.update();
	ASSERT_EQ(hearts.getHeartMakers().size(), 1u) << "the timed one is over";
	for (int frame = 0; frame < 110; ++frame)
		hearts.update();
	EXPECT_EQ(hearts.getHeartMakers().front()->getHeartsDue(), 2);
	hearts.addHeartMaker("anne");
	hearts.removeHeartMaker("anne");
	EXPECT_TRUE(hearts.getHeartMakers().empty());
}

TEST_F(StoryManagersTest, TheSpotsFileGivesSpotsWithConditionsAndNormalisedChances)
{
	AddFile("randomencounterspots.xml", R"(<spots>
  <spot level="france" posx="100" posy="-50" encounterchance="0.5">
    <require incomplete="m1" active="m2"/>
    <require other="m3"/>
    <posenc name="bandits" chance="1"/>
    <posenc name="wolves" chance="3"/>
  </spot>
  <spot/>
  <notaspot/>
</spots>)");
	RandomEncounters encounters(nullptr);
	EXPECT_TRUE(encounters.getSpots().empty());
	encounters.initRandomEncounterSpots();
	ASSERT_EQ(encounters.getSpots().size(), 2u);
	RandomEncounterSpot* spot = encounters.getSpots().front().get();
	EXPECT_STREQ(spot->getLevelName().c_str(), "france");
	EXPECT_EQ(spot->getPos().x, 100);
	EXPECT_EQ(spot->getEncounterChance(), 0.5);
	ASSERT_EQ(spot->getRequirements().size(), 1u) << "a require without a kind is ignored";
	EXPECT_EQ(spot->getRequirements()[0].kind, 1) << "active comes before incomplete";
	ASSERT_EQ(spot->getPossibleEncounters().size(), 2u);
	EXPECT_DOUBLE_EQ(spot->getPossibleEncounters()[1].chance, 0.75);
	EXPECT_EQ(spot->getExtentX1(), 100 - 800);
	EXPECT_EQ(encounters.getSpots().back()->getEncounterChance(), 0.1) << "the file's default";
}

TEST_F(StoryManagersTest, AnEncounterRunsUntilItsScriptSaysItIsDoneThenFinishes)
{
	AddStartupFile("randomencounters.lua", R"(
		log = ""
		over = false
		function run_bandits(level, x, y)
			log = log .. "run " .. level .. " " .. x .. " " .. y .. ";"
			while true do coroutine.yield() log = log .. "step;" end
		end
		function isdone_bandits() return over end
		function finish_bandits() log = log .. "finish;" end)");
	SM();
	RandomEncounters encounters(nullptr);
	encounters.setEncounterFreezeGame("bandits", true);
	encounters.setEncounterFreezeGame("bandits", true);
	EXPECT_TRUE(encounters.isFrozen());
	encounters.activateEncounter("bandits", "france", OvGUI::Vector2d(10.4, 19.6));
	encounters.activateEncounter("wolves", "france", OvGUI::Vector2d(0, 0));
	encounters.update(true);  // frozen, but the encounter is in the list
	encounters.update(false);
	EXPECT_EQ(G("log"), "run france 10 20;step;");
	EXPECT_TRUE(encounters.hasActiveEncounter());
	Run("over = true");
	encounters.update(false);
	EXPECT_EQ(G("log"), "run france 10 20;step;step;finish;");
	EXPECT_FALSE(encounters.hasActiveEncounter());
	encounters.setEncounterFreezeGame("bandits", false);
	EXPECT_FALSE(encounters.isFrozen());
}

TEST_F(StoryManagersTest, ComicsFadeThroughTheColoursScriptsAskFor)
{
	ComicManager comics(nullptr);
	EXPECT_FALSE(comics.showingComic());
	EXPECT_FALSE(comics.getFadeFrom());
	comics.setFadeFrom(0.2f, 0.4f, 0.6f);
	EXPECT_TRUE(comics.getFadeFrom());
	EXPECT_EQ(comics.getFadeFromG(), 0.4f);
	EXPECT_EQ(comics.getFadeFromTime(), 0.5);
	EXPECT_FALSE(comics.getFadeTo());
	ComicWindow window;
	EXPECT_FALSE(window.getReturnToMainMenu()) << "back to the game unless asked";
	window.setComicManager(&comics);
	EXPECT_EQ(window.getComicManager(), &comics);
}

} // namespace
