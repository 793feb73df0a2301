/*
 * Sends mouse, key and timer messages to a root window and checks which windows receive them, in
 * what order and in which coordinates. Each LogWindow appends a line such as "top:press 150,150"
 * to the shared mLog, so one vector comparison covers receiver, order and arguments together.
 * Tests clear the log after their preparing steps, so that only the message under test is
 * compared. Time moves in Tick(), in steps of 16 ms, which is what the tooltip tests count in.
 */
#include "manager_testutil.h"

#include "toolkit/core/ovevent.h"
#include "toolkit/core/transition.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

using OvGUI::Window;
using tktest::LogWindow;
using Log = std::vector<std::string>;

namespace {

// The root with two overlapping children: "top" (added last, so on top) over "low".
//   low: (0,0)-(200,200)   top: (100,100)-(300,300), with a grandchild "inner" at
//   (10,10)-(50,50) inside top.
class MessagesTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		ToolkitTest::SetUp();
		OvGUI::Timer::instance();
		root.setParentPixSize(800, 600);
		root.setVirtSize(1, 1);
		root.addWindow(&low);
		root.addWindow(&top);
		top.addWindow(&inner);
		Tick();
		// Drops whatever attaching the windows and the first frame logged, so that each test
		// starts from an empty log.
		mLog.clear();
	}

	void TearDown() override
	{
		// The windows are members of the fixture, so they are detached here, before their
		// destructors run.
		top.removeWindow(&inner);
		root.removeWindow(&low);
		root.removeWindow(&top);
		ToolkitTest::TearDown();
	}

	void Tick()
	{
		// The clock goes first, then the timer reads it, then the windows update; in another order
		// the windows would work with the time of the previous frame.
		mTime.AdvanceMs(16);
		OvGUI::Timer::instance()->update();
		root.update();
	}

	Window root;
	LogWindow low{mLog, "low", 0, 0, 200, 200};
	LogWindow top{mLog, "top", 100, 100, 200, 200};
	LogWindow inner{mLog, "inner", 10, 10, 40, 40};
};

TEST_F(MessagesTest, PressGoesToTheTopmostChildAndActivatesIt)
{
	root.messageMousePressed(150, 150, 1);
	// The point lies in both children, but low logs nothing: the upper window takes the press. The
	// press is logged before the activation it causes.
	EXPECT_EQ(mLog, (Log{"top:press 150,150", "top:activate"}));
	EXPECT_TRUE(top.isActive());
	EXPECT_FALSE(low.isActive());
	EXPECT_TRUE(top.isMouseDownIn());
	EXPECT_FALSE(low.isMouseDownIn());

	// Pressing the lower one deactivates the upper one and its subtree.
	root.messageMouseReleased(150, 150, 1);
	// 120,120 less top's origin 100,100 is 20,20, which lies within inner's 10 to 50.
	top.messageMousePressed(120, 120, 1); // inner, in top's parent coordinates
	EXPECT_TRUE(inner.isActive());
	mLog.clear();
	root.messageMousePressed(50, 50, 1);
	// The old subtree is deactivated first, parent before child, and only then does the new window
	// get its press.
	EXPECT_EQ(mLog, (Log{"top:deactivate", "inner:deactivate", "low:press 50,50", "low:activate"}));
	EXPECT_FALSE(inner.isActive());
}

TEST_F(MessagesTest, PressMovesToTopOnlyWhenAsked)
{
	low.setMouseMoveToTop(true);
	root.messageMousePressed(50, 50, 1);
	// The front of the child list is the topmost window; low was added first and so started
	// beneath top.
	EXPECT_EQ(root.getChildren().front(), &low);
}

TEST_F(MessagesTest, ReleaseOverTheSameChildIsAReleaseWithAChildDrop)
{
	root.messageMousePressed(150, 150, 1);
	mLog.clear();
	root.messageMouseReleased(150, 150, 1);
	EXPECT_EQ(mLog, (Log{"top:release 150,150"}));
	EXPECT_FALSE(top.isMouseDownIn());
	EXPECT_FALSE(root.isMouseDownIn());
}

