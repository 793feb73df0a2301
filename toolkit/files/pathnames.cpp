/*
 * Hands out the folder prefixes of the game's files from a single object built on first use, and
 * lists a folder by stepping the file layer's cursor until it reports no further file.
 */
#include "toolkit/files/pathnames.h"

#include "files/file.h"
#include "toolkit/files/utils.h"

namespace OvGUI {

std::unique_ptr<Pathnames> Pathnames::sInstance;

Pathnames* Pathnames::instance()
{
	if (!sInstance)
		sInstance.reset(new Pathnames());
	return sInstance.get();
}

void Pathnames::deleteInstance()
{
	sInstance.reset();
}

// The other folders are built from dataFolder and editableAssets, so those two must stay declared
// before them in the class.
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
