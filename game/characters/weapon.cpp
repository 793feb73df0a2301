/*
 * Carries a weapon through reloading, drawing, putting away and shooting. Each frame update
 * advances loadedRatio and counts down two timers, then leaves any change of look to drawWeapon,
 * the one place that flips the drawn flag. That flag tells which body layer the owner wears, so
 * init has to add a layer before drawWeapon swaps it or finish takes it off. shootAt empties the
 * weapon, settles the damage and then uses getShotOffsets to place two bursts of smoke.
 */
#include "game/characters/weapon.h"

#include "game/characters/characterelement.h"
#include "game/characters/characterstate.h"
#include "game/characters/experiencesystem.h"
#include "game/economy/itemtype.h"
#include "game/objects/particleengine.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/gamesession.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

#include <algorithm>

namespace {

// The hero's companions shoot as well as the player.
bool shootsLikeHero(CharacterElement* c)
{
	if (c->isPlayer())
		return true;
	str const name = c->getName();
	return name == str("vastro") || name == str("gurdane") || name == str("selvio");
}

OvGUI::Vector2d weaponPolar(double length, double degrees)
{
	OvGUI::Vector2d v(0, 0);
	v.setPolar(length, degrees);
	return v;
}

// A smoke particle of the engine's image 0, white, normal blending, turned and spinning at
// random; null when the pool is empty.
Particle* smoke(ParticleEngine* engine)
{
	// The particle is not live yet: the caller still has to set size, a, lifetime, vel and pos and
	// hand it to pushActive.
	Particle* p = engine->popInactive();
	if (!p)
		return nullptr;
	p->setParticleType(0);
	p->r = p->g = p->b = 1.0f;
	p->sizeGrowth = 0;
	p->additive = false;
	p->rotation = OvGUI::randomFloat(0, 360);
	p->spin = OvGUI::randomFloat(-100, 100);
	return p;
}

constexpr int kSmokeParticles = 8;

} // namespace

Weapon::Weapon(CharacterElement* o, ItemType* t)
	: owner(o), itemType(t), itemKind(t ? t->getType() : 0)
{
}

// Kind 2 with a null item type counts as ranged for the distances, yet isPistol and isRifle stay
// false, so it shoots without smoke or report.
Weapon::Weapon(CharacterElement* o, ItemType* t, int kind) : owner(o), itemType(t), itemKind(kind)
{
}

bool Weapon::isPistol() const
{
	// The kind is tested first, so a sword whose item type holds distance type 0 is not taken for
	// a pistol.
	return isRangedWeapon() && itemType && itemType->getWeaponDistanceType() == kPistolDistance;
}

bool Weapon::isRifle() const
{
	return isRangedWeapon() && itemType && itemType->getWeaponDistanceType() == kRifleDistance;
}

bool Weapon::doesFencing() const { return itemType && itemType->getFencing(); }

double Weapon::getDrawWeaponAtDist() const { return isRangedWeapon() ? 200.0 : 100.0; }

// Twice the drawing distance, so an enemy hovering at the edge does not make the weapon flicker:
// at 300 a firearm that is out stays out and a sheathed one stays sheathed.
double Weapon::getKeepWeaponOutAtDist() const { return isRangedWeapon() ? 400.0 : 200.0; }

void Weapon::init() { showLayer(drawn, false); }

void Weapon::finish()
{
	if (!owner || !itemType)
		return;
	str const name = drawn ? itemType->getDrawnPieceName() : itemType->getSheathedPieceName();
	if (name.length() > 0)
		owner->removeCharacterPiece(name);
}

void Weapon::showLayer(bool showDrawn, bool remove)
{
	if (!owner || !itemType)
		return;
	str const sheathed = itemType->getSheathedPieceName();
	str const drawnName = itemType->getDrawnPieceName();
	if (remove) {
		// The layer taken off is the look opposite to the new one; init passes remove as false
		// because nothing has been added yet.
		str const old = showDrawn ? sheathed : drawnName;
		if (old.length() > 0)
			owner->removeCharacterPiece(old);
	}
	str const now = showDrawn ? drawnName : sheathed;
	if (now.length() > 0)
		owner->matchCurrentAnimation(owner->addCharacterPiece(now, 1, 1, 1, 1));
}

