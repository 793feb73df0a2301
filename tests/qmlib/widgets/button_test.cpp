/*
 * Checks a button widget by driving it and comparing what comes out: its state, the layer it
 * shows, the sounds it requests, the on flag and the queued messages. Tests in the first fixture
 * build a button from a style, feed it events or direct calls, then read the recording sound sink
 * and the strings returned by Dispatch. Recording commands capture what is true in the middle of
 * an activation, which later checks could not see. The second fixture builds its widgets from
 * script text and compares script globals with the C++ objects.
 */
#include "widgets/button.h"

#include "widgets/image.h"
#include "sound/sound.h"
#include "widgets/text.h"
#include "render/texture.h"
#include "script/windowscript.h"
#include "qmlib/widgets/widgetscript_testutil.h"
#include "qmlib/widgets/widget_testutil.h"

#include <sstream>
#include "support/logexpect.h"

namespace {

// Writes down every sound a button asks for, as "<button>:<sound name>".
class TRecordingSounds : public TButton::TSoundSink {
public:
	// The sound must not be null, as its name is read at once. The state is left unnamed because
	// the log keeps just the two names.
	void PlayButtonSound(TButton* button, TButton::EMouseState, std::shared_ptr<TSound> const& sound) override
	{
		mPlayed.push_back(std::string(button->GetName().c_str()) + ":" + sound->GetName().c_str());
	}
	// In order of playing. It grows for the whole test, so a loop over cases has to clear it
	// itself.
	std::vector<std::string> mPlayed;
};

// A command that records the button's on state at the moment it runs, and can take the
// dialog off the stack the way a command that closes its dialog does.
class TRecordingAction : public TButton::Action {
public:
	// The log is borrowed, not owned: it must still exist whenever the command runs.
	TRecordingAction(std::vector<std::string>* log, bool popDialog) : mLog(log), mPop(popDialog) {}
	void DoAction(TButton* button) override
	{
		// Read before the pop below, so the entry shows the on state as the command found it; the
		// button is not touched after the pop.
		mLog->push_back(std::string("command on=") + (button->IsOn() ? "1" : "0"));
		if (mPop)
			TWindowManager::GetInstance()->_PopModal();
	}
	std::vector<std::string>* mLog;
	bool mPop;
};

// A command given as a function.
class TFunctionAction : public TButton::Action {
public:
	explicit TFunctionAction(std::function<void(TButton*)> run) : mRun(std::move(run)) {}
	void DoAction(TButton* button) override { mRun(button); }
	std::function<void(TButton*)> mRun;
};

char StateLetter(TButton::EMouseState state)
{
	// The letters follow the order normal, pressed, rollover, clicked, so the enumerators must
	// keep that order. The mask keeps the index inside the string: a value of 6 would read as 2,
	// 'R'.
	return "NPRC"[state & 3];
}

class ButtonTest : public WidgetTestBase {
protected:
	// The buttons name sound files that the test folders do not hold: what they would play
	// is recorded by the sound sink instead.
	TExpectLogErrors mSoundFiles{"No valid sound file found", TExpectLogErrors::kAnyNumber};

	void SetUp() override
	{
		WidgetTestBase::SetUp();
		// The sink is set for the whole button class, not per button, so buttons made later in the
		// test report here too.
		TButton::SetSoundSink(&mSounds);
	}
	void TearDown() override
	{
		// Unhooked while mSounds still exists and before the base cleans up; otherwise the class
		// would keep a pointer into a destroyed fixture.
		TButton::SetSoundSink(nullptr);
		WidgetTestBase::TearDown();
	}

