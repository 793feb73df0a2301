// The character functions of the story scripts in a new demo game: one Lua file per family
// (tests/game/session/lua/charfns_*.lua) checks results and defaults from Lua itself, the C++
// side what scripts cannot see (enemy lists, requests, states) after the session's frames.
#include "qmlib/script/script_testutil.h"
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/characterstate.h"
#include "game/characters/statemessages.h"
#include "game/characters/statscalculator.h"
#include "game/levels/level.h"
#include "game/objects/chairelement.h"
#include "game/objects/chairelementmanager.h"
#include "script/script.h"

#include <lua.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

using OvGUI::Vector2d;

// Collects failed expectations in the global "failures", one line each.
constexpr char const* kPrelude = R"(
failures = ""
function expect(label, got, want)
  if got ~= want then
    failures = failures .. label .. ": got " .. tostring(got) .. ", want " .. tostring(want) .. "\n"
  end
end
)";

class CharacterScriptFunctionsTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		game->init(kProfile, "");
		for (int i = 0; i < 30; ++i)
			Frame();
	}

	CharacterElement* character(char const* name)
	{
		return game->getCharacterManager()->getCharacter(name);
	}

	static void Run(std::string const& text)
	{
		ScriptManager::instance()->getCharacterScript()->DoLuaString(text.c_str());
	}

	// Runs the family's Lua file after the prelude; the failures it collected.
	static std::string RunFile(char const* file)
	{
		std::ifstream in(std::string(QM_SOURCE_DIR) + "/tests/game/session/lua/" + file);
		EXPECT_TRUE(in.good()) << file;
		std::stringstream text;
		text << in.rdbuf();
		Run(kPrelude);
		Run(text.str());
		return LuaGlobalText(ScriptManager::instance()->getState(), "failures");
	}
};

TEST_F(CharacterScriptFunctionsTest, IdentityAndLookups)
{
	EXPECT_EQ(RunFile("charfns_identity.lua"), "");
	// The deleted characters are gone from their level too: the frames after do not reach them.
	EXPECT_EQ(character("laundress"), nullptr);
	for (int i = 0; i < 10; ++i)
		Frame();
}

TEST_F(CharacterScriptFunctionsTest, DistancesAndProximity)
{
	EXPECT_EQ(RunFile("charfns_proximity.lua"), "");
}

TEST_F(CharacterScriptFunctionsTest, PlacementAndMovement)
{
	EXPECT_EQ(RunFile("charfns_movement.lua"), "");
	Run("setContainZone('selvio', true, 10, 20, 30)");
	CharacterElement* selvio = character("selvio");
	EXPECT_TRUE(selvio->getContainZoneOn());
	EXPECT_EQ(selvio->getContainZoneRadius(), 30);
	// Switched off, the point and radius are not read.
	Run("setContainZone('selvio', false, 10, 20, 30)");
	EXPECT_FALSE(selvio->getContainZoneOn());
	EXPECT_EQ(Vector2d(selvio->getContainZoneX(), selvio->getContainZoneY()), Vector2d(0, 0));
	EXPECT_EQ(selvio->getContainZoneRadius(), 0);
}

// The sit order puts the character on the chair's spot in the chair's level and seats it in
// the same frame; a walk order makes it pathfind.
TEST_F(CharacterScriptFunctionsTest, SittingAndWalkingOrders)
{
	ChairElement* bench = game->getChairElementManager()->get("start_bench");
	ASSERT_NE(bench, nullptr);
	CharacterElement* vastro = character("vastro");
	Run("placeCharacter('vastro', 'tarbesinn', 0, 0) sitCharacter('vastro', 'start_bench')");
	EXPECT_EQ(vastro->getLevel(), bench->getLevel());
	Frame();
	ASSERT_NE(vastro->getActiveState(), nullptr);
	EXPECT_EQ(vastro->getActiveState()->getStateNum(), kStateSitting);

	CharacterElement* selvio = character("selvio");
	Vector2d to = selvio->getPos() + Vector2d(60, 0);
	Run("pathfindToPos('selvio', " + std::to_string(to.x) + ", " + std::to_string(to.y) +
		") walking = isPathfinding('selvio')");
	Frame();
	Run("walking = isPathfinding('selvio')");
	EXPECT_EQ(LuaGlobalText(ScriptManager::instance()->getState(), "walking"), "true");
}

