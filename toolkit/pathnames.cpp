/*
 * Hands out one shared set of folder paths, created on first request and joined from two base
 * folders, and lists a folder's files by bare name.
 */
#include "toolkit/pathnames.h"

#include "files/file.h"
#include "toolkit/utils.h"

namespace OvGUI {

Pathnames* Pathnames::singleton = nullptr;

Pathnames* Pathnames::instance()
{
	if (!singleton)
		singleton = new Pathnames();
	return singleton;
}

void Pathnames::deleteInstance()
{
	delete singleton;
	singleton = nullptr;
}

// Members initialise in declaration order, so the class must declare dataFolder and editableAssets
// before the paths joined from them.
Pathnames::Pathnames()
	: name("sabrenauts"), dataFolder(""), editableAssets(""), scripts(editableAssets + "scripts/"),
	  levels(editableAssets + "levels/"), vectorMaps(editableAssets + "vectormaps/"),
	  graphics(dataFolder + "graphics/"), sounds(dataFolder + "sounds/"),
	  music(dataFolder + "music/"), fonts(dataFolder + "fonts/"), preferences("user:"),
	  desktop("desktop:")
{
}

void Pathnames::getAllFilesInFolder(str folder, std::vector<str>& out)
{
	str cursor;
	while (TFile::GetNextFile(folder, &cursor, false))
		out.push_back(stripFolder(cursor));
}

} // namespace OvGUI
