#pragma once

#include "core/event.h"
#include "core/str.h"
#include "core/task.h"

#include <cstdint>
#include <vector>

struct SDL_Window;
union SDL_Event;
class TPlatform;
class TSoundManager;

// The game's entry function: called once with the platform and the joined command line.
using TEntryFunction = void (*)(TPlatform* platform, char const* arguments);

// The SDL side of the platform: the window and its OpenGL context, the event queue and the
// translation of SDL events into TEvent records, the flags the outside world sets (quit,
// close requested, foreground), the platform task list and the sound manager.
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

	// ---- display (platformdata.cpp) ----

	void SetDisplay(unsigned width, unsigned height, bool fullScreen);
	bool SetFullscreen(bool fullScreen);
	SDL_Window* GetWindow() const { return mWindow; }

	// Start of TPlatform::Timer in time source microseconds; kept after destruction so the
	// timer never jumps back.
	static uint64_t mStartMicroseconds;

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

	// Hooks for the parts of the framework that are not here yet.
	void RebuildDisplay();   // the display configuration changed
	void InvalidateScreen(); // the mouse moved: the drawn cursor must follow
	void ToggleHUD();        // Alt-F1: the renderer's statistics overlay

	SDL_Window* mWindow = nullptr;
	void* mGLContext = nullptr;
	unsigned mWidth = 0;
	unsigned mHeight = 0;

	bool mVorlickUnicode = false;
	bool mQMUnicode = false;
	bool mQuitSent = false;
	uint32_t mLead = 0;      // pending high surrogate of the text input, 0 for none
	uint32_t mSleepTime = 0; // idle sleep in the background, milliseconds
};
