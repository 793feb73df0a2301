/*
 * Converts bytes to Base64 text and back, one group of three bytes or four characters at a time.
 * Neither conversion is told the size of its output, so callers first get it from the matching
 * GetLength function. No terminating zero is written; the returned count is the only length.
 */
#include "crypto/base64.h"

#include "base/debug.h"

namespace {

constexpr uint32_t kPadValue = 64;
constexpr char kPadChar = '=';

// Stops the build if the tables no longer agree with the padding constants above.
static_assert(BASE64_TABLE[kPadValue] == kPadChar && BASE64_DECODE_TABLE['+'] == 62 && BASE64_DECODE_TABLE[0x80] == 255);

} // namespace

uint32_t Base64EncodeGetLength(uint32_t n)
{
	if (n > kBase64MaxEncodeInput) {
		WriteDbgWarning("Base64EncodeGetLength: %u bytes are too many", static_cast<unsigned>(n));
		return 0;
	}
	// Rounds up to whole groups: 4 bytes give (1 + 1) * 4 = 8 characters.
	return (n / BASE64_INPUT + (n % BASE64_INPUT != 0)) * BASE64_OUTPUT;
}

uint32_t Base64Encode(void* output, void const* input, uint32_t n)
{
	if (n == 0)
		return 0;
	if (!output || !input || n > kBase64MaxEncodeInput) {
		WriteDbgWarning("Base64Encode: bad arguments (%u bytes)", static_cast<unsigned>(n));
		return 0;
	}

	auto const* in = static_cast<unsigned char const*>(input);
	auto* out = static_cast<char*>(output);
	uint32_t written = 0;
	for (uint32_t at = 0; at < n; at += BASE64_INPUT) {
		uint32_t remaining = n - at;
		uint32_t b0 = in[at];
		// Missing bytes count as zero bits. The single byte 0x4D gives the indices 19 and 16, then
		// two pads: "TQ==".
		uint32_t b1 = remaining > 1 ? in[at + 1] : 0;
		uint32_t b2 = remaining > 2 ? in[at + 2] : 0;
		out[written++] = BASE64_TABLE[b0 >> 2];
		out[written++] = BASE64_TABLE[((b0 & 0x03) << 4) | (b1 >> 4)];
		out[written++] = remaining > 1 ? BASE64_TABLE[((b1 & 0x0F) << 2) | (b2 >> 6)] : kPadChar;
		out[written++] = remaining > 2 ? BASE64_TABLE[b2 & 0x3F] : kPadChar;
	}
	return written;
}

uint32_t Base64DecodeGetLength(uint32_t n)
{
	// Written so that n near 2^32 cannot overflow: 3 * ceil(n / 4) < 2^32.
	return (n / BASE64_DECODE_INPUT + (n % BASE64_DECODE_INPUT != 0)) * BASE64_DECODE_OUTPUT;
}

uint32_t Base64Decode(void* output, void const* input, uint32_t n)
{
	if (n == 0)
		return 0;
	if (!output || !input) {
		WriteDbgWarning("Base64Decode: bad arguments (%u characters)", static_cast<unsigned>(n));
		return 0;
	}

	auto const* in = static_cast<unsigned char const*>(input);
	auto* out = static_cast<unsigned char*>(output);
	// Characters past the end of a short last group count as padding.
	auto valueAt = [&](uint32_t i) -> uint32_t { return i < n ? BASE64_DECODE_TABLE[in[i]] : kPadValue; };

	uint32_t count = 0;
	uint32_t written = 0;
	for (uint32_t at = 0; at < n; at += BASE64_DECODE_INPUT) {
		uint32_t a = valueAt(at);
		uint32_t b = valueAt(at + 1);
		uint32_t c = valueAt(at + 2);
		uint32_t d = valueAt(at + 3);
		// The padding value 64 has its low six bits clear, so after the masks and the cut to a
		// byte it adds nothing.
		out[written++] = static_cast<unsigned char>((a << 2) | ((b & 0x30) >> 4));
		out[written++] = static_cast<unsigned char>((b << 4) | ((c & 0x3C) >> 2));
		out[written++] = static_cast<unsigned char>((c << 6) | (d & 0x3F));

		// Three bytes are written for every group, but padding lowers the count: "TQ==" writes 3
		// bytes and returns 1. The output therefore needs the full Base64DecodeGetLength size.
		count += BASE64_DECODE_OUTPUT;
		if (d == kPadValue)
			count -= c == kPadValue ? 2 : 1;
	}
	return count;
}
