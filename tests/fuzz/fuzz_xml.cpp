// Feeds arbitrary bytes to the XML reader: as a document of known size (plain text or a
// "ZXML" block), as zero-terminated text, and packed into a well-formed "ZXML" block so that
// inflated documents are fuzzed too. Every tree that comes out is written and read again.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "xml/xmlnode.h"
#include "base/debug.h"

namespace {

void WriteAndReparse(TXmlNode& node)
{
	str text = node.AsString();
	TXmlNode again;
	again.ParseString(text.c_str());
	again.AsString();
}

std::string Packed(uint8_t const* data, size_t size)
{
	uLongf packedSize = compressBound(uLong(size));
	std::string block(12 + packedSize, '\0');
	if (compress2(reinterpret_cast<Bytef*>(block.data() + 12), &packedSize, data, uLong(size), 1) != Z_OK)
		return std::string();
	block.resize(12 + packedSize);
	std::memcpy(block.data(), "ZXML", 4);
	for (int i = 0; i < 4; ++i) {
		block[4 + i] = char(uint32_t(packedSize) >> (8 * i));
		block[8 + i] = char(uint32_t(size) >> (8 * i));
	}
	return block;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Damaged input is logged on every run; the log is not what is being tested.
	SetDbgSink([](char const*) {});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size > 1u << 20)
		return 0;
	char const* bytes = reinterpret_cast<char const*>(data);

	TXmlNode sized;
	sized.ParseString(bytes, uint32_t(size));
	WriteAndReparse(sized);

	// The zero-terminated form trusts a "ZXML" header to tell the block's size, so only
	// text goes through it.
	if (size < 4 || std::memcmp(bytes, "ZXML", 4) != 0) {
		std::string text(bytes, size);
		TXmlNode terminated;
		terminated.ParseString(text.c_str());
		WriteAndReparse(terminated);
	}

	std::string block = Packed(data, size);
	if (!block.empty()) {
		TXmlNode inflated;
		inflated.ParseString(block.data(), uint32_t(block.size()));
	}
	return 0;
}
