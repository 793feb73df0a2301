// The scrollable window and the text box: bar decisions and geometry, scroll clamping, arrows,
// wheel, page steps with their repeat, thumb drags, line snapping, and the text drawn at the
// scroll position and clipped to the view-> Arrow cells of the test atlas: up 16 x 14, down
// 16 x 12, left 13 x 15, right 11 x 15, so the vertical bar is 16 wide and the horizontal 15
// high.
#include "textwidgets_testutil.h"

#include "support/recordedtext.h"
#include "text/textgraphic.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/widgets/scrollable.h"
#include "toolkit/widgets/textbox.h"

#include <gtest/gtest.h>

using OvGUI::Scrollable;
using OvGUI::TextBox;

namespace {

class Content : public Scrollable {
public:
	void setContent(int w, int h) { setContentSize(w, h); }
};

class ScrollableTest : public textwidgettest::TextWidgetTest {
protected:
	void SetUp() override
	{
		TextWidgetTest::SetUp();
		if (HasFatalFailure())
			return;
		// Made here: the arrows look their cells up as the scrollable is built.
		view = std::make_unique<Content>();
		view->setPixAlPos(kLeft, kTop);
		view->setPixSize(kW, kH);
		Add(view.get());
		Layout();
	}

	static constexpr int kLeft = 100, kTop = 100, kW = 200, kH = 100;
	std::unique_ptr<Content> view;
};

TEST_F(ScrollableTest, BarsAppearOnlyWhenTheContentDoesNotFit)
{
	struct Case {
		int cw, ch;
		bool vert, hor;
		int viewW, viewH;
	};
	Case const cases[] = {
		{150, 80, false, false, 200, 100},
		{200, 100, false, false, 200, 100},
		{210, 80, false, true, 200, 85},
		// The horizontal bar takes 15 pixels, after which the height no longer fits either.
		{210, 90, true, true, 184, 85},
		{100, 300, true, false, 184, 100},
		// The vertical bar makes the width too narrow.
		{190, 300, true, true, 184, 85},
	};
	for (Case const& c : cases) {
		view->setContent(c.cw, c.ch);
		Frame();
		SCOPED_TRACE(testing::Message() << c.cw << "x" << c.ch);
		EXPECT_EQ(view->isVertBarShown(), c.vert);
		EXPECT_EQ(view->isHorBarShown(), c.hor);
		EXPECT_EQ(view->getViewWidth(), c.viewW);
		EXPECT_EQ(view->getViewHeight(), c.viewH);
		EXPECT_EQ(view->getUpArrow()->isVisible(), c.vert);
		EXPECT_EQ(view->getDownArrow()->isVisible(), c.vert);
		EXPECT_EQ(view->getLeftArrow()->isVisible(), c.hor);
		EXPECT_EQ(view->getRightArrow()->isVisible(), c.hor);
		if (c.vert) {
			EXPECT_EQ(view->getUpArrow()->getPixPosX(), c.viewW);
			EXPECT_EQ(view->getUpArrow()->getPixPosY(), 0);
			EXPECT_EQ(view->getDownArrow()->getPixPosY(), c.viewH - textwidgettest::kDownArrowH);
		}
		if (c.hor) {
			EXPECT_EQ(view->getLeftArrow()->getPixPosX(), 0);
			EXPECT_EQ(view->getLeftArrow()->getPixPosY(), c.viewH);
			EXPECT_EQ(view->getRightArrow()->getPixPosX(), c.viewW - textwidgettest::kRightArrowW);
		}
	}
}

TEST_F(ScrollableTest, ThumbFollowsTheScrollPositionAndClampingHolds)
{
	view->setContent(100, 300);
	Frame();
	// Track 14..88 (74 pixels); thumb 100 / 300 of it.
	struct Case {
		int set, contentY, thumbStart, thumbEnd;
	};
	Case const cases[] = {
		{0, 0, 14, 39},
		{-5, 0, 14, 39},
		{100, 100, 39, 64},
		{1000, 200, 63, 88},
	};
	for (Case const& c : cases) {
		view->setContentY(c.set);
		Frame();
		EXPECT_EQ(view->getContentY(), c.contentY) << c.set;
		EXPECT_EQ(view->getVertTrackStart(), 14);
		EXPECT_EQ(view->getVertTrackEnd(), 88);
		EXPECT_EQ(view->getVertThumbStart(), c.thumbStart) << c.set;
		EXPECT_EQ(view->getVertThumbEnd(), c.thumbEnd) << c.set;
	}
	// Content no larger than the view scrolls nowhere.
	view->setContent(50, 50);
	Frame();
	for (int v : {-5, 7, 1000}) {
		view->setContentY(v);
		view->setContentX(v);
		EXPECT_EQ(view->getContentY(), 0);
		EXPECT_EQ(view->getContentX(), 0);
	}
	// The horizontal bar the same way across: track 13..189, thumb 200 / 400 of it.
	view->setContent(400, 50);
	Frame();
	view->setContentX(100);
	Frame();
	EXPECT_EQ(view->getHorThumbStart(), 13 + 44);
	EXPECT_EQ(view->getHorThumbEnd(), 13 + 44 + 88);
}

TEST_F(ScrollableTest, ArrowsAndWheelScrollBySteps)
{
	view->setContent(400, 1000);
	Frame();
	// The down arrow sits at the bottom of the vertical bar.
	int ax = kLeft + view->getViewWidth() + 4;
	int ay = kTop + view->getViewHeight() - 4;
	Down(ax, ay);
	Up(ax, ay);
	EXPECT_EQ(view->getContentY(), 10);
	int rx = kLeft + view->getViewWidth() - 4;
	int ry = kTop + view->getViewHeight() + 4;
	Down(rx, ry);
	Up(rx, ry);
	EXPECT_EQ(view->getContentX(), 10);

	// The wheel reaches the scrollable while it is active (the presses made it so).
	struct Case {
		int data, dx, dy;
	};
	for (Case c : {Case{TPlatform::kVerticalWheelNegative, 0, 80},
		     Case{TPlatform::kVerticalWheelPositive, 0, -80},
		     Case{TPlatform::kHorizontalWheelNegative, 80, 0},
		     Case{TPlatform::kHorizontalWheelPositive, -80, 0}}) {
		int x = view->getContentX(), y = view->getContentY();
		Event(TEvent::kMouseExtended, kLeft + 10, kTop + 10, c.data);
		EXPECT_EQ(view->getContentX(), std::max(0, x + c.dx)) << c.data;
		EXPECT_EQ(view->getContentY(), std::max(0, y + c.dy)) << c.data;
	}
}

TEST_F(ScrollableTest, HoldingInTheTrackPagesThenRepeatsWhileBelowTheThumb)
{
	view->setContent(100, 1000);
	Frame();
	int x = kLeft + 190;
	int y = kTop + 80;
	Event(TEvent::kMouseMove, x, y);
	Event(TEvent::kMouseDown, x, y);
	Frame();
	EXPECT_EQ(view->getContentY(), 100);
	std::vector<int> changeFrames;
	int last = view->getContentY();
	for (int frame = 1; frame <= 200; ++frame) {
		Event(TEvent::kMouseMove, x, y);
		Frame();
		if (view->getContentY() != last) {
			EXPECT_EQ(view->getContentY(), last + 100);
			last = view->getContentY();
			changeFrames.push_back(frame);
		}
	}
	// Pages until the thumb reaches the pointer: 200, 300, ... 900.
	ASSERT_EQ(changeFrames.size(), 8u);
	EXPECT_EQ(last, 900);
	EXPECT_GE(changeFrames[0] * 16, 500);
	EXPECT_LE(changeFrames[0] * 16, 550);
	for (size_t i = 1; i < changeFrames.size(); ++i) {
		int gap = (changeFrames[i] - changeFrames[i - 1]) * 16;
		EXPECT_GT(gap, 100);
		EXPECT_LE(gap, 128);
	}
	Up(x, y);
}

TEST_F(ScrollableTest, ThumbDragFollowsThePointerAndLetsGoWhenItStraysSideways)
{
	view->setContent(100, 1000);
	Frame();
	// Thumb 14..21 at the top of a 74-pixel track: one pixel of pointer is 1000 / 74 of content.
	int x = kLeft + 190;
	int y = kTop + 17;
	Down(x, y);
	MoveTo(x, y + 37);
	EXPECT_EQ(view->getContentY(), 500);
	MoveTo(x + 200, y + 37);
	EXPECT_EQ(view->getContentY(), 0);
	MoveTo(x + 100, y + 37);
	EXPECT_EQ(view->getContentY(), 500);
	Up(x + 100, y + 37);
	MoveTo(x, y + 60);
	EXPECT_EQ(view->getContentY(), 500);
}

class TextBoxTest : public textwidgettest::TextWidgetTest {
protected:
	void SetUp() override
	{
		TextWidgetTest::SetUp();
		if (HasFatalFailure())
			return;
		box = std::make_unique<TextBox>();
		box->setPixAlPos(kLeft, kTop);
		box->setPixSize(kW, kH);
		Add(box.get());
		Layout();
	}

