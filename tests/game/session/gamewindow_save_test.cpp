// The progress and persistent-statistics files of a session: their bytes for a small known
// state, a round trip into a fresh session, damaged files (cut short, absurd counts), the
// save position, the pair written whole or not at all, and the two script functions.
#include "game/session/session_testutil.h"
#include "../characters/characters_testutil.h"
#include "toolkit/core/manager_testutil.h"

#include "base/activity.h"
#include "base/byteorder.h"
#include "base/debug.h"
#include "game/characters/charactermanager.h"
#include "game/characters/persistentstats.h"
#include "game/economy/inventory.h"
#include "game/economy/itemtypes.h"
#include "game/economy/lootcalculator.h"
#include "game/levels/loadpositionelement.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementdef.h"
#include "game/objects/clickobjectelementmanager.h"
#include "game/objects/overridesaveposmanager.h"
#include "game/characters/statemessages.h"
#include "game/levels/options.h"
#include "game/screens/profiles.h"
#include "game/session/gamewindow.h"
#include "game/story/bubblemanager.h"
#include "game/story/cheats.h"
#include "game/story/tutorialmanager.h"
#include "game/dresser/randomdresser.h"
#include "game/levels/sessionview.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/wavemakermanager.h"
#include "game/story/mission.h"
#include "game/story/missionmanager.h"
#include "script/script.h"
#include "qmlib/script/script_testutil.h"
#include "support/logexpect.h"
#include "support/sourcedir.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include "app/platform.h"
#include "platform/platformdata.h"
#include "platform/soundmanagerdata.h"
#include "sound/soundmanager.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The parts of a session that the save files touch, put into a game window without init, so
// that the files can be checked without everything a whole session needs.
namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	static void start(GameWindow& g)
	{
		g.initialized = true;
		g.characterManager = std::make_unique<CharacterManager>(&g);
		g.persistentStats = std::make_unique<PersistentStats>();
		g.missionManager = std::make_unique<MissionManager>(&g);
		g.missionManager->readXML();
		g.bubbleManager = std::make_unique<BubbleManager>(&g);
		g.overrideSavePosManager = std::make_unique<OverrideSavePosManager>(&g);
		g.clickObjectElementManager = std::make_unique<ClickObjectElementManager>(&g);
		g.mainInventory = std::make_unique<Inventory>(&g);
		g.gameTime = 0;
		g.playerInDanger = false;
	}
	// The level is filed under its file name.
	static void addLevel(GameWindow& g, std::unique_ptr<Level> level)
	{
		str name = level->getFilename();
		g.levels[name] = std::move(level);
	}
	// In the order the session ends: the characters go before the levels they stand in.
	static void stop(GameWindow& g)
	{
		g.characterManager.reset();
		g.persistentStats.reset();
		g.missionManager.reset();
		g.bubbleManager.reset();
		g.overrideSavePosManager.reset();
		g.clickObjectElementManager.reset();
		g.mainInventory.reset();
		g.levels.clear();
		g.initialized = false;
	}
	static void setGameTime(GameWindow& g, double t) { g.gameTime = t; }
	static void setSaveDocumentLimit(GameWindow& g, uint32_t n) { g.saveDocumentLimit = n; }
	static void setInDanger(GameWindow& g, bool danger) { g.playerInDanger = danger; }
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace {

using Bytes = std::string;

Bytes Int(int32_t v)
{
	Bytes out;
	AppendLE32(out, uint32_t(v));
	return out;
}
Bytes Bool(bool v)
{
	return Int(v ? 1 : 0);
}
Bytes Double(double v)
{
	uint64_t bits;
	std::memcpy(&bits, &v, 8);
	Bytes out;
	AppendLE64(out, bits);
	return out;
}
Bytes String(std::string const& s)
{
	return Int(int32_t(s.size() + 1)) + s + Bytes(1, '\0');
}

char const kMissions[] = R"(<missions>
  <mission name="beta"/>
  <mission name="alpha" autosave="false"/>
</missions>)";

char const kItemTypes[] = R"(<itemtypes>
  <itemtype name="ointment" value="20" maxstackable="10"/>
</itemtypes>)";

// The id the session gives "france" (any id works as long as both sessions agree).
constexpr int kFranceId = 4242;
// A load position of france and the point near it where the player stands.
constexpr double kLoadX = 1000, kLoadY = 1000;
constexpr double kPlayerX = 1100, kPlayerY = 1000;

class SaveTest : public chartest::CharactersTest {
protected:
	void SetUp() override
	{
		chartest::CharactersTest::SetUp();
		scripts("-- nothing\n");
		strings({{"lever_text", "Pull"}});
		file("missions.xml", kMissions);
		file("itemtypes.xml", kItemTypes);
		OvGUI::Pathnames::instance()->setLevels("user:levels/");
		kind = std::make_unique<ClickObjectElementDef>();
		OvGUI::XmlElement xml("clickobjectdef");
		xml.setAttribute("name", "lever");
		xml.setAttribute("rememberstate", "true");
		kind->readXML(xml);
		ASSERT_TRUE(kind->getRememberState());
		ScriptManager::instance();
	}
	void TearDown() override
	{
		end();
		game.reset();
		LootCalculator::deleteInstance();
		ItemTypes::deleteInstance();
		Profiles::deleteInstance();
		Options::deleteInstance();
		// Tables read from this test's files, which a later test must not find.
		Level::deleteDefinitionTables();
		OvGUI::AnimationDefs::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		chartest::CharactersTest::TearDown();
	}

	// A fresh session: france (a load position at (1000, 1000) and one far away), tarbesinn
	// (none), one remembering click object in france and the player at (1100, 1000).
	void begin()
	{
		end();
		game = std::make_unique<GameWindow>();
		GameWindowTestAccess::start(*game);
		auto france = makeLevel("france", {{kLoadX, kLoadY}, {9000, 9000}});
		france->setLevelID(kFranceId);
		GameWindowTestAccess::addLevel(*game, std::move(france));
		GameWindowTestAccess::addLevel(*game, makeLevel("tarbesinn", {}));
		lever = std::make_unique<ClickObjectElement>(kind.get(), game.get());
		lever->setIdWithinLevel(3);
		lever->setLevel(game->getLevel("france"));
		lever->setTileState(1);
		game->getClickObjectElementManager()->addClickObject(lever.get());
		auto* player = new CharacterElement(game.get());
		player->setName("player");
		CharacterManager* characters = game->getCharacterManager();
		characters->addCharacter(player);
		characters->setPlayerCharacter(player);
		characters->placeCharacter(player, game->getLevel("france"), int(kPlayerX), int(kPlayerY));
	}
	void end()
	{
		if (game && game->isInitialized())
			GameWindowTestAccess::stop(*game);
		lever.reset();
		// As the end of a session: no request outlives the characters it names.
		StateMessages::deleteInstance();
	}

