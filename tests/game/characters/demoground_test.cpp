// The ground of the demo's levels ends at a wall: a room's sides, a town's edge, the sea, a
// pond. From a handful of points of each demo level, the hero clicks the ground at the edge of
// the view towards each of eight directions (and far beyond it), as a player does when black
// shows there; every walk stays on the ground and ends there, as far as the ground goes. A
// click on the black beyond an edge takes him to the ground point nearest to it that he can
// reach, not only as far as the first wall in the click's direction lets him; a click on ground
// the ground itself lets him reach takes him there, wherever it lies: judged by a flood of the
// test's own over the ground round him, never by the route search.
//
// Every outline standing on that ground, and every outline of the definitions it is made of,
// lies within its bounding circle, as the collision tests and the route search take it.
//
// The levels are the committed demo levels, loaded as the game loads them, with the hero alone
// in them: his walk, the route over the path nodes and the collision pass are the game's own,
// frame by frame on the fake clock, the view (where the collision pass works) kept on him.
#include "qmlib/files/file_testutil.h"

#include "base/timesource.h"
#include "game/characters/characterelement.h"
#include "game/characters/characterstate.h"
#include "game/characters/statemessages.h"
#include "game/levels/elementengine.h"
#include "game/levels/entitydef.h"
#include "game/levels/entitydefs.h"
#include "game/levels/intersectedelements.h"
#include "game/levels/layer.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/levels/tileelement.h"
#include "game/levels/tileelementdef.h"
#include "game/levels/tileelementdefs.h"
#include "game/levels/tilegridnode.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "game/session/gamewindow.h"
#include "game/singletons_testutil.h"
#include "support/sourcedir.h"
#include "files/file.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/window.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using OvGUI::Vector2d;

// Where the hero starts, in each demo level: by its edges and corners, at the ends of the
// road, by the water, and in the middle of the small rooms and patches, each on the ground and
// clear of everything standing there.
struct From {
	char const* level;
	double x, y;
	char const* where;
};
From const kFrom[] = {
	{"france", -10700, 17440, "the road's west end, by the gangway to England"},
	{"france", -8420, 17440, "the road's east end, by the ferry"},
	{"france", -9440, 16720, "north of the inn"},
	{"france", -8420, 17860, "the start's south-east corner"},
	{"france", 700, 1980, "the square's north-west corner"},
	{"france", 2240, 2910, "the pond's south shore, by the boat"},
	{"france", 1900, 2660, "the pond's west shore"},
	{"france", 2520, 3100, "the square's east edge"},
	{"france", 1330, 3790, "the square's south edge, east of the meadow"},
	{"france", 60, 4100, "the meadow's south-west corner"},
	{"france", 0, 400, "the open ground where lost horses go"},
	{"england", 0, 280, "the quay, by the gangway"},
	{"england", -900, 280, "the west end of the shore"},
	{"england", 900, 280, "the east end of the shore"},
	{"england", -900, -590, "the north-west corner"},
	{"england", 40, -600, "the lane's north end"},
	{"harlowehouse", 0, 40, "the middle of the room"},
	{"harlowehouse", -230, 140, "the room's south-west corner"},
	{"tarbesinn", 0, 60, "the middle of the room"},
	{"tarbesinn", -270, 40, "the room's west side"},
	{"tarbesinn_up", 40, 0, "the middle of the room"},
	{"tarbesinn_up", 190, -110, "the room's north-east corner"},
};

// The eight directions, and their names for the messages.
struct Direction {
	double x, y;
	char const* name;
};
Direction const kDirections[] = {{1, 0, "east"}, {1, 1, "south-east"}, {0, 1, "south"},
	{-1, 1, "south-west"}, {-1, 0, "west"}, {-1, -1, "north-west"}, {0, -1, "north"},
	{1, -1, "north-east"}};

// How far a click lies: at the edge of the 800 x 600 view around the hero, and far beyond it
// (a walk a script or a held button may order).
struct Reach {
	double x, y;
	char const* name;
};
Reach const kReaches[] = {{380, 280, "at the view's edge"}, {4000, 4000, "far off"}};