	static std::string LongText()
	{
		std::string s;
		for (int i = 0; i < 40; ++i)
			s += "Line of words number " + std::to_string(i) + ". ";
		return s;
	}

	// Bounds of the text drawn (the rasteriser's spans).
	bool TextBounds(int& top, int& bottom)
	{
		float t = 1e9f, b = -1e9f;
		for (auto const& rec : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices)) {
			for (auto const& v : recordedtext::TextSpanVertices(rec)) {
				t = std::min(t, v.mPos.y);
				b = std::max(b, v.mPos.y);
			}
		}
		top = int(t);
		bottom = int(b);
		return b >= t;
	}

	static constexpr int kLeft = 100, kTop = 100, kW = 200, kH = 100;
	std::unique_ptr<TextBox> box;
};

TEST_F(TextBoxTest, ShortTextShowsNoBarsAndLongTextWrapsBesideTheBar)
{
	box->setText("Short.");
	Frame();
	EXPECT_FALSE(box->isVertBarShown());
	EXPECT_EQ(box->getViewWidth(), kW);
	EXPECT_EQ(box->getViewHeight(), kH);

	box->setText(LongText().c_str());
	Frame();
	EXPECT_TRUE(box->isVertBarShown());
	EXPECT_FALSE(box->isHorBarShown());
	EXPECT_EQ(box->getContentWidth(), 0);
	EXPECT_EQ(box->getViewWidth(), kW - textwidgettest::kUpArrowW);
	TRect bounds;
	box->getTextGraphic()->GetTextBounds(&bounds, 1.0f);
	EXPECT_LE(bounds.right - bounds.left, kW - textwidgettest::kUpArrowW);
	EXPECT_EQ(box->getContentHeight(), bounds.bottom - bounds.top);
	EXPECT_GT(box->getContentHeight(), kH);
}

