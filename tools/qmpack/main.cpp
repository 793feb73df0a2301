// qmpack: packs a folder into a QMPK archive, or lists one.
//   qmpack pack <folder> <archive.qmp>
//   qmpack list <archive.qmp>

#include <cstdio>
#include <cstring>

#include "qmpack.h"

int main(int argc, char** argv)
{
	std::string error;
	if (argc == 4 && strcmp(argv[1], "pack") == 0) {
		if (!PackFolder(argv[2], argv[3], &error)) {
			fprintf(stderr, "qmpack: %s\n", error.c_str());
			return 1;
		}
		return 0;
	}
	if (argc == 3 && strcmp(argv[1], "list") == 0) {
		std::vector<TPackEntry> entries;
		if (!ListArchive(argv[2], &entries, &error)) {
			fprintf(stderr, "qmpack: %s\n", error.c_str());
			return 1;
		}
		for (auto const& e : entries)
			printf("%10u %10u  %s\n", e.mOffset, e.mLength, e.mName.c_str());
		return 0;
	}
	fprintf(stderr, "usage: qmpack pack <folder> <archive.qmp>\n       qmpack list <archive.qmp>\n");
	return 2;
}
