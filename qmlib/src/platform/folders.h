#pragma once

#include "base/str.h"

// The folders the program reads and writes, found the Linux way. Each returns an absolute
// path without a trailing slash, or the empty string when the folder cannot be had. The
// process umask is never changed.
class TFolders {
public:
	// The folder holding "assets" and the ignore lists: $VELLUMKIT_RESOURCES when set,
	// else the "data" folder beside the executable, else the "data" folder of the source
	// tree the program was built from, else the current folder. Nothing is created.
	static str Resources();
	// The user's folder of one game: $XDG_DATA_HOME (default ~/.local/share) / publisher /
	// game, created (mode 0700) when missing. Publisher and game names must be single
	// folder names (not empty, no "/", not "." or "..", no control bytes).
	static str User(str publisher, str game);
	// The folder a game shares between its profiles: $XDG_DATA_HOME / publisher /
	// "common" / game, created (mode 0755, the folders above it 0700) when missing.
	static str Common(str publisher, str game);
	// $XDG_DESKTOP_DIR when set, else ~/Desktop. Nothing is created.
	static str Desktop();

	// Creates every missing folder of an absolute path with the mode (less the umask);
	// true when the whole path is a folder afterwards.
	static bool MakeFolders(str path, uint32_t mode);

private:
	static str DataHome();
	// The variable's value when it is an absolute path, else the home folder plus belowHome.
	static str EnvironmentOrHome(char const* variable, char const* belowHome);
	static str Home();
};
