// What scripts make through the host is bounded, kind by kind, in a new demo game: each kind
// takes calls up to its bound, and the next call makes nothing, told in one line for the
// session; a call that would keep more parts in one thing than its bound keeps the bound's
// worth. The session then ends with every kind full (its end deletes each thing once).
#include "game/session/session_testutil.h"

#include "game/characters/charactergoals.h"
#include "game/characters/experiencesystem.h"
#include "game/characters/statemessages.h"
#include "game/characters/watchmanager.h"
#include "game/economy/pickupmanager.h"
#include "game/objects/doorelement.h"
#include "game/objects/doorlockmanager.h"
#include "game/objects/overridesaveposmanager.h"
#include "game/objects/triggerareamanager.h"
#include "game/objects/weathermanager.h"
#include "game/story/activescripts.h"
#include "game/story/bubble.h"
#include "game/story/bubblemanager.h"
#include "game/story/comic.h"
#include "game/story/comicmanager.h"
#include "game/story/heartmakermanager.h"
#include "game/story/mission.h"
#include "game/story/missionmanager.h"
#include "game/story/randomencounters.h"
#include "game/story/scriptablewidgets.h"
#include "game/story/scriptelementmanager.h"
#include "support/logexpect.h"
#include "toolkit/geometry/convexpolygon.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Fills a live session through Lua calls and counts, from C++, what the managers then hold. The
// fixture starts a still game in the "france" level, picks a second character and publishes both
// names and the counter k as Lua globals that the later snippets use. One test walks a table of
// kinds within a single session, so a row can build on what an earlier one made. The other hands
// over-long argument lists to single calls, then looks up the results by the ids kept in Lua.
// Refusals are checked both by their log lines and by the counts.
class ScriptQuotasTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		// The base makes the game window and the Lua state, so it has to run before the game
		// starts and before run() is used.
		DemoSessionTest::SetUp();
		france = StartStillInFrance();
		ASSERT_NE(france, nullptr);
		hero = game->getPlayerCharacter();
		// The loop has no break: the test on other keeps the first character found that is not the
		// hero.
		for (auto const& [name, c] : game->getCharacterManager()->getCharacters())
			if (c != hero && !other)
				other = c;
		ASSERT_NE(other, nullptr);
		// The names are pasted between single quotes, so a name holding such a quote would break
		// this Lua line.
		run("hero = '" + std::string(hero->getName().c_str()) + "' other = '" +
			other->getName().c_str() + "' k = 0");
	}

	// A count of the slots of a table, read through get, that hold something.
	template <class Get>
	static std::function<size_t()> slots(Get get)
	{
		return [get] {
			size_t held = 0;
			// Ids are probed from 0 to 19999, gaps included. A thing with a higher id would go
			// uncounted, so a table read this way needs its ids below 20000.
			for (int id = 0; id < 20000; ++id)
				held += get(id) ? 1 : 0;
			return held;
		};
	}

	Level* france = nullptr;
	CharacterElement* hero = nullptr;
	// Has to start as null, since SetUp takes the first candidate only while this is unset.
	CharacterElement* other = nullptr;
};

// Each row makes one thing per run of make (k counts the calls, for names of their own).
struct Kind {
	// Also the trace label of the row and, without a line of its own, the start of the expected
	// refusal.
	char const* function;
	size_t bound;
	// Reads the live count at each call; it is asked before the fill, after it and after the
	// refused calls.
	std::function<size_t()> held;
	std::string make;
	// The refusal's line; empty: "<function> refused".
	char const* line = "";
};