	// A button at (10, 10), 50 x 20, made from a style, inside parent (the dialog by default).
	TButton* Make(char const* name, TWidgetStyle& style, TWindow* parent = nullptr)
	{
		// Adopted before Init, so the button already has its parent when the style is applied.
		auto* button = new TButton;
		(parent ? parent : mDialog)->AdoptChild(button, true);
		// Writes into the caller's style, as do the defaults below, so a style used twice keeps
		// the first rectangle.
		style.mStrings["name"] = name;
		// The width stands for the whole rectangle: a style that sets "w" has to bring "x", "y"
		// and "h" as well.
		if (!style.mNumbers.count("w")) {
			style.mNumbers["x"] = 10;
			style.mNumbers["y"] = 10;
			style.mNumbers["w"] = 50;
			style.mNumbers["h"] = 20;
		}
		// Nothing is adopted between the two calls here. A test that needs a child present before
		// PostChildrenInit has to make the calls itself.
		button->Init(style);
		button->PostChildrenInit(style);
		return button;
	}

	TButton* Make(char const* name, int kind)
	{
		// Both sounds are set, so the log can tell a press (press.ogg) from a rollover (roll.ogg).
		TWidgetStyle style(L);
		style.mNumbers["type"] = kind;
		style.mStrings["sound"] = "press.ogg";
		style.mStrings["rolloversound"] = "roll.ogg";
		return Make(name, style);
	}

	// Runs events written as "m x,y" (move), "d x,y" (down), "u x,y" (up), "l" (the pointer
	// left the program window); after each, writes the button's state letter and layer.
	void Play(TButton* button, std::string const& events, std::string* states, std::string* layers)
	{
		// Reads by whitespace: "d 20,20 l" gives op "d", x 20, the comma, y 20, then op "l" with
		// no coordinates.
		std::istringstream in(events);
		std::string op;
		while (in >> op) {
			int x = 0, y = 0;
			char comma;
			if (op != "l")
				in >> x >> comma >> y;
			// Whatever is not m, d or u ends up as a leave event, so a mistyped letter is not
			// reported.
			int type = op == "m" ? TEvent::kMouseMove
			           : op == "d" ? TEvent::kMouseDown
			           : op == "u" ? TEvent::kMouseUp
			                       : TEvent::kMouseLeave;
			Event(type, x, y);
			*states += StateLetter(button->GetState());
			// The layer becomes a single character, which holds for layers 0 to 9; 'A' marks the
			// all-layers mode. The strings thus line up with the events, one character each.
			int32_t layer = button->GetCurrentLayer();
			*layers += layer == TLayeredWindow::kAllLayers ? 'A' : char('0' + layer);
		}
	}

