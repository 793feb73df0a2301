#pragma once

#include <memory>

// STAND-IN until the music is built: the priority music player singleton, whose per-frame
// update does nothing yet.
class PriorityMusicPlayer {
public:
	static PriorityMusicPlayer* instance();
	static void deleteInstance();

	void update() {}

private:
	PriorityMusicPlayer() = default;

	static std::unique_ptr<PriorityMusicPlayer> sInstance;
};
