/*
 * Owns the game's single generator, built and seeded from the clock on first use. Calling seed()
 * restarts the sequence without adding a record to the replay.
 */
#include "toolkit/files/random.h"

#include <ctime>

#include "base/random.h"
#include "toolkit/files/savereplay.h"

namespace OvGUI {

std::unique_ptr<Random> Random::sInstance;

Random* Random::instance()
{
	if (!sInstance)
		sInstance.reset(new Random());
	return sInstance.get();
}

void Random::deleteInstance()
{
	sInstance.reset();
}

Random::Random() : generator(std::make_unique<TRandom>())
{
	uint32_t value = static_cast<uint32_t>(std::time(nullptr));
	generator->Seed(value);
	// A recording gets the seed only if it is already on when the generator is built.
	if (SaveReplay::instance()->isSaving())
		SaveReplay::instance()->addRandomSeed(value);
}

Random::~Random() = default;

uint32_t Random::getRand32()
{
	return generator->Rand32();
}

void Random::seed(uint32_t value)
{
	generator->Seed(value);
}

} // namespace OvGUI
