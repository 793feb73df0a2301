// Speech and thought bubbles on fixture cells of fixed sizes: the frame's borders and the
// smallest bubble, the size the content gives (thought bubbles in whole edge cells), the text
// laid out again wider when it is tall, the side the pointer takes, the clamp to the visible
// area, a bubble by an edge kept whole and pointing at its speaker, the placement ranges; and
// on the fake clock the fade, the reading delay, clicks, options, a timed life and the opacity
// a bubble is drawn at.
#include "bubble_testutil.h"

#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "toolkit/core/recording_testutil.h"
#include "toolkit/widgets/textlink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using bubbletest::BubbleTest;
using OvGUI::Vector2d;

// A bubble from a fixed point with the given content size.
std::unique_ptr<Bubble> Made(OvGUI::Window* window, int type, int w, int h,
	Vector2d source = Vector2d(400, 300))
{
	auto b = std::make_unique<Bubble>(window, nullptr, type);
	b->setPositioningInvMouth(source, "");
	b->setContentSize(w, h);
	return b;
}

TEST_F(BubbleTest, BordersAndSmallestSizesComeFromTheCells)
{
	struct Row {
		int type;
		int left, right, top, bottom, minWidth, minHeight;
	};
	// Speech: corners stick out 10 x 11 past the inner rectangle, the arrows are 27 wide and
	// 25 high. Thought: every piece sticks out 11; the dots are 20 wide and 19 high.
	Row const rows[] = {
		{Bubble::kSpeech, 10, 10, 11, 11, 27 + 10 + 10 + 10 + 10, 25 + 11 + 11 + 11 + 11},
		{Bubble::kThought, 11, 11, 11, 11, 20 + 5 + 11 + 5 + 11, 19 + 5 + 11 + 5 + 11},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.type);
		Bubble b(&window, nullptr, r.type);
		EXPECT_EQ(b.getBorderLeft(), r.left);
		EXPECT_EQ(b.getBorderRight(), r.right);
		EXPECT_EQ(b.getBorderTop(), r.top);
		EXPECT_EQ(b.getBorderBottom(), r.bottom);
		EXPECT_EQ(b.getMinWidth(), r.minWidth);
		EXPECT_EQ(b.getMinHeight(), r.minHeight);
	}
}

TEST_F(BubbleTest, TheSizeFollowsTheContentWithinItsBounds)
{
	struct Row {
		int type;
		int contentW, contentH;
		int width, height;
	};
	// Speech pads 7, 7, 5, 10 inside its 10, 10, 11, 11 borders; thought pads 9, 9, 7, 12 in
	// borders of 11 and grows from its corners (32 x 32) by edge cells of 12.
	Row const rows[] = {
		{Bubble::kSpeech, 0, 0, 67, 69},
		{Bubble::kSpeech, 30, 10, 67, 69},
		{Bubble::kSpeech, 100, 40, 134, 77},
		{Bubble::kSpeech, 20000, 5, 10000, 69},
		{Bubble::kThought, 0, 0, 56, 56},
		{Bubble::kThought, 100, 40, 140, 92},
		{Bubble::kThought, 101, 40, 152, 92},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(testing::Message() << r.type << ": " << r.contentW << " x " << r.contentH);
		auto b = Made(&window, r.type, r.contentW, r.contentH);
		EXPECT_EQ(b->getBubbleWidth(), r.width);
		EXPECT_EQ(b->getBubbleHeight(), r.height);
		if (r.type == Bubble::kThought) {
			EXPECT_EQ((b->getBubbleWidth() - 32) % 12, 0) << "whole edge cells";
			EXPECT_EQ((b->getBubbleHeight() - 32) % 12, 0);
		}
	}
}

