// STAND-IN bodies of the profile operations that end, start or move a game session, until
// the profiles' own land (then this file goes). They do what the profile dialogs need:
// switch, rename (the files follow) and remove (the files go).
#include "game/screens/profiles.h"

#include "files/file.h"
#include "game/session/gamewindow.h"
#include "toolkit/manager.h"
#include "toolkit/pathnames.h"
#include "toolkit/utils.h"

#include <algorithm>

namespace {

GameWindow* sessionWindow()
{
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	return manager ? dynamic_cast<GameWindow*>(manager->getChild("gamewindow")) : nullptr;
}

str preferences()
{
	return OvGUI::Pathnames::instance()->getPreferences();
}

char const* const kEndings[2] = {".xml", ".bin"};

} // namespace

void Profiles::setActiveProfile(str name)
{
	if (name == activeProfile)
		return;
	GameWindow* game = sessionWindow();
	if (game && game->isInitialized())
		game->finish();
	activeProfile = name;
	if (game)
		game->init(name, "");
}

void Profiles::changeProfileName(str oldName, str newName)
{
	if (oldName == newName)
		return;
	GameWindow* game = sessionWindow();
	if (oldName != activeProfile && game) {
		if (game->isInitialized())
			game->finish();
		game->init(oldName, "");
	}
	activeProfile = newName;
	if (game && game->isInitialized()) {
		game->saveProgress(getProgressFilename(newName));
		game->savePersistentStats(getPersistentStatsFilename(newName));
	}
	std::replace(profiles.begin(), profiles.end(), oldName, newName);
	writeXML();
	// The old files go only once the new ones are there; where a save could not be made,
	// the old file moves to the new name instead, so that no progress is lost.
	str const stems[2][2] = {
		{getProgressFilename(oldName), getProgressFilename(newName)},
		{getPersistentStatsFilename(oldName), getPersistentStatsFilename(newName)},
	};
	for (auto const& stem : stems) {
		if (stem[0] == stem[1])
			continue;
		for (char const* ending : kEndings) {
			str from = preferences() + stem[0] + str(ending);
			str to = preferences() + stem[1] + str(ending);
			if (!TFile::Exists(from))
				continue;
			if (TFile::Exists(to))
				OvGUI::deleteFile(from);
			else
				TFile::RenameFile(from, to);
		}
	}
}

void Profiles::removeProfile(str name)
{
	if (name == activeProfile) {
		GameWindow* game = sessionWindow();
		if (game && game->isInitialized())
			game->finish();
		activeProfile = str();
	}
	profiles.remove(name);
	writeXML();
	for (str const& stem : {getProgressFilename(name), getPersistentStatsFilename(name)})
		for (char const* ending : kEndings)
			OvGUI::deleteFile(preferences() + stem + str(ending));
}
