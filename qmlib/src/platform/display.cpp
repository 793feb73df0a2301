// The window, its OpenGL context and the frame operations of the platform layer, the
// cursor hand-off, and the small services: window title, clipboard, browser.
#include "base/framestats.h"
#include "app/platform.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "base/debug.h"
#include "platform/closewatchdog.h"
#include "platform/displaybackend.h"
#include "platform/platformdata.h"

#include <SDL.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

// A context that cannot be made leaves nothing to draw with: the process ends, at once. An
// exit() here would run the static destructors under the sound thread, which is running by
// the time the game sets its display.
[[noreturn]] void FatalDisplayError(char const* what)
{
	std::fprintf(stderr, "%s: %s\n", what, SDL_GetError());
	std::fflush(stderr);
	std::_Exit(-2);
}

void SetContextAttributes(bool exact)
{
	SDL_GL_ResetAttributes();
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
	SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
	// Alpha and depth are wishes: the drawing buffer that needs them is our own offscreen
	// framebuffer. A visual without them still gives a context.
	SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, exact ? 8 : 0);
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, exact ? 24 : 0);
}

// The largest box of the game's proportions that fits in the window, centred.
void FitBox(int32_t windowW, int32_t windowH, int32_t gameW, int32_t gameH, int32_t* x,
            int32_t* y, int32_t* w, int32_t* h)
{
	int64_t bw = windowW;
	int64_t bh = gameW > 0 ? int64_t(windowW) * gameH / gameW : windowH;
	if (bh > windowH) {
		bh = windowH;
		bw = gameH > 0 ? int64_t(windowH) * gameW / gameH : windowW;
	}
	*w = int32_t(bw);
	*h = int32_t(bh);
	*x = int32_t((windowW - bw) / 2);
	*y = int32_t((windowH - bh) / 2);
}

// Makes the window a borderless one over the whole display it is on. A full-screen request
// is carried out by the window manager: without one (a bare X server, a kiosk) nothing
// answers it, SDL takes the window for the display's size all the same, and the picture is
// then drawn cut and too large into the small window, with the pointer off by the window's
// offset. A window that already covers the display shows the whole picture either way; a
// window manager that is there still makes it full screen.
void CoverDisplay(SDL_Window* window)
{
	int const index = SDL_GetWindowDisplayIndex(window);
	SDL_Rect bounds;
	if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0)
		return;
	SDL_SetWindowBordered(window, SDL_FALSE);
	SDL_SetWindowPosition(window, bounds.x, bounds.y);
	SDL_SetWindowSize(window, bounds.w, bounds.h);
}

// An address the browser may be given: http or https, printable, of a sane length.
bool IsBrowsableURL(char const* url)
{
	if (!url)
		return false;
	size_t length = std::strlen(url);
	if (length > 2048)
		return false;
	if (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0)
		return false;
	for (size_t i = 0; i < length; ++i) {
		unsigned char c = static_cast<unsigned char>(url[i]);
		if (c < 0x20 || c == 0x7f)
			return false;
	}
	return length > (url[4] == 's' ? 8u : 7u);
}

