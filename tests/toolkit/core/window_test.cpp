/*
 * Checks how windows are placed, converted between coordinate systems, ordered, hit-tested, faded
 * and drawn, using a bare root window without a manager. Most tests add stack windows to the 800 x
 * 600 root, change them, and call Tick, which moves the fake clock and updates the tree from the
 * root down. Several setters take full effect only in that update, so the checks before and after
 * a Tick differ on purpose. The windows belong to the tests, which take them out of the root
 * before they go out of scope.
 */
#include "manager_testutil.h"

#include "toolkit/core/transition.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using OvGUI::Window;

namespace {

// A screen-sized root and a child to place in it, updated like one frame.
class WindowTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		ToolkitTest::SetUp();
		root.setParentPixSize(800, 600);
		// A virtual size of 1 is the whole parent, so the root becomes 800 x 600 pixels.
		root.setVirtSize(1, 1);
		root.setSpriteLeft(0);
		root.setSpriteTop(0);
		// Frames from here on are 16 ms each.
		OvGUI::Timer::instance();
	}

	void Tick()
	{
		// The timer must be updated between the clock and the root, because transitions and held
		// time read the frame time during the root's update.
		mTime.AdvanceMs(16);
		OvGUI::Timer::instance()->update();
		root.update();
	}

	Window root;
};

TEST_F(WindowTest, AlignmentTable)
{
	struct Case {
		int alignH, alignV;
		bool virtPos, virtDim;
		double alX, alY; // pixels, or fractions with virtPos
		double w, h;     // pixels, or fractions with virtDim
		int wantX, wantY, wantW, wantH;
	};
	// Horizontally 0 is left, 1 right and 4 centred; vertically 2 is top, 3 bottom and 4 centred.
	// From the right or bottom edge the offset counts inwards: 800 - 10 - 100 = 690. Centring
	// ignores the offset, so the 77 has no effect. With fractions, 0.1 of 800 is 80 and half the
	// width is 400, which gives 800 - 80 - 400 = 320.
	Case const cases[] = {
		{0, 2, false, false, 30, 40, 100, 100, 30, 40, 100, 100},
		{1, 2, false, false, 10, 0, 100, 100, 690, 0, 100, 100},
		{4, 2, false, false, 77, 0, 101, 100, 350, 0, 101, 100},
		{0, 3, false, false, 0, 20, 100, 50, 0, 530, 100, 50},
		{0, 4, false, false, 0, 99, 100, 101, 0, 250, 100, 101},
		{0, 2, true, false, 0.25, 0.5, 100, 100, 200, 300, 100, 100},
		{1, 3, true, true, 0.1, 0.1, 0.5, 0.25, 320, 390, 400, 150},
		{4, 4, false, true, 0, 0, 0.5, 0.5, 200, 150, 400, 300},
	};
	for (Case const& c : cases) {
		Window w;
		w.setAlign(c.alignH, c.alignV);
		w.setUseVirtCoordPos(c.virtPos, c.virtPos);
		w.setUseVirtCoordDim(c.virtDim, c.virtDim);
		root.addWindow(&w);
		if (c.virtDim)
			w.setVirtSize(c.w, c.h);
		else
			w.setPixSize(int(c.w), int(c.h));
		if (c.virtPos)
			w.setVirtAlPos(c.alX, c.alY);
		else
			w.setPixAlPos(int(c.alX), int(c.alY));
		Tick();
		EXPECT_EQ(w.getPixPosX(), c.wantX) << c.alignH << "/" << c.alignV;
		EXPECT_EQ(w.getPixPosY(), c.wantY) << c.alignH << "/" << c.alignV;
		EXPECT_EQ(w.getPixWidth(), c.wantW);
		EXPECT_EQ(w.getPixHeight(), c.wantH);
		// The virtual position may differ by up to one pixel's share of the width.
		EXPECT_NEAR(w.getVirtPosX(), c.wantX / 800.0, 1.0 / 800);
		root.removeWindow(&w);
	}
}

