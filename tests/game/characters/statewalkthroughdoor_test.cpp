// Walking through doors: for every door kind, the way across the doorway, the frame in which
// the walker is handed on, the screen fade alpha frame by frame and the opacity of characters
// other than the player; the fade drawn by the camera for the character it follows; a door
// that leads nowhere keeping its walker; and the whole passage of the player from the town
// into the interior through a pair of linked doors, updated by the doors themselves.
#include "doorwalk_testutil.h"

#include "toolkit/files/utils.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

class WalkThroughDoorTest : public doorwalktest::DoorWalkTest {
protected:
	struct Frame {
		float alpha;
		double opacity;
		Vector2d pos;
	};
	// Puts c into d (going in or coming out) and lets the door update it in frames of ms
	// until it has left the door; what the state gave after each frame inside, and the
	// frame it left in (0 when it stayed for maxFrames).
	std::vector<Frame> pass(CharacterElement* c, DoorElement* d, bool goingIn, uint32_t ms,
		int maxFrames, int& leftIn)
	{
		game->getCharacterManager()->placeCharacterInDoor(c, d, goingIn);
		queue()->processMessages();
		std::vector<Frame> frames;
		leftIn = 0;
		for (int i = 1; i <= maxFrames; ++i) {
			frame(ms);
			d->update();
			if (c->getInDoor() != d) {
				leftIn = i;
				break;
			}
			float r, g, b, a;
			c->getFadeColour(r, g, b, a);
			frames.push_back({a, c->getActiveState()->getCharOpacity(), c->getPos()});
		}
		return frames;
	}
};

// One passage: a kind of door at (0, 0), who walks and which way, frames of ms, the frame in
// which the walker leaves the door, and samples of the fade alpha and of the opacity after
// given frames (the walk speed is the default 70 units a second).
struct Sample {
	int frame;
	double value;
};
struct Passage {
	char const* kind;
	bool player;
	bool goingIn;
	uint32_t ms;
	int leavesIn;
	std::vector<Sample> alpha;
	std::vector<Sample> opacity;
};