TEST_F(TextBoxTest, VerticalScrollsSnapToLinesUnlessTheEndClamps)
{
	box->setText(LongText().c_str());
	Frame();
	int line = box->getLineHeight();
	ASSERT_EQ(line, OvGUI::Fonts::instance()->getFont(0)->getHeightPix());
	int max = box->getContentHeight() - box->getViewHeight();
	ASSERT_GT(max, 3 * line);
	struct Case {
		int set, want;
	};
	Case const cases[] = {
		{-5, 0},
		{line + line * 4 / 10, line},
		{line + line * 6 / 10, 2 * line},
		{100000, max},
	};
	for (Case const& c : cases) {
		box->setContentY(c.set);
		EXPECT_EQ(box->getContentY(), c.want) << c.set;
	}
	// The arrows step by one line.
	box->setContentY(0);
	int ax = kLeft + box->getViewWidth() + 4;
	int ay = kTop + box->getViewHeight() - 4;
	Down(ax, ay);
	Up(ax, ay);
	EXPECT_EQ(box->getContentY(), line);
}

TEST_F(TextBoxTest, TextMovesWithTheScrollPositionAndIsClippedToTheView)
{
	box->setText(LongText().c_str());
	Frame();
	DrawOnly(box.get());
	int top0 = 0, bottom0 = 0;
	ASSERT_TRUE(TextBounds(top0, bottom0));

	int line = box->getLineHeight();
	box->setContentY(3 * line);
	Frame();
	DrawOnly(box.get());
	int top3 = 0, bottom3 = 0;
	ASSERT_TRUE(TextBounds(top3, bottom3));
	EXPECT_EQ(top3, top0 - 3 * line);
	// Nothing is drawn further down than one line below the view->
	EXPECT_LE(bottom3, kTop + box->getViewHeight() + line);

	// The clipping rectangle is the view while the text draws, and comes back afterwards.
	auto clips = mRecorder->GetRecords(TRecordingRenderer::kClipRect);
	ASSERT_EQ(clips.size(), 2u);
	EXPECT_EQ(clips[0].mURect, TURect(kLeft, kTop, kLeft + box->getViewWidth(), kTop + kH));
	EXPECT_EQ(clips[1].mURect, TURect(0, 0, 800, 600));
	size_t pushAt = 0, popAt = 0, textAt = 0;
	auto const& all = mRecorder->GetRecords();
	for (size_t i = 0; i < all.size(); ++i) {
		if (all[i].mKind == TRecordingRenderer::kClipRect)
			(pushAt ? popAt : pushAt) = i;
		if (all[i].mKind == TRecordingRenderer::kDrawVertices &&
			recordedtext::IsTextDraw(all[i]) && !textAt)
			textAt = i;
	}
	EXPECT_LT(pushAt, textAt);
	EXPECT_GT(popAt, textAt);
}

} // namespace
