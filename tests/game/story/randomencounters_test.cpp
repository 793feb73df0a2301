// Random encounters and heart makers in a session of their own: the spots file read into the
// levels, a spot's walk-in test frame by frame (once per entry, re-arming when the player
// leaves its outer box or the level, the load rule, running encounters and mission
// conditions), the weighted pick drawn from a seeded random source, the freeze list, and the
// hearts a heart maker asks of the particle engine.
#include "game/characters/characters_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/objects/particleengine.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/levels/options.h"
#include "game/session/gamewindow.h"
#include "game/story/heartmakermanager.h"
#include "game/story/missionmanager.h"
#include "game/story/randomencounters.h"
#include "game/story/randomencounterspot.h"
#include "game/story/tutorialmanager.h"
#include "qmlib/script/script_testutil.h"
#include "support/logexpect.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/utils.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

// The session's parts that spots, encounters and heart makers reach, in a game window
// without init.
namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	static void start(GameWindow& g)
	{
		g.characterManager = std::make_unique<CharacterManager>(&g);
		g.missionManager = std::make_unique<MissionManager>(&g);
		g.missionManager->readXML();
		g.randomEncounters = std::make_unique<RandomEncounters>(&g);
		g.heartMakerManager = std::make_unique<HeartMakerManager>(&g);
		g.particleEngine = std::make_unique<ParticleEngine>(&g, 20);
		g.particleEngineOnTop = std::make_unique<ParticleEngine>(&g, 20);
		g.firstFrameSinceLoad = false;
	}
	static void addLevel(GameWindow& g, str name, std::unique_ptr<Level> level)
	{
		g.levels[name] = std::move(level);
	}
	static void setActiveLevel(GameWindow& g, Level* level) { g.activeLevel = level; }
	static void setFirstFrameSinceLoad(GameWindow& g, bool first) { g.firstFrameSinceLoad = first; }
	// In the order a session ends: the managers, then the levels (which own the spots).
	static void stop(GameWindow& g)
	{
		g.characterManager.reset();
		g.missionManager.reset();
		g.randomEncounters.reset();
		g.heartMakerManager.reset();
		g.particleEngine.reset();
		g.particleEngineOnTop.reset();
		g.activeLevel = nullptr;
		g.levels.clear();
	}
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace {

using OvGUI::Vector2d;

char const kCharacters[] = R"(<characters>
  <character name="hero" player="true"/>
  <character name="anne"/>
</characters>)";

char const kMissions[] = R"(<missions>
  <mission name="m1" autosave="false"/>
</missions>)";

// Each encounter notes its start in "log" and is over as soon as it is asked, but the
// caravan, which is over once "caravanover" is set.
char const kEncounterScripts[] = R"(
log = ""
caravanover = false
for _, name in ipairs({"bandits", "wolves", "pilgrims", "caravan"}) do
  _G["run_" .. name] = function(level, x, y) log = log .. name .. ";" end
  _G["isdone_" .. name] = function() return name ~= "caravan" or caravanover end
  _G["finish_" .. name] = function() end
end
)";

// The spot of most tests: in "france" at (1000, 1000), always firing, one encounter.
char const kOneSpot[] = R"(<spots>
  <spot level="france" posx="1000" posy="1000" encounterchance="1">
    <posenc name="bandits"/>
  </spot>
</spots>)";

class EncounterTest : public chartest::CharactersTest {
protected:
	void SetUp() override
	{
		chartest::CharactersTest::SetUp();
		OvGUI::Random::instance()->seed(20261215);
		for (char const* name : ScriptManager::kStartupFiles)
			file(std::string("scripts/") + name,
				name == std::string("randomencounters.lua") ? kEncounterScripts : "-- nothing\n");
		file("characters.xml", kCharacters);
		file("missions.xml", kMissions);
	}
	void TearDown() override
	{
		if (game) {
			GameWindowTestAccess::stop(*game);
			game.reset();
		}
		TutorialManager::deleteInstance();
		PriorityMusicPlayer::deleteInstance();
		Options::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		chartest::CharactersTest::TearDown();
	}

	// A session with the levels "france" (active) and "inn", the spots file, and the hero
	// standing in france at (0, 0).
	void session(std::string const& spots)
	{
		file("randomencounterspots.xml", spots);
		game = std::make_unique<GameWindow>();
		GameWindowTestAccess::start(*game);
		auto f = level();
		france = f.get();
		GameWindowTestAccess::addLevel(*game, "france", std::move(f));
		auto i = level();
		inn = i.get();
		GameWindowTestAccess::addLevel(*game, "inn", std::move(i));
		GameWindowTestAccess::setActiveLevel(*game, france);
		game->getCharacterManager()->readXML();
		SM()->setRandomEncounters(encounters());
		SM()->setHeartMakerManager(game->getHeartMakerManager());
		encounters()->initRandomEncounterSpots();
		hero = game->getCharacterManager()->getCharacter("hero");
		ASSERT_EQ(game->getPlayerCharacter(), hero);
		game->getCharacterManager()->placeCharacter(hero, france, 0, 0);
	}