	TRecordingSounds mSounds;
};

// ---- the state machine ----

struct TStateCase {
	char const* mName;
	// A TButton kind, or a number outside the named kinds, such as 7.
	int mKind;
	char const* mEvents;
	char const* mStates; // state after each event
	char const* mLayers; // layer after each event
	// Expected sounds in playing order, in the form the recording sink writes.
	std::vector<std::string> mSounds;
	// Expected Dispatch result; "3 b" is the press message of button b.
	std::vector<std::string> mMessages;
	// The on flag after the last event.
	bool mOn;
};

TEST_F(ButtonTest, EventSequencesGiveStatesSoundsAndMessages)
{
	// The press sound belongs to the completed click, not to the mouse going down: the drag-off
	// row goes through P yet lists two rollover sounds and no message. Coming back after dragging
	// off gives R instead of P, so the release there does nothing. For toggles, layer 3 shows on,
	// and a press while on shows layer 0 instead of 1, hence "1302" for on and off again.
	std::vector<TStateCase> const cases = {
	    {"click in place", TButton::kPush, "m 20,20 d 20,20 u 20,20", "RPR", "212",
	     {"b:roll.ogg", "b:press.ogg", "b:roll.ogg"}, {"3 b"}, false},
	    {"press, drag off, drag back, release", TButton::kPush, "m 20,20 d 20,20 m 200,200 m 20,20 u 20,20",
	     "RPNRR", "21022", {"b:roll.ogg", "b:roll.ogg"}, {}, false},
	    {"release that began elsewhere", TButton::kPush, "m 20,20 u 20,20", "RR", "22", {"b:roll.ogg"}, {}, false},
	    {"pointer leaves the program window", TButton::kPush, "m 20,20 l", "RN", "20", {"b:roll.ogg"}, {}, false},
	    {"press without moving first", TButton::kPush, "d 20,20 u 20,20", "PR", "12", {"b:press.ogg", "b:roll.ogg"},
	     {"3 b"}, false},
	    {"toggle turned on", TButton::kToggle, "m 20,20 d 20,20 u 20,20", "RPR", "213",
	     {"b:roll.ogg", "b:press.ogg", "b:roll.ogg"}, {"3 b"}, true},
	    {"toggle turned on and off", TButton::kToggle, "d 20,20 u 20,20 d 20,20 u 20,20", "PRPR", "1302",
	     {"b:press.ogg", "b:roll.ogg", "b:press.ogg", "b:roll.ogg"}, {"3 b", "3 b"}, false},
	    {"radio stays on", TButton::kRadio, "d 20,20 u 20,20 d 20,20 u 20,20", "PRPR", "1303",
	     {"b:press.ogg", "b:roll.ogg", "b:press.ogg", "b:roll.ogg"}, {"3 b", "3 b"}, true},
	    // Left in the all-layers mode of Init, which shows layer 0.
	    {"other kinds keep layer 0 and toggle nothing", 7, "m 20,20 d 20,20 u 20,20", "RPR", "AAA",
	     {"b:roll.ogg", "b:press.ogg", "b:roll.ogg"}, {"3 b"}, false},
	};
	for (TStateCase const& c : cases) {
		SCOPED_TRACE(c.mName);
		// The sink is shared by the cases, so sounds of the previous one must go first.
		mSounds.mPlayed.clear();
		TButton* button = Make("b", c.mKind);
		std::string states, layers;
		Play(button, c.mEvents, &states, &layers);
		EXPECT_EQ(states, c.mStates);
		EXPECT_EQ(layers, c.mLayers);
		EXPECT_EQ(mSounds.mPlayed, c.mSounds);
		EXPECT_EQ(Dispatch(), c.mMessages);
		EXPECT_EQ(button->IsOn(), c.mOn);
		// The button listens to the mouse exactly while it is not in the normal state; a listener
		// left over in the normal state would fail here.
		EXPECT_EQ(mManager->IsMouseListener(button), button->GetState() != TButton::kMouseNormal);
		// Brings the button back to normal, and so off the listener list, before it is deleted.
		// Orphaning it hands ownership to the test and clears the spot for the next case, whose
		// button has the same rectangle.
		Event(TEvent::kMouseLeave);
		mDialog->OrphanChild(button);
		delete button;
	}
}

TEST_F(ButtonTest, ToggleCommandRunsBeforeTheOnStateChanges)
{
	std::vector<std::string> log;
	TButton* button = Make("t", TButton::kToggle);
	// The button owns the command; the log stays with the test.
	button->SetCommand(std::make_unique<TRecordingAction>(&log, false));
	Event(TEvent::kMouseDown, 20, 20);
	EXPECT_EQ(button->GetCurrentLayer(), 1);
	Event(TEvent::kMouseUp, 20, 20);
	// The command still saw the button off, although the same release leaves it on. A command that
	// wants the new value has to invert what it reads.
	EXPECT_EQ(log, (std::vector<std::string>{"command on=0"}));
	EXPECT_TRUE(button->IsOn());
	EXPECT_EQ(button->GetCurrentLayer(), 3);
}

TEST_F(ButtonTest, AHiddenButtonPlaysNoSoundButStillActivates)
{
	TButton* button = Make("b", TButton::kPush);
	button->SetFlags(button->GetFlags() & ~TWindow::kVisibleFlag);
	// The states are set directly, without pointer events, so that the visible flag alone can
	// explain the silence.
	button->SetState(TButton::kMouseRollover);
	button->SetState(TButton::kMousePressed);
	// The point is relative to the button, and (10, 10) lies inside its 50 x 20 area, so this
	// counts as a click.
	EXPECT_TRUE(button->OnMouseUp(TPoint(10, 10)));
	EXPECT_TRUE(mSounds.mPlayed.empty());
	EXPECT_EQ(Dispatch(), (std::vector<std::string>{"3 b"}));
	EXPECT_EQ(button->GetState(), TButton::kMouseNormal) << "not showing, so it does not stay in rollover";
}

TEST_F(ButtonTest, SoundsFollowTheStateRules)
{
	TButton* button = Make("b", TButton::kPush);
	// Of the five steps from here, the first alone makes a sound. The second changes nothing, and
	// the last enters the normal state, for which Make sets no sound.
	button->SetState(TButton::kMouseRollover);
	button->SetState(TButton::kMouseRollover);
	// Takes both states as arguments, which lets the test present a step out of a click directly.
	button->StateUpdate(TButton::kMouseRollover, TButton::kMouseClicked);
	button->SetState(TButton::kMousePressed);
	button->SetState(TButton::kMouseNormal);
	EXPECT_EQ(mSounds.mPlayed, (std::vector<std::string>{"b:roll.ogg"}))
	    << "only a real change to a state with a sound, never out of a click or into a press";
	button->SetSound(TButton::kMouseRollover, "");
	// A real change from normal to rollover, the same one that played a sound at the start; the
	// count staying at 1 shows the sound is gone.
	button->SetState(TButton::kMouseRollover);
	EXPECT_EQ(mSounds.mPlayed.size(), 1u) << "an empty name removes the sound";
}

// ---- activation ----

TEST_F(ButtonTest, ACloseButtonPostsTheCloseBeforeTheCommandAndThePressAfterIt)
{
	TWidgetStyle style(L);
	style.mBools["close"] = true;
	style.mBools["sendToParent"] = true;
	TButton* button = Make("ok", style);
	size_t queuedAtCommand = 0;
	// Counting the queue inside the command is what proves the order: 1 while the command runs, 2
	// once DoCommand has returned. The lambda refers to locals, so it must not run after this
	// test.
	button->SetCommand(std::make_unique<TFunctionAction>(
	    [&](TButton*) { queuedAtCommand = mManager->GetQueuedMessageCount(); }));
	// The false comes back while the close is still queued; the dialog leaves the stack later, in
	// Dispatch.
	EXPECT_FALSE(button->DoCommand());
	EXPECT_EQ(queuedAtCommand, 1u) << "the close message only";
	EXPECT_EQ(mManager->GetQueuedMessageCount(), 2u);
	EXPECT_EQ(Dispatch(), (std::vector<std::string>{"3 ok"}))
	    << "the close pops the dialog (the modal takes it); the press goes to the window below";
	EXPECT_EQ(mManager->GetModalCount(), 1u);
}

TEST_F(ButtonTest, ACommandThatDetachesTheButtonDropsThePressUnlessSentToParent)
{
	for (bool toParent : {false, true}) {
		SCOPED_TRACE(toParent ? "sendToParent" : "to the button's parent");
		// The first pass pops the dialog, so the second needs a new one. mDialog is replaced too,
		// because Make adopts into it by default.
		if (mManager->GetModalCount() < 2) {
			mDialog = new TModalWindow;
			mManager->PushModal(mDialog);
		}
		TWidgetStyle style(L);
		style.mBools["sendToParent"] = toParent;
		TButton* button = Make("quit", style);
		std::vector<std::string> log;
		button->SetCommand(std::make_unique<TRecordingAction>(&log, true));
		// Starts from the pressed state so that the return to normal below is a real change.
		button->SetState(TButton::kMousePressed);
		EXPECT_FALSE(button->Press()) << "the command closed the dialog";
		// Reads the button after its dialog was popped, so this relies on the pop not destroying
		// the dialog's children at once.
		EXPECT_EQ(button->GetState(), TButton::kMouseNormal);
		std::vector<std::string> expected;
		if (toParent)
			expected.push_back("3 quit");
		std::vector<std::string> got = Dispatch();
		// Compares at position 0 alone, so it drops messages whose text starts with "6 " and
		// leaves the button's own "3 quit" for the check.
		std::erase_if(got, [](std::string const& m) { return m.rfind("6 ", 0) == 0; });
		EXPECT_EQ(got, expected);
	}
}

TEST_F(ButtonTest, EnterAndEscapeRunTheShowingDefaultAndCancelButtons)
{
	TWidgetStyle okStyle(L);
	okStyle.mBools["default"] = true;
	TButton* ok = Make("ok", okStyle);
	TWidgetStyle cancelStyle(L);
	cancelStyle.mBools["cancel"] = true;
	// Replaces the number map and sets "w", so Make keeps this rectangle: x 100 to 150, clear of
	// the default button at 10 to 60.
	cancelStyle.mNumbers = {{"x", 100}, {"y", 10}, {"w", 50}, {"h", 20}};
	Make("cancel", cancelStyle);

	Event(TEvent::kChar, 0, 0, TEvent::kEnter);
	Event(TEvent::kChar, 0, 0, TEvent::kEscape);
	// The buttons were not detached by a command, so the default action is sent too (at
	// once, ahead of the posted presses).
	EXPECT_EQ(Dispatch(), (std::vector<std::string>{"2 ", "3 ok", "2 ", "3 cancel"}));

	// With the default button hidden, Enter still sends the default action; what disappears is the
	// press message.
	ok->SetFlags(ok->GetFlags() & ~TWindow::kVisibleFlag);
	Event(TEvent::kChar, 0, 0, TEvent::kEnter);
	EXPECT_EQ(Dispatch(), (std::vector<std::string>{"2 "})) << "a hidden default button is skipped";
}

TEST_F(ButtonTest, HotkeysPressTheNamedButton)
{
	TButton* toggle = Make("mute", TButton::kToggle);
	mDialog->AddHotkey("ctrl-m", "mute");
	// The key arrives as a capital 'M' and still matches the hotkey written "ctrl-m".
	Event(TEvent::kKeyDown, 0, 0, 'M', TEvent::kControlModifier);
	EXPECT_TRUE(toggle->IsOn());
	// No rollover sound, since the pointer never came near the button.
	EXPECT_EQ(mSounds.mPlayed, (std::vector<std::string>{"mute:press.ogg"}));
	EXPECT_EQ(Dispatch(), (std::vector<std::string>{"3 mute"}));
}

// ---- radio groups ----

TEST_F(ButtonTest, RadioGroupsRunFromTheirBeginGroupSiblingToTheNext)
{
	// A panel of their own gives the radios one parent, since groups are worked out among siblings
	// in adoption order.
	auto* panel = new TWindow;
	mDialog->AdoptChild(panel, true);
	panel->SetWindowSize(400, 100);
	std::vector<TButton*> radios;
	// first, second (begins a group), third, then fourth (begins another group, starts on).
	for (int i = 0; i < 4; ++i) {
		TWidgetStyle style(L);
		// x runs 10, 70, 130, 190, so the 50 wide buttons do not overlap and the last ends at 240,
		// inside the panel.
		style.mNumbers = {{"type", TButton::kRadio}, {"x", 10 + 60 * i}, {"y", 10}, {"w", 50}, {"h", 20}};
		style.mBools["beginGroup"] = i == 1 || i == 3;
		style.mBools["on"] = i == 3;
		radios.push_back(Make(("r" + std::to_string(i)).c_str(), style, panel));
	}
	// One digit per radio, first radio first: "1001" means the first and the fourth are on.
	auto states = [&] {
		std::string s;
		for (TButton* r : radios)
			s += r->IsOn() ? '1' : '0';
		return s;
	};
	EXPECT_EQ(states(), "0001");
	struct {
		int mTurnOn;
		char const* mAfter;
	} const steps[] = {
	    {0, "1001"}, // no flagged sibling precedes the first: nothing turns off
	    {1, "1101"}, // the group of the second and third
	    {2, "1011"}, // the first is in no group and stays on
	    {1, "1101"},
	    {3, "1101"}, // the last group leaves the earlier one alone
	    {0, "1101"},
	};
	// The steps share the same buttons, so each expected string builds on the one before and the
	// rows cannot be reordered. In the third, turning on index 2 leads back to index 1, which
	// begins its group: that one goes off, while 0 and 3 lie outside and stay on, giving "1011".
	for (auto const& step : steps) {
		radios[size_t(step.mTurnOn)]->SetOn(true);
		EXPECT_EQ(states(), step.mAfter) << "turning on " << step.mTurnOn;
	}
}

// ---- click mask ----

TEST_F(ButtonTest, TheClickMaskDecidesByColourAndScalesByTheConfiguredRule)
{
	// Half the size of the 100 x 100 button, so mask and button coordinates differ and the scaling
	// shows.
	auto mask = TTexture::Create(50, 50, false);
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	ASSERT_TRUE(mask->Lock(&pixels, &pitch));
	// Sets the colours just under the limit: 19 in all three channels with full alpha is still
	// off, while 20 in a single channel is on. The pitch counts pixels here, as it indexes an
	// array of colours.
	for (uint32_t y = 0; y < 50; ++y)
		for (uint32_t x = 0; x < 50; ++x)
			pixels[y * pitch + x] = TColor32(19, 19, 19, 255);
	pixels[5 * pitch + 15] = TColor32(20, 0, 0, 0);  // on the button, alpha plays no part
	pixels[20 * pitch + 44] = TColor32(0, 0, 20, 255); // also on
	mask->Unlock();

	TWidgetStyle style(L);
	style.mNumbers = {{"x", 0}, {"y", 0}, {"w", 100}, {"h", 100}};
	TButton* button = Make("masked", style);
	button->SetClickMask(mask);
	// The worked numbers in the cases assume a mask 50 wide, so a different width ends the test
	// here.
	ASSERT_EQ(button->GetMaskWidth(), 50);

	struct {
		char const* mFix;
		// Relative to the button's top-left corner.
		TPoint mPoint;
		bool mOff;
	} const cases[] = {
	    {"", {30, 10}, true},   // without the key 30 x 2 = 60: beyond the mask
	    {"", {22, 10}, false},  // (44, 20): the blue pixel
	    {"", {7, 2}, true},     // (14, 4): dark
	    {"1", {30, 10}, false}, // with it 30 / 2 = 15, 10 / 2 = 5: the red pixel
	    {"1", {31, 11}, false}, // still (15, 5)
	    {"1", {32, 10}, true},  // (16, 5): dark
	    {"", {100, 5}, true},   // outside the button
	    {"", {-1, 5}, true},
	};
	for (auto const& c : cases) {
		// The setting changes while the mask stays in place, so the rule has to be looked up at
		// the time of the test, not when the mask is set.
		TPlatform::SetConfig("fixbuttonmask", c.mFix);
		// An off point drops the button to normal, so each case puts it back in rollover first;
		// otherwise the check for leaving would prove nothing.
		button->SetState(TButton::kMouseRollover);
		bool off = button->ReleaseCapture(c.mPoint);
		EXPECT_EQ(off, c.mOff) << "fix '" << c.mFix << "' at " << c.mPoint.x << "," << c.mPoint.y;
		if (off) {
			EXPECT_EQ(button->GetState(), TButton::kMouseNormal) << "an off point leaves";
		}
	}
	// The configuration outlives this test, so it is put back for those that follow.
	TPlatform::SetConfig("fixbuttonmask", "");

	// A press on a masked-out pixel ends at once in the normal state.
	Event(TEvent::kMouseDown, 60, 60);
	// Under the doubling rule (60, 60) becomes (120, 120), beyond the 50 x 50 mask, so the press
	// does not hold although the point is inside the rectangle.
	EXPECT_EQ(button->GetState(), TButton::kMouseNormal);
	EXPECT_FALSE(mManager->IsMouseListener(button));
	EXPECT_TRUE(Dispatch().empty());
}

TEST_F(ButtonTest, AnEmptyMaskTextureLeavesTheWholeRectangleClickable)
{
	TButton* button = Make("b", TButton::kPush);
	button->SetClickMask(nullptr);
	button->SetClickMask(TTexture::Get("no/such/mask.png", 0));
	EXPECT_EQ(button->GetMaskWidth(), 0);
	// (49, 19) is the last pixel of the 50 x 20 button and x = 50 the first one outside: the right
	// edge is exclusive.
	EXPECT_FALSE(button->ReleaseCapture(TPoint(49, 19)));
	EXPECT_TRUE(button->ReleaseCapture(TPoint(50, 19)));
}

// ---- graphics and labels ----

TEST_F(ButtonTest, GraphicsFillTheLayersAndEmptyEntriesReuseTheLastImage)
{
	// A push button fills three layers and leaves the fourth empty ("000-"). With two names a
	// toggle repeats the second image ("0111"). An empty first name has no earlier image to reuse,
	// so layer 0 stays empty ("-123").
	struct {
		int mKind;
		std::vector<std::string> mNames;
		char const* mLayers; // for each layer, the image index it shows ('-' none)
	} const cases[] = {
	    {TButton::kPush, {"a.png"}, "000-"},
	    {TButton::kToggle, {"a.png", "b.png", "", ""}, "0111"},
	    {TButton::kToggle, {"a.png", "b.png"}, "0111"},
	    {TButton::kRadio, {"", "b.png", "c.png", "d.png"}, "-123"},
	    {7, {"a.png", "b.png", "c.png", "d.png"}, "0123"},
	};
	for (auto const& c : cases) {
		TWidgetStyle style(L);
		style.mNumbers["type"] = c.mKind;
		style.Graphics(c.mNames);
		TButton* button = Make("g", style);
		std::string layers;
		for (int32_t i = 0; i < 4; ++i) {
			auto const& layer = button->GetLayer(i);
			// Takes the image index from the sixth character of the child's name, so it depends on
			// how the button names its images and on a one-digit index.
			layers += layer.empty() ? '-' : layer.front()->GetName()[5];
			EXPECT_LE(layer.size(), 1u);
		}
		EXPECT_EQ(layers, c.mLayers) << "kind " << c.mKind << ", " << c.mNames.size() << " names";
		mDialog->OrphanChild(button);
		delete button;
	}
}

TEST_F(ButtonTest, ALabelMadeAfterInitBelongsToEveryLayer)
{
	TWidgetStyle style(L);
	style.mNumbers["type"] = TButton::kToggle;
	style.Graphics({"a.png", "b.png", "c.png", "d.png"});
	// Built by hand instead of with Make, because the label has to be adopted between Init and
	// PostChildrenInit.
	auto* button = new TButton;
	mDialog->AdoptChild(button, true);
	style.mStrings["name"] = "b";
	button->Init(style);
	// This mode is what puts the label on each layer: a child joins the layer that is current when
	// it is adopted.
	EXPECT_EQ(button->GetCurrentLayer(), TLayeredWindow::kAllLayers);
	auto* label = new TText(false);
	// The label is found by this name, so it must be exactly "label".
	label->SetName("label");
	button->AdoptChild(label, true);
	label->Create("Play", 40, 16, 0, "__DEFAULT", 12, TColor(1, 1, 1, 1));
	button->PostChildrenInit(style);
	EXPECT_EQ(button->GetCurrentLayer(), 0);
	for (int32_t layer : {0, 1, 2, 3}) {
		button->SetCurrentLayer(layer);
		EXPECT_TRUE(label->HasFlag(TWindow::kVisibleFlag)) << layer;
	}
	EXPECT_EQ(button->GetLabel(), str("Play"));
	button->SetLabel("Stop");
	EXPECT_EQ(label->GetText(), str("Stop"));

	TButton* bare = Make("bare", TButton::kPush);
	auto* image = new TImage(true);
	image->SetName("label");
	bare->AdoptChild(image, true);
	EXPECT_EQ(bare->GetLabel(), str("")) << "a window named label that is not a text window";
	// Has no check after it: the call just has to return with an image in the label's place.
	bare->SetLabel("ignored");
}

} // namespace

