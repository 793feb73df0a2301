/*
 * Drives a window script and a window manager together from Lua text and checks what comes out in
 * globals, windows, messages and log lines. The fixture builds an 800 by 600 screen and a fresh
 * script for each test; Lua goes in through Run, and results come back as text through G. Lua text
 * that returns a function starts it as a coroutine, which runs until it waits; a delivered
 * message, elapsed time or a close request then resumes it. Tests bring these about with
 * OnMessage, DispatchMessages, Turn and Event. Log lines gather in mDbg, so an empty mDbg at the
 * end of a test means that nothing was logged.
 */
#include "qmlib/script/script_testutil.h"
#include "qmlib/window/window_testutil.h"

#include "files/file.h"
#include "script/luabind.h"
#include "script/luafunction.h"
#include "window/screen.h"
#include "script/scriptlimits.h"
#include "script/windowscript.h"

#include <gmock/gmock.h>
#include <lua.hpp>

#include <list>
#include <string>
#include "support/logexpect.h"

using ::testing::Contains;
using ::testing::HasSubstr;

namespace {

// Borrowed pointer, set by SetUp and cleared by TearDown. Lua creates the buttons by class id, so
// a test cannot hand them the script directly.
TWindowScript* gScript = nullptr;

// The smallest close button the dialogs need: a press on it stores its name as the dialog's
// value and asks its modal window to close, as a close button does.
class TCloseButton : public TWindow {
	QM_CREATABLE_CLASS(TCloseButton, TWindow)

public:
	bool OnMouseDown(TPoint const&) override { return true; }
	bool OnMouseUp(TPoint const&) override
	{
		TModalWindow* modal = FindParentModal();
		// Without a modal parent or a script the release still counts as handled, but nothing is
		// stored or posted.
		if (!modal || !gScript)
			return true;
		// The value has to be stored before the close is posted, because the waiting DoModal reads
		// it once the window has closed.
		gScript->SetGlobalString("gReturnValue", GetName());
		// The message names the modal by its id text, not its name: two dialogs opened from one
		// file share a name but not an id.
		TWindowManager::GetInstance()->PostWindowMessage(
		    new TMessage(TMessage::kCloseWindow, modal->GetIdText()));
		return true;
	}
};

// Goes up once per destroyed TCountedWindowMessage. SetUp resets it, so a test can compare it with
// exact numbers.
int gDeletedMessages = 0;

// Makes the deletion of a message visible, so a test can tell a leak (count too low) from a double
// delete (count too high).
class TCountedWindowMessage : public TMessage {
public:
	TCountedWindowMessage(int32_t type, char const* name) : TMessage(type, name) {}
	~TCountedWindowMessage() override { ++gDeletedMessages; }
};

class WindowScriptTest : public WindowTestBase {
protected:
	void SetUp() override
	{
		// The base comes first, as the lines below already use mManager.
		WindowTestBase::SetUp();
		gDeletedMessages = 0;
		mScreen = new TScreen;
		mScreen->SetWindowSize(800, 600);
		mManager->SetScreen(mScreen);
		// The fixture does not delete the script. It goes when the platform's task list is
		// destroyed, as the collection test below shows.
		mScript = new TWindowScript(nullptr);
		gScript = mScript;
		mManager->AttachWindowScript(mScript);
		L = mScript->GetState();
		CaptureDbg();
	}

	void TearDown() override
	{
		mFiles.Clear();
		// Cleared before the base tears down, so that no button can reach a script that is going
		// away.
		gScript = nullptr;
		WindowTestBase::TearDown();
	}

	// Reports no error itself: a failure shows in mDbg or in a global that was not set. While a
	// coroutine is suspended, the text is handed to it instead of being run beside it.
	void Run(char const* lua) { mScript->DoLuaString(lua); }

	// An unset global reads as "nil", while a table or function reads as an empty string. Tests
	// use that difference to tell "exists" from "missing".
	std::string G(char const* name) { return LuaGlobalText(L, name); }

	void AddFile(std::string const& name, std::string const& text) { mFiles.Add(name, text); }

	// One turn of the program's loop: the platform's idle round (which runs the script's
	// task), then the window stack.
	void Turn()
	{
		// The clock moves first, so a wait that falls due within these 16 ms already ends in this
		// turn.
		mTimeSource.AdvanceMs(16);
		TEvent event{};
		mPlatform->GetEvent(&event);
		mManager->HandleEvent(&event);
	}

