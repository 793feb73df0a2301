#include "game/screens/gameretrywindow.h"

#include "game/objects/prioritymusicplayer.h"
#include "toolkit/stringtable.h"

GameRetryWindow::GameRetryWindow()
	: explanation(OvGUI::StringTable::instance()->getString("youhavefailed"))
{
	setName("gameretrywindow");
}

GameRetryWindow::~GameRetryWindow() = default;

void GameRetryWindow::messageBecomeVisible()
{
	if (musicRequest == -1)
		musicRequest = PriorityMusicPlayer::instance()->addMusic("sad", kMusicPriority, true);
}

void GameRetryWindow::messageBecomeInvisible()
{
	if (musicRequest != -1)
		PriorityMusicPlayer::instance()->removeMusic(musicRequest);
	musicRequest = -1;
}
