// The window and its first frame, the full-screen switch, the frame-rate log and the
// clipboard, on a real X server (Xvfb) with Mesa.
#include "qmlib/gl/gl_testutil.h"
#include "base/event.h"
#include "base/timesource.h"
#include "gl/glrenderbackend.h"
#include "platform/exec.h"
#include "window/windowmanager.h"
#include "base/debug.h"
#include "script/windowscript.h"
#include "support/poll.h"
#include "support/xclipboard.h"

#include <lua.hpp>

#include <string>
#include <vector>

// After the test framework: the X headers define names such as None and Bool.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The leak checker's suppressions for SDL's X11 and Mesa are in glpixel_test.cpp.

namespace {

// The window's place and size on the X server itself: SDL reports what it asked for, which
// is not what the window got when nobody answered the request.
struct TXGeometry {
	int x = 0, y = 0, width = 0, height = 0;
	bool operator==(TXGeometry const&) const = default;
};

bool XGeometryOf(SDL_Window* window, TXGeometry* out)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return false;
	Display* display = info.info.x11.display;
	XSync(display, False);
	XWindowAttributes a;
	if (!XGetWindowAttributes(display, info.info.x11.window, &a))
		return false;
	::Window child = 0;
	XTranslateCoordinates(display, info.info.x11.window, a.root, 0, 0, &out->x, &out->y, &child);
	out->width = a.width;
	out->height = a.height;
	return true;
}

// The colour of a pixel of the screen, as the player sees it.
TColor32 ScreenPixel(SDL_Window* window, int x, int y)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return TColor32();
	Display* display = info.info.x11.display;
	XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
	if (!image)
		return TColor32();
	unsigned long const p = XGetPixel(image, 0, 0);
	XDestroyImage(image);
	// The 24-bit visual of the test server: red, green, blue from the top byte down.
	return TColor32(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
}

class DisplayTest : public GLWindowTest {
protected:
	void TearDown() override
	{
		SetDbgSink({});
		GLWindowTest::TearDown();
		unsetenv("VELLUMKIT_SHOWFPS");
	}

	// Pumps events until the window has the size (the X server answers late on a loaded
	// machine), then until the platform has taken every event that came with it.
	void PumpUntilWindowSize(SDL_Window* window, int width, int height)
	{
		testpoll::Clock::time_point const end = testpoll::Clock::now() + testpoll::kPatience;
		TEvent e;
		int w = 0, h = 0;
		do {
			mPlatform->GetEvent(&e);
			SDL_GetWindowSize(window, &w, &h);
		} while ((w != width || h != height) && testpoll::Clock::now() < end);
		do
			mPlatform->GetEvent(&e);
		while (e.mType != TEvent::kIdle && testpoll::Clock::now() < end);
	}

	TEvent AltEnter() { return AltKey(SDLK_RETURN, SDL_SCANCODE_RETURN); }

	TEvent AltKey(SDL_Keycode sym, SDL_Scancode scancode)
	{
		SDL_SetModState(KMOD_LALT);
		SDL_Event key{};
		key.type = SDL_KEYDOWN;
		key.key.keysym.sym = sym;
		key.key.keysym.scancode = scancode;
		key.key.keysym.mod = KMOD_LALT;
		mPlatform->GetPlatformData()->QueueEvent(key);
		TEvent e{};
		mPlatform->GetEvent(&e);
		SDL_SetModState(KMOD_NONE);
		return e;
	}
};