	ScriptManager* SM() { return ScriptManager::instance(); }
	std::string Log() { return LuaGlobalText(SM()->getState(), "log"); }
	// Runs Lua text on the master state.
	void Run(std::string const& text) { SM()->getCharacterScript()->DoLuaString(text.c_str()); }
	RandomEncounters* encounters() { return game->getRandomEncounters(); }
	RandomEncounterSpot* spot(size_t i = 0) { return encounters()->getSpots().at(i); }

	// One 20 ms frame with the hero put at p in france (in the inn with inInn): the
	// encounters' update, then the spots' (as the session orders them). True when an
	// encounter started in this frame; it runs, and ends, in the next frame's encounter
	// update.
	bool step(Vector2d p, bool inInn = false)
	{
		frame(20);
		game->getCharacterManager()->placeCharacter(hero, inInn ? inn : france, int(p.x),
			int(p.y));
		encounters()->update(game->isGameFrozen());
		bool const before = encounters()->hasActiveEncounter();
		for (RandomEncounterSpot* s : encounters()->getSpots())
			s->update();
		return !before && encounters()->hasActiveEncounter();
	}

	std::unique_ptr<GameWindow> game;
	Level* france = nullptr;
	Level* inn = nullptr;
	CharacterElement* hero = nullptr;
};

TEST_F(EncounterTest, TheSpotsFileGoesIntoTheLevelsAndSkipsSpotsOfUnknownLevels)
{
	{
		TExpectLogErrors skipped("Random encounter spots: randomencounterspots.xml: the spot at "
			"(5, 5) lies in the level \"atlantis\", which is not loaded; it is skipped", 1);
		session(R"(<spots>
  <spot level="france" posx="100" posy="-50" encounterchance="0.5">
    <require incomplete="m1" active="m2"/>
    <require other="m3"/>
    <require inactive="nosuchmission"/>
    <posenc name="bandits" chance="1"/>
    <posenc name="wolves" chance="3"/>
  </spot>
  <spot level="atlantis" posx="5" posy="5"/>
  <spot level="inn"/>
  <notaspot level="france"/>
</spots>)");
	}
	ASSERT_EQ(encounters()->getSpots().size(), 2u) << "the spot in an unknown level is skipped";
	RandomEncounterSpot* first = spot(0);
	EXPECT_EQ(first->getLevel(), france);
	EXPECT_EQ(first->getPos(), Vector2d(100, -50));
	EXPECT_EQ(first->getEncounterChance(), 0.5);
	ASSERT_EQ(first->getRequirements().size(), 2u) << "a require without a kind is ignored";
	EXPECT_EQ(first->getRequirements()[0].kind, EncSpotRec::kActive)
		<< "active is looked for before incomplete";
	EXPECT_STREQ(first->getRequirements()[0].mission.c_str(), "m2");
	EXPECT_EQ(first->getRequirements()[1].kind, EncSpotRec::kInactive);
	ASSERT_EQ(first->getPossibleEncounters().size(), 2u);
	EXPECT_DOUBLE_EQ(first->getPossibleEncounters()[0].chance, 0.25);
	EXPECT_DOUBLE_EQ(first->getPossibleEncounters()[1].chance, 0.75);
	EXPECT_EQ(first->getExtentX1(), 100 - 800);
	EXPECT_EQ(first->getExtentY2(), -50 + 800);

	RandomEncounterSpot* second = spot(1);
	EXPECT_EQ(second->getLevel(), inn);
	EXPECT_EQ(second->getEncounterChance(), 0.1) << "the file's default";
	EXPECT_EQ(second->getPos(), Vector2d(0, 0));
	EXPECT_TRUE(second->requiredMissionsMet()) << "no conditions";
	EXPECT_EQ(second->pickEncounter(0.5), -1) << "no encounters";

	// Each lives in layer 0 of its level, which deletes it (the sanitizer run sees it go).
	EXPECT_EQ(france->getElementEngine()->getLayer(0)->getNumElements(), 1);
	EXPECT_EQ(inn->getElementEngine()->getLayer(0)->getNumElements(), 1);
	EXPECT_EQ(france->getElementEngine()->getLayer(6)->getNumElements(), 1) << "the hero";
}

