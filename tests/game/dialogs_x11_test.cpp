// The demo dialogs (data/assets/dialogs/) built by the window script, drawn through OpenGL
// under Xvfb and Mesa, read back and compared with the pictures kept in tests/data/golden
// ("dialogs_<name>.png", the 440 x 330 panel in the middle of the 800 x 600 display). Run
// with QM_UPDATE_GOLDEN=1 to write the pictures anew (then look at them before keeping
// them). Also drives RunDemoDialog through real SDL input events.
#include "qmlib/gl/gl_testutil.h"
#include "support/scopedenv.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "widgets/button.h"
#include "base/event.h"
#include "window/modalwindow.h"
#include "widgets/text.h"
#include "widgets/textedit.h"
#include "text/textgraphic.h"
#include "base/timesource.h"
#include "window/windowmanager.h"
#include "script/windowscript.h"
#include "game/screens/demodialogs.h"
#include "support/golden.h"

#include <lua.hpp>
#include "support/sourcedir.h"

namespace {

constexpr int32_t kDisplayWidth = 800;
constexpr int32_t kDisplayHeight = 600;
// The panel every dialog centres on the display.
constexpr int32_t kLeft = 180;
constexpr int32_t kTop = 135;
constexpr int32_t kWidth = 440;
constexpr int32_t kHeight = 330;

// Starts DoModal on a dialog file in the window script's coroutine, as RunDemoDialog does.
char const kStart[] = "return function() gValue = DoModal(gFile) gDone = true end";

class DialogsTest : public GLWindowTest {
protected:
	void SetUp() override
	{
		GLWindowTest::SetUp();
		if (IsSkipped())
			return;
		// The demo data itself, with the fake clock: the cursor of a focused edit blinks by it.
		mResources.emplace("VELLUMKIT_RESOURCES", (std::filesystem::path(QM_SOURCE_DIR) / "data").string());
		mTime.SetMicroseconds(1000000);
		OpenDisplay(kDisplayWidth, kDisplayHeight);
		mPlatform->ShowCursor(false);
		mManager = TWindowManager::GetInstance();
		ASSERT_NE(mManager, nullptr);
		mScript = dynamic_cast<TWindowScript*>(mManager->GetScript());
		ASSERT_NE(mScript, nullptr);
		L = mScript->GetState();
	}

	void TearDown() override
	{
		GLWindowTest::TearDown();
		mResources.reset();
	}

	// One turn of the program's loop, 16 ms later.
	void Turn()
	{
		mTime.AdvanceMs(16);
		TEvent event;
		mPlatform->GetEvent(&event);
		mManager->HandleEvent(&event);
	}

	void Send(int32_t type, int32_t data, int32_t x = 0, int32_t y = 0)
	{
		TEvent event{type, data, x, y, 0};
		mManager->HandleEvent(&event);
	}

	void Mouse(int32_t type, int32_t x, int32_t y) { Send(type, 0, x, y); }
	// The pointer moves to a point: the first move leaves whatever listened before (the X
	// server's own pointer may have been over a button), the second arrives.
	void Point(int32_t x, int32_t y)
	{
		Mouse(TEvent::kMouseMove, x, y);
		Mouse(TEvent::kMouseMove, x, y);
	}
	void Click(int32_t x, int32_t y)
	{
		Point(x, y);
		Mouse(TEvent::kMouseDown, x, y);
		Mouse(TEvent::kMouseUp, x, y);
	}

	std::string Global(char const* name)
	{
		lua_getglobal(L, name);
		std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : lua_isnil(L, -1) ? "nil" : "?";
		lua_pop(L, 1);
		return text;
	}

	void Open(std::string const& name)
	{
		mScript->SetGlobalString("gFile", ("dialogs/" + name + ".lua").c_str());
		mScript->DoLuaString(kStart);
		ASSERT_TRUE(mScript->CoroutineActive()) << name;
		ASSERT_EQ(mManager->GetModalCount(), 2u) << "the screen and the dialog";
		for (int i = 0; i < 4; ++i)
			Turn();
	}

