// Character goals: the search for a path of doors between levels and the choice of doors along
// it, on three levels (the town, the interior and a cellar); the queue's steps while the owner
// is idle or sitting, retries after a failure, watches removed with the goals that carry them,
// the horse taken only when it is near enough, and a whole errand from the town through two
// doors into a chair of the cellar.
#include "doorwalk_testutil.h"

#include "game/characters/charactergoals.h"
#include "game/characters/statesitting.h"
#include "game/economy/horseelement.h"
#include "game/objects/chairelement.h"
#include "game/objects/chairtype.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

class GoalsTest : public doorwalktest::DoorWalkTest {
protected:
	void SetUp() override
	{
		DoorWalkTest::SetUp();
		cellar = level();
		island = level();
		file("chairtype.xml", R"(<chairtype name="bench" sitdirection="right"
			accesspointx="40" accesspointy="20" sitpositionx="0" sitpositiony="-10"/>)");
		OvGUI::XmlDocument doc("chairtype.xml", false);
		ASSERT_TRUE(doc.isLoadOkay());
		OvGUI::XmlElement root = doc.getRoot();
		benchType.readXML(root);
	}
	void TearDown() override
	{
		for (auto const& c : owned)
			c->setLevel(nullptr, Vector2d(0, 0));
		chairs.clear();
		DoorWalkTest::TearDown();
		island.reset();
		cellar.reset();
	}

	// A door of the level leading one way to a position of another level, listed with the
	// level's doors and known by name to the test.
	DoorElement* gate(char const* name, Level* in, Vector2d at, Level* to, Vector2d comesOut)
	{
		DoorElement* d = door("doortop", in, at.x, at.y);
		d->setName(name);
		d->setDestinationLevel(to);
		d->setDestinationPosX(int(comesOut.x));
		d->setDestinationPosY(int(comesOut.y));
		in->addDoor(d);
		return d;
	}
	// A bench at (x, y): the sitter gets on and off at (x + 40, y + 20).
	ChairElement* bench(Level* in, double x, double y)
	{
		chairs.push_back(std::make_unique<ChairElement>(&benchType, nullptr));
		ChairElement* c = chairs.back().get();
		c->setPos(Vector2d(x, y));
		c->setLevel(in);
		return c;
	}
	static std::string names(std::list<DoorElement*> const& path)
	{
		std::string out;
		for (DoorElement* d : path)
			out += (out.empty() ? "" : " ") + std::string(d->getName().c_str());
		return out;
	}
	// The requests queued for c, dropped without being carried out.
	static size_t takeRequests(CharacterElement* c)
	{
		size_t n = queue()->getMessages().size();
		queue()->removeAllReferencesForCharacter(c);
		return n;
	}
	void expectSearchMarksCleared()
	{
		for (Level* l : {town.get(), interior.get(), cellar.get(), island.get()}) {
			EXPECT_FALSE(l->getSearchVisited());
			EXPECT_EQ(l->getSearchParentDoor(), nullptr);
		}
	}

	std::unique_ptr<Level> cellar;
	std::unique_ptr<Level> island; // no door leads there
	ChairType benchType;
	std::vector<std::unique_ptr<ChairElement>> chairs;
};

TEST_F(GoalsTest, DoorPathHasTheFewestDoorsFirstFoundInListOrder)
{
	gate("townToInterior", town.get(), {100, 0}, interior.get(), {0, 0});
	gate("townToCellar", town.get(), {200, 0}, cellar.get(), {0, 0});
	gate("townToInterior2", town.get(), {300, 0}, interior.get(), {0, 0});
	gate("interiorToCellar", interior.get(), {0, 0}, cellar.get(), {0, 0});
	gate("interiorToTown", interior.get(), {50, 0}, town.get(), {0, 0});
	gate("cellarToInterior", cellar.get(), {0, 0}, interior.get(), {0, 0});

	struct Case {
		char const* what;
		Level* from;
		Level* to;
		bool found;
		char const* path;
	};
	Case const cases[] = {
		{"the direct door beats the way through the interior", town.get(), cellar.get(), true,
			"townToCellar"},
		{"the same search again finds it again", town.get(), cellar.get(), true, "townToCellar"},
		{"of two doors to the same level the first listed", town.get(), interior.get(), true,
			"townToInterior"},
		{"two doors when no single one leads there", cellar.get(), town.get(), true,
			"cellarToInterior interiorToTown"},
		{"a level to itself needs no door", interior.get(), interior.get(), true, ""},
		{"no door leads to the island", town.get(), island.get(), false, ""},
		{"no level to start from", nullptr, town.get(), false, ""},
		{"no level to go to", town.get(), nullptr, false, ""},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::list<DoorElement*> path;
		EXPECT_EQ(GoalGetToLevel::generatePathToLevel(path, c.from, c.to), c.found);
		EXPECT_EQ(names(path), c.path);
		expectSearchMarksCleared();
	}
}

