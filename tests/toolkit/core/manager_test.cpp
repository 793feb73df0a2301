/*
 * Drives a whole Manager through events, updates and draws on a fake clock and compares what
 * windows, game hooks and renderer recorded. Event() hands a TEvent to the manager, and Frame()
 * moves the clock 16 ms and calls update(), which is when queued mouse input turns into window
 * messages. Idle() instead goes through the window manager, so the manager's own task decides
 * whether a frame is due. Windows and hooks can write into one shared log, which makes the order
 * between them testable. Most tests clear that log after their set-up, so that only the step in
 * question is compared.
 */
#include "manager_testutil.h"

#include "toolkit/widgets/label.h"
#include "toolkit/core/ovgame.h"
#include "toolkit/core/shapes.h"
#include "toolkit/widgets/textbox.h"
#include "toolkit/core/transition.h"
#include "toolkit/core/updategametask.h"

#include <gtest/gtest.h>

using OvGUI::Manager;
using OvGUI::Window;
using tktest::LogWindow;
using Log = std::vector<std::string>;

namespace {

// Recording hooks that also mark their drawing points on the screen, so that their order
// shows among the draws: red over the windows, green over the pointer, and the loading
// graphic's place in the colour it is given.
class MarkingHooks : public tktest::RecordingGameHooks {
public:
	void drawOverWindows() override
	{
		RecordingGameHooks::drawOverWindows();
		OvGUI::Shapes::instance()->drawFillRect(0, 0, 1, 1, 1, 0, 0, 1);
	}
	void drawOverPointer(int w, int h) override
	{
		RecordingGameHooks::drawOverPointer(w, h);
		OvGUI::Shapes::instance()->drawFillRect(0, 0, 1, 1, 0, 1, 0, 1);
	}
	void drawLoadingGraphic(float r, float g, float b) override
	{
		// The base class records the call first, so a test can check both the list of calls and
		// the marks on the screen.
		RecordingGameHooks::drawLoadingGraphic(r, g, b);
		OvGUI::OvGame::drawFillRect(0, 0, 1, 1, r, g, b, 1);
	}
};

class ManagerTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		// The base set-up must come first: it installs the renderer, the window manager and the
		// hooks, and making a manager already calls the hooks.
		ToolkitTest::SetUp();
		MakeManager();
	}


	LogWindow* AddLog(char const* name, int x, int y, int w, int h)
	{
		// The fixture owns the window; the pointer returned is only for use within the test.
		return Add(std::make_unique<LogWindow>(mLog, name, x, y, w, h));
	}

	// Counts manager updates by a hook that each update calls once, so tests compare the
	// difference between two readings.
	int Frames() { return mHooks.Count("updateBeforeWindows"); }

};

TEST_F(ManagerTest, EventTable)
{
	Manager* m = M();
	TEvent quit{TEvent::kQuit, 0, 0, 0, 0};
	// Quit is the one type here for which handleEvent() returns false, which ends the loop.
	EXPECT_FALSE(m->handleEvent(quit));
	// Every other type keeps the loop going; 16 is free, 17 the window stack's third code, and
	// 20 and -1 lie outside the framework's types.
	for (int type : {TEvent::kIdle, TEvent::kUnused, TEvent::kCloseRequested, TEvent::kMouseLeave,
		     TWindowManager::kMouseHoverEvent, TEvent::kUnicodeChar, TWindowManager::kRedrawEvent,
		     16, 17, TEvent::kDisplaySwitched, 20, -1}) {
		TEvent e{type, 0, 0, 0, 0};
		EXPECT_TRUE(m->handleEvent(e)) << type;
	}
}

