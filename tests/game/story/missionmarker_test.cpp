// Mission markers: where each kind of target puts the marker, its image and the footprint
// trail's end, a target element that is missing or going, the target marker's bob on the fake
// clock, and the direction from a character towards the target.
#include "game/characters/characters_testutil.h"

#include "game/economy/horseelement.h"
#include "game/story/missionmarker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

using OvGUI::Vector2d;

// Aims markers at points and elements in two levels, town and inn, and checks what their getters
// report. The fixture owns both levels and one character, while each test builds its own markers,
// which are gone by the time TearDown frees the rest. Several tests run a table of cases, with a
// fresh marker for each case so that no state carries over. Where time matters, a test moves the
// clock with frame() first and then calls update(), which works out the new state.
class MissionMarkerTest : public chartest::CharactersTest {
protected:
	void SetUp() override
	{
		chartest::CharactersTest::SetUp();
		town = level();
		inn = level();
	}
	void TearDown() override
	{
		// The character was put into town, so it is released before the levels, and all of them
		// before the base fixture is torn down.
		hero.reset();
		town.reset();
		inn.reset();
		chartest::CharactersTest::TearDown();
	}
	// A character of the town at (x, y), no AI script.
	std::unique_ptr<CharacterElement> standing(double x, double y)
	{
		auto c = std::make_unique<CharacterElement>(nullptr);
		c->setHasAIScript(false);
		c->setLevel(town.get(), Vector2d(x, y));
		return c;
	}
	// Casts to int, so fractions are cut off towards zero and the tables compare whole pixels
	// only.
	static std::string Text(Vector2d v)
	{
		return std::to_string(int(v.x)) + "," + std::to_string(int(v.y));
	}

	std::unique_ptr<Level> town, inn;
	std::unique_ptr<CharacterElement> hero;
};