	std::unique_ptr<Level> makeLevel(char const* name, std::vector<OvGUI::Vector2d> loadPositions)
	{
		auto l = level();
		for (OvGUI::Vector2d p : loadPositions) {
			auto* position = new LoadPositionElement();
			position->setPos(p);
			l->getElementEngine()->getLoadPositionQuadtree()->addElement(position);
		}
		// Saving gives the level its file name.
		EXPECT_TRUE(l->save(name));
		return l;
	}

	// The known state: beta active and twice died in, 250 francs and 3 ointments, the lever
	// in state 2 and resetting at 77.5 s, a script variable of each kind, 1234.5 s of game
	// time, 321 experience points, a stats record, 4 click tutorials and a loot countdown.
	void makeKnownState()
	{
		MissionManager* missions = game->getMissionManager();
		missions->activateMission("beta");
		missions->addActiveDiedDuringMission();
		missions->addActiveDiedDuringMission();
		Inventory* inventory = game->getMainInventory();
		inventory->addMoney(250);
		inventory->setInventoryItem(ItemTypes::instance()->getItemTypeFromString("ointment"), 3);
		lever->setTileState(2);
		lever->setHighlightable(false);
		lever->setResetting(true);
		lever->setResetAtTime(77.5);
		ScriptManager* vars = ScriptManager::instance();
		vars->setLuaBooleanVariable("metaldricactivated", true);
		vars->setLuaIntVariable("lapsehits", 7);
		vars->setLuaFloatVariable("notfollowtime", 2.5f);
		vars->setLuaStringVariable("lastinn", "tarbes");
		GameWindowTestAccess::setGameTime(*game, 1234.5);
		ExperienceSystem::instance()->addExperience(321.0);
		CharacterElement stats(nullptr);
		stats.setName("guard");
		stats.setMeleeAttack(11);
		game->getPersistentStats()->saveStats(&stats);
		game->getBubbleManager()->setNumClickTutBubbles(4);
		LootCalculator::instance()->setCountdown(LootCalculator::kChest, 17);
	}

	// The state of a fresh process: the singletons that outlive a session are made anew.
	void forgetSingletons()
	{
		ScriptManager::deleteInstance();
		ExperienceSystem::deleteInstance();
		LootCalculator::deleteInstance();
		StateMessages::deleteInstance();
		ScriptManager::instance();
	}

	std::string userFile(std::string const& name) { return Disk("user/" + name); }
	CharacterElement* player() { return game->getPlayerCharacter(); }

	// The progress binary of the known state, by hand: the header, then missions (count,
	// no target, per mission in name order), inventory (money, one stack), click objects.
	static Bytes knownProgressBinary()
	{
		return Int(0) + Double(kLoadX) + Double(kLoadY) + String("france")
		     + Int(2) + Bool(false) + String("alpha") + Bool(false) + Bool(false)
		     + String("beta") + Bool(true) + Bool(false)
		     + Int(250) + Int(1) + Int(0) + Int(0) + String("ointment") + Int(3) + Bool(false)
		     + Int(1) + Int(kFranceId) + Int(3) + Int(2) + Bool(false) + Bool(true) + Double(77.5);
	}
	static Bytes knownStatsBinary()
	{
		return Int(0) + Double(1234.5) + Int(2) + String("alpha") + Int(0) + String("beta")
		     + Int(2);
	}

	std::unique_ptr<ClickObjectElementDef> kind;
	std::unique_ptr<GameWindow> game;
	std::unique_ptr<ClickObjectElement> lever;
};

TEST_F(SaveTest, TheBinariesOfAKnownStateAreByteForByteTheirLayout)
{
	begin();
	makeKnownState();
	game->saveProgress("knownpr");
	game->savePersistentStats("knownpe");
	EXPECT_EQ(userFile("knownpr.bin"), knownProgressBinary());
	EXPECT_EQ(userFile("knownpe.bin"), knownStatsBinary());
	// The XML halves hold their three records in order.
	OvGUI::XmlDocument progress("user:knownpr.xml", false);
	ASSERT_TRUE(progress.isLoadOkay());
	OvGUI::XmlElement root = progress.getRoot();
	EXPECT_EQ(root.getName(), str("progress"));
	std::vector<std::string> children;
	for (OvGUI::XmlElement c = root.iterateChildren(); c.isValid(); c = root.iterateChildren())
		children.push_back(c.getName().c_str());
	EXPECT_EQ(children, (std::vector<std::string>{"lootcalculator", "vehicleownership", "savevars"}));
	OvGUI::XmlDocument stats("user:knownpe.xml", false);
	ASSERT_TRUE(stats.isLoadOkay());
	root = stats.getRoot();
	EXPECT_EQ(root.getName(), str("persistentstats"));
	children.clear();
	for (OvGUI::XmlElement c = root.iterateChildren(); c.isValid(); c = root.iterateChildren())
		children.push_back(c.getName().c_str());
	EXPECT_EQ(children, (std::vector<std::string>{"persistentstats", "experience", "bubblemanager"}));
	// Nothing is left beside the files.
	EXPECT_EQ(Entries("user"), (std::vector<std::string>{"knownpe.bin", "knownpe.xml",
		"knownpr.bin", "knownpr.xml", "levels"}));
}

