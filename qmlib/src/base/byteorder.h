#pragma once

#include <cstddef>
#include <cstdint>

// Fixed-width integers as bytes. The binary files of the framework, the toolkit and the data
// tools (archives, compressed XML, vector fonts, the toolkit's binary files) are all
// little-endian; cipher blocks and PNG chunks are big-endian. The readers in the game and the
// writers in the tools share these, so that the two sides of one format cannot disagree.

// The low `bytes` bytes of value at out, lowest first.
inline void StoreLE(unsigned char* out, uint64_t value, size_t bytes)
{
	for (size_t i = 0; i < bytes; ++i)
		out[i] = static_cast<unsigned char>(value >> (8 * i));
}

// The `bytes` bytes at in, lowest first.
inline uint64_t LoadLE(void const* in, size_t bytes)
{
	auto const* b = static_cast<unsigned char const*>(in);
	uint64_t value = 0;
	for (size_t i = 0; i < bytes; ++i)
		value |= uint64_t(b[i]) << (8 * i);
	return value;
}

inline uint16_t LoadLE16(void const* in) { return static_cast<uint16_t>(LoadLE(in, 2)); }
inline uint32_t LoadLE32(void const* in) { return static_cast<uint32_t>(LoadLE(in, 4)); }

// Appends the low `bytes` bytes of value, lowest first, to a byte string (std::string or a
// vector of bytes).
template <class TBytes>
void AppendLE(TBytes& out, uint64_t value, size_t bytes)
{
	using TByte = typename TBytes::value_type;
	for (size_t i = 0; i < bytes; ++i)
		out.push_back(static_cast<TByte>(static_cast<unsigned char>(value >> (8 * i))));
}

template <class TBytes>
void AppendLE16(TBytes& out, uint16_t value)
{
	AppendLE(out, value, 2);
}

template <class TBytes>
void AppendLE32(TBytes& out, uint32_t value)
{
	AppendLE(out, value, 4);
}

template <class TBytes>
void AppendLE64(TBytes& out, uint64_t value)
{
	AppendLE(out, value, 8);
}

// Big-endian words, highest byte first.
inline void StoreBE32(unsigned char* out, uint32_t value)
{
	for (size_t i = 0; i < 4; ++i)
		out[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

inline uint32_t LoadBE32(void const* in)
{
	auto const* b = static_cast<unsigned char const*>(in);
	return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}

template <class TBytes>
void AppendBE32(TBytes& out, uint32_t value)
{
	using TByte = typename TBytes::value_type;
	for (size_t i = 0; i < 4; ++i)
		out.push_back(static_cast<TByte>(static_cast<unsigned char>(value >> (24 - 8 * i))));
}
