#include "game/characters/combatengine.h"

#include "game/session/calltrace.h"

#include <algorithm>

#include "game/characters/characterelement.h"
#include "game/characters/characterstate.h"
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

namespace {

// The character a combatant fights: the target of its fighting state.
CharacterElement* fightTargetOf(CharacterElement* c)
{
	if (c->getStateType() != kStateFighting)
		return nullptr;
	Element* target = c->getGenericTarget();
	if (!target || target->getElementType() != kElementCharacter)
		return nullptr;
	return static_cast<CharacterElement*>(target);
}

} // namespace

CharacterElement* CombatEngine::getClosestCombatant(OvGUI::Vector2d pos, Level* level)
{
	CharacterElement* closest = nullptr;
	double best = 10000000.0;
	for (CombatCharacter const& cc : combatants) {
		if (cc.character->getLevel() != level)
			continue;
		double d = OvGUI::distanceBetweenPoints(pos, cc.character->getPos());
		if (d <= best) {
			best = d;
			closest = cc.character;
		}
	}
	return closest;
}

bool CombatEngine::getClosestFight(OvGUI::Vector2d pos, Level* level, OvGUI::Vector2d& fightPos)
{
	CharacterElement* c = getClosestCombatant(pos, level);
	if (c && c->isFighting()) {
		if (CharacterElement* target = fightTargetOf(c)) {
			fightPos = (c->getPos() + target->getPos()) * 0.5;
			return true;
		}
	}
	LevelPos const* closest = nullptr;
	double best = 1000000.0;
	for (auto const& marker : fightMarkers) {
		if (marker->level != level)
			continue;
		double d = OvGUI::distanceBetweenPoints(pos, marker->pos);
		if (d <= best) {
			best = d;
			closest = marker.get();
		}
	}
	if (!closest)
		return false;
	fightPos = closest->pos;
	return true;
}

bool CombatEngine::slotLineIntersectWithCombatLines(int slot, CharacterElement* opponent,
	CharacterElement* seeker)
{
	if (!opponent)
		return false;
	OvGUI::Vector2d s = opponent->getSlotPos(slot);
	OvGUI::Vector2d p = opponent->getPos();
	OvGUI::Vector2d u = s - p;
	u.normalize();
	OvGUI::Vector2d from = p - u * 10.0;
	OvGUI::Vector2d to = s + u * 10.0;
	for (CombatCharacter const& cc : combatants) {
		CharacterElement* y = cc.character;
		CharacterElement* z = fightTargetOf(y);
		if (!z || z->getStateType() != kStateFighting)
			continue;
		if (y == opponent || y == seeker || z == opponent || z == seeker)
			continue;
		OvGUI::Vector2d a = y->getPos();
		OvGUI::Vector2d b = z->getPos();
		if (OvGUI::lineSegmentIntersect(from.x, from.y, to.x, to.y, a.x, a.y, b.x, b.y))
			return true;
	}
	return false;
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

