/*
 * Drives one button with simulated mouse events and frames and checks its state, the listener
 * calls, the repeat timing and the cursor. Most mouse steps send their events, run a frame and
 * then compare what the listener logged. The fixture's button lives through a whole test, so what
 * one pass leaves behind has to be undone before the next.
 */
#include "buttons_testutil.h"

#include "toolkit/widgets/button.h"
#include "toolkit/pictures/mousecursor.h"

#include <gtest/gtest.h>

#include <algorithm>

using OvGUI::Button;
using Log = std::vector<std::string>;

namespace {

// A button at (100, 100), 80 x 30, in the root; (120, 110) is inside, (300, 300) outside.
constexpr int kInX = 120;
constexpr int kInY = 110;
constexpr int kOutX = 300;
constexpr int kOutY = 300;

class ButtonTest : public buttontest::WidgetTest {
protected:
	void SetUp() override
	{
		WidgetTest::SetUp();
		button.setPixAlPos(100, 100);
		button.setPixSize(80, 30);
		button.setListener(&listener);
		Add(&button);
		MoveTo(kOutX, kOutY);
	}

	// Runs one step; returns the calls it made.
	Log Do(char op, bool inside)
	{
		int x = inside ? kInX : kOutX;
		int y = inside ? kInY : kOutY;
		// Drops the calls of earlier steps, so the returned log holds this step's alone.
		listener.log.clear();
		switch (op) {
		case 'm':
			MoveTo(x, y);
			break;
		case 'd':
			Down(x, y);
			break;
		case 'u':
			Up(x, y);
			break;
		default:
			Frame();
			break;
		}
		return listener.log;
	}

	Button button;
	buttontest::LogListener listener;
};

struct Step {
	char op; // m move, d press, u release, f frame
	bool inside;
	// 0 is up, 1 held down, 2 under the mouse, 3 disabled.
	int state;
	Log calls;
};

struct Scenario {
	char const* name;
	bool dragButton;
	bool disabled;
	std::vector<Step> steps;
};

TEST_F(ButtonTest, StateMachineTable)
{
	Log none;
	// One press logs two calls: Down sends the event and then runs a frame, in which the held
	// button reports its drag.
	Log pressIn{"pressed", "dragged 120,110"};
	// Dragged off while held, the button shows 2 rather than 0 and still reports drags, but a
	// release out there makes no call. A drag button keeps 1 instead. A press begun elsewhere does
	// not arm the button: moving in leaves 0, and the release gives 2 without a call.
	std::vector<Scenario> scenarios = {
		{"click inside", false, false,
			{{'m', true, 2, none}, {'d', true, 1, pressIn}, {'f', true, 1, {"dragged 120,110"}},
				{'u', true, 2, {"released"}}, {'m', false, 0, none}}},
		{"drag off, back, release outside", false, false,
			{{'m', true, 2, none}, {'d', true, 1, pressIn}, {'m', false, 2, {"dragged 300,300"}},
				{'m', true, 1, {"dragged 120,110"}}, {'m', false, 2, {"dragged 300,300"}},
				{'u', false, 0, none}}},
		{"drag button stays down outside", true, false,
			{{'m', true, 2, none}, {'d', true, 1, pressIn}, {'m', false, 1, {"dragged 300,300"}},
				{'u', false, 0, none}}},
		{"held entry after a press elsewhere, then drop", false, false,
			{{'d', false, 0, none}, {'m', true, 0, none}, {'u', true, 2, none},
				{'m', false, 0, none}}},
		{"disabled ignores everything", false, true,
			{{'m', true, 3, none}, {'d', true, 3, none}, {'f', true, 3, none},
				{'u', true, 3, none}, {'m', false, 3, none}}},
	};
	for (Scenario const& s : scenarios) {
		SCOPED_TRACE(s.name);
		MoveTo(kOutX, kOutY);
		// Comes before setDisabled, which with false would leave a state of 1 or 2 from the last
		// scenario as it is.
		button.enable();
		button.setDisabled(s.disabled);
		button.setDragButton(s.dragButton);
		for (size_t i = 0; i < s.steps.size(); ++i) {
			Step const& st = s.steps[i];
			SCOPED_TRACE(i);
			EXPECT_EQ(Do(st.op, st.inside), st.calls);
			EXPECT_EQ(button.getState(), st.state);
		}
	}
}

// The game's gate (a tutorial that holds the other buttons back): asked before every call
// to the listener, counting the refusal only for the release; told of each use it allowed.
TEST_F(ButtonTest, TheGameCanHoldTheButtonBack)
{
	for (bool allow : {true, false}) {
		SCOPED_TRACE(allow ? "allowed" : "held back");
		mHooks.allowButtons = allow;
		MoveTo(kInX, kInY);
		mHooks.calls.clear();
		Log heard;
		for (char op : {'d', 'u'}) {
			Log step = Do(op, true);
			// Do clears the log each time, so the calls of the whole click are gathered here.
			heard.insert(heard.end(), step.begin(), step.end());
		}
		EXPECT_EQ(heard, allow ? (Log{"pressed", "dragged 120,110", "released"}) : Log{});
		EXPECT_EQ(mHooks.Count("allowButtonUse 0"), 2) << "press and drag";
		EXPECT_EQ(mHooks.Count("allowButtonUse 1"), 1) << "release";
		// Press, drag and release together count as one use.
		EXPECT_EQ(mHooks.Count("buttonUsed"), allow ? 1 : 0);
		EXPECT_EQ(button.getState(), Button::kStateOver) << "the look still follows";
	}
}

// A listener that disables the button it hears from in one chosen callback.
class DisablingListener : public OvGUI::Listener {
public:
	explicit DisablingListener(bool onPress) : onPress(onPress) {}
	void buttonPressed(Button* b) override
	{
		if (onPress)
			b->disable();
	}
	void buttonReleased(Button* b) override
	{
		if (!onPress)
			b->disable();
	}

