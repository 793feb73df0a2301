// The character manager: the roster read from "characters.xml" (the demo's file and damaged
// ones), the change trackers handed to the characters, the scripts started at the session's
// start, placing characters in layer 6 of a level and between levels, and which characters
// the manager deletes at its end.
#include "characters_testutil.h"

#include "base/debug.h"
#include "game/characters/characterchangetrackers.h"
#include "game/characters/charactermanager.h"
#include "game/characters/stateidle.h"
#include "game/story/mission.h"
#include "game/levels/tileelementdefs.h"
#include "script/script.h"
#include "support/logexpect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <list>
#include <lua.hpp>
#include "support/sourcedir.h"

namespace {

using chartest::CharactersTest;

class CharacterManagerTest : public CharactersTest {
protected:
	// Reads a roster that marks no one as the player: a fault of the file, told in its line.
	static void readWithoutPlayer(CharacterManager& manager)
	{
		TExpectLogErrors noPlayer("characters.xml: no character is marked as the player", 1);
		manager.readXML();
	}

	// The queued idle requests for c.
	static int queuedFor(CharacterElement* c)
	{
		int n = 0;
		for (auto const& m : StateMessages::instance()->getMessages())
			n += m->containsCharacter(c) ? 1 : 0;
		return n;
	}
};

TEST_F(CharacterManagerTest, TheDemoFileGivesThePlayerCharacter)
{
	// The demo data as the program finds it.
	std::filesystem::path data = std::filesystem::path(QM_SOURCE_DIR) / "data";
	// (the fixture puts the resources variable back afterwards)
	setenv("VELLUMKIT_RESOURCES", data.c_str(), 1);
	std::filesystem::current_path(data);
	filetest::ResetFileLayer();
	TFile::ScanForResources();
	CharacterManager manager(nullptr);
	manager.readXML();
	CharacterElement* hero = manager.getCharacter("corvellin");
	ASSERT_NE(hero, nullptr);
	EXPECT_EQ(manager.getPlayerCharacter(), hero);
	EXPECT_TRUE(hero->isPlayer());
	EXPECT_STREQ(hero->getDisplayName().c_str(), "Corvellin");
	EXPECT_EQ(manager.getCharacters().size(), 16u) << "the hero and fifteen others";
	// Its trackers file holds none; the init and AI scripts run without a complaint.
	manager.readCharacterChangeTrackersXml();
	EXPECT_EQ(hero->getCharacterChangeTrackers(), nullptr);
	ScriptManager::instance()->setCharacterManager(&manager);
	manager.runCharactersPostAdd();
	manager.startAIScripts();
	lua_State* L = ScriptManager::instance()->getState();
	lua_getglobal(L, "gCharacters");
	lua_getfield(L, -1, "corvellin");
	EXPECT_TRUE(lua_toboolean(L, -1));
	lua_pop(L, 2);
	filetest::ResetFileLayer();
}

TEST_F(CharacterManagerTest, EntriesGiveNamesDisplayNamesAndThePlayer)
{
	strings({{"corv", "Corvellin"}, {"man", "Man"}, {"vastro", "Vastro"}});
	file("characters.xml",
		"<characters><!-- a comment is no character -->"
		"<character name=\"corvellin\" displayname=\"corv\" player=\"true\"/>"
		"<anything name=\"vastro\"/>"      // any tag; the name is the key
		"<c name=\"nokey\" displayname=\"\"/>" // no text for the name: the default
		"<c displayname=\"corv\"/>"        // no name: the empty name
		"<c name=\"selvio\" player=\"true\"/>"
		"<c name=\"selvio\" player=\"yes\"/>" // a repeated name replaces the earlier one
		"</characters>");
	CharacterManager manager(nullptr);
	{
		// The data's faults, in the file's one line; the last is that no player is left.
		TExpectLogErrors faults("Characters: characters.xml: a c without a name (and 2 more "
			"faults in the file)", 1);
		manager.readXML();
	}
	EXPECT_EQ(manager.getCharacters().size(), 5u);
	struct Case {
		char const* name;
		char const* shown;
		bool player;
	};
	for (Case c : {Case{"corvellin", "Corvellin", true}, Case{"vastro", "Vastro", false},
		     Case{"nokey", "Man", false}, Case{"", "Corvellin", false},
		     Case{"selvio", "Man", false}}) {
		SCOPED_TRACE(c.name);
		CharacterElement* ch = manager.getCharacter(c.name);
		ASSERT_NE(ch, nullptr);
		EXPECT_STREQ(ch->getDisplayName().c_str(), c.shown);
		EXPECT_EQ(ch->isPlayer(), c.player);
		EXPECT_TRUE(ch->getHasAIScript());
		EXPECT_TRUE(ch->getHasChatScript());
		EXPECT_EQ(ch->getLevel(), nullptr);
		EXPECT_NE(ch->getStateIdle(), nullptr);
	}
	// The later player entry won, and was then replaced by a non-player of its name.
	EXPECT_EQ(manager.getPlayerCharacter(), nullptr);
	EXPECT_EQ(manager.getCharacter("nobody"), nullptr);
	EXPECT_STREQ(manager.getTempCharacterName().c_str(), "tcn0");
	EXPECT_STREQ(manager.getTempCharacterName().c_str(), "tcn1");
	EXPECT_STREQ(manager.getTempCharacterName().c_str(), "tcn2");
}

TEST_F(CharacterManagerTest, TemporaryNamesPassOverTheNamesTheRosterUses)
{
	// A data character named like a temporary one would lose its roster entry to the
	// temporary character (and leak); the counter goes on past every name in use.
	file("characters.xml", "<c><c name=\"tcn0\"/><c name=\"tcn1\"/><c name=\"tcn3\"/></c>");
	CharacterManager manager(nullptr);
	readWithoutPlayer(manager);
	ASSERT_EQ(manager.getCharacters().size(), 3u);
	for (char const* expected : {"tcn2", "tcn4", "tcn5"}) {
		str const name = manager.getTempCharacterName();
		EXPECT_STREQ(name.c_str(), expected);
		EXPECT_EQ(manager.getCharacter(name), nullptr);
	}
}

TEST_F(CharacterManagerTest, ARepeatedNameReplacesAndDeletesTheEarlierCharacterWithADebugLine)
{
	file("characters.xml",
		"<c><c name=\"guard\" player=\"true\"/><c name=\"other\"/><c name=\"guard\"/></c>");
	auto town = level();
	{
		CharacterManager manager(nullptr);
		std::vector<std::string> lines;
		SetDbgSink([&lines](EDbgLevel, char const* text) { lines.push_back(text); });
		{
			TExpectLogErrors again("is named again", 1);
			manager.readXML();
		}
		SetDbgSink(nullptr);
		ASSERT_EQ(lines.size(), 1u);
		// The later guard is no player, so the file leaves none: that is told too.
		EXPECT_NE(lines[0].find("characters.xml: \"guard\" is named again"), std::string::npos)
			<< lines[0];
		EXPECT_NE(lines[0].find("(and 1 more faults in the file)"), std::string::npos) << lines[0];
		std::string const firstRead = lines[0];
		// The earlier guard was deleted (the sanitizer run sees it go once); the later one,
		// no player, is filed.
		EXPECT_EQ(manager.getCharacters().size(), 2u);
		CharacterElement* guard = manager.getCharacter("guard");
		ASSERT_NE(guard, nullptr);
		EXPECT_FALSE(guard->isPlayer());
		EXPECT_EQ(manager.getPlayerCharacter(), nullptr);
		EXPECT_EQ(guard->getCharacterManager(), &manager);

		// Read again while "other" stands in a level: the level keeps it (and deletes it
		// later); it no longer reaches the manager, which goes first.
		CharacterElement* placed = manager.getCharacter("other");
		manager.placeCharacter(placed, town.get(), 10, 10);
		lines.clear();
		SetDbgSink([&lines](EDbgLevel, char const* text) { lines.push_back(text); });
		{
			TExpectLogErrors again("is named again", 1);
			manager.readXML();
		}
		SetDbgSink(nullptr);
		// Only the name repeated within the file; those the earlier read made are no fault.
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_EQ(lines[0], firstRead);
		EXPECT_NE(manager.getCharacter("other"), placed);
		EXPECT_EQ(placed->getCharacterManager(), nullptr);
		EXPECT_TRUE(standsIn(town.get(), CharacterElement::kCharacterLayer, placed));
		EXPECT_EQ(manager.getCharacters().size(), 2u);
		StateMessages::instance()->processMessages();
	}
	EXPECT_EQ(town->getElementEngine()->getNumElements(), 1);
}

TEST_F(CharacterManagerTest, AMissingOrDamagedFileLeavesTheRosterEmpty)
{
	struct Case {
		char const* label;
		char const* text; // null: no file
		char const* error; // the one error line expected, null for none
	};
	for (Case c : {Case{"missing", nullptr, nullptr},
		     Case{"not XML", "\x01\x02 binary \xff garbage", "characters.xml holds no XML element"},
		     Case{"empty", "", "characters.xml holds no XML element"},
		     Case{"empty root", "<characters/>",
		         "characters.xml: no character is marked as the player"}}) {
		SCOPED_TRACE(c.label);
		TFile::AddMemoryFile("characters.xml", nullptr, 0);
		if (c.text)
			file("characters.xml", c.text);
		CharacterManager manager(nullptr);
		{
			TExpectLogErrors expected(c.error ? c.error : "", c.error ? 1 : 0);
			manager.readXML();
		}
		EXPECT_TRUE(manager.getCharacters().empty());
		EXPECT_EQ(manager.getPlayerCharacter(), nullptr);
	}
}

TEST_F(CharacterManagerTest, ChangeTrackersGoToTheCharactersTheyName)
{
	file("characters.xml", "<c><c name=\"gurdane\"/><c name=\"vastro\"/></c>");
	file("characterchangetrackers.xml",
		"<trackers>"
		"<t name=\"gurdane\" default=\"true\"><x><y/></x></t>"
		"<t name=\"vastro\"><tracker resetai=\"true\">"
		"  <change><effect luaeffectfunction=\"first\"/></change>"
		"  <change><require completed=\"m1\"/><require completed=\"m2\"/>"
		"          <effect luaeffectfunction=\"a\"/><effect luaeffectfunction=\"\"/>"
		"          <other luaeffectfunction=\"ignored\"/></change>"
		"</tracker></t>"
		"<t name=\"nobody\"><tracker/></t>"
		"</trackers>");
	CharacterManager manager(nullptr);
	readWithoutPlayer(manager);
	{
		TExpectLogErrors nobody("characterchangetrackers.xml: trackers for \"nobody\", who is no "
			"character; skipped", 1);
		manager.readCharacterChangeTrackersXml();
	}

	CharacterChangeTrackers* byDefault = manager.getCharacter("gurdane")->getCharacterChangeTrackers();
	ASSERT_NE(byDefault, nullptr);
	ASSERT_EQ(byDefault->getTrackers().size(), 2u);
	char const* defaults[] = {"place_gurdane", "dress_gurdane"};
	for (int i = 0; i < 2; ++i) {
		auto const& tracker = byDefault->getTrackers()[i];
		EXPECT_TRUE(tracker->getResetAI());
		ASSERT_EQ(tracker->getChanges().size(), 1u);
		EXPECT_STREQ(tracker->getChanges()[0]->getLuaEffectFunction().c_str(), defaults[i]);
		EXPECT_TRUE(tracker->getChanges()[0]->getRequiredMissions().empty());
	}

	CharacterChangeTrackers* own = manager.getCharacter("vastro")->getCharacterChangeTrackers();
	ASSERT_NE(own, nullptr);
	ASSERT_EQ(own->getTrackers().size(), 1u);
	auto const& changes = own->getTrackers()[0]->getChanges();
	ASSERT_EQ(changes.size(), 2u);
	EXPECT_STREQ(changes[0]->getLuaEffectFunction().c_str(), "first");
	EXPECT_STREQ(changes[1]->getLuaEffectFunction().c_str(), "a");
	ASSERT_EQ(changes[1]->getRequiredMissions().size(), 2u);
	EXPECT_STREQ(changes[1]->getRequiredMissions()[1].c_str(), "m2");
}

TEST_F(CharacterManagerTest, TrackersApplyTheLatestChangeWhoseMissionsAreCompleteOnce)
{
	scripts("log = ''\n"
			"function early(n) log = log .. 'early ' .. n .. ';' end\n"
			"function late(n) log = log .. 'late ' .. n .. ';' end\n");
	file("characters.xml", "<c><c name=\"a\"/><c name=\"b\"/></c>");
	CharacterManager manager(nullptr);
	readWithoutPlayer(manager);
	auto log = []() {
		lua_State* L = ScriptManager::instance()->getState();
		lua_getglobal(L, "log");
		std::string text = lua_tostring(L, -1);
		lua_pop(L, 1);
		lua_pushstring(L, "");
		lua_setglobal(L, "log");
		return text;
	};
	Mission m("m", false, false, "", 0, 0);
	Mission done("done", false, false, "", 0, 0);
	done.setSavedFlags(false, true);
	// A tracker [no requirement, requires m] for each named character; b's second change
	// names m twice, and c's needs a mission that does not exist.
	auto tracker = [&](CharacterElement* owner, std::vector<Mission*> late) {
		auto t = std::make_unique<CharacterChangeTracker>(owner);
		auto* first = new CharacterChange(owner);
		first->setLuaEffectFunction("early");
		t->addCharacterChange(first);
		auto* second = new CharacterChange(owner);
		second->setLuaEffectFunction("late");
		for (Mission* mission : late)
			second->addRequiredMission(mission ? mission->getName() : str("nowhere"), mission);
		t->addCharacterChange(second);
		return t;
	};
	CharacterElement* a = manager.getCharacter("a");
	CharacterElement* b = manager.getCharacter("b");
	auto ta = tracker(a, {&m});
	auto tb = tracker(b, {&m, &m});
	ta->runChange();
	tb->runChange();
	EXPECT_EQ(log(), "early a;early b;");
	ta->runChange();
	EXPECT_EQ(log(), "") << "applying again without a new mission changes nothing";

	// m lists the characters whose trackers its completion runs, b once per requirement;
	// b's second run changes nothing.
	EXPECT_EQ(m.getCompletedCharacterChanges(), (std::list<CharacterElement*>{a, b, b}));
	m.setComplete();
	ta->runChange();
	tb->runChange();
	tb->runChange();
	EXPECT_EQ(log(), "late a;late b;");
	EXPECT_EQ(ta->getCurrentChange(), 1);

	// With the mission already complete only the latest change is applied; with a mission
	// that does not exist, or one never completed, nothing is.
	auto fresh = tracker(a, {&done});
	fresh->runChange();
	EXPECT_EQ(log(), "late a;");
	auto never = std::make_unique<CharacterChangeTracker>(a);
	auto* onlyChange = new CharacterChange(a);
	onlyChange->setLuaEffectFunction("late");
	onlyChange->addRequiredMission("nowhere", nullptr);
	never->addCharacterChange(onlyChange);
	never->runChange();
	EXPECT_EQ(log(), "");
	EXPECT_EQ(never->getCurrentChange(), -1);

	// A character leaving play leaves every listing of it.
	tb->removeAllReferencesForCharacter();
	Mission again("again", false, false, "", 0, 0);
	auto tc = tracker(b, {&again});
	tc->removeAllReferencesForCharacter();
	EXPECT_TRUE(again.getCompletedCharacterChanges().empty());
	ta->removeAllReferencesForCharacter();
	fresh->removeAllReferencesForCharacter();
	EXPECT_TRUE(m.getCompletedCharacterChanges().empty());
	EXPECT_TRUE(done.getCompletedCharacterChanges().empty());
}

TEST_F(CharacterManagerTest, ARequirementNamingAnUnknownMissionIsLoggedAndNeverMet)
{
	file("characters.xml", "<c><c name=\"vastro\"/></c>");
	file("characterchangetrackers.xml",
		"<t><t name=\"vastro\"><tracker><change><require completed=\"nowhere\"/>"
		"<effect luaeffectfunction=\"late\"/></change></tracker></t></t>");
	CharacterManager manager(nullptr);
	readWithoutPlayer(manager);
	std::vector<std::string> lines;
	SetDbgSink([&](EDbgLevel, char const* line) { lines.push_back(line); });
	manager.readCharacterChangeTrackersXml();
	SetDbgSink(nullptr);
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_NE(lines[0].find("nowhere"), std::string::npos) << lines[0];
	auto const& change =
		manager.getCharacter("vastro")->getCharacterChangeTrackers()->getTrackers()[0]->getChanges()[0];
	EXPECT_FALSE(change->requirementsMet());
}

TEST_F(CharacterManagerTest, PostAddRunsEveryInitScriptBeforeAnyTrackerThenTheAIs)
{
	scripts(
		"log = ''\n"
		"function init_a(n) log = log .. 'init ' .. n .. ';' end\n"
		"function init_b(n) log = log .. 'init ' .. n .. ';' end\n"
		"function place_a(n) log = log .. 'place ' .. n .. ';' end\n"
		"function dress_a(n) log = log .. 'dress ' .. n .. ';' end\n"
		"function runAI_a(n) log = log .. 'ai ' .. n .. ';' coroutine.yield() end\n"
		"function runAI_b(n) log = log .. 'ai ' .. n .. ';' end\n");
	file("characters.xml", "<c><c name=\"b\"/><c name=\"a\"/></c>");
	file("characterchangetrackers.xml", "<t><t name=\"a\" default=\"true\"/></t>");
	CharacterManager manager(nullptr);
	readWithoutPlayer(manager);
	manager.readCharacterChangeTrackersXml();
	manager.runCharactersPostAdd();
	// Running the trackers again changes nothing: each change was applied once.
	manager.getCharacter("a")->runCharacterChangeTrackers();
	manager.startAIScripts();
	lua_State* L = ScriptManager::instance()->getState();
	lua_getglobal(L, "log");
	EXPECT_STREQ(lua_tostring(L, -1), "init a;init b;place a;dress a;ai a;ai b;");
	lua_pop(L, 1);
	// A's AI waits in its coroutine; b's ended.
	ASSERT_NE(manager.getCharacter("a")->getAIThread(), nullptr);
	EXPECT_TRUE(manager.getCharacter("a")->getAIThread()->CoroutineActive());
	EXPECT_FALSE(manager.getCharacter("b")->getAIThread()->CoroutineActive());
}

TEST_F(CharacterManagerTest, PlacingFilesTheCharacterInLayer6AndMovesItBetweenLevels)
{
	file("characters.xml", "<c><c name=\"hero\" player=\"true\"/><c name=\"idler\"/></c>");
	auto town = level();
	auto field = level();
	{
		CharacterManager manager(nullptr);
		manager.readXML();
		CharacterElement* hero = manager.getPlayerCharacter();
		ASSERT_NE(hero, nullptr);

		manager.placeCharacter(hero, town.get(), 300, 400);
		EXPECT_EQ(hero->getLevel(), town.get());
		EXPECT_EQ(hero->getFunctionalLevel(), town.get());
		EXPECT_TRUE(standsIn(town.get(), CharacterElement::kCharacterLayer, hero));
		for (int layer = 0; layer < 6; ++layer)
			EXPECT_TRUE(movingIn(town.get(), layer).empty()) << layer;
		EXPECT_DOUBLE_EQ(hero->getPos().x, 300);
		EXPECT_DOUBLE_EQ(hero->getPos().y, 400);
		EXPECT_EQ(queuedFor(hero), 1);

		// Within 0.5 of where it stands in the same level: nothing, not even a request.
		hero->setPos(OvGUI::Vector2d(300.4, 400));
		manager.placeCharacter(hero, town.get(), 300, 400);
		EXPECT_EQ(queuedFor(hero), 1);
		EXPECT_DOUBLE_EQ(hero->getPos().x, 300.4);
		// Far in the same level: moved and re-filed, still in layer 6.
		manager.placeCharacter(hero, town.get(), 5000, -2000);
		EXPECT_EQ(queuedFor(hero), 2);
		EXPECT_TRUE(standsIn(town.get(), CharacterElement::kCharacterLayer, hero));
		EXPECT_EQ(hero->getQuadtree()->getRoot(),
			town->getElementEngine()->getLayer(6)->getQuadtree(kIntersectMoving));

		// A point outside the level square (a damaged save) is refused; the character stays
		// where it stood, filed in its layer.
		for (int wild : {40000, -32768, 2147483647}) {
			manager.placeCharacter(hero, town.get(), wild, 7);
			EXPECT_DOUBLE_EQ(hero->getPos().x, 5000) << wild;
			EXPECT_TRUE(standsIn(town.get(), CharacterElement::kCharacterLayer, hero)) << wild;
		}

		// Into another level: out of the first, into layer 6 of the second.
		manager.placeCharacter(hero, field.get(), 10, 20);
		EXPECT_EQ(hero->getLevel(), field.get());
		EXPECT_FALSE(standsIn(town.get(), CharacterElement::kCharacterLayer, hero));
		EXPECT_TRUE(standsIn(field.get(), CharacterElement::kCharacterLayer, hero));
		EXPECT_EQ(town->getElementEngine()->getNumElements(), 0);

		// The queued requests make it idle when it is next updated.
		StateMessages::instance()->processMessages();
		EXPECT_NE(hero->getStateIdle(), nullptr);

		// Out of every level: the manager owns it again.
		manager.placeCharacter(hero, nullptr, 1, 2);
		EXPECT_EQ(hero->getLevel(), nullptr);
		EXPECT_EQ(field->getElementEngine()->getNumElements(), 0);

		// "idler" stands in the field when the session ends.
		manager.placeCharacter(manager.getCharacter("idler"), field.get(), 50, 50);
		manager.placeCharacter(nullptr, field.get(), 0, 0);
	}
	// The manager deleted the hero (in no level) and left the idler to its level, which
	// still holds it (the sanitizer run checks that neither leaks nor goes twice).
	EXPECT_EQ(field->getElementEngine()->getNumElements(), 1);
	StateMessages::deleteInstance();
	field.reset();
}

TEST_F(CharacterManagerTest, ACharacterDeletedByItsLevelLeavesTheRoster)
{
	file("characters.xml", "<c><c name=\"hero\" player=\"true\"/><c name=\"enemy\"/></c>");
	auto town = level();
	CharacterManager manager(nullptr);
	manager.readXML();
	CharacterElement* hero = manager.getCharacter("hero");
	// No script state here: neither runs an AI script.
	hero->setHasAIScript(false);
	manager.getCharacter("enemy")->setHasAIScript(false);
	manager.placeCharacter(hero, town.get(), 0, 0);
	manager.placeCharacter(manager.getCharacter("enemy"), town.get(), 40, 0);
	manager.makeEnemies(hero, manager.getCharacter("enemy"));
	// The hero dies for good: it fades out and the level's delete sweep (every 10 s) takes
	// it; the roster and the enemy forget it.
	StateMessages::instance()->die(hero);
	for (int i = 0; i < 1000 && manager.getCharacter("hero"); ++i) {
		frame(40);
		town->update(false);
	}
	EXPECT_EQ(manager.getCharacter("hero"), nullptr);
	EXPECT_EQ(manager.getPlayerCharacter(), nullptr);
	EXPECT_TRUE(manager.getCharacter("enemy")->getEnemyCharacters().empty());
	EXPECT_EQ(town->getElementEngine()->getNumElements(), 1);
	TileElementDefs::deleteInstance();
}

TEST_F(CharacterManagerTest, ALevelWithoutACharacterLayerLeavesTheCharacterWithTheManager)
{
	file("characters.xml", "<c><c name=\"hero\"/></c>");
	Level bare(&window, nullptr);
	bare.getElementEngine()->addLayer();
	CharacterManager manager(nullptr);
	readWithoutPlayer(manager);
	CharacterElement* hero = manager.getCharacter("hero");
	manager.placeCharacter(hero, &bare, 10, 10);
	EXPECT_EQ(hero->getLevel(), nullptr);
	EXPECT_EQ(bare.getElementEngine()->getNumElements(), 0);
}

TEST_F(CharacterManagerTest, EnsuringAndEnemies)
{
	file("characters.xml", "<c><c name=\"a\"/><c name=\"b\"/></c>");
	auto town = level();
	CharacterManager manager(nullptr);
	readWithoutPlayer(manager);
	CharacterElement* a = manager.getCharacter("a");
	CharacterElement* b = manager.getCharacter("b");
	manager.ensureInLevel(a, town.get(), 100, 100);
	manager.ensureInLevel(a, town.get(), 900, 900);
	EXPECT_DOUBLE_EQ(a->getPos().x, 100);
	// Exactly at the radius it stays; beyond it, it is placed.
	manager.ensureAroundPoint(a, town.get(), 130, 140, 50);
	EXPECT_DOUBLE_EQ(a->getPos().x, 100);
	manager.ensureAroundPoint(a, town.get(), 131, 140, 50);
	EXPECT_DOUBLE_EQ(a->getPos().x, 131);

	manager.makeEnemies(a, b);
	manager.makeEnemies(a, b);
	EXPECT_EQ(a->getEnemyCharacters().size(), 1u);
	EXPECT_TRUE(b->isEnemy(a));
	EXPECT_EQ(a->getNumLiveEnemies(), 1);
	// b stands nowhere: never near.
	EXPECT_FALSE(a->closestEnemyCloserThan(1e6));
	manager.placeCharacter(b, town.get(), 131, 440);
	EXPECT_TRUE(a->closestEnemyCloserThan(300));
	EXPECT_FALSE(a->closestEnemyCloserThan(299));
	EXPECT_TRUE(a->closestEnemyCloserThanDanger());
	manager.placeCharacter(b, town.get(), 131, 441);
	EXPECT_FALSE(a->closestEnemyCloserThanDanger());
	manager.makeNotEnemies(b, a);
	EXPECT_TRUE(a->getEnemyCharacters().empty());
	EXPECT_FALSE(b->isEnemy(a));

	EXPECT_FLOAT_EQ(manager.getRatioHealth("a"), 1.0f);
	EXPECT_FLOAT_EQ(manager.getRatioHealth("zz"), 0.0f);
	manager.placeCharacter(a, nullptr, 0, 0);
	manager.placeCharacter(b, nullptr, 0, 0);
}

} // namespace
