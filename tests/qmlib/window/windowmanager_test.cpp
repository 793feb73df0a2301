#include "window/screen.h"

#include "qmlib/window/window_testutil.h"
#include "support/logexpect.h"

#include <memory>

namespace {

// A plain window that takes the focus when pressed, like a text edit.
class TFocusWindow : public TLogWindow {
public:
	explicit TFocusWindow(char const* name, TRect rect) : TLogWindow(name, rect)
	{
		mFlags |= kTakesFocusFlag;
	}
};

// The screen, a full-screen game window holding three overlapping siblings A, B and C (C on
// top), and a dialog (pushed on demand) holding a focusable "edit" and a hidden "hidden".
class WindowRoutingTest : public WindowTestBase {
protected:
	void SetUp() override
	{
		WindowTestBase::SetUp();
		mManager->AttachWindowScript(&mScript);
		mScreen = new TScreen;
		mManager->SetScreen(mScreen);
		mGame = new TLogModal("game", TRect(0, 0, 800, 600));
		mA = new TLogWindow("A", TRect(100, 100, 300, 300));
		mB = new TLogWindow("B", TRect(150, 150, 350, 350));
		mC = new TLogWindow("C", TRect(200, 200, 400, 400));
		mGame->AdoptChild(mA, false);
		mGame->AdoptChild(mB, false);
		mGame->AdoptChild(mC, false);
		mManager->PushModal(mGame);

		mDialog = new TLogModal("dialog", TRect(300, 300, 500, 500));
		mEdit = new TFocusWindow("edit", TRect(10, 10, 110, 40));
		mHidden = new TLogWindow("hidden", TRect(10, 50, 110, 80));
		mHidden->SetFlags(0);
		mDialog->AdoptChild(mHidden, false);
		mDialog->AdoptChild(mEdit, false);
		mDialogPushed = false;
		CallLog().clear();
		mScript.mModals.clear();
	}

	void TearDown() override
	{
		if (!mDialogPushed)
			delete mDialog;
		WindowTestBase::TearDown();
	}

	void PushDialog()
	{
		mManager->PushModal(mDialog);
		mDialogPushed = true;
		CallLog().clear();
	}

