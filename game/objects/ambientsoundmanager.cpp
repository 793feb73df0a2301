#include "game/objects/ambientsoundmanager.h"

namespace {

std::unique_ptr<AmbientSoundType> makeType(char const* name, char const* loop,
	std::vector<str> oneShots, double periodMin, double periodMax, double nearDistance,
	double volume, double farDistance)
{
	auto type = std::make_unique<AmbientSoundType>();
	type->name = name;
	type->loopName = loop;
	type->oneShots = std::move(oneShots);
	type->periodMin = periodMin;
	type->periodMax = periodMax;
	type->nearDistance = nearDistance;
	type->volume = volume;
	type->farDistance = farDistance;
	return type;
}

} // namespace

AmbientSoundManager::AmbientSoundManager(GameWindow* game) : game(game)
{
	types.push_back(makeType("fireplace", "fireplace", {"fireplacecrack"}, 0.5, 4.0, 50, 0.3, 500));
	types.push_back(makeType("ocean", "ocean", {}, 0.5, 2.0, 250, 0.7, 1000));
	types.push_back(makeType("river", "river", {}, 0.5, 2.0, 250, 0.3, 1000));
	types.push_back(makeType("forest", "", {"bird1", "bird2", "bird3", "bird4", "bird5", "bird6"},
		2.0, 8.0, 600, 1.0, 1000));
}

AmbientSoundManager::~AmbientSoundManager() = default;

AmbientSoundType* AmbientSoundManager::getType(int type) const
{
	if (type < 0 || type >= int(types.size()))
		return nullptr;
	return types[size_t(type)].get();
}
