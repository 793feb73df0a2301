#include "game/characters/combatengine.h"

#include "game/session/calltrace.h"

#include <algorithm>

#include "game/characters/characterelement.h"
#include "toolkit/timer.h"
#include "toolkit/utils.h"

std::unique_ptr<CombatEngine> CombatEngine::sInstance;

CombatEngine* CombatEngine::instance()
{
	if (!sInstance)
		sInstance.reset(new CombatEngine());
	return sInstance.get();
}

void CombatEngine::deleteInstance() { sInstance.reset(); }

CombatEngine::CombatEngine()
{
	timeUntilConcentrationLapse = nextLapseTime();
	// The attack/defend pairings are read here once the fighting animations exist.
}

CombatEngine::~CombatEngine() = default;

double CombatEngine::nextLapseTime()
{
	if (overrideLapseTimeOn)
		return overrideLapseTime;
	return OvGUI::randomDouble(kMinLapseTime, kMaxLapseTime);
}

void CombatEngine::addCombatant(CharacterElement* c) { combatants.push_back({c, -1}); }

void CombatEngine::removeCombatant(CharacterElement* c)
{
	auto it = std::find_if(combatants.begin(), combatants.end(),
		[c](CombatCharacter const& cc) { return cc.character == c; });
	// The entry's watch is given back to the session's watch manager here once it is
	// reached through the game window.
	if (it != combatants.end())
		combatants.erase(it);
	if (lapseEnemy == c)
		lapseEnemy = nullptr;
	if (lapseHitTarget == c)
		lapseHitTarget = nullptr;
}

void CombatEngine::addFightMarker(OvGUI::Vector2d pos, Level* level)
{
	fightMarkers.push_back(std::make_unique<LevelPos>(LevelPos{pos, level, 0}));
}

void CombatEngine::update()
{
	CallTrace::note("CombatEngine::update");
	double dt = OvGUI::Timer::instance()->getDeltaT();
	for (auto it = fightMarkers.begin(); it != fightMarkers.end();) {
		(*it)->age += dt;
		if ((*it)->age >= kFightMarkerLife)
			it = fightMarkers.erase(it);
		else
			++it;
	}
	// The combat events, the initiative and the exchanges run here once the fighting state
	// and its animations exist.
	updateConcentrationLapse(dt);
}

void CombatEngine::updateConcentrationLapse(double dt)
{
	if (lapseEnemy) {
		sweatTime -= dt;
		if (sweatTime <= 0 && lapseClickTimeLeft > 0.4)
			sweatTime = OvGUI::randomDouble(0.3, 0.4); // the sweat particles join here
		lapseClickTimeLeft -= dt;
		if (lapseClickTimeLeft <= 0)
			lapseEnemy = nullptr;
	}
	if (lapseHitTarget) {
		lapseHitAge += dt;
		if (lapseHitAge >= kLapseHitMaxAge)
			lapseHitTarget = nullptr;
	}
	bool playerFights = std::any_of(combatants.begin(), combatants.end(),
		[](CombatCharacter const& cc) { return cc.character->isPlayer(); });
	if (!playerFights) {
		timeUntilConcentrationLapse = nextLapseTime();
		return;
	}
	timeUntilConcentrationLapse -= dt;
	// Once the countdown has run out, an enemy in the player's fight slots is chosen to
	// lapse; that choice comes with the fight slots of the fighting state.
}

void CombatEngine::setTimeUntilConcentrationLapse(double t)
{
	lapseEnemy = nullptr;
	lapseHitTarget = nullptr;
	lapseClickTimeLeft = 0;
	lapseHitAge = 0;
	timeUntilConcentrationLapse = t;
}

void CombatEngine::setOverrideTimeUntilConcentrationLapse(bool on, double t)
{
	overrideLapseTimeOn = on;
	overrideLapseTime = t;
}

// Placeholder so that the character's flight from fights links; the search over the fight
// markers replaces it.
bool CombatEngine::getClosestFight(OvGUI::Vector2d, Level*, OvGUI::Vector2d&)
{
	return false;
}