TEST_F(WindowTest, PositionSettersLastOneFrameAlignedPositionsStay)
{
	Window w;
	root.addWindow(&w);
	w.setPixAlPos(10, 10);
	Tick();
	// The direct setter changes the pixel and virtual positions at once (300 / 800 = 0.375), but
	// the next update computes the position from the alignment again and returns to 10.
	w.setPixPosX(300);
	EXPECT_EQ(w.getPixPosX(), 300);
	EXPECT_DOUBLE_EQ(w.getVirtPosX(), 0.375);
	Tick();
	EXPECT_EQ(w.getPixPosX(), 10);
	// This changes the offset that the alignment starts from, so the position survives further
	// updates.
	w.setPixAlPosX(300);
	Tick();
	Tick();
	EXPECT_EQ(w.getPixPosX(), 300);
	// An alignment without a meaning leaves the position alone.
	w.setAlign(7, 9);
	w.setPixPosX(55);
	Tick();
	EXPECT_EQ(w.getPixPosX(), 55);
	root.removeWindow(&w);
}

TEST_F(WindowTest, SpriteSpaceConversions)
{
	Window w;
	EXPECT_EQ(w.getSpriteLeft(), -400);
	EXPECT_EQ(w.getSpriteTop(), -300);
	// At the screen's top-left, sprite (0, 0) is the screen's middle.
	EXPECT_EQ(w.spriteToScreenX(0), 400);
	EXPECT_EQ(w.spriteToScreenY(0), 300);

	root.addWindow(&w);
	w.setPixAlPos(100, 50);
	w.setPixSize(200, 100);
	Tick();
	w.setSpriteLeft(0);
	w.setSpriteTop(1000);
	struct Case {
		int got, want;
	};
	// Screen = sprite - sprite left or top + window position, so 1010 - 1000 + 50 = 60. The
	// fraction is dropped after the sum: -2.5 + 100 = 97.5 gives 97, while cutting -2.5 to -2
	// first would give 98.
	Case const cases[] = {
		{w.spriteToScreenX(10), 110},
		{w.spriteToScreenY(1010), 60},
		{w.spriteToScreenX(2.7), 102},
		{w.spriteToScreenX(-2.5), 97},
		{w.screenToSpriteX(110), 10},
		{w.screenToSpriteY(60), 1010},
		{w.windowToSpriteX(5), 5},
		{w.windowToSpriteY(5), 1005},
	};
	for (size_t i = 0; i < std::size(cases); ++i)
		EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
	EXPECT_DOUBLE_EQ(w.spriteToScreenXDouble(2.5), 102.5);
	int sx = 0;
	int sy = 0;
	// The root sits at (0, 0), so parent coordinates equal screen coordinates here.
	w.parToSprite(110, 60, sx, sy);
	EXPECT_EQ(sx, 10);
	EXPECT_EQ(sy, 1010);
	root.removeWindow(&w);
}

