#include "game/objects/prioritymusicplayer.h"

std::unique_ptr<PriorityMusicPlayer> PriorityMusicPlayer::sInstance;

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

int PriorityMusicPlayer::addMusic(int songId, int priority, bool noClear)
{
	++lastRequestId;
	requests.push_back(Request{lastRequestId, songId, priority, noClear});
	return lastRequestId;
}

void PriorityMusicPlayer::removeMusic(int id)
{
	requests.remove_if([id](Request const& r) { return r.id == id; });
}

void PriorityMusicPlayer::clearMusic()
{
	requests.remove_if([](Request const& r) { return !r.noClear; });
}