// For each row, tops the kind up from what the session already holds to exactly its bound, then
// makes two calls too many.
TEST_F(ScriptQuotasTest, EveryKindTakesCallsUpToItsBoundAndThenRefusesInOneLine)
{
	// A local copy of the pointer, which the rows' lambdas capture by value without needing this.
	GameWindow* g = game;
	// Never returns, so a script started with it does not finish and give its place back.
	run("function waitForever() while true do coroutine.yield() end end");
	// An active mission for the markers.
	MissionManager* missions = g->getMissionManager();
	// Needs at least one mission in the demo data, as begin() is dereferenced unchecked.
	str const missionName = missions->getMissions().begin()->first;
	missions->activateMission(missionName);
	run("mission = '" + std::string(missionName.c_str()) + "'");
	Mission* mission = missions->getActiveMission(missionName);
	ASSERT_NE(mission, nullptr);
	auto markers = [mission] {
		std::vector<MissionMarker*> out;
		mission->getMissionMarkers(out);
		return out.size();
	};

	// Order matters: addText and addMouseOver work on comic 0, so the createComic row has to stand
	// before them.
	Kind const kinds[] = {
		{"addLabel", ScriptableWidgets::kMaxWidgets,
			[g] { return g->getScriptableWidgets()->getWidgetCount(); }, "addLabel()"},
		{"createScriptElement", ScriptElementManager::kMaxScriptElements,
			[g] { return g->getScriptElementManager()->getElementCount(); },
			"createScriptElement()"},
		{"characterSay", BubbleManager::kMaxBubbles,
			slots([g](int id) { return g->getBubbleManager()->getBubble(id); }),
			"characterSay(hero, false, 0, 0, false, 'hm')"},
		{"setWaitingForTalk", BubbleManager::kMaxWaitingTalks,
			slots([g](int id) { return g->getBubbleManager()->getWaitingTalkWithId(id); }),
			"setWaitingForTalk(hero, other, false)"},
		{"addTriggerArea", TriggerAreaManager::kMaxTriggerAreas,
			slots([g](int id) { return g->getTriggerAreaManager()->getTriggerArea(id); }),
			"addTriggerArea('', '', false, 'france', {0, 0, 10, 10})"},
		{"createOverrideSavePos", OverrideSavePosManager::kMaxOverrides,
			slots([g](int id) { return g->getOverrideSavePosManager()->getOverrideSavePos(id); }),
			"createOverrideSavePos('france', 0, 0)"},
		{"addDoorLock", DoorLockManager::kMaxDoorLocks,
			slots([g](int id) { return g->getDoorLockManager()->getLock(id); }),
			"addDoorLock('', '', false)"},
		{"addWeatherSpot", WeatherManager::kMaxWeatherSpots,
			slots([g](int id) { return g->getWeatherManager()->getWeatherSpot(id); }),
			"addWeatherSpot('france', 0, 0, 10)"},
		{"activateScript", ActiveScripts::kMaxScripts,
			[g] {
				// A script counts whether it already has a thread or still waits for one, so the
				// sum is what the bound is held against.
				return g->getActiveScripts()->getThreadCount() +
					g->getActiveScripts()->getPendingCount();
			},
			"activateScript('waitForever')"},
		{"addWatchCharacterUnlimited", WatchManager::kMaxWatches,
			[g, this] { return g->getWatchManager()->getWatchCount(other); },
			"addWatchCharacterUnlimited(other)"},
		{"createComic", ComicManager::kMaxPages,
			[g] { return size_t(g->getComicManager()->getComicCount()); },
			"createComic('nocomic')"},
		{"addText", ComicManager::kMaxPageParts,
			[g] { return g->getComicManager()->getComicByIndex(0)->getTextCount(); },
			"addText(0, 'words', 0, 0, 10, 10)"},
		{"addMouseOver", ComicManager::kMaxPageParts,
			[g] { return g->getComicManager()->getComicByIndex(0)->getMouseOverCount(); },
			"addMouseOver(0, 'words', 0, 0, 10, 10, 0, 0)"},
		{"addHeartMaker", HeartMakerManager::kMaxHeartMakers,
			[g] { return g->getHeartMakerManager()->getHeartMakers().size(); },
			"addHeartMaker(other)"},
		{"addMarkerPosition", MissionManager::kMaxMarkers, markers,
			"addMarkerPosition(mission, false, 'here', 'france', 0, 0)"},
		{"activateMission", MissionManager::kMaxRequests,
			[missions] { return missions->getRequestCount(); }, "activateMission(mission)"},
		{"createTempCharacter", CharacterManager::kMaxTempCharacters,
			[g] { return g->getCharacterManager()->getTempCharacterCount(); },
			"createTempCharacter('Stranger', 'france', 500, 500)"},
		{"addCharacterPiece", CharacterManager::kMaxPieces,
			[this] { return other->getCharacterPieces().size(); },
			"addCharacterPiece(other, 'nm_head')"},
		{"addGoalGetToPoint", CharacterManager::kMaxGoals,
			[this] { return other->getCharacterGoals()->getGoals().size(); },
			"addGoalGetToPoint(other, 0, 0, 'france', false)"},
		{"addMusic", PriorityMusicPlayer::kMaxRequests,
			[] { return PriorityMusicPlayer::instance()->getRequests().size(); },
			"addMusic('none', 1)"},
		{"addLocalMusicInner", GameWindow::kMaxLocalMusic,
			[this] { return france->getLocalMusicCount(); },
			"addLocalMusicInner('none', 'france', 0, 0, 1, 1, 1)"},
		{"setActiveLevelMessage", GameWindow::kMaxLevelSwitches,
			[g] { return g->getLevelSwitchCount(); }, "setActiveLevelMessage('france')"},
		{"getSavedHighestPlayerCombatLevel", ExperienceSystem::kMaxSavedCombatLevels,
			[] { return ExperienceSystem::instance()->getSavedCombatLevels().size(); },
			"getSavedHighestPlayerCombatLevel('best' .. k)"},
		{"setEncounterFreezeGame", RandomEncounters::kMaxFrozenNames,
			[g] { return g->getRandomEncounters()->getFrozenCount(); },
			"setEncounterFreezeGame('encounter' .. k, true)"},
		{"createItem", PickUpManager::kMaxPickUps,
			[g] { return g->getPickUpManager()->getNumHeld(); },
			"createItem('', 'ointment', 'france', 700, 700, false)"},
		{"setStateMessageIdle", StateMessages::kMaxRequests,
			[] { return StateMessages::instance()->getMessages().size(); },
			"setStateMessageIdle(hero)", "state requests wait"},
	};
	for (Kind const& kind : kinds) {
		SCOPED_TRACE(kind.function);
		std::string const line = *kind.line ? kind.line : std::string(kind.function) + " refused";
		size_t const before = kind.held();
		// Guards the unsigned subtraction below: with more held than the bound, it would wrap
		// round to a huge number of calls.
		ASSERT_LE(before, kind.bound);
		{
			TExpectLogErrors none(line, 0);
			// With a bound of 100 and 3 already held, this makes 97 calls; with the kind already
			// full, the Lua loop runs from 1 to 0 and makes none. k goes up before each call so
			// that names built from it, such as 'best' .. k, differ from call to call.
			run("for _ = 1, " + std::to_string(kind.bound - before) + " do k = k + 1 " +
				kind.make + " end");
		}
		EXPECT_EQ(kind.held(), kind.bound);
		{
			// Two refused calls against one expected line: the second has to stay silent.
			TExpectLogErrors once(line, 1);
			run("k = k + 1 " + kind.make);
			run("k = k + 1 " + kind.make);
		}
		EXPECT_EQ(kind.held(), kind.bound);
	}
	// What the refused calls answer: nothing made.
	run("label = addLabel() element = createScriptElement() bubble = characterSay(hero, false, "
		"0, 0, false, 'hm') area = addTriggerArea('', '', false, 'france') lock = "
		"addDoorLock('', '', false) spot = addWeatherSpot('france', 0, 0, 1) comic = "
		"createComic('nocomic') temp = createTempCharacter('Stranger', 'france', 0, 0) music = "
		"addMusic('none', 1) watch = addWatchCharacterUnlimited(other) marker = "
		"addMarkerPosition(mission, false, 'here', 'france', 0, 0)");
	// Ten answers of -1 joined as text. A nil among them would raise a Lua error in the
	// concatenation instead of giving a wrong string.
	EXPECT_EQ(eval("label .. element .. bubble .. area .. lock .. spot .. comic .. music .. "
				   "watch .. marker"),
		"-1-1-1-1-1-1-1-1-1-1");
	EXPECT_EQ(eval("temp"), "");
}

