// mkstrings: makes the string table "strings.xml" from a tab-separated list of texts.
//   mkstrings <list.tsv> <strings.xml>
#include "mkstrings.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: mkstrings <list.tsv> <strings.xml>\n");
		return 2;
	}
	std::ifstream in(argv[1], std::ios::binary);
	if (!in) {
		std::fprintf(stderr, "mkstrings: cannot read %s\n", argv[1]);
		return 1;
	}
	std::ostringstream text;
	text << in.rdbuf();
	std::string xml;
	std::string error;
	if (!TsvToSpreadsheet(text.str(), &xml, &error)) {
		std::fprintf(stderr, "mkstrings: %s: %s\n", argv[1], error.c_str());
		return 1;
	}
	// Written beside the target and renamed over it, so a failed run leaves the old table.
	std::string temporary = std::string(argv[2]) + ".tmp";
	{
		std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
		out.write(xml.data(), std::streamsize(xml.size()));
		out.flush();
		if (!out) {
			std::fprintf(stderr, "mkstrings: cannot write %s\n", temporary.c_str());
			std::remove(temporary.c_str());
			return 1;
		}
	}
	if (std::rename(temporary.c_str(), argv[2]) != 0) {
		std::fprintf(stderr, "mkstrings: cannot replace %s\n", argv[2]);
		std::remove(temporary.c_str());
		return 1;
	}
	return 0;
}
