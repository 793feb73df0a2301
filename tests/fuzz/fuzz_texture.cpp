// Feeds arbitrary bytes to the texture loader as a JPEG colour picture with a PNG mask beside
// it: the first four bytes (little-endian) give the length of the JPEG part, the rest of the
// input is the mask. Both become memory files, the JPEG loaded once with the mask found as its
// ".mask.png" companion and once with the mask named without an extension; the texture data
// is the memory back end, so no GL is involved.

#include <cstddef>
#include <cstdint>

#include "app/platform.h"
#include "base/debug.h"
#include "files/file.h"
#include "render/texture.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	static bool quiet = [] {
		SetDbgSink([](char const*) {});
		TPlatform::SetConfig(TPlatform::kAutoMergeMask, "1");
		return true;
	}();
	(void)quiet;
	if (size < 4 || size > (1u << 20))
		return 0;
	size_t jpegSize = size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 |
	                  size_t(data[3]) << 24;
	size_t rest = size - 4;
	if (jpegSize > rest)
		jpegSize = rest;
	uint8_t const* jpeg = data + 4;
	uint8_t const* mask = jpeg + jpegSize;
	TFile::AddMemoryFile("fuzz/sky.jpg", jpeg, uint32_t(jpegSize));
	TFile::AddMemoryFile("fuzz/sky.mask.png", mask, uint32_t(rest - jpegSize));
	{
		std::shared_ptr<TTexture> companion = TTexture::Get("fuzz/sky.jpg", 0);
		std::shared_ptr<TTexture> merged = TTexture::GetMerged("fuzz/sky.jpg", "fuzz/sky.mask", 0);
	}
	TFile::AddMemoryFile("fuzz/sky.jpg", nullptr, 0);
	TFile::AddMemoryFile("fuzz/sky.mask.png", nullptr, 0);
	return 0;
}
