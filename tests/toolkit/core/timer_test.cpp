/*
 * Checks frame timing and egg timers against a clock that moves only when a test moves it. Step
 * advances the clock and then updates the Timer singleton, whose clamped frame time feeds the
 * speed-scaled delta and the frame rate. Egg timers join the EggTimers list when started and
 * advance by a given number of seconds or by the Timer's frame time. These singletons outlive a
 * test, so the fixture deletes them after each one.
 */
#include "base/timesource.h"
#include "toolkit/core/eggtimer.h"
#include "toolkit/core/eggtimers.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using OvGUI::EggTimer;
using OvGUI::EggTimers;
using OvGUI::Timer;

namespace {

class TimerTest : public ::testing::Test {
protected:
	void SetUp() override { mTime.SetMicroseconds(5000000); }
	void TearDown() override
	{
		Timer::deleteInstance();
		EggTimers::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
	}

	double Step(uint32_t ms)
	{
		mTime.AdvanceMs(ms);
		Timer::instance()->update();
		return Timer::instance()->getFrameTime();
	}

	// The scoped source refers to mTime, so mTime must be declared first: it is then built before
	// mScoped and destroyed after it.
	TManualTimeSource mTime;
	TScopedTimeSource mScoped{mTime};
};

TEST_F(TimerTest, FrameTimeIsClamped)
{
	Timer::instance();
	struct Case {
		uint32_t ms;
		double want;
	};
	// Frame times are held between 1 ms and 40 ms: a 0 ms step still gives 0.001, and 41 ms
	// already gives 0.04.
	Case const cases[] = {{1, 0.001}, {0, 0.001}, {16, 0.016}, {40, 0.04}, {41, 0.04},
		{500, 0.04}, {5000, 0.04}};
	for (Case const& c : cases)
		EXPECT_DOUBLE_EQ(Step(c.ms), c.want) << c.ms << " ms";
}

TEST_F(TimerTest, ClockGoingBackIsClampedToTheLongestFrame)
{
	Timer::instance();
	Step(100);
	// The clock drops from 5.1 s to 5.05 s. The negative step gives the longest frame, not the 1
	// ms floor.
	mTime.SetMicroseconds(5050000);
	Timer::instance()->update();
	EXPECT_DOUBLE_EQ(Timer::instance()->getFrameTime(), 0.04);
}

TEST_F(TimerTest, SpeedScalesDeltaT)
{
	Timer* t = Timer::instance();
	EXPECT_DOUBLE_EQ(t->getDeltaT(), 0.01);
	Step(20);
	EXPECT_DOUBLE_EQ(t->getDeltaT(), 0.02);
	t->setSpeed(2.0);
	Step(20);
	EXPECT_DOUBLE_EQ(t->getDeltaT(), 0.04);
	// Zero, negative, vanishingly small and NaN speeds are refused, and the earlier 2.0 stays in
	// force.
	for (double ignored : {0.0, -1.0, 1e-9, std::nan("")})
		t->setSpeed(ignored);
	EXPECT_DOUBLE_EQ(t->getSpeed(), 2.0);
	t->setSpeed(0.5);
	Step(20);
	EXPECT_DOUBLE_EQ(t->getDeltaT(), 0.01);
}

TEST_F(TimerTest, FrameRateWindow)
{
	Timer* t = Timer::instance();
	// 125 frames of 16 ms sum to 2.0 s, which does not exceed the window yet.
	for (int i = 0; i < 124; ++i)
		Step(16);
	EXPECT_DOUBLE_EQ(t->getFrameRate(), 0.0);
	// The 126th frame brings the sum to 2.016 s, past the window, and 126 / 2.016 gives 62.5.
	for (int i = 0; i < 3; ++i)
		Step(16);
	EXPECT_NEAR(t->getFrameRate(), 62.5, 1e-9);
	// Slow frames are clamped, so the read-out never drops below 25 (the second window holds
	// slow frames only).
	for (int i = 0; i < 110; ++i)
		Step(100);
	EXPECT_NEAR(t->getFrameRate(), 25.0, 1e-9);
}

// An egg timer whose completion runs a hook.
class HookTimer : public EggTimer {
public:
	std::function<void()> hook;
	int completions = 0;

protected:
	void onComplete() override
	{
		++completions;
		if (hook)
			hook();
	}
};

TEST_F(TimerTest, EggTimerCompletesOnceAndLeavesTheList)
{
	HookTimer a;
	a.setTimerLength(1.0);
	a.startTimer();
	for (int i = 0; i < 3; ++i)
		EggTimers::instance()->update(0.25);
	EXPECT_EQ(a.completions, 0);
	// Four quarters reach the length exactly, which is enough to complete. The timer leaves the
	// list but still reports that it is running.
	EggTimers::instance()->update(0.25);
	EXPECT_EQ(a.completions, 1);
	EXPECT_EQ(EggTimers::instance()->countOf(&a), 0u);
	EXPECT_TRUE(a.isRunning());
	EggTimers::instance()->update(5.0);
	EXPECT_EQ(a.completions, 1);
}

TEST_F(TimerTest, EggTimerUsesTheFrameTime)
{
	HookTimer a;
	a.setTimerLength(0.05);
	a.startTimer();
	Timer::instance();
	// Each 30 ms step is below the 40 ms clamp, so two of them count as 0.06 s and pass the 0.05 s
	// length.
	mTime.AdvanceMs(30);
	Timer::instance()->update();
	EggTimers::instance()->update();
	EXPECT_EQ(a.completions, 0);
	mTime.AdvanceMs(30);
	Timer::instance()->update();
	EggTimers::instance()->update();
	EXPECT_EQ(a.completions, 1);
}

TEST_F(TimerTest, StartedTwiceAdvancesTwice)
{
	HookTimer a;
	a.setTimerLength(10.0);
	a.startTimer();
	a.startTimer();
	EggTimers::instance()->update(1.0);
	EXPECT_DOUBLE_EQ(a.getElapsed(), 2.0);
	// One stop takes out both entries.
	a.stopTimer();
	EXPECT_EQ(EggTimers::instance()->getCount(), 0u);
}

TEST_F(TimerTest, CompletionMayStopOrDeleteOtherTimers)
{
	// On the heap because the hook of a deletes it in the middle of the update. The list must then
	// not touch its entry again.
	auto* b = new HookTimer;
	HookTimer c;
	HookTimer a;
	a.setTimerLength(0.5);
	b->setTimerLength(0.5);
	c.setTimerLength(0.5);
	a.startTimer();
	b->startTimer();
	c.startTimer();
	// a deletes b and stops c before their turn in the same frame.
	a.hook = [&] {
		delete b;
		b = nullptr;
		c.stopTimer();
	};
	EggTimers::instance()->update(1.0);
	EXPECT_EQ(a.completions, 1);
	EXPECT_EQ(c.completions, 0);
	EXPECT_EQ(EggTimers::instance()->getCount(), 0u);
}

class SelfDeleting : public EggTimer {
public:
	explicit SelfDeleting(bool& gone) : gone(gone) {}

protected:
	void onComplete() override
	{
		// The flag belongs to the test and is set first, since no member may be used after the
		// delete.
		gone = true;
		delete this;
	}

private:
	bool& gone;
};

TEST_F(TimerTest, CompletionMayDeleteOrRestartItself)
{
	bool gone = false;
	auto* self = new SelfDeleting(gone);
	self->setTimerLength(0.1);
	self->startTimer();

	HookTimer again;
	again.setTimerLength(0.1);
	again.hook = [&again] {
		again.resetTimer();
		again.startTimer();
	};
	again.startTimer();

	// The restarted entry must wait for the next update: 0.2 s exceeds its 0.1 s length, so
	// advancing it in this pass would give a second completion.
	EggTimers::instance()->update(0.2);
	EXPECT_TRUE(gone);
	EXPECT_EQ(again.completions, 1);
	// The restart's fresh entry stays; the completed one is gone.
	EXPECT_EQ(EggTimers::instance()->countOf(&again), 1u);
	EggTimers::instance()->update(0.2);
	EXPECT_EQ(again.completions, 2);
}

} // namespace
