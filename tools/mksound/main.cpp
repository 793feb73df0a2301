// mksound: makes the demo sounds of the game (effects, loops, the title music and the songs)
// from a sound list into a folder.
//
//     mksound [list [folder]]      (defaults: data-src/sounds.txt data/assets/sounds)
//
// Exit codes: 0 done, 1 a list or file error, 2 wrong arguments.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mksound.h"

int main(int argc, char** argv)
{
	if (argc > 3) {
		std::fprintf(stderr, "usage: mksound [list [folder]]\n");
		return 2;
	}
	std::string list = argc > 1 ? argv[1] : "data-src/sounds.txt";
	std::string folder = argc > 2 ? argv[2] : "data/assets/sounds";
	std::ifstream in(list, std::ios::binary);
	if (!in) {
		std::fprintf(stderr, "mksound: cannot read %s\n", list.c_str());
		return 1;
	}
	std::ostringstream text;
	text << in.rdbuf();
	std::error_code ignored;
	std::filesystem::create_directories(folder, ignored);
	std::vector<std::string> log;
	std::string error;
	bool ok = mksound::WriteSoundList(text.str(), folder, &log, &error);
	for (std::string const& line : log)
		std::printf("%s\n", line.c_str());
	if (!ok)
		std::fprintf(stderr, "mksound: %s: %s\n", list.c_str(), error.c_str());
	return ok ? 0 : 1;
}