// ---- the window script's button operations ----

namespace {

class ButtonScriptTest : public WidgetScriptTest {
protected:
	void SetUp() override
	{
		WidgetScriptTest::SetUp();
		// As the platform leaves it at start-up.
		mManager->EnableStringTable(true);
	}

	TButton* Find(char const* name)
	{
		// A missing window and a window of another class both give null; the class check has to
		// come before the static_cast.
		TWindow* window = mManager->GetTopModalWindow()->GetChildWindow(name, -1);
		return window && window->IsKindOf(TButton::ClassId()) ? static_cast<TButton*>(window) : nullptr;
	}
};

TEST_F(ButtonScriptTest, ScriptsReachButtonsByName)
{
	Run("Button{ name = 't', type = kToggle, w = 40, h = 20,"
	    "  Text{ name = 'label', w = 40, h = 20, label = '#Go' } }()"
	    "Button{ name = 'ok', close = true, x = 50, w = 40, h = 20 }()"
	    "Text{ name = 'caption', y = 30, w = 40, h = 20, label = '#Hi' }()");
	TButton* toggle = Find("t");
	TButton* ok = Find("ok");
	ASSERT_NE(toggle, nullptr);
	ASSERT_NE(ok, nullptr);

	// Runs as one script, so the order matters: the toggle state and the label are each read
	// before and after they are set, and the results stay in globals for the checks.
	Run("before = GetButtonToggleState('t') "
	    "SetButtonToggleState('t', true) "
	    "after = GetButtonToggleState('t') "
	    "missing = GetButtonToggleState('nothing') "
	    "label = GetLabel('t') "
	    "SetLabel('t', 'Stop') "
	    "relabelled = GetLabel('t') "
	    "bare = GetLabel('ok') "
	    "SetCommand('t', function() end) "
	    "SetCommand('caption', function() end)");
	EXPECT_EQ(G("before"), "false");
	EXPECT_EQ(G("after"), "true");
	EXPECT_TRUE(toggle->IsOn());
	// An unknown name reads as off and raises no script error.
	EXPECT_EQ(G("missing"), "false");
	// The style said '#Go', so the leading '#' is not part of the label text.
	EXPECT_EQ(G("label"), "Go");
	EXPECT_EQ(G("relabelled"), "Stop");
	EXPECT_EQ(G("bare"), "") << "a button without a label text";
	// The script function arrives wrapped in a command object that the button holds.
	EXPECT_NE(dynamic_cast<TButton::LuaAction*>(toggle->GetCommand()), nullptr);

	// A close button stores its name as the dialog's value.
	EXPECT_FALSE(ok->DoCommand());
	EXPECT_EQ(G("gReturnValue"), "ok");
	// Also covers SetCommand on 'caption', a text window and not a button: it must pass without a
	// debug message.
	EXPECT_TRUE(mDbg.empty()) << mDbg.front();
}

} // namespace
