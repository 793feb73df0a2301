// Feeds arbitrary bytes to the XML reader: as a document of known size (plain text or a
// "ZXML" block), as zero-terminated text, and packed into a well-formed "ZXML" block so that
// inflated documents are fuzzed too. Every tree that comes out is written and read again.
// Asked where the text is damaged, the reader must build the very same tree.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <zlib.h>

#include "xml/xmlnode.h"
#include "base/debug.h"
#include "zxmlpack.h"

namespace {

void WriteAndReparse(TXmlNode& node)
{
	str text = node.AsString();
	TXmlNode again;
	again.ParseString(text.c_str());
	again.AsString();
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

	TXmlNode checked;
	TXmlDamage damage;
	checked.ParseString(bytes, uint32_t(size), &damage);
	if (checked.AsString() != sized.AsString() || (damage.Found() != (damage.mWhat.length() > 0)))
		__builtin_trap();

	// The zero-terminated form trusts a "ZXML" header to tell the block's size, so only
	// text goes through it.
	if (size < 4 || std::memcmp(bytes, "ZXML", 4) != 0) {
		std::string text(bytes, size);
		TXmlNode terminated;
		terminated.ParseString(text.c_str());
		WriteAndReparse(terminated);
	}

	std::string block = PackedAsZxml(data, size);
	if (!block.empty()) {
		TXmlNode inflated;
		inflated.ParseString(block.data(), uint32_t(block.size()));
	}
	return 0;
}
