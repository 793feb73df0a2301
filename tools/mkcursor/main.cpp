// mkcursor: draws the framework's built-in 32 x 32 arrow cursor, encodes it as a palette
// PNG and writes it as a C++ byte array (qmlib/src/platform/systemcursor.cpp).
//   mkcursor <output.cpp>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include <zlib.h>

#include "base/byteorder.h"

namespace {

// The arrow, hot spot at the top left: 'X' outline (black), '.' fill (white), blank clear.
char const* const kArrow[] = {
	"X",
	"XX",
	"X.X",
	"X..X",
	"X...X",
	"X....X",
	"X.....X",
	"X......X",
	"X.......X",
	"X........X",
	"X.........X",
	"X......XXXXX",
	"X...X..X",
	"X..XX..X",
	"X.X  X..X",
	"XX   X..X",
	"X     X..X",
	"      X..X",
	"       XX",
};
constexpr int kSide = 32;

void Chunk(std::string& png, char const* type, std::string const& data)
{
	AppendBE32(png, uint32_t(data.size()));
	std::string body = std::string(type, 4) + data;
	png += body;
	AppendBE32(png, uint32_t(crc32(0, reinterpret_cast<Bytef const*>(body.data()), uInt(body.size()))));
}

std::string MakePng()
{
	// Palette index per pixel: 0 clear, 1 black, 2 white; every row starts with filter 0.
	std::string raw;
	for (int y = 0; y < kSide; ++y) {
		raw += char(0);
		std::string row = y < int(sizeof kArrow / sizeof kArrow[0]) ? kArrow[y] : "";
		for (int x = 0; x < kSide; ++x) {
			char c = x < int(row.size()) ? row[size_t(x)] : ' ';
			raw += char(c == 'X' ? 1 : c == '.' ? 2 : 0);
		}
	}
	uLongf packedSize = compressBound(uLong(raw.size()));
	std::vector<Bytef> packed(packedSize);
	compress2(packed.data(), &packedSize, reinterpret_cast<Bytef const*>(raw.data()), uLong(raw.size()), 9);

	std::string png = "\x89PNG\r\n\x1a\n";
	std::string header;
	AppendBE32(header, kSide);
	AppendBE32(header, kSide);
	header += char(8); // bits per index
	header += char(3); // palette
	header += std::string(3, char(0)); // deflate, filter set 0, no interlace
	Chunk(png, "IHDR", header);
	Chunk(png, "PLTE", std::string("\x00\x00\x00\x00\x00\x00\xff\xff\xff", 9));
	Chunk(png, "tRNS", std::string(1, char(0))); // index 0 clear, the others opaque
	Chunk(png, "IDAT", std::string(reinterpret_cast<char const*>(packed.data()), packedSize));
	Chunk(png, "IEND", "");
	return png;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc != 2) {
		std::fprintf(stderr, "usage: mkcursor <output.cpp>\n");
		return 2;
	}
	std::string png = MakePng();
	std::string out =
		"// Made by tools/mkcursor: the built-in arrow cursor, a 32 x 32 palette PNG.\n"
		"#include \"platform/systemcursor.h\"\n\n"
		"unsigned char const kSystemCursorPng[] = {";
	for (size_t i = 0; i < png.size(); ++i) {
		out += i % 16 == 0 ? "\n\t" : " ";
		char hex[8];
		std::snprintf(hex, sizeof hex, "0x%02x,", unsigned(static_cast<unsigned char>(png[i])));
		out += hex;
	}
	out += "\n};\n\nuint32_t const kSystemCursorPngSize = sizeof kSystemCursorPng;\n";
	std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
	file << out;
	return file ? 0 : 1;
}
