/*
 * Checks how an animation plays a definition: frame times from weights, looping, the end report to
 * a listener, blending, priorities and timing copied from another animation. A fake clock drives
 * the toolkit timer, and Animation::update() adds the timer's frame time, multiplied by the
 * animation's speed, to its position. A definition gets its frames first and then
 * normalizeTimes(), before an animation plays it. The first update() of an animation only starts
 * its clock, so tests call it once before they measure.
 */
#include "base/timesource.h"
#include "toolkit/pictures/animation.h"
#include "toolkit/pictures/animationdef.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/core/listener.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using OvGUI::Animation;
using OvGUI::AnimationDef;
using OvGUI::Timer;
using OvGUI::Vector2d;

namespace {

// Counts end reports and keeps the sender of the last one, which tells a repeated report from a
// single one.
class DoneCounter : public OvGUI::Listener {
public:
	void animationDone(Animation* a) override
	{
		++count;
		last = a;
	}
	int count = 0;
	Animation* last = nullptr;
};

// Animations advanced by the toolkit timer on the fake clock. advance(s) makes the next
// update's frame time s seconds (through the timer's speed factor, since a frame is at most
// 0.04 s).
class AnimationTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The fake clock is already installed when SetUp() runs, so the timer created next sees 1
		// s on it and not the real time.
		mTime.SetMicroseconds(1000000);
		Timer::instance();
	}
	void TearDown() override
	{
		// Runs while the fake clock is still installed, since the fixture's members are destroyed
		// only after TearDown().
		Timer::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
	}

	void advance(double seconds)
	{
		// The clock moves by the longest allowed frame and the speed stretches it: for 0.3 s the
		// speed is 0.3 / 0.04 = 7.5. It has to be set before update(), which works out the frame
		// time.
		Timer::instance()->setSpeed(seconds / Timer::kMaxFrameTime);
		mTime.AdvanceMs(40);
		Timer::instance()->update();
	}

	// A definition of frames with these weights on one image map, cell i for frame i.
	std::unique_ptr<AnimationDef> makeDef(double total, bool looping, std::vector<double> weights)
	{
		auto def = std::make_unique<AnimationDef>();
		def->setTime(total);
		def->setLooping(looping);
		int cell = 0;
		for (double w : weights)
			def->addFrame(&mMap, cell++, w, false, false, 0, 0, 0.0f, 1.0f, false, -1);
		// Has to follow the last addFrame(), because each frame's share depends on the sum of all
		// weights.
		def->normalizeTimes();
		return def;
	}

	// Declared before mScoped, which refers to it: members are destroyed in reverse order, so the
	// clock outlives its installation.
	TManualTimeSource mTime;
	TScopedTimeSource mScoped{mTime};
	OvGUI::ImageMap mMap{"anim"};
};

TEST_F(AnimationTest, WeightsShareTheTotalTime)
{
	struct Case {
		std::vector<double> weights;
		std::vector<double> frameTimes; // of a 2 s definition
	};
	// A frame lasts total * weight / sum of weights: {1, 1, 2} sums to 4, so the first frame gets
	// 2 * 1 / 4 = 0.5 s.
	Case const cases[] = {
		{{1, 1, 2}, {0.5, 0.5, 1.0}},
		{{3}, {2.0}},
		{{0, 2}, {0.0, 2.0}},
		// No weight at all: equal shares instead of a division by zero.
		{{0, 0, 0, 0}, {0.5, 0.5, 0.5, 0.5}},
	};
	for (Case const& c : cases) {
		auto def = makeDef(2.0, false, c.weights);
		ASSERT_EQ(def->getNumFrames(), int(c.frameTimes.size()));
		for (int i = 0; i < def->getNumFrames(); ++i)
			EXPECT_DOUBLE_EQ(def->getRealFrameTime(i), c.frameTimes[size_t(i)])
				<< "case of " << c.weights.size() << " frames, frame " << i;
		// Out of range indexes are allowed: one past the end gives no frame, a negative one gives
		// a time of 0.
		EXPECT_EQ(def->getFrame(int(c.frameTimes.size())), nullptr);
		EXPECT_EQ(def->getRealFrameTime(-1), 0.0);
	}
}

