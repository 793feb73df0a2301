#include "manager_testutil.h"

#include "toolkit/core/shapes.h"
#include "toolkit/core/transition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using OvGUI::Transition;
using OvGUI::Window;

namespace {

// Transitions on a 100 x 50 window aligned at (200, 300) in the manager's 800 x 600 root,
// frames of 16 ms on the fake clock.
class TransitionTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		ToolkitTest::SetUp();
		MakeManager();
		w = MakeWindow();
		Layout();
	}

	void TearDown() override
	{
		for (auto& win : windows)
			M()->getRoot()->removeWindow(win.get());
		ToolkitTest::TearDown();
		Shapes::deleteInstance();
	}

	Window* MakeWindow()
	{
		windows.push_back(std::make_unique<Window>());
		Window* win = windows.back().get();
		win->setPixAlPos(200, 300);
		win->setPixSize(100, 50);
		M()->addWindow(win);
		return win;
	}

	static Transition* Make(int type, int type2, double seconds, double angle = 0.0)
	{
		auto* t = new Transition();
		t->setType(type);
		t->setType2(type2);
		t->setTotalTime(seconds);
		t->setAngle(angle);
		return t;
	}

	// Frames until the window's transition is gone (finished and deleted); at most 200.
	int RunOut(Window* win)
	{
		int n = 0;
		while (win->getTransition() && n < 200) {
			Frame();
			++n;
		}
		return n;
	}

	using Shapes = OvGUI::Shapes;
	Window* w = nullptr;
	std::vector<std::unique_ptr<Window>> windows;
};

TEST_F(TransitionTest, EachTypeEndsVisibleOrHiddenAndFadesWhereItShould)
{
	struct Case {
		int type;
		int type2;
		bool in;
		// Opacity after half the time with the window's own opacity at 0.8.
		double midOpacity;
	};
	Case const cases[] = {
		{0, 0, true, 0.8},
		{1, 0, true, 0.8},
		{2, 0, false, 0.8},
		{3, 0, true, 0.8},
		{4, 0, false, 0.8},
		{5, 0, false, 0.8},
		{6, 0, true, 0.8},
		{7, 0, false, 0.8},
		{8, 0, true, 0.8},
		{9, 0, true, 0.4},
		{10, 0, false, 0.4},
		// The second type adds its effect; the end depends on the main type.
		{3, 9, true, 0.4},
		{4, 9, false, 0.4},
		{0, 10, true, 0.4},
		// Types 1 and 2, as either type, switch the fades off.
		{2, 9, false, 0.8},
		{9, 1, true, 0.8},
		{10, 2, false, 0.8},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << "type " << c.type << "/" << c.type2);
		w->setVisible(false);
		w->setOpacitySelf(0.8);
		Transition* t = Make(c.type, c.type2, 0.16);
		EXPECT_EQ(t->isIn(), c.in);
		w->setTransition(t);
		EXPECT_TRUE(w->isVisible()) << "shown while it runs";
		for (int i = 0; i < 5; ++i)
			Frame();
		EXPECT_NEAR(t->getProgress(), 0.5, 1e-9);
		EXPECT_NEAR(w->getOpacity(), c.midOpacity, 1e-9);
		EXPECT_EQ(RunOut(w), 6) << "done in the tenth frame, finished in the eleventh";
		EXPECT_EQ(w->isVisible(), c.in);
		w->setVisible(true);
		Frame();
		EXPECT_NEAR(w->getOpacity(), 0.8, 1e-9) << "the window's own opacity is back";
	}
}

TEST_F(TransitionTest, TotalTimeHasAFloorOfFiftyMilliseconds)
{
	struct Case {
		double set;
		double stored;
	};
	for (Case c : {Case{0.0, 0.05}, Case{-3.0, 0.05}, Case{0.04, 0.05}, Case{0.05, 0.05},
			 Case{std::nan(""), 0.05}, Case{0.2, 0.2}}) {
		Transition t;
		t.setTotalTime(c.set);
		EXPECT_EQ(t.getTotalTime(), c.stored) << c.set;
	}
	// 0 s runs for 0.05 s of game time: three 16 ms frames are not enough, four are.
	Transition* t = Make(9, 0, 0.0);
	w->setTransition(t);
	Frame();
	Frame();
	Frame();
	EXPECT_FALSE(t->isDone());
	Frame();
	EXPECT_TRUE(t->isDone());
}