TEST_F(DisplayTest, FirstDisplayIsOneBlackFrameWithTheCursorAtTheCentre)
{
	OpenDisplay(320, 240);
	EXPECT_EQ(mPlatform->GetPlatformData()->GetMouse(), TPoint(160, 120));
	EXPECT_TRUE(mPlatform->GetPlatformData()->IsMouseInContent());
	// The first frame is all black (alpha 0 included): the cursor was switched off for it.
	for (TPoint p : {TPoint(0, 0), TPoint(319, 239), TPoint(100, 200), TPoint(300, 10),
	                 TPoint(160, 120), TPoint(161, 122)})
		EXPECT_TRUE(NearColor(Pixel(p.x, p.y), TColor32(0, 0, 0, 0))) << p.x << "," << p.y;
	// The next frame shows the built-in cursor; hot spot (1, 1): the arrow's top-left
	// corner sits on the mouse position.
	ASSERT_TRUE(mRenderer->BeginDraw(true));
	mRenderer->EndDraw(true);
	EXPECT_TRUE(NearColor(Pixel(160, 120), TColor32(0, 0, 0, 255)));      // outline
	EXPECT_TRUE(NearColor(Pixel(161, 122), TColor32(255, 255, 255, 255))); // inside
	EXPECT_TRUE(NearColor(Pixel(159, 120), TColor32(0, 0, 0, 0)));
	EXPECT_TRUE(NearColor(Pixel(100, 200), TColor32(0, 0, 0, 0)));
	unsigned w = 0, h = 0;
	bool full = true;
	mPlatform->GetDisplay(&w, &h, &full);
	EXPECT_EQ(w, 320u);
	EXPECT_EQ(h, 240u);
	EXPECT_FALSE(full);
	EXPECT_EQ(TRenderer::GetInstance()->GetClippingRectangle(), TURect(0, 0, 320, 240));
	EXPECT_TRUE(mPlatform->GetDisplayReady());
}

TEST_F(DisplayTest, CursorIsNotDrawnWhenSwitchedOff)
{
	OpenDisplay(320, 240);
	mPlatform->ShowCursor(false);
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	mRenderer->FillRect(TURect(0, 0, 320, 240), TColor(0, 0, 1, 1));
	mRenderer->EndDraw(true);
	EXPECT_TRUE(NearColor(Pixel(161, 122), TColor32(0, 0, 255, 255)));
	mPlatform->ShowCursor(true);
	ASSERT_TRUE(mRenderer->BeginDraw(true));
	mRenderer->EndDraw(true);
	EXPECT_TRUE(NearColor(Pixel(161, 122), TColor32(255, 255, 255, 255)));
}

TEST_F(DisplayTest, AltEnterSwitchesFullScreenAndTheMouseMapsToGamePixels)
{
	OpenDisplay(400, 200);
	TEvent e = AltEnter();
	EXPECT_EQ(e.mType, 19);
	EXPECT_TRUE(mPlatform->IsFullscreen());
	SDL_Window* window = mPlatform->GetPlatformData()->GetWindow();
	EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
	PumpUntilWindowSize(window, 1024, 768);
	int ww = 0, wh = 0;
	SDL_GetWindowSize(window, &ww, &wh);
	unsigned w = 0, h = 0;
	bool full = false;
	mPlatform->GetDisplay(&w, &h, &full);
	EXPECT_EQ(w, 400u); // the game keeps its size
	EXPECT_TRUE(full);
	if (ww == 1024 && wh == 768) {
		// 400 x 200 scaled by 2.56 to 1024 x 512, with bars of 128 above and below.
		int32_t x = 512, y = 128 + 256;
		mPlatform->GetPlatformData()->MapToGame(x, y);
		EXPECT_EQ(TPoint(x, y), TPoint(200, 100));
		x = 0, y = 10;
		mPlatform->GetPlatformData()->MapToGame(x, y);
		EXPECT_LT(y, 0);
	} else {
		ADD_FAILURE() << "full-screen window is " << ww << " x " << wh;
	}
	// The window itself covers the screen, with no window manager to make it so.
	TXGeometry got;
	TXGeometry const screen{0, 0, 1024, 768};
	testpoll::Poll([&] { return XGeometryOf(window, &got) && got == screen; });
	EXPECT_EQ(got, screen) << "the window is " << got.width << " x " << got.height << " at "
	                       << got.x << ", " << got.y;
	// A frame is shown scaled; drawing still reads back in game pixels.
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	mRenderer->FillRect(TURect(0, 0, 400, 200), TColor(0, 0, 1, 1));
	mRenderer->FillRect(TURect(0, 0, 10, 10), TColor(0, 1, 0, 1));
	mRenderer->EndDraw(true);
	EXPECT_TRUE(NearColor(Pixel(5, 5), TColor32(0, 255, 0, 255)));
	// On the screen: game pixel (5, 5) at (13, 141), the bar above black, the far corner of
	// the picture at the screen's right edge.
	EXPECT_TRUE(NearColor(ScreenPixel(window, 13, 141), TColor32(0, 255, 0, 255)));
	EXPECT_TRUE(NearColor(ScreenPixel(window, 13, 120), TColor32(0, 0, 0, 255)));
	EXPECT_TRUE(NearColor(ScreenPixel(window, 1023, 639), TColor32(0, 0, 255, 255)));
	EXPECT_TRUE(NearColor(ScreenPixel(window, 1023, 645), TColor32(0, 0, 0, 255)));

	e = AltEnter();
	EXPECT_EQ(e.mType, 19);
	EXPECT_FALSE(mPlatform->IsFullscreen());
	PumpUntilWindowSize(window, 400, 200);
	SDL_GetWindowSize(window, &ww, &wh);
	EXPECT_EQ(ww, 400);
	EXPECT_EQ(wh, 200);
	int32_t x = 30, y = 40;
	mPlatform->GetPlatformData()->MapToGame(x, y);
	EXPECT_EQ(TPoint(x, y), TPoint(30, 40));
}