// Clicks beyond an edge of the ground, as a player gives them on a screen of 1024 x 768 (the
// view 800 level units across, 1.28 pixels a unit, its centre 5 above the hero), each with the
// ground point nearest to the click that the hero reaches: the floor's edge less the half of
// his outline (10 across, 8.66 up and down), level with the click or at the corner.
struct Beyond {
	char const* level;
	double x, y;             // where he stands
	int screenX, screenY;    // the click
	double endX, endY;       // where he stops
	char const* where;
};
Beyond const kBeyond[] = {
	{"harlowehouse", 0, 130, 1010, 300, 270, 59.4, "Harlowe's house, from his door, right of the floor"},
	{"harlowehouse", 0, 40, 10, 300, -270, -30.6, "Harlowe's house, left of the floor"},
	{"harlowehouse", 0, 40, 512, 10, 0, -191.3, "Harlowe's house, above the floor"},
	{"harlowehouse", 0, 40, 512, 760, 0, 191.3, "Harlowe's house, below the floor"},
	{"england", -950, 291, 10, 90, -950, 56.3, "England's west edge, up and to the left"},
	{"france", -10860, 17440, 10, 90, -10870, 17205.3, "the road's west end, up and to the left"},
	{"france", -8340, 17900, 1010, 760, -8330, 17910.3, "the start's south-east corner, into it"},
	{"tarbesinn", 69, -75, 1002, 579, 309, 72, "the inn, north of the stair, right of the floor"},
};
// How near his end is to the nearest point: the walk ends a unit short of the edge.
constexpr double kBeyondTolerance = 3.0;

// Clicks on the ground that the route search's walk gets him to, though no path node near them
// sees them in a straight line: beside the crates on England's quay, where his walk along the
// nodes comes to a point from which the click lies straight ahead. Far clicks, as a held
// button or a script gives them.
struct Reached {
	char const* level;
	double x, y;     // where he stands
	double toX, toY; // the click
	char const* where;
};
Reached const kReached[] = {
	{"england", 900, 280, -260, 260, "the quay east of quay_crate3, from the shore's east end"},
	{"england", -900, -590, -260, 230, "the quay east of quay_crate3, from the north-west corner"},
	{"england", -900, 280, -180, 260, "the quay west of quay_crate1, from the shore's west end"},
};
// How near his end is to the click: the walk stops within half a unit of its end.
constexpr double kReachedTolerance = 1.0;

// Clicks on ground the ground lets him reach, where the route over the path nodes fell short:
// no node in a straight line from him or from the click, or the nodes' links missing a gap he
// fits through. The walk went straight until something stopped it.
Reached const kFellShort[] = {
	{"england", -501, 289, -260, 260, "the quay between quay_crate3 and the stacked crates, from the grass west of it"},
	{"england", -325, 266, -260, 260, "the same spot, from the far side of quay_crate3, where the first click left him"},
	{"england", -261, 259, -500, 290, "the grass west of the quay, from the spot between the crates"},
	{"england", -261, 259, -400, 160, "north-west of the quay, from the spot between the crates"},
	{"england", -261, 259, -560, 120, "farther north-west, from the spot between the crates"},
	{"england", -240, 260, -640, 0, "the lane's west end, from beside quay_crate3"},
	{"england", -200, 300, -600, 0, "the lane's west end, from the quay's south edge"},
	{"england", -520, 220, -240, 280, "the quay south of the crates, from the grass"},
	{"harlowehouse", 260, 155, -140, -145, "the room's north-west, from its south-east corner"},
	{"harlowehouse", -195, -170, -235, -110, "beside the bed, from the room's north-west corner"},
	{"tarbesinn", -300, -180, -180, -200, "the inn's north wall, from its north-west corner"},
};

// The levels the lattice test goes over.
char const* const kDemoLevels[] = {"england", "harlowehouse", "tarbesinn", "tarbesinn_up",
	"france"};

// The floor cells of a level (40 x 40, on the lattice the floors are laid on), each with the
// name of the floor drawn on top there.
class Floor {
public:
	explicit Floor(Level& level)
	{
		ElementEngine* engine = level.getElementEngine();
		for (int i = 0; i < engine->getNumLayers(); ++i) {
			Layer* layer = engine->getLayer(i);
			if (layer->getSortedDraw())
				continue;
			TileGridTree::Tiles grid;
			layer->getTileGrid()->getUnsortedElements(-kFar, -kFar, kFar, kFar, grid);
			for (auto const& t : grid)
				lay(t.get());
			std::vector<Element*> free;
			layer->getQuadtree(kIntersectNone)->getUnsortedElements(-kFar, -kFar, kFar, kFar, free);
			for (Element* e : free)
				if (e->getElementType() == kElementTile)
					lay(static_cast<TileElement*>(e));
		}
	}

