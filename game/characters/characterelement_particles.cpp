/*
 * Spawns short particle bursts at a character and plays its footstep sounds. A burst does nothing
 * unless the character is in the active level; otherwise it takes spare particles from one of the
 * game window's engines, fills them in and hands them back as active. Step sounds take another
 * path: the ground under the feet is classified, a table turns it into an effect and a volume
 * factor, and the sound plays if the camera is on the character's level. Heights are negative
 * because y grows downwards.
 */
#include "game/characters/characterelement.h"

#include "game/economy/vehicleelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "game/objects/particleengine.h"
#include "game/objects/soundeffectsystem.h"
#include "game/levels/gamesession.h"
#include "toolkit/files/utils.h"

namespace {

// Particle types: the cells "particle1" to "particle4".
constexpr int kPuffType = 1;
constexpr int kDropType = 2;
constexpr int kSparkType = 3;
constexpr int kHeartType = 4;

// A shot rider bleeds this far above its horse's hit point.
constexpr double kRaisedRiderHit = -30.0;
// Bursts start this far above the feet: a blow at the chest, sweat at the brow.
constexpr double kHitHeight = -45.0;
constexpr double kSweatHeight = -57.0;
// The sweat drops leave the head this far from its centre.
constexpr double kSweatRadius = 8.0;

// Ground kinds under the feet.
constexpr int kGroundSilent = 0;
constexpr int kGroundSoft = 1;
constexpr int kGroundHard = 2;
constexpr int kGroundWood = 4;
// Door types of staircases, which sound of wood.
constexpr int kDoorStairsTop = 2;
constexpr int kDoorStairsBottom = 3;

OvGUI::Vector2d sparkPolar(double length, double degrees)
{
	OvGUI::Vector2d v(0, 0);
	v.setPolar(length, degrees);
	return v;
}

// A particle of the engine set up for a burst; null when the engine has none free.
Particle* take(ParticleEngine* engine, int type)
{
	if (!engine)
		return nullptr;
	Particle* p = engine->popInactive();
	if (!p)
		return nullptr;
	// A reused particle may still hold values from its last use, so the fields that a burst may
	// leave alone are put back here. Size, colour, lifetime, rotation, velocity and position are
	// not, so the caller has to fill them in before pushActive.
	p->setParticleType(type);
	p->additive = false;
	p->spin = 0;
	p->sizeGrowth = 0;
	return p;
}

void colour(Particle* p, float r, float g, float b, float a)
{
	p->r = r;
	p->g = g;
	p->b = b;
	p->a = a;
}

// The effect and volume factor of one step.
struct Step {
	char const* effect;
	float factor;
};

// The tables are indexed by ground - 1: ground 4 gives footstep_wood at 0.4 with shoes and
// horsestep_hard at 0.5 when riding. Riding outranks shoes, and bare feet sound alike on grounds 1
// to 4.
Step stepFor(int ground, bool riding, bool shoes)
{
	static constexpr Step kRiding[] = {
		{"horsestep_soft", 0.36f}, {"horsestep_hard", 0.64f}, {"horsestep_hard", 0.25f},
		{"horsestep_hard", 0.5f}};
	static constexpr Step kShod[] = {
		{"footstep_soft", 0.1f}, {"footstep_hard", 0.45f}, {"footstep_firm", 0.25f},
		{"footstep_wood", 0.4f}};
	static constexpr Step kBarefoot = {"footstep_firm", 0.15f};
	static constexpr Step kOther = {"footstep_soft", 1.0f};
	// Keeps the index within the four table entries; a ground kind outside 1 to 4 gets the soft
	// step at full factor instead.
	if (ground < 1 || ground > 4)
		return kOther;
	if (riding)
		return kRiding[ground - 1];
	return shoes ? kShod[ground - 1] : kBarefoot;
}

} // namespace

void CharacterElement::hitParticles(bool raised)
{
	if (!inActiveLevel())
		return;
	ParticleEngine* engine = gameWindow->getParticleEngine();
	OvGUI::Vector2d p = getPos();
	// For a raised hit on a rider the burst starts 75 above the position instead of 45.
	if (raised && drivingVehicle)
		p = p + OvGUI::Vector2d(0, kRaisedRiderHit);
	OvGUI::Vector2d const centre = p + OvGUI::Vector2d(0, kHitHeight);
	int const n = OvGUI::randomInt(3, 5);
	double const base = OvGUI::randomDouble(0, 30);
	double const step = 360.0 / n;

	if (Particle* puff = take(engine, kPuffType)) {
		puff->size = OvGUI::randomFloat(24, 26);
		puff->sizeGrowth = OvGUI::randomFloat(30, 35);
		colour(puff, 0.8f, 0.8f, 0.8f, 0.8f);
		puff->lifetime = 0.7f;
		puff->rotation = OvGUI::randomFloat(0, 360);
		puff->vel = OvGUI::Vector2d(0, 0);
		puff->pos = centre;
		engine->pushActive(puff);
	}
	for (int i = 0; i < n; ++i) {
		Particle* spark = take(engine, kSparkType);
		if (!spark)
			break;
		spark->size = OvGUI::randomFloat(6, 8);
		colour(spark, 1, 1, 1, OvGUI::randomFloat(0.9f, 1.0f));
		spark->lifetime = 0.5f;
		// The circle is cut into n equal sectors with one spark near the middle of each. With n =
		// 4, step is 90 and the jitter at most 36 either way, so neighbours stay at least 18
		// degrees apart.
		double const t =
			base + step * 0.5 + i * step + OvGUI::randomDouble(-0.4 * step, 0.4 * step);
		spark->vel = sparkPolar(OvGUI::randomDouble(60, 70), t);
		spark->rotation = float(t);
		// Moves the spark out along its own path by 0.6 of its size, about 3.6 to 4.8, so that the
		// sparks do not start on one spot.
		spark->pos = centre + sparkPolar(0.6 * spark->size, t);
		engine->pushActive(spark);
	}
}

