// mkbody: draws the body layers of the characters and horses.
//   mkbody <work folder> <assets folder>
// writes the descriptions "bodyatlas.txt" (for tools/mkatlas) and "bodyanimations.txt" (for
// tools/mkanims) into the work folder, and "characterpiecedefs.xml" and
// "charactermultipieces.xml" into the assets folder. The targets atlas_images and
// animations_data run it first and hand its descriptions on, so that the image maps and the
// animation definitions are each made once from all their sources.
#include <cstdio>
#include <fstream>
#include <string>

#include "mkbody.h"

namespace {

bool Write(std::string const& file, std::string const& text)
{
	std::string temporary = file + ".tmp";
	{
		std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
		out << text;
		out.flush();
		if (!out) {
			std::fprintf(stderr, "mkbody: cannot write %s\n", temporary.c_str());
			std::remove(temporary.c_str());
			return false;
		}
	}
	if (std::rename(temporary.c_str(), file.c_str()) != 0) {
		std::fprintf(stderr, "mkbody: cannot replace %s\n", file.c_str());
		std::remove(temporary.c_str());
		return false;
	}
	return true;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 3) {
		std::fprintf(stderr, "usage: mkbody <work folder> <assets folder>\n");
		return 2;
	}
	std::string const work = argv[1], assets = argv[2];
	mkbody::Files files = mkbody::MakeBodyFiles();
	bool ok = Write(work + "/bodyatlas.txt", files.atlas) &&
	          Write(work + "/bodyanimations.txt", files.animations) &&
	          Write(assets + "/characterpiecedefs.xml", files.pieceDefs) &&
	          Write(assets + "/charactermultipieces.xml", files.multiPieces);
	return ok ? 0 : 1;
}