TEST_F(TransitionTest, FadeInStartsTransparent)
{
	w->setVisible(false);
	w->setTransition(Make(1, 9, 0.5));
	EXPECT_TRUE(w->isVisible());
	EXPECT_EQ(w->getOpacity(), 0.0);
}

TEST_F(TransitionTest, ColourFadesCoverTheParent)
{
	struct Case {
		int type;
		int type2;
		// Alpha byte over the parent at a quarter of the time; -1: nothing drawn.
		int alpha;
	};
	// Fading to the colour grows with the progress, fading from it shrinks; 5 wins over 6.
	for (Case c : {Case{5, 0, 63}, Case{6, 0, 191}, Case{0, 5, 63}, Case{3, 6, 191},
			 Case{5, 6, 63}, Case{9, 0, -1}, Case{3, 0, -1}}) {
		SCOPED_TRACE(testing::Message() << "type " << c.type << "/" << c.type2);
		Transition* t = Make(c.type, c.type2, 0.32);
		t->setColour(1.0, 0.5, 0.0);
		w->setTransition(t);
		for (int i = 0; i < 5; ++i)
			Frame();
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		t->drawOnTop();
		auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
		if (c.alpha < 0) {
			EXPECT_TRUE(draws.empty());
		} else {
			ASSERT_EQ(draws.size(), 1u);
			auto const& v = draws[0].mVertices;
			EXPECT_EQ(v[0].mDiffuse, TColor32(255, 127, 0, static_cast<uint8_t>(c.alpha)));
			EXPECT_EQ(v[0].mPos.x, 0.0f);
			EXPECT_EQ(v[0].mPos.y, 0.0f);
			EXPECT_EQ(v[4].mPos.x, 800.0f);
			EXPECT_EQ(v[4].mPos.y, 600.0f);
		}
		w->setTransition(nullptr);
		w->setVisible(true);
	}
}

TEST_F(TransitionTest, SlidesLeaveAndEnterThroughTheNearerEdge)
{
	struct Case {
		char const* what;
		int type;
		double angle;
		// Window position at progress p.
		double (*x)(double p);
		double (*y)(double p);
	};
	// Window at (200, 300), 100 x 50, root 800 x 600.
	Case const cases[] = {
		// Starts with its left edge on the root's right edge, ends slowly at its place.
		{"in from the right", 8, 0.0, [](double p) { return 200 + 600 * (1 - std::sqrt(p)); },
			[](double) { return 300.0; }},
		// Starts with its bottom edge on the root's top edge and comes down.
		{"in from the top", 8, 90.0, [](double) { return 200.0; },
			[](double p) { return 300 - 350 * (1 - std::sqrt(p)); }},
		// Ends with its right edge on the root's left edge, starting slowly.
		{"out to the left", 7, 180.0, [](double p) { return 200 - 300 * p * p; },
			[](double) { return 300.0; }},
		{"out to the bottom", 7, 270.0, [](double) { return 200.0; },
			[](double p) { return 300 + 300 * p * p; }},
		// Diagonal up and right: the top edge is nearer along the direction (350 px up
		// against 600 px right), so it leaves upwards 350 px with as much to the right.
		{"out up-right", 7, 45.0, [](double p) { return 200 + 350 * p * p; },
			[](double p) { return 300 - 350 * p * p; }},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Transition* t = Make(c.type, 0, 0.32, c.angle);
		w->setTransition(t);
		if (c.type == 8) {
			EXPECT_EQ(w->getPixPosY(), -2000) << "parked off the screen until it starts";
		}
		for (int frame = 1; frame <= 20; ++frame) {
			Frame();
			double p = std::min(frame * 0.016 / 0.32, 1.0);
			ASSERT_NEAR(w->getPixPosX(), c.x(p), 1.0) << frame;
			ASSERT_NEAR(w->getPixPosY(), c.y(p), 1.0) << frame;
		}
		EXPECT_EQ(t->getStartX(), 200);
		EXPECT_EQ(t->getStartY(), 300);
		RunOut(w);
		EXPECT_EQ(w->isVisible(), c.type == 8);
		w->setVisible(true);
		Frame();
		EXPECT_EQ(w->getPixPosX(), 200) << "the alignment places it again";
		EXPECT_EQ(w->getPixPosY(), 300);
	}
}

