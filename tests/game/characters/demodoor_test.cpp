// The demo's inn door in a new game on the demo data: the player ordered to the door of the
// inn walks up to it, goes in with the screen fading to black, comes out of the inn's door
// into the inn, which the camera has made the active level, with the fade going, and stands
// idle inside; locked for good, the door stops the player in front of it with its text. The
// square's tower door is locked for good, and the boat at its pond takes the player to the inn;
// the gangway at the road's west end takes him to England; the inn's stair takes him to the
// room upstairs and back down. Every door, gangway and boat of the demo is walked to and gone
// through at frame times from a quick machine's to a busy one's.
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/characterstate.h"
#include "game/objects/doorelement.h"
#include "game/objects/doorlockmanager.h"
#include "game/objects/doormanager.h"
#include "game/story/mouseovertag.h"
#include "game/characters/camera.h"
#include "toolkit/files/utils.h"

#include "game/story/scriptmanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

class DemoDoorTest : public sessiontest::DemoSessionTest {
protected:
	// A frame of the game and of its sound: the loopback device mixes what the frame played,
	// so that the sounds and songs that end give their channels back, as a sound card would.
	void Tick(uint32_t ms)
	{
		Frame(ms);
		soundManager->InternalHandleNotifications(true);
		std::vector<int16_t> mix(44100 * ms / 1000 * 2);
		soundManager->GetData()->RenderLoopback(mix.data(), uint32_t(mix.size() / 2));
	}
};

TEST_F(DemoDoorTest, ThePlayerWalksIntoTheInnThroughItsDoorWithAFade)
{
	game->init(kProfile, "");
	Frame();
	Level* france = game->getLevel("france");
	Level* inn = game->getLevel("tarbesinn");
	ASSERT_NE(france, nullptr);
	ASSERT_NE(inn, nullptr);
	DoorElement* street = game->getDoorManager()->get("france_inn_door");
	DoorElement* exit = game->getDoorManager()->get("tarbesinn_exit");
	ASSERT_NE(street, nullptr);
	ASSERT_NE(exit, nullptr);
	EXPECT_EQ(street->getDestinationDoor(), exit);
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_NE(player, nullptr);

	// A few steps in front of the door, then the click on it.
	Vector2d const front = street->getAccessPointOut(player);
	game->getCharacterManager()->placeCharacter(player, france, int(front.x), int(front.y) + 80);
	Frame(20);
	EXPECT_EQ(game->getActiveLevel(), france);
	player->playerSetDoorTarget(street);

	std::vector<double> fade;
	bool wentIn = false, cameOut = false;
	for (int i = 0; i < 500 && !(player->getLevel() == inn && player->getStateType() == kStateIdle);
		 ++i) {
		Frame(20);
		fade.push_back(game->getCamera()->getFadeOpacity());
		wentIn = wentIn || player->getInDoor() == street;
		cameOut = cameOut || player->getInDoor() == exit;
	}
	EXPECT_TRUE(wentIn);
	EXPECT_TRUE(cameOut);
	EXPECT_EQ(player->getLevel(), inn);
	EXPECT_EQ(player->getStateType(), kStateIdle);
	EXPECT_EQ(game->getActiveLevel(), inn);
	Vector2d const inside = exit->getAccessPointOut(player);
	EXPECT_LT(OvGUI::distanceBetweenPoints(player->getPos(), inside), 1.0);
	// Dark at the turn, clear at both ends.
	ASSERT_FALSE(fade.empty());
	EXPECT_GT(*std::max_element(fade.begin(), fade.end()), 0.95);
	EXPECT_EQ(fade.front(), 0.0);
	EXPECT_EQ(fade.back(), 0.0);
}

TEST_F(DemoDoorTest, ALockedInnDoorStopsThePlayerInFrontOfItWithItsText)
{
	game->init(kProfile, "");
	Frame();
	Level* france = game->getLevel("france");
	DoorElement* street = game->getDoorManager()->get("france_inn_door");
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_NE(street, nullptr);
	ASSERT_NE(player, nullptr);
	street->setPermanentlyLocked(true);
	Vector2d const front = street->getAccessPointOut(player);
	game->getCharacterManager()->placeCharacter(player, france, int(front.x) - 60, int(front.y) + 60);
	Frame(20);
	player->playerSetDoorTarget(street);
	Frame(20);
	EXPECT_EQ(player->getStateType(), kStateWalking);
	for (int i = 0; i < 300 && player->getStateType() != kStateIdle; ++i)
		Frame(20);
	EXPECT_EQ(player->getStateType(), kStateIdle);
	EXPECT_EQ(player->getLevel(), france);
	EXPECT_LE(OvGUI::distanceBetweenPoints(player->getPos(), front), 1.0);
	EXPECT_EQ(player->getFacingDirection(), 6) << "up, at the door in the wall";
	EXPECT_FALSE(street->isOpen());
	MouseOverTag* tag = game->getMouseOverTag();
	ASSERT_NE(tag, nullptr);
	EXPECT_TRUE(tag->isVisible());
	EXPECT_STREQ(tag->getText().c_str(), "It is locked.");
}