TEST_F(DisplayTest, ShowFpsWritesAtMostOneLineASecondEvery15thFrame)
{
	TManualTimeSource clock;
	TScopedTimeSource scoped(clock);
	setenv("VELLUMKIT_SHOWFPS", "1", 1);
	std::vector<std::string> lines;
	SetDbgSink([&](char const* line) {
		if (std::string(line).rfind("fps:", 0) == 0)
			lines.push_back(line);
	});
	OpenDisplay(64, 64); // its black frame is the first of the ring
	auto frames = [&](int count, uint32_t stepMs) {
		for (int i = 0; i < count; ++i) {
			clock.AdvanceMs(stepMs);
			ASSERT_TRUE(mRenderer->BeginDraw(false));
			mRenderer->EndDraw(false);
		}
	};
	frames(14, 100); // the 15th frame: the first line
	ASSERT_EQ(lines.size(), 1u);
	EXPECT_EQ(lines[0], "fps: 10.714286"); // 15 frames, first to last 1400 ms
	lines.clear();
	frames(30, 10); // two more rings within 300 ms: no line
	EXPECT_TRUE(lines.empty());
	frames(75, 100); // 7.5 s: a line every ring
	EXPECT_EQ(lines.size(), 5u);
	for (std::string const& line : lines)
		EXPECT_EQ(line, "fps: 10.714286");
}

TEST_F(DisplayTest, WindowStackDrawsItsFramesThroughOpenGL)
{
	OpenDisplay(320, 240);
	TWindowManager* manager = mPlatform->GetWindowManager();
	ASSERT_NE(manager, nullptr);
	ASSERT_NE(manager->GetScreen(), nullptr);
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	mRenderer->FillRect(TURect(0, 0, 20, 20), TColor(1, 0, 0, 1));
	mRenderer->EndDraw(true);
	ASSERT_TRUE(NearColor(Pixel(10, 10), TColor32(255, 0, 0, 255)));
	// The screen window clears the display on the next frame the stack draws.
	testpoll::Clock::time_point const end = testpoll::Clock::now() + testpoll::kPatience;
	while (testpoll::Clock::now() < end && !NearColor(Pixel(10, 10), TColor32(0, 0, 0, 0))) {
		TEvent e;
		mPlatform->GetEvent(&e);
		manager->InvalidateScreen();
		manager->HandleEvent(&e);
	}
	EXPECT_TRUE(NearColor(Pixel(10, 10), TColor32(0, 0, 0, 0)));
	EXPECT_TRUE(NearColor(Pixel(161, 122), TColor32(255, 255, 255, 255))); // the cursor
}

TEST_F(DisplayTest, AltF1TogglesTheStatisticsOverlay)
{
	OpenDisplay(64, 64);
	EXPECT_FALSE(mRenderer->IsHUDOn());
	AltKey(SDLK_F1, SDL_SCANCODE_F1);
	EXPECT_TRUE(mRenderer->IsHUDOn());
	AltKey(SDLK_F1, SDL_SCANCODE_F1);
	EXPECT_FALSE(mRenderer->IsHUDOn());
}

