// Opens arbitrary bytes as an Ogg Vorbis sound through the data-source factory, from a memory
// file: streamed from the file, or held in memory (decoded whole or kept compressed, as its
// length decides). Every frame is read in odd-sized requests, then the source is read again
// at positions picked by the input, which makes the decoder seek back and forth. Mutated
// pages would nearly all fail their checksum and be skipped by the decoder, so the harness
// can write the right checksums into the pages first, letting damaged packets through.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "files/file.h"
#include "base/debug.h"
#include "platform/oggdatasource.h"
#include "sound/sounddatasource.h"
#include "sound/sounddatasourcefactory.h"

// libvorbisfile 1.3.7 keeps 8 bytes of every open that fails on a damaged header, whatever the
// caller does afterwards (ov_clear included); that is the library's, not the reader's.
extern "C" char const* __lsan_default_suppressions()
{
	return "leak:libvorbisfile.so\n";
}
#include "../support/oggpages.h"

namespace {

// Reads from the start to the end in requests of the given size; returns the bytes read.
uint64_t ReadAll(TSoundDataSource& source, uint32_t request, std::vector<uint8_t>& buffer)
{
	uint64_t position = 0;
	// The reads stop at the end the decoder finds; the raw length only bounds them.
	uint64_t limit = std::min<uint64_t>(source.GetRawLength(), 64u * 1024u * 1024u);
	while (position < limit) {
		uint32_t got = source.Read(buffer.data(), uint32_t(position), request);
		if (got == 0)
			break;
		position += got;
	}
	return position;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Damaged input is logged on every run; the log is not what is being tested.
	SetDbgSink([](char const*) {});
	TOggDataSource::Register();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size < 1 || size > (1u << 20))
		return 0;
	// The first byte picks streaming, the size of the requests (odd sizes split frames) and
	// whether the page checksums are made right.
	bool stream = (data[0] & 1) != 0;
	uint32_t request = 1u + 2u * ((data[0] >> 1) & 0x3Fu) * 37u;
	std::vector<uint8_t> bytes(data + 1, data + size);
	if (data[0] & 0x80)
		oggpages::FixChecksums(bytes);
	TFile::AddMemoryFile("fuzz.ogg", bytes.data(), uint32_t(bytes.size()));
	{
		std::shared_ptr<TSoundDataSource> source = TSoundDataSourceFactory::Create("fuzz.ogg", stream);
		if (source) {
			source->GetChannels();
			source->GetBitRate();
			source->GetSeconds();
			std::vector<uint8_t> buffer(request);
			uint64_t end = ReadAll(*source, request, buffer);
			// Seeks: positions taken from the input, inside and past the end.
			for (size_t i = 1; i + 4 <= bytes.size() && i < 64; i += 4) {
				uint32_t at = uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8
					| uint32_t(bytes[i + 2]) << 16 | uint32_t(bytes[i + 3]) << 24;
				if (end > 0 && (i & 4) == 0)
					at = uint32_t(at % (end + 16));
				source->Read(buffer.data(), at, request);
			}
		}
	}
	TFile::AddMemoryFile("fuzz.ogg", nullptr, 0);
	return 0;
}