TEST_F(EncounterTest, MissionConditionsAskTheMissionManagerAndUnknownMissionsAreNeither)
{
	session(kOneSpot);
	MissionManager* missions = game->getMissionManager();
	enum State { kInactive, kActive, kComplete };
	struct Case {
		char const* mission;
		State state;
		bool complete, active, incomplete, inactive;
	};
	Case const cases[] = {
		{"m1", kInactive, false, false, true, true},
		{"m1", kActive, false, true, true, false},
		{"m1", kComplete, true, false, false, true},
		{"nosuchmission", kInactive, false, false, true, true},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.mission) + " state " + std::to_string(c.state));
		if (c.state == kActive)
			missions->activateMission("m1");
		if (c.state == kComplete)
			missions->completeMission("m1");
		RandomEncounterSpot probe(game.get(), encounters());
		probe.addRequireMissionComplete(c.mission);
		EXPECT_EQ(probe.requiredMissionsMet(), c.complete) << "complete";
		EncSpotRec const rec = probe.getRequirements()[0];
		EXPECT_EQ((EncSpotRec{rec.mission, EncSpotRec::kActive}.met(missions)), c.active);
		EXPECT_EQ((EncSpotRec{rec.mission, EncSpotRec::kIncomplete}.met(missions)), c.incomplete);
		EXPECT_EQ((EncSpotRec{rec.mission, EncSpotRec::kInactive}.met(missions)), c.inactive);
		EXPECT_FALSE((EncSpotRec{rec.mission, 7}.met(missions))) << "no such kind";
	}
	// Every condition must hold.
	RandomEncounterSpot both(game.get(), encounters());
	both.addRequireMissionComplete("m1");
	both.addRequireMissionActive("m1");
	EXPECT_FALSE(both.requiredMissionsMet());
}

// The spot at (1000, 1000): inner box 400..1600, outer box 300..1700, both open.
TEST_F(EncounterTest, ASpotFiresOncePerEntryAndReArmsWhenThePlayerLeavesItsOuterBoxOrLevel)
{
	session(kOneSpot);
	struct Step {
		char const* what;
		Vector2d at;
		bool inInn;
		bool starts;
	};
	Step const steps[] = {
		{"outside both boxes", {200, 1000}, false, false},
		{"between the boxes", {350, 1000}, false, false},
		{"on the inner edge: not inside", {400, 1000}, false, false},
		{"walks in", {401, 1000}, false, true},
		{"walks about inside", {1000, 1000}, false, false},
		{"out to the ring between the boxes", {1650, 1000}, false, false},
		{"back in: not re-armed yet", {1500, 1000}, false, false},
		{"on the outer edge: outside", {1000, 1700}, false, false},
		{"back in: re-armed", {1000, 1500}, false, true},
		{"the same point in another level", {1000, 1500}, true, false},
		{"back in france, inside at once", {1000, 1500}, false, true},
	};
	int started = 0;
	for (Step const& s : steps) {
		SCOPED_TRACE(s.what);
		bool const starts = step(s.at, s.inInn);
		EXPECT_EQ(starts, s.starts);
		started += starts ? 1 : 0;
		step(s.at, s.inInn); // the encounter runs and ends; the spot does not fire again
	}
	EXPECT_EQ(Log(), "bandits;bandits;bandits;");
	EXPECT_EQ(started, 3);
}

TEST_F(EncounterTest, ASpotStaysQuietWhileAnotherEncounterRunsOrItsMissionIsNotComplete)
{
	session(R"(<spots>
  <spot level="france" posx="1000" posy="1000" encounterchance="1">
    <posenc name="bandits"/>
  </spot>
  <spot level="france" posx="5000" posy="1000" encounterchance="1">
    <require complete="m1"/>
    <posenc name="wolves"/>
  </spot>
</spots>)");
	// An encounter of a script is running when the player walks in: nothing starts, and the
	// entry is used up.
	encounters()->activateEncounter("caravan", "france", Vector2d(0, 0));
	EXPECT_FALSE(step(Vector2d(1000, 1000)));
	EXPECT_EQ(Log(), "caravan;");
	EXPECT_TRUE(spot(0)->getEntered());
	Run("caravanover = true");
	EXPECT_FALSE(step(Vector2d(1000, 1000))) << "still the same entry";
	EXPECT_FALSE(encounters()->hasActiveEncounter());

	// The mission is not complete: the spot never fires, but each entry still arms it.
	for (int round = 0; round < 3; ++round) {
		EXPECT_FALSE(step(Vector2d(5000, 1000)));
		EXPECT_TRUE(spot(1)->getEntered());
		EXPECT_FALSE(step(Vector2d(3000, 1000)));
		EXPECT_FALSE(spot(1)->getEntered());
	}
	game->getMissionManager()->completeMission("m1");
	EXPECT_TRUE(step(Vector2d(5000, 1000)));
	step(Vector2d(5000, 1000));
	EXPECT_EQ(Log(), "caravan;wolves;");
}