	// Ground: a floor other than water.
	bool ground(Vector2d p) const
	{
		auto const found = top.find(cell(p));
		return found != top.end() && found->second != "water";
	}
	// The hero's feet on the ground: the point he stands on and the points a little short of
	// his outline's edge all round.
	bool feetOnGround(Vector2d p) const
	{
		for (Vector2d const d : {Vector2d(0, 0), Vector2d(8, 0), Vector2d(-8, 0), Vector2d(0, 8),
				 Vector2d(0, -8)})
			if (!ground(p + d))
				return false;
		return true;
	}

private:
	static constexpr int kFar = 1000000;

	static std::pair<int, int> cell(Vector2d p)
	{
		return {int(std::floor(p.x / 40)), int(std::floor(p.y / 40))};
	}
	void lay(TileElement* t)
	{
		if (t->getTileDef())
			top[cell(t->getPos())] = t->getTileDef()->getName().c_str();
	}

	std::map<std::pair<int, int>, std::string> top;
};

// The ground round a start point that the ground itself lets the hero reach: a flood over a
// lattice of points 10 apart from him, within the picture round him (800 x 600), over points
// where his feet are on the ground and he fits, each step one that his body slides along in a
// straight line (the route search plays no part).
class Flood {
public:
	static constexpr int kStep = 10;
	static constexpr int kHalfWidth = 400;
	static constexpr int kHalfHeight = 300;

	Flood(Level& level, Floor const& ground, OvGUI::ConvexPolygons* body, Vector2d start)
		: engine(level.getElementEngine()), ground(ground), body(body), start(start),
		  reached(size_t(kColumns * kRows), 0), underFoot(size_t(kColumns * kRows), kUnknown)
	{
		if (!fits(start))
			return;
		// A step his body slides along ends where he fits: the ground under his feet is all
		// there is left to look at.
		std::vector<std::pair<int, int>> queue{{0, 0}};
		reached[at(0, 0)] = 1;
		for (size_t q = 0; q < queue.size(); ++q) {
			auto const [i, j] = queue[q];
			Vector2d const a = point(i, j);
			for (auto const& [di, dj] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
				int const ni = i + di;
				int const nj = j + dj;
				if (std::abs(ni) > kHalfWidth / kStep || std::abs(nj) > kHalfHeight / kStep ||
					reached[at(ni, nj)])
					continue;
				Vector2d const b = point(ni, nj);
				if (!feetOnGround(ni, nj) || !engine->clearPathBetween(a, b, body))
					continue;
				reached[at(ni, nj)] = 1;
				queue.push_back({ni, nj});
			}
		}
		lattice = std::move(queue);
	}

	// Whether he gets to the point: he fits there, and a point of the flood within a step of
	// it sees it in a straight line.
	bool gets(Vector2d goal) const
	{
		if (!fits(goal))
			return false;
		Vector2d const off = (goal - start) / kStep;
		for (int j = int(std::floor(off.y)) - 1; j <= int(std::ceil(off.y)) + 1; ++j)
			for (int i = int(std::floor(off.x)) - 1; i <= int(std::ceil(off.x)) + 1; ++i)
				if (std::abs(i) <= kHalfWidth / kStep && std::abs(j) <= kHalfHeight / kStep &&
					reached[at(i, j)] && (point(i, j) - goal).getR() <= kStep &&
					engine->clearPathBetween(point(i, j), goal, body))
					return true;
		return false;
	}
	// The points of the flood 40 apart from him, as a player's clicks fall over the picture.
	std::vector<Vector2d> clicks() const
	{
		std::vector<Vector2d> out;
		for (auto const& [i, j] : lattice)
			if ((i || j) && i % 4 == 0 && j % 4 == 0)
				out.push_back(point(i, j));
		return out;
	}

private:
	static constexpr int kColumns = 2 * kHalfWidth / kStep + 1;
	static constexpr int kRows = 2 * kHalfHeight / kStep + 1;

	size_t at(int i, int j) const
	{
		return size_t((j + kHalfHeight / kStep) * kColumns + i + kHalfWidth / kStep);
	}
	Vector2d point(int i, int j) const { return start + Vector2d(i * kStep, j * kStep); }
	// Looked up once for each point of the lattice.
	bool feetOnGround(int i, int j)
	{
		int8_t& known = underFoot[at(i, j)];
		if (known == kUnknown)
			known = ground.feetOnGround(point(i, j)) ? 1 : 0;
		return known == 1;
	}
	bool fits(Vector2d p) const
	{
		return ground.feetOnGround(p) && engine->clearPathBetween(p, p, body);
	}

