// The small HUD windows: the stat bar's segment colours, rows and pulse, the tag area's delay,
// the selected-name label and the game's tooltip, drawn through the recording renderer.
#include "hud_testutil.h"

#include "game/story/mouseovertag.h"
#include "game/screens/mouseovertagarea.h"
#include "game/screens/sabrtooltip.h"
#include "game/screens/selectednamewindow.h"
#include "game/screens/statbar.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

namespace {

using hudtest::NearByte;
using OvGUI::Vector2d;

// A screen-sized root holding the window under test at (100, 50).
class HudWindowsTest : public hudtest::HudDrawTest {
protected:
	void SetUp() override
	{
		hudtest::HudDrawTest::SetUp();
		root = std::make_unique<OvGUI::Window>();
		root->setPixSize(800, 600);
		root->setParentPixSize(800, 600);
	}
	void TearDown() override
	{
		// The children are the test's own and already gone; the root only forgets them.
		root.reset();
		hudtest::HudDrawTest::TearDown();
	}
	void place(OvGUI::Window& w, int width, int height)
	{
		w.setPixAlPos(100, 50);
		w.setPixSize(width, height);
		root->addWindow(&w);
		root->update();
	}
	// Frames of 10 ms (exact sums of the phase times) for `ms` milliseconds.
	void run(int ms)
	{
		for (int t = 0; t < ms; t += 10) {
			tick(10);
			root->update();
		}
	}
	std::vector<spritetest::Quad> drawn(OvGUI::Window& w)
	{
		clear();
		w.draw();
		return quads();
	}

	std::unique_ptr<OvGUI::Window> root;
};

// D dark blue (base), L light blue (kept), G green (gained), R red (lost).
char kindOf(spritetest::Quad const& q)
{
	struct Tint {
		char kind;
		double r, g, b;
	};
	for (Tint t : {Tint{'D', 0.3, 0.3, 1.0}, Tint{'L', 0.5, 0.5, 1.0}, Tint{'R', 1.0, 0.1, 0.1},
			 Tint{'G', 0.1, 1.0, 0.1}})
		if (NearByte(q.colour.Red(), t.r) && NearByte(q.colour.Green(), t.g) &&
			NearByte(q.colour.Blue(), t.b))
			return t.kind;
	return '?';
}

TEST_F(HudWindowsTest, StatSegmentsShowBaseKeptGainedAndLost)
{
	struct Case {
		int base, current, compared;
		char const* kinds;
	};
	Case const cases[] = {
		{5, 7, 10, "DDDDDLLGGG"},
		{5, 10, 7, "DDDDDLLRRR"},
		{0, 3, 3, "LLL"},
		{3, 3, 0, "DDD"},
		{2, 0, 3, "DDG"},
		{0, 0, 0, ""},
	};
	StatBar bar;
	place(bar, 200, 14);
	run(300); // the pulse between 0 and 1
	double const pulse = bar.getPulse();
	ASSERT_GT(pulse, 0.1);
	ASSERT_LT(pulse, 0.9);
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.base << "/" << c.current << "/" << c.compared);
		bar.setStats(c.base, c.current, c.compared);
		auto q = drawn(bar);
		ASSERT_EQ(q.size(), std::strlen(c.kinds) + 1);
		// The row first, white and opaque, on the window's corner.
		EXPECT_NEAR(q[0].left, 100, 1e-3);
		EXPECT_NEAR(q[0].top, 50, 1e-3);
		EXPECT_NEAR(q[0].width, 200, 1e-3);
		EXPECT_EQ(q[0].colour, TColor32(255, 255, 255, 255));
		std::string kinds;
		for (size_t i = 1; i < q.size(); ++i) {
			char kind = kindOf(q[i]);
			kinds += kind;
			EXPECT_NEAR(q[i].left, 106 + 5 * double(i - 1), 1e-3);
			EXPECT_NEAR(q[i].top, 54, 1e-3);
			bool pulsing = kind == 'G' || kind == 'R';
			EXPECT_TRUE(NearByte(q[i].alpha, pulsing ? pulse : 1.0)) << i;
		}
		EXPECT_EQ(kinds, c.kinds);
	}
}