void Weapon::playSwordSound(char const* effect, float factor)
{
	if (!isMeleeWeapon() || !owner)
		return;
	GameSession* game = owner->getGameWindow();
	if (!game)
		return;
	Level* cameraLevel = nullptr;
	OvGUI::Vector2d cameraPos(0, 0);
	game->getCameraLevelPos(cameraLevel, cameraPos);
	Level* here = owner->getFunctionalLevel();
	if (!here || here != cameraLevel)
		return;
	float volume = 1.0f;
	float pan = 0.0f;
	OvGUI::getVolumeAndPan(owner->getPos(), cameraPos, volume, pan);
	SoundEffectSystem::instance()->playSoundEffect(effect, volume * factor, pan);
}

void Weapon::drawWeapon(bool draw)
{
	if (draw) {
		// Set before the early return, so asking again for a weapon already out prolongs its time.
		keepDrawnTime = OvGUI::randomDouble(1.0, 3.0);
		if (drawn || (owner && owner->getDrivingVehicle()))
			return;
		drawn = true;
		showLayer(true, true);
		playSwordSound("sworddraw", 0.45f);
		return;
	}
	if (!drawn)
		return;
	drawn = false;
	showLayer(false, true);
	playSwordSound("swordsheath", 0.16f);
}

void Weapon::update()
{
	if (!owner)
		return;
	double const dt = OvGUI::Timer::instance()->getDeltaT();
	bool const active = owner->getActiveWeapon() == this;
	int const state = owner->getStateType();
	if (state == kStateIdle || (state == kStateUndefendedAttack && active)) {
		// A load time of 4 s gains a quarter per second; a missing item type or a time under
		// kMinLoadTime skips the division and loads at once.
		double const loadTime = itemType ? itemType->getWeaponLoadTime() : 0.0;
		if (loadTime >= kMinLoadTime)
			loadedRatio += dt / loadTime;
		else
			loadedRatio = 1.0;
		loadedRatio = std::max(0.0, std::min(1.0, loadedRatio));
	}
	if (!active) {
		drawWeapon(false);
		return;
	}
	if (drawn) {
		if (owner->getDrivingVehicle()) {
			drawWeapon(false);
			return;
		}
		keepDrawnTime -= dt;
		if (keepDrawnTime > 0)
			return;
		// keepDrawnTime is not restarted here, so once it has run out this test is made each
		// frame. drawCheckTime stands still while the weapon is out, so the value set here holds
		// back the next drawing for 2 to 4 s after it is put away.
		if (owner->closestEnemyCloserThan(getKeepWeaponOutAtDist()))
			drawCheckTime = OvGUI::randomDouble(2.0, 4.0);
		else if (!owner->isDead())
			drawWeapon(false);
		return;
	}
	drawCheckTime -= dt;
	if (drawCheckTime > 0)
		return;
	if (owner->closestEnemyCloserThan(getDrawWeaponAtDist()))
		drawWeapon(true);
	drawCheckTime = OvGUI::randomDouble(2.0, 4.0);
}

void Weapon::getShotOffsets(int facing, bool rifle, OvGUI::Vector2d& pan,
	OvGUI::Vector2d& muzzle, double& angle)
{
	struct Row {
		double pistolPan[2], pistolMuzzle[2], riflePan[2], rifleMuzzle[2], angle;
	};
	// Rows go by facing: 0 right, 2 down, 4 left, 6 up, with negative y above the owner's
	// position. The offsets of 3, 4 and 5 are those of 1, 0 and 7 with x negated, so moving one
	// side means moving the other.
	static constexpr Row kRows[8] = {
		{{32, -47}, {49, -47}, {6, -48}, {45, -45}, 0},
		{{32, -35}, {46, -26}, {7, -46}, {41, -27}, -30},
		{{-4, -40}, {-4, -26}, {1, -43}, {-2, -26}, 270},
		{{-32, -35}, {-46, -26}, {-7, -46}, {-41, -27}, 210},
		{{-32, -47}, {-49, -47}, {-6, -48}, {-45, -45}, 180},
		{{-23, -61}, {-37, -67}, {-9, -51}, {-46, -67}, 120},
		{{-2, -60}, {-2, -71}, {-6, -45}, {-7, -74}, 90},
		{{23, -61}, {37, -67}, {9, -51}, {46, -67}, 30},
	};
	if (facing < 0 || facing > 7) {
		pan = OvGUI::Vector2d(0, 0);
		muzzle = OvGUI::Vector2d(0, 0);
		angle = 0;
		return;
	}
	Row const& row = kRows[facing];
	double const* p = rifle ? row.riflePan : row.pistolPan;
	double const* m = rifle ? row.rifleMuzzle : row.pistolMuzzle;
	pan = OvGUI::Vector2d(p[0], p[1]);
	muzzle = OvGUI::Vector2d(m[0], m[1]);
	angle = row.angle;
}