	ElementEngine* engine;
	Floor const& ground;
	OvGUI::ConvexPolygons* body;
	Vector2d start;
	std::vector<uint8_t> reached;
	static constexpr int8_t kUnknown = -1;
	std::vector<int8_t> underFoot;
	std::vector<std::pair<int, int>> lattice;
};

// Start points round everything standing in a level (its furniture, its crates, the walls at
// its corners): the corners and the middles of the sides of each outline's box, 20 beyond it,
// where the hero's feet are on the ground and he fits; one to a square of kStartSquare, so
// that a row of crates gives a few.
constexpr int kStartSquare = 160;
std::vector<Vector2d> StartPoints(Level& level, Floor const& ground, OvGUI::ConvexPolygons* body)
{
	constexpr int kFar = 1000000;
	ElementEngine* engine = level.getElementEngine();
	std::map<std::pair<int, int>, Vector2d> chosen;
	for (int layer = 0; layer < engine->getNumLayers(); ++layer) {
		std::vector<Element*> standing;
		engine->getLayer(layer)->getQuadtree(kIntersectStatic)->getUnsortedElements(-kFar,
			-kFar, kFar, kFar, standing);
		for (Element* e : standing) {
			if (!e->getIntersectionPolys())
				continue;
			double left = kFar, top = kFar, right = -kFar, bottom = -kFar;
			for (auto const& poly : e->getIntersectionPolys()->getPolygons()) {
				poly->setElement(e);
				poly->forceAbsRecompute();
				poly->computeAbs();
				for (Vector2d const& q : poly->getAbsPoints()) {
					left = std::min(left, q.x);
					right = std::max(right, q.x);
					top = std::min(top, q.y);
					bottom = std::max(bottom, q.y);
				}
			}
			for (double x : {left - 20, (left + right) / 2, right + 20})
				for (double y : {top - 20, (top + bottom) / 2, bottom + 20}) {
					Vector2d const p(std::round(x), std::round(y));
					if (ground.feetOnGround(p) && engine->clearPathBetween(p, p, body))
						chosen.emplace(std::make_pair(int(std::floor(p.x / kStartSquare)),
										   int(std::floor(p.y / kStartSquare))),
							p);
				}
		}
	}
	std::vector<Vector2d> out;
	for (auto const& [square, p] : chosen)
		out.push_back(p);
	return out;
}

// The feet of the stairs standing in a level: the doors of that kind.
std::vector<DoorElement*> StairFeet(Level& level)
{
	constexpr int kFar = 1000000;
	std::vector<DoorElement*> out;
	ElementEngine* engine = level.getElementEngine();
	for (int i = 0; i < engine->getNumLayers(); ++i) {
		std::vector<Element*> solid;
		engine->getLayer(i)->getQuadtree(kIntersectStatic)->getUnsortedElements(-kFar, -kFar,
			kFar, kFar, solid);
		for (Element* e : solid)
			if (e->getElementType() == kElementDoor &&
				static_cast<DoorElement*>(e)->getDoorType()->getType() == DoorType::kStairsBottom)
				out.push_back(static_cast<DoorElement*>(e));
	}
	return out;
}

std::string At(Vector2d p)
{
	std::ostringstream out;
	out << "(" << p.x << ", " << p.y << ")";
	return out.str();
}

// The points of an outline that lie beyond its bounding circle (its centre and radius), each
// with how far; empty when the circle holds them all. Points placed in the world may lie a
// rounding error beyond it.
std::string Outside(std::vector<Vector2d> const& points, Vector2d centre, double radius,
	double rounding = 0)
{
	std::ostringstream out;
	for (Vector2d const& p : points)
		if (!((p - centre).getR() <= radius + rounding))
			out << " " << At(p) << " by " << (p - centre).getR() - radius;
	return out.str();
}

// The same for each polygon of a set: as it is defined, and placed by e (when given) as the
// collision tests place it.
void ExpectWithinCircles(OvGUI::ConvexPolygons* set, Element* e, int& outlines)
{
	if (!set)
		return;
	for (auto const& poly : set->getPolygons()) {
		++outlines;
		EXPECT_EQ(Outside(poly->getPoints(), poly->getLocalCenter(), poly->getLocalRadius()), "")
			<< "beyond the circle of radius " << poly->getLocalRadius() << " round "
			<< At(poly->getLocalCenter());
		if (!e)
			continue;
		poly->setElement(e);
		poly->forceAbsRecompute();
		poly->computeAbs();
		EXPECT_EQ(Outside(poly->getAbsPoints(), poly->getAbsCenter(), poly->getAbsRadius(), 1e-9),
			"") << "placed in the level";
	}
}

class DemoGroundTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Tables another test may have left made from its own files are made again from the
		// demo data.
		gametest::LeaveNothingBehind();
		oldCwd = std::filesystem::current_path();
		std::filesystem::current_path(std::filesystem::path(QM_SOURCE_DIR) / "data");
		filetest::ResetFileLayer();
		TFile::ScanForResources();
		GameWindow::registerLowerFolders();
		OvGUI::ConvexPolygon::setFrameClock([]() -> uint32_t { return 0; });
		clock.SetMicroseconds(5000000);
		OvGUI::Timer::instance()->update();
	}
	void TearDown() override
	{
		// Out of his level before he and the levels go.
		if (hero)
			hero->setLevel(nullptr, Vector2d(0, 0));
		hero.reset();
		levels.clear();
		gametest::LeaveNothingBehind();
		OvGUI::ConvexPolygon::setFrameClock(nullptr);
		filetest::ResetFileLayer();
		std::filesystem::current_path(oldCwd);
	}

	// The demo level, loaded as the game loads it (once), or null.
	Level* level(char const* name)
	{
		auto found = levels.find(name);
		if (found != levels.end())
			return found->second.first.get();
		auto l = std::make_unique<Level>(&window, nullptr);
		EXPECT_TRUE(l->load(false, name)) << name;
		auto floor = std::make_unique<Floor>(*l);
		Level* out = l.get();
		levels[name] = {std::move(l), std::move(floor)};
		return out;
	}
	Floor const& floor(char const* name) { return *levels.at(name).second; }

	// The view centred on the point, as the camera keeps it on the hero.
	void look(Vector2d p)
	{
		window.setSpriteLeft(int(p.x) - 400);
		window.setSpriteRight(int(p.x) + 400);
		window.setSpriteTop(int(p.y) - 300);
		window.setSpriteBottom(int(p.y) + 300);
	}

	// The hero, new and alone, standing at the point of the level.
	CharacterElement* standAt(Level* in, Vector2d at)
	{
		if (hero)
			hero->setLevel(nullptr, Vector2d(0, 0));
		hero = std::make_unique<CharacterElement>(nullptr);
		hero->setHasAIScript(false);
		hero->setPlayer(true);
		hero->setLevel(in, at);
		look(at);
		return hero.get();
	}

	// What came of a walk: the first place off the ground the hero came to (empty when there
	// was none), whether he stood again, and where he was then.
	struct Walked {
		std::string off;
		bool ended = false;
		Vector2d end{0, 0};
	};

	// How the frames of a walk are made: the level's whole update, or the hero's own update
	// and his collisions with what stands round him (the same reactions to the same pairs
	// as the level's collision pass makes for him when he is alone, at a fraction of the
	// cost).
	enum class Frames { kWholeLevel, kHeroAlone };

	// The hero, alone at the point of the level, ordered to walk to the target as a click on
	// the ground orders him (or, with click false, as a script orders a walk: along the route
	// the route search plans to the target itself), followed frame by frame until he stands
	// again.
	Walked walk(Level* in, Floor const& ground, Vector2d from, Vector2d to, bool click = true,
		Frames frames = Frames::kWholeLevel)
	{
		standAt(in, from);
		if (click)
			hero->playerPathfindToPos(int(to.x), int(to.y));
		else
			hero->pathfindToPos(to.x, to.y);
		Walked out;
		for (int i = 0; i < kMostFrames && !out.ended; ++i) {
			clock.AdvanceMs(40);
			OvGUI::Timer::instance()->update();
			if (frames == Frames::kWholeLevel)
				in->update(false);
			else
				heroFrame(in);
			look(hero->getPos());
			if (out.off.empty() && !ground.feetOnGround(hero->getPos()))
				out.off = At(hero->getPos());
			out.ended = hero->getStateType() == kStateIdle;
		}
		out.end = hero->getPos();
		return out;
	}

	// The hero's update, then his collisions with everything near him, recorded and reacted
	// to as the level's collision pass does.
	void heroFrame(Level* in)
	{
		hero->update();
		ElementEngine* engine = in->getElementEngine();
		std::vector<Element*> near;
		for (int i = 0; i < engine->getNumLayers(); ++i)
			engine->getElementsAt(hero->getPos(), i, kCollisionReach, false, near);
		std::list<IntersectedElements*> records;
		for (Element* e : near)
			if (e != hero.get())
				hero->intersectAndAddToList(e, records);
		for (IntersectedElements* r : records) {
			std::unique_ptr<IntersectedElements> record(r);
			record->first->doReaction(record->second, record->push);
		}
	}
	// The reach of his outline, and more: the trees' cells are looked at with the room their
	// elements may take beyond them.
	static constexpr double kCollisionReach = 20;

	// Frames of 40 ms: a walk across a whole room and more.
	static constexpr int kMostFrames = 3000;

	TManualTimeSource clock;
	TScopedTimeSource scoped{clock};
	OvGUI::Window window;
	std::filesystem::path oldCwd;
	std::map<std::string, std::pair<std::unique_ptr<Level>, std::unique_ptr<Floor>>> levels;
	std::unique_ptr<CharacterElement> hero;
};

