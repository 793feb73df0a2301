#include "game/screens/levelupwindow.h"

#include <string>

#include "game/objects/prioritymusicplayer.h"
#include "toolkit/stringtable.h"

LevelUpWindow::LevelUpWindow()
{
	setName("levelup");
}

LevelUpWindow::~LevelUpWindow() = default;

void LevelUpWindow::messageBecomeVisible()
{
	if (musicRequest == -1)
		musicRequest = PriorityMusicPlayer::instance()->addMusic("victory", kMusicPriority, true);
}

void LevelUpWindow::messageBecomeInvisible()
{
	if (musicRequest != -1)
		PriorityMusicPlayer::instance()->removeMusic(musicRequest);
	musicRequest = -1;
}

void LevelUpWindow::init(int oldL, int newL, int oldMelee, int newMelee, int oldDefence,
	int newDefence, int oldHonour, int newHonour, int oldRanged, int newRanged)
{
	oldLevel = oldL;
	newLevel = newL;
	int const olds[4] = {oldMelee, oldDefence, oldHonour, oldRanged};
	int const news[4] = {newMelee, newDefence, newHonour, newRanged};
	for (int i = 0; i < 4; ++i) {
		oldStats[i] = olds[i];
		newStats[i] = news[i];
	}
	description = OvGUI::StringTable::instance()->getString("levelupdescription",
		str(std::to_string(newLevel).c_str()));
}