TEST(BubbleLayoutTest, TallContentIsLaidOutAgainAtThreeHundredThenFourHundred)
{
	struct Row {
		char const* what;
		Bubble::ContentSize at200, at300, at400;
		int width;
	};
	Row const rows[] = {
		{"wide enough", {0, 180, 90}, {}, {}, 200},
		{"exactly half as tall", {0, 200, 100}, {}, {}, 200},
		{"empty", {0, 0, 0}, {}, {}, 200},
		{"tall, then wide enough", {0, 150, 90}, {0, 280, 60}, {}, 300},
		{"tall, then three quarters", {0, 150, 90}, {0, 200, 150}, {}, 300},
		{"tall at both", {0, 150, 90}, {0, 200, 160}, {0, 390, 100}, 400},
		{"wide but tall at 300", {0, 180, 80}, {}, {}, 200},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.what);
		std::vector<int> asked;
		Bubble::ContentSize const got = Bubble::chooseContentWidth([&](int width) {
			asked.push_back(width);
			Bubble::ContentSize s = width == 200 ? r.at200 : width == 300 ? r.at300 : r.at400;
			s.boxWidth = width;
			return s;
		});
		EXPECT_EQ(got.boxWidth, r.width);
		EXPECT_EQ(asked.back(), r.width) << "the last layout is the one kept";
		Bubble::ContentSize const want = r.width == 200 ? r.at200 : r.width == 300 ? r.at300 : r.at400;
		EXPECT_EQ(got.w, want.w);
		EXPECT_EQ(got.h, want.h);
	}
}

TEST_F(BubbleTest, ThePointerTakesTheSideNearestTheSource)
{
	struct Row {
		char const* what;
		int contentW, contentH;
		Vector2d pos;
		int side;
		Vector2d tip;
	};
	// A 134 x 77 speech bubble (67 x 237 for the tall one) about the source at (0, 0).
	Row const rows[] = {
		{"above", 100, 40, {-67, -97}, Bubble::kBottom, {0, -24}},
		{"below", 100, 40, {-67, 20}, Bubble::kTop, {0, 23}},
		{"right of it", 100, 40, {30, -38}, Bubble::kLeft, {31, 0}},
		{"left of it", 100, 40, {-164, -38}, Bubble::kRight, {-32, 0}},
		// The top tip (34.40625, 3.5) and the left tip (2.40625, 34.5) are equally far.
		{"top and left tie", 100, 40, {1.40625, 0.5}, Bubble::kTop, {34.40625, 3.5}},
		// A tall narrow bubble round the source: left and right tips both 32 away.
		{"left and right tie", 0, 200, {-33, -100}, Bubble::kLeft, {-32, 0}},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.what);
		auto b = Made(&window, Bubble::kSpeech, r.contentW, r.contentH);
		b->setBubblePos(r.pos.x, r.pos.y);
		int side = -2;
		double dx = 0, dy = 0;
		b->getBestTriagEdge(side, dx, dy);
		EXPECT_EQ(side, r.side);
		EXPECT_EQ(dx, r.tip.x);
		EXPECT_EQ(dy, r.tip.y);
	}
}

TEST_F(BubbleTest, AnOffscreenSourceKeepsTheBubbleOnScreenWithThePointerTowardIt)
{
	struct Row {
		char const* what;
		Vector2d source;
		bool allowOffscreen;
		Vector2d spritePos;
		int clampedEdge;
		int pointerSide;
	};
	// A 134 x 77 speech bubble placed above its source ((-67, -97) from it) on a visible area
	// of (0, 0)-(800, 600).
	Row const rows[] = {
		{"on screen", {400, 300}, true, {333, 203}, Bubble::kNone, Bubble::kBottom},
		{"off the right", {900, 300}, true, {666, 203}, Bubble::kRight, Bubble::kRight},
		{"off the left", {-50, 300}, true, {0, 203}, Bubble::kLeft, Bubble::kLeft},
		{"off the top", {400, -30}, true, {333, 0}, Bubble::kTop, Bubble::kTop},
		{"off the bottom", {400, 650}, true, {333, 503}, Bubble::kBottom, Bubble::kBottom},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.what);
		auto b = Made(&window, Bubble::kSpeech, 100, 40, r.source);
		b->setAllowOffscreenBubble(r.allowOffscreen);
		b->setBubblePos(-67, -97);
		b->calculateSpritePosFromLocalPos();
		EXPECT_EQ(b->getSpritePos(), r.spritePos);
		EXPECT_EQ(b->getClampedEdge(), r.clampedEdge);
		EXPECT_EQ(b->getSourcePoint(), r.spritePos - Vector2d(-67, -97))
			<< "the pointer aims at the source as moved with the bubble";
		int side = -2;
		double dx = 0, dy = 0;
		b->getBestTriagEdge(side, dx, dy);
		EXPECT_EQ(side, r.pointerSide);
	}
}

