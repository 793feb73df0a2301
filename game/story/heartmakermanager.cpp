/*
 * Keeps a list of heart makers, each giving a named character bursts of heart particles while its
 * time lasts. The manager's update runs each maker, then drops it if it reports itself done.
 * Characters are looked up by name at each burst, so a missing one skips that burst without ending
 * the maker.
 */
#include "game/story/heartmakermanager.h"

#include "game/levels/calltrace.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/story/storysession.h"
#include "toolkit/core/timer.h"

#include "script/luabind.h"

void HeartMaker::update()
{
	double dt = OvGUI::Timer::instance()->getDeltaT();
	timeLeft -= dt;
	// The update that uses up the time returns here, so it gives no last burst.
	if (timeLeft <= 0)
		return;
	heartTime += dt;
	if (heartTime >= kHeartPeriod) {
		CharacterManager* characters = game ? game->getCharacterManager() : nullptr;
		if (CharacterElement* character = characters ? characters->getCharacter(name) : nullptr)
			character->heartParticles();
		// Reset to 0 rather than reduced by the period, so one long update gives a single burst,
		// not several.
		heartTime = 0;
	}
}

HeartMakerManager::~HeartMakerManager()
{
	while (!heartMakers.empty())
		heartMakers.pop_back();
}

void HeartMakerManager::addHeartMaker(str name)
{
	auto maker = std::make_unique<HeartMaker>(game);
	maker->setName(name);
	heartMakers.push_back(std::move(maker));
}

void HeartMakerManager::addTimedHeartMaker(str name, double seconds)
{
	auto maker = std::make_unique<HeartMaker>(game);
	maker->setName(name);
	maker->setDoneTime(seconds);
	heartMakers.push_back(std::move(maker));
}

void HeartMakerManager::removeHeartMaker(str name)
{
	// Adding does not check for duplicates, so this removes every maker with the name, timed or
	// not.
	heartMakers.remove_if([&](std::unique_ptr<HeartMaker> const& maker) {
		return maker->getName() == name;
	});
}

void HeartMakerManager::update()
{
	CallTrace::note("HeartMakerManager::update");
	for (auto it = heartMakers.begin(); it != heartMakers.end();) {
		(*it)->update();
		if ((*it)->isDone())
			it = heartMakers.erase(it);
		else
			++it;
	}
}

int HeartMakerManager::luaAddHeartMaker(lua_State* L)
{
	if (quota.allows(L, "addHeartMaker", heartMakers.size()))
		addHeartMaker(LuaBind::GetString(L, 1));
	return 0;
}

int HeartMakerManager::luaAddTimedHeartMaker(lua_State* L)
{
	if (quota.allows(L, "addTimedHeartMaker", heartMakers.size()))
		addTimedHeartMaker(LuaBind::GetString(L, 1), LuaBind::GetNumber(L, 2));
	return 0;
}

int HeartMakerManager::luaRemoveHeartMaker(lua_State* L)
{
	removeHeartMaker(LuaBind::GetString(L, 1));
	return 0;
}
