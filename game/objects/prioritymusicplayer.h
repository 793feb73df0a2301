#pragma once

#include <list>
#include <memory>

// STAND-IN until the music is built: the priority music player singleton. It keeps the real
// request list (ids, songs, priorities) that the game's music requesters add to and withdraw
// from, so they can be driven and checked now; choosing and playing a song is not built yet
// and the per-frame update does nothing.
class PriorityMusicPlayer {
public:
	// One request for a song.
	struct Request {
		int id;
		int songId;
		int priority;
		// Survives clearMusic.
		bool noClear;
	};

	static PriorityMusicPlayer* instance();
	static void deleteInstance();

	// Appends a request; ids count up from 1 and are never reused. Returns the id.
	int addMusic(int songId, int priority, bool noClear);
	// Withdraws the request with that id; nothing when there is none.
	void removeMusic(int id);
	// Withdraws every request without the no-clear flag.
	void clearMusic();
	// The requests, oldest first.
	std::list<Request> const& getRequests() const { return requests; }

	void update() {}

private:
	PriorityMusicPlayer() = default;

	std::list<Request> requests;
	int lastRequestId = 0;

	static std::unique_ptr<PriorityMusicPlayer> sInstance;
};