TEST_F(BubbleTest, ABubbleByAnEdgeTurnsOrMovesInwardAndPointsAtItsSpeaker)
{
	// A 134 x 77 speech bubble and a 140 x 92 thought bubble, placed on each side of a source
	// by each edge and in each corner of the visible area (0, 0)-(800, 600), and beyond it.
	struct Source {
		char const* what;
		Vector2d at;
		bool inView;
	};
	Source const sources[] = {
		{"left edge", {8, 300}, true}, {"right edge", {792, 300}, true},
		{"top edge", {400, 6}, true}, {"bottom edge", {400, 594}, true},
		{"top left", {5, 5}, true}, {"top right", {795, 5}, true},
		{"bottom left", {5, 595}, true}, {"bottom right", {795, 595}, true},
		{"below the view", {120, 680}, false}, {"right of the view", {950, 40}, false},
	};
	for (int type : {Bubble::kSpeech, Bubble::kThought}) {
		for (Source const& s : sources) {
			for (int placement : {Bubble::kAbove, Bubble::kBelow, Bubble::kRightOf, Bubble::kLeftOf}) {
				SCOPED_TRACE(testing::Message() << "type " << type << ", " << s.what
												<< ", placement " << placement);
				auto b = Made(&window, type, 100, 40, s.at);
				int xMin, xMax, yMin, yMax;
				b->getBubbleRangeLocal(placement, xMin, xMax, yMin, yMax);
				b->setBubblePos((xMin + xMax) / 2, (yMin + yMax) / 2);
				b->calculateSpritePosFromLocalPos();
				double x1, y1, x2, y2;
				b->getBubbleAreaSprite(x1, y1, x2, y2);
				EXPECT_GE(x1, 0);
				EXPECT_LE(x2, 800);
				EXPECT_GE(y1, 0);
				EXPECT_LE(y2, 600);
				EXPECT_EQ(b->getSourcePoint(), s.at) << "the speaker stays where he is";
				// The pointer on the side that faces the speaker, its tip near him when he is
				// in view.
				int side = -2;
				double dx = 0, dy = 0;
				b->getBestTriagEdge(side, dx, dy);
				switch (side) {
				case Bubble::kLeft: EXPECT_LT(s.at.x, x1 + b->getBorderLeft()); break;
				case Bubble::kRight: EXPECT_GT(s.at.x, x2 - b->getBorderRight()); break;
				case Bubble::kTop: EXPECT_LT(s.at.y, y1 + b->getBorderTop()); break;
				case Bubble::kBottom: EXPECT_GT(s.at.y, y2 - b->getBorderBottom()); break;
				default: ADD_FAILURE() << "side " << side;
				}
				if (s.inView)
					EXPECT_LE(std::hypot(dx, dy), 45);
			}
		}
	}
	// Turned rather than moved over the speaker: beside the right edge a bubble to his right
	// goes to his left, and one above him by the top edge goes below him.
	struct Turn {
		Vector2d source;
		int placement, turnedTo;
	};
	for (Turn const& t : {Turn{{760, 300}, Bubble::kRightOf, Bubble::kLeftOf},
			 Turn{{40, 300}, Bubble::kLeftOf, Bubble::kRightOf},
			 Turn{{400, 40}, Bubble::kAbove, Bubble::kBelow},
			 Turn{{400, 560}, Bubble::kBelow, Bubble::kAbove}}) {
		SCOPED_TRACE(t.placement);
		auto b = Made(&window, Bubble::kSpeech, 100, 40, t.source);
		int xMin, xMax, yMin, yMax;
		b->getBubbleRangeLocal(t.placement, xMin, xMax, yMin, yMax);
		Vector2d const desired((xMin + xMax) / 2, (yMin + yMax) / 2);
		b->setBubblePos(desired.x, desired.y);
		b->calculateSpritePosFromLocalPos();
		b->getBubbleRangeLocal(t.turnedTo, xMin, xMax, yMin, yMax);
		bool const across = t.placement == Bubble::kRightOf || t.placement == Bubble::kLeftOf;
		EXPECT_EQ(b->getShownPos(), across ? Vector2d((xMin + xMax) / 2, desired.y)
		                                   : Vector2d(desired.x, (yMin + yMax) / 2));
		EXPECT_EQ(b->getBubblePos(), desired) << "where it would rather be, once there is room";
		b->setPositioningInvMouth(Vector2d(400, 300), "");
		b->calculateSpritePosFromLocalPos();
		EXPECT_EQ(b->getShownPos(), desired);
	}
}

