/*
 * Keeps a character's list of enemies and answers what combat asks about them: who is alive, how
 * near they are, whom to go for and where to stand. Target choice goes through the living enemies
 * from the nearest outward and asks each for a free slot, one of eight points round it that must
 * pass collision and line tests. Other methods decide whether a blow may land undefended and draw
 * a random attack value. Dead enemies can stay in the list, so the queries test for death
 * themselves.
 */
#include "game/characters/characterelement.h"

#include <algorithm>
#include <cmath>
#include <list>

#include "game/characters/characterstate.h"
#include "game/characters/combatengine.h"
#include "game/characters/charactergoals.h"
#include "game/characters/statefighting.h"
#include "game/characters/statewalking.h"
#include "game/characters/weapon.h"
#include "game/economy/vehicleelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/files/utils.h"

// ---- enemies ----

void CharacterElement::addEnemyCharacter(CharacterElement* c)
{
	// Never its own enemy: it would fight-walk towards its own slot for ever.
	if (c == this)
		return;
	// findBestTargetSlot compares list sizes to know when it has tried every enemy, so a duplicate
	// here would upset its count.
	if (std::find(enemyCharacters.begin(), enemyCharacters.end(), c) == enemyCharacters.end())
		enemyCharacters.push_back(c);
}

void CharacterElement::removeEnemyCharacter(CharacterElement* c)
{
	// One-sided: c's own list is left alone. Removing a character that is not listed changes
	// nothing.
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
		// The danger radius belongs to the enemy, so each is measured against its own limit: a
		// distant archer can trip the test while a nearer swordsman does not.
		double danger = e->getRangedWeapon() ? e->getRangedAttackDist() + kRangedDangerMargin
		                                     : kDangerDistance;
		if (getDistanceToCharacter(e) <= danger)
			return true;
	}
	return false;
}

double CharacterElement::getDistanceToCharacter(CharacterElement* other)
{
	// Positions are comparable only within one level, so a null, unplaced or elsewhere character
	// counts as far away instead of giving a misleading distance.
	if (!other || !level || other->getLevel() != level)
		return kFarAway;
	return OvGUI::distanceBetweenPoints(pos, other->getPos());
}

void CharacterElement::clearEnemyCharacters()
{
	// The other side is cleared too, so that no listed enemy keeps a pointer to this character. A
	// character that lists this one without being listed here is not reached.
	while (!enemyCharacters.empty()) {
		CharacterElement* e = enemyCharacters.back();
		enemyCharacters.pop_back();
		e->removeEnemyCharacter(this);
	}
}

void CharacterElement::findBestTargetSlot(CharacterElement*& target, int& slot)
{
	// Null and -1 remain when no enemy offers a slot.
	target = nullptr;
	slot = -1;
	// A fighter first takes the first occupant of its own fight slots.
	if (StateFighting* fighting = getStateFighting()) {
		for (int i = 0; i < StateFighting::kNumSlots; ++i) {
			if (CharacterElement* c = fighting->getCombatSlot(i)) {
				// Here the slot number counts round this fighter, whereas further down it counts
				// round the target.
				target = c;
				slot = i;
				return;
			}
		}
	}
	// The dead start out as tried, so the loop ends once the living ones have been used up too.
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
		// An enemy with no usable slot is set aside for the next nearest: if the one at 80 is
		// hemmed in, the one at 120 is asked.
		tried.push_back(best);
	}
}

// ---- fight slots ----

