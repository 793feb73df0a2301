#pragma once

#include "base/str.h"

// What plays movies (".swf" intro and outro sequences) over the game window for the movie
// panel. The panel asks the installed service to start a movie, polls it each frame and
// stops it; while a movie plays the window stack draws nothing.
//
// This platform has no movie player, so the service installed by default answers that no
// movie can start: callers such as the splash screens then show their image instead. Tests
// and a future player install their own service with SetInstance.
//
// Main thread only.
class TMovieService {
public:
	virtual ~TMovieService() = default;

	// Starts playing the movie of that logical name; false when it cannot start.
	// withStrings: the movie is given the "FLASH_" texts of the string table.
	// allowInput: the movie may take mouse and keyboard input.
	virtual bool Start(str name, bool loop, bool withStrings, bool allowInput) = 0;
	// Whether the movie started last still plays.
	virtual bool IsPlaying() = 0;
	// Ends the movie started last; nothing when none plays.
	virtual void Stop() = 0;

	// The service in use: the one installed, else the built-in one that starts nothing.
	static TMovieService* GetInstance();
	// Not owned; null goes back to the built-in service.
	static void SetInstance(TMovieService* service);

private:
	static TMovieService* sInstance; // not owned: the installer keeps it
};

// The built-in service: no movie can start (the log says why), none is ever playing.
class TNoMovieService : public TMovieService {
public:
	bool Start(str name, bool loop, bool withStrings, bool allowInput) override;
	bool IsPlaying() override { return false; }
	void Stop() override {}
};
