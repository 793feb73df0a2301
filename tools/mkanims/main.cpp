// mkanims: makes the animation definitions "animationdefs.bin" from their text descriptions.
//   mkanims <animations.txt>... <animationdefs.bin>
// Several descriptions are read as one, in the order given; each is checked on its own first,
// so that a message names the file and line at fault.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "mkanims.h"

int main(int argc, char** argv)
{
	if (argc < 3) {
		std::fprintf(stderr, "usage: mkanims <animations.txt>... <animationdefs.bin>\n");
		return 2;
	}
	std::string all;
	std::string bytes;
	std::string error;
	for (int i = 1; i < argc - 1; ++i) {
		std::ifstream in(argv[i], std::ios::binary);
		if (!in) {
			std::fprintf(stderr, "mkanims: cannot read %s\n", argv[i]);
			return 1;
		}
		std::ostringstream text;
		text << in.rdbuf();
		if (!AnimationTextToBinary(text.str(), &bytes, &error)) {
			std::fprintf(stderr, "mkanims: %s: %s\n", argv[i], error.c_str());
			return 1;
		}
		all += text.str();
		if (!all.empty() && all.back() != '\n')
			all += '\n';
	}
	if (!AnimationTextToBinary(all, &bytes, &error)) {
		std::fprintf(stderr, "mkanims: %s\n", error.c_str());
		return 1;
	}
	std::string const target = argv[argc - 1];
	std::string const temporary = target + ".tmp";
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
	if (std::rename(temporary.c_str(), target.c_str()) != 0) {
		std::fprintf(stderr, "mkanims: cannot replace %s\n", target.c_str());
		std::remove(temporary.c_str());
		return 1;
	}
	return 0;
}
