#include "crypto/blowfish.h"

#include <gtest/gtest.h>
#include <nettle/blowfish.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "support/logexpect.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Hex(char const* text)
{
	Bytes bytes;
	for (size_t i = 0; text[i] && text[i + 1]; i += 2)
		bytes.push_back(uint8_t(std::stoul(std::string(text + i, 2), nullptr, 16)));
	return bytes;
}

Bytes Encrypt(TBlowfish& cipher, Bytes const& data)
{
	int32_t length = -1;
	auto out = cipher.EncryptString(reinterpret_cast<char const*>(data.data()), int32_t(data.size()), &length);
	EXPECT_NE(out, nullptr);
	if (!out)
		return {};
	return Bytes(out.get(), out.get() + length);
}

Bytes Decrypt(TBlowfish& cipher, Bytes const& data)
{
	int32_t length = -1;
	auto out = cipher.DecryptString(reinterpret_cast<char const*>(data.data()), int32_t(data.size()), &length);
	EXPECT_NE(out, nullptr);
	if (!out)
		return {};
	return Bytes(out.get(), out.get() + length);
}

Bytes RandomBytes(std::mt19937& random, size_t n)
{
	Bytes bytes(n);
	for (auto& b : bytes)
		b = uint8_t(random());
	return bytes;
}

uint32_t BigEndian(Bytes const& bytes, size_t at)
{
	return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
		bytes[at + 3];
}

// The eight bytes of a block's two halves.
Bytes Block(uint32_t left, uint32_t right)
{
	return {uint8_t(left >> 24), uint8_t(left >> 16), uint8_t(left >> 8), uint8_t(left),
		uint8_t(right >> 24), uint8_t(right >> 16), uint8_t(right >> 8), uint8_t(right)};
}

// Published test vectors (key, plain block, enciphered block).
TEST(TBlowfish, MatchesPublishedVectors)
{
	struct Case {
		char const* key;
		char const* plain;
		char const* cipher;
	} const cases[] = {
		{"0000000000000000", "0000000000000000", "4EF997456198DD78"},
		{"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
		{"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
	};
	for (auto const& c : cases) {
		SCOPED_TRACE(c.key);
		TBlowfish cipher;
		Bytes key = Hex(c.key);
		cipher.Init(key.data(), int32_t(key.size()));
		// The first enciphered block of the plain block followed by its padding.
		Bytes out = Encrypt(cipher, Hex(c.plain));
		ASSERT_EQ(out.size(), 16u);
		EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), Hex(c.cipher));

		// The raw block, both halves, there and back.
		Bytes const plain = Hex(c.plain);
		uint32_t left = BigEndian(plain, 0);
		uint32_t right = BigEndian(plain, 4);
		cipher.EncipherBlock(left, right);
		EXPECT_EQ(Block(left, right), Hex(c.cipher));
		cipher.DecipherBlock(left, right);
		EXPECT_EQ(Block(left, right), plain);
	}
}

// An independent implementation enciphers the padded data identically, for random keys
// of every length nettle accepts and data of many lengths.
TEST(TBlowfish, AgreesWithNettleOnRandomKeysAndData)
{
	std::mt19937 random(20261214);
	for (int round = 0; round < 200; ++round) {
		size_t keyLength = BLOWFISH_MIN_KEY_SIZE + random() % (BLOWFISH_MAX_KEY_SIZE - BLOWFISH_MIN_KEY_SIZE + 1);
		Bytes key = RandomBytes(random, keyLength);
		blowfish_ctx reference;
		if (!blowfish_set_key(&reference, keyLength, key.data()))
			continue; // nettle refuses weak keys
		SCOPED_TRACE(round);

		TBlowfish cipher;
		cipher.Init(key.data(), int32_t(keyLength));
		Bytes data = RandomBytes(random, random() % 200);
		Bytes out = Encrypt(cipher, data);

		Bytes padded = data;
		size_t padding = 8 - data.size() % 8;
		padded.insert(padded.end(), padding, uint8_t(padding));
		Bytes expected(padded.size());
		blowfish_encrypt(&reference, padded.size(), expected.data(), padded.data());
		ASSERT_EQ(out, expected);

		EXPECT_EQ(Decrypt(cipher, out), data);
	}
}

TEST(TBlowfish, KeyBeyondSeventyTwoBytesIsIgnoredAndReInitStartsOver)
{
	std::mt19937 random(7);
	Bytes key = RandomBytes(random, 80);
	Bytes otherTail = key;
	otherTail[75] ^= 0xFF;
	Bytes data = RandomBytes(random, 40);

	TBlowfish a;
	TBlowfish b;
	a.Init(key.data(), int32_t(key.size()));
	b.Init(Hex("0102030405060708").data(), 8);
	b.Init(otherTail.data(), int32_t(otherTail.size()));
	EXPECT_EQ(Encrypt(a, data), Encrypt(b, data));
}