// What the game saw of the renderer right after its first display.
struct TFirstDisplaySeen {
	bool ran = false;
	bool throughOpenGL = false;
	bool fpsOption = true;
	bool squareTextures = true;
};
TFirstDisplaySeen gFirstDisplay;

// Sets renderer options as the game does before it has a window, then opens the window.
void SetOptionsThenOpenTheDisplay(TPlatform* platform, char const* /*arguments*/)
{
	TRenderer::GetInstance()->SetOption("fps", "0");
	TRenderer::GetInstance()->SetOption("texture_rectangle", "1");
	platform->SetDisplay(64, 64, false);
	TRenderer* renderer = TRenderer::GetInstance();
	gFirstDisplay.ran = true;
	gFirstDisplay.throughOpenGL = dynamic_cast<TGLRenderBackEnd*>(renderer->GetBackEnd()) != nullptr;
	gFirstDisplay.fpsOption = renderer->GetFpsOption();
	gFirstDisplay.squareTextures = renderer->GetTextureSquareFlag();
}

TEST_F(DisplayTest, OptionsSetBeforeTheFirstDisplayOutliveItAndTheStartIsQuiet)
{
	std::vector<std::string> lines;
	SetDbgSink([&](char const* line) { lines.push_back(line); });
	char const* argv[] = {"game", nullptr};
	QuillmoorExec(1, argv, &SetOptionsThenOpenTheDisplay, false);
	SetDbgSink({});
	ASSERT_TRUE(gFirstDisplay.ran);
	EXPECT_TRUE(gFirstDisplay.throughOpenGL) << "the display put the OpenGL back end in place";
	EXPECT_FALSE(gFirstDisplay.fpsOption);
	EXPECT_FALSE(gFirstDisplay.squareTextures) << "the new back end got the option too";
	for (std::string const& line : lines)
		EXPECT_EQ(line.find("no drawing back end"), std::string::npos) << line;
}

// The clipboard is the X server's: what the game copies another program pastes, and the
// other way round. SDL hands the text over while the game's event loop runs.
TEST_F(DisplayTest, TheClipboardIsSharedWithOtherPrograms)
{
	OpenDisplay(64, 64);
	auto const pump = [this] {
		TEvent e;
		mPlatform->GetEvent(&e);
	};

	// Copied here, pasted elsewhere: pointer positions as the developer key copies them, text
	// beyond ASCII, and a text larger than one small transfer.
	std::string const texts[] = {"412\n-37", "\xC3\x89p\xC3\xA9" "e \xE2\x80\x93 \xD0\xBE\xD0\xBA",
		std::string(20000, 'q')};
	for (std::string const& text : texts) {
		SCOPED_TRACE(text.substr(0, 20));
		ASSERT_TRUE(mPlatform->StringToClipboard(text.c_str()));
		EXPECT_EQ(xclipboardtest::ReadClipboard(pump), text);
		EXPECT_EQ(std::string(mPlatform->StringFromClipboard().c_str()), text);
	}

	// A window script copies through the platform too.
	auto* script = dynamic_cast<TWindowScript*>(mPlatform->GetWindowManager()->GetScript());
	ASSERT_NE(script, nullptr);
	script->DoLuaString("gCopied = StringToClipboard('from a dialog')");
	lua_getglobal(script->GetState(), "gCopied");
	EXPECT_TRUE(lua_toboolean(script->GetState(), -1));
	lua_pop(script->GetState(), 1);
	EXPECT_EQ(xclipboardtest::ReadClipboard(pump), "from a dialog");

	// Copied elsewhere, pasted here.
	xclipboardtest::XClip writer(false);
	ASSERT_TRUE(writer.Started()) << "xclip could not be started";
	writer.Offer("pasted from elsewhere");
	std::string pasted;
	EXPECT_TRUE(testpoll::Poll([&] {
		pump();
		pasted = mPlatform->StringFromClipboard().c_str();
		return pasted == "pasted from elsewhere";
	})) << pasted;
}

} // namespace
