#include "displaywidgets_testutil.h"

#include "toolkit/widgets/graphicprogressbar.h"
#include "toolkit/widgets/progressbar.h"

#include <gtest/gtest.h>

#include <cmath>

using OvGUI::GraphicProgressBar;
using OvGUI::ProgressBar;
using displaytest::Drawn;

namespace {

class ProgressBarTest : public displaytest::DisplayWidgetTest {
protected:
	void SetUp() override
	{
		DisplayWidgetTest::SetUp();
		bar.setPixAlPos(50, 60);
		bar.setPixSize(200, 20);
		Add(&bar);
		Frame();
	}

	ProgressBar bar;
};

TEST_F(ProgressBarTest, RatiosAreClamped)
{
	struct Case {
		double set;
		double stored;
	};
	for (Case c : {Case{1.5, 1.0}, Case{-2.0, 0.0}, Case{0.3, 0.3}, Case{std::nan(""), 0.0}}) {
		bar.setActualRatioFull(c.set);
		EXPECT_EQ(bar.getActualRatioFull(), c.stored) << c.set;
		bar.setActualDisplayRatioFull(c.set);
		EXPECT_EQ(bar.getActualRatioFull(), c.stored) << c.set;
		EXPECT_EQ(bar.getDisplayRatioFull(), c.stored) << c.set;
	}
	// A jump does not glide afterwards.
	bar.setActualDisplayRatioFull(0.3);
	Frame();
	EXPECT_EQ(bar.getDisplayRatioFull(), 0.3);
	EXPECT_EQ(bar.getBarWidth(), 60);
}

TEST_F(ProgressBarTest, DisplayedRatioGlidesAndStopsExactlyOnTheActual)
{
	struct Case {
		double from;
		double to;
		// The first frame's step: 16 ms at 4 x the gap plus 0.1 per second.
		double firstStep;
	};
	for (Case c : {Case{0.0, 1.0, 0.016 * 4.1}, Case{1.0, 0.25, -0.016 * 3.1},
			 Case{0.5, 0.5, 0.0}}) {
		SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
		bar.setActualDisplayRatioFull(c.from);
		bar.setActualRatioFull(c.to);
		Frame();
		EXPECT_NEAR(bar.getDisplayRatioFull() - c.from, c.firstStep, 1e-12);
		double last = bar.getDisplayRatioFull();
		int frames = 1;
		while (bar.getDisplayRatioFull() != c.to && frames < 200) {
			Frame();
			++frames;
			double now = bar.getDisplayRatioFull();
			// Always towards the actual ratio, never past it.
			if (c.to > c.from) {
				EXPECT_GT(now, last);
				EXPECT_LE(now, c.to);
			} else {
				EXPECT_LT(now, last);
				EXPECT_GE(now, c.to);
			}
			last = now;
		}
		EXPECT_EQ(bar.getDisplayRatioFull(), c.to) << "arrives in finite time";
		// About a second for the whole bar: quick when far, then the constant part.
		EXPECT_LT(frames, 70);
		Frame();
		EXPECT_EQ(bar.getDisplayRatioFull(), c.to) << "and stays";
	}
}

TEST_F(ProgressBarTest, DrawsAnOpaqueBoxAndBarWithoutChildren)
{
	std::vector<std::string> log;
	tktest::LogWindow child(log, "child", 0, 0, 10, 10);
	bar.addWindow(&child);
	bar.setOpacitySelf(0.3);
	bar.setActualDisplayRatioFull(0.5);
	Frame();
	log.clear();
	auto shapes = Only(DrawOnly([&] { bar.draw(); }), Drawn::kShape);
	ASSERT_EQ(shapes.size(), 2u);
	EXPECT_EQ(shapes[0].colour, TColor32(0, 0, 0, 255));
	EXPECT_EQ((std::vector<float>{shapes[0].left, shapes[0].top, shapes[0].right,
				  shapes[0].bottom}),
		(std::vector<float>{50, 60, 250, 80}));
	EXPECT_EQ(shapes[1].colour, TColor32(127, 127, 127, 255));
	EXPECT_EQ((std::vector<float>{shapes[1].left, shapes[1].top, shapes[1].right,
				  shapes[1].bottom}),
		(std::vector<float>{51, 61, 151, 79}));
	EXPECT_TRUE(log.empty()) << "children are not drawn";
	bar.removeWindow(&child);
}

class GraphicProgressBarTest : public displaytest::DisplayWidgetTest {
protected:
	void SetUp() override
	{
		DisplayWidgetTest::SetUp();
		bar = std::make_unique<GraphicProgressBar>("pb_bar_left", "pb_bar_middle",
			"pb_bar_right", "pb_back_left", "pb_back_middle", "pb_back_right", 4, 2, -8);
		bar->setPixAlPos(50, 60);
		bar->setPixSize(200, 20);
		Add(bar.get());
		Frame();
	}

	// The sprites of one row (top y) in drawing order.
	static std::vector<Drawn> Row(std::vector<Drawn> const& all, float top)
	{
		std::vector<Drawn> out;
		for (Drawn const& d : Only(all, Drawn::kSprite))
			if (d.top == top)
				out.push_back(d);
		return out;
	}

