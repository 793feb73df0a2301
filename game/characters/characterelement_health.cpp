#include "game/characters/characterelement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/characters/characterstate.h"
#include "game/characters/experiencesystem.h"
#include "game/characters/statemessages.h"
#include "game/economy/lootcalculator.h"
#include "game/economy/pickupmanager.h"
#include "game/levels/level.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/gamesession.h"
#include "game/characters/chatbubbles.h"
#include "game/levels/storymissions.h"
#include "toolkit/files/utils.h"

namespace {

// Enemies drop loot only once this mission is complete.
constexpr char const* kLootMission = "missiontarbes6";
constexpr float kDeathCryFactor = 0.8f;
constexpr float kHurtCryMin = 0.5f;
constexpr float kHurtCryMax = 0.65f;
constexpr double kHurtCryChance = 0.8;
// The box searched round a dying enemy for free places to drop its loot.
constexpr double kDropWidth = 50.0;
constexpr double kDropHeight = 15.0;

int clampToInt(int64_t v)
{
	return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A die request of c waits in the queue: its death is under way, though its state is not
// the dead one yet.
bool dieRequested(CharacterElement* c)
{
	StateMessages* queue = StateMessages::getInstanceIfAny();
	if (!queue)
		return false;
	for (auto const& m : queue->getMessages())
		if (dynamic_cast<StateMessageDead*>(m.get()) && m->containsCharacter(c))
			return true;
	return false;
}

// Whether a cry of c is heard: not a woman, and standing (or in a door) in the level the
// camera shows. Then the volume and pan at the camera's distance.
bool cryHeard(CharacterElement* c, float& volume, float& pan)
{
	GameSession* game = c->getGameWindow();
	if (c->isWoman() || !game)
		return false;
	Level* cameraLevel = nullptr;
	OvGUI::Vector2d cameraPos(0, 0);
	game->getCameraLevelPos(cameraLevel, cameraPos);
	Level* here = c->getFunctionalLevel();
	if (!here || here != cameraLevel)
		return false;
	volume = 1.0f;
	pan = 0.0f;
	OvGUI::getVolumeAndPan(cameraPos, c->getPos(), volume, pan);
	return true;
}

} // namespace

void CharacterElement::takeDamage(CharacterElement* attacker, int amount, bool force)
{
	// 1. Inside a door or unplaced: nothing reaches it.
	if (!level)
		return;

	// 2. The player is hurt while it stands idle on its horse.
	if (amount > 0 && player && drivingVehicle && getStateType() == kStateIdle &&
		!hitWhileRidingIdle) {
		hitWhileRidingIdle = true;
		hitWhileRidingIdleTime = 0;
	}

	// 3. Slow damage takes a share of what is left and never kills.
	if (slowDamage) {
		int64_t share = 0;
		if (maxHitPoints > 0)
			// The damage's fraction of the full health first, then of what is left: the
			// order decides the rounding (58 at 50 of 100 takes 28).
			share = int64_t(std::floor(double(amount) / double(maxHitPoints) * double(hitPoints)));
		hitPoints = clampToInt(int64_t(hitPoints) - share);
		hitPoints = std::clamp(hitPoints, 1, std::max(1, maxHitPoints));
	} else {
		hitPoints = clampToInt(int64_t(hitPoints) - amount);
	}

	// 4. The player's low-health grace: once per low-health spell, 4 s in which only forced
	// damage kills.
	if (player) {
		if (hitPoints < lowHealthThreshold && !lowHealthGraceUsed) {
			lowHealthGraceActive = true;
			lowHealthGraceUsed = true;
			lowHealthGraceTime = 0;
		}
		if (lowHealthGraceActive && !force)
			hitPoints = std::clamp(hitPoints, 1, std::max(1, maxHitPoints));
	}

	// 5. Death. A character whose die request already waits (hit twice before the queue was
	// processed) is dying: it neither dies nor pays experience a second time.
	bool newlyDead = false;
	if (hitPoints < 1) {
		hitPoints = 0;
		if (!isDead() && !dieRequested(this)) {
			setDead();
			newlyDead = true;
			playCry("death", kDeathCryFactor);
			if (attacker && attacker->isPlayer())
				ExperienceSystem::instance()->addExperience(this);
		}
	}

	// 6. The hurt cry, for a blow from someone.
	float volume = 0, pan = 0;
	if (attacker && !newlyDead && cryHeard(this, volume, pan)) {
		float r = OvGUI::randomFloat(kHurtCryMin, kHurtCryMax);
		if (OvGUI::randomDouble0to1() < kHurtCryChance)
			SoundEffectSystem::instance()->playSoundEffect("hitgrunt", r * volume, pan);
	}
}

void CharacterElement::setDead()
{
	// Once the die request is queued the death is under way; a second call before the queue
	// runs (a hit in the same frame, the update's own test) would drop the loot twice.
	if (dieRequested(this))
		return;
	hitPoints = -1;
	StateMessages::instance()->die(this);
	removeAllMarkers();
	if (gameWindow && gameWindow->getPickUpManager()) {
		dropLoot();
		if (ChatBubbles* bubbles = gameWindow->getBubbleManager())
			bubbles->removeAllReferencesForCharacter(this);
	}
	removeFromVehicle();
}

void CharacterElement::dropLoot()
{
	if (player || !hasLootDrop)
		return;
	StoryMissions* missions = gameWindow->getMissionManager();
	if (!missions || !missions->isMissionComplete(kLootMission))
		return;
	Level* where = getFunctionalLevel();
	if (!where)
		return;
	ExperienceSystem* experience = ExperienceSystem::instance();
	int const combatLevel = ExperienceSystem::getCombatLevel(meleeAttack, defence, honour, rangedAttack);
	std::vector<str> items;
	int money = 0;
	LootCalculator::instance()->getEnemyListOfStuff(experience->getPlayerLevel(),
		experience->getHighestPlayerCombatLevel(), combatLevel, items, money);

	PickUpManager* pickUps = gameWindow->getPickUpManager();
	int const x = OvGUI::roundToInt(pos.x);
	int const y = OvGUI::roundToInt(pos.y);
	int dropX = x, dropY = y;
	for (str const& item : items) {
		pickUps->getGoodDropPos(where, x, y, kDropWidth, kDropHeight, dropX, dropY);
		pickUps->createItem(item, where->getFilename(), dropX, dropY, true);
	}
	if (money != 0) {
		pickUps->getGoodDropPos(where, x, y, kDropWidth, kDropHeight, dropX, dropY);
		pickUps->createMoney(money, where->getFilename(), dropX, dropY, true);
	}
}

void CharacterElement::playCry(char const* effect, float factor)
{
	float volume = 0, pan = 0;
	if (cryHeard(this, volume, pan))
		SoundEffectSystem::instance()->playSoundEffect(effect, factor * volume, pan);
}

void CharacterElement::giveHealth(int amount)
{
	int64_t total = int64_t(hitPoints) + amount;
	if (total > maxHitPoints) {
		double surplus = double(total - maxHitPoints);
		hitPoints = maxHitPoints;
		virtualDamage = std::max(0.0, virtualDamage - surplus);
	} else {
		hitPoints = clampToInt(total);
	}
}

void CharacterElement::setHitPointsRatioFull(double r)
{
	hitPoints = OvGUI::roundToInt(double(maxHitPoints) * r);
	virtualDamage = 0;
}

float CharacterElement::getHitPointsRatioFull() const
{
	if (maxHitPoints <= 0)
		return 0.0f;
	float ratio = float(hitPoints) / float(maxHitPoints);
	return std::clamp(ratio, 0.0f, 1.0f);
}

bool CharacterElement::isVirtualDamageOverThreshhold() const
{
	if (virtualDamage >= 20.0)
		return true;
	return virtualDamage > hitPoints && !slowDamage && !lowHealthGraceActive;
}

void CharacterElement::takeVirtualDamage(CharacterElement* attacker)
{
	takeDamage(attacker, OvGUI::roundUpToInt(virtualDamage), false);
	virtualDamage = 0;
}