void CharacterElement::sweatParticles()
{
	if (!inActiveLevel())
		return;
	ParticleEngine* engine = gameWindow->getParticleEngine();
	for (int k = 0; k < 6; ++k) {
		Particle* drop = take(engine, kDropType);
		if (!drop)
			break;
		// A fresh r for each drop varies the spread a little. With r = 1 the angles are 10, -10,
		// -30 and their mirror images 170, 190, 210: two fans of three, one to either side.
		double const r = OvGUI::randomDouble(0.9, 1.1);
		double const angles[6] = {10, 10 - 20 * r, 10 - (20 * r + 20), 170, 170 + 20 * r,
			190 + 20 * r};
		double const angle = angles[k];
		drop->size = 7;
		colour(drop, 0.6f, 0.6f, 1.0f, OvGUI::randomFloat(0.8f, 1.0f));
		drop->lifetime = 0.4f;
		drop->vel = sparkPolar(OvGUI::randomDouble(25, 30), angle);
		drop->rotation = float(drop->vel.getTheta());
		drop->pos = pos + OvGUI::Vector2d(0, kSweatHeight) + sparkPolar(kSweatRadius, angle);
		engine->pushActive(drop);
	}
}

void CharacterElement::heartParticles()
{
	if (!inActiveLevel())
		return;
	ParticleEngine* engine = gameWindow->getParticleEngineOnTop();
	Particle* heart = take(engine, kHeartType);
	if (!heart)
		return;
	heart->size = 20;
	colour(heart, 1, 1, 1, 0.8f);
	heart->lifetime = 1.0f;
	heart->rotation = 0;
	double const speed = OvGUI::randomDouble(26, 28);
	heart->vel = sparkPolar(speed, OvGUI::randomAngle(90, 3));
	heart->pos = pos + getMouthPosOffset() + OvGUI::Vector2d(1, -13);
	engine->pushActive(heart);
}

// Without a level of its own the character may be inside a door, which then decides: stairs count
// as wood, a door without a level as hard, and otherwise the tile in the door's level is asked.
int CharacterElement::getTileSoundType()
{
	if (level)
		return level->getElementEngine()->getTileSoundTypeUnder(getPos());
	if (!inDoor)
		return kGroundSoft;
	DoorType* type = inDoor->getDoorType();
	if (type && (type->getType() == kDoorStairsTop || type->getType() == kDoorStairsBottom))
		return kGroundWood;
	Level* doorLevel = inDoor->getLevel();
	if (!doorLevel)
		return kGroundHard;
	return doorLevel->getElementEngine()->getTileSoundTypeUnder(getPos());
}

void CharacterElement::playStepSound(double minInterval)
{
	// Faster animation shortens the wait: an interval of 0.3 at speed 1.5 becomes 0.2. A rider
	// goes by the speed of the mount.
	double const m = drivingVehicle ? drivingVehicle->getWalkAnimSpeedMult() : walkAnimSpeed;
	if (stepSoundTime < minInterval / m)
		return;
	if (!gameWindow)
		return;
	Level* cameraLevel = nullptr;
	OvGUI::Vector2d cameraPos(0, 0);
	gameWindow->getCameraLevelPos(cameraLevel, cameraPos);
	Level* here = getFunctionalLevel();
	if (!here || here != cameraLevel)
		return;
	float volume = 1.0f;
	float pan = 0.0f;
	OvGUI::getVolumeAndPan(cameraPos, getPos(), volume, pan);
	int const ground = getTileSoundType();
	if (ground == kGroundSilent)
		return;
	Step const step = stepFor(ground, drivingVehicle != nullptr, hasShoes);
	SoundEffectSystem::instance()->playSoundEffect(step.effect, step.factor * volume, 0);
	// Reset after a sound was played and not on the early returns, so a character that comes back
	// into the camera's level can be heard at its next step without a new wait.
	stepSoundTime = 0;
}
