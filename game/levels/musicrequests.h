#pragma once

// The game's music as the level model asks for it: a level's own song and its music areas
// request a song at a priority and withdraw the request again. The folder that plays the
// music registers where its player is found (made on first use) at start-up; without one a
// request is refused with -1 and nothing plays.
class MusicRequests {
public:
	// The request's id, -1 when refused.
	virtual int addMusic(int songId, int priority, bool noClear) = 0;
	// Nothing for an id that is not held.
	virtual void removeMusic(int id) = 0;

	// The registered player; null when none is registered.
	static MusicRequests* get();
	using Source = MusicRequests* (*)();
	static void setSource(Source source);

protected:
	MusicRequests() = default;
	~MusicRequests() = default;
};