TEST_F(DemoGroundTest, AWalkTowardsEachOfEightDirectionsEndsOnTheGround)
{
	for (From const& from : kFrom) {
		Level* in = level(from.level);
		ASSERT_NE(in, nullptr);
		Floor const& ground = floor(from.level);
		Vector2d const start(from.x, from.y);
		ASSERT_TRUE(ground.feetOnGround(start)) << from.level << ", " << from.where;
		ASSERT_TRUE(standAt(in, start)->isFreePosition(start)) << from.level << ", " << from.where;
		for (Reach const& reach : kReaches)
			for (Direction const& d : kDirections) {
				Vector2d const to = start + Vector2d(d.x * reach.x, d.y * reach.y);
				SCOPED_TRACE(std::string(from.level) + ": from " + from.where + " " + At(start) +
				             ", a click " + reach.name + " to the " + d.name + " " + At(to));
				Walked const w = walk(in, ground, start, to);
				EXPECT_EQ(w.off, "") << "took the hero off the ground; he stopped at " << At(w.end);
				EXPECT_TRUE(w.ended) << "he still walks, at " << At(w.end);
				EXPECT_LT((to - w.end).getR(), (to - start).getR() - 10)
					<< "he did not walk towards it; he stands at " << At(w.end);
			}
	}
}

TEST_F(DemoGroundTest, AClickBeyondAnEdgeWalksToTheNearestGroundPoint)
{
	for (Beyond const& row : kBeyond) {
		Level* in = level(row.level);
		ASSERT_NE(in, nullptr);
		Floor const& ground = floor(row.level);
		Vector2d const start(row.x, row.y);
		Vector2d const to = start + Vector2d((row.screenX - 512) / 1.28, (row.screenY - 384) / 1.28 - 5);
		SCOPED_TRACE(std::string(row.level) + ": " + row.where + ", from " + At(start) +
		             " to " + At(to));
		ASSERT_TRUE(ground.feetOnGround(start));
		ASSERT_TRUE(standAt(in, start)->isFreePosition(start));
		ASSERT_FALSE(ground.ground(to)) << "a click beyond the edge";
		Walked const w = walk(in, ground, start, to);
		EXPECT_EQ(w.off, "") << "took the hero off the ground; he stopped at " << At(w.end);
		EXPECT_TRUE(w.ended) << "he still walks, at " << At(w.end);
		EXPECT_NEAR(w.end.x, row.endX, kBeyondTolerance) << At(w.end);
		EXPECT_NEAR(w.end.y, row.endY, kBeyondTolerance) << At(w.end);
	}
}

TEST_F(DemoGroundTest, NoOneStandsAmongTheRailsOfAStair)
{
	// The body of a stair's foot as it is drawn: its steps rise 80 over 80 from the foot's
	// end, between two rails, the upper one from 11 below the door's point there; under them
	// its side wall goes down to its own outline, 30 below the door's point. The hero fits at
	// no point between the upper rail and that outline, and still where a walk up it starts.
	int stairs = 0;
	for (char const* name : {"france", "england", "harlowehouse", "tarbesinn", "tarbesinn_up"}) {
		Level* in = level(name);
		ASSERT_NE(in, nullptr);
		for (DoorElement* foot : StairFeet(*in)) {
			++stairs;
			Vector2d const at = foot->getPos();
			SCOPED_TRACE(std::string(name) + ": the stair's foot at " + At(at));
			CharacterElement* h = standAt(in, foot->getAccessPointOut(nullptr));
			EXPECT_TRUE(h->isFreePosition(h->getPos())) << "where a walk up it starts";
			for (double x = -30; x <= 30; x += 15)
				for (double y = -29 - x + 4; y <= 26; y += 6) {
					Vector2d const p = at + Vector2d(x * foot->getFlipMult(), y);
					EXPECT_FALSE(h->isFreePosition(p)) << "he fits among its rails at " << At(p);
				}
		}
	}
	EXPECT_GT(stairs, 0);
}