TEST_F(CharacterScriptFunctionsTest, RelationsCombatHealthAndStats)
{
	EXPECT_EQ(RunFile("charfns_combat.lua"), "");
	CharacterElement* vastro = character("vastro");
	CharacterElement* selvio = character("selvio");
	CharacterElement* gurdane = character("gurdane");
	CharacterElement* margaux = character("margaux");
	// The first is paired with each name until an argument that is no name.
	EXPECT_TRUE(vastro->isEnemy(selvio));
	EXPECT_TRUE(vastro->isEnemy(gurdane));
	EXPECT_TRUE(gurdane->isEnemy(vastro));
	EXPECT_FALSE(selvio->isEnemy(gurdane));
	EXPECT_FALSE(vastro->isEnemy(margaux));
	EXPECT_NE(dynamic_cast<StatsCalculatorStatic*>(gurdane->getStatsCalculator()), nullptr);

	Run("makeNotEnemies('vastro', 'gurdane') targetEachOther('selvio', 'margaux')");
	EXPECT_FALSE(vastro->isEnemy(gurdane));
	EXPECT_TRUE(vastro->isEnemy(selvio));
	EXPECT_TRUE(margaux->isEnemy(selvio));

	// The freeze is ignored while more true than false calls were made.
	Run("setIgnoreFreeze('vastro', true) setIgnoreFreeze('vastro', true) "
	    "setIgnoreFreeze('vastro', false)");
	EXPECT_TRUE(vastro->ignoreFreeze());
	Run("setIgnoreFreeze('vastro', false)");
	EXPECT_FALSE(vastro->ignoreFreeze());

	Run("setStatsCalculatorCustom('selvio', 'selvio')");
	auto* custom = dynamic_cast<StatsCalculatorCustom*>(selvio->getStatsCalculator());
	ASSERT_NE(custom, nullptr);
	EXPECT_EQ(custom->getType(), 1);
}

// A one-sided fight walk ends in an attack on a target that does not fence back: it counts as
// fighting, with no fight target (that is only the fighting state's).
TEST_F(CharacterScriptFunctionsTest, AnUndefendedAttackCountsAsFightingWithoutAFightTarget)
{
	Run("setMeleeWeapon('vastro', 'sword_1') "
	    "placeCharacter('selvio', 'france', -9500, 17340) "
	    "setStateMessageFightWalk('vastro', 'selvio')");
	CharacterElement* vastro = character("vastro");
	for (int i = 0; i < 240 && !vastro->isFighting(); ++i)
		Frame();
	ASSERT_NE(vastro->getActiveState(), nullptr);
	EXPECT_EQ(vastro->getActiveState()->getStateNum(), kStateUndefendedAttack);
	Run("fights = '[' .. getCharacterFightTarget('vastro') .. '] ' .. "
	    "tostring(isCharacterFighting('vastro'))");
	EXPECT_EQ(LuaGlobalText(ScriptManager::instance()->getState(), "fights"), "[] true");
}

TEST_F(CharacterScriptFunctionsTest, FacingAndChat)
{
	EXPECT_EQ(RunFile("charfns_facing.lua"), "");
	CharacterElement* vastro = character("vastro");
	EXPECT_EQ(vastro->getMissionFaceCharacter(), nullptr);
	Run("setBaseChatNone('vastro') setBaseFaceNone('vastro')");
	EXPECT_EQ(vastro->getBaseFaceCharacter(), nullptr);
	EXPECT_EQ(vastro->getBaseFaceDirection(), -1);
}

} // namespace

namespace {

// A script may delete a character from inside a character's update: its own AI, or another's.
TEST_F(CharacterScriptFunctionsTest, ACharacterDeletedByAnAIScriptGoesSafely)
{
	Run("function runAI_selvio(name) deleteTempCharacter(name) deleteTempCharacter('gurdane') "
	    "coroutine.yield() end "
	    "resetCharacterAI('selvio')");
	for (int i = 0; i < 10; ++i)
		Frame();
	Run("gone = tostring(characterExists('selvio')) .. ' ' .. tostring(characterExists('gurdane'))");
	EXPECT_EQ(LuaGlobalText(ScriptManager::instance()->getState(), "gone"), "false false");
}

} // namespace

namespace {

// Inside a doorway a character stands in no level, but its functional level is the door's:
// the level queries and the distances follow that split.
TEST_F(CharacterScriptFunctionsTest, ACharacterInADoorwayCountsInTheDoorsLevelOnlyFunctionally)
{
	Run("placeCharacterInDoor('vastro', 'france_inn_door', true) "
	    "placeCharacter('selvio', 'france', 0, 0) "
	    "local x, y = getCharacterPos('vastro') "
	    "r = table.concat({getCharacterLevel('vastro'), getCharacterFunctionalLevel('vastro'), "
	    "  tostring(distanceToPoint('vastro', 'france', x, y)), "
	    "  tostring(characterWithinOfPoint('vastro', 'france', x, y, 99999)), "
	    "  tostring(characterWithinOfPoint('vastro', 'atlantis', x, y, 0))}, '|')");
	ASSERT_NE(character("vastro")->getInDoor(), nullptr);
	EXPECT_EQ(LuaGlobalText(ScriptManager::instance()->getState(), "r"),
		"no level|france|0.0|false|true");
}

} // namespace