TEST_F(SaveTest, AFreshSessionLoadsBackWhatWasSaved)
{
	begin();
	makeKnownState();
	// The player walks off; the save keeps the load position near where it stood.
	game->saveProgress("roundpr");
	game->savePersistentStats("roundpe");

	end();
	forgetSingletons();
	begin();
	ASSERT_EQ(game->getMainInventory()->getMoney(), 0);
	game->getCharacterManager()->placeCharacter(player(), game->getLevel("tarbesinn"), 5, 5);
	game->loadProgress("roundpr", false);
	// A full path is a developer's tool: refused without the developer switch.
	game->loadPersistentStats("user:roundpe", true);
	EXPECT_EQ(game->getGameTime(), 0.0);
	{
		TScopedSetting developer(TPlatform::kCheatMode, "1");
		game->loadPersistentStats("user:roundpe", true);
	}

	EXPECT_EQ(player()->getLevel(), game->getLevel("france"));
	EXPECT_EQ(player()->getPos().x, kLoadX);
	EXPECT_EQ(player()->getPos().y, kLoadY);
	MissionManager* missions = game->getMissionManager();
	EXPECT_TRUE(missions->isMissionActive("beta"));
	EXPECT_FALSE(missions->isMissionActive("alpha"));
	EXPECT_EQ(missions->getMission("beta")->getDiedDuringMission(), 2);
	Inventory* inventory = game->getMainInventory();
	EXPECT_EQ(inventory->getMoney(), 250);
	EXPECT_EQ(inventory->numOfItemType("ointment"), 3);
	EXPECT_EQ(lever->getTileState(), 2);
	EXPECT_FALSE(lever->getHighlightableValue());
	EXPECT_TRUE(lever->getResetting());
	EXPECT_EQ(lever->getResetAtTime(), 77.5);
	ScriptManager* vars = ScriptManager::instance();
	EXPECT_TRUE(vars->getLuaBooleanVariable("metaldricactivated"));
	EXPECT_EQ(vars->getLuaIntVariable("lapsehits"), 7);
	EXPECT_EQ(vars->getLuaFloatVariable("notfollowtime"), 2.5f);
	EXPECT_EQ(vars->getLuaStringVariable("lastinn"), str("tarbes"));
	EXPECT_EQ(game->getGameTime(), 1234.5);
	EXPECT_EQ(ExperienceSystem::instance()->getPlayerExperience(), 321.0);
	EXPECT_EQ(ExperienceSystem::instance()->getPlayerLevel(), 1);
	ASSERT_TRUE(game->getPersistentStats()->exists("guard"));
	EXPECT_EQ(game->getPersistentStats()->getRecords().at("guard").melee, 11);
	EXPECT_EQ(game->getBubbleManager()->getNumClickTutBubbles(), 4);
	EXPECT_EQ(LootCalculator::instance()->getCountdown(LootCalculator::kChest), 17);

	// Saved again, the files are the same.
	std::string firstProgress = userFile("roundpr.bin");
	game->saveProgress("againpr");
	game->savePersistentStats("againpe");
	EXPECT_EQ(userFile("againpr.bin"), firstProgress);
	EXPECT_EQ(userFile("againpe.bin"), userFile("roundpe.bin"));
	EXPECT_EQ(userFile("againpr.xml"), userFile("roundpr.xml"));
	EXPECT_EQ(userFile("againpe.xml"), userFile("roundpe.xml"));
}

TEST_F(SaveTest, ASaveLevelThatIsNotLoadedPutsThePlayerAtTheFallback)
{
	begin();
	Bytes file = Int(0) + Double(10) + Double(20) + String("atlantis") + Int(0) + Bool(false)
	           + Int(0) + Int(0) + Int(0);
	Put("user/lost.bin", file);
	game->loadProgressBinary("user:lost.bin");
	EXPECT_EQ(player()->getLevel(), game->getLevel("france"));
	EXPECT_EQ(player()->getPos().x, GameWindow::kFallbackSaveX);
	EXPECT_EQ(player()->getPos().y, GameWindow::kFallbackSaveY);
}

TEST_F(SaveTest, APositionOutsideTheLevelPutsThePlayerAtTheFallback)
{
	// A level would refuse the point and keep the player wherever it stood.
	struct Case {
		char const* what;
		double x, y;
	} const cases[] = {
		{"far south", 10, 1e308},
		{"past the east edge", 40000, 20},
		{"on the west edge", -32768, 20},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		begin();
		Put("user/far.bin", Int(0) + Double(c.x) + Double(c.y) + String("france") + Int(0) +
				Bool(false) + Int(0) + Int(0) + Int(0));
		game->loadProgressBinary("user:far.bin");
		EXPECT_EQ(player()->getLevel(), game->getLevel("france"));
		EXPECT_EQ(player()->getPos().x, GameWindow::kFallbackSaveX);
		EXPECT_EQ(player()->getPos().y, GameWindow::kFallbackSaveY);
	}
}

TEST_F(SaveTest, AProgressFileCutShortIsReportedOnceAndKeepsOnlyTheRecordsBeforeTheCut)
{
	Bytes whole = knownProgressBinary();
	size_t const header = 4 + 8 + 8 + String("france").size();
	size_t const missions = header + 8 + String("alpha").size() + 8 + String("beta").size() + 8;
	size_t const inventory = missions + 16 + String("ointment").size() + 8;
	struct Cut {
		char const* where;
		size_t length;
	} const cuts[] = {
		{"empty", 0},
		{"in the version", 2},
		{"in x", 9},
		{"in the level name", header - 3},
		{"in the missions", header + 10},
		{"in the inventory", missions + 6},
		{"in the click objects", inventory + 10},
		{"one byte short", whole.size() - 1},
	};
	for (Cut const& cut : cuts) {
		SCOPED_TRACE(cut.where);
		begin();
		Put("user/cut.bin", whole.substr(0, cut.length));
		TExpectLogErrors reported("cut.bin", 1);
		game->loadProgressBinary("user:cut.bin");
		// Without a whole header the player stays where it was.
		EXPECT_EQ(player()->getPos().x, cut.length >= header ? kLoadX : kPlayerX);
		EXPECT_EQ(game->getMissionManager()->isMissionActive("beta"), cut.length >= missions);
		EXPECT_EQ(game->getMainInventory()->numOfItemType("ointment"), cut.length >= inventory ? 3 : 0);
		EXPECT_EQ(lever->getTileState(), 1);
	}
	// The whole file loads without a word.
	begin();
	Put("user/cut.bin", whole);
	game->loadProgressBinary("user:cut.bin");
	EXPECT_TRUE(game->getMissionManager()->isMissionActive("beta"));
	EXPECT_EQ(lever->getTileState(), 2);
}