// Each block passes more parts than one thing may keep and expects the thing to exist still, cut
// to its bound, rather than be refused whole.
TEST_F(ScriptQuotasTest, AThingKeepsTheBoundsWorthOfPartsFromOneCall)
{
	// Builds Lua arguments: count polygons, each led by a comma so that the text can follow an
	// earlier argument. The corners lie evenly on a circle of radius 100; 4 points give, up to
	// rounding, (100, 0), (0, 100), (-100, 0) and (0, -100). Lua accepts the trailing comma in a
	// table.
	auto tables = [](int count, int points) {
		std::string polygon = "{";
		for (int i = 0; i < points; ++i)
			polygon += "math.cos(" + std::to_string(i) + " * 2 * math.pi / " +
				std::to_string(points) + ") * 100, math.sin(" + std::to_string(i) +
				" * 2 * math.pi / " + std::to_string(points) + ") * 100, ";
		polygon += "}";
		std::string out;
		for (int i = 0; i < count; ++i)
			out += ", " + polygon;
		return out;
	};
	size_t const polygons = TriggerAreaManager::kMaxAreaPolygons;
	size_t const corners = ScriptPolygon::kMaxCorners;
	{
		// Both expectations span the one run: the first call is 3 polygons over its bound, the
		// second has one polygon 40 corners over.
		TExpectLogErrors polygonLine("polygons in one trigger area", 1);
		TExpectLogErrors cornerLine("corners in one polygon", 1);
		run("many = addTriggerArea('', '', false, 'france'" + tables(int(polygons) + 3, 4) +
			") round = addTriggerArea('', '', false, 'france'" +
			tables(1, int(corners) + 40) + ")");
	}
	TriggerAreaManager* areas = game->getTriggerAreaManager();
	// The id travels back as text through eval; std::stoi throws if the Lua global holds no
	// number.
	TriggerArea* many = areas->getTriggerArea(std::stoi(eval("many")));
	TriggerArea* round = areas->getTriggerArea(std::stoi(eval("round")));
	ASSERT_TRUE(many && round);
	EXPECT_EQ(many->getPolygons().size(), polygons);
	// Has to be fatal, since front() on an empty list below would be undefined.
	ASSERT_EQ(round->getPolygons().size(), 1u);
	EXPECT_EQ(round->getPolygons().getPolygons().front()->getPoints().size(), corners);

	{
		TExpectLogErrors areaLine("areas in one save-position override", 1);
		// The polygons leave one place free. The first setOverrideSaveLevel takes it and the
		// second finds the override full, which gives the one expected line.
		run("save = createOverrideSavePos('france', 0, 0) setOverrideSaveArea(save, 'france'" +
			tables(int(OverrideSavePosManager::kMaxOverrideAreas) - 1, 4) +
			") setOverrideSaveLevel(save, 'france') setOverrideSaveLevel(save, 'france')");
	}
	OverrideSavePos* save =
		game->getOverrideSavePosManager()->getOverrideSavePos(std::stoi(eval("save")));
	ASSERT_NE(save, nullptr);
	EXPECT_EQ(size_t(save->getAreaCount()), OverrideSavePosManager::kMaxOverrideAreas);

	std::string options;
	// Five more answers than fit, each with its own text; a bound of 10 would give "answer 0" to
	// "answer 14".
	for (size_t i = 0; i < BubbleManager::kMaxBubbleOptions + 5; ++i)
		options += ", 'answer " + std::to_string(i) + "'";
	{
		TExpectLogErrors optionLine("options in one bubble", 1);
		run("asked = characterSay(hero, true, 0, 0, false, 'Which?'" + options + ")");
	}
	Bubble* asked = game->getBubbleManager()->getBubble(std::stoi(eval("asked")));
	ASSERT_NE(asked, nullptr);
	EXPECT_EQ(asked->getOptionLinks().size(), BubbleManager::kMaxBubbleOptions);

	// A lock names each door once, however often the script names it.
	DoorElement* door = france->getDoors().empty() ? nullptr : france->getDoors().front();
	ASSERT_NE(door, nullptr);
	std::string const doorName = door->getName().c_str();
	run("lock = addDoorLock('', '', true, '" + doorName + "', '" + doorName + "', '" + doorName +
		"')");
	DoorLock* lock = game->getDoorLockManager()->getLock(std::stoi(eval("lock")));
	ASSERT_NE(lock, nullptr);
	// Compares length and content, so a door kept two or three times would fail here.
	EXPECT_EQ(lock->getDoors(), std::vector<DoorElement*>{door});
}

} // namespace
