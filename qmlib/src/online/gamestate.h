#pragma once

#include <map>
#include <memory>
#include <vector>

#include "base/str.h"

class TGameState;
class TGameStateHandler;

// The store's shared parts: the one instance and the registered handlers, in registration
// order (the store owns them).
class TGameStateData {
public:
	static TGameState* mGameState;
	static std::vector<TGameStateHandler*> mHandlers;
};

// The game's named states: text values under text keys that window scripts set and read. Every
// change is offered to the registered handlers in order; "mute" silences the sound through the
// master volume and gives it back when cleared. Scripts reach it through "GetState",
// "_SetState", "QueryMuteGame", "QueryRestartMode" and "QueryJumpToMenu". Main thread only.
class TGameState {
public:
	static char const* const kMute;

	// The store; made by the first call that finds a platform (which also registers the script
	// functions in the window script), else whatever exists (null before).
	static TGameState* GetInstance();
	// Deletes the store: each handler is shut down and deleted, in order.
	static void DeleteInstance();
	// The program's tear-down: frees the handlers without shutting them down (they write
	// nothing: no session blocks, no play time), then the store.
	static void DiscardInstance();

	// Keeps the handler (owned from now on); needs no store.
	static void RegisterHandler(TGameStateHandler* handler);
	static size_t GetHandlerCount() { return TGameStateData::mHandlers.size(); }
	static TGameStateHandler* GetHandler(size_t index);

	virtual ~TGameState();

	// Stores the value. A key beginning with "++" stores one more than the integer the rest of
	// the key holds, whatever the value.
	void SetState(str key, str value);
	// The stored value as the handlers report it; a key never set is entered empty.
	str GetState(str key);
	bool QueryMuteGame();
	bool QueryRestartMode();
	bool QueryJumpToMenu();

private:
	TGameState();

	std::map<str, str> mStates;
	// The master volume in force when the game was muted; 0 while not muted.
	float mSavedVolume = 0;
};

// Stores through the store when there is one; nothing otherwise.
void SetState(str key, str value);
