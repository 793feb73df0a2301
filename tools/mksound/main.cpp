// mksound: writes the demo sounds of the game (the effects "click" and "rain", the title
// music and the songs of the music player that the demo asks for) into a folder.
//
//     mksound [folder]      (default: data/assets/sounds)

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "mksound.h"

int main(int argc, char** argv)
{
	std::string folder = argc > 1 ? argv[1] : "data/assets/sounds";
	std::error_code error;
	std::filesystem::create_directories(folder, error);
	std::vector<std::string> log;
	bool ok = mksound::WriteDemoSounds(folder, &log);
	for (std::string const& line : log)
		std::printf("%s\n", line.c_str());
	return ok ? 0 : 1;
}
