#pragma once

#include <map>
#include <memory>
#include <vector>

#include "base/str.h"

class TGameStateHandler;

// The game's key-value state that scripts and metrics handlers share. One instance, made on
// first use while the platform exists and deleted when the platform goes. Main thread only.
class TGameState {
public:
	// The instance; made on the first call while a platform exists, else null when none was
	// made.
	static TGameState* GetInstance();
	static void DeleteInstance();

	// Keeps the handler (owned from now on) and tells it every value stored later.
	void RegisterHandler(TGameStateHandler* handler);
	size_t GetHandlerCount() const { return mHandlers.size(); }
	TGameStateHandler* GetHandler(size_t index) const;

	void SetState(str key, str value);
	// The empty string for a key never set.
	str GetState(str key) const;

private:
	TGameState() = default;

	static std::unique_ptr<TGameState> sInstance;
	std::map<str, str> mState;
	std::vector<std::unique_ptr<TGameStateHandler>> mHandlers;
};