	TScreen* mScreen = nullptr;
	TWindowScript* mScript = nullptr;
	// Borrowed from mScript and valid only as long as the script lives.
	lua_State* L = nullptr;
	TTestMemoryFiles mFiles;
};

// ---- set-up ----

TEST_F(WindowScriptTest, RegistersItsGlobalsAndRunsTheLibrary)
{
	// This loop checks only that the names exist; G gives "nil" for an unset global.
	for (char const* name :
	     {"PostCreate", "GetLabel", "_RegisterHotkey", "SetLabel", "TagHotKey", "_SetBitmap", "SetPosition",
	      "SetCommand", "StripKeyFromLabel", "SetWindowName", "FillRect", "GetTimer", "GetConfig", "IsEnabled",
	      "DoSelectLayer", "EnableWindow", "GetButtonToggleState", "SetButtonToggleState", "PopWindow",
	      "RealSetFocus", "StringToClipboard", "UpdateWindow", "PushModal", "ClearModalChildren",
	      "GetWindowDepth", "DoPopModal", "HandleGetMessage", "GenericCreate", "CreateNamedMessage",
	      "CreateCloseMessage", "PostMessage", "PostMessageToParent", "_GetString", "StartMovie",
	      "IsMoviePlaying", "StopMovie", "ImageLoaded", "DestroyWindow", "DoFitToChildren", "SetTopModalOnly",
	      "Window", "Button", "Text", "Bitmap", "Slider", "TextEdit", "XSellWindow", "DoModal", "WaitForMessage"})
		EXPECT_NE(G(name), "nil") << name;
	EXPECT_EQ(G("kSliderPageDown"), "12");
	EXPECT_EQ(G("kModalClosed"), "6");
	EXPECT_EQ(G("kUserMessageBase"), "1000");
	// The two texts are joined, not added: "5" and "4" give "54".
	EXPECT_EQ(G("kPushButtonAlignment") + G("kRadioButtonAlignment"), "54");
	EXPECT_EQ(G("LUA_PATH"), "?;../?;../../?");
	EXPECT_EQ(G("gCurID"), "100");
	EXPECT_EQ(G("kEncryptionKey"), "encryptionkey");
	EXPECT_EQ(mScript->GetWaitState(), 1);
	EXPECT_TRUE(mScript->IsPaused());
	EXPECT_TRUE(mDbg.empty());
	// Set-up must leave the Lua stack balanced, since tests push onto it and count from zero.
	EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(WindowScriptTest, BindingsNeverRaiseErrors)
{
	// Unpacking from 1 to 4 passes four values whatever the set holds: the empty one gives four
	// nils, the second three tables and a nil, the third a function, a NaN and two numbers far
	// outside the integer range. pcall turns an error into text, so one run lists every binding
	// that raised one.
	Run("failures = '' "
	    "for _, name in ipairs({'PostCreate', 'GetLabel', '_RegisterHotkey', 'SetLabel', 'TagHotKey', "
	    "'_SetBitmap', 'SetPosition', 'SetCommand', 'StripKeyFromLabel', 'SetWindowName', 'FillRect', "
	    "'GetTimer', 'GetConfig', 'IsEnabled', 'DoSelectLayer', 'EnableWindow', 'GetButtonToggleState', "
	    "'SetButtonToggleState', 'PopWindow', 'RealSetFocus', 'StringToClipboard', 'UpdateWindow', "
	    "'GetWindowDepth', 'DoPopModal', 'GenericCreate', 'CreateNamedMessage', 'CreateCloseMessage', "
	    "'PostMessage', 'PostMessageToParent', '_GetString', 'StartMovie', 'IsMoviePlaying', 'StopMovie', "
	    "'ImageLoaded', 'DestroyWindow', 'DoFitToChildren', 'SetTopModalOnly'}) do "
	    "  for _, args in ipairs({{}, {{}, {}, {}}, {print, 0/0, -1e300, 1e300}}) do "
	    "    local ok, why = pcall(_G[name], table.unpack(args, 1, 4)) "
	    "    if not ok then failures = failures .. name .. ': ' .. tostring(why) .. '; ' end "
	    "  end "
	    "end");
	EXPECT_EQ(G("failures"), "");
	// Delivers whatever the posting functions queued, so that messages built from odd arguments go
	// through dispatch as well.
	mManager->DispatchMessages();
}

// ---- creating windows ----

TEST_F(WindowScriptTest, ConstructorsMakeChildrenThatCreateWindowsLater)
{
	// A constructor returns a function and creates nothing yet. The window, with its children,
	// appears when that function is called.
	Run("made = Window{name = 'outer', x = 5, y = 6, w = 100, h = 50, "
	    "  Window{name = 'inner', w = 10, h = 20}}");
	EXPECT_EQ(G("made").size(), 0u) << "a function";
	lua_getglobal(L, "made");
	EXPECT_TRUE(lua_isfunction(L, -1));
	lua_pop(L, 1);
	EXPECT_EQ(mScreen->GetChildWindow("outer", -1), nullptr);

	Run("made()");
	TWindow* outer = mScreen->GetChildWindow("outer", 1);
	ASSERT_NE(outer, nullptr);
	// The rectangle holds edges, not sizes: x 5 plus width 100 gives the right edge 105, and y 6
	// plus height 50 gives the bottom edge 56.
	EXPECT_EQ(outer->GetRect(), TRect(5, 6, 105, 56));
	TWindow* inner = outer->GetChildWindow("inner", 1);
	ASSERT_NE(inner, nullptr);
	EXPECT_EQ(inner->GetParent(), outer);
	EXPECT_EQ(G("gDialogWidth") + "x" + G("gDialogHeight"), "10x20") << "the window made last";
	EXPECT_EQ(mScript->GetCurrentParent(), mScreen) << "PopWindow restored the parent";
	EXPECT_TRUE(mDbg.empty());
}

TEST_F(WindowScriptTest, UnknownTypesCreateNothing)
{
	// One call names an unregistered type, the other has no type at all. Neither may create a
	// window or change the current parent.
	Run("GenericCreate({typename = 'Nope', name = 'x'}) GenericCreate({name = 'y'})");
	EXPECT_EQ(mScreen->GetChildWindow("x", -1), nullptr);
	EXPECT_EQ(mScreen->GetChildWindow("y", -1), nullptr);
	EXPECT_EQ(mScript->GetCurrentParent(), mScreen);
	// More pops than pushes: the screen must remain as parent, or later windows would have nowhere
	// to go.
	Run("PopWindow() PopWindow()");
	EXPECT_EQ(mScript->GetCurrentParent(), mScreen) << "the last entry stays";
	EXPECT_TRUE(mDbg.empty());
}

TEST_F(WindowScriptTest, StylesReachWindowsThroughTheDefaultStyle)
{
	// The window gives no size of its own, so its width of 33 can only come from the style set
	// before it in the dialog.
	Run("MakeDialog{ SetStyle({w = 33, h = 44}), Window{name = 'styled'} }");
	TWindow* styled = mScreen->GetChildWindow("styled", 1);
	ASSERT_NE(styled, nullptr);
	EXPECT_EQ(styled->GetWindowWidth(), 33);
	// Empty text means that the global is still a table; a lost style would read "nil". The
	// missing w below shows that the dialog's style did not outlive the dialog.
	EXPECT_EQ(G("gCurrentDefaultStyle"), "") << "restored to a table after the dialog";
	Run("sizeAfter = gCurrentDefaultStyle.w");
	EXPECT_EQ(G("sizeAfter"), "nil");
}

TEST_F(WindowScriptTest, WindowOperationsByName)
{
	// The box is 40 wide and high on an 800 by 600 screen. Centring gives x = (800 - 40) / 2 =
	// 380, and kMax - 40 gives y = 560, so the bottom edge meets the screen's at 600. A name that
	// matches no window yields false or an explaining text, not an error.
	Run("Window{name = 'box', x = 10, y = 10, w = 40, h = 40}() "
	    "shown = EnableWindow('box', false) missing = EnableWindow('nothing', true) "
	    "label = GetLabel('box') nolabel = GetLabel('nothing') "
	    "SetPosition('box', kCenter, kMax - 40) depth = GetWindowDepth()");
	TWindow* box = mScreen->GetChildWindow("box", 1);
	ASSERT_NE(box, nullptr);
	EXPECT_EQ(G("shown"), "true");
	EXPECT_EQ(G("missing"), "false");
	EXPECT_FALSE(box->HasFlag(TWindow::kVisibleFlag));
	EXPECT_EQ(G("label"), "box_is_not_a_TText_window_or_TButton");
	EXPECT_EQ(G("nolabel"), "nothing_is_not_found");
	EXPECT_EQ(box->GetRect(), TRect(380, 560, 420, 600));
	EXPECT_EQ(G("depth"), "1");

	// After PushModal, new windows go into the pushed modal. The close message made here carries
	// the top modal's id as its name.
	Run("id = PushModal('second') depth = GetWindowDepth() "
	    "Window{name = 'gone', w = 5, h = 5}() DestroyWindow('gone') close = CreateCloseMessage()");
	TModalWindow* second = mManager->GetTopModalWindow();
	EXPECT_EQ(G("id"), std::string(second->GetIdText().c_str()));
	EXPECT_EQ(second->GetName(), str("second"));
	EXPECT_EQ(G("depth"), "2");
	EXPECT_EQ(second->GetChildWindow("gone", 1), nullptr);
	Run("closeType, closeName = close.type, close.name");
	EXPECT_EQ(G("closeType"), "1");
	EXPECT_EQ(G("closeName"), G("id"));
	Run("DoPopModal(id)");
	EXPECT_EQ(mManager->GetTopModalWindow(), mScreen);
	// Popping the modal must also give the script its former parent back; otherwise the next
	// window would be created in a modal that is gone.
	EXPECT_EQ(mScript->GetCurrentParent(), mScreen);
}

// ---- messages and the wait ----

TEST_F(WindowScriptTest, HandleGetMessageClampsItsDelay)
{
	// Eleven waits in a row, the first ten matching the expected table in order. NaN and negative
	// delays become 0, and those above the limit become the limit. 2^31 - 2 comes out as kMax - 1,
	// so it passes unchanged and the limit itself is 2^31 - 1. The string '7' is not converted and
	// counts as 0, and 12.9 loses its fraction.
	Run("return function() HandleGetMessage(0/0) HandleGetMessage(-5) HandleGetMessage(-math.huge) "
	    "HandleGetMessage(1e12) HandleGetMessage(math.huge) HandleGetMessage(2^31) "
	    "HandleGetMessage(2^31 - 1) HandleGetMessage(2^31 - 2) "
	    "HandleGetMessage('7') HandleGetMessage(12.9) HandleGetMessage() end");
	uint32_t const kMax = TWindowScript::kMaxWaitMs;
	uint32_t const expected[] = {0, 0, 0, kMax, kMax, kMax, kMax, kMax - 1, 0, 12};
	for (uint32_t interval : expected) {
		ASSERT_TRUE(mScript->CoroutineActive());
		EXPECT_EQ(mScript->GetWaitState(), TWindowScript::kWaitingForMessage);
		EXPECT_FALSE(mScript->IsPaused());
		EXPECT_EQ(mScript->GetInterval(), interval);
		// Ends the present wait and lets the coroutine run to its next one, whose delay the
		// following pass checks. A result of 0 is Lua's success status.
		EXPECT_EQ(mScript->Resume(0), 0);
	}
	EXPECT_TRUE(mScript->IsPaused()) << "no argument: only a delivery wakes it";
	EXPECT_EQ(mScript->Resume(0), 0);
	EXPECT_FALSE(mScript->CoroutineActive());
	// With no coroutine to suspend, the call logs a line instead of yielding.
	Run("HandleGetMessage()");
	EXPECT_THAT(mDbg, Contains("HandleGetMessage: called outside the window script's coroutine"));
}

TEST_F(WindowScriptTest, AVeryLongWaitIsNotDueNow)
{
	// Delays that a plain cut to 32 bits would ruin: 2^32 would become 0 and be due at once, and
	// 2^32 - 1 would become -1 as a signed number.
	for (char const* delay : {"math.huge", "1e300", "2^31", "2^32", "2^32 - 1", "1e12"}) {
		SCOPED_TRACE(delay);
		// Each case starts at the same time, so that the clock never nears its end.
		mTimeSource.SetMicroseconds(1000000);
		Run((std::string("woke = nil return function() WaitForMessage(") + delay + ") woke = true end").c_str());
		ASSERT_TRUE(mScript->CoroutineActive());
		// A negative time goes with a wait that is not yet due, as the next turn confirms.
		EXPECT_LT(mScript->GetTimeUntilReady(), 0);
		Turn();
		EXPECT_EQ(G("woke"), "nil");
		// The longest wait there is, less a turn.
		mTimeSource.AdvanceMs(TWindowScript::kMaxWaitMs - 100);
		// By the end of this turn 16 + (kMax - 100) + 16 ms have passed, which is 68 ms short of
		// the limit. The next 100 ms and one more turn bring it to 48 ms past, and the wait ends.
		Turn();
		EXPECT_EQ(G("woke"), "nil");
		mTimeSource.AdvanceMs(100);
		Turn();
		EXPECT_EQ(G("woke"), "true");
	}
	// The streamed text is evaluated only when the check fails, so front() is not called on an
	// empty list.
	EXPECT_TRUE(mDbg.empty()) << mDbg.front();
}

TEST_F(WindowScriptTest, ADeliveryWakesAWaitAtOnce)
{
	// WaitForMessage gives nil when the time runs out, hence the test of m. The loop goes straight
	// back to waiting, so one script can take several deliveries.
	Run("return function() while true do "
	    "  local m = WaitForMessage(100000) "
	    "  if m then gotType, gotName = m.type, m.name end "
	    "end end");
	EXPECT_EQ(mScript->GetInterval(), 100000u);
	// True means that the script has taken the message over. After false it still belongs to the
	// caller, who must delete it.
	EXPECT_TRUE(mScript->OnMessage(new TMessage(1001, "hello"), nullptr));
	EXPECT_EQ(G("gotName"), "hello");
	EXPECT_EQ(G("gotType"), "1001");
	EXPECT_EQ(mScript->GetInterval(), 100000u) << "the next wait set the delay again";

	Run("function Command() commandRan = true return 'result' end");
	lua_getglobal(L, "Command");
	TLuaFunction command(L);
	// A command without a message still wakes the wait: Lua sees a message of type 8, and what the
	// command returned is left in gYieldResult.
	EXPECT_TRUE(mScript->OnMessage(nullptr, &command));
	EXPECT_EQ(G("gotType"), "8") << "kCommandOnly";
	EXPECT_EQ(G("commandRan"), "true");
	EXPECT_EQ(G("gYieldResult"), "result");
}

TEST_F(WindowScriptTest, MessagesWhileTheScriptRunsAreQueuedAndReturnedNewestFirst)
{
	// No coroutine is waiting yet, so the messages collect in gMessageQueue in order of arrival;
	// WaitForMessage then takes from the end of it.
	EXPECT_TRUE(mScript->OnMessage(new TMessage(1000, "first"), nullptr));
	EXPECT_TRUE(mScript->OnMessage(new TMessage(1000, "second"), nullptr));
	Run("queued = #gMessageQueue");
	EXPECT_EQ(G("queued"), "2");
	Run("return function() a = WaitForMessage().name b = WaitForMessage().name end");
	EXPECT_EQ(G("a") + "," + G("b"), "second,first");
	EXPECT_FALSE(mScript->CoroutineActive()) << "queued messages need no wait";
}

TEST_F(WindowScriptTest, ASuspendedScriptOutsideTheWaitTakesNoMessage)
{
	// Defined first: text run while the coroutine is suspended would be handed to it.
	Run("function Command() commandRan = true end");
	// A bare yield suspends the coroutine without entering the message wait, so a delivery must
	// not resume it: the yield did not ask for a message.
	Run("return function() coroutine.yield() end");
	auto* message = new TMessage(1000, "refused");
	EXPECT_FALSE(mScript->OnMessage(message, nullptr));
	delete message;
	lua_getglobal(L, "Command");
	TLuaFunction command(L);
	message = new TMessage(1000, "refused");
	// Both parts go separate ways: the message is refused and stays with the test, while the
	// command has already run.
	EXPECT_FALSE(mScript->OnMessage(message, &command));
	delete message;
	EXPECT_EQ(G("commandRan"), "true") << "the command ran at once";
	EXPECT_TRUE(mScript->CoroutineActive());
}

TEST_F(WindowScriptTest, AFunctionRunWhileWaitingRunsInsideTheCoroutine)
{
	// The loop returns to waiting after whatever it is handed, so the coroutine is still there for
	// the check at the end.
	Run("return function() while true do WaitForMessage() end end");
	Run("function Injected(a, b) inside = coroutine.isyieldable() sum = a + b return 'from inside' end");
	lua_getglobal(L, "Injected");
	lua_pushinteger(L, 2);
	lua_pushinteger(L, 3);
	// Takes the function and its two arguments from the stack and leaves the one result asked for,
	// so the stack height must be 1 afterwards.
	EXPECT_EQ(mScript->RunFunction(2, 1), 0);
	EXPECT_EQ(lua_gettop(L), 1);
	lua_pop(L, 1);
	EXPECT_EQ(G("inside"), "true");
	EXPECT_EQ(G("sum"), "5");
	EXPECT_EQ(G("gYieldResult"), "from inside");
	EXPECT_TRUE(mScript->CoroutineActive());
}

TEST_F(WindowScriptTest, APostedMessageComesBackAsTheSameObject)
{
	// The message makes a round trip from Lua through the manager's queue and back. rawequal
	// demands the very same Lua object: a second box around one message would mean two owners and
	// a double delete.
	Run("return function() "
	    "  local mine = CreateNamedMessage(1000, 'mine') "
	    "  PostMessage(mine) "
	    "  local back = WaitForMessage() "
	    "  same = rawequal(back, mine) backName = back.name "
	    "end");
	EXPECT_EQ(mManager->GetQueuedMessageCount(), 1u);
	mManager->DispatchMessages();
	EXPECT_EQ(G("same"), "true");
	EXPECT_EQ(G("backName"), "mine");
	// Nothing holds the box any more: collecting deletes its message (the sanitizer run
	// checks the wrapper went too).
	lua_gc(L, LUA_GCCOLLECT);
}

TEST_F(WindowScriptTest, PostMessageToParentTargetsTheWindowBelowTheTop)
{
	auto* game = new TLogModal("game", TRect(0, 0, 800, 600));
	// The game window declines messages, so what reaches it is logged and then passes on to the
	// script.
	game->mTakeMessages = false;
	mManager->PushModal(game);
	// Pushing the modal logs calls of its own; clearing them leaves just the deliveries to
	// compare.
	CallLog().clear();
	Run("PostMessageToParent(CreateNamedMessage(1000, 'up')) PostMessage(CreateNamedMessage(1000, 'here'))");
	mManager->DispatchMessages();
	EXPECT_EQ(CallLog(), std::vector<std::string>{"game:message 1000 here"});
	// Both messages end in the script's queue, but only 'here' is in the game's log: 'up' went to
	// the window below and skipped the game.
	Run("n = #gMessageQueue a = gMessageQueue[1].name b = gMessageQueue[2].name");
	EXPECT_EQ(G("n") + G("a") + G("b"), "2uphere");
}

TEST_F(WindowScriptTest, AKeptMessageWhoseWindowIsGoneIsRepostedWithoutTarget)
{
	auto* victim = new TLogWindow("victim", TRect(0, 0, 10, 10));
	mScreen->AdoptChild(victim, false);
	EXPECT_TRUE(mScript->OnMessage(new TMessage(1000, "aimed", victim), nullptr));
	// Orphaning detaches the child and leaves it to the test to delete. The kept message is now
	// aimed at a window that no longer exists.
	mScreen->OrphanChild(victim);
	delete victim;
	// Emptying the queue first means that the count of 1 below can only be the reposted message.
	Run("local kept = gMessageQueue[1] gMessageQueue = {} PostMessage(kept)");
	mManager->DispatchMessages();
	Run("n = #gMessageQueue name = gMessageQueue[1].name");
	EXPECT_EQ(G("n") + G("name"), "1aimed") << "reached the script, not the dead window";
}

TEST_F(WindowScriptTest, MessageBoxesAreCollectedExactlyOnce)
{
	mScript->OnMessage(new TCountedWindowMessage(1, "queued"), nullptr);
	EXPECT_EQ(gDeletedMessages, 0);
	// The second collection would show a finalizer that deletes the same message again; the count
	// must stay at 1.
	Run("gMessageQueue = {} collectgarbage() collectgarbage()");
	EXPECT_EQ(gDeletedMessages, 1);
	Run("made = CreateNamedMessage(1000, 'made') madeType, madeName = made.type, made.name "
	    "made = nil collectgarbage()");
	EXPECT_EQ(G("madeType") + G("madeName"), "1000made");
	mScript->OnMessage(new TCountedWindowMessage(1, "kept"), nullptr);
	// Detached first, so that the manager does not keep a script that the next line destroys. From
	// there on mScript and L must not be used.
	mManager->AttachWindowScript(nullptr);
	mPlatform->GetTaskList()->DestroyAll();
	EXPECT_EQ(gDeletedMessages, 2) << "the script collects what is left when it goes";
}

TEST_F(WindowScriptTest, ACloseRequestWhileNothingWaitsIsQuiet)
{
	// Nothing started on the state yet, then a coroutine that has finished: no resume, no line.
	Event(TEvent::kCloseRequested);
	Run("return function() done = true end");
	EXPECT_EQ(G("done"), "true");
	Event(TEvent::kCloseRequested);
	EXPECT_TRUE(mDbg.empty()) << mDbg.front();
}

TEST_F(WindowScriptTest, AnErrorAfterACloseRequestEndsAWaitIsStillLogged)
{
	// Expects one logged error with this text and must be in place before the script can raise it.
	// The close request ends the wait, and the error comes from the code after it.
	TExpectLogErrors logged("after the wait", 1);
	Run("return function() WaitForMessage() error('after the wait') end");
	Event(TEvent::kCloseRequested);
	EXPECT_THAT(mDbg, Contains(HasSubstr("lua_resume ERROR: ")));
	EXPECT_THAT(mDbg, Contains(HasSubstr("after the wait")));
}

TEST_F(WindowScriptTest, ACloseRequestEndsAWait)
{
	// A wait ended by a close request returns nil, which is how a script tells it from a delivery.
	Run("return function() m = WaitForMessage() if m == nil then woke = true end end");
	Event(TEvent::kCloseRequested);
	EXPECT_EQ(G("woke"), "true");
}

// ---- limits ----

TEST_F(WindowScriptTest, ARunawayScriptIsStoppedWithOneLineAndTheWindowScriptGoesOn)
{
	// Set after the script was made, so limits must be picked up later than construction. 16777216
	// bytes are 16 MiB: a one-byte string reaches that after 24 doublings, long before the
	// instruction budget is spent.
	TScopedSetting budget(TScriptLimits::kInstructionBudgetKey, "1000000");
	TScopedSetting memory(TScriptLimits::kMemoryLimitKey, "16777216");
	struct Case {
		char const* mName;
		char const* mBody;
		char const* mLimit;
	};
	// Run as a call, then inside the coroutine resumed by the script's task.
	Case const cases[] = {
	    {"endless loop", "while true do end", "more than 1000000 instructions"},
	    {"string doubling", "local s = 'x' while true do s = s .. s end", "more than 16777216 bytes"},
	};
	// The first start fails inside Run itself. The second waits 1 ms, so it fails in the first
	// turn, when the script's task resumes it.
	char const* const starts[] = {"ReadFile('dialogs/runaway.lua')",
	                              "return function() WaitForMessage(1) ReadFile('dialogs/runaway.lua') end"};
	for (Case const& c : cases) {
		for (char const* start : starts) {
			SCOPED_TRACE(std::string(c.mName) + " from " + start);
			mDbg.clear();
			AddFile("dialogs/runaway.lua", c.mBody);
			{
				// The inner block ends the expectation before the recovery part, so an error
				// logged there would not be counted as this one.
				TExpectLogErrors stopped(c.mLimit, 1);
				Run(start);
				// The extra turns give a stopped script the chance to run on or log again; there
				// must still be exactly one line.
				for (int i = 0; i < 3; ++i)
					Turn();
			}
			ASSERT_EQ(mDbg.size(), 1u);
			EXPECT_THAT(mDbg[0], HasSubstr("runaway.lua"));
			EXPECT_THAT(mDbg[0], HasSubstr("stopped"));
			EXPECT_FALSE(mScript->CoroutineActive());
			mFiles.Clear();

			// The window script still waits and takes a delivery.
			Run("got = nil return function() got = WaitForMessage().name end");
			// A stopped script must leave the state usable: a new coroutine waits and receives as
			// usual.
			EXPECT_TRUE(mScript->OnMessage(new TMessage(1000, "later"), nullptr));
			EXPECT_EQ(G("got"), "later");
		}
	}
}

// ---- labels, strings, configuration ----

TEST_F(WindowScriptTest, HotkeyLabels)
{
	struct Case {
		char const* mLabel;
		char const* mStripped;
		char const* mKey;
	};
	// The first marker is removed and the letter after it becomes the key, with its case kept:
	// "a&b&c" gives "ab&c" and "@b". A marker at the end, or before a character outside ASCII, is
	// dropped without a key; taking one byte of the two that encode such a character would split
	// it.
	for (Case c : {Case{"&Quit", "Quit", "@Q"}, Case{"Quit", "Quit", ""}, Case{"End&", "End", ""},
	               Case{"x&\xC3\xA9", "x\xC3\xA9", ""}, Case{"a&b&c", "ab&c", "@b"}}) {
		str key;
		EXPECT_EQ(TWindowScript::StripKeyFromLabel(c.mLabel, &key), str(c.mStripped)) << c.mLabel;
		EXPECT_EQ(key, str(c.mKey)) << c.mLabel;
	}
	// The key is the letter at the end of "alt-q", matched without regard to case, and the label
	// keeps its own spelling. An empty key, or a letter the label lacks, leaves the label
	// unchanged.
	EXPECT_EQ(TWindowScript::TagHotKey("alt-q", "Quit"), str("<u>Q</u>uit"));
	EXPECT_EQ(TWindowScript::TagHotKey("", "Quit"), str("Quit"));
	EXPECT_EQ(TWindowScript::TagHotKey("x", "Quit"), str("Quit"));
	EXPECT_EQ(TWindowScript::TagHotKey("T", "exit"), str("exi<u>t</u>"));
	Run("l, k = StripKeyFromLabel('&Quit') t = TagHotKey('alt-q', 'Quit', 'ignored')");
	EXPECT_EQ(G("l") + G("k") + G("t"), "Quit@Q<u>Q</u>uit");
}

TEST_F(WindowScriptTest, StringsFromKeys)
{
	// With no lookup installed, a key comes back as its own text. A leading # marks literal text:
	// it is removed, and the rest is returned without a lookup.
	TWindowScript::SetStringLookup(nullptr);
	Run("plain = _GetString('#word') missing = GetString('title')");
	EXPECT_EQ(G("plain"), "word");
	EXPECT_EQ(G("missing"), "title");
	std::string seen;
	// The function captures a local by reference and is stored statically, so it must be removed
	// before this test returns.
	TWindowScript::SetStringLookup([&seen](str key, str const (&params)[5]) {
		seen = std::string(key.c_str()) + "|" + params[0].c_str() + "|" + params[1].c_str() + "|" +
		       params[4].c_str();
		return str("looked up");
	});
	Run("found = GetString('title', 3.0, nil, 'c') direct = _GetString('#x', 1)");
	TWindowScript::SetStringLookup(nullptr);
	EXPECT_EQ(G("found"), "looked up");
	// The parts are the key and parameters 0, 1 and 4: the number 3.0 arrives as "3", and nil and
	// the parameter not passed arrive empty. The later '#x' call did not overwrite the text, so it
	// skipped the lookup.
	EXPECT_EQ(seen, "title|3||");
	EXPECT_EQ(G("direct"), "x");
}

TEST_F(WindowScriptTest, GetButtonNameReturnsTheStoredNameAsItIs)
{
	Run("before = GetButtonName");
	EXPECT_EQ(G("before"), "nil") << "defined when a button first runs a command";
	// The name contains quotes, brackets and a Lua statement. Were it pasted into Lua source, the
	// statement could run and set os to 1; it must come back as plain data.
	mScript->SetButtonName("odd ]] name'); os = 1 --");
	Run("name = GetButtonName() osAfter = os");
	EXPECT_EQ(G("name"), "odd ]] name'); os = 1 --");
	EXPECT_EQ(G("osAfter"), "nil");
}

TEST_F(WindowScriptTest, GetConfigKeepsTheEncryptionKey)
{
	TPlatform::SetConfig(TPlatform::kEncryptionKey, "secret");
	TPlatform::SetConfig(TPlatform::kGameName, "orvane");
	// The key is withheld whether asked for by its constant or in another letter case: the caller
	// gets the default, just as for an entry that does not exist.
	Run("key = GetConfig(kEncryptionKey, 'none') KEY = GetConfig('EncryptionKey', 'none') "
	    "name = GetConfig(kGameName, 'x') other = GetConfig('absent', 'fallback')");
	EXPECT_EQ(G("key"), "none");
	EXPECT_EQ(G("KEY"), "none");
	EXPECT_EQ(G("name"), "orvane");
	EXPECT_EQ(G("other"), "fallback");
	// The configuration is static and outlives the fixture, so the key is emptied for the tests
	// that follow.
	TPlatform::SetConfig(TPlatform::kEncryptionKey, "");
}

TEST_F(WindowScriptTest, EnableStringTableReturnsThePreviousValue)
{
	// The first call finds the table off and returns false; the second returns the true that the
	// first one set, and switches it off again.
	EXPECT_FALSE(mManager->EnableStringTable(true));
	EXPECT_TRUE(mScript->IsStringTableEnabled());
	EXPECT_TRUE(mManager->EnableStringTable(false));
}

TEST_F(WindowScriptTest, FillRectIsCutToTheScreen)
{
	mRecorder->Clear();
	Run("FillRect({-20, 10, 5000, 700}, {1, 0.5, 0, 1})");
	auto fills = mRecorder->GetRecords(TRecordingRenderer::kFillRect);
	ASSERT_EQ(fills.size(), 1u);
	// The left edge moves from -20 to 0, and the right and bottom edges stop at 800 and 600; the
	// top at 10 already lies inside and stays.
	EXPECT_EQ(fills[0].mURect, TURect(0, 10, 800, 600));
	EXPECT_EQ(fills[0].mColor, TColor(1, 0.5f, 0, 1));
}

// ---- the library ----

TEST_F(WindowScriptTest, LibraryHelpers)
{
	// Color divides by 255, so 128 gives 0.50196..., while FColor takes its values as they are. A
	// missing alpha becomes 1, but a given 0 is kept. DistributeX(3) cuts the width of 400 into
	// four equal steps, giving 100, 200 and 300.
	Run("c = Color(255, 128, 0) f = FColor(1, 0.5, 0) z = Color(0, 0, 0, 0) "
	    "cs = table.concat(c, ',') fs = table.concat(f, ',') za = z[4] "
	    "gDialogWidth = 400 d = table.concat(DistributeX(3), ',')");
	EXPECT_EQ(G("cs"), "1.0,0.50196078431373,0.0,1");
	EXPECT_EQ(G("fs"), "1,0.5,0,1");
	EXPECT_EQ(G("za"), "0");
	EXPECT_EQ(G("d"), "100.0,200.0,300.0");
}

TEST_F(WindowScriptTest, LibraryGetTagFollowsTheDefaultStyleChain)
{
	// A tag is sought in the table itself and then along the default style's parents, but not
	// along the table's own parent, so 'mine' is not found. A value of false reads as nil. A style
	// that is its own parent, or two that are each other's, must not make the search endless, and
	// appending the current style again must not link it to itself.
	Run("gCurrentDefaultStyle = {parent = {deep = 'deep'}, off = false} "
	    "own = {parent = {mine = 1}, off = false} "
	    "a = GetTag(own, 'deep') b = GetTag(own, 'mine') c = GetTag(own, 'off') "
	    "d = GetTag(gCurrentDefaultStyle, 'deep') "
	    "local loop = {} loop.parent = loop gCurrentDefaultStyle = loop e = GetTag({}, 'nothing') "
	    "local x, y = {}, {} x.parent = y y.parent = x gCurrentDefaultStyle = x f = GetTag({}, 'none') "
	    "local s = {} AppendStyle(s)() g = (s.parent == x) and gCurrentDefaultStyle == s "
	    "AppendStyle(s)() h = s.parent ~= s");
	EXPECT_EQ(G("a"), "deep");
	EXPECT_EQ(G("b"), "nil");
	EXPECT_EQ(G("c"), "nil");
	EXPECT_EQ(G("d"), "deep");
	EXPECT_EQ(G("e"), "nil");
	EXPECT_EQ(G("f"), "nil");
	EXPECT_EQ(G("g"), "true");
	EXPECT_EQ(G("h"), "true");
}

TEST_F(WindowScriptTest, PauseEndsOnAKeyAndKeepsOtherMessages)
{
	Run("return function() Pause(500, true) paused = true "
	    "kept = WaitForMessage().name end");
	// Pause sets this message aside and goes on waiting. The later WaitForMessage returns it
	// without a new delivery.
	EXPECT_TRUE(mScript->OnMessage(new TMessage(1000, "other"), nullptr));
	EXPECT_EQ(G("paused"), "nil");
	EXPECT_TRUE(mScript->OnMessage(new TMessage(TMessage::kPressAnyKey, "mouse:up"), nullptr));
	EXPECT_EQ(G("paused"), "true");
	EXPECT_EQ(G("kept"), "other");
}

TEST_F(WindowScriptTest, SetStatePassesWholeNumbersWithoutAFraction)
{
	// Joining 3.0 to a string in Lua would give "3.0", so SetState has to turn whole numbers into
	// integers first. A boolean true is passed as 1.
	Run("function _SetState(k, v) state = k .. '=' .. v end SetState('score', 3.0)");
	EXPECT_EQ(G("state"), "score=3");
	Run("SetState(kMute, true)");
	EXPECT_EQ(G("state"), "mute=1");
}

// ---- end to end ----

TEST_F(WindowScriptTest, DoModalReturnsTheNameOfTheCloseButtonPressed)
{
	// Makes Button{} in the dialog text create the test's own close button.
	mScript->AddWindowType("Button", TCloseButton::ClassId());
	AddFile("dialog.lua", "MakeDialog{ Window{ name = 'panel', x = 0, y = 0, w = 200, h = 100, "
	                      "  Button{ name = 'ok', x = 10, y = 10, w = 50, h = 20 }, "
	                      "  Button{ name = 'cancel', x = 100, y = 10, w = 50, h = 20 } } }");
	Run("return function() "
	    "  first = DoModal('dialog.lua') "
	    "  afterFirst = gReturnValue "
	    "  second = DoModal('dialog.lua') "
	    "  done = true "
	    "end");
	ASSERT_TRUE(mScript->CoroutineActive());
	// The screen counts as a modal too, so 2 means the screen and one dialog.
	ASSERT_EQ(mManager->GetModalCount(), 2u);
	TModalWindow* dialog = mManager->GetTopModalWindow();
	EXPECT_EQ(dialog->GetName(), str("dialog.lua"));
	EXPECT_GE(dialog->GetWindowWidth(), 200) << "holds its children";
	ASSERT_NE(dialog->GetChildWindow("ok", -1), nullptr);

	// Idle turns must not end the wait, because no close message has been posted.
	for (int i = 0; i < 5; ++i)
		Turn();
	EXPECT_EQ(G("first"), "nil") << "still waiting";
	// The point lies inside 'cancel', which covers x 100 to 150 and y 10 to 30.
	Event(TEvent::kMouseDown, 125, 15);
	Event(TEvent::kMouseUp, 125, 15);
	// The close has to pass through the message queue and the script's task, so it may take
	// several turns. The bound keeps a failure from hanging the test.
	for (int i = 0; i < 5 && G("first") == "nil"; ++i)
		Turn();
	EXPECT_EQ(G("first"), "cancel");
	// DoModal clears the value as it takes it, so that a later dialog cannot return an old answer.
	EXPECT_EQ(G("afterFirst"), "nil") << "the value is taken";

	// The coroutine went straight on to the second DoModal when the first returned, so a dialog is
	// already open again.
	ASSERT_EQ(mManager->GetModalCount(), 2u) << "the second dialog";
	Event(TEvent::kMouseDown, 15, 15);
	Event(TEvent::kMouseUp, 15, 15);
	for (int i = 0; i < 5 && G("done") == "nil"; ++i)
		Turn();
	EXPECT_EQ(G("second"), "ok");
	EXPECT_EQ(G("done"), "true");
	EXPECT_EQ(mManager->GetModalCount(), 1u);
	EXPECT_FALSE(mScript->CoroutineActive());
	Turn();
	EXPECT_TRUE(mScript->IsPaused());
	EXPECT_TRUE(mDbg.empty()) << mDbg.front();
}

TEST_F(WindowScriptTest, ANestedDialogClosedMeanwhileStillEndsTheOuterWait)
{
	AddFile("outer.lua", "MakeDialog{ Window{ name = 'o', w = 10, h = 10 } }");
	AddFile("inner.lua", "MakeDialog{ Window{ name = 'i', w = 10, h = 10 } }");
	// Both modals are opened before any wait, and the inner wait comes first although the outer
	// window will close first.
	Run("return function() "
	    "  outerId = PushModal('outer.lua') ReadFile('outer.lua') "
	    "  innerId = PushModal('inner.lua') ReadFile('inner.lua') "
	    "  WaitForCloseMessage(innerId) innerDone = true "
	    "  WaitForCloseMessage(outerId) outerDone = true "
	    "end");
	std::string outerId = G("outerId");
	// The outer window closes first (popping the inner with it): both closings arrive while
	// the inner wait runs.
	mManager->PostWindowMessage(new TMessage(TMessage::kCloseWindow, outerId.c_str()));
	// The inner wait meets the outer window's closing as well and must keep it for the second
	// wait; if it were thrown away, outerDone would not be set.
	for (int i = 0; i < 6 && G("outerDone") == "nil"; ++i)
		Turn();
	EXPECT_EQ(G("innerDone"), "true");
	EXPECT_EQ(G("outerDone"), "true");
	EXPECT_EQ(mManager->GetModalCount(), 1u);
}

} // namespace
