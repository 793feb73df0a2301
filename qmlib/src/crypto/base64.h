#pragma once

#include <array>
#include <cstdint>

// Base64 with the standard alphabet and "=" padding (RFC 4648). The caller provides the
// output buffer, sized with the matching GetLength function.
//
// The decoder is lenient, as the enciphered documents it reads have always been decoded:
// input whose length is not a multiple of 4 counts as padded with "=", and characters
// outside the alphabet (white space and every byte of 128 and above included) are not
// rejected but enter the arithmetic with the value 255.

// The 64 characters of the alphabet followed by the padding character "=".
inline constexpr char BASE64_TABLE[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

constexpr std::array<uint8_t, 256> MakeBase64DecodeTable()
{
	std::array<uint8_t, 256> table{};
	for (auto& entry : table)
		entry = 255;
	for (uint8_t i = 0; i < 65; ++i)
		table[static_cast<unsigned char>(BASE64_TABLE[i])] = i;
	return table;
}

// Character value of every byte: 0 to 63 for the alphabet, 64 for "=", 255 otherwise.
// Indexed by the byte as an unsigned char, so every byte has an entry.
inline constexpr std::array<uint8_t, 256> BASE64_DECODE_TABLE = MakeBase64DecodeTable();

// Bytes per group and characters per group when encoding, and the reverse for decoding.
inline constexpr uint32_t BASE64_INPUT = 3;
inline constexpr uint32_t BASE64_OUTPUT = 4;
inline constexpr uint32_t BASE64_DECODE_INPUT = 4;
inline constexpr uint32_t BASE64_DECODE_OUTPUT = 3;

// The largest byte count whose encoded length still fits 32 bits.
inline constexpr uint32_t kBase64MaxEncodeInput = 0xFFFFFFFFu / BASE64_OUTPUT * BASE64_INPUT;

// Characters for n bytes: 4 * ceil(n / 3). 0 (and a debug line) for n above
// kBase64MaxEncodeInput.
uint32_t Base64EncodeGetLength(uint32_t n);
// Writes the text of the n bytes (no terminating zero); returns the characters written.
// 0 bytes, or more than kBase64MaxEncodeInput, write nothing and give 0.
uint32_t Base64Encode(void* output, void const* input, uint32_t n);
// The buffer the decoder needs for n characters: 3 * ceil(n / 4).
uint32_t Base64DecodeGetLength(uint32_t n);
// Decodes n characters into output, which must hold Base64DecodeGetLength(n) bytes: every
// group writes all three bytes. Returns the data bytes decoded: 3 per group, 1 less when
// its fourth character is "=", 2 less when its third and fourth both are.
uint32_t Base64Decode(void* output, void const* input, uint32_t n);