	// Closes with a character (Enter or Escape) and returns what DoModal returned.
	std::string Close(char character)
	{
		Send(TEvent::kChar, character);
		for (int i = 0; i < 6 && Global("gDone") == "nil"; ++i)
			Turn();
		EXPECT_EQ(mManager->GetModalCount(), 1u);
		return Global("gValue");
	}

	TWindow* Find(char const* name) { return mManager->GetTopModalWindow()->GetChildWindow(name, -1); }

	// Draws the stack and compares the panel with its golden picture.
	void ExpectPicture(std::string const& name)
	{
		ASSERT_TRUE(mRenderer->BeginDraw(false));
		// The panels are translucent: what lies behind them is fixed first.
		mRenderer->FillRect(TURect(0, 0, kDisplayWidth, kDisplayHeight), TColor(0.1f, 0.1f, 0.12f, 1.0f));
		mManager->DrawLayer(0);
		mRenderer->EndDraw(false);
		std::vector<TColor32> const pixels = goldentest::ReadFrame(kLeft, kTop, kWidth, kHeight);
		goldentest::ExpectMatchesGolden("dialogs_" + name + ".png", kWidth, kHeight, pixels, 2, 40);
	}

	std::optional<TScopedEnv> mResources;
	TManualTimeSource mTime;
	TScopedTimeSource mScopedTime{mTime};
	TWindowManager* mManager = nullptr;
	TWindowScript* mScript = nullptr;
	lua_State* L = nullptr;
};

TEST_F(DialogsTest, ButtonsDialogDrawsItsStatesAndClosesWithTheCross)
{
	Open("buttons");
	// P (the underlined letter) presses "play", whose command writes the status line; a
	// click on the check box turns the music off, a click on a radio button moves the group.
	Send(TEvent::kKeyDown, 'P');
	Send(TEvent::kChar, 'p'); // swallowed: the hotkey took the key press
	auto* status = static_cast<TText*>(Find("status"));
	ASSERT_NE(status, nullptr);
	EXPECT_EQ(std::string(status->GetText().c_str()), "Pressed: play");
	Click(kLeft + 180, kTop + 66);
	Click(kLeft + 180, kTop + 214);
	EXPECT_FALSE(static_cast<TButton*>(Find("music"))->IsOn());
	EXPECT_TRUE(static_cast<TButton*>(Find("hard"))->IsOn());
	EXPECT_FALSE(static_cast<TButton*>(Find("normal"))->IsOn());
	EXPECT_EQ(std::string(status->GetText().c_str()), "Pressed: music");
	Point(kLeft + 60, kTop + 112); // over "load"
	EXPECT_EQ(static_cast<TButton*>(Find("load"))->GetState(), TButton::kMouseRollover);
	Turn();
	ExpectPicture("buttons");
	EXPECT_EQ(Close(TEvent::kEscape), "close");
}

TEST_F(DialogsTest, EditsDialogShowsTheFocusedFieldAndClosesWithEnter)
{
	Open("edits");
	auto* player = static_cast<TTextEdit*>(Find("player"));
	ASSERT_NE(player, nullptr);
	EXPECT_EQ(mManager->GetFocus(), player);
	EXPECT_EQ(std::string(player->GetText().c_str()), "\xC3\x86r\xC3\xB8sk\xC3\xB8" "bing");
	// Type into the focused field, then Tab to the password field and type there.
	Send(TEvent::kUnicodeChar, 0x00E9);
	Send(TEvent::kUnicodeChar, '\t');
	auto* password = static_cast<TTextEdit*>(Find("password"));
	ASSERT_EQ(mManager->GetFocus(), password);
	Send(TEvent::kUnicodeChar, 'x');
	EXPECT_EQ(std::string(password->GetText().c_str()), "sesamex");
	// At a visible phase of the blinking cursor.
	while (password->GetBlinkClock().GetTime() % 800 < 500)
		Turn();
	password->UpdateText();
	ASSERT_TRUE(password->IsCursorShown());
	ExpectPicture("edits");
	EXPECT_EQ(Close(TEvent::kEnter), "ok");
}

TEST_F(DialogsTest, OtherDialogsMatchTheirPictures)
{
	for (char const* name : {"sliders", "images", "text", "xsell"}) {
		SCOPED_TRACE(name);
		Open(name);
		ExpectPicture(name);
		EXPECT_EQ(Close(TEvent::kEscape), "close");
		mScript->DoLuaString("gDone = nil gValue = nil");
	}
}

TEST_F(DialogsTest, TheTextLinkPressesItsButton)
{
	Open("text");
	auto* story = static_cast<TText*>(Find("story"));
	ASSERT_NE(story, nullptr);
	// Find a point over the link, as a player would.
	TRect rect;
	story->GetWindowRect(&rect);
	bool pressed = false;
	for (int32_t y = 0; y < rect.bottom - rect.top && !pressed; y += 3) {
		for (int32_t x = 0; x < rect.right - rect.left && !pressed; x += 3) {
			if (story->GetTextGraphic()->Pick(TPoint(x, y), story->GetExtraLineSpacing()) != str("more"))
				continue;
			Click(rect.left + x, rect.top + y);
			pressed = true;
		}
	}
	ASSERT_TRUE(pressed) << "no link in the text";
	auto* status = static_cast<TText*>(Find("status"));
	EXPECT_EQ(std::string(status->GetText().c_str()), "The link pressed the button 'more'.");
	EXPECT_EQ(Close(TEvent::kEscape), "close");
}

// ---- RunDemoDialog, with input through SDL ----

void PushKey(SDL_Keycode key)
{
	SDL_Event event{};
	event.type = SDL_KEYDOWN;
	event.key.state = SDL_PRESSED;
	event.key.keysym.sym = key;
	event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
	SDL_PushEvent(&event);
	event.type = SDL_KEYUP;
	event.key.state = SDL_RELEASED;
	SDL_PushEvent(&event);
}

TEST_F(DialogsTest, RunDemoDialogReturnsWhatTheDialogClosedWith)
{
	struct {
		char const* mName;
		SDL_Keycode mKey;
		char const* mResult;
	} const cases[] = {
	    {"buttons", SDLK_ESCAPE, "close"}, {"edits", SDLK_RETURN, "ok"}, {"sliders", SDLK_RETURN, "ok"},
	    {"nosuchdialog", SDLK_ESCAPE, ""},  {"../buttons", SDLK_ESCAPE, ""},
	};
	for (auto const& c : cases) {
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
		PushKey(c.mKey);
		EXPECT_EQ(std::string(RunDemoDialog(c.mName).c_str()), c.mResult) << c.mName;
		EXPECT_EQ(mManager->GetModalCount(), 1u) << c.mName;
	}
}

TEST_F(DialogsTest, AQuitOrCloseRequestClosesTheDialogAndIsHandedOn)
{
	mPlatform->GetPlatformData()->mCloseRequested = true;
	EXPECT_EQ(std::string(RunDemoDialog("text").c_str()), "");
	EXPECT_EQ(mManager->GetModalCount(), 1u);
	EXPECT_FALSE(mScript->CoroutineActive());
	TEvent event;
	mPlatform->GetEvent(&event);
	EXPECT_EQ(event.mType, TEvent::kCloseRequested) << "handed on to the program's loop";

	mPlatform->Exit(0);
	EXPECT_EQ(std::string(RunDemoDialog("buttons").c_str()), kQuitResult);
	EXPECT_EQ(mManager->GetModalCount(), 1u);
	EXPECT_FALSE(mScript->CoroutineActive());
}

} // namespace