TEST_F(GoalsTest, DoorChoiceMakesTheWholeWalkShortest)
{
	// Two doors from the town into the interior, coming out at their own x, and two doors from
	// the interior down into the cellar.
	DoorElement* west = gate("west", town.get(), {100, 0}, interior.get(), {100, 500});
	DoorElement* east = gate("east", town.get(), {900, 0}, interior.get(), {900, 500});
	DoorElement* left = gate("left", interior.get(), {0, 0}, cellar.get(), {0, 0});
	DoorElement* right = gate("right", interior.get(), {1000, 0}, cellar.get(), {1000, 0});

	struct Case {
		char const* what;
		std::list<DoorElement*> found;
		Vector2d start, end;
		char const* chosen;
	};
	Case const cases[] = {
		{"the found door is the shortest", {west}, {100, 100}, {100, 500}, "west"},
		{"the other door when the way out of it is shorter", {west}, {100, 100}, {900, 500},
			"east"},
		{"of equal walks the first listed", {east}, {500, 0}, {500, 500}, "west"},
		{"the second stage's best door comes with the door that leads to it best", {west, left},
			{900, 100}, {0, 0}, "east left"},
		{"the near door of the town and the far one of the interior", {west, left}, {100, 100},
			{1000, 0}, "west right"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::list<DoorElement*> path = c.found;
		EXPECT_TRUE(GoalGetToLevel::optimizePath(path, c.start, c.end));
		EXPECT_EQ(names(path), c.chosen);
		for (DoorElement* d : {west, east, left, right}) {
			EXPECT_EQ(d->getPathCost(), 0);
			EXPECT_EQ(d->getPathPrevDoor(), nullptr);
		}
	}
	std::list<DoorElement*> none;
	EXPECT_FALSE(GoalGetToLevel::optimizePath(none, {0, 0}, {0, 0}));
	EXPECT_TRUE(none.empty());
}

TEST_F(GoalsTest, AWalkEndingWithin30OfThePointAccomplishesTheGoal)
{
	struct Case {
		char const* what;
		Vector2d start;
		Vector2d walkEnds;
		bool accomplished;
	};
	Case const cases[] = {
		{"exactly 30 away", {100, 100}, {370, 100}, true},
		{"30.01 away", {100, 100}, {369.99, 100}, false},
		{"already on the point when the walk is asked for", {400, 100}, {400, 100}, true},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		CharacterElement* walker = person(c.start.x, c.start.y);
		CharacterGoals* goals = walker->getCharacterGoals();
		goals->addGetToPoint(400, 100, town.get(), false);

		// The step that asks for the walk never judges it, even on the point.
		goals->update();
		EXPECT_EQ(takeRequests(walker), 1u);
		ASSERT_TRUE(goals->hasGoals());

		walker->setPos(c.walkEnds);
		goals->update();
		EXPECT_EQ(takeRequests(walker), 0u);
		EXPECT_EQ(goals->hasGoals(), !c.accomplished);
		if (c.accomplished)
			continue;
		// A failed goal starts over: the next step asks for the walk again.
		EXPECT_FALSE(goals->getGoals().front()->isInitialized());
		goals->update();
		EXPECT_EQ(takeRequests(walker), 1u);
		goals->clearGoals();
	}
}

TEST_F(GoalsTest, QueueWorksOnlyWhileIdleOrSittingAndGoesOnAfterADoneGoal)
{
	CharacterElement* c = person(100, 100);
	CharacterGoals* goals = c->getCharacterGoals();
	// Already in the town: done at its first step, and the next goal starts in the same step.
	goals->addGetToLevel(town.get(), c->getPos(), Vector2d(0, 0), false, -1);
	goals->addGetToPoint(300, 100, interior.get(), false);
	goals->update();
	ASSERT_EQ(goals->getGoals().size(), 1u);
	EXPECT_EQ(takeRequests(c), 0u);
	// The point's level is not the owner's: the goal fails, stays first and is tried again.
	Goal* waiting = goals->getGoals().front();
	EXPECT_FALSE(waiting->isFailed());
	EXPECT_FALSE(waiting->isInitialized());
	goals->update();
	EXPECT_EQ(goals->getGoals().front(), waiting);
	EXPECT_EQ(takeRequests(c), 0u);

	// While walking the queue waits.
	c->setLevel(interior.get(), Vector2d(100, 100));
	walkTo(c, 500, 500);
	ASSERT_EQ(c->getStateType(), kStateWalking);
	goals->update();
	EXPECT_EQ(takeRequests(c), 0u);
	EXPECT_FALSE(waiting->isInitialized());
	// Idle again it asks for its walk.
	queue()->idle(c);
	queue()->processMessages();
	goals->update();
	EXPECT_EQ(takeRequests(c), 1u);
	EXPECT_TRUE(waiting->isInitialized());
}

TEST_F(GoalsTest, WatchesGoWithTheGoalsThatCarryThem)
{
	WatchManager* watches = GameWindowTestAccess::addWatchManager(*game);
	DoorElement* inn = gate("inn", town.get(), {200, 0}, interior.get(), {0, 0});
	CharacterElement* c = person(100, 100);
	CharacterGoals* goals = c->getCharacterGoals();

	// Cleared before it was done.
	goals->addGetToPointInLevel(300, 100, town.get(), false, watches->addWatchUnlimited(c));
	goals->update();
	ASSERT_TRUE(watches->isWatched(c));
	goals->clearGoals();
	EXPECT_FALSE(watches->isWatched(c));
	EXPECT_FALSE(goals->hasGoals());
	takeRequests(c);

	// Done in steps: the sub-goals that finish first remove nothing.
	goals->addGetToPointInLevel(300, 100, interior.get(), false, watches->addWatchUnlimited(c));
	goals->update(); // asks to go through the inn's door
	ASSERT_EQ(queue()->getMessages().size(), 1u);
	takeRequests(c);
	c->setLevel(interior.get(), Vector2d(0, 0)); // came out inside
	goals->update();                                // through the door: now the walk
	EXPECT_EQ(takeRequests(c), 1u);
	EXPECT_TRUE(watches->isWatched(c));
	c->setPos(Vector2d(300, 110));
	goals->update();
	EXPECT_FALSE(goals->hasGoals());
	EXPECT_FALSE(watches->isWatched(c));
	(void)inn;
}

TEST_F(GoalsTest, TheHorseIsTakenOnlyWhenCloserThanHalfTheWay)
{
	struct Case {
		char const* what;
		bool hasHorse;
		double horseX;
		bool rides;
	};
	Case const cases[] = {
		{"49 away with the target 100 away", true, 49, true},
		{"50 away with the target 100 away", true, 50, false},
		{"no horse", false, 0, false},
	};
	for (Case const& row : cases) {
		SCOPED_TRACE(row.what);
		CharacterElement* c = person(0, 0);
		HorseElement horse(nullptr);
		horse.setPos(Vector2d(row.horseX, 0));
		if (row.hasHorse)
			c->setOwnedHorse(&horse);
		GoalGetToPointUseVehicle goal(c, 100, 0, town.get());
		goal.onIdleOrSit();
		ASSERT_FALSE(goal.getSubGoals().empty());
		Goal* first = goal.getSubGoals().front();
		EXPECT_EQ(dynamic_cast<GoalDriveVehicle*>(first) != nullptr, row.rides);
		EXPECT_NE(dynamic_cast<GoalGetToPoint*>(goal.getSubGoals().back()), nullptr);
		EXPECT_EQ(goal.getSubGoals().size(), row.rides ? 2u : 1u);
		c->setOwnedHorse(nullptr);
		takeRequests(c);
	}
}

TEST_F(GoalsTest, ACharacterCrossesTwoDoorsAndSitsOnTheCellarsBench)
{
	passage(town.get(), {200, 100}, interior.get(), {50, 300});
	passage(interior.get(), {300, 100}, cellar.get(), {300, 400});
	ChairElement* chair = bench(cellar.get(), 500, 300);
	CharacterElement* c = person(200, 300);
	c->getCharacterGoals()->addSitInChair(chair, false, -1);

	std::vector<Level*> visited;
	for (int i = 0; i < 5000 && c->getCharacterGoals()->hasGoals(); ++i) {
		frame(20);
		if (c->getLevel())
			c->update();
		else
			c->getInDoor()->update();
		if (c->getLevel() && (visited.empty() || visited.back() != c->getLevel()))
			visited.push_back(c->getLevel());
	}
	EXPECT_FALSE(c->getCharacterGoals()->hasGoals());
	EXPECT_EQ(visited, (std::vector<Level*>{town.get(), interior.get(), cellar.get()}));
	ASSERT_NE(c->getStateSitting(), nullptr);
	EXPECT_EQ(c->getStateSitting()->getChair(), chair);
	EXPECT_EQ(c->getPos(), Vector2d(500, 290));
}

} // namespace