void Weapon::shootAt(CharacterElement* target)
{
	loadedRatio = 0;
	if (!target || !owner)
		return;
	GameSession* game = owner->getGameWindow();
	if (!game)
		return;
	double const factor = shootsLikeHero(owner) ? kHeroShotFactor : kOtherShotFactor;
	double const amount = ExperienceSystem::instance()->getVirtualDamageAmount(
		owner->getRangedAttack(), target->getDefence(), 0.3);
	target->addVirtualDamage(amount * factor);
	target->takeVirtualDamage(owner);
	target->hitParticles(true);
	// The damage is already done here, so a weapon that is neither still hurts its target.
	if (!isPistol() && !isRifle())
		return;
	OvGUI::Vector2d pan(0, 0), muzzle(0, 0);
	double angle = 0;
	getShotOffsets(owner->getFacingDirection(), isRifle(), pan, muzzle, angle);
	if (ParticleEngine* engine = game->getParticleEngine()) {
		panParticles(engine, pan);
		muzzleParticles(engine, muzzle, angle);
	}
	Level* here = owner->getFunctionalLevel();
	Level* cameraLevel = nullptr;
	OvGUI::Vector2d cameraPos(0, 0);
	game->getCameraLevelPos(cameraLevel, cameraPos);
	// The smoke above needs no level check, but the report is heard only if the owner stands on
	// the active level and the camera shows it.
	if (!here || here != game->getActiveLevel() || here != cameraLevel)
		return;
	float volume = 1.0f;
	float panning = 0.0f;
	OvGUI::getVolumeAndPanLoud(owner->getPos(), cameraPos, volume, panning);
	SoundEffectSystem::instance()->playSoundEffect("musketfire", volume, panning);
}

void Weapon::panParticles(ParticleEngine* engine, OvGUI::Vector2d offset)
{
	if (!engine || !owner)
		return;
	for (int i = 0; i < kSmokeParticles; ++i) {
		Particle* p = smoke(engine);
		if (!p)
			continue;
		p->size = OvGUI::randomFloat(20, 30);
		p->a = OvGUI::randomFloat(0.5f, 1.0f);
		p->lifetime = 2.0f;
		double const speed = OvGUI::randomDouble(20, 30);
		p->vel = weaponPolar(speed, OvGUI::randomDouble(45, 135));
		p->pos = owner->getPos() + offset;
		engine->pushActive(p);
	}
}

void Weapon::muzzleParticles(ParticleEngine* engine, OvGUI::Vector2d offset, double angle)
{
	if (!engine || !owner)
		return;
	// The barrel's lean away from straight up, in -180..180.
	double lean = angle - 90.0;
	// Wrapping picks the shorter way round: angle 300 gives a lean of 210, wrapped to -150, and so
	// a direction of 15 before the random spread; unwrapped it would be 195, to the left.
	while (lean > 180.0)
		lean -= 360.0;
	while (lean < -180.0)
		lean += 360.0;
	for (int i = 0; i < kSmokeParticles; ++i) {
		Particle* p = smoke(engine);
		if (!p)
			continue;
		p->size = OvGUI::randomFloat(20, 30);
		p->a = OvGUI::randomFloat(0.3f, 0.7f);
		p->lifetime = 1.0f;
		double const speed = OvGUI::randomDouble(30, 40);
		double const direction = 90.0 + lean / 2.0 + OvGUI::randomDouble(-25, 25);
		p->vel = weaponPolar(speed, direction);
		p->pos = owner->getPos() + offset + weaponPolar(OvGUI::randomDouble(0, 20), angle);
		engine->pushActive(p);
	}
}