TEST_F(ManagerTest, ActivationFollowsFocusEventsOnly)
{
	EXPECT_TRUE(M()->isApplicationActive());
	Event(TEvent::kKeyDown, 0, 0, 'W');
	Event(TEvent::kMouseDown, 10, 10);
	// The button press is only queued until an update takes it, so without this frame the check
	// for the released button would prove nothing.
	Frame();
	EXPECT_TRUE(OvGUI::Input::instance()->isDown(OvGUI::Key::kW));
	// Data 0 means the application lost the focus. All keys and the button are let go, since their
	// releases may go to another application.
	Event(TEvent::kActivate, 0, 0, 0);
	EXPECT_FALSE(M()->isApplicationActive());
	EXPECT_FALSE(OvGUI::Input::instance()->isDown(OvGUI::Key::kW));
	EXPECT_FALSE(OvGUI::Input::instance()->isLeftMouseButtonDown());
	// A data value that is neither 0 nor 1 changes nothing.
	Event(TEvent::kActivate, 0, 0, 7);
	EXPECT_FALSE(M()->isApplicationActive());
	Event(TEvent::kActivate, 0, 0, 1);
	EXPECT_TRUE(M()->isApplicationActive());
	// The key held across the deactivation needs a new press.
	EXPECT_FALSE(OvGUI::Input::instance()->isDown(OvGUI::Key::kW));
}

TEST_F(ManagerTest, KeyEventsReachTheWindowsThenTheGlobalHook)
{
	LogWindow* a = AddLog("a", 0, 0, 100, 100);
	// Toolkit events go to the active window, so without this the log would hold only the hook's
	// lines.
	a->setActive(true);
	Frame();
	mLog.clear();
	// With the echo set, the hooks write into the windows' log, and the order between window and
	// hook can be compared.
	mHooks.echo = &mLog;
	Event(TEvent::kKeyDown, 0, 0, 'N');
	Event(TEvent::kChar, 0, 0, 'n');
	Event(TEvent::kMouseExtended, 0, 0, TPlatform::kVerticalWheelPositive);
	Event(TEvent::kKeyUp, 0, 0, 'N');
	std::string const n = LogWindow::KeyLine("a", OvGUI::Key::kN);
	std::string const none = LogWindow::KeyLine("a", OvGUI::Key::kNone);
	std::string const hookN = "hooks:globalEvent " + std::to_string(OvGUI::Key::kN);
	std::string const hookNone = "hooks:globalEvent " + std::to_string(OvGUI::Key::kNone);
	// Each event leaves the window's line and then the hook's. The lower-case 'n' and the wheel
	// have no key number, so their lines carry kNone.
	EXPECT_EQ(mLog, (Log{n, hookN, none, hookNone, none, hookNone, n, hookN}));

	// The console takes them while it is open; the game still hears of them.
	M()->setConsolePromptOpen(true);
	mLog.clear();
	Event(TEvent::kKeyDown, 0, 0, 'N');
	EXPECT_EQ(mLog, Log{hookN});
	M()->setConsolePromptOpen(false);

	// After exit() toolkit events are dropped.
	M()->exit();
	mLog.clear();
	Event(TEvent::kKeyDown, 0, 0, 'N');
	EXPECT_EQ(mLog, Log{});
}

TEST_F(ManagerTest, WHeldAndOneTogglesTheFrameRateLabel)
{
	OvGUI::Label* label = M()->getFrameRateLabel();
	EXPECT_FALSE(label->isVisible());
	// Alone, the 1 key does nothing; W must be down already when it arrives.
	Event(TEvent::kKeyDown, 0, 0, '1');
	EXPECT_FALSE(label->isVisible());
	Event(TEvent::kKeyDown, 0, 0, 'W');
	Event(TEvent::kKeyDown, 0, 0, '1');
	EXPECT_TRUE(label->isVisible());
	Frame();
	// After a single frame the rate still reads zero. Only the first eight characters and the word
	// for the rate are compared, not the whole text.
	EXPECT_EQ(std::string(label->getText().c_str()).substr(0, 8), "0.000000");
	EXPECT_NE(std::string(label->getText().c_str()).find(" normal"), std::string::npos);
	// W was never released, so a further 1 is enough to hide the label again.
	Event(TEvent::kKeyDown, 0, 0, '1');
	EXPECT_FALSE(label->isVisible());
}