// Coordinates from scripts and levels reach these sums (a cannon's smoke at 1e300): they give
// the ends of the int range, never an overflow.
TEST_F(WindowTest, SpriteSpaceConversionsSaturate)
{
	Window w;
	root.addWindow(&w);
	w.setPixAlPos(100, 50);
	w.setPixSize(200, 100);
	Tick();
	w.setSpriteLeft(0);
	w.setSpriteTop(0);
	struct Case {
		char const* name;
		int got, want;
	};
	// NaN counts as 0, which leaves the window's own top, 50. The largest int saturates because
	// the window's position is still added to it, and the smallest because that position is
	// subtracted.
	Case const near[] = {
		{"far right", w.spriteToScreenX(1e300), INT_MAX},
		{"far left", w.spriteToScreenX(-1e300), INT_MIN},
		{"far down", w.spriteToScreenY(1e300), INT_MAX},
		{"not a number", w.spriteToScreenY(std::nan("")), 50},
		{"largest int", w.spriteToScreenX(INT_MAX), INT_MAX},
		{"largest int down", w.spriteToScreenY(INT_MAX), INT_MAX},
		{"screen to sprite, smallest int", w.screenToSpriteX(INT_MIN), INT_MIN},
		{"screen to sprite, smallest int up", w.screenToSpriteY(INT_MIN), INT_MIN},
	};
	for (Case const& c : near) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.got, c.want);
	}

	// A view scrolled to the ends of the range.
	w.setSpriteLeft(INT_MAX);
	w.setSpriteTop(INT_MIN);
	// The calls run while the table is built, so it has to come after the scroll. Origin x is 100
	// - INT_MAX, which still fits, while origin y is 50 - INT_MIN, which does not. The exact rows
	// show that only the final sum is limited: INT_MAX - INT_MAX + 100 is 100, though adding the
	// 100 first would overflow an int.
	Case const far[] = {
		{"origin x, in range", w.getSpriteOriginX(), 100 - INT_MAX},
		{"origin y", w.getSpriteOriginY(), INT_MAX},
		{"window to sprite x", w.windowToSpriteX(1), INT_MAX},
		{"window to sprite y", w.windowToSpriteY(-1), INT_MIN},
		{"screen to sprite x", w.screenToSpriteX(500), INT_MAX},
		{"screen to sprite y", w.screenToSpriteY(-500), INT_MIN},
		{"sprite to screen x", w.spriteToScreenX(-1000), INT_MIN},
		{"sprite to screen y", w.spriteToScreenY(5.5), INT_MAX},
		// In range, the sums are exact: the view's left edge is at the window's left.
		{"exact x", w.spriteToScreenX(INT_MAX), 100},
		{"exact x from a double", w.spriteToScreenX(2147483647.5), 100},
	};
	for (Case const& c : far) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.got, c.want);
	}
	root.removeWindow(&w);
}

TEST_F(WindowTest, ConversionsWithZeroSizesGiveZero)
{
	Window w;
	w.setParentPixSize(0, 0);
	w.setPixSize(0, 0);
	// A zero size would be the divisor here, and the result is defined as 0 instead of infinity or
	// NaN.
	EXPECT_EQ(w.pixToVirtX(50), 0.0);
	EXPECT_EQ(w.pixToVirtHeight(50), 0.0);
	EXPECT_EQ(w.curPixToVirtX(5), 0.0);
	EXPECT_EQ(w.curPixToVirtHeight(5), 0.0);
	EXPECT_EQ(w.virtToPixX(0.5), 0);
	// Huge virtual values saturate instead of overflowing.
	w.setParentPixSize(800, 600);
	EXPECT_EQ(w.virtToPixX(1e300), INT32_MAX);
	EXPECT_EQ(w.virtToPixX(-1e300), INT32_MIN);
}

TEST_F(WindowTest, AlwaysOnTopOrdering)
{
	std::vector<std::string> log;
	tktest::LogWindow a(log, "a"), b(log, "b"), t1(log, "t1"), t2(log, "t2"), c(log, "c");
	t1.setAlwaysOnTop(true);
	t2.setAlwaysOnTop(true);
	// Lists the children from front to back of the list; the front is the top.
	auto names = [this] {
		std::string s;
		for (Window* w : root.getChildren())
			s += std::string(w->getName().c_str()) + " ";
		return s;
	};
	root.addWindow(&t1);
	root.addWindow(&t2);
	// Every existing child is always on top: the new one goes to the bottom.
	root.addWindow(&a);
	EXPECT_EQ(names(), "t2 t1 a ");
	root.addWindow(&b);
	EXPECT_EQ(names(), "t2 t1 b a ");
	// Moving to the top keeps the always-on-top children above.
	root.moveChildToTop(&a);
	EXPECT_EQ(names(), "t2 t1 a b ");
	// Adding to the bottom only enters the window in the list: its parent stays null, unlike with
	// addWindow.
	root.addWindowToBottom(&c);
	EXPECT_EQ(names(), "t2 t1 a b c ");
	EXPECT_EQ(c.getParent(), nullptr);
	// An explicit move to the bottom is obeyed even for an always-on-top child, which then lies
	// below the ordinary ones.
	root.moveChildToBottom(&t2);
	EXPECT_EQ(names(), "t1 a b c t2 ");
	EXPECT_EQ(root.getChild("b"), &b);
	EXPECT_EQ(root.getChild("zz"), nullptr);
	for (Window* w : {&a, &b, &t1, &t2, &c})
		root.removeWindow(w);
	EXPECT_TRUE(root.getChildren().empty());
}

