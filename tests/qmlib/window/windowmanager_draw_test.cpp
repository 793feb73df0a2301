#include "window/screen.h"

#include "qmlib/window/window_testutil.h"

namespace {

using Log = std::vector<std::string>;

// A modal window that pops the window stack while it draws.
class TPoppingModal : public TLogModal {
public:
	using TLogModal::TLogModal;
	void Draw() override
	{
		TLogModal::Draw();
		if (mPop)
			TWindowManager::GetInstance()->PopModal(GetIdText());
		mPop = false;
	}
	bool mPop = false;
};

// The screen at the bottom, a full-screen game window, and a small dialog on top.
class WindowDrawTest : public WindowTestBase {
protected:
	void SetUp() override
	{
		WindowTestBase::SetUp();
		mScreen = new TLogging<TScreen>("_screen_");
		mManager->SetScreen(mScreen);
		mGame = new TLogModal("game", TRect(0, 0, 800, 600));
		mManager->PushModal(mGame);
		mDialog = new TPoppingModal("dialog", TRect(300, 200, 500, 400));
		mManager->PushModal(mDialog);
		// The first frame may come 12 ms after the start.
		mTimeSource.AdvanceMs(100);
		CallLog().clear();
	}

	// Idle events every step ms for total ms; the times (ms since the first) of the frames.
	std::vector<uint32_t> RunIdle(uint32_t total, uint32_t step, bool invalidateEach)
	{
		std::vector<uint32_t> frames;
		for (uint32_t t = 0; t <= total; t += step) {
			if (invalidateEach)
				mManager->InvalidateScreen();
			uint32_t before = mRecorder->GetFrameCount();
			Event(TEvent::kIdle);
			if (mRecorder->GetFrameCount() != before)
				frames.push_back(t);
			mTimeSource.AdvanceMs(step);
		}
		return frames;
	}

	std::vector<std::string> Draws() const
	{
		std::vector<std::string> out;
		for (std::string const& s : CallLog())
			if (s.size() > 5 && s.compare(s.size() - 5, 5, ":Draw") == 0)
				out.push_back(s.substr(0, s.size() - 5));
		return out;
	}

	TLogging<TScreen>* mScreen = nullptr;
	TLogModal* mGame = nullptr;
	TPoppingModal* mDialog = nullptr;
};

TEST_F(WindowDrawTest, FrameDrawsTheStackBottomUpBetweenBeginAndEnd)
{
	Event(TEvent::kIdle);
	EXPECT_EQ(Draws(), (Log{"_screen_", "game", "dialog"}));
	auto const& records = mRecorder->GetRecords();
	ASSERT_FALSE(records.empty());
	EXPECT_EQ(records.front().mKind, TRecordingRenderer::kBeginDraw);
	EXPECT_FALSE(records.front().mFlag) << "nothing kept from the previous frame";
	EXPECT_EQ(records[records.size() - 2].mKind, TRecordingRenderer::kEndDraw);
	EXPECT_TRUE(records[records.size() - 2].mFlag) << "presented";
	EXPECT_EQ(records.back().mKind, TRecordingRenderer::kPostEndDraw);
	// The dialog's viewport is its place on screen.
	auto viewports = mRecorder->GetRecords(TRecordingRenderer::kPushViewport);
	ASSERT_EQ(viewports.size(), 3u);
	EXPECT_EQ(viewports[2].mRect, TRect(300, 200, 500, 400));
	EXPECT_FALSE(mManager->IsInvalid());
	// The screen fills only when it is on top.
	EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kFillRect), 0u);
}

TEST_F(WindowDrawTest, FullScreenOpaqueWindowHidesTheWindowsBelow)
{
	auto* backdrop = new TWindow;
	mGame->AdoptChild(backdrop, false);
	backdrop->SetWindowSize(800, 600);
	backdrop->SetFlags(TWindow::kVisibleFlag | TWindow::kOpaqueFlag);
	ASSERT_TRUE(mGame->HasFlag(TWindow::kOpaqueFlag));
	Event(TEvent::kIdle);
	EXPECT_EQ(Draws(), (Log{"game", "dialog"}));

	// A modal window that shrinks keeps its stale opaque flag until the flag refresh before
	// the next frame asks each child again whether it still covers its modal window.
	CallLog().clear();
	mGame->SetWindowSize(400, 600);
	EXPECT_TRUE(mGame->HasFlag(TWindow::kOpaqueFlag));
	mTimeSource.AdvanceMs(20);
	Event(TEvent::kIdle);
	EXPECT_FALSE(mGame->HasFlag(TWindow::kOpaqueFlag));
	EXPECT_EQ(Draws(), (Log{"_screen_", "game", "dialog"}));
}