TEST_F(ManagerTest, AClickBetweenFramesGivesPressThenRelease)
{
	AddLog("a", 100, 100, 100, 100);
	Layout();
	Event(TEvent::kMouseMove, 150, 150);
	Event(TEvent::kMouseDown, 150, 150);
	Event(TEvent::kMouseUp, 150, 150);
	Frame();
	// Press and release are both waiting, but a frame takes one button change. This frame sees the
	// button down, so the move arrives as a drag, with a final 1 because the pointer moved. The 1
	// after the enter is the button state.
	EXPECT_EQ(mLog, (Log{"a:press 150,150", "a:activate", "a:drag 150,150,1", "a:enter 150,150,1"}));
	mLog.clear();
	Frame();
	// The release comes a frame later. The pointer has not moved since, so the move message that
	// follows ends in 0.
	EXPECT_EQ(mLog, (Log{"a:release 150,150", "a:move 150,150,0"}));
	mLog.clear();
	Frame();
	EXPECT_EQ(mLog, (Log{"a:move 150,150,0"}));
}

TEST_F(ManagerTest, HoldingStillDragsEveryFrame)
{
	AddLog("a", 0, 0, 100, 100);
	Layout();
	Event(TEvent::kMouseMove, 50, 50);
	// This frame uses up the pointer's move, so that the drags further down can report that
	// nothing moved.
	Frame();
	Event(TEvent::kMouseDown, 50, 50);
	Frame();
	mLog.clear();
	for (int i = 0; i < 3; ++i)
		Frame();
	// A held button sends a drag in each frame, even when the pointer rests; the last number tells
	// a resting pointer from a moving one.
	EXPECT_EQ(mLog, (Log{"a:drag 50,50,0", "a:drag 50,50,0", "a:drag 50,50,0"}));
	mLog.clear();
	Event(TEvent::kMouseMove, 60, 50);
	Frame();
	EXPECT_EQ(mLog, (Log{"a:drag 60,50,1"}));
}

TEST_F(ManagerTest, ReleaseOutsideTheScreenIsReleasedOut)
{
	AddLog("a", 0, 0, 100, 100);
	Layout();
	Event(TEvent::kMouseMove, 50, 50);
	Event(TEvent::kMouseDown, 50, 50);
	Frame();
	mLog.clear();
	Event(TEvent::kMouseMove, 900, 50);
	Frame();
	// The screen is 800 wide, so x 900 is outside it. The window where the press began still gets
	// the drag, followed by its exit.
	EXPECT_EQ(mLog, (Log{"a:drag 900,50,1", "a:exit 900,50,1"}));
	mLog.clear();
	Event(TEvent::kMouseUp, 900, 50);
	Frame();
	EXPECT_EQ(mLog, (Log{"a:releasedout 900,50"}));
	// The release outside must also end the press that the root remembers, or later moves would go
	// on counting as drags.
	EXPECT_FALSE(M()->getRoot()->isMouseDownIn());

	// A press outside the screen sends nothing.
	mLog.clear();
	Event(TEvent::kMouseDown, 900, 50);
	Frame();
	Event(TEvent::kMouseUp, 900, 50);
	Frame();
	EXPECT_EQ(mLog, Log{});
}

TEST_F(ManagerTest, EnterAndExitTheScreen)
{
	AddLog("a", 0, 0, 100, 100);
	Layout();
	// The pointer starts left of the screen, so the next move is a real entry.
	Event(TEvent::kMouseMove, -5, 50);
	Frame();
	Event(TEvent::kMouseMove, 5, 50);
	Frame();
	EXPECT_EQ(mLog, (Log{"a:move 5,50,1", "a:enter 5,50,0"}));
	mLog.clear();
	Event(TEvent::kMouseMove, 5, -1);
	Frame();
	// Leaving the screen sends only the exit, with the outside position and no move message.
	EXPECT_EQ(mLog, (Log{"a:exit 5,-1,0"}));
}

