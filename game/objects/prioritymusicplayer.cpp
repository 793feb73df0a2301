#include "game/objects/prioritymusicplayer.h"

PriorityMusicPlayer* PriorityMusicPlayer::singleton = nullptr;

PriorityMusicPlayer* PriorityMusicPlayer::instance()
{
	if (!singleton)
		singleton = new PriorityMusicPlayer();
	return singleton;
}

void PriorityMusicPlayer::deleteInstance()
{
	delete singleton;
	singleton = nullptr;
}