// The first frame after a load with the player nearer than 350 to the spot's centre does not
// count as walking in: the player must leave the outer box first.
TEST_F(EncounterTest, APlayerLoadedNearASpotMustLeaveItBeforeItFires)
{
	struct Case {
		double distance;
		bool firesAtOnce;
	};
	Case const cases[] = {{0, false}, {200, false}, {349, false}, {351, true}, {550, true}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.distance);
		session(kOneSpot);
		GameWindowTestAccess::setFirstFrameSinceLoad(*game, true);
		Vector2d const loaded(1000 + c.distance, 1000);
		EXPECT_EQ(step(loaded), c.firesAtOnce);
		GameWindowTestAccess::setFirstFrameSinceLoad(*game, false);
		step(loaded);
		if (!c.firesAtOnce) {
			EXPECT_FALSE(step(Vector2d(1000, 1000))) << "walking about inside";
			EXPECT_FALSE(step(Vector2d(2000, 1000)));
			EXPECT_TRUE(step(Vector2d(1000, 1000))) << "walked in again";
		}
		GameWindowTestAccess::stop(*game);
		game.reset();
		ScriptManager::deleteInstance();
		StateMessages::deleteInstance();
	}
}

TEST_F(EncounterTest, TheWeightedPickDrawsFromTheSeededRandomSource)
{
	session(R"(<spots>
  <spot level="france" posx="1000" posy="1000" encounterchance="1">
    <posenc name="bandits" chance="1"/>
    <posenc name="wolves" chance="3"/>
    <posenc name="pilgrims" chance="0"/>
  </spot>
  <spot level="france" posx="5000" posy="1000" encounterchance="1">
    <posenc name="bandits" chance="0"/>
    <posenc name="wolves" chance="0"/>
  </spot>
</spots>)");
	RandomEncounterSpot* weighted = spot(0);
	struct Case {
		double r;
		int picked;
	};
	// Normalised: 0.25, 0.75, 0. The first whose running sum reaches r; never one of weight 0.
	Case const cases[] = {{0.0, 0}, {0.25, 0}, {0.2500001, 1}, {0.9, 1}, {1.0, 1}};
	for (Case const& c : cases)
		EXPECT_EQ(weighted->pickEncounter(c.r), c.picked) << c.r;
	for (double r : {0.0, 0.5, 1.0})
		EXPECT_EQ(spot(1)->pickEncounter(r), -1) << "a zero weight sum picks nothing";

	// Walking in and out 400 times: wolves about three times in four, and the same run again
	// from the same seed.
	auto walk = [&] {
		Run("log = ''");
		for (int entry = 0; entry < 400; ++entry) {
			step(Vector2d(1000, 1000));
			step(Vector2d(3000, 1000));
		}
		return Log();
	};
	OvGUI::Random::instance()->seed(7);
	std::string const first = walk();
	int wolves = 0, bandits = 0;
	for (size_t at = first.find(';'); at != std::string::npos; at = first.find(';', at + 1))
		(first.compare(at - 6, 6, "wolves") == 0 ? wolves : bandits) += 1;
	EXPECT_EQ(wolves + bandits, 400);
	EXPECT_GT(wolves, 270);
	EXPECT_LT(wolves, 330);
	OvGUI::Random::instance()->seed(7);
	EXPECT_EQ(walk(), first);

	// The spot whose weights sum to 0 never starts anything.
	Run("log = ''");
	for (int entry = 0; entry < 20; ++entry) {
		step(Vector2d(5000, 1000));
		step(Vector2d(3000, 1000));
	}
	EXPECT_EQ(Log(), "");
}

