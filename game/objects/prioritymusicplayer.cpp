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