TEST_F(BubbleTest, EveryPlacementRangePutsThePointerTipCloseToTheSource)
{
	struct Band {
		int placement;
		int pointerSide;
		double dxMin, dxMax, dyMin, dyMax;
	};
	// Above: the tip 10 to 20 above the source; below: 10 to 40 below; right of it: 10 to 30
	// to the right; left of it: 10 to 30 to the left; and never more than 10 off sideways.
	Band const bands[] = {
		{Bubble::kAbove, Bubble::kBottom, -10, 10, -20, -10},
		{Bubble::kBelow, Bubble::kTop, -10, 10, 10, 40},
		{Bubble::kRightOf, Bubble::kLeft, 10, 30, -10, 10},
		{Bubble::kLeftOf, Bubble::kRight, -30, -10, -10, 10},
	};
	for (int type : {Bubble::kSpeech, Bubble::kThought}) {
		for (Band const& band : bands) {
			auto b = Made(&window, type, 100, 40);
			int xMin, xMax, yMin, yMax;
			b->getBubbleRangeLocal(band.placement, xMin, xMax, yMin, yMax);
			ASSERT_LT(xMin, xMax);
			ASSERT_LT(yMin, yMax);
			Vector2d const corners[] = {{double(xMin), double(yMin)}, {double(xMax), double(yMin)},
				{double(xMin), double(yMax)}, {double(xMax), double(yMax)},
				{double((xMin + xMax) / 2), double((yMin + yMax) / 2)}};
			for (Vector2d const& at : corners) {
				SCOPED_TRACE(testing::Message() << "type " << type << " placement "
												<< band.placement << " at " << at.x << ", " << at.y);
				b->setBubblePos(at.x, at.y);
				int side = -2;
				double dx = 0, dy = 0;
				b->getBestTriagEdge(side, dx, dy);
				EXPECT_EQ(side, band.pointerSide);
				EXPECT_GE(dx, band.dxMin);
				EXPECT_LE(dx, band.dxMax);
				EXPECT_GE(dy, band.dyMin);
				EXPECT_LE(dy, band.dyMax);
			}
		}
	}
}

TEST_F(BubbleTest, AClickWaitsForTheFadeInAndTheReadingDelay)
{
	struct Row {
		int characters;
		int firstFrame; // of 30 ms, counted from 1
	};
	// The fade-in ends after 4 frames (0.12 s); then 0, 0.1, 0.2 or 0.4 s of reading.
	Row const rows[] = {{15, 4}, {16, 4}, {25, 4}, {26, 7}, {35, 7}, {36, 14}, {40, 14}};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.characters);
		auto b = Made(&window, Bubble::kSpeech, 40, 20);
		b->setClickable(true);
		b->setText(str(std::string(size_t(r.characters), 'a').c_str()));
		int first = 0;
		for (int f = 1; f <= 20 && !first; ++f) {
			frame(30);
			b->update();
			if (b->isHighlightable())
				first = f;
		}
		EXPECT_EQ(first, r.firstFrame);
	}
	// Characters, not bytes: 15 two-byte letters read as 15.
	auto b = Made(&window, Bubble::kSpeech, 40, 20);
	b->setClickable(true);
	std::string accented;
	for (int i = 0; i < 15; ++i)
		accented += "\xc3\xa9";
	b->setText(str(accented.c_str()));
	for (int f = 0; f < 4; ++f) {
		frame(30);
		b->update();
	}
	EXPECT_TRUE(b->isHighlightable());
}