TEST_F(MissionMarkerTest, EachKindOfTargetGivesItsPlaceItsImagePointAndItsTrailEnd)
{
	hero = standing(50, 60);
	// Deliberately different from the character's position, so the case can tell the trail's end
	// (55,90) from the place (50,60).
	hero->setBreadcrumbToPos(Vector2d(55, 90));
	// Standing in the inn, though not filed in it: the test owns the horse.
	HorseElement horse(nullptr);
	horse.setLevel(inn.get());
	horse.setPos(Vector2d(300, 40));
	// A plain point gives the same coordinates three times. For elements the image point lies
	// above the place: 60 - 64 = -4 for the character and 40 - 72 = -32 for the horse.
	struct Case {
		char const* what;
		std::function<void(MissionMarker&)> aim;
		Level* level;      // of the target
		char const* place; // getActualLevelAndPos
		char const* image; // getPointToPos: the image's point
		char const* trail; // getBreadcrumbTarget
	} const cases[] = {
		{"a point", [&](MissionMarker& m) { m.setPosition(Vector2d(100, 200), inn.get()); },
			inn.get(), "100,200", "100,200", "100,200"},
		{"a character", [&](MissionMarker& m) { m.setCharacter(hero.get()); }, town.get(),
			"50,60", "50,-4", "55,90"},
		{"a vehicle", [&](MissionMarker& m) { m.setVehicle(&horse); }, inn.get(), "300,40",
			"300,-32", "300,40"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		MissionMarker marker(true, "shown", "m");
		c.aim(marker);
		Level* level = nullptr;
		// No case expects (-1, -1), so a getter that leaves its output unset fails the comparison.
		Vector2d place(-1, -1), pos(-1, -1), image(-1, -1), trail(-1, -1);
		marker.getActualLevelAndPos(level, place);
		EXPECT_EQ(level, c.level);
		EXPECT_EQ(Text(place), c.place);
		ASSERT_TRUE(marker.getPointToPos(pos, image, false));
		EXPECT_EQ(Text(pos), c.place);
		EXPECT_EQ(Text(image), c.image);
		ASSERT_TRUE(marker.getBreadcrumbTarget(trail));
		EXPECT_EQ(Text(trail), c.trail);
	}
}

TEST_F(MissionMarkerTest, AMarkerWithoutItsElementPointsNowhereAndIsNeverDone)
{
	hero = standing(0, 0);
	struct Case {
		char const* what;
		std::function<void(MissionMarker&)> aim;
	} const cases[] = {
		{"no character", [](MissionMarker& m) { m.setCharacter(nullptr); }},
		{"no door", [](MissionMarker& m) { m.setDoor(nullptr); }},
		{"no vehicle", [](MissionMarker& m) { m.setVehicle(nullptr); }},
		{"no pick-up", [](MissionMarker& m) { m.setPickUp(nullptr); }},
		{"no click object", [](MissionMarker& m) { m.setClickObject(nullptr); }},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		MissionMarker marker(false, "", "m");
		c.aim(marker);
		// Starts from a real level and an odd position, so "left untouched" can be told from
		// "reset to null or zero".
		Level* level = inn.get();
		Vector2d place(7, 8), pos(7, 8), image(7, 8);
		marker.getActualLevelAndPos(level, place);
		EXPECT_EQ(level, inn.get()) << "left as it was";
		EXPECT_EQ(Text(place), "7,8");
		EXPECT_FALSE(marker.getPointToPos(pos, image, true));
		EXPECT_FALSE(marker.getBreadcrumbTarget(pos));
		Vector2d dir(0, 0);
		EXPECT_FALSE(marker.getBestDirectionFromCharacter(hero.get(), dir));
		// Having no target from the start is not the same as losing one: update() must not finish
		// the marker here, whereas the next test expects a lost target to do so.
		marker.update(hero.get(), 0);
		EXPECT_FALSE(marker.isDone());
	}
}

TEST_F(MissionMarkerTest, ACharacterTargetThatGoesMakesItsMarkerDone)
{
	hero = standing(0, 0);
	auto other = standing(10, 10);
	auto marker = std::make_unique<MissionMarker>(false, "", "m");
	marker->setCharacter(hero.get());
	// Aiming registers the marker with the character. That list is how removeAllMarkers() below
	// reaches the marker.
	ASSERT_EQ(hero->getMissionMarkers().size(), 1u);
	marker->removeCharacter(other.get());
	marker->removeCharacter(nullptr);
	EXPECT_FALSE(marker->isDone()) << "another character is not the target";
	hero->removeAllMarkers();
	EXPECT_TRUE(marker->isDone());
	EXPECT_TRUE(hero->getMissionMarkers().empty());

	// A marker deleted while it points at a character leaves the character's list.
	auto second = std::make_unique<MissionMarker>(false, "", "m");
	second->setCharacter(other.get());
	second.reset();
	EXPECT_TRUE(other->getMissionMarkers().empty());
}

TEST_F(MissionMarkerTest, TheTargetMarkerBobsThreePixelsEverySixTenthsOfASecond)
{
	hero = standing(0, 0);
	MissionMarker marker(true, "", "m");
	marker.setPosition(Vector2d(500, 0), town.get());
	marker.setTargetMission(true);
	std::string bobs;
	for (int i = 0; i < 16; ++i) {
		frame(40);
		marker.update(hero.get(), 0);
		// Rounds instead of truncating, so a sum such as 0.7999 still reads as 8.
		bobs += std::to_string(int(std::lround(marker.getBob() * 10))) + " ";
	}
	// Up by 0.4 a frame to 1, down to -2, up again: in tenths of a pixel.
	EXPECT_EQ(bobs, "4 8 10 6 2 -2 -6 -10 -14 -18 -20 -16 -12 -8 -4 0 ");

	// No longer the target: it rests at 0 and starts rising next time.
	marker.setTargetMission(false);
	frame(40);
	marker.update(hero.get(), 0);
	// Compared exactly, because the bob is expected to be set to 0 rather than to approach it in
	// steps.
	EXPECT_EQ(marker.getBob(), 0);
	marker.setTargetMission(true);
	frame(40);
	marker.update(hero.get(), 0);
	EXPECT_NEAR(marker.getBob(), 0.4, 1e-9);
	// Without a player nothing moves.
	frame(40);
	marker.update(nullptr, 0);
	// 40 ms have passed on the clock, yet the value from the previous update stays.
	EXPECT_NEAR(marker.getBob(), 0.4, 1e-9);
}

TEST_F(MissionMarkerTest, TheDirectionLeadsFromTheCharacterToATargetInItsLevel)
{
	hero = standing(100, 100);
	// A null level stands for town. The direction has length 1: from (100, 100) to (130, 60) is
	// (30, -40), 50 long, which gives (0.6, -0.8), with y negative upwards. The rows without a
	// direction expect the starting value (9, 9) to remain.
	struct Case {
		char const* what;
		Vector2d target;
		Level* level;
		bool found;
		Vector2d dir;
	} const cases[] = {
		{"to the right", Vector2d(400, 100), nullptr, true, Vector2d(1, 0)},
		{"diagonally up", Vector2d(130, 60), nullptr, true, Vector2d(0.6, -0.8)},
		{"a quarter away", Vector2d(100.25, 100), nullptr, true, Vector2d(1, 0)},
		{"under 0.1 away", Vector2d(100.0625, 100), nullptr, false, Vector2d(9, 9)},
		{"in another level", Vector2d(400, 100), inn.get(), false, Vector2d(9, 9)},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		MissionMarker marker(false, "", "m");
		marker.setPosition(c.target, c.level ? c.level : town.get());
		Vector2d dir(9, 9);
		EXPECT_EQ(marker.getBestDirectionFromCharacter(hero.get(), dir), c.found);
		EXPECT_NEAR(dir.x, c.dir.x, 1e-9);
		EXPECT_NEAR(dir.y, c.dir.y, 1e-9);
	}
	MissionMarker marker(false, "", "m");
	marker.setPosition(Vector2d(400, 100), town.get());
	Vector2d dir(0, 0);
	EXPECT_FALSE(marker.getBestDirectionFromCharacter(nullptr, dir));
	// Never given a level, so there is none to match with the target's, and the call must cope
	// with that.
	CharacterElement nowhere(nullptr);
	EXPECT_FALSE(marker.getBestDirectionFromCharacter(&nowhere, dir)) << "in no level";
}

} // namespace
