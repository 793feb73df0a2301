#pragma once

#include <list>
#include <map>
#include <memory>
#include <vector>

#include "base/str.h"
#include "game/levels/scriptquota.h"
#include "game/levels/musicrequests.h"

class TSound;
class TSoundInstance;
struct lua_State;

// One request for a song: whoever wants music adds one and keeps its id to withdraw it.
struct PriorityMusic {
	int id;
	int songId;
	int priority;
	// Survives clearMusic.
	bool noClear;

	int getID() const { return id; }
	int getSongID() const { return songId; }
	int getPriority() const { return priority; }
	bool getNoClear() const { return noClear; }
};

// One song of the music player's table. The framework sets volume per sound group, not per
// play, so each song streams its file in a group of its own and fades by setting that group's
// volume: the options' music volume times the song's own volume times the fade level, set
// again only when it changes.
//
// A fade-in song rises from its level to full over a second; any other song sounds at full
// level at once, but when it takes over from songs that are fading out it waits 0.3 s before
// its sound starts. A song fading out stops (its sound killed) when its level reaches 0. The
// silent song has no file, no sound and no group: choosing it only fades the others out.
class PrioritySong {
public:
	// Seconds a song without fade-in waits for the others to fade before it sounds.
	static constexpr double kWaitTime = 0.3;

	// file: the file in the sounds folder; empty for the silent song. The sound is got on the
	// song's first start, so a table song that nothing asks for never opens its file.
	PrioritySong(str file, str refName, bool fadeIn, double volume);
	// Kills the sound if it plays.
	~PrioritySong();
	PrioritySong(PrioritySong const&) = delete;
	PrioritySong& operator=(PrioritySong const&) = delete;

	// Makes the song the one that plays; othersFading: some other song is fading out.
	void play(bool othersFading);
	void fadeOut();
	// Kills the sound and resets the song.
	void stop();
	// Per frame, while the song plays: the wait, the fade, the group volume.
	void update();
	bool isPlaying() const { return playing; }
	str getRefName() const { return refName; }
	// Sets the group volume for the fade level when it differs from the one set last.
	void setSDKSoundVolume(double level);
	// Kills the sound if it plays; stopped, level 0, no volume set.
	void resetVars();

	bool isSilent() const { return silent; }
	bool hasFadeIn() const { return fadeIn; }
	double getVolume() const { return volume; }
	// The song's volume group; -1 for the silent song.
	int getGroup() const { return group; }
	double getLevel() const { return level; }
	bool isWaiting() const { return waiting; }
	bool isFadingIn() const { return fadingIn; }
	bool isFadingOut() const { return fadingOut; }
	// The play of the song's sound; empty while it does not sound.
	std::shared_ptr<TSoundInstance> const& getInstance() const { return instance; }

private:
	// Starts the sound looped unless it is playing already.
	void startSound();

	str file;
	str refName;
	bool silent;
	bool fadeIn;
	double volume;
	int group = -1;
	std::shared_ptr<TSound> sound;
	std::shared_ptr<TSoundInstance> instance;
	bool playing = false;
	bool waiting = false;
	double waitTime = 0;
	bool fadingIn = false;
	bool fadingOut = false;
	double level = 0;
	double lastAppliedVolume = -1;
};

// All background music of the game: a fixed table of songs and a list of requests, each a
// song with a priority. The song of the highest-priority request plays (the earliest among
// equals; a priority of -1 or less is never chosen), and when the choice changes the songs
// that play fade out while the chosen one comes in. The choice is made again only after the
// list has changed; with no eligible request the music that plays goes on. The toolkit
// manager calls update once per frame, in menus and game alike.
class PriorityMusicPlayer final : public MusicRequests {
public:
	using Request = PriorityMusic;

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
	// Scripts' addMusic adds nothing while this many requests are held (ScriptQuota): it
	// returns -1, an id no request has. No-clear requests outlive the session, so a script
	// that never withdraws its own would otherwise fill the list for good.
	static constexpr size_t kMaxRequests = 100;
	// The silent song "none": what an unknown song name requests.
	static constexpr int kSilentSong = 17;
	static Song const kSongs[kNumSongs];

	static PriorityMusicPlayer* instance();
	// Deletes the requests and the songs, killing every song's sound.
	static void deleteInstance();

	~PriorityMusicPlayer();
	PriorityMusicPlayer(PriorityMusicPlayer const&) = delete;
	PriorityMusicPlayer& operator=(PriorityMusicPlayer const&) = delete;

	// Appends a request; ids count up from 1 and are never reused. Returns the id.
	int addMusic(int songId, int priority, bool noClear) override;
	// The same for the song of that name (the silent song for a name not in the table).
	int addMusic(str songName, int priority, bool noClear);
	// Withdraws the request with that id; nothing when there is none. Either way the choice
	// is made again.
	void removeMusic(int id) override;
	// Withdraws every request without the no-clear flag. The session calls it at its end, so
	// a refusal of the next session's addMusic is told again.
	void clearMusic();
	// The requests, oldest first.
	std::list<Request> const& getRequests() const { return requests; }
	// The request whose song plays: the highest priority, the earliest among equals; null
	// when no request has a priority above -1.
	PriorityMusic const* getHighestPriorityMusic() const;

	// Per frame: switches to the chosen song when the requests changed, then updates every
	// song in id order.
	void update();
	// Fades out every song that plays (the chosen one too) and plays the chosen one; an id
	// outside the table plays the silent song.
	void play(int songId);

	// The song of the id; null outside the table.
	PrioritySong* getSong(int id) const;

	// The song id of the name; kSilentSong when the name is not in the table.
	int stringToID(str name) const;
	// The name of the song id; "none" for an id outside the table.
	str idToString(int id) const;
	// The song's file name in the sounds folder; empty for the silent song and for an id
	// outside the table.
	static str getSongFile(int id);

	// Script functions.
	// addMusic(name, priority, noClear) -> request id: the priority rounded, no-clear only
	// when the third argument is the boolean true; an unknown name requests the silent song.
	int luaAddMusic(lua_State* L);
	// removeMusic(id): the id rounded.
	int luaRemoveMusic(lua_State* L);
	// getHighestPriorityMusic() -> the chosen request's song name, "none" without one.
	int luaGetHighestPriorityMusic(lua_State* L);

private:
	PriorityMusicPlayer();

	std::vector<std::unique_ptr<PrioritySong>> songs;
	std::map<str, int> songIds;
	std::list<Request> requests;
	int lastRequestId = 0;
	bool changed = true;
	ScriptQuota quota{"music requests", kMaxRequests};

	static std::unique_ptr<PriorityMusicPlayer> sInstance;
};
