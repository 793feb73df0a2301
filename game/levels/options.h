#pragma once

#include "base/str.h"

#include <memory>
#include <vector>

struct lua_State;

// The game's own settings: display mode, window title, volumes, the footprint guide, the
// joystick switch and the install prefix that this installation's preference file names
// begin with. Made at the very start of the game proper from "options.xml" and "install.txt"
// in the preferences folder; written back when the options window is confirmed and at every
// shut-down.
//
// "options.xml" (plain XML, written in exactly this order):
//   <options lih="install prefix">
//     <display width="" height="" depth="" windowed="true|false"/>
//     <control sensitivity="" joystickon="true|false"/>
//     <sound musicvolume="" effectvolume=""/>
//     <footprint on="true|false"/>
//   </options>
// An absent element or attribute leaves the default. A volume outside 0 to 1 is taken as the
// nearest end, one that is not a number (nan) leaves the default; each is told in the file's
// one log line, and the value used is what is written back. The width, height, depth and
// sensitivity steer nothing: they are kept and written back as they were read.
//
// "install.txt": when it holds exactly five characters they become the install prefix; when
// empty, the "lih" of "options.xml" does. A prefix is only taken when it is one to five of
// A-Z a-z 0-9 _ - (it becomes the start of file names); anything else keeps the hash.
class Options {
public:
	static Options* instance();
	static void deleteInstance();

	// Reads "options.xml"; true when the document loaded (nothing changes otherwise).
	bool readXML();
	void writeXML();
	// Applies "install.txt" to the install prefix.
	void checkForInstallTxt();

	// The logical screen: always 800 x 600, whatever is stored.
	int getWidth() const { return 800; }
	int getHeight() const { return 600; }
	// -1 while windowed, else the stored colour depth.
	int getUseDepth() const { return windowed ? -1 : depth; }
	bool getWindowed() const { return windowed; }
	void setWindowed(bool w) { windowed = w; }
	bool getFootprintGuideVisible() const { return footprintGuideVisible; }
	void setFootprintGuideVisible(bool on) { footprintGuideVisible = on; }
	// The string-table text "windowtitle".
	str getWindowTitle() const;
	str getInstallHash() const { return installPrefix; }
	str getCurrentKeyShortVersion() const { return shortVersion; }

	// The volumes, 0 to 1 as the options window sets them. The music player reads the music
	// volume on every update of a playing song; the effect system copies the effect volume
	// when it is made and when the options are confirmed. A volume is kept as "options.xml"
	// reads it back: one that is not a number is refused (the volume stays as it was), one
	// outside 0 to 1 is held to that range, each told in one line the first time.
	double getMusicVolume() const { return musicVolume; }
	void setMusicVolume(double v) { musicVolume = keptVolume("setMusicVolume", v, musicVolume); }
	double getSoundEffectVolume() const { return soundEffectVolume; }
	void setSoundEffectVolume(double v)
	{
		soundEffectVolume = keptVolume("setSoundEffectVolume", v, soundEffectVolume);
	}
	bool isJoystickOn() const { return joystickOn; }
	// 1: mission markers draw the breadcrumb trail.
	int getMarkerPointerType() const { return markerPointerType; }

	// The names of the files in the preferences folder that begin with the install prefix,
	// in the file layer's order; resetIterateInstallFiles scans the folder again.
	void scanForInstallFiles();
	void resetIterateInstallFiles();
	bool hasMoreInstallFiles() const;
	str nextInstallFile();

	// The one-part edition.
	bool gameIsSplit() const { return false; }
	int getGameSplitPart() const { return 0; }

	// Script functions "getScreenWidth", "getScreenHeight", "getMusicVolume",
	// "setMusicVolume" (a non-number reads as 0; kept as setMusicVolume keeps it) and
	// "getExploreTutOn" (always true).
	int luaGetWidth(lua_State* L);
	int luaGetHeight(lua_State* L);
	int luaGetMusicVolume(lua_State* L);
	int luaSetMusicVolume(lua_State* L);
	int luaGetExploreTutOn(lua_State* L);

	// Whether text may serve as an install prefix: 1 to 5 of A-Z a-z 0-9 _ -.
	static bool isValidInstallPrefix(str const& text);

private:
	Options();

	// The volume a setter keeps of the one asked for (current when it is refused).
	double keptVolume(char const* setter, double wanted, double current);

	static std::unique_ptr<Options> sInstance;

	str filename = "options.xml";
	bool encryptFile = false;
	int width = 800;
	int height = 600;
	int depth = 16;
	bool windowed = false;
	bool footprintGuideVisible = true;
	str savedInstallPrefix;
	str installPrefix;
	int installHashDigits = 5;
	int installPrefixLength = 5;
	str shortVersion = "ov";
	double sensitivity = 0.5;
	double musicVolume = 0.65;
	double soundEffectVolume = 0.65;
	bool joystickOn = false;
	int markerPointerType = 1;
	int installFileIndex = -1;
	std::vector<str> installFiles;
	// Whether a volume that is no number, or one outside 0 to 1, has been told.
	bool volumeNotANumberTold = false;
	bool volumeOutOfRangeTold = false;
};
