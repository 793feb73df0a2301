/*
 * Keeps 624 words of state and hands them out one by one, scrambling each on the way out. Seeding
 * fills the words and sets the index to the end, so the next draw first regenerates the whole
 * block; after that this happens once per 624 draws.
 */
#include "base/random.h"

namespace {

constexpr int32_t kN = TRandom::kStateSize;
constexpr int32_t kM = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

} // namespace

TRandom::TRandom()
{
	static constexpr uint32_t kDefaultKey[4] = {0xD4C4CF4Bu, 0x3E2019A7u, 0xE6489797u, 0x5746FCB5u};
	SeedArray(kDefaultKey, 4);
}

void TRandom::Seed(uint32_t seed)
{
	mState[0] = seed;
	for (int32_t i = 1; i < kN; ++i) {
		uint32_t prev = mState[i - 1];
		mState[i] = 1812433253u * (prev ^ (prev >> 30)) + uint32_t(i);
	}
	mIndex = kN;
}

void TRandom::SeedArray(uint32_t const* key, int32_t count)
{
	Seed(19650218u);
	if (!key || count < 0)
		count = 0;

	int32_t i = 1;
	int32_t j = 0;
	for (int32_t k = kN > count ? kN : count; k > 0; --k) {
		uint32_t prev = mState[i - 1];
		uint32_t word = count > 0 ? key[j] : 0u;
		mState[i] = (mState[i] ^ ((prev ^ (prev >> 30)) * 1664525u)) + word + uint32_t(j);
		++i;
		++j;
		if (i >= kN) {
			// Slot 0 takes over the last word, so that mState[i - 1] is still the word written
			// just before when i restarts at 1.
			mState[0] = mState[kN - 1];
			i = 1;
		}
		if (j >= count)
			j = 0;
	}
	for (int32_t k = kN - 1; k > 0; --k) {
		uint32_t prev = mState[i - 1];
		mState[i] = (mState[i] ^ ((prev ^ (prev >> 30)) * 1566083941u)) - uint32_t(i);
		++i;
		if (i >= kN) {
			mState[0] = mState[kN - 1];
			i = 1;
		}
	}
	// Makes sure the state is not all zeros.
	mState[0] = 0x80000000u;
	mIndex = kN;
}

void TRandom::Regenerate()
{
	for (int32_t k = 0; k < kN; ++k) {
		uint32_t y = (mState[k] & kUpperMask) | (mState[(k + 1) % kN] & kLowerMask);
		// The order matters: from k = 227 on, (k + 397) % 624 picks words already renewed in this
		// pass, starting with word 0.
		mState[k] = mState[(k + kM) % kN] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
	}
	mIndex = 0;
}

uint32_t TRandom::Rand32()
{
	if (mIndex >= kN)
		Regenerate();
	uint32_t y = mState[mIndex++];
	y ^= y >> 11;
	y ^= (y << 7) & 0x9D2C5680u;
	y ^= (y << 15) & 0xEFC60000u;
	y ^= y >> 18;
	return y;
}
