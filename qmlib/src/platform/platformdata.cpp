#include "platform/platformdata.h"

#include "core/platform.h"
#include "core/soundmanager.h"
#include "core/timesource.h"
#include "platform/debug.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

uint64_t TPlatformData::mStartMicroseconds = 0;

namespace {

// A failure to make the window or its OpenGL context leaves nothing to draw with: the
// process ends.
[[noreturn]] void FatalDisplayError(char const* what, int line)
{
	std::fprintf(stderr, "%s: %s in file %s at line %d\n", what, SDL_GetError(), __FILE__, line);
	std::fflush(stderr);
	std::exit(-2);
}

// The first frame is black until the renderer draws. OpenGL is reached through SDL so that
// the platform layer needs no link to the GL library of its own.
void ClearToBlack(SDL_Window* window)
{
	using TClearColor = void (*)(float, float, float, float);
	using TClear = void (*)(unsigned);
	auto clearColor = reinterpret_cast<TClearColor>(SDL_GL_GetProcAddress("glClearColor"));
	auto clear = reinterpret_cast<TClear>(SDL_GL_GetProcAddress("glClear"));
	if (!clearColor || !clear)
		return;
	constexpr unsigned kColorBufferBit = 0x00004000;
	clearColor(0.0f, 0.0f, 0.0f, 0.0f);
	clear(kColorBufferBit);
	SDL_GL_SwapWindow(window);
}

} // namespace

TPlatformData::TPlatformData(int argc, char const* const* argv, bool /*flag*/)
	: mArguments(JoinArguments(argc, argv))
{
	std::srand(unsigned(std::time(nullptr)));
	mStartMicroseconds = TTimeSource::Get().NowMicroseconds();
	mTitle = TPlatform::GetConfig(TPlatform::kGameName, "");
}

TPlatformData::~TPlatformData()
{
	if (mGLContext) {
		SDL_GL_MakeCurrent(mWindow, nullptr);
		SDL_GL_DeleteContext(mGLContext);
		mGLContext = nullptr;
	}
	if (mWindow) {
		SDL_DestroyWindow(mWindow);
		mWindow = nullptr;
	}
	delete mSoundManager;
	mSoundManager = nullptr;
	mTasks.DestroyAll();
}

str TPlatformData::JoinArguments(int argc, char const* const* argv)
{
	str joined;
	for (int i = 1; i < argc && argv; ++i) {
		if (!argv[i])
			continue;
		joined += str(argv[i]);
		joined += ' ';
	}
	return joined;
}

void TPlatformData::SetDisplay(unsigned width, unsigned height, bool fullScreen)
{
	if (!mWindow) {
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
		SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
		SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
		SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
		SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
		SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
		SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
		SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
		Uint32 flags = SDL_WINDOW_OPENGL | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
		mWindow = SDL_CreateWindow(mTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
			int(width), int(height), flags);
		if (!mWindow)
			FatalDisplayError("SDL_CreateWindow", __LINE__);
		mGLContext = SDL_GL_CreateContext(mWindow);
		if (!mGLContext)
			FatalDisplayError("SDL_GL_CreateContext", __LINE__);
		if (SDL_GL_MakeCurrent(mWindow, mGLContext) != 0)
			FatalDisplayError("SDL_GL_MakeCurrent", __LINE__);
		// Buffer swaps wait for the vertical retrace; a driver that cannot do that still draws.
		if (SDL_GL_SetSwapInterval(1) != 0)
			WriteDbg("SDL_GL_SetSwapInterval: %s", SDL_GetError());
		ClearToBlack(mWindow);
	} else {
		SDL_SetWindowFullscreen(mWindow, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
		if (!fullScreen) {
			SDL_SetWindowSize(mWindow, int(width), int(height));
			SDL_SetWindowPosition(mWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
		}
		SDL_GL_MakeCurrent(mWindow, mGLContext);
	}
	mWidth = width;
	mHeight = height;
	mFullscreen = fullScreen;
}

bool TPlatformData::SetFullscreen(bool fullScreen)
{
	if (fullScreen == mFullscreen)
		return true;
	if (mWindow)
		SetDisplay(mWidth, mHeight, fullScreen);
	else
		mFullscreen = fullScreen;
	return true;
}

void TPlatformData::RebuildDisplay()
{
	// The renderer's display handler rebuilds its display here once it exists.
}

void TPlatformData::InvalidateScreen()
{
	// The window manager redraws the screen here once it exists.
}

void TPlatformData::ToggleHUD()
{
	// The renderer's statistics overlay is toggled here once the renderer exists.
}
