// The fancy window's frame, read back from the sprites it records: corners, edges, the
// ornament gap, the title line and the fill, for middle-sized and big corners.
#include "textwidgets_testutil.h"

#include "toolkit/widgets/fancywindow.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"

#include <gtest/gtest.h>

#include <utility>

using OvGUI::FancyWindow;
using textwidgettest::Sprite;

namespace {

// Atlas rectangles of the frame cells (see textwidgets_testutil.h).
struct Rect {
	// Position and size inside the atlas texture; the tests also use w and h as the size at which
	// a cell is drawn.
	int x, y, w, h;
};
constexpr Rect kBig{0, 20, 40, 50};
constexpr Rect kMid{40, 20, 30, 32};
constexpr Rect kEdgeTop{80, 20, 20, 8};
constexpr Rect kEdgeLeft{100, 20, 6, 24};
constexpr Rect kOrnament{110, 20, 50, 30};
constexpr Rect kFill{0, 80, 64, 64};
constexpr Rect kLineEnd{70, 80, 10, 6};
constexpr Rect kLineMiddle{90, 80, 8, 6};

// Each test gets a fresh 400 x 300 window with no title, laid out once before the test body runs.
class FancyWindowTest : public textwidgettest::TextWidgetTest {
protected:
	void SetUp() override
	{
		TextWidgetTest::SetUp();
		// A fatal assertion in the base SetUp only returns from that function, so without this
		// check the code below would run on a half-built fixture.
		if (HasFatalFailure())
			return;
		window = std::make_unique<FancyWindow>(false, "");
		window->setPixAlPos(kLeft, kTop);
		window->setPixSize(kW, kH);
		Add(window.get());
		Layout();
	}

	std::vector<Sprite> Of(Rect r) { return SpritesOf(r.x, r.y, r.w, r.h); }

	// The x spans the sprites cover, merged.
	static std::vector<std::pair<int, int>> SpansX(std::vector<Sprite> sprites)
	{
		// The loop compares each sprite only with the last span, which works only when they come
		// in order of their left edge.
		std::sort(sprites.begin(), sprites.end(),
			[](Sprite const& a, Sprite const& b) { return a.x1 < b.x1; });
		std::vector<std::pair<int, int>> spans;
		for (Sprite const& s : sprites) {
			// Touching counts as joined: 119..139 and 139..159 give 119..159, while a hole of one
			// pixel starts a new span. Overlaps are merged as well, so a single span proves there
			// are no gaps but not that the sprites tile exactly.
			if (!spans.empty() && s.x1 <= spans.back().second)
				spans.back().second = std::max(spans.back().second, s.x2);
			else
				spans.push_back({s.x1, s.x2});
		}
		return spans;
	}