TEST_F(DemoGroundTest, AClickOnGroundHisWalkGetsToTakesHimThere)
{
	for (Reached const& row : kReached) {
		Level* in = level(row.level);
		ASSERT_NE(in, nullptr);
		Floor const& ground = floor(row.level);
		Vector2d const start(row.x, row.y);
		Vector2d const to(row.toX, row.toY);
		SCOPED_TRACE(std::string(row.level) + ": " + row.where + ", from " + At(start) +
		             " to " + At(to));
		ASSERT_TRUE(ground.feetOnGround(to));
		ASSERT_TRUE(standAt(in, start)->isFreePosition(to));
		ASSERT_LT((walk(in, ground, start, to, false).end - to).getR(), kReachedTolerance)
			<< "the route search's own walk gets there";
		Walked const w = walk(in, ground, start, to);
		EXPECT_TRUE(w.ended) << "he still walks, at " << At(w.end);
		EXPECT_LT((w.end - to).getR(), kReachedTolerance) << "he stopped at " << At(w.end);
	}
}

TEST_F(DemoGroundTest, AClickWhereTheNodesFellShortTakesHimThere)
{
	for (Reached const& row : kFellShort) {
		Level* in = level(row.level);
		ASSERT_NE(in, nullptr);
		Floor const& ground = floor(row.level);
		Vector2d const start(row.x, row.y);
		Vector2d const to(row.toX, row.toY);
		SCOPED_TRACE(std::string(row.level) + ": " + row.where + ", from " + At(start) +
		             " to " + At(to));
		CharacterElement outline(nullptr);
		ASSERT_TRUE(Flood(*in, ground, outline.getIntersectionPolys(), start).gets(to))
			<< "the ground lets him reach it";
		Walked const w = walk(in, ground, start, to);
		EXPECT_EQ(w.off, "") << "took the hero off the ground; he stopped at " << At(w.end);
		EXPECT_TRUE(w.ended) << "he still walks, at " << At(w.end);
		EXPECT_LT((w.end - to).getR(), kReachedTolerance) << "he stopped at " << At(w.end);
	}
}

TEST_F(DemoGroundTest, AClickOnGroundTheGroundLetsHimReachTakesHimThere)
{
	// From start points round everything standing in each demo level and the other tests'
	// own, a click on every point 40 apart of the ground round him that the flood reaches;
	// the clicks he walks in a straight line are left out. Outlines are placed once a frame,
	// as in the game, not at every test.
	OvGUI::ConvexPolygon::setFrameClock(nullptr);
	CharacterElement outline(nullptr);
	OvGUI::ConvexPolygons* body = outline.getIntersectionPolys();
	int starts = 0;
	int clicks = 0;
	std::vector<std::string> missed;
	for (char const* name : kDemoLevels) {
		Level* in = level(name);
		ASSERT_NE(in, nullptr);
		Floor const& ground = floor(name);
		ElementEngine* engine = in->getElementEngine();
		std::vector<Vector2d> from = StartPoints(*in, ground, body);
		for (From const& f : kFrom)
			if (std::string(f.level) == name)
				from.push_back(Vector2d(f.x, f.y));
		for (Vector2d const start : from) {
			++starts;
			for (Vector2d const to : Flood(*in, ground, body, start).clicks()) {
				if (engine->clearPathBetween(start, to, body))
					continue;
				++clicks;
				Walked const w = walk(in, ground, start, to, true, Frames::kHeroAlone);
				if (w.off.empty() && w.ended && (w.end - to).getR() < kReachedTolerance)
					continue;
				std::ostringstream line;
				line << name << ": from " << At(start) << ", a click on " << At(to)
					 << (w.off.empty() ? "" : " took him off the ground at " + w.off)
					 << (w.ended ? " left him at " : " still walks at ") << At(w.end);
				missed.push_back(line.str());
			}
		}
	}
	EXPECT_GT(starts, 150) << "start points";
	EXPECT_GT(clicks, 4000) << "clicks on ground he reaches";
	std::ostringstream first;
	for (size_t i = 0; i < std::min<size_t>(missed.size(), 20); ++i)
		first << "\n  " << missed[i];
	EXPECT_EQ(missed.size(), 0u) << "of " << clicks << " clicks, the first:" << first.str();
}

