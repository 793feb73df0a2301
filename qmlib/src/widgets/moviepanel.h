#pragma once

#include "base/str.h"

// Set while a movie panel holds a started movie; the display code can read it when it
// switches modes.
extern bool gbFlashPlaying;

// The movie panel as the window script owns it: one movie, by logical name, played through
// the movie service (see movieservice.h) over the game window. While the movie plays the
// window stack's drawing is suspended; stopping or deleting the panel resumes it.
//
// A movie that does not exist, or that the service cannot start, makes Start answer false;
// the window script then deletes the panel and its callers take their image fallback.
//
// Main thread only.
class TFlashHost {
public:
	explicit TFlashHost(char const* name);
	// Ends a movie that still plays and lets the window stack draw again.
	~TFlashHost();
	TFlashHost(TFlashHost const&) = delete;
	TFlashHost& operator=(TFlashHost const&) = delete;

	// False when the movie does not exist or cannot start. On success the window stack
	// stops drawing until Stop or destruction.
	bool Start(bool loop, bool withStrings, bool allowInput);
	// The window stack draws again; the window script deletes the panel right after.
	void Stop();
	// False unless a started movie still plays.
	bool IsPlaying();

	str GetName() const { return mName; }
	// Whether the named movie exists.
	bool IsValid() const { return mValid; }
	bool IsStarted() const { return mStarted; }

private:
	void Suspend(bool suspended);

	str mName;
	bool mValid = false;
	bool mStarted = false;
	bool mLoop = false;
	bool mWithStrings = false;
	bool mAllowInput = false;
};
