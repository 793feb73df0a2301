// The goal orders of the story scripts in a new demo game: what a Lua file of orders
// (tests/game/session/lua/charfns_goals.lua) queued, with its watches, and a character sent
// by script from the inn through its door to the bench of the town, where it sits, watched
// on the way.
#include "qmlib/script/script_testutil.h"
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactergoals.h"
#include "game/characters/charactermanager.h"
#include "game/characters/statesitting.h"
#include "game/characters/watchmanager.h"
#include "game/objects/chairelementmanager.h"
#include "game/story/scriptmanager.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

class GoalScriptsTest : public sessiontest::DemoSessionTest {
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
	// A character with an empty queue, its AI kept from giving orders of its own.
	CharacterElement* idleCharacter(char const* name)
	{
		CharacterElement* c = character(name);
		EXPECT_NE(c, nullptr) << name;
		c->setDisabledAI(true);
		c->getCharacterGoals()->clearGoals();
		return c;
	}
	static void Run(std::string const& text)
	{
		ScriptManager::instance()->getCharacterScript()->DoLuaString(text.c_str());
	}
	static void RunFile(char const* file)
	{
		std::ifstream in(std::string(QM_SOURCE_DIR) + "/tests/game/session/lua/" + file);
		ASSERT_TRUE(in.good()) << file;
		std::stringstream text;
		text << in.rdbuf();
		Run(text.str());
	}
};

TEST_F(GoalScriptsTest, OrdersQueueTheirGoalsAndWatchesOnlyForTrue)
{
	CharacterElement* margaux = idleCharacter("margaux");
	CharacterElement* selvio = idleCharacter("selvio");
	WatchManager* watches = game->getWatchManager();
	ASSERT_NE(watches, nullptr);
	ASSERT_FALSE(watches->isWatched(margaux));
	ASSERT_FALSE(watches->isWatched(selvio));

	RunFile("charfns_goals.lua");

	// Nothing for unknown names, and no watch left behind by them.
	EXPECT_FALSE(margaux->getCharacterGoals()->hasGoals());
	EXPECT_FALSE(watches->isWatched(margaux));

	struct Queued {
		std::type_info const& kind;
		bool watched;
	};
	std::vector<Queued> const want = {
		{typeid(GoalGetToLevel), false},
		{typeid(GoalGetToLevel), false}, // the number 1 is no boolean
		{typeid(GoalGetThroughDoorToLevelUseVehicle), false},
		{typeid(GoalGetToPoint), false},
		{typeid(GoalGetToPointUseVehicle), false},
		{typeid(GoalGetToPointInLevel), true},
		{typeid(GoalDriveVehicle), false}, // nor is the text "true"
		{typeid(GoalSitInChairInLevel), true},
	};
	std::list<Goal*> const& goals = selvio->getCharacterGoals()->getGoals();
	ASSERT_EQ(goals.size(), want.size());
	auto it = goals.begin();
	for (size_t i = 0; i < want.size(); ++i, ++it) {
		SCOPED_TRACE(i);
		Goal const& goal = **it;
		EXPECT_EQ(typeid(goal), want[i].kind);
		EXPECT_EQ((*it)->getFinishWatchID() != -1, want[i].watched);
	}
	EXPECT_TRUE(watches->isWatched(selvio));
	selvio->getCharacterGoals()->clearGoals();
	EXPECT_FALSE(watches->isWatched(selvio));
}

TEST_F(GoalScriptsTest, AScriptSendsACharacterOutOfTheInnOntoTheTownsBench)
{
	CharacterElement* margaux = idleCharacter("margaux");
	Level* inn = game->getLevel("tarbesinn");
	ASSERT_NE(inn, nullptr);
	game->getCharacterManager()->placeCharacter(margaux, inn, 300, 300);
	ChairElement* bench = game->getChairElementManager()->get("start_bench");
	ASSERT_NE(bench, nullptr);

	// Away from the view, only a watch keeps the character going; the goal ends it.
	Run(R"(addGoalSitInChair("margaux", "start_bench", false, true))");
	ASSERT_TRUE(game->getWatchManager()->isWatched(margaux));
	for (int i = 0; i < 3000 && margaux->getCharacterGoals()->hasGoals(); ++i)
		Frame();
	EXPECT_FALSE(margaux->getCharacterGoals()->hasGoals());
	EXPECT_EQ(margaux->getLevel(), game->getLevel("france"));
	ASSERT_NE(margaux->getStateSitting(), nullptr);
	EXPECT_EQ(margaux->getStateSitting()->getChair(), bench);
	EXPECT_FALSE(game->getWatchManager()->isWatched(margaux));
}

} // namespace