TEST_F(MessagesTest, ReleaseOverAnotherChildIsReleasedOutPlusDrop)
{
	root.messageMousePressed(150, 150, 1); // top
	mLog.clear();
	root.messageMouseReleased(50, 50, 1); // over low only
	// The pressed window hears that the button came up elsewhere, and the window under the pointer
	// gets the drop.
	EXPECT_EQ(mLog, (Log{"top:releasedout 50,50", "low:drop 50,50"}));
	EXPECT_FALSE(top.isMouseDownIn());
}

TEST_F(MessagesTest, ReleaseUnderAnUpperChildGoesToTheUpperOneAsDrop)
{
	root.messageMousePressed(50, 50, 1); // low
	mLog.clear();
	root.messageMouseReleased(150, 150, 1); // top covers low here
	// Here the drop comes first. In this test and the one before, top's line precedes low's,
	// whichever of them was pressed.
	EXPECT_EQ(mLog, (Log{"top:drop 150,150", "low:releasedout 150,150"}));
}

TEST_F(MessagesTest, ReleasedOutsideTheScreen)
{
	root.messageMousePressed(150, 150, 1);
	// Presses inner as well, so that the release has to travel down two levels.
	top.messageMousePressed(120, 120, 1);
	mLog.clear();
	root.messageMouseReleasedOut(900, 900, 1);
	// The point is handed on even though it is outside every window, shifted into each parent's
	// coordinates: 900 - 100 = 800 for inner.
	EXPECT_EQ(mLog, (Log{"top:releasedout 900,900", "inner:releasedout 800,800"}));
}

TEST_F(MessagesTest, EnterAndExit)
{
	root.messageMouseMove(150, 150, 0, true);
	// The last number differs by message: move and drag log the final bool argument, enter and
	// exit log the button argument before it.
	EXPECT_EQ(mLog, (Log{"top:move 150,150,1", "top:enter 150,150,0"}));
	EXPECT_TRUE(top.isMouseInside());
	mLog.clear();
	root.messageMouseMove(50, 50, 0, true);
	// The new window is entered before the old one is told of the exit.
	EXPECT_EQ(mLog, (Log{"low:move 50,50,1", "low:enter 50,50,0", "top:exit 50,50,0"}));
	mLog.clear();
	// Staying inside: only the move.
	root.messageMouseMove(51, 50, 0, false);
	EXPECT_EQ(mLog, (Log{"low:move 51,50,0"}));
	mLog.clear();
	root.messageMouseExit(900, 900, 0);
	EXPECT_EQ(mLog, (Log{"low:exit 900,900,0"}));
}

TEST_F(MessagesTest, DragGoesToThePressedChildOnly)
{
	root.messageMousePressed(50, 50, 1); // low
	mLog.clear();
	root.messageMouseDrag(150, 150, 1, true);
	// The pointer is over top, yet the drag stays with low, where the press was. Top still hears
	// of the enter, with button 1 held.
	EXPECT_EQ(mLog, (Log{"low:drag 150,150,1", "top:enter 150,150,1"}));
	mLog.clear();
	root.messageMouseDrag(150, 150, 1, false);
	EXPECT_EQ(mLog, (Log{"low:drag 150,150,0"}));
}