TEST_F(DemoDoorTest, TheSquaresTowerDoorIsLockedAndItsBoatCrossesToTheInn)
{
	game->init(kProfile, "");
	Frame();
	Level* france = game->getLevel("france");
	DoorElement* tower = game->getDoorManager()->get("square_tower_door");
	DoorElement* boat = game->getDoorManager()->get("france_boat");
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_NE(tower, nullptr);
	ASSERT_NE(boat, nullptr);
	ASSERT_NE(player, nullptr);
	EXPECT_TRUE(tower->isPermanentlyLocked());
	EXPECT_FALSE(game->getDoorLockManager()->attemptToUseDoor(tower, player));
	EXPECT_TRUE(boat->isOpen());
	EXPECT_EQ(boat->getFunctionalDestinationLevel(), france);

	Vector2d const front = boat->getAccessPointOut(player);
	game->getCharacterManager()->placeCharacter(player, france, int(front.x), int(front.y) + 60);
	Frame(20);
	player->playerSetDoorTarget(boat);
	bool aboard = false;
	for (int i = 0; i < 500 && !(aboard && player->getLevel() == france); ++i) {
		Frame(20);
		aboard = aboard || player->getInDoor() == boat;
	}
	EXPECT_TRUE(aboard);
	EXPECT_EQ(player->getLevel(), france);
	EXPECT_EQ(player->getPos(), Vector2d(-9630, 17280)) << "by the inn, across the map";
}

TEST_F(DemoDoorTest, TheGangwayAtTheRoadsWestEndTakesThePlayerToEngland)
{
	game->init(kProfile, "");
	Frame();
	Level* france = game->getLevel("france");
	Level* england = game->getLevel("england");
	DoorElement* gangway = game->getDoorManager()->get("france_gangway");
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_NE(england, nullptr);
	ASSERT_NE(gangway, nullptr);
	ASSERT_NE(player, nullptr);
	EXPECT_EQ(gangway->getFunctionalDestinationLevel(), england);

	Vector2d const front = gangway->getAccessPointOut(player);
	game->getCharacterManager()->placeCharacter(player, france, int(front.x), int(front.y) + 60);
	Frame(20);
	player->playerSetDoorTarget(gangway);
	bool aboard = false;
	for (int i = 0; i < 500 && !(aboard && player->getLevel() == england); ++i) {
		Frame(20);
		aboard = aboard || player->getInDoor() == gangway;
	}
	EXPECT_TRUE(aboard);
	EXPECT_EQ(player->getLevel(), england);
}

TEST_F(DemoDoorTest, TheInnsStairTakesThePlayerUpstairsAndBackDown)
{
	game->init(kProfile, "");
	Frame();
	Level* inn = game->getLevel("tarbesinn");
	Level* upstairs = game->getLevel("tarbesinn_up");
	DoorElement* foot = game->getDoorManager()->get("tarbesinn_stairs");
	DoorElement* head = game->getDoorManager()->get("tarbesinn_up_stairs");
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_NE(inn, nullptr);
	ASSERT_NE(upstairs, nullptr);
	ASSERT_NE(foot, nullptr);
	ASSERT_NE(head, nullptr);
	ASSERT_NE(player, nullptr);
	EXPECT_EQ(foot->getDestinationDoor(), head);
	EXPECT_EQ(head->getDestinationDoor(), foot);
	EXPECT_TRUE(foot->isOpen());
	EXPECT_TRUE(head->isOpen());

	// Ordered to a stair from somewhere in its level, the player walks in and stands idle
	// where he comes out of the other one, which the camera has made the active level.
	auto const climb = [&](DoorElement* from, DoorElement* to) {
		player->playerSetDoorTarget(from);
		bool wentIn = false, cameOut = false;
		for (int i = 0; i < 600 &&
			 !(cameOut && player->getLevel() == to->getLevel() && player->getStateType() == kStateIdle);
			 ++i) {
			Frame(20);
			wentIn = wentIn || player->getInDoor() == from;
			cameOut = cameOut || (wentIn && player->getInDoor() == to);
		}
		EXPECT_TRUE(wentIn);
		EXPECT_TRUE(cameOut);
		EXPECT_EQ(player->getLevel(), to->getLevel());
		EXPECT_EQ(player->getStateType(), kStateIdle);
		EXPECT_EQ(player->getInDoor(), nullptr);
		EXPECT_EQ(game->getActiveLevel(), to->getLevel());
		EXPECT_LT(OvGUI::distanceBetweenPoints(player->getPos(), to->getAccessPointOut(player)), 1.0);
	};
	// The comic that the story tells on the first climb (a screen of its own) has been seen.
	ScriptManager::instance()->setLuaBooleanVariable("demo_comic_shown", true);
	game->getCharacterManager()->placeCharacter(player, inn, 0, 120);
	Frame(20);
	{
		SCOPED_TRACE("up");
		climb(foot, head);
	}
	// Off into the room, then back to the stair.
	game->getCharacterManager()->placeCharacter(player, upstairs, 180, -100);
	Frame(20);
	{
		SCOPED_TRACE("down");
		climb(head, foot);
	}
}

