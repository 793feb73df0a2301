#include "game/characters/characterelement.h"

#include <algorithm>
#include <list>

#include "game/characters/characterstate.h"
#include "game/characters/combatengine.h"
#include "game/characters/weapon.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "toolkit/convexpolygons.h"
#include "toolkit/utils.h"

// ---- enemies ----

void CharacterElement::addEnemyCharacter(CharacterElement* c)
{
	if (std::find(enemyCharacters.begin(), enemyCharacters.end(), c) == enemyCharacters.end())
		enemyCharacters.push_back(c);
}

void CharacterElement::removeEnemyCharacter(CharacterElement* c)
{
	enemyCharacters.erase(std::remove(enemyCharacters.begin(), enemyCharacters.end(), c),
		enemyCharacters.end());
}

bool CharacterElement::isEnemy(CharacterElement* c)
{
	if (!c || c->isDead())
		return false;
	return std::find(enemyCharacters.begin(), enemyCharacters.end(), c) != enemyCharacters.end();
}

bool CharacterElement::hasLiveEnemy() { return getNumLiveEnemies() > 0; }

int CharacterElement::getNumLiveEnemies()
{
	int n = 0;
	for (CharacterElement* e : enemyCharacters)
		if (!e->isDead())
			++n;
	return n;
}

bool CharacterElement::closestEnemyCloserThan(double dist)
{
	for (CharacterElement* e : enemyCharacters)
		if (!e->isDead() && getDistanceToCharacter(e) <= dist)
			return true;
	return false;
}

bool CharacterElement::closestEnemyCloserThanDanger()
{
	for (CharacterElement* e : enemyCharacters) {
		if (e->isDead())
			continue;
		double danger = e->getRangedWeapon() ? e->getRangedAttackDist() + kRangedDangerMargin
		                                     : kDangerDistance;
		if (getDistanceToCharacter(e) <= danger)
			return true;
	}
	return false;
}

double CharacterElement::getDistanceToCharacter(CharacterElement* other)
{
	if (!other || !level || other->getLevel() != level)
		return kFarAway;
	return OvGUI::distanceBetweenPoints(pos, other->getPos());
}

void CharacterElement::clearEnemyCharacters()
{
	while (!enemyCharacters.empty()) {
		CharacterElement* e = enemyCharacters.back();
		enemyCharacters.pop_back();
		e->removeEnemyCharacter(this);
	}
}

void CharacterElement::findBestTargetSlot(CharacterElement*& target, int& slot)
{
	target = nullptr;
	slot = -1;
	// A fighting character first takes the first occupant of its own fight slots; the slots
	// are kept by the fighting state, so until it exists a fighter has no occupant and
	// searches like anyone else.
	std::vector<CharacterElement*> tried;
	for (CharacterElement* e : enemyCharacters)
		if (e->isDead())
			tried.push_back(e);
	while (tried.size() < enemyCharacters.size()) {
		CharacterElement* best = nullptr;
		// Above every distance, so that an enemy in another level (kFarAway) can be chosen.
		double bestDist = kFarAway * 2;
		for (CharacterElement* e : enemyCharacters) {
			if (e->isDead() || std::find(tried.begin(), tried.end(), e) != tried.end())
				continue;
			double d = getDistanceToCharacter(e);
			if (d < bestDist) {
				bestDist = d;
				best = e;
			}
		}
		if (!best)
			return;
		int s = best->getClosestFreeSlot(this);
		if (s >= 0) {
			target = best;
			slot = s;
			return;
		}
		tried.push_back(best);
	}
}

// ---- fight slots ----

OvGUI::Vector2d CharacterElement::getSlotPos(int slot)
{
	static OvGUI::Vector2d const offsets[8] = {{100, 0}, {65, 38}, {0, 55}, {-65, 38},
		{-100, 0}, {-65, -38}, {0, -55}, {65, -38}};
	int i = (slot >= 0 && slot <= 6) ? slot : 7;
	return pos + offsets[i];
}

namespace {

// Whether the seeker could stand at slot point s of o: it touches nothing there, the line
// from the slot to o crosses nothing but the two of them, and it crosses no other fight.
bool slotUsable(CharacterElement* o, int slot, OvGUI::Vector2d s, CharacterElement* seeker,
	ElementEngine* engine)
{
	if (engine->intersectsWithAnything(s, seeker))
		return false;
	OvGUI::Vector2d p = o->getPos();
	std::list<Element*> ignore{o, seeker};
	if (engine->intersectsLineWithAnything(s.x, s.y, p.x, p.y, true, ignore))
		return false;
	CombatEngine* combat = CombatEngine::getInstanceIfAny();
	return !(combat && combat->slotLineIntersectWithCombatLines(slot, o, seeker));
}

} // namespace

int CharacterElement::getClosestFreeSlot(CharacterElement* seeker)
{
	if (!level || !seeker || seeker->getLevel() != level)
		return -1;
	// A fighter's occupied slots are skipped; the fighting state keeps the occupants, so
	// until it exists no slot is occupied.
	ElementEngine* engine = level->getElementEngine();
	int best = -1;
	double bestDist = 10000000.0;
	for (int i = 0; i < 8; ++i) {
		OvGUI::Vector2d s = getSlotPos(i);
		double d = OvGUI::distanceBetweenPoints(seeker->getPos(), s);
		if (d < bestDist && slotUsable(this, i, s, seeker, engine)) {
			bestDist = d;
			best = i;
		}
	}
	return best;
}

bool CharacterElement::isSlotFree(int slot, CharacterElement* seeker)
{
	if (slot == -1 || !seeker)
		return false;
	// A slot held by a character of a fighter stays free for the seeker (it takes the slot
	// on arrival); the fighting state keeps the occupants, so until it exists no slot is
	// held.
	// Without a level there is nothing to test the slot against: nobody can take it.
	if (!level)
		return false;
	return slotUsable(this, slot, getSlotPos(slot), seeker, level->getElementEngine());
}

bool CharacterElement::isFighting()
{
	int s = getStateType();
	return s == kStateFighting || s == kStateUndefendedAttack;
}

double CharacterElement::calcPeriodReactToCombat() { return OvGUI::randomDouble(0.5, 1.5); }

// ---- undefended attacks ----

double CharacterElement::getUndefendedAttackDistance()
{
	Weapon* w = getActiveWeapon();
	if (!w)
		return 150.0;
	return w->isRangedWeapon() ? rangedAttackDist : 70.0;
}

bool CharacterElement::withinUndefendedAttackDistance(CharacterElement* c)
{
	return c && getDistanceToCharacter(c) <= getUndefendedAttackDistance();
}

void CharacterElement::resetAfterUndefendedAttackDelay()
{
	afterUndefendedAttackDelay = true;
	afterUndefendedAttackTime = 0.5;
}