TEST_F(WindowTest, RemovingManyChildrenTakesOutEveryEntryOfEachAndKeepsTheOthersInOrder)
{
	std::vector<std::string> log;
	tktest::LogWindow a(log, "a"), b(log, "b"), c(log, "c"), d(log, "d"), e(log, "e");
	for (Window* w : {&a, &b, &c, &d, &e})
		root.addWindow(w);
	// Gives b a second entry, so the list reads e d c b a b. The removal must drop both, skip the
	// null pointer and keep e before c.
	root.addWindowToBottom(&b);
	root.removeWindows({&d, &b, nullptr, &a});
	std::string names;
	for (Window* w : root.getChildren())
		names += std::string(w->getName().c_str()) + " ";
	EXPECT_EQ(names, "e c ");
	for (Window* w : {&a, &b, &d})
		EXPECT_EQ(w->getParent(), nullptr);
	EXPECT_EQ(c.getParent(), &root);
	root.removeWindows({&c, &e});
	EXPECT_TRUE(root.getChildren().empty());
}

TEST_F(WindowTest, MoveRequestsWaitForTheEndOfTheUpdate)
{
	std::vector<std::string> log;
	tktest::LogWindow a(log, "a"), b(log, "b");
	root.addWindow(&a);
	root.addWindow(&b);
	root.moveChildToTopMes("a");
	// A name that matches no child is ignored when the requests are carried out.
	root.moveChildToTopMes("nobody");
	root.moveChildToBottomMes(&b);
	// The order is still the one from adding, with the newest child on top; an immediate move
	// would already show a here.
	EXPECT_EQ(root.getChildren().front(), &b);
	Tick();
	EXPECT_EQ(root.getChildren().front(), &a);
	EXPECT_EQ(root.getChildren().back(), &b);
	root.removeWindow(&a);
	root.removeWindow(&b);
}

TEST_F(WindowTest, ContainsTests)
{
	Window w;
	root.addWindow(&w);
	w.setPixAlPos(10, 20);
	w.setPixSize(30, 40);
	Tick();
	// The right and bottom edges are exclusive: x runs from 10 to 39 and y from 20 to 59.
	EXPECT_TRUE(w.contains(10, 20));
	EXPECT_TRUE(w.contains(39, 59));
	EXPECT_FALSE(w.contains(40, 20));
	EXPECT_FALSE(w.contains(10, 60));
	EXPECT_FALSE(w.contains(9, 20));
	// The overload for doubles takes fractions of the screen, so the same pixels are divided by
	// 800 and 600.
	EXPECT_TRUE(w.contains(10.0 / 800, 20.0 / 600));
	EXPECT_FALSE(w.contains(40.0 / 800, 20.0 / 600));
	EXPECT_TRUE(root.someChildContains(15, 25));

	w.setVisible(false);
	EXPECT_FALSE(w.contains(15, 25));
	w.setVisible(true);
	auto* t = new OvGUI::Transition();
	root.setTransition(t);
	EXPECT_FALSE(w.contains(15, 25)) << "the parent's transition blocks";
	// Clearing the transition also deletes it, so the test must not use t afterwards.
	root.setTransition(nullptr);

	// The whole screen now counts as inside, yet a hidden window still contains nothing unless it
	// is also always active.
	w.setFullScreenContains(true);
	EXPECT_TRUE(w.contains(700, 500));
	w.setVisible(false);
	EXPECT_FALSE(w.contains(700, 500));
	w.setAlwaysActive(true);
	EXPECT_TRUE(w.contains(700, 500));
	root.removeWindow(&w);
}