TEST_F(WalkThroughDoorTest, EachDoorKindsPassageTimesFadeAndOpacity)
{
	Passage const passages[] = {
		// 30 up from the outer to the player's inner point at 0.7 a frame; the black fade
		// grows over all of them.
		{"doortop", true, true, 10, 43, {{1, 0.7 / 30}, {21, 14.7 / 30}, {42, 29.4 / 30}},
			{{1, 1}, {42, 1}}},
		// Others go 100 deep; the fade starts only 30 before their inner point.
		{"doortop", false, true, 10, 143, {{1, 0}, {100, 0}, {101, 0.7 / 30}, {142, 29.4 / 30}},
			{{142, 1}}},
		// Coming out the white fade falls from full to none over the 30 units.
		{"doortop", true, false, 10, 43, {{1, 29.3 / 30}, {42, 0.6 / 30}}, {}},
		// 60 down into a front wall, the fade (white) over the last 30.
		{"doorbottom", true, true, 10, 86, {{42, 0}, {43, 0.1 / 30}, {85, 29.5 / 30}}, {}},
		// Stairs: 23 frames level to the turn 40 short of the door, then down and left until
		// past the inner point 45 beyond it; the others' fade covers the last 20 of x.
		{"stairstop", false, true, 10, 195, {{1, 0}, {23, 0}}, {{194, 1}}},
		// Mirrored: the same the other way, level in +x, then right and down.
		{"stairstopm", false, true, 10, 195, {{1, 0}, {23, 0}}, {{194, 1}}},
		// Coming out at the foot of a stair: up from the inner point (40, -40) at heading 225
		// until past the outer one; the others are invisible at first and fade in over 20 x.
		{"stairsbottom", false, false, 10, 194,
			{{1, 1 - 0.7 * std::cos(M_PI / 4) / 20}},
			{{1, 0.7 * std::cos(M_PI / 4) / 20}, {40, 40 * 0.7 * std::cos(M_PI / 4) / 20},
				{41, 1}, {193, 1}}},
		// The player stays opaque at the foot of a stair.
		{"stairsbottom", true, false, 10, 0, {}, {{1, 1}, {50, 1}}},
		// A boat: one second each way on the clock, standing.
		{"boatbottom", false, true, 25, 40, {{10, 0.25}, {20, 0.5}, {30, 0.75}},
			{{10, 0.75}, {20, 0.5}, {30, 0.25}}},
		{"boatbottom", false, false, 25, 40, {{10, 0.75}, {30, 0.25}}, {{10, 0.25}, {30, 0.75}}},
		{"boatbottom", true, true, 25, 40, {{20, 0.5}}, {{10, 1}, {30, 1}}},
	};
	for (Passage const& p : passages) {
		SCOPED_TRACE(std::string(p.kind) + (p.player ? " player" : " other") +
		             (p.goingIn ? " in" : " out"));
		DoorElement* d = door(p.kind, town.get(), 0, 0);
		d->setDestinationLevel(interior.get());
		d->setDestinationPosX(500);
		d->setDestinationPosY(400);
		CharacterElement* c = person(1000, 1000, p.player);
		Vector2d const start = p.goingIn ? d->getAccessPointOut(c) : d->getAccessPointIn(c);
		Vector2d const end = p.goingIn ? d->getAccessPointIn(c) : d->getAccessPointOut(c);
		int left = 0;
		// The player coming out of a stair's foot: only the first 50 frames are looked at.
		int const maxFrames = p.leavesIn ? p.leavesIn + 5 : 50;
		std::vector<Frame> frames = pass(c, d, p.goingIn, p.ms, maxFrames, left);
		EXPECT_EQ(left, p.leavesIn);
		for (Sample const& s : p.alpha) {
			SCOPED_TRACE("alpha after frame " + std::to_string(s.frame));
			ASSERT_LE(s.frame, int(frames.size()));
			EXPECT_NEAR(frames[size_t(s.frame - 1)].alpha, s.value, 1e-5);
		}
		for (Sample const& s : p.opacity) {
			SCOPED_TRACE("opacity after frame " + std::to_string(s.frame));
			ASSERT_LE(s.frame, int(frames.size()));
			EXPECT_NEAR(frames[size_t(s.frame - 1)].opacity, s.value, 1e-5);
		}
		// Every frame inside lies near the box of the two access points (a boat's coincide;
		// the slope of a stair's foot overshoots the outer point's y by a little before the
		// walker is set onto it).
		for (Frame const& f : frames) {
			EXPECT_GE(f.pos.x, std::min(start.x, end.x) - 1.0);
			EXPECT_LE(f.pos.x, std::max(start.x, end.x) + 1.0);
			EXPECT_GE(f.pos.y, std::min(start.y, end.y) - 3.0);
			EXPECT_LE(f.pos.y, std::max(start.y, end.y) + 3.0);
		}
		if (!p.leavesIn) {
			c->setLevel(nullptr, Vector2d(0, 0));
			continue;
		}
		// Going in with only a destination level: placed there at once, idle. Coming out:
		// at the outer access point, whole units, in the door's level.
		EXPECT_EQ(c->getStateType(), kStateIdle);
		if (p.goingIn) {
			EXPECT_EQ(c->getLevel(), interior.get());
			EXPECT_EQ(c->getPos(), Vector2d(500, 400));
		} else {
			EXPECT_EQ(c->getLevel(), town.get());
			EXPECT_EQ(c->getPos(), Vector2d(std::trunc(end.x), std::trunc(end.y)));
		}
		EXPECT_EQ(c->getActiveState()->getCharOpacity(), 1.0);
		float r, g, b, a;
		c->getFadeColour(r, g, b, a);
		EXPECT_EQ(a, 0.0f);
		c->setLevel(nullptr, Vector2d(0, 0));
	}
}

