/*
 * Builds the fixed table of wave types on first use and maps between a type and its index. The
 * manager owns the types and hands out plain pointers, so deleteInstance must not run while wave
 * makers still use them.
 */
#include "game/objects/wavemakermanager.h"

#include "game/levels/calltrace.h"

#include "game/objects/wavemakerdrawer.h"
#include "game/objects/wavemakertype.h"

#include <initializer_list>

std::unique_ptr<WaveMakerManager> WaveMakerManager::sInstance;

WaveMakerManager* WaveMakerManager::instance()
{
	if (!sInstance)
		sInstance.reset(new WaveMakerManager());
	return sInstance.get();
}

void WaveMakerManager::deleteInstance()
{
	sInstance.reset();
}

WaveMakerManager::WaveMakerManager()
{
	auto wave1 = std::make_unique<WaveMakerType>();
	wave1->setName("wave1");
	for (char const* animation : {"straightwave1", "straightwave2", "straightwave3"}) {
		auto drawer = new WaveMakerDrawer();
		drawer->setAnimationName(animation);
		wave1->addDrawer(drawer);
	}
	// Level files store the position in this table, so further types belong after the existing
	// ones; inserting one earlier would change what saved indexes mean.
	types.push_back(std::move(wave1));
}

WaveMakerManager::~WaveMakerManager() = default;

WaveMakerType* WaveMakerManager::getWaveMakerType(int index) const
{
	if (index < 0 || index >= int(types.size()))
		return nullptr;
	return types[size_t(index)].get();
}

int WaveMakerManager::getIndexOfType(WaveMakerType const* type) const
{
	for (size_t i = 0; i < types.size(); ++i)
		if (types[i].get() == type)
			return int(i);
	return -1;
}

void WaveMakerManager::update()
{
	CallTrace::note("WaveMakerManager::update");
	// The animations advance here once per call, however many wave makers share them.
	for (auto& type : types)
		type->update();
}