// Walked to from a little way off, at each frame time, every door of the demo lets the hero
// in and out where it leads: he stands idle in its level, at the far door's front or at the
// point it names; the inn's door also from behind the inn and round both ends of its wall.
// The story's locks and the scenes it plays on the way are out of the way.
TEST_F(DemoDoorTest, EveryDoorIsWalkedToAndGoneThroughAtEveryFrameTime)
{
	struct Case {
		char const* door;
		int fromX, fromY; // in the door's level
		char const* to;   // the level he ends in
	};
	Case const cases[] = {
		{"france_inn_door", -9440, 17250, "tarbesinn"},
		// From behind the inn: straight north of its door, and round either end of its wall.
		{"france_inn_door", -9440, 16720, "tarbesinn"},
		{"france_inn_door", -9720, 16900, "tarbesinn"},
		{"france_inn_door", -9160, 16900, "tarbesinn"},
		{"tarbesinn_exit", 0, 60, "france"},
		{"tarbesinn_stairs", 0, 120, "tarbesinn_up"},
		{"tarbesinn_up_stairs", 180, -100, "tarbesinn"},
		{"france_gangway", -10664, 17470, "england"},
		{"france_ferry", -8440, 17420, "france"},
		{"france_boat", 2240, 3020, "france"},
		{"england_gangway", 0, 200, "france"},
		{"england_harlowe_door", -560, 200, "harlowehouse"},
		{"england_harlowe_boat", 560, 200, "france"},
		{"harlowehouse_exit", 0, 40, "england"},
	};
	game->init(kProfile, "");
	Frame();
	run("setBoolean('demo_comic_shown', true) setBoolean('demo_watchman_met', true)"
	    " for _, lock in ipairs({gGuardLock, gHarloweBoatLock}) do removeDoorLock(lock) end");
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_NE(player, nullptr);
	for (uint32_t ms : {16u, 50u, 100u, 200u}) {
		for (Case const& c : cases) {
			SCOPED_TRACE(std::string(c.door) + " at " + std::to_string(ms) + " ms a frame");
			DoorElement* door = game->getDoorManager()->get(c.door);
			ASSERT_NE(door, nullptr);
			Level* to = game->getLevel(c.to);
			ASSERT_NE(to, nullptr);
			DoorElement* far = door->getDestinationDoor();
			Vector2d const end = far ? far->getAccessPointOut(player) : door->getFunctionalDestinationPos();
			game->getCharacterManager()->placeCharacter(player, door->getLevel(), c.fromX, c.fromY);
			Tick(ms);
			ASSERT_TRUE(player->isFreePosition(player->getPos())) << "a start on open ground";
			player->playerSetDoorTarget(door);
			bool wentIn = false;
			// A minute of game time at most, the frame time held to its ceiling.
			for (int i = 0; i < 1500 && !(wentIn && player->getLevel() == to &&
			                                  player->getStateType() == kStateIdle);
			     ++i) {
				Tick(ms);
				wentIn = wentIn || player->getInDoor() == door;
			}
			EXPECT_TRUE(wentIn) << "stopped at " << player->getPos().x << ", " << player->getPos().y;
			EXPECT_EQ(player->getLevel(), to);
			EXPECT_EQ(player->getStateType(), kStateIdle);
			EXPECT_LT(OvGUI::distanceBetweenPoints(player->getPos(), end), 1.0);
		}
	}
}

} // namespace