TEST_F(DemoGroundTest, EveryOutlineInTheDemoLiesWithinItsCircle)
{
	// Every element of every layer, with its collision and mouse-over outlines, as it is
	// defined and as it stands in the level.
	int outlines = 0;
	for (char const* name : kDemoLevels) {
		Level* in = level(name);
		ASSERT_NE(in, nullptr);
		ElementEngine* engine = in->getElementEngine();
		for (int layer = 0; layer < engine->getNumLayers(); ++layer)
			for (int type : {kIntersectNone, kIntersectStatic, kIntersectMoving}) {
				constexpr int kFar = 1000000;
				std::vector<Element*> elements;
				engine->getLayer(layer)->getQuadtree(type)->getUnsortedElements(-kFar, -kFar,
					kFar, kFar, elements);
				for (Element* e : elements)
					for (OvGUI::ConvexPolygons* set : {e->getIntersectionPolys(),
							 e->getInnerMouseOverPolys(), e->getOuterMouseOverPolys()}) {
						SCOPED_TRACE(std::string(name) + ": the element of kind " +
									 std::to_string(e->getElementType()) + " at " + At(e->getPos()));
						ExpectWithinCircles(set, e, outlines);
					}
			}
	}
	EXPECT_GT(outlines, 800) << "outlines in the demo levels";

	// The definitions, those no level uses included.
	std::string const assets = OvGUI::Pathnames::instance()->getEditableAssets().c_str();
	int defined = 0;
	using Outline = OvGUI::ConvexPolygons* (*)(str);
	std::pair<char const*, Outline> const tables[] = {
		{"tiledef", [](str def) -> OvGUI::ConvexPolygons* {
			 TileElementDef* tile = TileElementDefs::instance()->get(def);
			 return tile ? tile->getIntersectionPolys() : nullptr;
		 }},
		{"entitydef", [](str def) -> OvGUI::ConvexPolygons* {
			 EntityDef* entity = EntityDefs::instance()->getEntityDef(def);
			 return entity ? entity->getIntersectionPolys() : nullptr;
		 }},
	};
	for (auto const& table : tables) {
		char const* kind = table.first;
		Outline outline = table.second;
		OvGUI::XmlDocument::forEachRootChild(str((assets + kind + "s.xml").c_str()), false,
			str(kind), [&](OvGUI::XmlElement& xml) {
				str def;
				xml.queryStringAttribute("name", def);
				SCOPED_TRACE(std::string("the ") + kind + " " + def.c_str());
				ExpectWithinCircles(outline(def), nullptr, defined);
			});
	}
	EXPECT_GT(defined, 15) << "outlines of the definitions";
}

TEST_F(DemoGroundTest, TheDemoDefinitionFilesGiveCirclesThatHoldTheirPoints)
{
	// The circle a file gives is only the least the game takes; the demo's own are right.
	std::string const assets = OvGUI::Pathnames::instance()->getEditableAssets().c_str();
	int outlines = 0;
	for (char const* file : {"tiledefs.xml", "entitydefs.xml"})
		OvGUI::XmlDocument::forEachRootChild(str((assets + file).c_str()), false, str(""),
			[&](OvGUI::XmlElement& def) {
				str name;
				def.queryStringAttribute("name", name);
				def.resetIterateChildren();
				for (OvGUI::XmlElement set = def.iterateChildren("convexpolygons"); set.isValid();
					 set = def.iterateChildren("convexpolygons"))
					for (OvGUI::XmlElement poly = set.iterateChildren("convexpoly");
						 poly.isValid(); poly = set.iterateChildren("convexpoly")) {
						++outlines;
						double radius = 0, x = 0, y = 0;
						poly.queryDoubleAttribute("circleradius", radius);
						poly.queryDoubleAttribute("circlex", x);
						poly.queryDoubleAttribute("circley", y);
						std::vector<Vector2d> points;
						for (OvGUI::XmlElement p = poly.iterateChildren("point"); p.isValid();
							 p = poly.iterateChildren("point")) {
							double px = 0, py = 0;
							p.queryDoubleAttribute("x", px);
							p.queryDoubleAttribute("y", py);
							points.push_back(Vector2d(px, py));
						}
						EXPECT_EQ(Outside(points, Vector2d(x, y), radius), "")
							<< file << ": " << name.c_str() << ", the circle of radius " << radius
							<< " round " << At(Vector2d(x, y));
					}
			});
	EXPECT_GT(outlines, 10) << "outlines in the files";
}

} // namespace