	// The window covers x 100 to 500 and y 100 to 400; the expected positions in the tests are
	// worked out from these edges.
	static constexpr int kLeft = 100, kTop = 100, kW = 400, kH = 300;
	static constexpr int kRight = kLeft + kW, kBottom = kTop + kH;
	std::unique_ptr<FancyWindow> window;
};

TEST_F(FancyWindowTest, CornersSitAtTheirOffsetsAndMirror)
{
	struct Case {
		bool bigTop, bigBottom;
	};
	for (Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
		window->setUseBigOnTop(c.bigTop);
		window->setUseBigOnBottom(c.bigBottom);
		DrawOnly(window.get());
		Rect top = c.bigTop ? kBig : kMid;
		Rect bottom = c.bigBottom ? kBig : kMid;
		// The offsets are negative because the corners hang outside the window: a middle-sized one
		// starts at 100 - 11 = 89 and 100 - 14 = 86.
		int dx = c.bigTop ? -15 : -11, dy = c.bigTop ? -21 : -14;
		int bdx = c.bigBottom ? -15 : -11, bdy = c.bigBottom ? -21 : -14;
		std::vector<Sprite> corners = Of(top);
		// With the same cell at top and bottom, the first lookup already returns all four corners,
		// and adding the second would count them twice.
		if (c.bigTop != c.bigBottom) {
			std::vector<Sprite> more = Of(bottom);
			corners.insert(corners.end(), more.begin(), more.end());
		}
		ASSERT_EQ(corners.size(), 4u);
		auto has = [&](int x, int y, int w, int h, bool fx, bool fy) {
			for (Sprite const& s : corners)
				if (s.x1 == x && s.y1 == y && s.x2 == x + w && s.y2 == y + h && s.flipX == fx &&
					s.flipY == fy)
					return true;
			return false;
		};
		EXPECT_TRUE(has(kLeft + dx, kTop + dy, top.w, top.h, false, false));
		// The right corner overhangs by as much as the left one: 500 - (30 - 11) = 481, so it ends
		// at 511.
		EXPECT_TRUE(has(kRight - (top.w + dx), kTop + dy, top.w, top.h, true, false));
		// The same mirroring downwards: 400 - (-14 + 32) = 382, so a middle-sized corner ends at
		// 414.
		int by = kBottom - (bdy + bottom.h);
		EXPECT_TRUE(has(kLeft + bdx, by, bottom.w, bottom.h, false, true));
		EXPECT_TRUE(has(kRight - (bottom.w + bdx), by, bottom.w, bottom.h, true, true));
	}
}

TEST_F(FancyWindowTest, EdgesFillTheSpansBetweenCornersAndTheFillStaysInside)
{
	DrawOnly(window.get());
	// The edges begin where the corners stop: 100 + 30 - 11 = 119 on the left and 500 - 19 = 481
	// on the right.
	int x1 = kLeft + kMid.w - 11, x2 = kRight - (kMid.w - 11);
	std::vector<Sprite> top, bottom;
	for (Sprite const& s : Of(kEdgeTop))
		(s.flipY ? bottom : top).push_back(s);
	ASSERT_FALSE(top.empty());
	for (Sprite const& s : top)
		EXPECT_EQ(s.y1, kTop - 2);
	for (Sprite const& s : bottom)
		EXPECT_EQ(s.y1, kBottom - (kEdgeTop.h - 2));
	EXPECT_EQ(SpansX(top), (std::vector<std::pair<int, int>>{{x1, x2}}));
	// This also fails when no bottom edge was drawn, since an empty list gives no spans.
	EXPECT_EQ(SpansX(bottom), (std::vector<std::pair<int, int>>{{x1, x2}}));

	// Sides: left at left - 2, right mirrored at right - (width - 2), between the corners.
	int y1 = kTop - 14 + kMid.h, y2 = kBottom - (-14 + kMid.h);
	for (Sprite const& s : Of(kEdgeLeft)) {
		// Both sides stick out two pixels: the left starts at 98, the right covers 496 to 502.
		EXPECT_EQ(s.x1, s.flipX ? kRight - (kEdgeLeft.w - 2) : kLeft - 2);
		EXPECT_GE(s.y1, y1);
		EXPECT_LE(s.y2, y2);
	}

	int fillArea = 0;
	for (Sprite const& s : Of(kFill)) {
		EXPECT_GE(s.x1, kLeft);
		EXPECT_GE(s.y1, kTop);
		EXPECT_LE(s.x2, kRight);
		EXPECT_LE(s.y2, kBottom);
		fillArea += (s.x2 - s.x1) * (s.y2 - s.y1);
	}
	// The pieces lie inside the window, so a gap or an overlap on its own would move the sum away
	// from 120000.
	EXPECT_EQ(fillArea, kW * kH);
}

TEST_F(FancyWindowTest, TopMiddleLeavesACentredGapAsWideAsTheOrnament)
{
	window->setUseTopMiddle(true);
	DrawOnly(window.get());
	std::vector<Sprite> ornament = Of(kOrnament);
	ASSERT_EQ(ornament.size(), 1u);
	// The ornament is centred on x 300 and starts at 275, so the top edge must cover 119 to 275
	// and 325 to 481.
	int ox = (kLeft + kRight) / 2 - kOrnament.w / 2;
	EXPECT_EQ(ornament[0].x1, ox);
	EXPECT_EQ(ornament[0].y1, kTop - 22);
	std::vector<Sprite> top;
	for (Sprite const& s : Of(kEdgeTop))
		if (!s.flipY)
			top.push_back(s);
	int x1 = kLeft + kMid.w - 11, x2 = kRight - (kMid.w - 11);
	EXPECT_EQ(SpansX(top),
		(std::vector<std::pair<int, int>>{{x1, ox}, {ox + kOrnament.w, x2}}));
}

TEST_F(FancyWindowTest, TitleLineWidthAndVisibility)
{
	struct Case {
		int windowWidth, textWidth, line;
	};
	Case const cases[] = {
		{400, 100, 220}, // (400 + 140 - 100) / 2
		{100, 100, 140}, // at least the text width + 40
		{9000, 100, 3000},
	};
	// The second width gives only 70 by the formula and is raised to 140; the third gives 4520 and
	// is held at 3000.
	for (Case const& c : cases) {
		window->setPixWidth(c.windowWidth);
		EXPECT_EQ(window->titleLineWidth(c.textWidth), c.line) << c.windowWidth;
	}
	// The line is compared with the window's centre further down, which holds only at the
	// fixture's width.
	window->setPixWidth(kW);

	window->setTitle("Options");
	EXPECT_TRUE(window->isTitleShown());
	DrawOnly(window.get());
	std::vector<Sprite> ends = Of(kLineEnd);
	ASSERT_EQ(ends.size(), 2u);
	for (Sprite const& s : ends)
		EXPECT_EQ(s.y1, kTop + 54);
	// The two ends and the middle between them make one line centred on the window.
	std::vector<Sprite> line = ends;
	for (Sprite const& s : Of(kLineMiddle))
		line.push_back(s);
	auto spans = SpansX(line);
	ASSERT_EQ(spans.size(), 1u);
	int width = spans[0].second - spans[0].first;
	EXPECT_NEAR((spans[0].first + spans[0].second) / 2.0, (kLeft + kRight) / 2.0, 1.0);
	int textWidth = OvGUI::Fonts::instance()->getFont(3)->getStringWidth("Options");
	// The division drops the remainder first, so an odd result such as 221 is expected as a drawn
	// line of 220.
	EXPECT_EQ(width, window->titleLineWidth(textWidth) / 2 * 2);

	window->setTitle("");
	EXPECT_FALSE(window->isTitleShown());
	DrawOnly(window.get());
	EXPECT_TRUE(Of(kLineEnd).empty());
	EXPECT_TRUE(Of(kLineMiddle).empty());
}

TEST_F(FancyWindowTest, PressAndDragOnTheTitleDoNotMoveTheWindow)
{
	window->setTitle("Options");
	Down(kLeft + 200, kTop + 25);
	// The last move ends at the release point, 100 pixels right and 50 down from the press, so a
	// window that followed the pointer would show it.
	for (int i = 1; i <= 5; ++i)
		MoveTo(kLeft + 200 + 20 * i, kTop + 25 + 10 * i);
	Up(kLeft + 300, kTop + 75);
	EXPECT_EQ(window->getPixPosX(), kLeft);
	EXPECT_EQ(window->getPixPosY(), kTop);
}

} // namespace
