/*
 * Checks the Base64 encoder, decoder, length functions and decode table against fixed values and
 * against each other. Two helpers wrap the raw calls: they ask a length function for the size, let
 * the coder fill a buffer of that size, and compare the returned count with it.
 */
#include "crypto/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Encode(std::string const& data)
{
	std::string out(Base64EncodeGetLength(uint32_t(data.size())), '?');
	uint32_t written = Base64Encode(out.data(), data.data(), uint32_t(data.size()));
	EXPECT_EQ(written, out.size());
	return out;
}

std::string Decode(std::string const& text)
{
	// An upper bound that ignores padding: "TQ==" gets 3 bytes but holds 1, so the string is cut
	// to the count below.
	std::string out(Base64DecodeGetLength(uint32_t(text.size())), '?');
	uint32_t count = Base64Decode(out.data(), text.data(), uint32_t(text.size()));
	EXPECT_LE(count, out.size());
	out.resize(count);
	return out;
}

TEST(Base64, Lengths)
{
	struct Case {
		uint32_t n;
		uint32_t encoded;
		uint32_t decodeBuffer;
	} const cases[] = {{0, 0, 0}, {1, 4, 3}, {2, 4, 3}, {3, 4, 3}, {4, 8, 3}, {5, 8, 6}, {8, 12, 6}};
	// Both lengths round up to whole groups: 5 bytes take two groups, so 8 characters, and 5
	// characters count as two groups, so 6 bytes.
	for (auto const& c : cases) {
		SCOPED_TRACE(c.n);
		EXPECT_EQ(Base64EncodeGetLength(c.n), c.encoded);
		EXPECT_EQ(Base64DecodeGetLength(c.n), c.decodeBuffer);
	}
	// The extremes stay within 32 bits; one byte more than can be encoded gives 0.
	EXPECT_EQ(Base64EncodeGetLength(kBase64MaxEncodeInput), 0xFFFFFFFCu);
	EXPECT_EQ(Base64EncodeGetLength(kBase64MaxEncodeInput + 1), 0u);
	// Rounds up to 0x40000000 groups of three bytes; adding 3 in 32 bits before dividing by 4
	// would wrap and give 0.
	EXPECT_EQ(Base64DecodeGetLength(0xFFFFFFFFu), 0xC0000000u);
}

TEST(Base64, EncodesAndDecodesKnownTexts)
{
	struct Case {
		char const* data;
		char const* text;
	} const cases[] = {
		{"", ""},          {"M", "TQ=="},     {"Ma", "TWE="},         {"abc", "YWJj"},
		{"abcd", "YWJjZA=="}, {"\xFF\xFE\xFD", "//79"}, {"foobar", "Zm9vYmFy"},
	};
	for (auto const& c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(Encode(c.data), c.text);
		EXPECT_EQ(Decode(c.text), c.data);
	}
}

TEST(Base64, ShortInputCountsAsPadded)
{
	EXPECT_EQ(Decode("TQ"), "M");
	EXPECT_EQ(Decode("TWE"), "Ma");
	EXPECT_EQ(Decode("YWJjTQ"), "abcM");
	EXPECT_EQ(Decode(""), "");
}

TEST(Base64, RoundTripsRandomBytes)
{
	std::mt19937 random(3);
	for (size_t n = 0; n < 64; ++n) {
		std::string data(n, '\0');
		for (auto& c : data)
			c = char(random());
		EXPECT_EQ(Decode(Encode(data)), data) << n;
	}
}

TEST(Base64, BytesOutsideTheAlphabetCountAs255)
{
	for (int i = 0; i < 256; ++i) {
		bool inAlphabet = (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z') || (i >= '0' && i <= '9') || i == '+' ||
		                  i == '/' || i == '=';
		if (!inAlphabet) {
			EXPECT_EQ(BASE64_DECODE_TABLE[size_t(i)], 255) << i;
		}
	}
	// Padding sits one above 63, the largest six-bit value, so it can't be mistaken for data.
	EXPECT_EQ(BASE64_DECODE_TABLE['='], 64);
	EXPECT_EQ(BASE64_DECODE_TABLE['/'], 63);

	// Every byte of 128 and above decodes as any other outsider does; with two of them in
	// front of "AA" the formulas give FF F0 00.
	std::string const reference = Decode("**AA");
	EXPECT_EQ(reference, std::string("\xFF\xF0\x00", 3));
	for (int high = 128; high < 256; ++high) {
		// Where char is signed these bytes are negative, so indexing the table without a cast to
		// unsigned would read in front of it.
		std::string text = {char(high), char(high), 'A', 'A'};
		EXPECT_EQ(Decode(text), reference) << high;
	}
}

TEST(Base64, DecoderWritesWholeGroupsButCountsOnlyDataBytes)
{
	unsigned char out[6] = {1, 1, 1, 1, 1, 1};
	EXPECT_EQ(Base64Decode(out, "TQ==", 4), 1u);
	EXPECT_EQ(out[0], 'M');
	EXPECT_EQ(out[3], 1); // only one group's three bytes were written
	EXPECT_EQ(Base64Encode(out, nullptr, 0), 0u);
	EXPECT_EQ(Base64Decode(out, nullptr, 0), 0u);
}

} // namespace
