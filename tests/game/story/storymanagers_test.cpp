// The session's other story managers: the bubble manager's click-tutorial count in the
// persistent statistics, an encounter's run, done and finish functions, and the comic fade
// colours. (The spots and the heart makers are tried in a session of their own, in
// randomencounters_test.cpp.)
#include "story_testutil.h"

#include "game/story/bubblemanager.h"
#include "game/story/comicmanager.h"
#include "game/screens/comicwindow.h"
#include "game/story/randomencounters.h"
#include "game/story/scriptablewidgets.h"
#include "game/story/scriptelementmanager.h"
#include "toolkit/files/xmlelement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using StoryManagersTest = StoryScriptTest;

// The count makes a round trip: one manager writes it into an element and a second manager, never
// given it directly, reads it back.
TEST_F(StoryManagersTest, TheClickTutorialCountGoesIntoThePersistentStatistics)
{
	BubbleManager bubbles(nullptr);
	OvGUI::XmlElement absent("persistentstats");
	// Set to 2 before the read, so that a reader falling back to zero would show.
	bubbles.setNumClickTutBubbles(2);
	bubbles.readXML(absent);
	EXPECT_EQ(bubbles.getNumClickTutBubbles(), 2) << "an absent attribute keeps the count";
	bubbles.setNumClickTutBubbles(5);
	OvGUI::XmlElement stats("persistentstats");
	bubbles.writeXML(stats);
	int written = 0;
	// The query answers false on success, so written changing from 0 to 5 is what proves the
	// attribute is there.
	EXPECT_FALSE(stats.queryIntAttribute("numclicktutbubbles", written));
	EXPECT_EQ(written, 5);
	BubbleManager again(nullptr);
	again.readXML(stats);
	EXPECT_EQ(again.getNumClickTutBubbles(), 5);
	EXPECT_EQ(again.getDefaultClosableID(), -1);
	EXPECT_FALSE(again.freezeGameDueToTalk());
}

TEST_F(StoryManagersTest, AnEncounterRunsUntilItsScriptSaysItIsDoneThenFinishes)
{
	// The functions are found by a prefix and the encounter's name, and the global over lets the
	// test decide when isdone_bandits answers true.
	AddStartupFile("randomencounters.lua", R"(
		log = ""
		over = false
		function run_bandits(level, x, y)
			log = log .. "run " .. level .. " " .. x .. " " .. y .. ";"
			while true do coroutine.yield() log = log .. "step;" end
		end
		function isdone_bandits() return over end
		function finish_bandits() log = log .. "finish;" end)");
	// Creating the manager runs the start-up files, so this comes after the file is added and
	// before an encounter needs its functions.
	SM();
	RandomEncounters encounters(nullptr);
	encounters.setEncounterFreezeGame("bandits", true);
	// Set twice but cleared once at the end: the freeze is kept by name and not counted.
	encounters.setEncounterFreezeGame("bandits", true);
	EXPECT_TRUE(encounters.isFrozen());
	// The position reaches the script rounded to the nearest whole number: 10.4 gives 10 and 19.6
	// gives 20.
	encounters.activateEncounter("bandits", "france", OvGUI::Vector2d(10.4, 19.6));
	// No functions exist for this name; it must neither disturb the log nor stay active once
	// bandits has finished.
	encounters.activateEncounter("wolves", "france", OvGUI::Vector2d(0, 0));
	encounters.update(true);  // frozen, but the encounter is in the list
	encounters.update(false);
	EXPECT_EQ(G("log"), "run france 10 20;step;");
	EXPECT_TRUE(encounters.hasActiveEncounter());
	Run("over = true");
	// Although over is already true, the script is resumed once more, so a last step is logged
	// before finish.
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
	// Three different values, so that a mix-up of the channels would show in the green one.
	comics.setFadeFrom(0.2f, 0.4f, 0.6f);
	EXPECT_TRUE(comics.getFadeFrom());
	EXPECT_EQ(comics.getFadeFromG(), 0.4f);
	EXPECT_EQ(comics.getFadeFromTime(), 0.5);
	EXPECT_FALSE(comics.getFadeTo());
	// Declared after comics and so destroyed before it, which keeps the pointer it is given valid
	// for its whole life.
	ComicWindow window;
	EXPECT_FALSE(window.getReturnToMainMenu()) << "back to the game unless asked";
	window.setComicManager(&comics);
	EXPECT_EQ(window.getComicManager(), &comics);
}

} // namespace
