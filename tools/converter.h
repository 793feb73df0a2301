#pragma once

// The command line shared by the data tools that turn one text file into one data file:
//   <tool> <input> <output>
// The output is written beside the target and renamed over it, so a failed run leaves the
// old file. Exit codes: 0 done, 1 a file or conversion error, 2 wrong arguments.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// convert(text, &output, &error) makes the output bytes, or gives false and a message.
template <class TConvert>
int RunFileConverter(int argc, char** argv, char const* tool, char const* usage,
                     TConvert convert)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: %s %s\n", tool, usage);
		return 2;
	}
	std::ifstream in(argv[1], std::ios::binary);
	if (!in) {
		std::fprintf(stderr, "%s: cannot read %s\n", tool, argv[1]);
		return 1;
	}
	std::ostringstream text;
	text << in.rdbuf();
	std::string output;
	std::string error;
	if (!convert(text.str(), &output, &error)) {
		std::fprintf(stderr, "%s: %s: %s\n", tool, argv[1], error.c_str());
		return 1;
	}
	std::string temporary = std::string(argv[2]) + ".tmp";
	{
		std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
		out.write(output.data(), std::streamsize(output.size()));
		out.flush();
		if (!out) {
			std::fprintf(stderr, "%s: cannot write %s\n", tool, temporary.c_str());
			std::remove(temporary.c_str());
			return 1;
		}
	}
	if (std::rename(temporary.c_str(), argv[2]) != 0) {
		std::fprintf(stderr, "%s: cannot replace %s\n", tool, argv[2]);
		std::remove(temporary.c_str());
		return 1;
	}
	return 0;
}