TEST_F(SaveTest, AStatisticsFileCutShortIsReportedOnce)
{
	Bytes whole = knownStatsBinary();
	struct Cut {
		char const* where;
		size_t length;
		double gameTime; // what the session's clock shows afterwards
	} const cuts[] = {
		{"empty", 0, 0},
		{"in the game time", 7, 0},
		{"in the mission count", 14, 1234.5},
		{"one byte short", whole.size() - 1, 1234.5},
	};
	for (Cut const& cut : cuts) {
		SCOPED_TRACE(cut.where);
		begin();
		Put("user/cutpe.bin", whole.substr(0, cut.length));
		TExpectLogErrors reported("cutpe.bin", 1);
		game->loadPersistentStatsBinary("user:cutpe.bin");
		EXPECT_EQ(game->getGameTime(), cut.gameTime);
		EXPECT_EQ(game->getMissionManager()->getMission("beta")->getDiedDuringMission(), 0);
	}
}

TEST_F(SaveTest, AbsurdCountsAndNumbersAreReportedOnceWithoutAllocatingThem)
{
	Bytes const header = Int(0) + Double(10) + Double(20) + String("france");
	Bytes const noMissions = Int(0) + Bool(false);
	Bytes const noInventory = Int(0) + Int(0);
	struct Case {
		char const* what;
		Bytes file;
	} const cases[] = {
		{"a level name of 2 GB", Int(0) + Double(10) + Double(20) + Int(0x7fffffff) + "fr"},
		{"an x that is not a number", Int(0) + Double(std::nan("")) + Double(20) + String("france")},
		{"2 billion missions", header + Int(0x7fffffff) + Bool(false) + String("beta")},
		{"a negative mission count", header + Int(-5) + Bool(false)},
		{"a target name of 2 GB", header + Int(1) + Bool(true) + Int(0x7ffffff0)},
		{"2 billion stacks", header + noMissions + Int(5) + Int(0x7fffffff) + Int(0) + Int(0)},
		{"2 billion click objects", header + noMissions + noInventory + Int(0x7fffffff) + Int(1)},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		begin();
		Put("user/absurd.bin", c.file);
		TExpectLogErrors reported("absurd.bin", 1);
		game->loadProgressBinary("user:absurd.bin");
		EXPECT_EQ(lever->getTileState(), 1);
	}
	begin();
	Put("user/absurdpe.bin", Int(0) + Double(HUGE_VAL) + Int(0));
	TExpectLogErrors reported("absurdpe.bin", 1);
	game->loadPersistentStatsBinary("user:absurdpe.bin");
	EXPECT_EQ(game->getGameTime(), 0);
}

TEST_F(SaveTest, TheSavePositionIsTheOverrideOrTheNearLoadPositionOrTheFallback)
{
	struct Case {
		char const* what;
		char const* level; // where the player stands; null: in no level
		double x, y;
		bool player;
		char const* savedLevel;
		double savedX, savedY;
	} const cases[] = {
		{"near a load position", "france", kPlayerX, kPlayerY, true, "france", kLoadX, kLoadY},
		{"at 1990 from it", "france", kLoadX + 1990, kLoadY, true, "france", kLoadX, kLoadY},
		{"the nearer of two", "france", 8000, 8500, true, "france", 9000, 9000},
		{"in an override area of another level", "france", 500, 500, true, "tarbesinn", 77, 88},
		{"an override naming no level is passed over", "france", 2000, 500, true, "france", kLoadX,
			kLoadY},
		{"at 2100 from any", "france", kLoadX + 2100, kLoadY, true, "france", 1751, 2839},
		{"in a level without load positions", "tarbesinn", 100, 100, true, "france", 1751, 2839},
		{"in no level", nullptr, 100, 100, true, "france", 1751, 2839},
		{"no player", "france", kPlayerX, kPlayerY, false, "france", 1751, 2839},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		begin();
		OverrideSavePosManager* overrides = game->getOverrideSavePosManager();
		Level* france = game->getLevel("france");
		auto area = [](double x1, double y1, double x2, double y2) {
			auto* polygon = new OvGUI::ConvexPolygon();
			polygon->createRect(x1, y1, x2, y2);
			return polygon;
		};
		// Both areas also cover the load position nearest to them.
		int toInn = overrides->createOverrideSavePos(game->getLevel("tarbesinn"), 77, 88);
		overrides->getOverrideSavePos(toInn)->addConvexPolygon(france, area(400, 400, 1050, 1050));
		int toNowhere = overrides->createOverrideSavePos(nullptr, 5, 5);
		overrides->getOverrideSavePos(toNowhere)->addConvexPolygon(france, area(1900, 400, 2100, 600));
		CharacterManager* characters = game->getCharacterManager();
		Level* at = c.level ? game->getLevel(c.level) : nullptr;
		characters->placeCharacter(player(), at, int(c.x), int(c.y));
		if (!c.player)
			characters->setPlayerCharacter(nullptr);
		str level;
		OvGUI::Vector2d position(-1, -1);
		game->getSavePos(level, position);
		EXPECT_EQ(level, str(c.savedLevel));
		EXPECT_EQ(position.x, c.savedX);
		EXPECT_EQ(position.y, c.savedY);
		if (!c.player) {
			CharacterElement* kept = characters->getCharacter("player");
			characters->setPlayerCharacter(kept);
		}
	}
}