TEST_F(HudWindowsTest, LargeStatsStackUpToThreeFainterRows)
{
	StatBar bar;
	place(bar, 200, 14);
	struct Row {
		double top, alpha;
		size_t segments;
	};
	struct Case {
		int value;
		int rows;
		std::vector<Row> drawn;
	};
	Case const cases[] = {
		{0, 1, {{50, 1.0, 0}}},
		{38, 1, {{50, 1.0, 38}}},
		{40, 2, {{45, 0.5, 38}, {55, 1.0, 2}}},
		{114, 3, {{43, 0.3, 38}, {50, 0.5, 38}, {57, 1.0, 38}}},
		{115, 4, {}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.value);
		bar.setStats(c.value, c.value, c.value);
		EXPECT_EQ(bar.getNumBars(), c.rows);
		auto q = drawn(bar);
		size_t at = 0;
		for (Row const& row : c.drawn) {
			ASSERT_LT(at, q.size());
			EXPECT_NEAR(q[at].top, row.top, 1e-3);
			EXPECT_NEAR(q[at].width, 200, 1e-3);
			EXPECT_TRUE(NearByte(q[at].alpha, row.alpha));
			at += 1 + row.segments;
			if (row.segments > 0) {
				EXPECT_TRUE(NearByte(q[at - 1].alpha, row.alpha));
			}
		}
		EXPECT_EQ(at, q.size());
	}
}

TEST_F(HudWindowsTest, APulseRisesHoldsFallsAndRestsFasterOneWayForALoss)
{
	struct Sample {
		int ms;
		double gain, loss;
	};
	// A gain rises in 0.4 s and falls in 0.2; a loss the other way round; both hold and rest
	// 0.2 s.
	Sample const samples[] = {
		{100, 0.25, 0.5}, {300, 0.75, 1.0}, {500, 1.0, 0.75}, {700, 0.5, 0.25}, {900, 0.0, 0.0},
		{1100, 0.25, 0.5},
	};
	StatBar gain;
	StatBar loss;
	place(gain, 200, 14);
	place(loss, 200, 14);
	gain.setStats(3, 4, 6);
	loss.setStats(3, 6, 4);
	gain.resetFades();
	loss.resetFades();
	int now = 0;
	for (Sample const& s : samples) {
		SCOPED_TRACE(s.ms);
		run(s.ms - now);
		now = s.ms;
		EXPECT_NEAR(gain.getPulse(), s.gain, 1e-9);
		EXPECT_NEAR(loss.getPulse(), s.loss, 1e-9);
	}
	// The same values again change nothing and leave the pulse running.
	int const phase = gain.getPulsePhase();
	EXPECT_FALSE(gain.setStats(3, 4, 6));
	EXPECT_TRUE(gain.setStats(3, 4, 7));
	EXPECT_EQ(gain.getPulsePhase(), phase);
	EXPECT_NEAR(gain.getPulse(), 0.25, 1e-9);
	gain.resetFades();
	EXPECT_EQ(gain.getPulse(), 0.0);
	EXPECT_EQ(gain.getPulsePhase(), StatBar::kRising);
}

TEST_F(HudWindowsTest, TheMostRecentStatPointEndsTheBaseSegments)
{
	struct Case {
		int base, current;
		double x, y;
	};
	Case const cases[] = {
		{5, 7, 100 + 6 + 25 - 2, 60},
		{38, 38, 100 + 6 + 190 - 2, 60},
		{40, 40, 100 + 6 + 10 - 2, 65},  // second of two rows
		{80, 100, 100 + 6 + 20 - 2, 67}, // third of three
		{0, 0, 100 + 6 - 2, 60},
	};
	StatBar bar;
	place(bar, 200, 14);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.base);
		bar.setStats(c.base, c.current, c.current);
		Vector2d p = bar.getMostRecentStatPos();
		EXPECT_EQ(p.x, c.x);
		EXPECT_EQ(p.y, c.y);
	}
}

TEST_F(HudWindowsTest, ATagAreaShowsItsTagAboveTheRestingPointer)
{
	for (double delay : {0.7, 0.1}) {
		SCOPED_TRACE(delay);
		MouseOverTagArea area;
		if (delay != 0.7)
			area.setTooltipVisibleAfter(delay);
		area.setText("Honour");
		place(area, 60, 30);
		root->messageMouseMove(120, 60, 0, true);
		ASSERT_TRUE(area.isMouseInside());
		int const wait = int(delay * 1000);
		run(wait - 50);
		EXPECT_TRUE(drawn(area).empty()) << "not yet";
		run(100);
		auto q = drawn(area);
		ASSERT_FALSE(q.empty());
		MouseOverTag* tag = area.getTag();
		MouseOverTag::Pairs p;
		ASSERT_TRUE(tag->placeFrame(8, 8, 10, 9, p));
		EXPECT_EQ(p.textLeft, 120 - tag->getTextWidth() / 2);
		EXPECT_EQ(p.textBottom, 58 - 4);
		EXPECT_NEAR(q[0].left, p.outerLeft, 1e-3);
		EXPECT_NEAR(q[0].top, p.outerTop, 1e-3);
		EXPECT_TRUE(NearByte(q[0].alpha, 0.8));
		// It follows the pointer, and goes as soon as the pointer leaves.
		root->messageMouseMove(130, 62, 0, true);
		run(10);
		ASSERT_TRUE(tag->placeFrame(8, 8, 10, 9, p));
		EXPECT_EQ(p.textBottom, 60 - 4);
		root->messageMouseMove(400, 400, 0, true);
		run(10);
		EXPECT_TRUE(drawn(area).empty());
		root->removeWindow(&area);
	}
}