OvGUI::Vector2d CharacterElement::getSlotPos(int slot)
{
	// The slots lie on a flattened ring, 100 to the sides but 55 up and down. Slot 0 is to the
	// right, and slots four apart face each other, such as 1 at (65, 38) and 5 at (-65, -38).
	static OvGUI::Vector2d const offsets[8] = {{100, 0}, {65, 38}, {0, 55}, {-65, 38},
		{-100, 0}, {-65, -38}, {0, -55}, {65, -38}};
	// Any number outside 0 to 6, -1 included, lands on slot 7, so the table is never read out of
	// bounds.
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
	// The line ends in o and starts where the seeker may already stand, so both would otherwise
	// block it.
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
	StateFighting* fighting = getStateFighting();
	ElementEngine* engine = level->getElementEngine();
	int best = -1;
	double bestDist = 10000000.0;
	for (int i = 0; i < 8; ++i) {
		// A held slot is skipped even if the seeker holds it, unlike in isSlotFree.
		if (fighting && fighting->getCombatSlot(i))
			continue;
		OvGUI::Vector2d s = getSlotPos(i);
		double d = OvGUI::distanceBetweenPoints(seeker->getPos(), s);
		// The distance is compared first, so the costly tests run only for a slot that would beat
		// the best so far. On a tie the lower number stays.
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
	// A slot held around a fighter stays free for the seeker: it takes the slot on arrival,
	// releasing the holder.
	if (StateFighting* fighting = getStateFighting())
		if (fighting->getCombatSlot(slot))
			return true;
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

int CharacterElement::getFacingSlot()
{
	if (StateFighting* fighting = getStateFighting()) {
		// The slot number doubles as the facing direction. When the target holds no slot, the
		// previous direction is kept.
		int slot = fighting->getCombatSlotForCharacter(fighting->getTarget());
		if (fighting->getTarget() && slot >= 0)
			facingDirection = slot;
		if (drivingVehicle)
			drivingVehicle->setFacingDirection(facingDirection);
	}
	return facingDirection;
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

bool CharacterElement::needLineOfSightForUndefended()
{
	Weapon* w = getActiveWeapon();
	return w && w->isRangedWeapon();
}

bool CharacterElement::canDoUndefendedFromCurrentPos(CharacterElement* c)
{
	// This also turns away a null c before the sight test.
	if (!withinUndefendedAttackDistance(c))
		return false;
	return !needLineOfSightForUndefended() || lineOfSightTo(c);
}

bool CharacterElement::allowUndefendedAttackFrom(CharacterElement* attacker)
{
	if (!attacker)
		return false;
	Weapon* mine = getActiveWeapon();
	Weapon* theirs = attacker->getActiveWeapon();
	// Only when both sides fence can the blow be refused; in every other pairing it is allowed.
	if (mine && mine->doesFencing() && theirs && theirs->doesFencing())
		return ignoreAttacker(attacker);
	return true;
}

bool CharacterElement::ignoreAttacker(CharacterElement* attacker)
{
	if (!player)
		return false;
	// Goals come before the state tests, so a player with goals ignores attackers even while
	// fighting.
	if (characterGoals && characterGoals->hasGoals())
		return true;
	int const state = getStateType();
	if (state == kStateIdle || state == kStateSitting) {
		if (!drivingVehicle)
			return false;
		// Riding idle, the player stops ignoring blows 1.2 s after the first one.
		return !(hitWhileRidingIdle && hitWhileRidingIdleTime >= 1.2);
	}
	if (state == kStateFighting)
		return false;
	if (state == kStateUndefendedAttack && getGenericTarget() == attacker)
		return false;
	if (StateWalking* walk = getStateWalking())
		if (walk->isFightWalk() && walk->getFightCharacter() == attacker)
			return false;
	return true;
}

// ---- initiative ----

int CharacterElement::generateRandAttackValue()
{
	constexpr int kDrawEnd = 990;
	if (!(name == str("corvellin"))) {
		randAttackValue = OvGUI::randomInt(0, kDrawEnd);
		return randAttackValue;
	}
	// The hero draws more often the more attackers he has, keeping the best draw.
	StateFighting* fighting = getStateFighting();
	// Each attacker beyond the first adds half a draw. With four, extra is 3 and n is 2.5: two
	// certain draws and a third about half the time.
	int const attackers = fighting ? fighting->getNumberOfAttackers() : 0;
	int const extra = attackers > 0 ? attackers - 1 : 0;
	double const n = 1.0 + 0.5 * extra;
	int const whole = static_cast<int>(std::floor(n));
	int value = 0;
	for (int i = 0; i < whole; ++i)
		value = std::max(value, OvGUI::randomInt(0, kDrawEnd));
	if (n - whole >= OvGUI::randomDouble0to1())
		value = std::max(value, OvGUI::randomInt(0, kDrawEnd));
	randAttackValue = value;
	return randAttackValue;
}
