#include "base/animtask.h"

#include "base/clock.h"
#include "app/platform.h"
#include "base/task.h"
#include "base/timesource.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

class TCountingTask : public TAnimTask {
public:
	explicit TCountingTask(TClock* clock = nullptr, int32_t* destroyed = nullptr)
		: TAnimTask(clock), mDestroyed(destroyed)
	{
	}
	~TCountingTask() override
	{
		if (mDestroyed)
			++*mDestroyed;
	}

	bool Animate() override
	{
		++mRuns;
		return mStep ? mStep(*this) : true;
	}

	int32_t mRuns = 0;
	std::function<bool(TCountingTask&)> mStep;

private:
	int32_t* mDestroyed;
};

// Time stands still unless a test moves it; it starts well away from 0.
class TimedTask : public ::testing::Test {
protected:
	static constexpr uint32_t kStart = 10000;

	TimedTask() { SetNow(kStart); }

	void SetNow(uint32_t ms) { mSource.SetMicroseconds(uint64_t(ms) * 1000); }
	void Advance(uint32_t ms) { mSource.AdvanceMs(ms); }
	uint32_t Now() const { return TPlatform::Timer(); }

	// One update pass over a single task; returns how often it animated.
	int32_t Pass(TCountingTask& task)
	{
		int32_t before = task.mRuns;
		if (task.Ready(TTask::kUpdateContext))
			task.DoTask();
		return task.mRuns - before;
	}

	TManualTimeSource mSource;
	TScopedTimeSource mScope{mSource};
};

TEST_F(TimedTask, IsDueAtOnceInTheUpdateContextOnly)
{
	TCountingTask task;
	EXPECT_EQ(task.GetNextTime(), kStart);
	EXPECT_EQ(task.GetTimeUntilReady(), 0);
	EXPECT_TRUE(task.Ready(TTask::kUpdateContext));
	EXPECT_FALSE(task.Ready(TTask::kDrawContext));

	TTaskList list;
	auto* listed = new TCountingTask;
	list.AdoptTask(listed);
	list.DoAll(TTask::kDrawContext);
	EXPECT_EQ(listed->mRuns, 0);
	list.DoAll(TTask::kUpdateContext);
	EXPECT_EQ(listed->mRuns, 1);
}

TEST_F(TimedTask, SetDelayCountsFromNowOrFromThePreviousNextTime)
{
	struct TCase {
		bool fromNow;
		bool paused;
		uint32_t expectedNext;
	};
	// The task was due at kStart; the call comes 5 ms later.
	for (TCase c : {TCase{true, false, kStart + 5 + 100}, TCase{false, false, kStart + 100},
		     TCase{false, true, kStart + 5 + 100}}) {
		SetNow(kStart);
		TCountingTask task;
		if (c.paused)
			task.Pause();
		Advance(5);
		EXPECT_EQ(task.SetDelay(100, false, c.fromNow), 0u);
		EXPECT_FALSE(task.IsPaused());
		EXPECT_EQ(task.GetNextTime(), c.expectedNext) << c.fromNow << c.paused;
		EXPECT_EQ(task.GetInterval(), 0u);
	}
	TCountingTask task;
	EXPECT_EQ(task.SetDelay(16, true), 16u);
	EXPECT_EQ(task.GetInterval(), 16u);
}

TEST_F(TimedTask, WaitsUntilItsTimeHasCome)
{
	TCountingTask task;
	task.SetDelay(50);
	EXPECT_EQ(task.GetTimeUntilReady(), -50);
	Advance(49);
	EXPECT_FALSE(task.Ready(TTask::kUpdateContext));
	Advance(1);
	EXPECT_TRUE(task.Ready(TTask::kUpdateContext));
	EXPECT_EQ(task.GetTimeUntilReady(), 0);
}

TEST_F(TimedTask, PausedTaskIsNeverReadyUntilSetDelay)
{
	TCountingTask task;
	task.Pause();
	EXPECT_TRUE(task.IsPaused());
	EXPECT_EQ(task.GetTimeUntilReady(), -1);
	Advance(100000);
	EXPECT_FALSE(task.Ready(TTask::kUpdateContext));
	task.SetDelay(0, false, false);
	EXPECT_TRUE(task.Ready(TTask::kUpdateContext));
	EXPECT_EQ(task.GetNextTime(), Now());
}

