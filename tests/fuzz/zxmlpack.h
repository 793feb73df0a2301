#pragma once

// The bytes packed into a well-formed "ZXML" block (the tag, the packed and the unpacked
// sizes as little-endian 32-bit numbers, then the zlib stream), so that a harness can hand
// the readers inflated input as well as raw input. Empty when zlib refuses.

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>

inline std::string PackedAsZxml(uint8_t const* data, size_t size)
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
