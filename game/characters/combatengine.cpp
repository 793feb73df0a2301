#include "game/characters/combatengine.h"

#include "game/session/calltrace.h"

#include "base/debug.h"
#include "toolkit/pathnames.h"
#include "toolkit/xmldocument.h"
#include "toolkit/xmlelement.h"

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
	readXML();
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


void CombatEngine::playerClickCombatant(CharacterElement* k)
{
	if (k && k == lapseHitTarget)
		return;
	if (k && k == lapseEnemy && lapseClickTimeLeft > 0) {
		lapseHitTarget = k;
		lapseEnemy = nullptr;
		lapseHitAge = 0;
		return;
	}
	timeUntilConcentrationLapse = nextLapseTime();
	lapseEnemy = nullptr;
	lapseHitTarget = nullptr;
	lapseClickTimeLeft = 0;
	lapseHitAge = 0;
}

int CombatEngine::facingStringToNum(str s)
{
	static char const* const names[kNumFacings] = {"right", "right_down", "down", "left_down",
		"left", "left_up", "up", "right_up"};
	for (int i = 0; i < kNumFacings; ++i)
		if (s == str(names[i]))
			return i;
	return -1;
}

int CombatEngine::exchangeTypeStringToNum(str s)
{
	static char const* const names[kNumExchangeTypes] = {"lunge_miss", "lunge_hit", "extend"};
	for (int i = 0; i < kNumExchangeTypes; ++i)
		if (s == str(names[i]))
			return i;
	return -1;
}

void CombatEngine::readXML()
{
	str const path = OvGUI::Pathnames::instance()->getEditableAssets() + kAttackDefendFile;
	int row = 0;
	OvGUI::XmlDocument::forEachRootChild(path, false, "attackdefendanimation",
		[&](OvGUI::XmlElement& e) {
			++row;
			str type, attackFacing, defendFacing;
			e.queryStringAttribute("type", type);
			e.queryStringAttribute("attackfacing", attackFacing);
			e.queryStringAttribute("defendfacing", defendFacing);
			auto pairing = std::make_unique<AttackDefendAnimation>();
			if (!pairing->readXML(e)) {
				WriteDbg("CombatEngine: %s row %d (%s %s %s) has no attack animation or fewer "
				         "defend than attack animations: not used",
					path.c_str(), row, type.c_str(), attackFacing.c_str(), defendFacing.c_str());
				return;
			}
			int const t = exchangeTypeStringToNum(type);
			int const a = facingStringToNum(attackFacing);
			int const d = facingStringToNum(defendFacing);
			// A row whose keys name no cell of the table can never be chosen.
			if (t < 0 || a < 0 || d < 0)
				return;
			attackDefendAnimations[t][a][d] = std::move(pairing);
		});
}

AttackDefendAnimation* CombatEngine::getAttackDefendAnimation(int type, int attackFacing,
	int defendFacing) const
{
	if (type < 0 || type >= kNumExchangeTypes || attackFacing < 0 || attackFacing >= kNumFacings ||
		defendFacing < 0 || defendFacing >= kNumFacings)
		return nullptr;
	return attackDefendAnimations[type][attackFacing][defendFacing].get();
}
