#pragma once

#include "base/str.h"

#include <memory>
#include <vector>

struct lua_State;

// STAND-IN until the options screen's settings are built: the options singleton with the
// logical screen size (always 800 x 600), the window mode, which starts windowed, and the
// two volumes. It does not read or write "options.xml" yet.
class Options {
public:
	static Options* instance();
	static void deleteInstance();

	int getWidth() const { return 800; }
	int getHeight() const { return 600; }
	// -1 while windowed, else the stored colour depth.
	int getUseDepth() const { return windowed ? -1 : depth; }
	bool getWindowed() const { return windowed; }
	void setWindowed(bool w) { windowed = w; }
	// The string-table text "windowtitle".
	str getWindowTitle() const;
	bool gameIsSplit() const { return false; }

	// The volumes, 0 to 1 (0.65 until the player sets them). The music player reads the music
	// volume on every update of a playing song; the effect system copies the effect volume
	// when it is made and when the options are confirmed.
	double getMusicVolume() const { return musicVolume; }
	void setMusicVolume(double v) { musicVolume = v < 0 ? 0 : (v > 1 ? 1 : v); }
	double getSoundEffectVolume() const { return soundEffectVolume; }
	void setSoundEffectVolume(double v) { soundEffectVolume = v < 0 ? 0 : (v > 1 ? 1 : v); }
	int getGameSplitPart() const { return 0; }

	// The install prefix that this installation's preference file names begin with: the
	// 5-digit hash of "orvanegamesinstall".
	str getInstallHash() const { return installPrefix; }
	// The names of the files in the preferences folder that begin with the install prefix,
	// in the file layer's order; resetIterateInstallFiles scans the folder again.
	void scanForInstallFiles();
	void resetIterateInstallFiles();
	bool hasMoreInstallFiles() const;
	str nextInstallFile();

	// Script functions "getScreenWidth" and "getScreenHeight": the logical size, integers.
	int luaGetWidth(lua_State* L);
	int luaGetHeight(lua_State* L);

	// ---- STAND-IN operations for the options dialog until the settings are built in full
	// (bodies in menus_profilestubs.cpp) ----
	bool getFootprintGuideVisible() const;
	void setFootprintGuideVisible(bool visible);
	// The short version tag of the version line: "ov".
	str getCurrentKeyShortVersion() const;
	// Writes "options.xml" to the preferences folder.
	void writeXML();
	// ---- end of the stand-in operations ----

private:
	Options();

	static std::unique_ptr<Options> sInstance;

	bool windowed = true;
	int depth = 32;
	double musicVolume = 0.65;
	double soundEffectVolume = 0.65;
	str installPrefix;
	int installPrefixLength = 5;
	int installFileIndex = -1;
	std::vector<str> installFiles;
};