TEST_F(TransitionTest, TypeOneOrTwoHoldsTheSlides)
{
	for (int second : {1, 2}) {
		w->setTransition(Make(second, 7, 0.32, 0.0));
		Frame();
		Frame();
		EXPECT_EQ(w->getPixPosX(), 200) << second;
		w->setTransition(nullptr);
	}
}

TEST_F(TransitionTest, SlideEasing)
{
	Transition out;
	out.setType(7);
	Transition in;
	in.setType(8);
	struct Case {
		double p;
		double outValue;
		double inValue;
	};
	for (Case c : {Case{0.0, 0.0, 0.0}, Case{0.25, 0.0625, 0.5}, Case{1.0, 1.0, 1.0},
			 Case{-1.0, 0.0, 0.0}, Case{4.0, 1.0, 1.0}}) {
		EXPECT_DOUBLE_EQ(out.slideFunction(c.p), c.outValue) << c.p;
		EXPECT_DOUBLE_EQ(in.slideFunction(c.p), c.inValue) << c.p;
	}
}

TEST_F(TransitionTest, ChainHandsTheNextTransitionOnOnlyWhenDone)
{
	Window* b = MakeWindow();
	Window* c = MakeWindow();
	b->setVisible(false);
	c->setVisible(false);
	Transition* first = Make(10, 0, 0.05);
	Transition* second = Make(9, 0, 0.05);
	Transition* third = Make(4, 0, 0.05);
	second->setNextTransition(third);
	second->setNextWindow(c);
	first->setNextTransition(second);
	first->setNextWindow(b);
	w->setTransition(first);

	Frame();
	Frame();
	Frame();
	EXPECT_EQ(M()->getQueuedTransitionCount(), 0u);
	Frame(); // first is done: the pair waits in the queue
	EXPECT_TRUE(first->isDone());
	EXPECT_EQ(first->getNextTransition(), nullptr);
	EXPECT_EQ(M()->getQueuedTransitionCount(), 1u);
	EXPECT_EQ(b->getTransition(), nullptr) << "not attached in the frame it became done";
	Frame(); // attached at the start of the frame, first finished in it
	EXPECT_EQ(b->getTransition(), second);
	EXPECT_TRUE(b->isVisible());
	EXPECT_EQ(w->getTransition(), nullptr);
	EXPECT_FALSE(w->isVisible());
	// The rest of the chain follows the same way.
	// second ran its first frame when attached: three more to be done, one to finish.
	EXPECT_EQ(RunOut(b), 4);
	EXPECT_EQ(c->getTransition(), third);
	RunOut(c);
	EXPECT_TRUE(b->isVisible());
	EXPECT_FALSE(c->isVisible());
}

TEST_F(TransitionTest, ChainSurvivesAnEarlyDelete)
{
	Window* b = MakeWindow();
	Transition* first = Make(10, 0, 1.0);
	Transition* second = Make(9, 0, 0.05);
	first->setNextTransition(second);
	first->setNextWindow(b);
	w->setTransition(first);
	Frame();
	// Replacing a running transition deletes it; its chain still goes on.
	w->setTransition(nullptr);
	EXPECT_EQ(M()->getQueuedTransitionCount(), 1u);
	Frame();
	EXPECT_EQ(b->getTransition(), second);

	// A next transition without a next window never runs and goes with its owner (the
	// sanitizer build reports a leak otherwise); so does one replaced by another.
	Transition* lone = Make(10, 0, 0.05);
	lone->setNextTransition(Make(9, 0, 0.05));
	lone->setNextTransition(Make(9, 0, 0.05));
	w->setTransition(lone);
	RunOut(w);
	EXPECT_EQ(M()->getQueuedTransitionCount(), 0u);
}

} // namespace
