#pragma once

// A handler of the game state: it sees every value stored (and may claim the change, so that
// later handlers and the store's own reaction do not see it), may change what a read reports,
// and answers the scripts' questions whether the game should be muted, restarted or sent back
// to its menu. The game state owns its handlers.
class TGameStateHandler {
public:
	virtual ~TGameStateHandler() = default;

	// A value was stored under the key. True claims the change.
	virtual bool SetState(char const* key, char const* value) = 0;
	// The value to report for the key; value is what the handler before this one reported.
	// The text needs to stay valid only until the caller has copied it.
	virtual char const* GetState(char const* /*key*/, char const* value) { return value; }
	virtual bool QueryRestartMode() { return false; }
	virtual bool QueryJumpToMenu() { return false; }
	virtual bool QueryMuteGame() { return false; }
	virtual bool QueryPauseGame() { return false; }
	// The store is going away; the handler is deleted right after.
	virtual void ShutdownHandler() { mShutdown = true; }

	// The handler's class name.
	virtual char const* GetTypeName() const = 0;
	bool IsShutdown() const { return mShutdown; }
	// Marks the handler as being freed at the program's tear-down without its shut-down: a
	// discarded handler's destructor saves and writes nothing.
	void Discard() { mDiscarded = true; }
	bool IsDiscarded() const { return mDiscarded; }

private:
	bool mShutdown = false;
	bool mDiscarded = false;
};
