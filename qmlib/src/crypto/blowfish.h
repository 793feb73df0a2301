#pragma once

#include <cstdint>
#include <memory>

// The Blowfish block cipher as published: 16 rounds, the initial P-array and S-boxes made
// from the fractional hexadecimal digits of pi, the standard key schedule. Data is handled
// in electronic-codebook mode; each 8-byte block is read and written as two big-endian
// 32-bit halves (bytes 0-3 the left half, 4-7 the right half).
//
// Enciphered data format (what EncryptString writes and DecryptString reads):
//   the plain bytes, followed by 1 to 8 padding bytes that each hold the number of padding
//   bytes (8 when the plain length is already a multiple of 8), all enciphered block by
//   block. Enciphered data is therefore always a non-empty multiple of 8 bytes. Nothing
//   authenticates it: a wrong key deciphers to garbage.
class TBlowfish {
public:
	static constexpr int32_t kRounds = 16;
	static constexpr int32_t kPEntries = kRounds + 2;
	static constexpr int32_t kSBoxes = 4;
	static constexpr int32_t kSBoxEntries = 256;
	static constexpr int32_t kBlockSize = 8;
	// The largest plain length EncryptString takes: the padded result must fit an int32_t.
	static constexpr int32_t kMaxDataLength = INT32_MAX - kBlockSize - (INT32_MAX % kBlockSize);

	// The tables start out as the pi digits (not yet keyed).
	TBlowfish();
	~TBlowfish();
	TBlowfish(TBlowfish const&) = delete;
	TBlowfish& operator=(TBlowfish const&) = delete;

	// The standard key schedule over keyLength bytes of key; it starts again from the pi
	// digits, so a cipher can be keyed more than once. Only the first 72 bytes matter (the
	// key is cycled over the P-array). An empty key (or a null one) is logged and leaves
	// the key mix-in out, so the cipher stays usable and deterministic.
	void Init(unsigned char const* key, int32_t keyLength);

	// Pads and enciphers length bytes of data. Returns the new array and its length through
	// outLength when that is not null. A negative length, null data with a non-zero length
	// or a length above kMaxDataLength is logged and gives null (outLength 0).
	std::unique_ptr<char[]> EncryptString(char const* data, int32_t length, int32_t* outLength);
	// Deciphers length bytes (a length that is not a multiple of 8 is filled up with zero
	// bytes first) and drops the padding: the last byte, taken as a signed count p, gives
	// the result length length - p when that lies within 0..length, else the result is
	// empty. An empty input gives an empty result. The array is never null on success;
	// bad arguments (as for EncryptString) are logged and give null (outLength 0).
	std::unique_ptr<char[]> DecryptString(char const* data, int32_t length, int32_t* outLength);

	// One block in place.
	void EncipherBlock(uint32_t& left, uint32_t& right) const;
	void DecipherBlock(uint32_t& left, uint32_t& right) const;

	// The size of the last output the owning TEncrypt copied out; 0 until then.
	uint32_t GetLastOutputSize() const { return mLastOutputSize; }
	void SetLastOutputSize(uint32_t size) { mLastOutputSize = size; }

private:
	uint32_t Round(uint32_t x) const;
	void ResetTables();
	// Enciphers or deciphers length bytes in place; length is a multiple of 8.
	void EncipherBuffer(unsigned char* data, int32_t length) const;
	void DecipherBuffer(unsigned char* data, int32_t length) const;

	uint32_t mP[kPEntries];
	std::unique_ptr<uint32_t[]> mS[kSBoxes];
	uint32_t mLastOutputSize = 0;
};
