/*
 * Sets up four kinds of ambient sound and, on each update, tells them where the camera is and
 * which markers are near, then lets them adjust and play. A marker's type number is used as an
 * index into the types vector, so the order of the push_back calls in the constructor decides
 * which sound a marker stands for. Scripts reach the same objects through the type name, to switch
 * a kind on or off.
 */
#include "game/objects/ambientsoundmanager.h"

#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/ambientsoundelement.h"
#include "game/objects/ambientsoundtype.h"
#include "game/levels/calltrace.h"
#include "game/levels/gamesession.h"
#include "script/luabind.h"
#include "toolkit/geometry/vector2d.h"

AmbientSoundManager::AmbientSoundManager(GameSession* game) : game(game)
{
	auto fireplace = std::make_unique<AmbientSoundTypeLoopMultiple>();
	fireplace->setLoop("fireplace");
	fireplace->addSound("fireplacecrack", 1.0, 0.4, 1.0);
	fireplace->computeProb();
	fireplace->setSoundPeriod(0.5, 4.0);
	fireplace->setVolumeLevels(50, 0.3, 500);
	types.push_back(std::move(fireplace));

	auto ocean = std::make_unique<AmbientSoundTypeLoop>();
	ocean->setLoop("ocean");
	ocean->setVolumeLevels(250, 0.7, 1000);
	types.push_back(std::move(ocean));

	auto river = std::make_unique<AmbientSoundTypeLoop>();
	river->setLoop("river");
	river->setVolumeLevels(250, 0.3, 1000);
	types.push_back(std::move(river));

	auto forest = std::make_unique<AmbientSoundTypeMultiple>();
	for (char const* bird : {"bird1", "bird2", "bird3"})
		forest->addSound(bird, 0.5, 0.25, 0.35);
	for (char const* bird : {"bird4", "bird5", "bird6"})
		forest->addSound(bird, 1.0, 0.25, 0.35);
	// The weights add up to 3 * 0.5 + 3 * 1.0 = 4.5, so "bird1" to "bird3" get 1/9 of the chances
	// each and "bird4" to "bird6" 2/9 each.
	forest->computeProb();
	forest->setSoundPeriod(2.0, 8.0);
	forest->setVolumeLevels(600, 1.0, 1000);
	types.push_back(std::move(forest));
}

AmbientSoundManager::~AmbientSoundManager() = default;

void AmbientSoundManager::update()
{
	CallTrace::note("AmbientSoundManager::update");
	if (!game)
		return;
	Level* level = nullptr;
	OvGUI::Vector2d camera(0, 0);
	game->getCameraLevelPos(level, camera);
	if (!level)
		return;
	for (auto& type : types) {
		// Clearing and moving the camera must come before the markers are handed out, because
		// addCloseElement measures from the camera position stored here.
		type->resetCloseElements();
		type->setCameraPos(camera);
	}
	std::vector<AmbientSoundElement*> near;
	level->getElementEngine()->findClosestAmbientSoundElements(camera, near, kHearingRadius);
	// A marker whose type number has no entry gets null from getType and is skipped.
	for (AmbientSoundElement* marker : near)
		if (AmbientSoundType* type = getType(marker->getType()))
			type->addCloseElement(marker);
	for (auto& type : types)
		type->update();
}

void AmbientSoundManager::enableAmbientSoundType(str name, bool on)
{
	if (AmbientSoundType* type = getType(AmbientSoundElement::stringToType(name)))
		type->setEnabled(on);
}

AmbientSoundType* AmbientSoundManager::getType(int type) const
{
	if (type < 0 || type >= int(types.size()))
		return nullptr;
	return types[size_t(type)].get();
}

int AmbientSoundManager::luaEnableAmbientSoundType(lua_State* L)
{
	enableAmbientSoundType(LuaBind::GetString(L, 1), LuaBind::GetBool(L, 2));
	return 0;
}