TEST(TBlowfish, PadsWithOneToEightBytesOfTheCount)
{
	struct Case {
		int32_t length;
		int32_t enciphered;
	} const cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {9, 16}, {16, 24}};
	Bytes key = Hex("0011223344556677");
	blowfish_ctx reference;
	blowfish_set_key(&reference, key.size(), key.data());
	TBlowfish cipher;
	cipher.Init(key.data(), int32_t(key.size()));

	for (auto const& c : cases) {
		SCOPED_TRACE(c.length);
		Bytes data(size_t(c.length), 0x41);
		Bytes out = Encrypt(cipher, data);
		ASSERT_EQ(int32_t(out.size()), c.enciphered);
		Bytes plain(out.size());
		blowfish_decrypt(&reference, out.size(), plain.data(), out.data());
		for (int32_t i = c.length; i < c.enciphered; ++i)
			EXPECT_EQ(plain[size_t(i)], c.enciphered - c.length);
		EXPECT_EQ(Decrypt(cipher, out), data);
	}
	// Null data of length 0 is an empty text.
	int32_t length = 0;
	EXPECT_NE(cipher.EncryptString(nullptr, 0, &length), nullptr);
	EXPECT_EQ(length, 8);
}

// Enciphers one raw block whose last plain byte is the given padding count.
Bytes BlockEndingWith(TBlowfish& cipher, uint8_t last)
{
	uint32_t left = 0x41424344;
	uint32_t right = 0x45464700u | last;
	cipher.EncipherBlock(left, right);
	return Block(left, right);
}

TEST(TBlowfish, DecryptTakesTheLastByteAsASignedPaddingCount)
{
	TBlowfish cipher;
	Bytes key = Hex("A0A1A2A3A4A5A6A7");
	cipher.Init(key.data(), 8);

	struct Case {
		uint8_t last;
		size_t resultLength;
	} const cases[] = {
		{3, 5},    // a usable count
		{8, 0},    // the whole block is padding
		{0, 8},    // 0 keeps everything
		{9, 0},    // longer than the data: empty
		{0x80, 0}, // negative (-128): empty
		{0xFF, 0}, // negative (-1): empty
	};
	for (auto const& c : cases) {
		SCOPED_TRACE(int(c.last));
		Bytes out = Decrypt(cipher, BlockEndingWith(cipher, c.last));
		ASSERT_EQ(out.size(), c.resultLength);
		if (c.resultLength > 0) {
			EXPECT_EQ(out[0], 0x41);
		}
	}
}

TEST(TBlowfish, DecryptOfShortOrEmptyInputAndBadArguments)
{
	TBlowfish cipher;
	Bytes key = Hex("0123456789ABCDEF");
	cipher.Init(key.data(), 8);

	// An empty input gives an empty, non-null result.
	int32_t length = -1;
	auto empty = cipher.DecryptString("", 0, &length);
	EXPECT_NE(empty, nullptr);
	EXPECT_EQ(length, 0);

	// A length that is not a multiple of 8 is filled up with zero bytes: no overread and a
	// result no longer than the input.
	Bytes ragged = Encrypt(cipher, Bytes(20, 7));
	ragged.resize(13);
	EXPECT_LE(Decrypt(cipher, ragged).size(), 13u);

	TExpectLogErrors badData("bad data", 5);
	for (int32_t bad : {-1, TBlowfish::kMaxDataLength + 1}) {
		length = -1;
		EXPECT_EQ(cipher.EncryptString("abc", bad, &length), nullptr);
		EXPECT_EQ(length, 0);
		length = -1;
		EXPECT_EQ(cipher.DecryptString("abc", bad, &length), nullptr);
		EXPECT_EQ(length, 0);
	}
	EXPECT_EQ(cipher.EncryptString(nullptr, 4, &length), nullptr);
}

TEST(TBlowfish, EmptyKeyIsUsableAndDeterministic)
{
	TBlowfish a;
	TBlowfish b;
	a.Init(nullptr, 0);
	b.Init(reinterpret_cast<unsigned char const*>("x"), 0);
	Bytes data{1, 2, 3};
	Bytes out = Encrypt(a, data);
	EXPECT_EQ(out, Encrypt(b, data));
	EXPECT_EQ(Decrypt(a, out), data);
}

} // namespace