TEST_F(HudWindowsTest, TheSelectedNameSitsAtItsPlaceAndNeverTakesTheMouse)
{
	OvGUI::Window inventory;
	inventory.setPixAlPos(30, 20);
	inventory.setPixSize(760, 560);
	SelectedNameWindow name;
	inventory.addWindow(&name);
	place(inventory, 760, 560);
	inventory.setPixAlPos(30, 20);
	root->update();
	EXPECT_FALSE(name.contains(name.getPixPosX() + 1, name.getPixPosY() + 1));
	EXPECT_FALSE(name.contains(0.5, 0.5));

	name.setText("Rapier");
	ASSERT_TRUE(name.hasRendering());
	auto q = drawn(name);
	ASSERT_FALSE(q.empty());
	for (auto const& glyph : q) {
		EXPECT_GE(glyph.left, 30 + 475 - 1e-3);
		EXPECT_LE(glyph.left + glyph.width, 30 + 475 + 250 + 1e-3);
		EXPECT_GE(glyph.top, 20 + 283 - 1e-3);
	}
	// Centred in its 250-wide box: it does not start at the box's left.
	EXPECT_GT(q.front().left, 30 + 475 + 20);

	name.setText("");
	EXPECT_FALSE(name.hasRendering());
	EXPECT_TRUE(drawn(name).empty());
	inventory.removeWindow(&name);
}

TEST_F(HudWindowsTest, TheGameTooltipIsATagPlacedInsideTheScreen)
{
	SabrTooltip tip;
	tip.setShow(300, 200, "Open the door");
	MouseOverTag* tag = tip.getTag();
	int const w = tip.getWidth();
	int const h = tip.getHeight();
	EXPECT_EQ(w, tag->getWidth());
	EXPECT_EQ(h, tag->getHeight());
	struct Case {
		char const* what;
		int x, y, wantX, wantY;
	};
	Case const cases[] = {
		{"below the pointer", 300, 200, 300, 235},
		{"5 from the left", 2, 200, 5, 235},
		{"5 from the right", 790, 200, 795 - w, 235},
		{"lowest still below", 300, 595 - 35 - h, 300, 595 - h},
		{"flipped above near the bottom", 300, 596 - 35 - h, 300, 596 - 35 - h - h - 6},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		tip.setShow(c.x, c.y, "Open the door");
		EXPECT_EQ(tip.getX(), c.wantX);
		EXPECT_EQ(tip.getY(), c.wantY);
	}

	// Drawn as the tag with its text's top-left at the tooltip's corner, for this frame only.
	tip.setShow(300, 200, "Open the door");
	clear();
	tip.draw();
	auto q = quads();
	ASSERT_FALSE(q.empty());
	MouseOverTag::Pairs p;
	ASSERT_TRUE(tag->placeFrame(8, 8, 10, 9, p));
	EXPECT_EQ(p.textTop, 235);
	EXPECT_NEAR(p.textLeft, 300 + 3, 1);
	EXPECT_NEAR(q[0].left, p.outerLeft, 1e-3);
	EXPECT_TRUE(NearByte(q[0].alpha, 0.9));
	tip.update();
	clear();
	tip.draw();
	EXPECT_TRUE(quads().empty());
}

// The segment is missing and the row has no area: a stat bar then draws nothing at all.
class StatBarMissingCellsTest : public HudWindowsTest {
protected:
	std::string mapsXml() const override
	{
		return hudtest::EditedHudMaps({
			{R"(<cell name="stat_bar" x1="0" y1="32" x2="4" y2="38"/>)", ""},
			{R"(name="stat_loading_bar" x1="0" y1="16" x2="200" y2="30")",
				R"(name="stat_loading_bar" x1="0" y1="16" x2="200" y2="16")"},
		});
	}
};

TEST_F(StatBarMissingCellsTest, MissingAndEmptyCellsDrawNothing)
{
	StatBar bar;
	place(bar, 200, 14);
	bar.setStats(5, 7, 10);
	run(100);
	EXPECT_TRUE(drawn(bar).empty());
	EXPECT_EQ(bar.getMostRecentStatPos().x, 100 + 6 + 25 - 2);
}

} // namespace
