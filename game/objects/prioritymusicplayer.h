#pragma once

#include <list>
#include <map>
#include <memory>

#include "base/str.h"

// STAND-IN until the music is built: the priority music player singleton. It keeps the real
// song table (ids, reference names, files) and the real request list (ids, songs, priorities)
// that the game's music requesters add to and withdraw from, so they can be driven and
// checked now; choosing and playing a song is not built yet and the per-frame update does
// nothing.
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

	// One song of the table; the index in the table is the song id.
	struct Song {
		// The name requests and scripts use.
		char const* name;
		// In the sounds folder, streamed; null for the silent song.
		char const* file;
		bool fadeIn;
		double volume;
	};
	static constexpr int kNumSongs = 18;
	// The silent song "none": what an unknown song name requests.
	static constexpr int kSilentSong = 17;
	static Song const kSongs[kNumSongs];

	static PriorityMusicPlayer* instance();
	static void deleteInstance();

	// Appends a request; ids count up from 1 and are never reused. Returns the id.
	int addMusic(int songId, int priority, bool noClear);
	// The same for the song of that name (the silent song for a name not in the table).
	int addMusic(str songName, int priority, bool noClear);
	// Withdraws the request with that id; nothing when there is none.
	void removeMusic(int id);
	// Withdraws every request without the no-clear flag.
	void clearMusic();
	// The requests, oldest first.
	std::list<Request> const& getRequests() const { return requests; }

	// The song id of the name; kSilentSong when the name is not in the table.
	int stringToID(str name) const;
	// The name of the song id; "none" for an id outside the table.
	str idToString(int id) const;
	// The song's file name in the sounds folder; empty for the silent song and for an id
	// outside the table.
	static str getSongFile(int id);

	void update() {}

private:
	PriorityMusicPlayer();

	std::map<str, int> songIds;
	std::list<Request> requests;
	int lastRequestId = 0;

	static std::unique_ptr<PriorityMusicPlayer> sInstance;
};