TEST_F(WindowTest, OpacityIsClampedAndInherited)
{
	Window w;
	root.addWindow(&w);
	root.setOpacitySelf(0.5);
	w.setOpacitySelf(2.0);
	EXPECT_DOUBLE_EQ(w.getOpacitySelf(), 1.0);
	w.setOpacitySelf(0.5);
	Tick();
	// The parent's 0.5 times the window's own 0.5. The product is formed in the update, hence the
	// Tick before it.
	EXPECT_DOUBLE_EQ(w.getOpacity(), 0.25);
	w.setOpacity(-3);
	EXPECT_DOUBLE_EQ(w.getOpacity(), 0.0);
	root.removeWindow(&w);
}

TEST_F(WindowTest, VisibilityDecidesDrawingFromTheNextUpdate)
{
	std::vector<std::string> log;
	tktest::LogWindow a(log, "a"), b(log, "b");
	root.addWindow(&a);
	root.addWindow(&b);
	b.setVisible(false);
	EXPECT_EQ(log, (std::vector<std::string>{"b:invisible"}));
	// Setting the same state again does not call the hook, so the log keeps its single entry.
	b.setVisible(false);
	EXPECT_EQ(log.size(), 1u);
	Tick();
	log.clear();
	root.draw();
	EXPECT_EQ(log, (std::vector<std::string>{"a:draw"}));

	// Shown during a frame: drawn only after its next update.
	b.setVisible(true);
	// Hiding works at once, while showing waits for an update, so the draw below logs neither
	// window.
	a.setVisible(false);
	log.clear();
	root.draw();
	EXPECT_EQ(log, (std::vector<std::string>{}));
	Tick();
	log.clear();
	root.draw();
	EXPECT_EQ(log, (std::vector<std::string>{"b:draw"}));
	root.removeWindow(&a);
	root.removeWindow(&b);
}

// Continues its flow when the transition ends, as screens do.
class FlowWindow : public Window {
public:
	void transitionFinished(bool in) override
	{
		finished.push_back(in);
		if (replace) {
			// Cleared before the new transition is set, so the end of that one does not start yet
			// another.
			replace = false;
			auto* next = new OvGUI::Transition();
			next->setType(4);
			next->setTotalTime(0.05);
			setTransition(next);
		}
	}
	std::vector<bool> finished;
	bool replace = false;
};

TEST_F(WindowTest, TransitionHookRunsTheFrameAfterItIsDone)
{
	FlowWindow w;
	root.addWindow(&w);
	w.setVisible(false);
	auto* t = new OvGUI::Transition();
	t->setType(9);
	t->setTotalTime(0.05);
	w.replace = true;
	w.setTransition(t);
	EXPECT_TRUE(w.isVisible());
	// A window's own running transition keeps it from containing a point, although it is visible.
	EXPECT_FALSE(w.contains(1, 1));
	Tick(); // 0.016
	Tick(); // 0.032
	Tick(); // 0.048
	EXPECT_TRUE(w.finished.empty());
	Tick(); // 0.064: done
	EXPECT_TRUE(w.finished.empty());
	Tick(); // finished here, and replaced by the override
	EXPECT_EQ(w.finished, std::vector<bool>{true});
	ASSERT_NE(w.getTransition(), nullptr);
	// The replacement needs four frames to pass 0.05 s and a fifth to finish, so six are enough.
	// It is of type 4, which ends hidden, so the hook receives false.
	for (int i = 0; i < 6; ++i)
		Tick();
	EXPECT_EQ(w.finished, (std::vector<bool>{true, false}));
	EXPECT_EQ(w.getTransition(), nullptr);
	EXPECT_FALSE(w.isVisible());
	root.removeWindow(&w);
}

TEST_F(WindowTest, HeldTimeCountsWhileTheButtonIsDown)
{
	Window w;
	root.addWindow(&w);
	w.messageMousePressed(5, 5, 1);
	Tick();
	Tick();
	// Two frames of 0.016 s have passed since the press; the release sets the count back to zero.
	EXPECT_NEAR(w.getHeldTime(), 0.032, 1e-12);
	w.messageMouseReleased(5, 5, 1);
	EXPECT_EQ(w.getHeldTime(), 0.0);
	root.removeWindow(&w);
}

} // namespace