TEST_F(AnimationTest, NonLoopingRunsThroughItsFramesAndReportsTheEndOnce)
{
	auto def = makeDef(2.0, false, {1, 1, 2}); // frames end at 0.5, 1.0, 2.0
	DoneCounter listener;
	Animation anim(&listener, def.get(), 1.0);
	struct Step {
		double dt;
		int frame;
		double time;
		int doneCount;
	};
	// The first update only arms the clock, however long the frame was.
	Step const steps[] = {{0.3, 0, 0.0, 0}, {0.3, 0, 0.3, 0}, {0.3, 1, 0.6, 0},
		{0.5, 2, 1.1, 0}, {0.8, 2, 1.9, 0}, {0.3, 2, 2.0, 1}, {0.5, 2, 2.0, 1}, {0.5, 2, 2.0, 1}};
	// 1.9 + 0.3 would be 2.2, but a one-shot stops at its total of 2.0 and stays on the last
	// frame. The two steps after that check that it neither moves nor reports again.
	for (Step const& s : steps) {
		advance(s.dt);
		anim.update();
		EXPECT_EQ(anim.getFrameNum(), s.frame) << "at " << s.time;
		EXPECT_NEAR(anim.getTimePosition(), s.time, 1e-9);
		EXPECT_EQ(listener.count, s.doneCount) << "at " << s.time;
		EXPECT_EQ(anim.getCellNum(), s.frame);
	}
	EXPECT_TRUE(anim.isDone());
	EXPECT_EQ(listener.last, &anim);
}

TEST_F(AnimationTest, LoopingWrapsToTheFirstFrameAtItsSpeed)
{
	auto def = makeDef(1.0, true, {1, 1});
	DoneCounter listener;
	Animation anim(&listener, def.get(), 2.0);
	// Starts the clock; otherwise the first step of the table would be swallowed.
	anim.update();
	struct Step {
		double dt;
		int frame;
		double time;
	};
	// At speed 2 the 1 s cycle lasts 0.5 s of frame time.
	Step const steps[] = {{0.2, 0, 0.4}, {0.2, 1, 0.8}, {0.15, 0, 0.1}, {0.25, 1, 0.6}};
	// In the third step 0.8 + 0.15 * 2 = 1.1 wraps to 0.1: the time beyond the cycle is carried
	// over, not lost.
	for (Step const& s : steps) {
		advance(s.dt);
		anim.update();
		EXPECT_EQ(anim.getFrameNum(), s.frame) << "at " << s.time;
		EXPECT_NEAR(anim.getTimePosition(), s.time, 1e-9);
	}
	EXPECT_FALSE(anim.isDone());
	EXPECT_EQ(listener.count, 0);
}

TEST_F(AnimationTest, OneUpdateSkipsAtMostThirtyFrames)
{
	auto def = makeDef(100.0, false, std::vector<double>(100, 1.0)); // one frame per second
	Animation anim(nullptr, def.get(), 1.0);
	anim.update();
	advance(50.5);
	// The position is now 50.5, but the search for its frame gives up after 30 steps. The next
	// update() goes on from frame 30 and takes the 20 steps still needed.
	anim.update();
	EXPECT_EQ(anim.getFrameNum(), 30);
	advance(0.001);
	anim.update();
	EXPECT_EQ(anim.getFrameNum(), 50);
}

TEST_F(AnimationTest, ADefinitionWithoutFramesShowsNothingAndIsDone)
{
	AnimationDef empty;
	empty.addFrame(nullptr, 1.0, false, false, 0, 0, 0.0f, 1.0f, false, -1); // cell not found
	empty.normalizeTimes();
	ASSERT_EQ(empty.getNumFrames(), 0);
	for (bool looping : {false, true}) {
		empty.setLooping(looping);
		DoneCounter listener;
		Animation anim(&listener, &empty, 1.0);
		// Without frames even a looping animation ends, and further updates must not report the
		// end again.
		for (int i = 0; i < 3; ++i) {
			advance(0.1);
			anim.update();
		}
		EXPECT_TRUE(anim.isDone());
		EXPECT_EQ(listener.count, 1);
		EXPECT_EQ(anim.getImageMap(), nullptr);
		EXPECT_EQ(anim.getCellNum(), 0);
		bool fx = true, fy = true;
		float scale = 7, angle = 7;
		Vector2d offset(7, 7);
		anim.getCurrentVars(fx, fy, scale, angle, offset);
		EXPECT_EQ(scale, 7.0f); // untouched
	}
}