	// Checks that the sprites tile [x1, x2) without gaps or overlaps.
	static void ExpectCovers(std::vector<Drawn> const& row, float x1, float x2)
	{
		ASSERT_FALSE(row.empty());
		float x = x1;
		for (Drawn const& d : row) {
			EXPECT_EQ(d.left, x);
			x = d.right;
		}
		EXPECT_EQ(x, x2);
	}

	std::unique_ptr<GraphicProgressBar> bar;
};

TEST_F(GraphicProgressBarTest, BackAndBarFromCapsAndTiledMiddles)
{
	bar->setActualDisplayRatioFull(0.5);
	bar->setBackColour(0, 0, 1, 0.5);
	bar->setBarColour(1, 0, 0, 1);
	Frame();
	auto all = DrawOnly([&] { bar->draw(); });
	// Back: caps of 12 and 14, middles of 30 from 62 to 236: six tiles, the last one cut.
	auto back = Row(all, 60);
	ASSERT_EQ(back.size(), 8u);
	ExpectCovers(back, 50, 250);
	EXPECT_EQ(back[0].srcLeft, 0);
	EXPECT_EQ(back[6].right - back[6].left, 24.0f);
	EXPECT_EQ(back[7].srcLeft, 60);
	for (Drawn const& d : back)
		EXPECT_EQ(d.colour, TColor32(0, 0, 255, 127));
	// Bar: 100 pixels of ratio, from left + 4 to left + 92, two pixels down; caps of 6 and 8,
	// middles of 10 from 60 to 134: eight tiles, the last one cut.
	auto fill = Row(all, 62);
	ASSERT_EQ(fill.size(), 10u);
	ExpectCovers(fill, 54, 142);
	for (Drawn const& d : fill)
		EXPECT_EQ(d.colour, TColor32(255, 0, 0, 255));
	// The back first, then the bar.
	EXPECT_EQ(Only(all, Drawn::kSprite)[0].top, 60.0f);

	// The window's opacity scales both.
	bar->setOpacitySelf(0.5);
	Frame();
	for (Drawn const& d : Row(DrawOnly([&] { bar->draw(); }), 62))
		EXPECT_EQ(d.colour, TColor32(255, 0, 0, 127));
}

TEST_F(GraphicProgressBarTest, NarrowSpansShowTheOuterPartsOfTheCaps)
{
	OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
	auto* left = maps->getCell("pb_bar_left");
	auto* middle = maps->getCell("pb_bar_middle");
	auto* right = maps->getCell("pb_bar_right");
	struct Case {
		int span;
		// Kept parts: left cap [0, leftKept), right cap [8 - rightKept, 8).
		int leftKept;
		int rightKept;
	};
	// Caps of 6 and 8 share the span; an odd excess takes the extra pixel from the right.
	// Kept parts never go below 0, so a right cap may keep a pixel beyond an empty span.
	for (Case c : {Case{14, 6, 8}, Case{13, 6, 7}, Case{10, 4, 6}, Case{1, 0, 1},
			 Case{0, 0, 1}, Case{-12, 0, 0}}) {
		SCOPED_TRACE(c.span);
		auto all = DrawOnly(
			[&] { bar->drawGraphicBar(100, 100 + c.span, 300, left, middle, right, 1, 1, 1, 1); });
		auto row = Only(all, Drawn::kSprite);
		std::vector<Drawn> expected;
		if (c.leftKept > 0)
			expected.push_back(Drawn{Drawn::kSprite, 100, 300, 100.0f + c.leftKept, 310, {}, 0,
				c.leftKept, 0});
		if (c.rightKept > 0)
			expected.push_back(Drawn{Drawn::kSprite, 100.0f + c.leftKept, 300,
				100.0f + c.leftKept + c.rightKept, 310, {}, 28 - c.rightKept, 28, 0});
		ASSERT_EQ(row.size(), expected.size());
		for (size_t i = 0; i < row.size(); ++i) {
			EXPECT_EQ(row[i].left, expected[i].left) << i;
			EXPECT_EQ(row[i].right, expected[i].right) << i;
			EXPECT_EQ(row[i].srcLeft, expected[i].srcLeft) << i;
			EXPECT_EQ(row[i].srcRight, expected[i].srcRight) << i;
		}
	}
}

TEST_F(GraphicProgressBarTest, ClipIsLeftOffForTheNextUserOfTheMap)
{
	bar->setActualDisplayRatioFull(0.5);
	Frame();
	DrawOnly([&] { bar->draw(); });
	EXPECT_FALSE(OvGUI::ImageMaps::instance()->get("displaytest")->isClipOn());
}

TEST_F(GraphicProgressBarTest, UnknownCellsDrawNothing)
{
	GraphicProgressBar none("no_a", "no_b", "no_c", "no_d", "no_e", "no_f", 0, 0, 0);
	none.setPixSize(100, 10);
	M()->addWindow(&none);
	none.setActualDisplayRatioFull(1.0);
	Frame();
	EXPECT_TRUE(DrawOnly([&] { none.draw(); }).empty());
	M()->getRoot()->removeWindow(&none);
}

} // namespace
