#pragma once

#include <memory>
#include <vector>

#include "base/str.h"

namespace OvGUI {

// Where the game's files lie, as prefixes of the framework's logical file names: data below
// the asset root, files written for the player below "user:", the replay on "desktop:".
class Pathnames {
public:
	static Pathnames* instance();
	static void deleteInstance();

	str getDataFolder() const { return dataFolder; }
	str getEditableAssets() const { return editableAssets; }
	str getScripts() const { return scripts; }
	str getLevels() const { return levels; }
	// Points the levels folder somewhere else (a tool's or a test's folder below "user:",
	// where level files can be written). Until the instance is deleted.
	void setLevels(str folder) { levels = folder; }
	str getVectorMaps() const { return vectorMaps; }
	str getGraphics() const { return graphics; }
	str getSound() const { return sounds; }
	str getFonts() const { return fonts; }
	str getPreferences() const { return preferences; }
	str getDesktop() const { return desktop; }

	// Appends the names (without the folder) of the files directly in folder, in the file
	// layer's order. out is not cleared.
	void getAllFilesInFolder(str folder, std::vector<str>& out);

private:
	Pathnames();
	Pathnames(Pathnames const&) = delete;
	Pathnames& operator=(Pathnames const&) = delete;

	str name;
	str dataFolder;
	str editableAssets;
	str scripts;
	str levels;
	str vectorMaps;
	str graphics;
	str sounds;
	str music;
	str fonts;
	str preferences;
	str desktop;
	static std::unique_ptr<Pathnames> sInstance;
};

} // namespace OvGUI