TEST_F(ManagerTest, LogoClickAndDisplaySwitchReachTheGameWhileTheirScreensShow)
{
	// The manager finds these two windows by their names, so the spelling matters.
	Window* logos = AddLog("logoscreens", 0, 0, 10, 10);
	Window* options = AddLog("optionswindow", 0, 0, 10, 10);
	mHooks.calls.clear();
	Event(TEvent::kMouseUp, 1, 1);
	logos->setVisible(false);
	Event(TEvent::kMouseUp, 1, 1);
	// Two clicks leave one call, because the second came after the window was hidden.
	EXPECT_EQ(mHooks.calls, Log{"logoScreensMouseReleased logoscreens"});

	// No platform: never full screen, so the game's mode goes back to windowed.
	mHooks.calls.clear();
	mHooks.isWindowed = false;
	Event(TEvent::kDisplaySwitched);
	options->setVisible(false);
	Event(TEvent::kDisplaySwitched);
	// Both switches set the mode, but only the first is passed on to the options window, which is
	// hidden by the second.
	EXPECT_EQ(mHooks.calls,
		(Log{"setWindowed 1", "optionsWindowDisplaySwitched optionswindow", "setWindowed 1"}));
	EXPECT_TRUE(mHooks.isWindowed);
}

TEST_F(ManagerTest, AFrameCallsTheGameAroundTheMouseAndTheWindows)
{
	AddLog("a", 0, 0, 100, 100);
	Layout();
	mHooks.echo = &mLog;
	Event(TEvent::kMouseMove, 50, 50);
	Event(TEvent::kMouseDown, 50, 50);
	Frame();
	// The mouse messages all fall between the hook before the mouse and the hook before the
	// windows.
	EXPECT_EQ(mLog, (Log{"hooks:updateBeforeMouse", "a:press 50,50", "a:activate",
		"a:drag 50,50,1", "a:enter 50,50,1", "hooks:updateBeforeWindows",
		"hooks:updateAfterWindows"}));
}

TEST_F(ManagerTest, TheGameSizesTheManagerAndKeepsItsPiecesForTheManagersLife)
{
	// Both calls come from making the manager in SetUp.
	EXPECT_EQ(mHooks.calls, (Log{"makeTooltip", "managerStarting"}));
	ASSERT_NE(M()->getTooltip(), nullptr);
	Manager::deleteInstance();
	EXPECT_EQ(mHooks.calls.back(), "managerStopping");
	EXPECT_EQ(Manager::screenWidth(), 800) << "the game's size while there is no manager";

	mHooks.width = 1024;
	mHooks.height = 768;
	EXPECT_EQ(Manager::screenWidth(), 1024);
	EXPECT_EQ(Manager::screenHeight(), 768);
	// With the first manager deleted, this makes a new one, sized by what the hooks now say;
	// TearDown deletes it.
	Manager* m = Manager::instance();
	EXPECT_EQ(m->getWidth(), 1024);
	EXPECT_EQ(m->getHeight(), 768);
	EXPECT_EQ(m->getRoot()->getSpriteRight(), 1024);
	// Every window starts centred on the game's screen.
	Window w;
	// Sprite coordinates have their origin in the middle of the screen and y grows downwards, so
	// the left edge is -1024 / 2 and the bottom 768 / 2.
	EXPECT_EQ(w.getSpriteLeft(), -512);
	EXPECT_EQ(w.getSpriteBottom(), 384);
}

TEST_F(ManagerTest, QueuedTransitionsAreAttachedAtTheNextUpdate)
{
	Window* a = AddLog("a", 0, 0, 10, 10);
	Window* b = AddLog("b", 0, 0, 10, 10);
	b->setVisible(false);
	// The transitions are plain pointers that the test never deletes: the queue takes the first,
	// and the first carries the second.
	auto* first = new OvGUI::Transition();
	first->setType(10);
	first->setTotalTime(0.05);
	auto* second = new OvGUI::Transition();
	second->setType(9);
	first->setNextTransition(second);
	first->setNextWindow(b);
	M()->addTransition(first, a);
	// addTransition() only queues; the window gets its transition in the next update.
	EXPECT_EQ(a->getTransition(), nullptr);
	Frame();
	EXPECT_EQ(a->getTransition(), first);
	// 16 ms per frame: done in the fourth frame of the transition, finished in the fifth.
	Frame();
	Frame();
	Frame();
	// The four frames so far make 16, 32, 48 and 64 ms, and the last is the first to pass the 50
	// ms total. The second transition is now in the queue for b but not yet attached.
	EXPECT_EQ(M()->getQueuedTransitionCount(), 1u) << "handed on when done";
	EXPECT_EQ(b->getTransition(), nullptr);
	Frame();
	EXPECT_EQ(a->getTransition(), nullptr);
	EXPECT_FALSE(a->isVisible());
	EXPECT_EQ(b->getTransition(), second);
	EXPECT_TRUE(b->isVisible());
}