	TSinkScript mScript;
	TScreen* mScreen = nullptr;
	TLogModal* mGame = nullptr;
	TLogWindow* mA = nullptr;
	TLogWindow* mB = nullptr;
	TLogWindow* mC = nullptr;
	TLogModal* mDialog = nullptr;
	TFocusWindow* mEdit = nullptr;
	TLogWindow* mHidden = nullptr;
	bool mDialogPushed = false;
};

using Log = std::vector<std::string>;

// ---- routing ----

// The instance is the newest manager alive, whatever order managers go in: a manager that
// is gone never becomes the instance again.
TEST(WindowManagerInstanceTest, TheNewestLiveManagerIsTheInstanceInAnyOrderOfDeletion)
{
	TWindowManager* const before = TWindowManager::GetInstance();
	auto a = std::make_unique<TWindowManager>();
	auto b = std::make_unique<TWindowManager>();
	auto c = std::make_unique<TWindowManager>();
	EXPECT_EQ(TWindowManager::GetInstance(), c.get());
	b.reset();
	EXPECT_EQ(TWindowManager::GetInstance(), c.get());
	a.reset();
	c.reset();
	EXPECT_EQ(TWindowManager::GetInstance(), before);
}

TEST_F(WindowRoutingTest, UnhandledPressLooksBeneathBeforeTheParent)
{
	Event(TEvent::kMouseDown, 250, 250);
	EXPECT_EQ(CallLog(), (Log{"C:down(50,50)", "game:focus from game", "B:down(100,100)",
	                          "A:down(150,150)", "game:down(250,250)"}));
	EXPECT_EQ(mManager->GetFocus(), mGame);

	CallLog().clear();
	mB->mHandleMouse = true;
	Event(TEvent::kMouseDown, 250, 250);
	EXPECT_EQ(CallLog(), (Log{"C:down(50,50)", "game:focus from game", "B:down(100,100)"}));
	EXPECT_TRUE(mScript.mMessages.empty()) << "a press posts nothing";
}

TEST_F(WindowRoutingTest, UnhandledMouseUpPostsPressAnyKeyOnce)
{
	Event(TEvent::kMouseUp, 10, 10);
	EXPECT_EQ(mScript.Texts(), (Log{"4 mouse:up"}));

	TPlatform::SetConfig(TPlatform::kOverlayWindowMouseEvents, "1");
	Event(TEvent::kMouseUp, 10, 10);
	EXPECT_EQ(mScript.Texts(), (Log{"4 mouse:up", "4 mouse:up"}))
	    << "with overlay windows the manager posts it instead, still once";
	mC->mHandleMouse = true;
	Event(TEvent::kMouseUp, 250, 250);
	EXPECT_EQ(mScript.mMessages.size(), 2u) << "a handled mouse-up posts nothing";
}

TEST_F(WindowRoutingTest, UnhandledKeyPostsRawKeyAndItsCharacterNothing)
{
	Event(TEvent::kKeyDown, 0, 0, 'A');
	Event(TEvent::kChar, 0, 0, 'a');
	EXPECT_EQ(mScript.Texts(), (Log{"4 raw:A"}));
	EXPECT_EQ(CallLog(), (Log{"game:key A", "game:message 4 raw:A", "game:char a"}));
}

TEST_F(WindowRoutingTest, PressInsideTheDialogMovesTheFocus)
{
	PushDialog();
	EXPECT_EQ(mManager->GetFocus(), mDialog);
	// The edit at 10,10 inside the dialog at 300,300.
	Event(TEvent::kMouseDown, 320, 315);
	EXPECT_EQ(CallLog(), (Log{"edit:down(10,5)", "edit:focus from dialog", "dialog:down(20,15)"}));
	EXPECT_EQ(mManager->GetFocus(), mEdit);

	// The hidden child is not hit: the dialog gets the press and takes the focus back.
	CallLog().clear();
	Event(TEvent::kMouseDown, 320, 355);
	EXPECT_EQ(CallLog(), (Log{"dialog:down(20,55)", "dialog:focus from edit"}));
	EXPECT_EQ(mManager->GetFocus(), mDialog);

	// With a default focus, the dialog hands the focus on.
	CallLog().clear();
	mDialog->SetDefaultFocus(mEdit);
	EXPECT_EQ(mManager->GetFocus(), mEdit);
	EXPECT_EQ(CallLog(), (Log{"edit:focus from dialog"}));
	CallLog().clear();
	Event(TEvent::kMouseDown, 450, 450);
	// The dialog takes the focus from the edit and hands it on to its default focus.
	EXPECT_EQ(CallLog(),
	          (Log{"dialog:down(150,150)", "dialog:focus from edit", "edit:focus from dialog"}));
	EXPECT_EQ(mManager->GetFocus(), mEdit);
}

TEST_F(WindowRoutingTest, PushingADialogWithDefaultFocusFocusesIt)
{
	mDialog->SetDefaultFocus(mEdit);
	PushDialog();
	EXPECT_EQ(mManager->GetFocus(), mEdit);
	EXPECT_EQ(mDialog->GetParent(), mGame);
	EXPECT_TRUE(mGame->GetClock().IsPaused());
	EXPECT_FALSE(mDialog->GetClock().IsPaused());
	ASSERT_EQ(mScript.mModals.size(), 1u);
	EXPECT_EQ(mScript.mModals[0], mDialog);
	// Keys go to the focus window and bubble to the dialog, whose unhandled key message
	// starts at the focus again and reaches the default focus on its way to the script.
	Event(TEvent::kKeyDown, 0, 0, 'Q');
	EXPECT_EQ(CallLog(), (Log{"edit:key Q", "dialog:key Q", "edit:message 4 raw:Q",
	                          "dialog:message 4 raw:Q", "edit:message 4 raw:Q"}));
}

TEST_F(WindowRoutingTest, ListenersGetEveryMouseEventAndLeaveWhenOutside)
{
	mA->mHandleMouse = true;
	mB->mHandleMouse = true;
	mManager->AddMouseListener(mA);
	mManager->AddMouseListener(mB); // newest first
	mManager->AddMouseListener(mB);
	Event(TEvent::kMouseMove, 160, 160);
	EXPECT_EQ(CallLog(), (Log{"B:move(10,10)", "A:move(60,60)"}));

	CallLog().clear();
	Event(TEvent::kMouseMove, 10, 10);
	EXPECT_EQ(CallLog(), (Log{"B:leave", "B:move(-140,-140)", "A:leave", "A:move(-90,-90)"}));
	EXPECT_TRUE(mManager->IsMouseListener(mB)) << "listeners stay listeners";

	// A listener that removes itself when left gets nothing more; the walk goes on.
	CallLog().clear();
	mB->mOnLeave = [this] { mManager->RemoveMouseListener(mB); };
	Event(TEvent::kMouseMove, 10, 10);
	EXPECT_EQ(CallLog(), (Log{"B:leave", "A:leave", "A:move(-90,-90)"}));

	// The mouse leaving the window: every listener hears it.
	CallLog().clear();
	Event(TEvent::kMouseLeave);
	EXPECT_EQ(CallLog(), (Log{"A:leave"}));
}

TEST_F(WindowRoutingTest, ListenerThatRemovesTheNextOneDuringDelivery)
{
	mManager->AddMouseListener(mA);
	mManager->AddMouseListener(mC);
	mManager->AddMouseListener(mB); // order B, C, A
	mA->mHandleMouse = true;
	mB->mOnMouse = [this] {
		mManager->RemoveMouseListener(mC);
		mManager->RemoveMouseListener(mB);
		return true;
	};
	Event(TEvent::kMouseMove, 250, 250);
	// C was removed while B had it as its next: the walk stops safely.
	EXPECT_EQ(CallLog(), (Log{"B:move(100,100)"}));
	CallLog().clear();
	Event(TEvent::kMouseMove, 250, 250);
	EXPECT_EQ(CallLog(), (Log{"A:move(150,150)"}));
}

TEST_F(WindowRoutingTest, PushDuringListenerDeliveryToldTheListenersTheyWereLeft)
{
	mManager->AddMouseListener(mA);
	mManager->AddMouseListener(mB);
	mB->mOnMouse = [this] {
		mManager->PushModal(mDialog);
		mDialogPushed = true;
		return true;
	};
	Event(TEvent::kMouseDown, 250, 250);
	// The push emptied the list and told each listener the mouse left; A got no press.
	// The press still focuses B's modal window (the game) once B has answered.
	EXPECT_EQ(CallLog(), (Log{"B:down(100,100)", "B:leave", "A:leave", "dialog:focus from game",
	                          "game:focus from dialog"}));
	EXPECT_FALSE(mManager->IsMouseListener(mA));
	EXPECT_EQ(mManager->GetTopModalWindow(), mDialog);
}

// ---- hotkeys, Enter and Escape ----

TEST(ModalWindowKeys, NormalizeKeyString)
{
	struct TCase {
		char const* in;
		char const* out;
	};
	TCase const cases[] = {
		{"Ctrl-Shift-s", "shift-ctrl-S"}, {"shift-control-S", "shift-ctrl-S"},
		{"@x", "@X"},                     {"q", "Q"},
		{"alt-ctrl-shift-1", "shift-ctrl-alt-1"}, {"", ""},
		{"@", "@"},                       {"Alt-F", "alt-F"},
	};
	for (TCase const& c : cases)
		EXPECT_EQ(TModalWindow::NormalizeKeyString(c.in), str(c.out)) << c.in;
}

TEST_F(WindowRoutingTest, HotkeyPressesItsButtonAndSwallowsTheCharacter)
{
	auto& dbg = CaptureDbg();
	TExpectLogErrors notFound("ERROR: Hot key button not found", 6);
	PushDialog();
	mDialog->AddHotkey("Ctrl-s", "save");
	mDialog->AddHotkey("@x", "exit");
	mDialog->AddHotkey("", "nothing");
	EXPECT_EQ(mDialog->GetHotkeys().size(), 2u) << "an empty key names no key";

	Event(TEvent::kKeyDown, 0, 0, 'S', TEvent::kControlModifier);
	EXPECT_TRUE(gIgnoreNextChar);
	Event(TEvent::kChar, 0, 0, 'S' - '@'); // the control character of the same press
	EXPECT_FALSE(gIgnoreNextChar);
	// No window named save is a button: the press is logged as not found.
	EXPECT_EQ(dbg, (Log{"ERROR: Hot key button not found. Button:'save'"}));
	EXPECT_EQ(CallLog(), (Log{"dialog:key S"})) << "the character reached no window";

	for (int32_t modifiers : {0, 1, 2, 4, 7}) {
		dbg.clear();
		Event(TEvent::kKeyDown, 0, 0, 'X', modifiers);
		EXPECT_EQ(dbg, (Log{"ERROR: Hot key button not found. Button:'exit'"})) << modifiers;
	}
	gIgnoreNextChar = false;

	// Plain S is no hotkey; removing ctrl-s makes Control-S none either.
	dbg.clear();
	mDialog->AddHotkey("ctrl-s", "");
	Event(TEvent::kKeyDown, 0, 0, 'S', TEvent::kControlModifier);
	EXPECT_TRUE(dbg.empty());
	EXPECT_EQ(mScript.Texts(), (Log{"4 raw:S"}));
}

TEST_F(WindowRoutingTest, EnterAndEscapeWithoutButtonsSendDefaultActionToTheFocus)
{
	PushDialog();
	Event(TEvent::kMouseDown, 320, 315); // focus the edit
	CallLog().clear();
	Event(TEvent::kChar, 0, 0, TEvent::kEnter);
	Event(TEvent::kChar, 0, 0, TEvent::kEscape);
	Event(TEvent::kChar, 0, 0, 'z');
	EXPECT_EQ(mScript.Texts(), (Log{"2 ", "2 "}));
	EXPECT_EQ(CallLog(), (Log{"edit:char \r", "dialog:char \r", "edit:message 2 ",
	                          "dialog:message 2 ", "edit:char \x1b", "dialog:char \x1b",
	                          "edit:message 2 ", "dialog:message 2 ", "edit:char z",
	                          "dialog:char z"}));
}

// ---- messages ----

TEST_F(WindowRoutingTest, MessagesAreDispatchedInOrderAndLateOnesInTheSameCall)
{
	mScript.mOnMessage = [this](TMessage* m) {
		if (m->GetName() == str("second"))
			mManager->PostWindowMessage(new TMessage(TMessage::kGeneric, "fourth"));
	};
	mManager->PostWindowMessage(new TMessage(TMessage::kGeneric, "first"));
	mManager->PostWindowMessage(new TMessage(TMessage::kGeneric, "second"));
	mManager->PostWindowMessage(new TMessage(TMessage::kUserMessageBase, "third"));
	mManager->DispatchMessages();
	EXPECT_EQ(mScript.Texts(), (Log{"0 first", "0 second", "1000 third", "0 fourth"}));
	EXPECT_EQ(mManager->GetQueuedMessageCount(), 0u);
	// Each went to the focus window (the game) first.
	EXPECT_EQ(CallLog().front(), "game:message 0 first");
}

TEST_F(WindowRoutingTest, MessagesBubbleToTheFirstModalWindowThenItsDefaultFocusThenTheScript)
{
	PushDialog();
	auto* deep = new TLogWindow("deep", TRect(0, 0, 5, 5));
	mEdit->AdoptChild(deep, false);
	mDialog->SetDefaultFocus(mHidden);
	CallLog().clear();
	mManager->PostWindowMessage(new TMessage(TMessage::kButtonPress, "deep", deep));
	Event(TEvent::kIdle);
	EXPECT_EQ(CallLog(), (Log{"deep:message 3 deep", "edit:message 3 deep", "dialog:message 3 deep",
	                          "hidden:message 3 deep"}));
	EXPECT_EQ(mScript.Texts(), (Log{"3 deep"})) << "reaches the script once";

	// A window that takes it ends the walk; the message is deleted.
	CallLog().clear();
	mEdit->mTakeMessages = true;
	mManager->PostWindowMessage(new TMessage(TMessage::kButtonPress, "again", deep));
	mManager->DispatchMessages();
	EXPECT_EQ(CallLog(), (Log{"deep:message 3 again", "edit:message 3 again"}));
	EXPECT_EQ(mScript.mMessages.size(), 1u);

	// A script that does not take it: the manager deletes it (checked by the sanitizers).
	mEdit->mTakeMessages = false;
	mScript.mTake = false;
	mManager->PostWindowMessage(new TMessage(TMessage::kButtonPress, "dropped", deep));
	mManager->DispatchMessages();
	EXPECT_EQ(mScript.mMessages.size(), 1u);
}

TEST_F(WindowRoutingTest, CloseMessageWithoutTargetPopsTheDialogFromTheFocusedEdit)
{
	PushDialog();
	Event(TEvent::kMouseDown, 320, 315);
	ASSERT_EQ(mManager->GetFocus(), mEdit);
	str id = mDialog->GetIdText();
	mManager->PostWindowMessage(new TMessage(TMessage::kCloseWindow, id));
	mManager->DispatchMessages();
	EXPECT_EQ(mManager->GetTopModalWindow(), mGame);
	EXPECT_EQ(mManager->GetFocus(), mGame);
	EXPECT_TRUE(mScript.mMessages.empty()) << "the dialog handled it";
	Event(TEvent::kIdle); // deletes the dialog, which posts that it closed
	EXPECT_EQ(mScript.Texts(), (Log{"6 " + std::string(id.c_str())}));

	// An empty name is handled without popping anything.
	mManager->PostWindowMessage(new TMessage(TMessage::kCloseWindow, ""));
	mManager->DispatchMessages();
	EXPECT_EQ(mManager->GetModalCount(), 2u);
	EXPECT_EQ(mScript.mMessages.size(), 1u);
}

TEST_F(WindowRoutingTest, MessageForADestroyedTargetTakesTheDefaultRoute)
{
	mManager->PostWindowMessage(new TMessage(TMessage::kGeneric, "orphan", mC));
	mGame->OrphanChild(mC);
	mManager->SafeDestroyWindow(mC);
	Event(TEvent::kIdle);
	EXPECT_EQ(CallLog(), (Log{"game:message 0 orphan"}));
	EXPECT_EQ(mScript.Texts(), (Log{"0 orphan"}));
}

TEST_F(WindowRoutingTest, QuitNowEndsTheProgram)
{
	mManager->PostWindowMessage(new TMessage(TMessage::kQuitNow, "", mA));
	mManager->DispatchMessages();
	EXPECT_TRUE(mPlatform->GetPlatformData()->mQuit);
	EXPECT_TRUE(CallLog().empty());
	EXPECT_TRUE(mScript.mMessages.empty());
	TEvent event;
	mPlatform->GetEvent(&event);
	EXPECT_EQ(event.mType, TEvent::kQuit);
}

// ---- the stack ----

TEST_F(WindowRoutingTest, PopModalByIdPopsEverythingAboveAndRestartsTheClock)
{
	PushDialog();
	auto* top = new TLogModal("top", TRect(0, 0, 10, 10));
	mManager->PushModal(top);
	auto* grandchild = new TLogWindow("grandchild");
	mEdit->AdoptChild(grandchild, false);
	EXPECT_TRUE(mGame->GetClock().IsPaused());
	CallLog().clear();
	mScript.mModals.clear();

	mManager->PopModal(mDialog->GetIdText());
	EXPECT_EQ(mManager->GetTopModalWindow(), mGame);
	EXPECT_FALSE(mGame->GetClock().IsPaused());
	EXPECT_EQ(mManager->GetFocus(), mGame);
	EXPECT_EQ(mScript.mModals, (std::vector<TModalWindow*>{mDialog, mGame}));
	// Descendants, children first; the popped windows themselves are not told.
	EXPECT_EQ(CallLog(), (Log{"dialog:focus from top", "game:focus from dialog",
	                          "grandchild:popped", "edit:popped", "hidden:popped"}));

	// Names that match nothing change nothing.
	mManager->PopModal("nothing");
	EXPECT_EQ(mManager->GetModalCount(), 2u);
	Event(TEvent::kIdle);
	EXPECT_EQ(mManager->GetDestroyCount(), 0u);
	mManager->PopModal("game");
	EXPECT_EQ(mManager->GetTopModalWindow(), mScreen);
}

TEST_F(WindowRoutingTest, PushedWindowWithoutWidthTakesTheSizeBelow)
{
	auto* empty = new TModalWindow;
	mManager->PushModal(empty);
	EXPECT_EQ(empty->GetWindowWidth(), 800);
	EXPECT_EQ(empty->GetWindowHeight(), 600);
	EXPECT_EQ(mScreen->GetWindowWidth(), 800) << "the screen takes the viewport's size";
}

TEST_F(WindowRoutingTest, CloseRequestReachesTheScriptAndActivationDoesNothingElse)
{
	Event(TEvent::kCloseRequested);
	EXPECT_EQ(mScript.mCloseRequests, 1);
	mGame->OrphanChild(mA);
	mManager->SafeDestroyWindow(mA);
	Event(TEvent::kActivate, 0, 0, 1);
	EXPECT_EQ(mManager->GetDestroyCount(), 0u);
	EXPECT_TRUE(CallLog().empty());
}

// ---- deferred destruction ----

TEST_F(WindowRoutingTest, HandlerThatPopsItsOwnDialogKeepsItUntilTheNextEvent)
{
	PushDialog();
	mEdit->mOnMouse = [this] {
		mManager->PopModal(mDialog->GetIdText());
		// Everything is still alive here and may be touched.
		mEdit->SetWindowPos(11, 11);
		mDialog->SetName("closing");
		return false; // let it bubble on into the popped dialog
	};
	Event(TEvent::kMouseUp, 320, 315);
	EXPECT_EQ(mManager->GetTopModalWindow(), mGame);
	EXPECT_EQ(mManager->GetDestroyCount(), 1u);
	EXPECT_EQ(CallLog(), (Log{"edit:up(10,5)", "game:focus from dialog", "edit:popped",
	                          "hidden:popped", "closing:up(21,16)", "game:message 4 mouse:up"}));
	str id = mDialog->GetIdText();
	Event(TEvent::kIdle);
	EXPECT_EQ(mManager->GetDestroyCount(), 0u);
	EXPECT_EQ(mScript.Texts(), (Log{"4 mouse:up", "6 " + std::string(id.c_str())}));
}

TEST_F(WindowRoutingTest, NestedEventsDoNotDeleteWindowsTheOuterHandlerHolds)
{
	mC->mOnMouse = [this] {
		mGame->OrphanChild(mC);
		mManager->SafeDestroyWindow(mC);
		Event(TEvent::kMouseMove, 700, 700);
		mC->SetName("still here");
		return true;
	};
	Event(TEvent::kMouseDown, 250, 250);
	EXPECT_EQ(mManager->GetDestroyCount(), 1u);
	EXPECT_EQ(CallLog().back(), "game:move(700,700)");
	Event(TEvent::kIdle);
	EXPECT_EQ(mManager->GetDestroyCount(), 0u);
}

TEST_F(WindowRoutingTest, WindowsOnTheStackOrHeldByTheScriptAreNotDestroyed)
{
	auto& dbg = CaptureDbg();
	PushDialog();
	mManager->SafeDestroyWindow(mDialog);
	mManager->SafeDestroyWindow(mGame);
	EXPECT_EQ(dbg.size(), 2u);
	EXPECT_EQ(mManager->GetDestroyCount(), 0u);

	// Destroying the game's children leaves the pushed dialog alone.
	mGame->DestroyAllChildren();
	EXPECT_EQ(mGame->GetChildren().size(), 1u);
	EXPECT_EQ(mGame->GetChildren().front(), mDialog);
	EXPECT_EQ(mManager->GetDestroyCount(), 3u);

	mScript.mHeld = mEdit;
	mDialog->OrphanChild(mEdit);
	mManager->SafeDestroyWindow(mEdit);
	EXPECT_EQ(dbg.size(), 3u);
	EXPECT_EQ(mManager->GetDestroyCount(), 3u);
	mScript.mHeld = nullptr;
	mManager->SafeDestroyWindow(mEdit);
	mManager->SafeDestroyWindow(mEdit);
	EXPECT_EQ(mManager->GetDestroyCount(), 4u) << "handed over once";
	Event(TEvent::kIdle);
	EXPECT_EQ(mManager->GetDestroyCount(), 0u);
}

TEST_F(WindowRoutingTest, DestroyedWindowsAreForgottenAsFocusListenerAndDefaultFocus)
{
	PushDialog();
	mDialog->SetDefaultFocus(mEdit);
	mManager->AddMouseListener(mEdit);
	ASSERT_EQ(mManager->GetFocus(), mEdit);
	mDialog->OrphanChild(mEdit);
	mManager->SafeDestroyWindow(mEdit);
	EXPECT_FALSE(mManager->IsMouseListener(mEdit));
	Event(TEvent::kIdle);
	EXPECT_EQ(mDialog->GetDefaultFocus(), nullptr);
	EXPECT_EQ(mManager->GetFocus(), nullptr);
	CallLog().clear();
	Event(TEvent::kKeyDown, 0, 0, 'K'); // falls back to the top
	ASSERT_FALSE(CallLog().empty());
	EXPECT_EQ(CallLog().front(), "dialog:key K");
}

} // namespace
