#pragma once

#include <cstdint>

// The Mersenne Twister MT19937, bit for bit the authors' reference generator, so that a seed
// yields the published sequence. Ranges and distributions are the callers' business.
class TRandom {
public:
	static constexpr int32_t kStateSize = 624;

	// Seeds with a fixed key of four words; every user seeds again before drawing.
	TRandom();

	// The reference single-word seeding (init_genrand).
	void Seed(uint32_t seed);
	// The reference key seeding (init_by_array). A null key or a count of 0 mixes in
	// nothing but the fixed start state.
	void SeedArray(uint32_t const* key, int32_t count);
	// The next 32-bit value (genrand_int32).
	uint32_t Rand32();

private:
	void Regenerate();

	uint32_t mState[kStateSize];
	// Next state word to temper; kStateSize means the state must be regenerated.
	int32_t mIndex = kStateSize;
};
