/*
 * Checks the Mersenne Twister generator against known output values, against std::mt19937 for
 * one-word seeds, and against a plain reference class for array keys. The state is renewed in
 * blocks of 624 words, so the longer comparisons run past 624 values to cover the renewal as well
 * as the seeding. Both generators of a pair are seeded alike and then drawn in step, since one
 * extra draw would shift everything after it.
 */
#include "base/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// A separate, deliberately plain transcription of the generator's authors' published
// algorithm, used as the yardstick for the key seeding.
class TReferenceMt {
public:
	// Each word is derived from the one before it. The loop leaves mti at N, so the first draw
	// renews the whole state before it hands out a value.
	void InitGenrand(uint32_t s)
	{
		mt[0] = s;
		for (mti = 1; mti < N; mti++)
			mt[mti] = 1812433253u * (mt[mti - 1] ^ (mt[mti - 1] >> 30)) + uint32_t(mti);
	}

	// The key must hold at least one word, because key[0] is read even when keyLength is 0.
	void InitByArray(std::vector<uint32_t> const& key)
	{
		int i = 1, j = 0;
		int keyLength = int(key.size());
		InitGenrand(19650218u);
		// Enough steps to touch every state word and every key word: 624 for a four-word key,
		// which is reused in a circle, and 700 for a 700-word key.
		int k = N > keyLength ? N : keyLength;
		for (; k; k--) {
			mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + key[size_t(j)] + uint32_t(j);
			i++;
			j++;
			// Word 0 serves as the predecessor of word 1, so it takes over the last word before
			// the index goes back to 1.
			if (i >= N) {
				mt[0] = mt[N - 1];
				i = 1;
			}
			if (j >= keyLength)
				j = 0;
		}
		// Carries on from the index the first pass reached, not from 1: after 624 steps that is i
		// = 2.
		for (k = N - 1; k; k--) {
			mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - uint32_t(i);
			i++;
			if (i >= N) {
				mt[0] = mt[N - 1];
				i = 1;
			}
		}
		// Guarantees a state that is not all zero, which would yield nothing but zeros.
		mt[0] = 0x80000000u;
	}

	uint32_t GenrandInt32()
	{
		static uint32_t const mag01[2] = {0u, 0x9908B0DFu};
		uint32_t y;
		if (mti >= N) {
			int kk;
			// Renews the state in place. From kk = 227 on, kk + M would pass the end, so the next
			// loop takes its partner from the words already renewed at the front.
			for (kk = 0; kk < N - M; kk++) {
				y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7FFFFFFFu);
				mt[kk] = mt[kk + M] ^ (y >> 1) ^ mag01[y & 1u];
			}
			for (; kk < N - 1; kk++) {
				y = (mt[kk] & 0x80000000u) | (mt[kk + 1] & 0x7FFFFFFFu);
				mt[kk] = mt[kk + (M - N)] ^ (y >> 1) ^ mag01[y & 1u];
			}
			y = (mt[N - 1] & 0x80000000u) | (mt[0] & 0x7FFFFFFFu);
			mt[N - 1] = mt[M - 1] ^ (y >> 1) ^ mag01[y & 1u];
			mti = 0;
		}
		y = mt[mti++];
		// The mixing works on the copy in y; the stored word must stay as it is for the next
		// renewal.
		y ^= (y >> 11);
		y ^= (y << 7) & 0x9D2C5680u;
		y ^= (y << 15) & 0xEFC60000u;
		y ^= (y >> 18);
		return y;
	}

private:
	static constexpr int N = 624;
	static constexpr int M = 397;
	uint32_t mt[N] = {};
	// Starts above N, so a draw before seeding would renew an all-zero array.
	int mti = N + 1;
};

TEST(Random, SeedGivesThePublishedSequence)
{
	TRandom random;
	random.Seed(5489);
	// This is value 1 and the loop draws values 2 to 9999, so the last check sees the 10000th.
	EXPECT_EQ(random.Rand32(), 3499211612u);
	// The 10000th value of the default-seeded generator is a well-known check value.
	for (int32_t i = 2; i < 10000; ++i)
		random.Rand32();
	EXPECT_EQ(random.Rand32(), 4123659995u);
}

TEST(Random, SeedMatchesTheSingleWordSeedingOfStdMt19937)
{
	for (uint32_t seed : {0u, 1u, 5489u, 19650218u, 0xFFFFFFFFu}) {
		TRandom random;
		random.Seed(seed);
		std::mt19937 expected(seed);
		// 1300 values cross two regenerations of the state.
		for (int32_t i = 0; i < 1300; ++i)
			ASSERT_EQ(random.Rand32(), uint32_t(expected())) << "seed " << seed << " value " << i;
	}
}

TEST(Random, SeedArrayGivesThePublishedSequence)
{
	uint32_t const key[4] = {0x123, 0x234, 0x345, 0x456};
	TRandom random;
	random.SeedArray(key, 4);
	for (uint32_t expected : {1067595299u, 955945823u, 477289528u, 4107218783u, 4228976476u})
		EXPECT_EQ(random.Rand32(), expected);
}

TEST(Random, SeedArrayMatchesTheReferenceForShortAndLongKeys)
{
	std::vector<uint32_t> longKey(700);
	for (size_t i = 0; i < longKey.size(); ++i)
		longKey[i] = uint32_t(i * 2654435761u);
	// Keys of one word, the reference's four words, and more words than the state has.
	for (std::vector<uint32_t> const& key :
		{std::vector<uint32_t>{42u}, std::vector<uint32_t>{0x123, 0x234, 0x345, 0x456}, longKey}) {
		TRandom random;
		random.SeedArray(key.data(), int32_t(key.size()));
		TReferenceMt reference;
		reference.InitByArray(key);
		for (int32_t i = 0; i < 1300; ++i)
			ASSERT_EQ(random.Rand32(), reference.GenrandInt32()) << key.size() << " words, value " << i;
	}
}

TEST(Random, DefaultConstructionSeedsWithTheFixedKey)
{
	TRandom random;
	TReferenceMt reference;
	reference.InitByArray({0xD4C4CF4Bu, 0x3E2019A7u, 0xE6489797u, 0x5746FCB5u});
	for (int32_t i = 0; i < 700; ++i)
		ASSERT_EQ(random.Rand32(), reference.GenrandInt32()) << "value " << i;
}

TEST(Random, ReseedingRestartsTheSequence)
{
	TRandom a;
	TRandom b;
	a.Seed(77);
	b.Seed(77);
	std::vector<uint32_t> first;
	// The 625th value is the first after a regeneration of the state.
	for (int32_t i = 0; i < 625; ++i) {
		first.push_back(a.Rand32());
		ASSERT_EQ(first.back(), b.Rand32());
	}
	a.Seed(77);
	for (uint32_t expected : first)
		ASSERT_EQ(a.Rand32(), expected);
}

TEST(Random, EmptyKeySeedsWithoutReadingTheKey)
{
	TRandom a;
	TRandom b;
	a.SeedArray(nullptr, 0);
	// With a null key the count must not matter either: mixing in the positions 0, 1 and 2 would
	// already make b differ from a.
	b.SeedArray(nullptr, 3);
	uint32_t const zero = 0;
	TRandom c;
	c.SeedArray(&zero, 1);
	// Both amount to mixing in nothing, which matches a single zero word.
	for (int32_t i = 0; i < 10; ++i) {
		uint32_t value = a.Rand32();
		EXPECT_EQ(value, b.Rand32());
		EXPECT_EQ(value, c.Rand32());
	}
}

} // namespace