TEST_F(WindowDrawTest, ScreenClearsTheDisplayWhenItIsOnTop)
{
	mManager->PopModal("game");
	Event(TEvent::kIdle);
	EXPECT_EQ(Draws(), (Log{"_screen_"}));
	auto fills = mRecorder->GetRecords(TRecordingRenderer::kFillRect);
	ASSERT_EQ(fills.size(), 1u);
	EXPECT_EQ(fills[0].mURect, TURect(0, 0, 800, 600));
	EXPECT_EQ(fills[0].mColor, TColor(0, 0, 0, 0));
}

TEST_F(WindowDrawTest, TopModalOnlyDrawsJustTheTop)
{
	mManager->SetTopModalOnly(true);
	Event(TEvent::kIdle);
	EXPECT_EQ(Draws(), (Log{"dialog"}));
}

TEST_F(WindowDrawTest, ForegroundFramesComeAtMostEvery12Ms)
{
	Event(TEvent::kIdle);
	ASSERT_EQ(mRecorder->GetFrameCount(), 1u);
	// Invalidated 5 ms after that frame started: drawn at the first idle 12 ms after it.
	mTimeSource.AdvanceMs(5);
	mManager->InvalidateScreen();
	std::vector<uint32_t> frames = RunIdle(40, 1, false);
	EXPECT_EQ(frames, (std::vector<uint32_t>{7})) << "drawn once, 12 ms after the last";

	// Constantly invalid: a frame every 12 ms.
	frames = RunIdle(60, 1, true);
	ASSERT_GE(frames.size(), 2u);
	for (size_t i = 1; i < frames.size(); ++i)
		EXPECT_EQ(frames[i] - frames[i - 1], 12u);
}

TEST_F(WindowDrawTest, BackgroundFramesComeAtMostEvery200Ms)
{
	mPlatform->GetPlatformData()->mForeground = false;
	// The timer reads 100 at the first idle; the last frame was "started" at 0.
	std::vector<uint32_t> frames = RunIdle(1000, 10, true);
	EXPECT_EQ(frames, (std::vector<uint32_t>{100, 300, 500, 700, 900}));
}

TEST_F(WindowDrawTest, FailedBeginDrawLeavesTheScreenInvalid)
{
	mRecorder->SetBeginDrawResult(false);
	Event(TEvent::kIdle);
	EXPECT_TRUE(mManager->IsInvalid());
	EXPECT_TRUE(Draws().empty());
	EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kEndDraw), 0u);
	mRecorder->SetBeginDrawResult(true);
	mTimeSource.AdvanceMs(12);
	Event(TEvent::kIdle);
	EXPECT_FALSE(mManager->IsInvalid());
	EXPECT_EQ(mRecorder->GetFrameCount(), 1u);
}

TEST_F(WindowDrawTest, SuspendedDrawingKeepsTheScreenInvalid)
{
	mManager->SetDrawSuspended(true);
	RunIdle(100, 10, false);
	EXPECT_EQ(mRecorder->GetFrameCount(), 0u);
	EXPECT_TRUE(mManager->IsInvalid());
	mManager->SetDrawSuspended(false);
	Event(TEvent::kIdle);
	EXPECT_EQ(mRecorder->GetFrameCount(), 1u);
}

TEST_F(WindowDrawTest, RedrawEventDrawsAtOnce)
{
	Event(TEvent::kIdle);
	mTimeSource.AdvanceMs(12);
	Event(TWindowManager::kRedrawEvent);
	EXPECT_EQ(mRecorder->GetFrameCount(), 2u);
}

TEST_F(WindowDrawTest, PopDuringDrawingStopsThePassAfterThatWindow)
{
	auto* top = new TLogModal("top", TRect(0, 0, 10, 10));
	mManager->PushModal(top);
	mDialog->mPop = true;
	mTimeSource.AdvanceMs(12);
	Event(TEvent::kIdle);
	EXPECT_EQ(Draws(), (Log{"_screen_", "game", "dialog"}));
	EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kEndDraw), 1u) << "the frame still ends";
	CallLog().clear();
	mTimeSource.AdvanceMs(12);
	Event(TEvent::kIdle);
	EXPECT_EQ(Draws(), (Log{"_screen_", "game"}));
}

TEST_F(WindowDrawTest, DrawTasksRunBeforeTheFrame)
{
	class TDrawTask : public TTask {
	public:
		bool Ready(ETaskContext context) override { return context == kDrawContext; }
		bool DoTask() override
		{
			CallLog().push_back("task");
			return true;
		}
	};
	mDialog->AdoptTask(new TDrawTask);
	Event(TEvent::kIdle);
	ASSERT_FALSE(CallLog().empty());
	EXPECT_EQ(CallLog().front(), "task");
}

TEST_F(WindowDrawTest, ReservedFlagIsClearedBeforeEachFrame)
{
	auto* w = new TWindow;
	mGame->AdoptChild(w, false);
	w->SetFlags(TWindow::kVisibleFlag | TWindow::kReservedFlag);
	Event(TEvent::kIdle);
	EXPECT_EQ(w->GetFlags(), TWindow::kVisibleFlag);
}

} // namespace
