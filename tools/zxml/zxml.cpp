// zxml: compresses an XML file into a "ZXML" block, or inflates one back to text.
//
//   zxml c INPUT.xml OUTPUT    pack (zlib's one-call compression at the best level)
//   zxml d INPUT OUTPUT.xml    unpack, with the checks the game applies when reading
//
// Block layout (integers little-endian): "ZXML", the compressed length, the uncompressed
// length, then the zlib stream. Paths are plain paths of the machine, not logical names.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "base/byteorder.h"
#include "xml/xmlnode.h"

namespace {

bool ReadAll(char const* path, std::string& out)
{
	std::ifstream in(path, std::ios::binary);
	if (!in)
		return false;
	out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	return !in.bad();
}

bool WriteAll(char const* path, char const* data, size_t size)
{
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out.write(data, std::streamsize(size));
	out.close();
	return bool(out);
}

int Pack(char const* from, char const* to)
{
	std::string text;
	if (!ReadAll(from, text)) {
		std::fprintf(stderr, "zxml: cannot read %s\n", from);
		return 1;
	}
	if (text.size() > TXmlNode::kMaxInflated) {
		std::fprintf(stderr, "zxml: %s is larger than the %u bytes a reader accepts\n", from,
			unsigned(TXmlNode::kMaxInflated));
		return 1;
	}
	uLongf packedSize = compressBound(uLong(text.size()));
	std::vector<Bytef> packed(packedSize);
	if (compress2(packed.data(), &packedSize, reinterpret_cast<Bytef const*>(text.data()),
			uLong(text.size()), Z_BEST_COMPRESSION) != Z_OK) {
		std::fprintf(stderr, "zxml: compressing %s failed\n", from);
		return 1;
	}
	std::string block = "ZXML";
	AppendLE32(block, uint32_t(packedSize));
	AppendLE32(block, uint32_t(text.size()));
	block.append(reinterpret_cast<char const*>(packed.data()), packedSize);
	if (!WriteAll(to, block.data(), block.size())) {
		std::fprintf(stderr, "zxml: cannot write %s\n", to);
		return 1;
	}
	return 0;
}

int Unpack(char const* from, char const* to)
{
	std::string block;
	if (!ReadAll(from, block)) {
		std::fprintf(stderr, "zxml: cannot read %s\n", from);
		return 1;
	}
	if (block.size() > 0xFFFFFFFFu) {
		std::fprintf(stderr, "zxml: %s is too large\n", from);
		return 1;
	}
	std::vector<char> text;
	if (!TXmlNode::InflateZxml(block.data(), uint32_t(block.size()), text, from))
		return 1; // the reason is on the debug log
	if (!WriteAll(to, text.data(), text.size())) {
		std::fprintf(stderr, "zxml: cannot write %s\n", to);
		return 1;
	}
	return 0;
}

} // namespace

int main(int argc, char** argv)
{
	if (argc == 4 && std::strcmp(argv[1], "c") == 0)
		return Pack(argv[2], argv[3]);
	if (argc == 4 && std::strcmp(argv[1], "d") == 0)
		return Unpack(argv[2], argv[3]);
	std::fprintf(stderr,
		"usage: zxml c INPUT.xml OUTPUT   compress XML into a ZXML block\n"
		"       zxml d INPUT OUTPUT.xml   inflate a ZXML block back to XML\n");
	return 2;
}
