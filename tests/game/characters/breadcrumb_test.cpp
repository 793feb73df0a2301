// The footprint trail: print layout and opacity along a trail, feet alternating across
// edges and kept when the first edge is dropped, the corner cuts, the walker's tolerance by
// idle time, the target's allowance by distance, and the fades.
#include "route_testutil.h"

#include "game/characters/breadcrumbpathfinder.h"
#include "toolkit/pictures/imagemaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using OvGUI::Vector2d;

namespace {

class BreadcrumbTest : public routetest::RouteTest {
protected:
	void TearDown() override
	{
		OvGUI::ImageMaps::deleteInstance();
		RouteTest::TearDown();
	}
	std::unique_ptr<BreadcrumbPathfinder> trail(Vector2d from, Vector2d to)
	{
		auto b = std::make_unique<BreadcrumbPathfinder>(nullptr, engine.get(), 2);
		b->findPath(from, to, &walker);
		return b;
	}
	void frame(int ms = 40)
	{
		clock.AdvanceMs(ms);
		OvGUI::Timer::instance()->update();
	}
	// The side of a print from the edge a to b: +1 below the edge on screen (the +5 foot),
	// -1 above.
	static int Side(Vector2d p, Vector2d a, Vector2d b)
	{
		Vector2d rel(p.x - a.x, p.y - a.y);
		rel.rotatePoint(-Vector2d(b.x - a.x, b.y - a.y).getTheta());
		return rel.y > 0 ? 1 : -1;
	}
};

TEST_F(BreadcrumbTest, AStraightTrailPrintsEvery20AlternatingFeetAndFadesInWithDistance)
{
	auto b = trail(Vector2d(0, 0), Vector2d(300, 0));
	ASSERT_EQ(b->getDrawNodes(), (std::vector<Vector2d>{Vector2d(0, 0), Vector2d(300, 0)}));
	b->drawBreadcrumbPath(&window, 1.0f);
	auto const& prints = b->getLastPrints();
	ASSERT_EQ(prints.size(), 15u);
	for (size_t k = 0; k < prints.size(); ++k) {
		SCOPED_TRACE(k);
		EXPECT_NEAR(prints[k].pos.x, 20.0 * double(k), 1e-9);
		// The first foot is on the -5 side, then they alternate.
		EXPECT_NEAR(prints[k].pos.y, k % 2 == 0 ? -5.0 : 5.0, 1e-9);
		EXPECT_NEAR(prints[k].angle, -90.0, 1e-9);
	}
	// Invisible up to 10 along, half at 80, opaque from 150.
	struct Case {
		size_t print;
		double alpha;
	};
	for (Case c : {Case{0, 0.0}, Case{1, 10.0 / 140}, Case{4, 0.5}, Case{7, 130.0 / 140},
			 Case{8, 1.0}, Case{14, 1.0}}) {
		SCOPED_TRACE(c.print);
		EXPECT_NEAR(prints[c.print].alpha, c.alpha, 1e-9);
	}

	// Prints per edge: length / 20 rounded half up; none under 10; none drawn beyond 600.
	struct Count {
		double length;
		int prints;
	};
	for (Count c : {Count{9, 0}, Count{20, 1}, Count{29, 1}, Count{30, 2}, Count{600, 30}}) {
		SCOPED_TRACE(c.length);
		EXPECT_EQ(b->getNumberOfPrints(Vector2d(0, 0), Vector2d(c.length, 0)), c.prints);
	}
	auto far = trail(Vector2d(0, 0), Vector2d(0, 390));
	far->drawBreadcrumbPath(&window, 1.0f);
	EXPECT_EQ(far->getLastPrints().size(), 20u);
	auto tooLong = std::make_unique<BreadcrumbPathfinder>(nullptr, nullptr, 2);
	tooLong->findPath(Vector2d(0, 0), Vector2d(601, 0), &walker);
	tooLong->drawBreadcrumbPath(&window, 1.0f);
	EXPECT_TRUE(tooLong->getLastPrints().empty());
}

TEST_F(BreadcrumbTest, PrintsFarBeyondTheScreensIntRangeAreDrawnWithoutOverflow)
{
	// The screen position saturates at the end of the int range; half the print's size is
	// taken off that (undefined behaviour once, caught by the sanitizer build).
	for (double x : {-3e9, 3e9}) {
		SCOPED_TRACE(x);
		auto b = std::make_unique<BreadcrumbPathfinder>(nullptr, nullptr, 2);
		b->findPath(Vector2d(x, -3e9), Vector2d(x + 300, -3e9), &walker);
		b->drawBreadcrumbPath(&window, 1.0f);
		ASSERT_EQ(b->getLastPrints().size(), 15u);
		EXPECT_NEAR(b->getLastPrints().back().pos.x, x + 280, 1e-3);
	}
}

TEST_F(BreadcrumbTest, CornersAreCutWhereClearAndFeetCarryAcrossEdgesAndAcrossADroppedEdge)
{
	// Route nodes (400, 0) and (400, 300) between the start (20, 0) and the end (420, 700); a
	// wall inside the first corner keeps the trail on the node there, the second corner is
	// cut through the midpoints of its edges.
	for (Vector2d n : {Vector2d(100, 0), Vector2d(400, 0), Vector2d(400, 300), Vector2d(400, 600)})
		node(n.x, n.y);
	linkAll();
	wall(330, 80, 40);
	auto b = trail(Vector2d(20, 0), Vector2d(420, 700));
	ASSERT_EQ(b->getDrawNodes(), (std::vector<Vector2d>{Vector2d(20, 0), Vector2d(400, 0),
		Vector2d(400, 150), Vector2d(410, 500), Vector2d(420, 700)}));

	// The first edge carries 19 prints, so the second one starts on the other foot (the +5
	// side, which for an edge heading down the screen is x - 5).
	b->drawBreadcrumbPath(&window, 1.0f);
	std::vector<BreadcrumbPathfinder::Print> const before = b->getLastPrints();
	ASSERT_GT(before.size(), 27u);
	EXPECT_NEAR(before[18].pos.y, -5.0, 1e-9) << "the 19th print of the first edge";
	EXPECT_LT(before[19].pos.x, 400.0) << "the first print of the second edge";
	EXPECT_GT(before[20].pos.x, 400.0);
	EXPECT_LT(before[21].pos.x, 400.0);

	// The walker reaches the second edge: the first is dropped, the trail goes on from the
	// node, and every remaining print keeps its place and foot.
	frame();
	EXPECT_TRUE(b->updateBreadcrumbPath(Vector2d(400, 10), Vector2d(420, 700), 0, false, &walker));
	ASSERT_EQ(b->getDrawNodes(), (std::vector<Vector2d>{Vector2d(400, 0), Vector2d(400, 150),
		Vector2d(410, 500), Vector2d(420, 700)}));
	EXPECT_TRUE(b->getFootParity());
	b->drawBreadcrumbPath(&window, 1.0f);
	std::vector<BreadcrumbPathfinder::Print> const after = b->getLastPrints();
	size_t const remaining = before.size() - 19;
	ASSERT_GE(after.size(), remaining);
	for (size_t i = 0; i < remaining; ++i) {
		SCOPED_TRACE(i);
		EXPECT_NEAR(after[i].pos.x, before[19 + i].pos.x, 1e-9);
		EXPECT_NEAR(after[i].pos.y, before[19 + i].pos.y, 1e-9);
	}
	// Only the dropped edge of the snapshot is drawn besides (the shared ones are hidden),
	// and the snapshot is gone after half a second.
	EXPECT_EQ(after.size(), remaining + 19);
	EXPECT_EQ(b->getOldDrawNodes().size(), 5u);
	for (int i = 0; i < 13; ++i) {
		frame();
		b->updateBreadcrumbPath(Vector2d(400, 20), Vector2d(420, 700), 0, false, &walker);
	}
	EXPECT_TRUE(b->getOldDrawNodes().empty());

	// Leaving the last edge ends the trail.
	auto s = trail(Vector2d(0, 0), Vector2d(300, 0));
	frame();
	EXPECT_TRUE(s->updateBreadcrumbPath(Vector2d(305, 0), Vector2d(300, 0), 0, false, &walker));
	EXPECT_TRUE(s->getDrawNodes().empty());
	EXPECT_FALSE(s->updateBreadcrumbPath(Vector2d(305, 0), Vector2d(300, 0), 0, false, &walker));
}

TEST_F(BreadcrumbTest, TheWalkerMayStrayLessTheLongerHeIdlesAndTheTargetMoreTheFartherItIs)
{
	struct Stray {
		double idle, across;
		bool good;
	};
	for (Stray c : {Stray{0.5, 190, true}, Stray{0.5, 210, false}, Stray{1.5, 90, true},
			 Stray{1.5, 110, false}, Stray{3, 45, true}, Stray{3, 55, false}}) {
		SCOPED_TRACE(testing::Message() << c.idle << " " << c.across);
		auto b = trail(Vector2d(0, 0), Vector2d(300, 0));
		frame();
		EXPECT_EQ(b->updateBreadcrumbPath(Vector2d(100, c.across), Vector2d(300, 0), c.idle,
					  false, &walker),
			c.good);
	}
	struct Moved {
		double endX, by;
		bool good;
	};
	// Within 400 the target may move 100 from the trail's end; from 4000 on, 1000.
	for (Moved c : {Moved{300, 99, true}, Moved{300, 101, false}, Moved{5000, 999, true},
			 Moved{5000, 1001, false}}) {
		SCOPED_TRACE(testing::Message() << c.endX << " " << c.by);
		auto b = std::make_unique<BreadcrumbPathfinder>(nullptr, nullptr, 2);
		b->findPath(Vector2d(0, 0), Vector2d(c.endX, 0), &walker);
		frame();
		EXPECT_EQ(b->updateBreadcrumbPath(Vector2d(0, 0), Vector2d(c.endX, c.by), 0, false,
					  &walker),
			c.good);
	}
}

TEST_F(BreadcrumbTest, FadingTakesTheTrailOutInOneSecondAndBackInOneSecond)
{
	auto b = trail(Vector2d(0, 0), Vector2d(300, 0));
	std::vector<float> seen;
	for (bool fading : {true, false}) {
		for (int i = 0; i < 12; ++i) {
			frame(40);
			b->updateBreadcrumbPath(Vector2d(0, 0), Vector2d(300, 0), 0, fading, &walker);
		}
		seen.push_back(b->getFadeIn());
		for (int i = 0; i < 13; ++i) {
			frame(40);
			b->updateBreadcrumbPath(Vector2d(0, 0), Vector2d(300, 0), 0, fading, &walker);
		}
		seen.push_back(b->getFadeIn());
	}
	ASSERT_EQ(seen.size(), 4u);
	EXPECT_NEAR(seen[0], 0.52f, 1e-4);
	EXPECT_NEAR(seen[1], 0.0f, 1e-4);
	EXPECT_NEAR(seen[2], 0.48f, 1e-4);
	EXPECT_NEAR(seen[3], 1.0f, 1e-4);
	b->drawBreadcrumbPath(&window, 0.5f);
	EXPECT_NEAR(b->getLastPrints().back().alpha, 0.5, 1e-6) << "opacity times the fade";
}

} // namespace
