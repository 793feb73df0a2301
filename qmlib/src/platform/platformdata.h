#pragma once

#include "base/event.h"
#include "text/fontdata.h"
#include "base/random.h"
#include "base/rect.h"
#include "base/str.h"
#include "base/task.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Cursor;
struct SDL_Window;
union SDL_Event;
class TPlatform;
class TSoundManager;
class TAssetManager;
class TMiniVecRendererSink;
class TQmMiniVecDraw;
class TTexture;
class TStringTable;
class TWindowManager;

// The game's entry function: called once with the platform and the joined command line.
using TEntryFunction = void (*)(TPlatform* platform, char const* arguments);

// The SDL side of the platform: the window and its OpenGL context, the event queue and the
// translation of SDL events into TEvent records, the flags the outside world sets (quit,
// close requested, foreground), the platform task list and the sound manager; the program's
// folders and the services the platform owns (window manager, asset manager, string table,
// font registry, glyph rasteriser).
class TPlatformData {
public:
	// The command line is joined at once ("a b" gives "a b "), so that the platform's
	// constructor can see its switches. The flag is not used on this platform.
	TPlatformData(int argc, char const* const* argv, bool flag);
	~TPlatformData();
	TPlatformData(TPlatformData const&) = delete;
	TPlatformData& operator=(TPlatformData const&) = delete;

	// Each argument after the program name followed by one blank.
	static str JoinArguments(int argc, char const* const* argv);

	// ---- events (event.cpp) ----

	// Delivers, in this order of priority: the quit event (once), a close request, the last
	// queued record; otherwise waits up to 1 ms for an SDL event and translates it, or runs
	// an idle round (background back-off, platform tasks) and delivers an idle record.
	void GetEvent(TEvent* event);
	// Translates one SDL event into one or more records appended to the queue. The queue is
	// last in, first out, so the records made from one event are appended in the reverse of
	// their delivery order; the last one appended is delivered first.
	void QueueEvent(SDL_Event const& event);
	// Chooses how typed text reaches the game. Default (both false): key down records from
	// the keyboard and one-byte characters from text input. Byte mode (vorlick only): key
	// down and character records both come from the text, characters above 255 as 63. Full
	// mode (qmUnicode): code point records, with a key down record for ASCII.
	void SetTextInputMode(bool vorlickUnicode, bool qmUnicode);
	// Records for one UTF-16 unit of text in a Unicode mode, appended to out in delivery
	// order. In full mode a high surrogate is remembered until its low surrogate arrives; a
	// lone low surrogate is delivered as its own value.
	void TextUnitRecords(uint32_t unit, std::vector<TEvent>& out);

	// The modifier bits of the keyboard state now.
	static int32_t CurrentModifiers();

	// ---- display, cursor, frames (display.cpp) ----

	// The first call makes the window and its OpenGL 2.1 context, draws one black frame and
	// sets the built-in cursor; full screen fills the desktop with the game's picture scaled
	// and letterboxed.
	void SetDisplay(unsigned width, unsigned height, bool fullScreen);
	bool SetFullscreen(bool fullScreen);
	SDL_Window* GetWindow() const { return mWindow; }
	// Stores the title and gives it to the window, now or when it is made.
	void SetWindowTitle(str title);
	// The game's cursor is drawn only while this is on; the system cursor is shown only
	// outside the picture.
	void ShowCursor(bool show);
	bool IsCursorShown() const { return mCursorShown; }
	// The cursor's picture and hot spot (the picture's pixel hot spot - (1, 1) sits on the
	// mouse); nothing happens for an empty picture or for a hardware cursor that the display
	// handler's options do not allow. With the handler's "mac_use_hw_cursors" option on, the
	// picture becomes the system's colour cursor; otherwise the display handler draws it at
	// the end of every frame. A picture without alpha is colour-keyed (magenta is clear).
	void SetCursor(std::shared_ptr<TTexture> image, TPoint hotSpot, bool hardware);
	// Makes the cursor again from the picture last set, after the hardware-cursor option
	// changed.
	void ApplyCursor();
	// Whether the system's colour cursor made from the picture is in use.
	bool HasHardwareCursor() const { return mHardwareCursor != nullptr; }
	// The mouse in game pixels, and whether it lies on the game's picture.
	TPoint GetMouse() const;
	bool IsMouseInContent() const;
	// Window coordinates to game pixels (the inverse of the letterboxed scaling).
	void MapToGame(int32_t& x, int32_t& y) const;
	// SDL reports the mouse entering and leaving the window itself: nothing to build.
	void BuildMouseTracker() {}
	// Leaves full screen while the game is in the background and returns to it after.
	void SwapDisplayMode();
	float GetViewPortScale() const { return 1.0f; }
	bool BeginDraw(bool keepPrevious);
	void EndDraw(bool present);
	void SwapBuffers();
	// Releases the renderer's OpenGL objects, the context and the window.
	void TeardownDisplay();
	// Makes the renderer draw through OpenGL from now on (the context comes with SetDisplay).
	static void InstallRenderer();