TEST_F(WalkThroughDoorTest, StartingStatesComingOutAndTheCamerasFade)
{
	DoorElement* bottom = door("stairsbottom", town.get(), 0, 0);
	DoorElement* top = door("doortop", town.get(), 300, 0);
	CharacterElement* hero = person(1000, 1000, true);
	CharacterElement* guard = person(1100, 1000);
	game->getCamera()->setFollowCharacter(hero, true);
	EXPECT_EQ(game->getCamera()->getFadeOpacity(), 0.0);

	// Coming out of a door, the fade starts at its full fade-from colour (white at a doortop)
	// before the first step, and the camera reads it from the followed character.
	game->getCharacterManager()->placeCharacterInDoor(hero, top, false);
	game->getCharacterManager()->placeCharacterInDoor(guard, bottom, false);
	queue()->processMessages();
	float r, g, b, a;
	hero->getFadeColour(r, g, b, a);
	EXPECT_EQ(r, 1.0f);
	EXPECT_EQ(a, 1.0f);
	EXPECT_EQ(game->getCamera()->getFadeOpacity(), 1.0);
	EXPECT_EQ(hero->getActiveState()->getCharOpacity(), 1.0);
	EXPECT_FALSE(hero->getStateWalkThroughDoor()->getGoingIn());
	// Another character at the foot of a stair starts unseen.
	EXPECT_EQ(guard->getActiveState()->getCharOpacity(), 0.0);
	EXPECT_FALSE(hero->getActiveState()->canRunAIScript());
	EXPECT_EQ(hero->getActiveState()->getDebugInfo(), str("Walk through door"));

	// A state whose character is in no door ends idle at once.
	hero->setLevel(town.get(), Vector2d(10, 10));
	queue()->walkThroughDoor(hero, true);
	queue()->processMessages();
	ASSERT_EQ(hero->getStateType(), kStateWalkThroughDoor);
	step(20, {hero});
	EXPECT_EQ(hero->getStateType(), kStateIdle);
	EXPECT_EQ(hero->getPos(), Vector2d(10, 10));
}

// A door without a destination would keep its walker inside for good: it walks back out the
// way it came, through the fade, and stands at the door's outer access point again.
TEST_F(WalkThroughDoorTest, ADoorThatLeadsNowhereSendsItsWalkerBackOut)
{
	DoorElement* blind = door("doortop", town.get(), 0, 0);
	CharacterElement* c = person(1000, 1000);
	int left = 0;
	std::vector<Frame> frames = pass(c, blind, true, 10, 600, left);
	ASSERT_GT(left, 0) << "never trapped in the doorway";
	EXPECT_EQ(c->getInDoor(), nullptr);
	EXPECT_EQ(c->getLevel(), town.get());
	EXPECT_EQ(c->getPos(), blind->getAccessPointOut(c));
	EXPECT_EQ(c->getStateType(), kStateIdle);
	// In to the full fade and out of it again.
	float peak = 0;
	for (Frame const& f : frames)
		peak = std::max(peak, f.alpha);
	EXPECT_EQ(peak, 1.0f);
	EXPECT_LT(frames.back().alpha, 0.1f);
}

TEST_F(WalkThroughDoorTest, ThePlayerWalksFromTheTownIntoTheInteriorThroughLinkedDoors)
{
	// The town's door in a back wall leads to the interior's door in its front wall.
	DoorElement* outside = door("doortop", town.get(), 200, 100);
	DoorElement* inside = door("doorbottom", interior.get(), 50, 300);
	link(outside, inside);
	CharacterElement* hero = person(200, 300, true);
	game->getCamera()->setFollowCharacter(hero, true);

	queue()->openDoorWalk(hero, outside);
	queue()->processMessages();
	std::vector<float> fade;
	bool cameInside = false;
	for (int i = 0; i < 1000 && !(hero->getLevel() && hero->getStateType() == kStateIdle); ++i) {
		frame(10);
		// The level the player is in updates it: the town while it walks and goes in, then
		// the door of the interior while it comes out.
		if (hero->getLevel())
			hero->update();
		else
			hero->getInDoor()->update();
		cameInside = cameInside || hero->getInDoor() == inside;
		fade.push_back(float(game->getCamera()->getFadeOpacity()));
	}
	EXPECT_TRUE(cameInside);
	EXPECT_EQ(hero->getLevel(), interior.get());
	EXPECT_EQ(hero->getStateType(), kStateIdle);
	EXPECT_EQ(hero->getPos(), Vector2d(50, 270)); // the interior door's outer access point
	EXPECT_TRUE(outside->getDrawCharacters().empty());
	EXPECT_TRUE(inside->getDrawCharacters().empty());
	// The screen went dark up to full going in, then faded back out.
	auto peak = std::max_element(fade.begin(), fade.end());
	ASSERT_NE(peak, fade.end());
	EXPECT_GT(*peak, 0.95f);
	EXPECT_EQ(fade.front(), 0.0f);
	EXPECT_EQ(fade.back(), 0.0f);
	EXPECT_TRUE(std::is_sorted(fade.begin(), peak));
}

} // namespace