// One pass after the task fell behind by `lateness` ms, interval 16.
struct TLateCase {
	const char* name;
	uint32_t lateness;
	bool fromNow;
	bool catchUp;
	int32_t expectedRuns;
	// Relative to the time the task was due.
	uint32_t expectedNext;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(TLateCase const& c, std::ostream* os)
{
	*os << c.name;
}

class TimedTaskLate : public TimedTask, public ::testing::WithParamInterface<TLateCase> {};

TEST_P(TimedTaskLate, RunsAsOftenAsItsModeAllows)
{
	TLateCase const& c = GetParam();
	TCountingTask task;
	task.SetDelay(16, true, c.fromNow, c.catchUp);
	uint32_t due = task.GetNextTime();
	SetNow(due + c.lateness);
	EXPECT_EQ(Pass(task), c.expectedRuns);
	EXPECT_EQ(task.GetNextTime(), due + c.expectedNext);
}

INSTANTIATE_TEST_SUITE_P(Schedules, TimedTaskLate,
	::testing::Values(
		// From-now runs at most once per pass and is next due an interval after the pass.
		TLateCase{"FromNow", 100, true, false, 1, 100 + 16},
		TLateCase{"FromNowIgnoresCatchUp", 900, true, true, 1, 900 + 16},
		// From the previous time without catch-up: once per pass, still behind afterwards.
		TLateCase{"FromPrevious", 900, false, false, 1, 16},
		// Catch-up runs once per due time: 0, 16, ... 896 are 57 of them.
		TLateCase{"CatchUp900", 900, false, true, 57, 57 * 16},
		// The due time equal to now is left for the next pass.
		TLateCase{"CatchUpExactMultiple", 960, false, true, 60, 960},
		TLateCase{"CatchUpAtTheLimit", 1000, false, true, 63, 63 * 16},
		// More than a second behind: the schedule restarts from now.
		TLateCase{"ResyncAt1001", 1001, false, true, 1, 1001 + 16},
		TLateCase{"ResyncAfterStall", 1500, false, false, 1, 1500 + 16},
		TLateCase{"OnTime", 0, false, true, 1, 16}),
	[](::testing::TestParamInfo<TLateCase> const& info) { return std::string(info.param.name); });

TEST_F(TimedTask, FromNowRunsOncePerPassAndIsNextDueOneIntervalAfterIt)
{
	TCountingTask task;
	task.SetDelay(16, true, true, false);
	int32_t runs = 0;
	// 7 ms steps: the task runs on the pass at or after each due time, never twice.
	for (int32_t i = 0; i < 30; ++i) {
		Advance(7);
		uint32_t now = Now();
		int32_t ran = Pass(task);
		runs += ran;
		ASSERT_LE(ran, 1);
		if (ran) {
			EXPECT_EQ(task.GetNextTime(), now + 16);
		}
	}
	// 210 ms in steps of 7: a run every third step (21 ms apart).
	EXPECT_EQ(runs, 10);
}

TEST_F(TimedTask, AnimateReturningFalseEndsTheTaskInItsList)
{
	int32_t destroyed = 0;
	auto* task = new TCountingTask(nullptr, &destroyed);
	task->SetDelay(16, true, false, true);
	task->mStep = [](TCountingTask& t) { return t.mRuns < 3; };
	TTaskList list;
	list.AdoptTask(task);
	Advance(500);
	list.DoAll(TTask::kUpdateContext);
	EXPECT_EQ(destroyed, 1);
	EXPECT_EQ(list.GetTaskCount(), 0u);
}

TEST_F(TimedTask, PauseInsideAnimateStopsTheCatchUp)
{
	TCountingTask task;
	task.SetDelay(16, true, false, true);
	task.mStep = [](TCountingTask& t) {
		if (t.mRuns == 1)
			t.Pause();
		return true;
	};
	Advance(500);
	EXPECT_EQ(Pass(task), 1);
	EXPECT_TRUE(task.IsPaused());
	Advance(100);
	EXPECT_FALSE(task.Ready(TTask::kUpdateContext));
}

TEST_F(TimedTask, SchedulesAcrossTheWrapOfTheMillisecondValue)
{
	// The next time wraps past 4294967295 to a small number and still lies in the future.
	SetNow(0xFFFFFFFFu - 10);
	TCountingTask task;
	task.SetDelay(16, true, true);
	EXPECT_EQ(task.GetNextTime(), 5u);
	EXPECT_EQ(task.GetTimeUntilReady(), -16);
	EXPECT_FALSE(task.Ready(TTask::kUpdateContext));

	// A next time of all ones is a time like any other, not a pause.
	SetNow(0xFFFFFFFFu - 16);
	TCountingTask edge;
	edge.SetDelay(16);
	EXPECT_EQ(edge.GetNextTime(), 0xFFFFFFFFu);
	EXPECT_FALSE(edge.Ready(TTask::kUpdateContext));
	Advance(16);
	EXPECT_TRUE(edge.Ready(TTask::kUpdateContext));
	EXPECT_EQ(edge.GetTimeUntilReady(), 0);

	// Catch-up stops at the wrap: the due times 4294966800 + 16k up to 4294967295 are 31,
	// and the next one, 4294967296, wraps to 0, which still lies in the future.
	SetNow(4294966800u - 16);
	TCountingTask behind;
	behind.SetDelay(16, true, false, true);
	EXPECT_EQ(behind.GetNextTime(), 4294966800u);
	// Ends the task instead of hanging should the loop miss the wrap.
	behind.mStep = [](TCountingTask& t) { return t.mRuns < 100; };
	SetNow(0xFFFFFFFFu);
	EXPECT_EQ(Pass(behind), 31);
	EXPECT_EQ(behind.GetNextTime(), 0u);
	EXPECT_FALSE(behind.Ready(TTask::kUpdateContext));
}

TEST_F(TimedTask, RunsOnItsOwnClock)
{
	TClock clock;
	clock.Start();
	TCountingTask task(&clock);
	task.SetDelay(100);
	Advance(60);
	EXPECT_FALSE(clock.Pause());
	Advance(1000);
	EXPECT_FALSE(task.Ready(TTask::kUpdateContext));
	clock.Start();
	Advance(39);
	EXPECT_FALSE(task.Ready(TTask::kUpdateContext));
	Advance(1);
	EXPECT_TRUE(task.Ready(TTask::kUpdateContext));
}

TEST_F(TimedTask, SetClockKeepsDueWaitingAndPausedStates)
{
	TClock clock;
	clock.Start();
	Advance(5);

	// Made on the platform timer and moved at once: due at once on the new clock.
	TCountingTask due;
	due.SetClock(&clock);
	EXPECT_TRUE(due.Ready(TTask::kUpdateContext));
	EXPECT_EQ(due.GetNextTime(), clock.GetTime());

	TCountingTask overdue;
	Advance(3000);
	overdue.SetClock(&clock);
	EXPECT_EQ(overdue.GetTimeUntilReady(), 0);

	TCountingTask waiting;
	waiting.SetDelay(40);
	waiting.SetClock(&clock);
	EXPECT_EQ(waiting.GetTimeUntilReady(), -40);

	TCountingTask paused;
	paused.Pause();
	paused.SetClock(&clock);
	EXPECT_TRUE(paused.IsPaused());
	EXPECT_EQ(paused.GetTimeUntilReady(), -1);

	waiting.SetClock(nullptr);
	EXPECT_EQ(waiting.GetNextTime(), Now() + 40);
}

class Clock : public TimedTask {};

TEST_F(Clock, StaysAtZeroUntilStarted)
{
	TClock clock;
	EXPECT_TRUE(clock.IsPaused());
	Advance(500);
	EXPECT_EQ(clock.GetTime(), 0u);
	EXPECT_TRUE(clock.Pause());
	clock.Start();
	EXPECT_EQ(clock.GetTime(), 0u);
	Advance(20);
	EXPECT_EQ(clock.GetTime(), 20u);
}

TEST_F(Clock, PauseAndResumeContinueFromWhereItStopped)
{
	TClock clock;
	clock.Start();
	Advance(100);
	EXPECT_FALSE(clock.Pause());
	EXPECT_TRUE(clock.Pause());
	Advance(50);
	EXPECT_EQ(clock.GetTime(), 100u);
	clock.Start();
	EXPECT_EQ(clock.GetTime(), 100u);
	clock.Start();
	Advance(30);
	EXPECT_EQ(clock.GetTime(), 130u);

	// A second pause and resume adds to the time spent paused.
	clock.Pause();
	Advance(1000);
	clock.Start();
	Advance(5);
	EXPECT_EQ(clock.GetTime(), 135u);
}

TEST_F(Clock, ResetCountsFromZeroAtTheNextStart)
{
	TClock clock;
	clock.Start();
	Advance(100);
	clock.Pause();
	Advance(10);
	clock.Start();
	Advance(10);
	clock.Reset();
	EXPECT_TRUE(clock.IsPaused());
	EXPECT_EQ(clock.GetTime(), 0u);
	Advance(70);
	EXPECT_EQ(clock.GetTime(), 0u);
	clock.Start();
	EXPECT_EQ(clock.GetTime(), 0u);
	Advance(25);
	EXPECT_EQ(clock.GetTime(), 25u);
}

} // namespace