TEST_F(SaveTest, APairIsReplacedWholeOrNotAtAll)
{
	// What stands in the way of one step of the save.
	struct Case {
		char const* what;
		char const* blocked; // a folder of this name, below the user folder
		char const* reported;
	} const cases[] = {
		{"the XML half cannot be written", "pairpr.xml.pending", "could not be written"},
		{"the binary half cannot be written", "pairpr.bin.pending", "could not be written"},
		{"the XML file cannot be replaced", "pairpr.xml", "could not be replaced"},
		{"the binary file cannot be replaced", "pairpr.bin", "could not be replaced"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		begin();
		for (std::string const& name : Entries("user")) {
			if (name.find("pairpr") == 0)
				std::filesystem::remove_all(std::filesystem::path("user") / name);
		}
		std::filesystem::create_directory(std::filesystem::path("user") / c.blocked);
		if (!OnDisk("user/pairpr.xml"))
			Put("user/pairpr.xml", "old xml");
		if (!OnDisk("user/pairpr.bin"))
			Put("user/pairpr.bin", "old bin");
		makeKnownState();
		{
			TExpectLogErrors reported(c.reported, 1);
			game->saveProgress("pairpr");
		}
		if (std::string(c.blocked) != "pairpr.xml")
			EXPECT_EQ(userFile("pairpr.xml"), "old xml");
		if (std::string(c.blocked) != "pairpr.bin")
			EXPECT_EQ(userFile("pairpr.bin"), "old bin");
		// No half-written file is left behind.
		for (std::string const& name : Entries("user")) {
			EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
			if (name != c.blocked)
				EXPECT_EQ(name.find(".pending"), std::string::npos) << name;
		}
		// Once the way is clear the pair is saved.
		std::filesystem::remove_all(std::filesystem::path("user") / c.blocked);
		game->saveProgress("pairpr");
		EXPECT_EQ(userFile("pairpr.bin"), knownProgressBinary());
	}
}

// A file larger than the bound of its reader, or a disk that takes no more, never replaces
// the last whole pair: the save fails in one line naming the pair and why, said once until a
// save of the pair succeeds, and nothing is left half written. Once the cause is gone, the
// pair is saved and loads back.
TEST_F(SaveTest, ASaveThatCannotBeWrittenWholeKeepsThePreviousPairInOneLine)
{
	// The known state's files are below this bound, and with the kept letter above it.
	constexpr uint32_t kBound = 1200;
	std::string const kept(1000, 'k');
	// While a cause lives, the next save fails.
	struct Cause {
		virtual ~Cause() = default;
	};
	// The XML half would pass what its reader takes (a smaller bound than the real one, so
	// that the test needs no gigabytes).
	struct DocumentLimit : Cause {
		GameWindow& game;
		explicit DocumentLimit(GameWindow& g) : game(g)
		{
			GameWindowTestAccess::setSaveDocumentLimit(g, kBound);
		}
		~DocumentLimit() override
		{
			GameWindowTestAccess::setSaveDocumentLimit(game, GameWindow::kMaxSaveDocumentBytes);
		}
	};
	// The disk takes no more than the bound of a file (as a full one would stop a write).
	struct FileSizeLimit : Cause {
		rlimit before{};
		void (*handler)(int) = nullptr;
		FileSizeLimit()
		{
			getrlimit(RLIMIT_FSIZE, &before);
			handler = signal(SIGXFSZ, SIG_IGN);
			rlimit small = before;
			small.rlim_cur = kBound;
			setrlimit(RLIMIT_FSIZE, &small);
		}
		~FileSizeLimit() override
		{
			setrlimit(RLIMIT_FSIZE, &before);
			signal(SIGXFSZ, handler);
		}
	};
	struct Case {
		char const* what;
		std::function<std::unique_ptr<Cause>(GameWindow&)> make;
	} const cases[] = {
		{"the XML half passes its reader's bound",
			[](GameWindow& g) { return std::make_unique<DocumentLimit>(g); }},
		{"the disk takes no more of a file",
			[](GameWindow&) { return std::make_unique<FileSizeLimit>(); }},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		end();
		forgetSingletons();
		begin();
		makeKnownState();
		game->saveProgress("bigpr");
		std::string const xml = userFile("bigpr.xml");
		std::string const bin = userFile("bigpr.bin");
		ASSERT_LT(xml.size(), kBound);
		ScriptManager::instance()->setLuaStringVariable("letter", kept.c_str());
		{
			std::unique_ptr<Cause> cause = c.make(*game);
			for (int attempt = 0; attempt < 3; ++attempt) {
				TExpectLogErrors failed("GameWindow: the progress files user:bigpr could not be "
										"written (File too large); the previous ones are kept",
					attempt == 0 ? 1 : 0);
				game->saveProgress("bigpr");
			}
		}
		EXPECT_EQ(userFile("bigpr.xml"), xml);
		EXPECT_EQ(userFile("bigpr.bin"), bin);
		for (std::string const& name : Entries("user"))
			EXPECT_TRUE(name == "levels" || name == "bigpr.xml" || name == "bigpr.bin") << name;

		game->saveProgress("bigpr");
		end();
		forgetSingletons();
		begin();
		game->loadProgress("bigpr", false);
		EXPECT_EQ(ScriptManager::instance()->getLuaStringVariable("letter"), str(kept.c_str()));
		std::filesystem::remove("user/bigpr.xml");
		std::filesystem::remove("user/bigpr.bin");
	}
}

// Something other than a file in the place of a saved file (a link to itself, out of the
// folder or to nothing, a FIFO) stops the save as a folder there does: the pair on disk, and
// whatever a link leads to, stay as they were. A story that saves every frame hears of it in
// one line naming the pair and what stands in the way, even while another pair is saved
// between, until a save of that pair succeeds again; the file layer adds no line of its own.
TEST_F(SaveTest, SomethingElseInASavedFilesPlaceIsToldOnceForWhatItIs)
{
	namespace fs = std::filesystem;
	Put("outside.xml", "outside");
	struct Case {
		char const* what;
		std::function<void()> place; // puts it in the place of user/linkpr.xml
		char const* why;
	} const cases[] = {
		{"a link to itself", [] { fs::create_symlink("linkpr.xml", "user/linkpr.xml"); },
			"Too many levels of symbolic links"},
		{"a link out of the folder",
			[this] { fs::create_symlink(mRoot / "outside.xml", "user/linkpr.xml"); },
			"a link leads outside its folder"},
		{"a link to nothing", [] { fs::create_symlink("nothing.xml", "user/linkpr.xml"); },
			"a link leads to nothing"},
		{"a FIFO", [] { ASSERT_EQ(mkfifo("user/linkpr.xml", 0600), 0); }, "not a regular file"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		begin();
		makeKnownState();
		for (std::string const& name : Entries("user"))
			if (name.find("linkpr") == 0)
				fs::remove(fs::path("user") / name);
		Put("user/linkpr.bin", "old bin");
		c.place();
		std::string const line = std::string("GameWindow: the progress files user:linkpr could "
			"not be replaced (") + c.why + "); the previous ones are kept";
		std::vector<std::string> lines;
		SetDbgSink([&](EDbgLevel, char const* text) { lines.push_back(text); });
		{
			TExpectLogErrors told(line, 1);
			for (int frame = 0; frame < 3; ++frame) {
				game->saveProgress("linkpr");
				game->saveProgress("otherpr");
			}
		}
		SetDbgSink(nullptr);
		EXPECT_EQ(lines, std::vector<std::string>{line});
		EXPECT_EQ(userFile("linkpr.bin"), "old bin");
		EXPECT_EQ(Disk("outside.xml"), "outside");
		EXPECT_TRUE(OnDisk("user/linkpr.xml"));
		for (std::string const& name : Entries("user"))
			EXPECT_TRUE(name.find(".pending") == std::string::npos &&
				name.find(".tmp") == std::string::npos) << name;

		// Once the pair is saved, the same failure is news again.
		fs::remove("user/linkpr.xml");
		game->saveProgress("linkpr");
		EXPECT_EQ(userFile("linkpr.bin"), knownProgressBinary());
		fs::remove("user/linkpr.xml");
		c.place();
		TExpectLogErrors again(line, 1);
		game->saveProgress("linkpr");
	}
}

// All that the scripts may keep, of the bytes that the XML writer makes longest, is saved
// and loads back whole: the real bounds of the kept values, the writer and the reader agree.
TEST_F(SaveTest, ASaveOfAllThatTheScriptsMayKeepLoadsBack)
{
	begin();
	ScriptManager* vars = ScriptManager::instance();
	// Four strings that fill the bound to its last byte; each byte is written as six.
	std::string const name = "s0";
	uint64_t const each = ScriptManager::kMaxKeptBytes / 4;
	ASSERT_EQ(each * 4, ScriptManager::kMaxKeptBytes);
	std::string value;
	for (uint64_t i = 0; i + name.size() + ScriptManager::kKeptVariableBytes < each; ++i)
		value += "\"'\xFF"[i % 3];
	for (char n = '0'; n < '4'; ++n) {
		vars->setLuaStringVariable(str((std::string("s") + n).c_str()), str(value.c_str()));
	}
	ASSERT_EQ(vars->getKeptBytes(), ScriptManager::kMaxKeptBytes);
	{
		TExpectLogErrors full("setStringVar(\"one\") refused", 1);
		vars->setLuaStringVariable("one", "x");
	}
	game->saveProgress("allpr");
	EXPECT_GT(userFile("allpr.xml").size(), 6 * ScriptManager::kMaxKeptBytes - (1u << 20));

	end();
	forgetSingletons();
	begin();
	game->loadProgress("allpr", false);
	vars = ScriptManager::instance();
	EXPECT_EQ(vars->getKeptBytes(), ScriptManager::kMaxKeptBytes);
	for (char n = '0'; n < '4'; ++n)
		EXPECT_TRUE(vars->getLuaStringVariable(str((std::string("s") + n).c_str())) ==
			str(value.c_str())) << n;
}

// While the program reads or writes a player's files or a level's, what it is busy with names
// them, so that a close it cannot answer meanwhile is told what held it.
TEST_F(SaveTest, LoadsAndSavesNameWhatTheProgramIsBusyWith)
{
	begin();
	Put("user/busypr.xml", "<progress/>");
	Put("user/busypr.bin", "cut");
	Put("user/busype.xml", "<persistentstats/>");
	Put("user/busype.bin", "cut");
	std::filesystem::create_directory("user/busypr.xml.pending");
	struct Case {
		char const* what;
		std::function<void()> run;
		char const* line;     // a line written meanwhile
		char const* activity; // what the program was busy with then
	} const cases[] = {
		{"loading the progress", [&] { game->loadProgress("busypr", false); },
			"the progress file user:busypr.bin is damaged", "loading the progress user:busypr"},
		{"loading the statistics", [&] { game->loadPersistentStats("busype", false); },
			"the statistics file user:busype.bin is damaged", "loading the statistics user:busype"},
		{"saving the progress", [&] { game->saveProgress("busypr"); },
			"the progress files user:busypr could not be written",
			"saving the progress user:busypr"},
		{"loading a level", [&] { level()->load(false, "nolevel"); },
			"Level could not be read: user:levels/nolevel.bin", "loading the level nolevel"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::string during;
		SetDbgSink([&](EDbgLevel, char const* line) {
			if (std::string(line).find(c.line) != std::string::npos)
				during = TActivity::Current();
		});
		{
			TExpectLogErrors told("", TExpectLogErrors::kOneOrMore);
			c.run();
		}
		SetDbgSink(nullptr);
		EXPECT_EQ(during, c.activity);
		EXPECT_EQ(TActivity::Current(), "") << "the scope has ended";
	}
}

// While the player folder is held open, a pair is saved into it wherever it has been moved,
// never into another folder at its path (another game's, or a backup copied back), and loads
// back from it; once it is removed, a save fails in one line saying so, said once, and the
// folder at the path is left as it was.
TEST_F(SaveTest, APairIsSavedOnlyIntoTheFolderHeld)
{
	namespace fs = std::filesystem;
	struct THeld {
		int descriptor = open("user", O_PATH | O_DIRECTORY | O_CLOEXEC);
		~THeld()
		{
			TFile::HoldUserFolder(str(), -1);
			close(descriptor);
		}
	} const held;
	ASSERT_TRUE(TFile::HoldUserFolder(TFile::mUserDir, held.descriptor));
	begin();
	makeKnownState();
	game->saveProgress("heldpr");
	fs::rename("user", "moved");
	Put("user/heldpr.xml", "another game's xml");
	Put("user/heldpr.bin", "another game's bin");
	game->getMainInventory()->addMoney(5);
	game->saveProgress("heldpr");
	EXPECT_EQ(Disk("moved/heldpr.bin").substr(0, 4), Int(0));
	begin();
	game->loadProgress("heldpr", false);
	EXPECT_EQ(game->getMainInventory()->getMoney(), 255);

	fs::remove_all("moved");
	{
		TExpectLogErrors told("GameWindow: the progress files user:heldpr could not be written "
							  "(the user folder was removed while the program ran); the "
							  "previous ones are kept",
			1);
		game->saveProgress("heldpr");
		game->saveProgress("heldpr");
	}
	EXPECT_EQ(Entries("user"), (std::vector<std::string>{"heldpr.bin", "heldpr.xml"}));
	EXPECT_EQ(userFile("heldpr.xml"), "another game's xml");
	EXPECT_EQ(userFile("heldpr.bin"), "another game's bin");
}

// A save cut short between its steps is finished (both halves were written whole) or undone
// (a failed save was removing its files) before the pair is read again, so the game never
// reads a new half beside an old one.
TEST_F(SaveTest, ASaveCutShortIsFinishedOrUndoneWhenThePairIsNextLoaded)
{
	struct Case {
		char const* what;
		bool xmlMoved;   // the new XML half is already in place
		bool xmlPending; // left as "cutpr.xml.pending"
		bool binPending; // left as "cutpr.bin.pending"
		bool newPair;    // the pair read is the new one
	} const cases[] = {
		{"cut before either half moved", false, true, true, true},
		{"cut between the two moves", true, false, true, true},
		{"cut while a failed save removed its files", false, true, false, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		begin();
		makeKnownState();
		game->saveProgress("cutpr");
		std::string const newXml = userFile("cutpr.xml");
		std::string const newBin = userFile("cutpr.bin");
		// The pair on disk before that save: a fresh session's, without the money.
		begin();
		game->saveProgress("cutpr");
		std::string const oldXml = userFile("cutpr.xml");
		std::string const oldBin = userFile("cutpr.bin");
		ASSERT_NE(oldBin, newBin);
		if (c.xmlMoved)
			Put("user/cutpr.xml", newXml);
		if (c.xmlPending)
			Put("user/cutpr.xml.pending", newXml);
		if (c.binPending)
			Put("user/cutpr.bin.pending", newBin);

		game->loadProgress("cutpr", false);
		EXPECT_EQ(userFile("cutpr.xml"), c.newPair ? newXml : oldXml);
		EXPECT_EQ(userFile("cutpr.bin"), c.newPair ? newBin : oldBin);
		EXPECT_EQ(game->getMainInventory()->getMoney(), c.newPair ? 250 : 0);
		for (std::string const& name : Entries("user"))
			EXPECT_EQ(name.find(".pending"), std::string::npos) << name;
	}
}

// A save killed in the middle of writing a file leaves that write's temporary beside it; the
// next load of the pair removes those of the pair, whatever else it finds, and nothing else.
TEST_F(SaveTest, TemporariesLeftByASaveCutShortGoWhenThePairIsNextLoaded)
{
	struct Case {
		char const* name;
		bool removed;
	} const cases[] = {
		{"cutpr.xml.pending.Ab3dE9.tmp", true},
		{"cutpr.bin.pending.zz9911.tmp", true},
		{"cutpr.xml.q1W2e3.tmp", true},
		{"cutpr.bin.000000.tmp", true},
		{"otherpr.xml.pending.abcdef.tmp", false}, // another pair's
		{"cutprx.bin.pending.abcdef.tmp", false},
		{"cutpr.xml.pending.abcde.tmp", false},    // not six characters
		{"cutpr.xml.pending.abcdefg.tmp", false},
		{"cutpr.xml.pending.ab-def.tmp", false},
		{"cutpr.xml.pending.abcdef.tmp.keep", false},
		{"cutpr.txt.pending.abcdef.tmp", false},
	};
	begin();
	makeKnownState();
	game->saveProgress("cutpr");
	std::string const saved = userFile("cutpr.bin");
	for (Case const& c : cases)
		Put(std::string("user/") + c.name, "half a file");
	// A folder of such a name is nobody's temporary.
	std::filesystem::create_directory("user/cutpr.bin.pending.folder.tmp");

	begin();
	game->loadProgress("cutpr", false);
	EXPECT_EQ(game->getMainInventory()->getMoney(), 250);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(OnDisk(std::string("user/") + c.name), !c.removed);
	}
	EXPECT_TRUE(std::filesystem::is_directory("user/cutpr.bin.pending.folder.tmp"));
	EXPECT_EQ(userFile("cutpr.bin"), saved);
}

TEST_F(SaveTest, ScriptsSaveUnderANameOrUnderTheProfileUnlessInDangerOrDead)
{
	begin();
	ScriptManager* scripts = ScriptManager::instance();
	scripts->setGameWindow(game.get());
	scripts->getCharacterScript()->DoLuaString("save('slot_1')");
	std::vector<std::string> expected{"levels", "slot_1pe.bin", "slot_1pe.xml", "slot_1pr.bin",
		"slot_1pr.xml"};
	EXPECT_EQ(Entries("user"), expected);
	// A name that is not a plain save name writes nothing.
	for (char const* bad : {"save('../up')", "save('')", "save('a b')", "save()"}) {
		SCOPED_TRACE(bad);
		scripts->getCharacterScript()->DoLuaString(bad);
		EXPECT_EQ(Entries("user"), expected);
	}

	// Without an active profile nothing is saved.
	Profiles* profiles = Profiles::instance();
	ASSERT_FALSE(profiles->hasActiveProfile());
	expected = Entries("user");
	scripts->getCharacterScript()->DoLuaString("saveIfNotInDangerOrDead()");
	EXPECT_EQ(Entries("user"), expected);
	profiles->createDefaultProfile();
	profiles->forceActiveProfile();
	ASSERT_TRUE(profiles->hasActiveProfile());
	std::string progress = std::string(profiles->getProgressFilename(profiles->getActiveProfile()).c_str());
	std::string stats = std::string(profiles->getPersistentStatsFilename(profiles->getActiveProfile()).c_str());
	struct Case {
		char const* what;
		bool inDanger, dead, hasPlayer;
		bool progressSaved, statsSaved;
	} const cases[] = {
		{"safe", false, false, true, true, true},
		{"in danger", true, false, true, false, true},
		{"dead", false, true, true, false, true},
		{"no player", false, false, false, false, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::filesystem::remove(std::filesystem::path("user") / (progress + ".bin"));
		std::filesystem::remove(std::filesystem::path("user") / (progress + ".xml"));
		std::filesystem::remove(std::filesystem::path("user") / (stats + ".bin"));
		std::filesystem::remove(std::filesystem::path("user") / (stats + ".xml"));
		begin();
		scripts->setGameWindow(game.get());
		GameWindowTestAccess::setInDanger(*game, c.inDanger);
		if (c.dead) {
			StateMessages::instance()->die(player());
			StateMessages::instance()->processMessages();
			ASSERT_TRUE(game->playerIsDead());
		}
		if (!c.hasPlayer)
			game->getCharacterManager()->setPlayerCharacter(nullptr);
		scripts->getCharacterScript()->DoLuaString("saveIfNotInDangerOrDead()");
		EXPECT_EQ(OnDisk("user/" + progress + ".bin"), c.progressSaved);
		EXPECT_EQ(OnDisk("user/" + progress + ".xml"), c.progressSaved);
		EXPECT_EQ(OnDisk("user/" + stats + ".bin"), c.statsSaved);
		EXPECT_EQ(OnDisk("user/" + stats + ".xml"), c.statsSaved);
		if (!c.hasPlayer)
			game->getCharacterManager()->setPlayerCharacter(game->getCharacterManager()->getCharacter("player"));
	}
}

// ---- a whole session over the demo data ----

// The game window in a running toolkit manager on the fake clock, the session's sounds on a
// loopback device, the preferences folder a temporary one.
class SessionSaveTest : public sessiontest::DemoSessionTest {};

TEST_F(SessionSaveTest, TheNextSessionOfTheProfileOrOfANamedSaveResumesTheGame)
{
	game->init(kProfile, "");
	ASSERT_TRUE(game->isInitialized());
	game->getMissionManager()->completeMission("missiontarbes1");
	// The hero's purse of a new game, and more.
	int const money = game->getMainInventory()->getMoney() + 250;
	game->getMainInventory()->addMoney(250);
	ItemType* ointment = ItemTypes::instance()->getItemTypeFromString("ointment");
	ASSERT_NE(ointment, nullptr);
	game->getMainInventory()->setInventoryItem(ointment, 3);
	ScriptManager::instance()->setLuaIntVariable("inngold", 12);
	ScriptManager::instance()->setLuaBooleanVariable("stillneedselltutorial", false);
	ExperienceSystem::instance()->addExperience(321.0);
	GameWindowTestAccess::setGameTime(*game, 1234.5);
	str savedLevel;
	OvGUI::Vector2d savedAt(0, 0);
	game->getSavePos(savedLevel, savedAt);
	// A named save through the script, then the end saves under the profile.
	ScriptManager::instance()->getCharacterScript()->DoLuaString("save('slot')");
	game->finish();
	ASSERT_TRUE(Profiles::instance()->profileNameFilesExist(kProfile));

	struct Case {
		char const* what;
		char const* profile;
		char const* save;
	} const cases[] = {
		{"the profile", kProfile, ""},
		{"the named save", "", "slot"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		game->init(c.profile, c.save);
		MissionManager* missions = game->getMissionManager();
		EXPECT_FALSE(missions->isMissionActive("missiontarbes1"));
		EXPECT_TRUE(missions->isMissionComplete("missiontarbes1"));
		EXPECT_EQ(game->getMainInventory()->getMoney(), money);
		EXPECT_EQ(game->getMainInventory()->numOfItemType("ointment"), 3);
		ScriptManager* scripts = ScriptManager::instance();
		EXPECT_EQ(scripts->getLuaIntVariable("inngold"), 12);
		EXPECT_FALSE(scripts->getLuaBooleanVariable("stillneedselltutorial"))
			<< "a loaded variable wins over the default";
		EXPECT_EQ(ExperienceSystem::instance()->getPlayerExperience(), 321.0);
		EXPECT_EQ(game->getGameTime(), 1234.5);
		// The player stands where the save put it.
		CharacterElement* player = game->getPlayerCharacter();
		ASSERT_NE(player, nullptr);
		ASSERT_NE(game->getLevel(savedLevel), nullptr);
		EXPECT_EQ(player->getLevel(), game->getLevel(savedLevel));
		EXPECT_EQ(player->getPos().x, savedAt.x);
		EXPECT_EQ(player->getPos().y, savedAt.y);
		game->finish();
	}
}

// A progress file that cannot be taken as it stands still starts the session on the hero, in
// a level and in view: one without a whole header as a new game starts; one written inside a
// save-position override made with a position outside every level never exists, as no such
// override is made, and the save keeps the hero's own place.
TEST_F(SessionSaveTest, ARefusedProgressFileStartsTheHeroInView)
{
	namespace fs = std::filesystem;
	Profiles* profiles = Profiles::instance();
	fs::path const progress =
		userDir / (std::string(profiles->getProgressFilename(kProfile).c_str()) + ".bin");
	auto run = [](char const* lua) { ScriptManager::instance()->getCharacterScript()->DoLuaString(lua); };
	// A session in which the hero leaves the start for the inn's door, then ends.
	auto playToTheDoor = [this](char const* profile) {
		game->init(profile, "");
		Frame();
		game->getCharacterManager()->placeCharacter(game->getPlayerCharacter(),
			game->getLevel("france"), -9440, 17160);
		Frame();
	};
	struct Case {
		char const* what;
		std::function<void()> spoil;
		char const* profile;
		char const* save;
		std::string damaged; // the file named in the one error line; empty: no error line
		double x, y;         // where the hero starts, in "france"
		bool firstMission;   // started afresh
	};
	Case const cases[] = {
		{"the profile's progress cut to 10 bytes",
			[&] {
				playToTheDoor(kProfile);
				game->finish();
				fs::resize_file(progress, 10);
			},
			kProfile, "", progress.filename().string(), GameWindow::kNewGameX,
			GameWindow::kNewGameY, true},
		{"a named save without its binary half",
			[&] {
				playToTheDoor("");
				run("save('half')");
				game->finish();
				fs::remove(userDir / "halfpr.bin");
			},
			"", "half", "halfpr.bin", GameWindow::kNewGameX, GameWindow::kNewGameY, true},
		{"a save inside an override made with a position that is not a number",
			[&] {
				playToTheDoor("");
				run("o = createOverrideSavePos('england', 0/0, 1e308)"
					" setOverrideSaveArea(o, 'france', {-1e9, -1e9, 1e9, 1e9}) save('x')");
				game->finish();
			},
			"", "x", "", -9440, 17140, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		c.spoil();
		{
			TExpectLogErrors reported(c.damaged, c.damaged.empty() ? 0 : 1);
			game->init(c.profile, c.save);
		}
		Frame();
		CharacterElement* hero = game->getPlayerCharacter();
		ASSERT_NE(hero, nullptr);
		EXPECT_EQ(hero->getLevel(), game->getLevel("france"));
		EXPECT_EQ(hero->getPos().x, c.x);
		EXPECT_EQ(hero->getPos().y, c.y);
		EXPECT_EQ(game->getMissionManager()->isMissionActive("missiontarbes1"), c.firstMission);
		EXPECT_TRUE(sessiontest::ShowsTheHero(*game));
		game->finish();
	}
}

} // namespace