TEST_F(BubbleTest, ABubbleEndsByAClickOrItsLifeAndClosesAfterItsFadeOut)
{
	struct Row {
		char const* what;
		bool clickable, timed;
		int doneAfterFrames; // of 25 ms: the fade-in takes 4, the click comes after the 5th
		int fadeOutFrames;   // the fade-out starts in the update that ends a timed life
		int clicks;
	};
	Row const rows[] = {
		{"clicked", true, false, 5, 4, 1},
		{"timed", false, true, 20, 3, 0},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.what);
		TutorialManager::deleteInstance();
		plays.clear();
		auto b = Made(&window, Bubble::kSpeech, 40, 20);
		b->setText("Hello.");
		b->setClickable(r.clickable);
		b->setCloseOnDone(true);
		if (r.timed)
			b->setTimedLife(true, 0.49);
		int frames = 0;
		while (!b->isDone() && frames < 100) {
			frame(25);
			b->update();
			++frames;
			if (r.clickable && frames == 5)
				b->messageMousePressed(3);
		}
		EXPECT_EQ(frames, r.doneAfterFrames);
		EXPECT_EQ(TutorialManager::instance()->getBubblesClicked(),
			r.clickable ? std::vector<int>{3} : std::vector<int>{});
		ASSERT_EQ(plays.size(), size_t(r.clicks));
		if (r.clicks)
			EXPECT_EQ(plays[0], std::make_pair(std::string("bubbleout"), 0.15f));
		int fading = 0;
		while (!b->bubbleReadyToClose() && fading < 100) {
			frame(25);
			b->update();
			++fading;
		}
		EXPECT_EQ(fading, r.fadeOutFrames);
		EXPECT_EQ(b->getFade(), 0);
		EXPECT_TRUE(b->isDone());
	}

	// A bubble that is not clickable ignores the click.
	auto quiet = Made(&window, Bubble::kSpeech, 40, 20);
	for (int f = 0; f < 6; ++f) {
		frame(25);
		quiet->update();
	}
	quiet->messageMousePressed(0);
	EXPECT_FALSE(quiet->isDone());
}

TEST_F(BubbleTest, AChosenOptionClosesTheBubbleAtOnceAndStaysReadable)
{
	auto b = Made(&window, Bubble::kSpeech, 40, 20);
	b->setCloseOnDone(true);
	b->addOptionLink("North");
	b->addOptionLink("South");
	ASSERT_EQ(b->getOptionLinks().size(), 2u);
	OvGUI::TextLink* south = b->getOptionLinks()[1];
	EXPECT_TRUE(b->matchesOptionLink(south));
	EXPECT_FALSE(b->matchesOptionLink(nullptr));
	EXPECT_EQ(window.getChildren().size(), 2u) << "the window gives the options the mouse";
	frame(20);
	b->update();
	south->getListener()->buttonReleased(south);
	EXPECT_EQ(b->getOptionPressed(), 1);
	EXPECT_TRUE(b->isDone());
	EXPECT_TRUE(b->bubbleReadyToClose()) << "at once, before the fade-out ends";
	ASSERT_EQ(plays.size(), 1u);
	EXPECT_EQ(plays[0].first, "bubbleout");
	b->closeBubble();
	EXPECT_FALSE(b->isOpen());
	EXPECT_TRUE(b->getOptionLinks().empty());
	EXPECT_TRUE(window.getChildren().empty());
	EXPECT_EQ(b->getOptionPressed(), 1);
}

TEST_F(BubbleTest, AClickableBubbleWithoutOptionsIsDrawnAtTwiceItsOpacity)
{
	struct Row {
		char const* what;
		bool clickable;
		float opacity;
		int fillAlpha; // 0..255
	};
	Row const rows[] = {
		{"clickable", true, 0.9f, 255},
		{"clickable, half opacity", true, 0.3f, 153},
		{"not clickable", false, 0.9f, 206},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.what);
		auto b = Made(&window, Bubble::kSpeech, 40, 20);
		b->setClickable(r.clickable);
		b->setOpacity(r.opacity);
		for (int f = 0; f < 6; ++f) {
			frame(20);
			b->update();
		}
		TRecordingRenderer* rec = tktest::OpenRecording();
		b->draw(false);
		int fills = 0;
		for (auto const& d : rec->GetRecords(TRecordingRenderer::kDrawVertices)) {
			if (d.mTexture || d.mVertices.empty())
				continue;
			++fills;
			EXPECT_EQ(int(d.mVertices[0].mDiffuse.Alpha()), r.fillAlpha);
		}
		EXPECT_GT(fills, 0);
		EXPECT_EQ(b->getOpacity(), r.opacity) << "only for the drawing";
		tktest::CloseRecording();
	}
}

} // namespace