	// ---- folders, product and services (platformdata.cpp) ----

	// The build's version text.
	str GetVersion() const { return mVersion; }
	// The product's name in lower case.
	str GetProductName() const;
	static void Sleep(uint32_t milliseconds);
	// Nothing to prepare on this platform.
	void Init() {}
	// The glyph rasteriser of all text, made (and calibrated, and given a renderer sink) by
	// the first display set-up and installed for the text graphics; deleted by the platform's
	// tear-down (or here, whatever is left), after the text graphics have let go of it.
	void CreateGlyphRasteriser();
	void DeleteGlyphRasteriser();

	TRandom mRandom; // seeded by the platform
	// Absolute paths without a trailing slash; empty when a folder could not be had.
	str mUserDir;
	str mCommonDir;
	str mDesktopDir;
	str mVersion;
	TFontData mFonts;
	TQmMiniVecDraw* mGlyphRasteriser = nullptr; // owned; made by the first display set-up
	std::unique_ptr<TMiniVecRendererSink> mGlyphSink; // the rasteriser's way to the renderer
	TWindowManager* mWindowManager = nullptr;   // owned
	TAssetManager* mAssetManager = nullptr;     // owned
	TStringTable* mStringTable = nullptr;       // owned

	bool mQuit = false;
	bool mCloseRequested = false;
	bool mForeground = true;
	bool mFullscreen = false;
	TEntryFunction mEntry = nullptr;
	str mArguments;
	TTaskList mTasks;
	TSoundManager* mSoundManager = nullptr; // owned
	std::vector<TEvent> mQueue;
	str mTitle;

private:
	void AppendRecord(int32_t type, int32_t data, int32_t x, int32_t y);
	void QueueKeyDown(SDL_Event const& event, TEvent& pending);
	void QueueKeyUp(SDL_Event const& event, TEvent& pending);
	void QueueText(char const* utf8);
	void QueueMouseButton(SDL_Event const& event, TEvent& pending, bool down);
	void QueueWindowEvent(SDL_Event const& event, TEvent& pending);
	void Activate(bool active, TEvent& pending);
	void IdleRound();

	// Hides the system cursor over the picture, unless it is the hardware cursor, whose
	// visibility follows ShowCursor alone.
	void HideSystemCursor();
	void FreeHardwareCursor();

	void RebuildDisplay();   // the display configuration changed
	void InvalidateScreen(); // the mouse moved: the window stack draws again, cursor and all
	void ToggleHUD();        // Alt-F1: the renderer's statistics overlay

	SDL_Window* mWindow = nullptr;
	void* mGLContext = nullptr;
	unsigned mWidth = 0;
	unsigned mHeight = 0;
	bool mCursorShown = true;
	std::shared_ptr<TTexture> mCursorImage;
	TPoint mCursorHotSpot;
	SDL_Cursor* mHardwareCursor = nullptr;
	bool mSystemCursorHidden = false;
	bool mFullscreenHeld = false; // full screen in effect (not swapped out for the background)
	bool mFirstDisplayDone = false;

	bool mVorlickUnicode = false;
	bool mQMUnicode = false;
	bool mQuitSent = false;
	uint32_t mLead = 0;      // pending high surrogate of the text input, 0 for none
	uint32_t mSleepTime = 0; // idle sleep in the background, milliseconds
};
