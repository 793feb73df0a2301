#pragma once

#include <cstdint>
#include <memory>

class TRandom;

namespace OvGUI {

// The game's one random source behind every random helper: a Mersenne Twister seeded from
// the clock in whole seconds when it is first used. A recording replay keeps the seed.
class Random {
public:
	static Random* instance();
	static void deleteInstance();

	// The next 32-bit value.
	uint32_t getRand32();
	// Starts the sequence again from a seed of the caller's choice, so tests get the same
	// numbers on every run.
	void seed(uint32_t value);

private:
	Random();
	~Random();
	friend std::default_delete<Random>;
	Random(Random const&) = delete;
	Random& operator=(Random const&) = delete;

	std::unique_ptr<TRandom> generator;
	static std::unique_ptr<Random> sInstance;
};

} // namespace OvGUI
