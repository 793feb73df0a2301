#include "game/objects/prioritymusicplayer.h"

std::unique_ptr<PriorityMusicPlayer> PriorityMusicPlayer::sInstance;

PriorityMusicPlayer::Song const PriorityMusicPlayer::kSongs[kNumSongs] = {
	{"tense", "floattense.ogg", true, 0.7},
	{"extratense", "tense2.ogg", false, 0.7},
	{"intense", "tense3.ogg", false, 0.7},
	{"court", "court.ogg", true, 0.5},
	{"overworld", "overworld.ogg", true, 0.5},
	{"combat", "combat.ogg", false, 1.0},
	{"title", "title.ogg", false, 1.0},
	{"float", "float.ogg", true, 1.0},
	{"sad", "sad.ogg", true, 0.8},
	{"homely", "homely.ogg", true, 0.55},
	{"victory", "victory.ogg", true, 1.0},
	{"cardinalsguards", "cardinalsguards.ogg", true, 0.7},
	{"church", "church.ogg", true, 0.6},
	{"cardinal", "cardinal.ogg", true, 0.6},
	{"waterflute", "waterflute.ogg", false, 1.0},
	{"love", "love.ogg", true, 1.0},
	{"ball", "ball.ogg", true, 1.0},
	{"none", nullptr, false, 1.0},
};

PriorityMusicPlayer* PriorityMusicPlayer::instance()
{
	if (!sInstance)
		sInstance.reset(new PriorityMusicPlayer());
	return sInstance.get();
}

void PriorityMusicPlayer::deleteInstance()
{
	sInstance.reset();
}

PriorityMusicPlayer::PriorityMusicPlayer()
{
	for (int id = 0; id < kNumSongs; ++id)
		songIds[kSongs[id].name] = id;
}

int PriorityMusicPlayer::addMusic(int songId, int priority, bool noClear)
{
	++lastRequestId;
	requests.push_back(Request{lastRequestId, songId, priority, noClear});
	return lastRequestId;
}

int PriorityMusicPlayer::addMusic(str songName, int priority, bool noClear)
{
	return addMusic(stringToID(songName), priority, noClear);
}

void PriorityMusicPlayer::removeMusic(int id)
{
	requests.remove_if([id](Request const& r) { return r.id == id; });
}

void PriorityMusicPlayer::clearMusic()
{
	requests.remove_if([](Request const& r) { return !r.noClear; });
}

int PriorityMusicPlayer::stringToID(str name) const
{
	auto found = songIds.find(name);
	return found == songIds.end() ? kSilentSong : found->second;
}

str PriorityMusicPlayer::idToString(int id) const
{
	return id >= 0 && id < kNumSongs ? str(kSongs[id].name) : str(kSongs[kSilentSong].name);
}

str PriorityMusicPlayer::getSongFile(int id)
{
	if (id < 0 || id >= kNumSongs || !kSongs[id].file)
		return str();
	return str(kSongs[id].file);
}