	bool onPress;
};

// Disabled on press, the button must ignore the release that follows. Disabled on release, it must
// not go on to the over state in which a release inside normally ends. Moving the mouse away must
// not wake it either.
TEST_F(ButtonTest, ListenerThatDisablesTheButtonKeepsItDisabled)
{
	for (bool onPress : {false, true}) {
		SCOPED_TRACE(onPress ? "on press" : "on release");
		DisablingListener disabler(onPress);
		button.enable();
		button.setListener(&disabler);
		MoveTo(kInX, kInY);
		Down(kInX, kInY);
		Up(kInX, kInY);
		EXPECT_EQ(button.getState(), Button::kStateDisabled);
		MoveTo(kOutX, kOutY);
		EXPECT_EQ(button.getState(), Button::kStateDisabled);
	}
	button.setListener(&listener);
}

// Counts the notifications, to show that a call which leaves the state as it was sends none.
class CountingButton : public Button {
public:
	void buttonStateChanged() override { ++changes; }
	int changes = 0;
};

TEST(ButtonStateTest, EnableDisableTable)
{
	struct Case {
		int from;
		char op; // e enable, d disable, t setDisabled(true), f setDisabled(false), s setState(from)
		int to;
		int changes;
	};
	// enable() takes even a pressed button back to 0, while setDisabled(false) acts on state 3
	// alone.
	Case const cases[] = {
		{1, 'e', 0, 1},
		{1, 'f', 1, 0},
		{2, 'f', 2, 0},
		{3, 'f', 0, 1},
		{2, 't', 3, 1},
		{0, 'd', 3, 1},
		{3, 'd', 3, 0},
		{0, 'e', 0, 0},
		{2, 's', 2, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(1, c.op) + " from " + std::to_string(c.from));
		CountingButton b;
		b.setState(c.from);
		// Reaching the starting state may itself have counted as a change.
		b.changes = 0;
		switch (c.op) {
		case 'e':
			b.enable();
			break;
		case 'd':
			b.disable();
			break;
		case 't':
			b.setDisabled(true);
			break;
		case 'f':
			b.setDisabled(false);
			break;
		default:
			b.setState(c.from);
			break;
		}
		EXPECT_EQ(b.getState(), c.to);
		EXPECT_EQ(b.changes, c.changes);
		EXPECT_EQ(b.isEnabled(), c.to != 3);
	}
}

// Frames after the press (the press frame is 0) in which buttonRepeat fires while held
// inside: first once the press is older than 0.5 s, then whenever more than 0.07 s built up.
TEST_F(ButtonTest, AutoRepeatTiming)
{
	struct Case {
		uint32_t ms;
		int frames;
		std::vector<int> repeats;
	};
	// At 16 ms, 31 frames make 0.496 s and 32 make 0.512 s, so the first repeat comes at 32; then
	// 4 frames make 0.064 s and 5 make 0.080 s, hence every fifth. At 40 ms the same sums give 13
	// and then every second frame.
	Case const cases[] = {
		{16, 62, {32, 37, 42, 47, 52, 57, 62}},
		{40, 25, {13, 15, 17, 19, 21, 23, 25}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.ms);
		MoveTo(kInX, kInY);
		Down(kInX, kInY, c.ms);
		std::vector<int> repeats;
		for (int f = 1; f <= c.frames; ++f) {
			listener.log.clear();
			Frame(c.ms);
			for (std::string const& call : listener.log)
				if (call == "repeat")
					repeats.push_back(f);
		}
		EXPECT_EQ(repeats, c.repeats);
		Up(kInX, kInY);
	}
}

// Time keeps building up outside: 62 frames of 16 ms are 0.992 s, so the first frame back inside
// repeats at once, after its drag call.
TEST_F(ButtonTest, NoRepeatWhileHeldOutsideThenOneOnComingBack)
{
	MoveTo(kInX, kInY);
	Down(kInX, kInY);
	MoveTo(kOutX, kOutY);
	listener.log.clear();
	for (int f = 0; f < 62; ++f)
		Frame();
	EXPECT_EQ(std::count(listener.log.begin(), listener.log.end(), "repeat"), 0);
	EXPECT_EQ(Do('m', true), (Log{"dragged 120,110", "repeat"}));
	EXPECT_EQ(button.getState(), Button::kStateDown);
}

// Without the reset the timer would still hold more than 0.5 s at the end.
TEST_F(ButtonTest, RepeatWithoutListenerStillResetsTheTimer)
{
	button.setListener(nullptr);
	MoveTo(kInX, kInY);
	Down(kInX, kInY);
	for (int f = 1; f <= 32; ++f)
		Frame();
	// The repeat of frame 32 reset the timer; one frame of time has built up since.
	EXPECT_NEAR(button.getRepeatTimer(), 0.016, 1e-9);
}

TEST_F(ButtonTest, HandCursorOverEnabledButtonsAndHeldDragButtons)
{
	OvGUI::MouseCursor* cursor = M()->getMouseCursor();
	MoveTo(kInX, kInY);
	EXPECT_EQ(cursor->getCursorType(), 1);
	button.disable();
	MoveTo(kInX + 1, kInY);
	EXPECT_EQ(cursor->getCursorType(), 0);

	button.enable();
	// Held and dragged off, a drag button keeps cursor 1 and a plain one falls back to 0. The
	// release outside ends the hold before the next pass.
	for (bool drag : {false, true}) {
		SCOPED_TRACE(drag);
		button.setDragButton(drag);
		MoveTo(kInX, kInY);
		Down(kInX, kInY);
		MoveTo(kOutX, kOutY);
		EXPECT_EQ(cursor->getCursorType(), drag ? 1 : 0);
		Up(kOutX, kOutY);
	}
}

} // namespace
