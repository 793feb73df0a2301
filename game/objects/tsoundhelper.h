#pragma once

#include <memory>

// Hands out the sound groups of the game's own sounds. The framework sets volume per sound
// group, not per play, so every effect sample, loop channel and song gets a group of its own
// from this one counter and sets its volume through that group.
class TSoundHelper {
public:
	static constexpr int kFirstGroupID = 1000;

	static TSoundHelper* instance();
	// The toolkit manager's shut-down calls it (through the game's hooks), so that a new
	// manager hands out groups from the start again.
	static void deleteInstance();

	// Each returns the next group id and advances the counter (one counter for both).
	int getSoundEffectGroupID() { return nextGroupID++; }
	int getMusicGroupID() { return nextGroupID++; }

private:
	TSoundHelper() = default;

	static std::unique_ptr<TSoundHelper> sInstance;
	int nextGroupID = kFirstGroupID;
};
