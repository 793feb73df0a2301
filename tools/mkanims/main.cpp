// mkanims: makes the animation definitions "animationdefs.bin" from their text description.
//   mkanims <animations.txt> <animationdefs.bin>
#include "mkanims.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: mkanims <animations.txt> <animationdefs.bin>\n");
		return 2;
	}
	std::ifstream in(argv[1], std::ios::binary);
	if (!in) {
		std::fprintf(stderr, "mkanims: cannot read %s\n", argv[1]);
		return 1;
	}
	std::ostringstream text;
	text << in.rdbuf();
	std::string bytes;
	std::string error;
	if (!AnimationTextToBinary(text.str(), &bytes, &error)) {
		std::fprintf(stderr, "mkanims: %s: %s\n", argv[1], error.c_str());
		return 1;
	}
	// Written beside the target and renamed over it, so a failed run leaves the old file.
	std::string temporary = std::string(argv[2]) + ".tmp";
	{
		std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), std::streamsize(bytes.size()));
		out.flush();
		if (!out) {
			std::fprintf(stderr, "mkanims: cannot write %s\n", temporary.c_str());
			std::remove(temporary.c_str());
			return 1;
		}
	}
	if (std::rename(temporary.c_str(), argv[2]) != 0) {
		std::fprintf(stderr, "mkanims: cannot replace %s\n", argv[2]);
		std::remove(temporary.c_str());
		return 1;
	}
	return 0;
}