// A transition that counts itself while it lives.
class CountedTransition : public OvGUI::Transition {
public:
	// The counter is held by reference, so it must outlive each transition that was given it.
	explicit CountedTransition(int& alive) : alive(alive) { ++alive; }
	~CountedTransition() override { --alive; }

private:
	int& alive;
};

TEST_F(ManagerTest, QueuedTransitionsAreDeletedWithTheManager)
{
	Window* a = AddLog("a", 0, 0, 10, 10);
	int alive = 0;
	M()->addTransition(new CountedTransition(alive), a);
	auto* chained = new CountedTransition(alive);
	chained->setNextTransition(new CountedTransition(alive));
	M()->addTransition(chained, a);
	ASSERT_EQ(alive, 3);
	// The window belongs to the fixture, so it leaves the root before the manager is deleted, just
	// as in TearDown, which will find no manager here.
	M()->getRoot()->removeWindow(a);
	mAdded.clear();
	OvGUI::Manager::deleteInstance();
	EXPECT_EQ(alive, 0) << "each queued transition and the one it carries";
}

// Lets a test call the manager's draw() by hand. Open() starts a frame and its 2D bracket and then
// clears the records, so that only the test's own drawing is kept. Each Open() needs its Close()
// before the next frame.
class DrawingTest : public ManagerTest {
protected:
	void Open()
	{
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
	}
	void Close()
	{
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
	}
};

TEST_F(DrawingTest, BlendModeIsCached)
{
	Open();
	Manager* m = M();
	m->setGlobalBlendMode(1);
	m->setGlobalBlendMode(1);
	m->setGlobalBlendMode(0);
	m->setGlobalBlendMode(0);
	m->setGlobalBlendMode(5);
	EXPECT_EQ(m->getGlobalBlendMode(), 5);
	m->setGlobalBlendMode(0);
	Close();
	auto modes = mRecorder->GetRecords(TRecordingRenderer::kBlendMode);
	// Six calls leave three records. The repeated 1 and the repeated 0 add none, and the 5 and the
	// 0 after it add one between them.
	ASSERT_EQ(modes.size(), 3u);
	EXPECT_EQ(modes[0].mValue, TRenderer::kBlendAdditive);
	EXPECT_EQ(modes[1].mValue, TRenderer::kBlendNormal);
	EXPECT_EQ(modes[2].mValue, TRenderer::kBlendNormal);
}

TEST_F(DrawingTest, FillIsRequestedPerFrame)
{
	M()->setFillBack(0.5, 0.25, 1.0);
	Open();
	M()->draw();
	Close();
	auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
	ASSERT_FALSE(draws.empty());
	auto const& v = draws[0].mVertices;
	ASSERT_EQ(v.size(), 6u);
	// The fill is two triangles, and vertex 4 is the corner opposite vertex 0, here the far corner
	// of the 800 x 600 screen.
	EXPECT_EQ(v[4].mPos.x, 800.0f);
	EXPECT_EQ(v[4].mPos.y, 600.0f);
	// Channels are cut, not rounded: 0.5 * 255 is 127.5 and gives 127, 0.25 * 255 is 63.75 and
	// gives 63.
	EXPECT_EQ(v[0].mDiffuse, TColor32(127, 63, 255, 255));

	Frame();
	// An update takes the request back, so whoever wants the fill must ask again in each frame.
	EXPECT_FALSE(M()->isFillRequested());
	Open();
	M()->draw();
	Close();
	for (auto const& d : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices))
		EXPECT_NE(d.mVertices[0].mDiffuse, TColor32(127, 63, 255, 255));
}

