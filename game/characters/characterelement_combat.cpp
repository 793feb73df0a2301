#include "game/characters/characterelement.h"

#include <algorithm>

#include "game/characters/weapon.h"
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
}

OvGUI::Vector2d CharacterElement::getSlotPos(int) { return pos; }
int CharacterElement::getClosestFreeSlot(CharacterElement*) { return -1; }
bool CharacterElement::isSlotFree(int, CharacterElement*) { return false; }
bool CharacterElement::isFighting() { return false; }
double CharacterElement::getUndefendedAttackDistance() { return 150; }
bool CharacterElement::withinUndefendedAttackDistance(CharacterElement*) { return false; }
void CharacterElement::resetAfterUndefendedAttackDelay() {}
void CharacterElement::setContainZone(bool, double, double, double) {}
bool CharacterElement::isOutsideContainZone(OvGUI::Vector2d) const { return false; }
bool CharacterElement::isOutsideInnerContainZone(OvGUI::Vector2d) const { return false; }
bool CharacterElement::isFreePosition(OvGUI::Vector2d) { return false; }
void CharacterElement::getAwayFromPoint(double, double) {}
bool CharacterElement::lineOfSightTo(CharacterElement*) { return false; }
bool CharacterElement::isPathfinding() { return false; }
double CharacterElement::calcPeriodReactToCombat() { return 1.0; }