// The system's colour cursor made from a picture: its pixels, magenta made clear when it has
// no alpha of its own (the same key as the drawn cursor), with the hot spot moved to the
// pixel that the drawn cursor puts on the mouse. Null when the picture cannot be read.
SDL_Cursor* MakeColorCursor(TTexture& image, TPoint hotSpot)
{
	uint32_t const width = image.GetWidth();
	uint32_t const height = image.GetHeight();
	if (width == 0 || height == 0 || width > 256 || height > 256)
		return nullptr;
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	if (!image.Lock(&pixels, &pitch) || !pixels) {
		SDL_SetError("the cursor picture cannot be read");
		return nullptr;
	}
	// TColor32 keeps blue, green, red, alpha in memory order: ARGB8888 on this machine.
	SDL_Surface* surface =
		SDL_CreateRGBSurfaceWithFormat(0, int(width), int(height), 32, SDL_PIXELFORMAT_ARGB8888);
	if (surface) {
		bool const keyed = !image.HasAlpha();
		for (uint32_t y = 0; y < height; ++y) {
			auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
			                                        size_t(y) * size_t(surface->pitch));
			for (uint32_t x = 0; x < width; ++x) {
				TColor32 c = pixels[size_t(y) * pitch + x];
				if (keyed) {
					bool const magenta = c.Red() == 255 && c.Green() == 0 && c.Blue() == 255;
					c = magenta ? TColor32(0, 0, 0, 0) : TColor32(c.Red(), c.Green(), c.Blue(), 255);
				}
				row[x] = uint32_t(c.Alpha()) << 24 | uint32_t(c.Red()) << 16 |
				         uint32_t(c.Green()) << 8 | uint32_t(c.Blue());
			}
		}
	}
	image.Unlock();
	if (!surface)
		return nullptr;
	int const hotX = std::clamp(hotSpot.x - 1, 0, int(width) - 1);
	int const hotY = std::clamp(hotSpot.y - 1, 0, int(height) - 1);
	SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
	SDL_FreeSurface(surface);
	return cursor;
}

// The registered display back end while it has a live handler; null otherwise.
TDisplayBackEnd* Handler()
{
	TDisplayBackEnd* backEnd = TDisplayBackEnd::Get();
	return backEnd && backEnd->HasHandler() ? backEnd : nullptr;
}

TDisplayBackEnd* gDisplayBackEnd = nullptr;

} // namespace

TDisplayBackEnd* TDisplayBackEnd::Get()
{
	return gDisplayBackEnd;
}

void TDisplayBackEnd::Register(TDisplayBackEnd* backEnd)
{
	gDisplayBackEnd = backEnd;
}

// ---- TPlatform ----

void TPlatform::GetDisplay(unsigned* width, unsigned* height, bool* fullScreen) const
{
	if (TDisplayBackEnd* handler = Handler()) {
		handler->GetDisplay(width, height, fullScreen);
		return;
	}
	if (width)
		*width = 0;
	if (height)
		*height = 0;
	if (fullScreen)
		*fullScreen = mData->mFullscreen;
}

void TPlatform::SetWindowTitle(str title)
{
	mData->SetWindowTitle(title);
}

void TPlatform::ShowCursor(bool show)
{
	mData->ShowCursor(show);
}

// The system clipboard through SDL. On X11 the text is offered from a window of SDL's own
// and handed to other programs while the event loop runs; it stays offered until something
// else is copied or the program ends.
bool TPlatform::StringToClipboard(str text)
{
	if (SDL_SetClipboardText(text.c_str()) != 0) {
		WriteDbgWarning("StringToClipboard: %s", SDL_GetError());
		return false;
	}
	return true;
}

// The clipboard's text, or the empty text when it holds none or cannot be read (SDL gives up
// on an owner that does not answer within its own time-out).
str TPlatform::StringFromClipboard()
{
	char* text = SDL_GetClipboardText();
	if (!text)
		return str("");
	str result(text);
	SDL_free(text);
	return result;
}

bool TPlatform::OpenBrowser(char const* url)
{
	if (!IsBrowsableURL(url)) {
		WriteDbgWarning("OpenBrowser: refused a location that is not an http or https address");
		return false;
	}
	char const* argv[] = {"xdg-open", url, nullptr};
	// The program ignores SIGPIPE; the browser and its helpers take it as usual.
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t defaults;
	sigemptyset(&defaults);
	sigaddset(&defaults, SIGPIPE);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
	pid_t pid = 0;
	int error = posix_spawnp(&pid, "xdg-open", nullptr, &attributes,
	                         const_cast<char* const*>(argv), environ);
	posix_spawnattr_destroy(&attributes);
	if (error != 0) {
		WriteDbgError("OpenBrowser: xdg-open could not be started: %s", std::strerror(error));
		return false;
	}
	// The browser may take its time; the child is reaped beside the game.
	std::thread([pid] {
		int status = 0;
		while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
		}
	}).detach();
	return true;
}

// ---- TPlatformData ----

