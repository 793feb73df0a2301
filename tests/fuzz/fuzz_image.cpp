// Feeds arbitrary bytes to the image decoders through the file layer (as a memory file) and
// to the texture loader with a mask. The first byte picks the path: 0 PNG, 1 JPEG,
// 2 JPEG-2000, 3 a PNG texture with the rest also as its mask, 4 a slow JPEG-2000 texture.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "files/file.h"
#include "render/imagefile.h"
#include "render/memorytexturedata.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size < 1 || size > (1u << 20))
		return 0;
	int path = data[0] % 5;
	std::vector<uint8_t> bytes(data + 1, data + size);
	char const* name = path == 0 || path == 3 ? "fuzz.png" : path == 1 ? "fuzz.jpg" : "fuzz.jp2";
	TFile::AddMemoryFile(name, bytes.data(), uint32_t(bytes.size()));
	unsigned char* pixels = nullptr;
	int w = 0, h = 0, side = 0, alpha = 0;
	unsigned long background = 0;
	switch (path) {
	case 0:
		if (EzPngLoadImage(name, &pixels, &w, &h, &side, &background, &alpha))
			EzPngFreeImage(pixels);
		break;
	case 1:
		if (EzJpegLoadImage(name, &pixels, &w, &h, &side))
			EzJpegFreeImage(pixels);
		break;
	case 2:
		if (EzJp2LoadImage(name, &pixels, &w, &h, &side, &alpha))
			EzJp2FreeImage(pixels);
		break;
	case 3: {
		TFile::AddMemoryFile("fuzzmask.png", bytes.data(), uint32_t(bytes.size()));
		TMemoryTextureData texture;
		texture.mFlags = TTextureData::kAlphaFromFile | TTextureData::kSimple;
		texture.LoadFile(name, "fuzzmask.png");
		TFile::AddMemoryFile("fuzzmask.png", nullptr, 0);
		break;
	}
	default: {
		TMemoryTextureData texture;
		texture.LoadFile("fuzz.jp2?slow", nullptr);
		break;
	}
	}
	TFile::AddMemoryFile(name, nullptr, 0);
	return 0;
}
