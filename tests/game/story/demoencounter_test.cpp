// The demo's random encounter in a new game on the demo data: the spot east of the inn (made
// from the level description by the level tool) starts it when the player walks in, the
// laundress comes up beside the player with hearts rising, and goes home when it is over.
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/story/heartmakermanager.h"
#include "game/story/randomencounters.h"
#include "game/story/randomencounterspot.h"
#include "toolkit/files/utils.h"

#include <gtest/gtest.h>

namespace {

using OvGUI::Vector2d;

class DemoEncounterTest : public sessiontest::DemoSessionTest {};

TEST_F(DemoEncounterTest, WalkingIntoTheSpotEastOfTheInnBringsTheLaundress)
{
	game->init(kProfile, "");
	Frame();
	RandomEncounters* encounters = game->getRandomEncounters();
	// Its own, and the watchman's on the quay of "england".
	ASSERT_EQ(encounters->getSpots().size(), 2u);
	Level* france = game->getLevel("france");
	RandomEncounterSpot* spot = encounters->getSpots().front();
	if (spot->getLevel() != france)
		spot = encounters->getSpots().back();
	EXPECT_EQ(spot->getLevel(), france);
	CharacterManager* characters = game->getCharacterManager();
	CharacterElement* player = game->getPlayerCharacter();
	CharacterElement* laundress = characters->getCharacter("laundress");
	ASSERT_NE(player, nullptr);
	ASSERT_NE(laundress, nullptr);
	Vector2d const home = laundress->getPos();

	// The new game starts outside the spot; nothing happens on the road before it.
	EXPECT_GT(OvGUI::distanceBetweenPoints(player->getPos(), spot->getPos()), 1000);
	characters->placeCharacter(player, france, -9150, 17460);
	for (int i = 0; i < 10; ++i)
		Frame(20);
	EXPECT_FALSE(encounters->hasActiveEncounter());

	characters->placeCharacter(player, france, -8950, 17460);
	Frame(20);
	ASSERT_TRUE(encounters->hasActiveEncounter());
	EXPECT_STREQ(encounters->getActiveEncounter()->getName().c_str(), "smittenlaundress");
	for (int i = 0; i < 5; ++i)
		Frame(20);
	EXPECT_LT(OvGUI::distanceBetweenPoints(laundress->getPos(), player->getPos()), 100)
		<< "she has come up beside the player";
	ASSERT_EQ(game->getHeartMakerManager()->getHeartMakers().size(), 1u);

	// About 6 s later it is over and she is home again.
	for (int i = 0; i < 400 && encounters->hasActiveEncounter(); ++i)
		Frame(20);
	EXPECT_FALSE(encounters->hasActiveEncounter());
	EXPECT_TRUE(game->getHeartMakerManager()->getHeartMakers().empty());
	EXPECT_LT(OvGUI::distanceBetweenPoints(laundress->getPos(), home), 1.0);
}

} // namespace