TEST_F(DrawingTest, DrawOrderAndTheGamesDrawing)
{
	AddLog("a", 0, 0, 10, 10);
	AddLog("b", 0, 0, 10, 10);
	Frame();
	mLog.clear();
	MarkingHooks marking;
	marking.echo = &mLog;
	OvGUI::installGameHooks(&marking);
	Open();
	M()->draw();
	Close();
	// The installed hooks are a plain pointer to a local object, so the fixture's hooks go back in
	// before it ends.
	OvGUI::installGameHooks(&mHooks);
	EXPECT_EQ(mLog,
		(Log{"a:draw", "b:draw", "hooks:drawOverWindows", "hooks:drawOverPointer 800x600"}));
	// The cursor draws nothing (these tests have no cursor pictures).
	auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
	ASSERT_EQ(draws.size(), 2u);
	EXPECT_EQ(draws[0].mVertices[0].mDiffuse, TColor32(255, 0, 0, 255));
	EXPECT_EQ(draws[1].mVertices[0].mDiffuse, TColor32(0, 255, 0, 255));
}

TEST_F(DrawingTest, DebugTextBoxShowsWhileItHasText)
{
	OvGUI::TextBox* box = M()->getDebugTextBox();
	// Text alone does not show or hide the box; the next update does, so each change is followed
	// by a frame.
	Frame();
	EXPECT_FALSE(box->isVisible());
	box->setText("hello");
	Frame();
	EXPECT_TRUE(box->isVisible());
	box->setText("");
	Frame();
	EXPECT_FALSE(box->isVisible());
}

TEST_F(ManagerTest, FrameTaskRunsEvery16MsWithoutCatchUp)
{
	int start = Frames();
	for (int i = 0; i < 160; ++i) {
		mTime.AdvanceMs(1);
		Idle();
	}
	// 160 steps of 1 ms at one update per 16 ms make 10.
	EXPECT_EQ(Frames() - start, 10);

	// A stall: one update afterwards, not a burst.
	start = Frames();
	mTime.AdvanceMs(500);
	for (int i = 0; i < 5; ++i)
		Idle();
	// The stall covers 31 whole intervals, yet only the first Idle() updates; the other four find
	// the clock unmoved and nothing due.
	EXPECT_EQ(Frames() - start, 1);
	// And the next one is due 16 ms after that update started.
	mTime.AdvanceMs(15);
	Idle();
	EXPECT_EQ(Frames() - start, 1);
	mTime.AdvanceMs(1);
	Idle();
	EXPECT_EQ(Frames() - start, 2);
}

TEST_F(ManagerTest, AskingForTheSameRateKeepsTheDueTime)
{
	OvGUI::TUpdateGameTask* task = M()->getUpdateTask();
	ASSERT_NE(task, nullptr);
	EXPECT_TRUE(task->isNormalFrameRate());
	uint32_t due = task->GetNextTime();
	mTime.AdvanceMs(5);
	task->setNormalFrameRate();
	// Asking again for the current rate must not restart the interval; a caller that asks in each
	// frame would otherwise keep pushing the update back.
	EXPECT_EQ(task->GetNextTime(), due);
	task->setLowFrameRate();
	EXPECT_TRUE(task->isLowFrameRate());
	EXPECT_EQ(task->GetInterval(), 32u);
	// The manager's update asks for the normal rate while there is no visible game window.
	Frame();
	EXPECT_TRUE(task->isNormalFrameRate());
}

// A box that fills a rectangle, moved on by step pixels at every update.
class MovingBox : public Window {
public:
	explicit MovingBox(int step) : step(step) {}
	void update() override
	{
		// Each update shifts the drawn rectangle, so two frames differ exactly when the step is
		// not 0.
		x += step;
		Window::update();
	}
	void draw() override
	{
		OvGUI::Shapes::instance()->drawFillRect(x, 10, x + 20, 30, 1, 0, 0, 1);
		Window::draw();
	}

private:
	int step;
	int x = 0;
};