void TPlatformData::SetDisplay(unsigned width, unsigned height, bool fullScreen)
{
	width = width < 1 ? 1 : (width > 16384 ? 16384 : width);
	height = height < 1 ? 1 : (height > 16384 ? 16384 : height);
	bool first = !mWindow;
	if (first) {
		HideSystemCursor();
		SetContextAttributes(true);
		Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
		mWindow = SDL_CreateWindow(mTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
		                           int(width), int(height), flags);
		if (!mWindow) {
			SetContextAttributes(false);
			mWindow = SDL_CreateWindow(mTitle.c_str(), SDL_WINDOWPOS_CENTERED,
			                           SDL_WINDOWPOS_CENTERED, int(width), int(height), flags);
		}
		if (!mWindow)
			FatalDisplayError("SDL_CreateWindow");
		TCloseWatchdog::WatchWindow(mWindow);
	}

	if (fullScreen) {
		if (!(SDL_GetWindowFlags(mWindow) & SDL_WINDOW_FULLSCREEN))
			CoverDisplay(mWindow);
		SDL_SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
		mFullscreenHeld = true;
		HideSystemCursor();
	} else {
		SDL_SetWindowFullscreen(mWindow, 0);
		mFullscreenHeld = false;
		SDL_SetWindowBordered(mWindow, SDL_TRUE);
		SDL_SetWindowSize(mWindow, int(width), int(height));
		SDL_SetWindowPosition(mWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
	}
	SDL_ShowWindow(mWindow);
	if (first)
		SDL_RaiseWindow(mWindow);

	int windowW = 0;
	int windowH = 0;
	SDL_GetWindowSize(mWindow, &windowW, &windowH);
	SDL_WarpMouseInWindow(mWindow, windowW / 2, windowH / 2);
	mFullscreen = fullScreen;

	if (!mGLContext) {
		mGLContext = SDL_GL_CreateContext(mWindow);
		if (!mGLContext) {
			// Ask again without the wishes; the window keeps the visual it was made with.
			SetContextAttributes(false);
			mGLContext = SDL_GL_CreateContext(mWindow);
		}
		if (!mGLContext)
			FatalDisplayError("SDL_GL_CreateContext");
	}
	if (SDL_GL_MakeCurrent(mWindow, mGLContext) != 0)
		FatalDisplayError("SDL_GL_MakeCurrent");
	// Buffer swaps wait for the vertical retrace; a driver that cannot do that still draws.
	if (SDL_GL_SetSwapInterval(1) != 0)
		WriteDbgWarning("SDL_GL_SetSwapInterval: %s", SDL_GetError());

	mWidth = width;
	mHeight = height;
	InstallRenderer();
	TDisplayBackEnd* handler = Handler();
	handler->SetDisplay(width, height);
	TRenderer* renderer = TRenderer::GetInstance();
	// The first frame's fill must not be cut away by a clipping rectangle of the size before.
	renderer->SetClippingRectangle(TURect(0, 0, width, height));

	if (!mFirstDisplayDone) {
		mFirstDisplayDone = true;
		ShowCursor(false);
		if (renderer->BeginDraw(false)) {
			bool in2d = renderer->Begin2d();
			renderer->FillRect(TURect(0, 0, width, height), TColor(0, 0, 0, 0));
			if (in2d)
				renderer->End2d();
			renderer->EndDraw(true);
		}
		ShowCursor(true);
		// The built-in cursor picture; the drawn arrow when it cannot be had.
		std::shared_ptr<TTexture> cursor = TTexture::GetSimple("__systemcursor__.png");
		if (!handler->HasSurface(cursor))
			cursor = handler->MakeBuiltInCursor();
		SetCursor(cursor, TPoint(1, 1), false);
	}
	renderer->SetClippingRectangle(TURect(0, 0, width, height));
	CreateGlyphRasteriser();
}

bool TPlatformData::SetFullscreen(bool fullScreen)
{
	unsigned width = mWidth;
	unsigned height = mHeight;
	bool current = mFullscreen;
	if (TDisplayBackEnd* handler = Handler())
		handler->GetDisplay(&width, &height, &current);
	if (current == fullScreen)
		return true;
	if (mWindow)
		SetDisplay(width, height, fullScreen);
	else
		mFullscreen = fullScreen;
	return true;
}

void TPlatformData::SwapDisplayMode()
{
	if (!mFullscreen || !mWindow)
		return;
	if (mFullscreenHeld) {
		// The desktop comes back while the game is in the background. The window is
		// minimised rather than hidden, so that the desktop can bring it back.
		SDL_SetWindowFullscreen(mWindow, 0);
		SDL_MinimizeWindow(mWindow);
		mFullscreenHeld = false;
	} else {
		SDL_RestoreWindow(mWindow);
		CoverDisplay(mWindow);
		SDL_SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
		SDL_ShowWindow(mWindow);
		mFullscreenHeld = true;
		HideSystemCursor();
	}
}

void TPlatformData::SetWindowTitle(str title)
{
	mTitle = title;
	if (mWindow)
		SDL_SetWindowTitle(mWindow, mTitle.c_str());
}

void TPlatformData::ShowCursor(bool show)
{
	mCursorShown = show;
	if (mHardwareCursor) {
		SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
		mSystemCursorHidden = !show;
		return;
	}
	bool inside = IsMouseInContent();
	if (show) {
		if (mSystemCursorHidden && !inside) {
			SDL_ShowCursor(SDL_ENABLE);
			mSystemCursorHidden = false;
		}
	} else if (!mSystemCursorHidden && inside) {
		SDL_ShowCursor(SDL_DISABLE);
		mSystemCursorHidden = true;
	}
}

void TPlatformData::SetCursor(std::shared_ptr<TTexture> image, TPoint hotSpot, bool hardware)
{
	TDisplayBackEnd* handler = Handler();
	if (!handler || !image || (hardware && !handler->GetUseHardwareCursors()))
		return;
	mCursorImage = std::move(image);
	mCursorHotSpot = hotSpot;
	ApplyCursor();
}

void TPlatformData::ApplyCursor()
{
	TDisplayBackEnd* handler = Handler();
	if (!handler || !mCursorImage)
		return;
	if (handler->GetUseHardwareCursors()) {
		if (SDL_Cursor* cursor = MakeColorCursor(*mCursorImage, mCursorHotSpot)) {
			SDL_SetCursor(cursor);
			FreeHardwareCursor();
			mHardwareCursor = cursor;
			// The handler draws nothing over the system's cursor.
			handler->SetCursor(nullptr, mCursorHotSpot, true);
			ShowCursor(mCursorShown);
			return;
		}
		WriteDbgWarning("SetCursor: no colour cursor (%s); the cursor is drawn instead", SDL_GetError());
	}
	if (mHardwareCursor) {
		SDL_SetCursor(SDL_GetDefaultCursor());
		FreeHardwareCursor();
		ShowCursor(mCursorShown);
	}
	HideSystemCursor();
	handler->SetCursor(mCursorImage, mCursorHotSpot, false);
}

void TPlatformData::HideSystemCursor()
{
	if (mHardwareCursor)
		return;
	if (!mSystemCursorHidden && (!mWindow || IsMouseInContent() || mFullscreenHeld)) {
		SDL_ShowCursor(SDL_DISABLE);
		mSystemCursorHidden = true;
	}
}

void TPlatformData::FreeHardwareCursor()
{
	if (mHardwareCursor)
		SDL_FreeCursor(mHardwareCursor);
	mHardwareCursor = nullptr;
}

void TPlatformData::MapToGame(int32_t& x, int32_t& y) const
{
	if (!mWindow || mWidth == 0 || mHeight == 0)
		return;
	int windowW = 0;
	int windowH = 0;
	SDL_GetWindowSize(mWindow, &windowW, &windowH);
	int32_t bx, by, bw, bh;
	FitBox(windowW, windowH, int32_t(mWidth), int32_t(mHeight), &bx, &by, &bw, &bh);
	if (bw < 1 || bh < 1 || (bw == int32_t(mWidth) && bh == int32_t(mHeight) && bx == 0 && by == 0))
		return;
	// Floor division, so that the bars left of and above the picture map below 0.
	auto scale = [](int64_t v, int64_t num, int64_t den) {
		int64_t p = v * num;
		return int32_t(p >= 0 ? p / den : -((-p + den - 1) / den));
	};
	x = scale(int64_t(x) - bx, mWidth, bw);
	y = scale(int64_t(y) - by, mHeight, bh);
}

TPoint TPlatformData::GetMouse() const
{
	if (!mWindow)
		return TPoint(-1, -1);
	// The pointer is asked of the display server: it is right even before the first motion
	// event after a warp has been delivered.
	int globalX = 0;
	int globalY = 0;
	int windowX = 0;
	int windowY = 0;
	SDL_GetGlobalMouseState(&globalX, &globalY);
	SDL_GetWindowPosition(mWindow, &windowX, &windowY);
	int32_t x = globalX - windowX;
	int32_t y = globalY - windowY;
	MapToGame(x, y);
	return TPoint(x, y);
}

bool TPlatformData::IsMouseInContent() const
{
	TDisplayBackEnd* handler = Handler();
	if (!handler || !mWindow)
		return false;
	TPoint mouse = GetMouse();
	unsigned width = 0;
	unsigned height = 0;
	handler->GetDisplay(&width, &height, nullptr);
	return mouse.x >= 0 && mouse.y >= 0 && int64_t(mouse.x) < int64_t(width) &&
	       int64_t(mouse.y) < int64_t(height);
}

bool TPlatformData::BeginDraw(bool keepPrevious)
{
	TDisplayBackEnd* handler = Handler();
	if (!handler || !mWindow || !mGLContext)
		return false;
	SDL_GL_MakeCurrent(mWindow, mGLContext);
	return handler->BeginDraw(keepPrevious);
}

void TPlatformData::EndDraw(bool present)
{
	// The frame-rate line is written by the display handler's EndDraw, once a frame.
	if (TDisplayBackEnd* handler = Handler())
		handler->EndDraw(present);
}

void TPlatformData::SwapBuffers()
{
	TDisplayBackEnd* handler = Handler();
	if (!mWindow || !mGLContext)
		return;
	TFrameStats& stats = TFrameStats::Get();
	double const start = stats.mTiming ? TFrameStats::CpuMs() : 0.0;
	if (handler) {
		int drawableW = 0;
		int drawableH = 0;
		SDL_GL_GetDrawableSize(mWindow, &drawableW, &drawableH);
		handler->Present(drawableW, drawableH);
	}
	SDL_GL_SwapWindow(mWindow);
	if (stats.mTiming)
		stats.mPresentMs += TFrameStats::CpuMs() - start;
}

void TPlatformData::InstallRenderer()
{
	if (TDisplayBackEnd* backEnd = TDisplayBackEnd::Get())
		backEnd->InstallRenderer();
	else
		WriteDbg("TPlatformData: no display back end registered; drawing is only recorded");
}

void TPlatformData::RebuildDisplay()
{
	if (TDisplayBackEnd* handler = Handler())
		handler->RebuildDisplay();
}

void TPlatformData::ToggleHUD()
{
	TRenderer::GetInstance()->ToggleHUD();
}

void TPlatformData::TeardownDisplay()
{
	if (mHardwareCursor) {
		SDL_SetCursor(SDL_GetDefaultCursor());
		FreeHardwareCursor();
	}
	if (mGLContext) {
		SDL_GL_MakeCurrent(mWindow, mGLContext);
		// The picture's OpenGL texture goes with the context.
		mCursorImage.reset();
		// OpenGL objects of the renderer go while their context still exists.
		if (Handler())
			TRenderer::DeleteInstance();
		SDL_GL_MakeCurrent(mWindow, nullptr);
		SDL_GL_DeleteContext(mGLContext);
		mGLContext = nullptr;
	}
	if (mWindow) {
		// Its X connection goes with SDL's video; the close watch lets go of it first.
		TCloseWatchdog::WatchWindow(nullptr);
		SDL_DestroyWindow(mWindow);
		mWindow = nullptr;
	}
}