TEST_F(AnimationTest, InterpolatedFramesBlendTowardsTheNext)
{
	struct Case {
		char const* what;
		bool looping;
		std::vector<double> weights;
		int frame;
		float timeInto;
		double x, y;
		float angle, scale;
	};
	// Frames: 0 offset (0, 0) angle 0 scale 1, 1 offset (10, -10) angle 90 scale 3; both
	// blend. Total time 2.
	Case const cases[] = {
		{"halfway", false, {1, 1}, 0, 0.5f, 5, -5, 45, 2},
		{"start", false, {1, 1}, 0, 0.0f, 0, 0, 0, 1},
		{"a quarter, rounded half up", false, {1, 1}, 0, 0.25f, 3, -2, 22.5f, 1.5f},
		{"last frame loops back to the first", true, {1, 1}, 1, 0.5f, 5, -5, 45, 2},
		{"last frame of a one-shot blends into itself", false, {1, 1}, 1, 0.5f, 10, -10, 90, 3},
		{"a frame without time is already over", false, {0, 1}, 0, 0.0f, 10, -10, 90, 3},
	};
	// The quarter case shows the rounding: 2.5 becomes 3 and -2.5 becomes -2, as floor(x + 0.5)
	// gives.
	for (Case const& c : cases) {
		AnimationDef def;
		def.setTime(2.0);
		def.setLooping(c.looping);
		def.addFrame(&mMap, 0, c.weights[0], false, true, 0, 0, 0.0f, 1.0f, true, -1);
		def.addFrame(&mMap, 1, c.weights[1], true, false, 10, -10, 90.0f, 3.0f, true, -1);
		def.normalizeTimes();
		bool fx = false, fy = false;
		float scale = 0, angle = 0;
		Vector2d offset(0, 0);
		// With weights {1, 1} a frame lasts 1 s, so timeInto is also the blend fraction. With {0,
		// 1} frame 0 lasts 0 s, and the fraction counts as 1 instead of dividing by zero.
		def.getCurrentVars(c.frame, c.timeInto, fx, fy, scale, angle, offset);
		EXPECT_EQ(offset.x, c.x) << c.what;
		EXPECT_EQ(offset.y, c.y) << c.what;
		EXPECT_FLOAT_EQ(angle, c.angle) << c.what;
		EXPECT_FLOAT_EQ(scale, c.scale) << c.what;
		// Flips are the frame's own, never blended.
		EXPECT_EQ(fx, c.frame == 1) << c.what;
		EXPECT_EQ(fy, c.frame == 0) << c.what;
	}
}

TEST_F(AnimationTest, PriorityComesFromTheFrameUnlessItDefers)
{
	AnimationDef def;
	def.setPriority(4);
	def.addFrame(&mMap, 0, 1.0, false, false, 0, 0, 0.0f, 1.0f, false, -1);
	def.addFrame(&mMap, 1, 1.0, false, false, 0, 0, 0.0f, 1.0f, false, 9);
	def.normalizeTimes();
	Animation anim(nullptr, &def, 1.0);
	anim.update();
	EXPECT_EQ(anim.getPriority(), 4);
	// Moves into the second frame, whose own 9 wins; the first frame's -1 left the choice to the
	// definition's 4.
	advance(0.6);
	anim.update();
	EXPECT_EQ(anim.getPriority(), 9);
}

TEST_F(AnimationTest, MatchTimingCopiesTheClockOnlyBetweenLikeDefinitions)
{
	auto a = makeDef(1.0, true, {1, 1, 1});
	auto same = makeDef(1.0, true, {5, 1, 1});
	auto fewer = makeDef(1.0, true, {1, 1});
	Animation leader(nullptr, a.get(), 1.5);
	leader.update();
	// 0.5 s at speed 1.5 is position 0.75, past the second frame's end at 2/3.
	advance(0.5);
	leader.update();
	ASSERT_EQ(leader.getFrameNum(), 2);

	// A refused match must leave position, frame and speed as they were.
	Animation other(nullptr, fewer.get(), 1.0);
	EXPECT_FALSE(other.matchTimingWith(&leader));
	EXPECT_EQ(other.getTimePosition(), 0.0);
	EXPECT_EQ(other.getFrameNum(), 0);
	EXPECT_EQ(other.getSpeedMult(), 1.0);

	Animation follower(nullptr, same.get(), 1.0);
	EXPECT_TRUE(follower.matchTimingWith(&leader));
	EXPECT_EQ(follower.getTimePosition(), leader.getTimePosition());
	// The frame number is copied, not worked out anew: with weights {5, 1, 1} position 0.75 lies
	// between 5/7 and 6/7, which would be frame 1.
	EXPECT_EQ(follower.getFrameNum(), 2);
	EXPECT_EQ(follower.getSpeedMult(), 1.5);
	// The first-update flag came along: the next update advances at once.
	advance(0.1);
	follower.update();
	EXPECT_NEAR(follower.getTimePosition(), 0.75 + 0.15, 1e-9);
}

} // namespace
