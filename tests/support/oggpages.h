#pragma once

// Writes the right checksum into every whole Ogg page of some bytes. Damaged or mutated
// pages would otherwise fail their checksum and be skipped before their packets reach the
// decoder; tests and fuzz targets that mean to feed it damaged packets repair them first.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace oggpages {

// Ogg's page checksum: CRC-32, polynomial 0x04C11DB7, not reflected, starting at 0.
inline uint32_t PageCrc(uint8_t const* bytes, size_t count)
{
	uint32_t crc = 0;
	for (size_t i = 0; i < count; ++i) {
		crc ^= uint32_t(bytes[i]) << 24;
		for (int bit = 0; bit < 8; ++bit)
			crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
	}
	return crc;
}

inline void FixChecksums(std::vector<uint8_t>& bytes)
{
	size_t at = 0;
	while (at + 27 <= bytes.size()) {
		if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
			++at;
			continue;
		}
		size_t segments = bytes[at + 26];
		size_t header = 27 + segments;
		if (at + header > bytes.size())
			break;
		size_t body = 0;
		for (size_t i = 0; i < segments; ++i)
			body += bytes[at + 27 + i];
		if (at + header + body > bytes.size())
			break;
		std::memset(&bytes[at + 22], 0, 4);
		uint32_t crc = PageCrc(&bytes[at], header + body);
		for (int i = 0; i < 4; ++i)
			bytes[at + 22 + i] = uint8_t(crc >> (8 * i));
		at += header + body;
	}
}

} // namespace oggpages
