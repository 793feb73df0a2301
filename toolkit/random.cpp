/*
 * Hands out numbers from one shared generator, created on first use and seeded with the clock's
 * time. If a replay is being saved at that moment, the starting seed is added to it; later calls
 * to seed record nothing.
 */
#include "toolkit/random.h"

#include <ctime>

#include "base/random.h"
#include "toolkit/savereplay.h"

namespace OvGUI {

Random* Random::singleton = nullptr;

Random* Random::instance()
{
	if (!singleton)
		singleton = new Random();
	return singleton;
}

void Random::deleteInstance()
{
	delete singleton;
	singleton = nullptr;
}

Random::Random() : generator(std::make_unique<TRandom>())
{
	uint32_t value = static_cast<uint32_t>(std::time(nullptr));
	generator->Seed(value);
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