TEST_F(ManagerTest, FramesAreDrawnOnlyWhenTheirPictureChanges)
{
	struct Case {
		char const* name;
		int step;
		bool invalidate;
		uint32_t drawn;
	};
	Case const cases[] = {
		{"a still tree shows the frame it has", 0, false, 0},
		{"a moving box is drawn every update", 3, false, 10},
		{"an invalidated screen is drawn, changed or not", 0, true, 10},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		MovingBox* box = Add(std::make_unique<MovingBox>(c.step));
		// These 40 ms hold at least two updates, so the frame that first shows the new box is
		// drawn before counting starts.
		for (int i = 0; i < 40; ++i) {
			mTime.AdvanceMs(1);
			Idle();
		}
		uint32_t const before = mRecorder->GetFrameCount();
		int const updates = Frames();
		for (int i = 0; i < 160; ++i) {
			mTime.AdvanceMs(1);
			// True for i = 0, 16 and so on up to 144, which is ten times, once per update.
			if (c.invalidate && i % 16 == 0)
				mWindowManager->InvalidateScreen();
			Idle();
		}
		EXPECT_EQ(Frames() - updates, 10) << "the game is updated all the same";
		EXPECT_EQ(mRecorder->GetFrameCount() - before, c.drawn);
		M()->getRoot()->removeWindow(box);
		// The box has just left the root, so TearDown must not remove it a second time. The
		// fixture still owns it until the test ends.
		mAdded.pop_back();
	}
}

TEST_F(ManagerTest, NoFramesBeforeLoadingHasFinished)
{
	Manager::finishedLoading = false;
	int start = Frames();
	for (int i = 0; i < 10; ++i) {
		mTime.AdvanceMs(20);
		Idle();
	}
	EXPECT_EQ(Frames(), start);
	EXPECT_GT(mRecorder->GetFrameCount(), 0u) << "the loading screen is drawn";
}

TEST_F(ManagerTest, LoadingBarWidth)
{
	struct Case {
		int steps, width;
	};
	Case const cases[] = {{0, 0}, {1, 22}, {17, 374}, {33, 726}, {34, 748}, {40, 748}, {-3, 0}};
	// Each step is 22 pixels wide: 17 * 22 = 374. The count is held between 0 and 34, so 40 gives
	// 34 * 22 = 748 and -3 gives 0.
	for (Case const& c : cases)
		EXPECT_EQ(OvGUI::OvGame::loadingBarWidth(c.steps), c.width) << c.steps;
}

TEST_F(ManagerTest, LoadingScreenDrawsTheBar)
{
	Manager::finishedLoading = false;
	Manager::loadedChunks = 17;
	MarkingHooks marking;
	OvGUI::installGameHooks(&marking);
	mRecorder->Clear();
	mTime.AdvanceMs(300);
	Idle();
	OvGUI::installGameHooks(&mHooks);
	auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
	ASSERT_EQ(draws.size(), 4u);
	// Black screen, the game's loading graphic (in the frame's parchment), the bar's frame,
	// the bar.
	EXPECT_EQ(draws[0].mVertices[0].mDiffuse, TColor32(0, 0, 0, 255));
	EXPECT_EQ(draws[1].mVertices[0].mDiffuse, TColor32(229, 206, 158, 255));
	EXPECT_EQ(marking.calls, std::vector<std::string>{"drawLoadingGraphic"});
	// The frame runs from 25 to 775. The bar starts one pixel inside, at 26, and its full 748
	// pixels would end at 774.
	EXPECT_EQ(draws[2].mVertices[0].mPos.x, 25.0f);
	EXPECT_EQ(draws[2].mVertices[1].mPos.x, 775.0f);
	EXPECT_EQ(draws[2].mVertices[0].mPos.y, 560.0f);
	EXPECT_EQ(draws[3].mVertices[0].mPos.x, 26.0f);
	// 17 loaded chunks give 17 * 22 = 374 pixels.
	EXPECT_EQ(draws[3].mVertices[1].mPos.x, 26.0f + 374.0f);
	EXPECT_EQ(draws[3].mVertices[0].mDiffuse, TColor32(63, 48, 12, 255));
}

TEST_F(ManagerTest, DrawLoadBarCountsOnlyWhileLoading)
{
	Manager::finishedLoading = false;
	Manager::loadedChunks = 0;
	Manager::drawLoadBar();
	Manager::drawLoadBar();
	EXPECT_EQ(Manager::loadedChunks, 2);
	Manager::finishedLoading = true;
	Manager::drawLoadBar();
	EXPECT_EQ(Manager::loadedChunks, 2);
}

} // namespace