TEST_F(MessagesTest, KeyEventsReachEveryActiveVisibleChildFromTheNextFrame)
{
	root.messageMousePressed(150, 150, 1);
	top.messageMousePressed(120, 120, 1);
	// Set directly, because a press on low would deactivate top; this way both children are active
	// at once.
	low.setActive(true);
	OvGUI::OvEvent e(TEvent{TEvent::kKeyDown, 'A', 0, 0, 0});
	mLog.clear();
	root.messageCallback(e);
	EXPECT_EQ(mLog, Log{}) << "activated during this frame";
	Tick();
	mLog.clear();
	root.messageCallback(e);
	using OvGUI::Key::kA;
	// An upper window comes before a lower one, and a parent before its own child.
	EXPECT_EQ(mLog, (Log{LogWindow::KeyLine("top", kA), LogWindow::KeyLine("inner", kA),
		LogWindow::KeyLine("low", kA)}));

	// Hidden windows and windows with a running transition get nothing.
	auto* t = new OvGUI::Transition();
	// No Tick() follows, so the transition is still running when the key arrives.
	t->setTotalTime(100);
	top.setTransition(t);
	low.setVisible(false);
	mLog.clear();
	root.messageCallback(e);
	EXPECT_EQ(mLog, Log{});
	top.setTransition(nullptr);
}

TEST_F(MessagesTest, AlwaysActiveKeepsItsFlagButItsChildrenAreDeactivated)
{
	top.setAlwaysActive(true);
	top.messageMousePressed(120, 120, 1);
	mLog.clear();
	root.messageMousePressed(50, 50, 1);
	EXPECT_TRUE(top.isActive());
	EXPECT_FALSE(inner.isActive());
	// Top logs no deactivation, while inner, which the press at 120,120 had activated, does.
	EXPECT_EQ(mLog, (Log{"inner:deactivate", "low:press 50,50", "low:activate"}));
}

TEST_F(MessagesTest, TooltipTiming)
{
	low.setTooltip(true, "tip");
	// 0.1 s falls between 6 ticks (0.096 s) and 7 ticks (0.112 s).
	low.setTooltipVisibleAfter(0.1);
	// Entered with the button held: no timer.
	root.messageMouseMove(50, 50, 1, true);
	root.messageMouseExit(900, 900, 1);
	root.messageMouseDrag(50, 50, 1, true);
	// Ten ticks are 0.16 s, well past the rest time, so a timer started by mistake would show
	// here.
	for (int i = 0; i < 10; ++i)
		Tick();
	EXPECT_FALSE(low.isTooltipShowing());
	root.messageMouseExit(900, 900, 0);

	root.messageMouseMove(40, 60, 0, true);
	for (int i = 0; i < 6; ++i)
		Tick();
	EXPECT_FALSE(low.isTooltipShowing()) << "0.096 s";
	// Moving inside does not restart the timer.
	root.messageMouseMove(80, 20, 0, true);
	Tick();
	EXPECT_TRUE(low.isTooltipShowing()) << "0.112 s";
	// A press resets it.
	root.messageMousePressed(80, 20, 1);
	Tick();
	EXPECT_FALSE(low.isTooltipShowing());
	EXPECT_EQ(low.getTooltipTimer(), 0.0);
	// Releasing over the pressed window does not restart it.
	root.messageMouseReleased(80, 20, 1);
	for (int i = 0; i < 7; ++i)
		Tick();
	EXPECT_FALSE(low.isTooltipShowing());
	// A drop does: pressed on top, released over low.
	root.messageMousePressed(150, 150, 1);
	// 50,50 lies in low only, so low gets a drop, and that starts its timer without a new enter.
	root.messageMouseReleased(50, 50, 1);
	for (int i = 0; i < 7; ++i)
		Tick();
	EXPECT_TRUE(low.isTooltipShowing());
	// An exit ends it.
	root.messageMouseExit(900, 900, 0);
	Tick();
	EXPECT_FALSE(low.isTooltipShowing());
}

TEST_F(MessagesTest, TooltipShowsOnlyAfterTheRestTimeIsExceeded)
{
	low.setTooltip(true, "tip");
	// Exactly two ticks of 16 ms. The rest time must be exceeded, so the tooltip appears at the
	// third tick, at 0.048 s.
	low.setTooltipVisibleAfter(0.032);
	root.messageMouseMove(40, 60, 0, true);
	Tick();
	Tick();
	EXPECT_FALSE(low.isTooltipShowing()) << "exactly the rest time";
	Tick();
	EXPECT_TRUE(low.isTooltipShowing());
}

} // namespace