TEST_F(EncounterTest, AListedEncounterFreezesTheGameAndRunsOnWhileFrozen)
{
	file("scripts/randomencounters.lua", R"(
log = ""
over = false
function run_bandits(level, x, y)
  log = log .. "run " .. x .. " " .. y .. ";"
  while true do coroutine.yield() log = log .. "step;" end
end
function isdone_bandits() return over end
function finish_bandits() log = log .. "finish;" end
function run_wolves() while true do coroutine.yield() log = log .. "wolf;" end end
function isdone_wolves() return false end
)");
	session(kOneSpot);
	Run("setEncounterFreezeGame('bandits', true)");
	EXPECT_TRUE(game->isGameFrozen()) << "also while that encounter is not running";
	EXPECT_TRUE(spot()->ignoreFreeze()) << "spots work while the game is frozen";
	EXPECT_TRUE(step(Vector2d(1000, 1000)));
	step(Vector2d(1000, 1000));
	step(Vector2d(1000, 1000));
	Run("over = true");
	step(Vector2d(1000, 1000));
	EXPECT_EQ(Log(), "run 1000 1000;step;step;") << "frozen: never asked whether it is done";
	Run("setEncounterFreezeGame('bandits', false)");
	EXPECT_FALSE(game->isGameFrozen());
	// (The player steps out: the first unfrozen update sees the player's level for the
	// first time, which re-arms the spots.)
	step(Vector2d(0, 0));
	EXPECT_EQ(Log(), "run 1000 1000;step;step;step;finish;");
	EXPECT_FALSE(encounters()->hasActiveEncounter());

	// An encounter not in the list stands still while the game is frozen for another.
	encounters()->activateEncounter("wolves", "france", Vector2d(0, 0));
	Run("log = '' setEncounterFreezeGame('bandits', true)");
	for (int i = 0; i < 3; ++i)
		step(Vector2d(0, 0));
	EXPECT_EQ(Log(), "");
	Run("setEncounterFreezeGame('bandits', false)");
	step(Vector2d(0, 0));
	step(Vector2d(0, 0));
	EXPECT_EQ(Log(), "wolf;");
}

// Hearts are read from what the makers ask of the particle engine drawn above the interface:
// one heart per maker at its first update and then one every 1.1 s, while the character is in
// the active level.
TEST_F(EncounterTest, HeartMakersAskForAHeartAtOnceAndEvery1Point1SecondsUntilTheyEnd)
{
	session(kOneSpot);
	CharacterElement* anne = game->getCharacterManager()->getCharacter("anne");
	game->getCharacterManager()->placeCharacter(anne, france, 100, 100);
	HeartMakerManager* hearts = game->getHeartMakerManager();
	auto const& requests = game->getParticleEngineOnTop()->getActive();
	Run(R"(
addTimedHeartMaker("anne", 3)
addTimedHeartMaker("anne", 0)
addTimedHeartMaker("nobody", 2)
addTimedHeartMaker("anne", -1)
)");
	ASSERT_EQ(hearts->getHeartMakers().size(), 4u);
	// 25 ms frames; the time of each heart request and of each maker's end.
	std::vector<double> times, ends;
	for (int f = 1; f <= 160; ++f) {
		frame(25);
		size_t const before = requests.size();
		size_t const running = hearts->getHeartMakers().size();
		hearts->update();
		for (size_t k = before; k < requests.size(); ++k)
			times.push_back(f * 0.025);
		for (size_t k = hearts->getHeartMakers().size(); k < running; ++k)
			ends.push_back(f * 0.025);
	}
	// A time of 0 or less ends at the first update, without a heart; the maker of a name
	// without a character runs on and ends on time, as does the one of 3 s.
	ASSERT_EQ(ends.size(), 4u);
	EXPECT_EQ(ends[0], 0.025);
	EXPECT_EQ(ends[1], 0.025);
	EXPECT_NEAR(ends[2], 2.0, 0.026);
	EXPECT_NEAR(ends[3], 3.0, 0.026);
	ASSERT_EQ(times.size(), 3u) << "hearts at about 0, 1.1 and 2.2 s";
	EXPECT_EQ(times[0], 0.025);
	EXPECT_NEAR(times[1], 0.025 + 1.1, 0.026);
	EXPECT_NEAR(times[2], 0.025 + 2.2, 0.026);

	// Two makers for one name give two hearts each time; one removal ends both. A character
	// outside the active level gets none, but its maker runs on.
	Run("addHeartMaker('anne') addHeartMaker('anne') addHeartMaker('hero')");
	game->getCharacterManager()->placeCharacter(hero, inn, 0, 0);
	size_t const before = requests.size();
	frame(25);
	hearts->update();
	EXPECT_EQ(requests.size(), before + 2);
	for (int f = 0; f < 45; ++f) {
		frame(25);
		hearts->update();
	}
	EXPECT_EQ(requests.size(), before + 4) << "1.1 s later (to within a frame)";
	Run("removeHeartMaker('anne') removeHeartMaker('nobody')");
	ASSERT_EQ(hearts->getHeartMakers().size(), 1u);
	EXPECT_STREQ(hearts->getHeartMakers().front()->getName().c_str(), "hero");
}

} // namespace
