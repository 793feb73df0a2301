#include "game/objects/particleengine.h"

#include "game/levels/calltrace.h"
#include "game/levels/element.h"

#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

#include "script/luabind.h"

#include <cstdio>

Particle::Particle(OvGUI::Window* window, ParticleEngine* engine) : window(window), engine(engine)
{
	init();
}

void Particle::init()
{
	imageMap = nullptr;
	cell = -1;
	r = g = b = a = 1.0f;
	fade = 1.0f;
	size = 1.0f;
	// Every spawner sets the growth; starting at 0, a spawner that leaves it alone gets a
	// particle of constant size rather than one growing at the rate of the particle it was
	// before.
	sizeGrowth = 0.0f;
	rotation = 1.0f;
	spin = 0.0f;
	age = 0.0f;
	lifetime = 0.0f;
	additive = false;
	finished = false;
}

void Particle::setParticleType(int i)
{
	if (i < 0 || i >= ParticleEngine::kNumImages)
		return;
	OvGUI::ImageMapCellPair const& image = engine->getParticleImage(i);
	imageMap = image.getImageMap();
	cell = image.getCellIndex();
}

void Particle::update()
{
	float dt = float(OvGUI::Timer::instance()->getDeltaT());
	age += dt;
	if (age > lifetime) {
		finished = true;
		return;
	}
	pos = pos + vel * double(dt);
	rotation += spin * dt;
	if (rotation < -180.0f)
		rotation += 360.0f;
	else if (rotation > 180.0f)
		rotation -= 360.0f;
	fade = 1.0f - age / lifetime;
	size += sizeGrowth * dt;
}

void Particle::draw()
{
	if (!imageMap || !window)
		return;
	if (additive)
		imageMap->setAdditiveBlending();
	else
		imageMap->setNormalBlending();
	imageMap->setCell(cell);
	imageMap->setBlitColour(r, g, b, a);
	int sx = window->spriteToScreenX(pos.x);
	int sy = window->spriteToScreenY(pos.y);
	int w = imageMap->getCellWidth();
	int h = imageMap->getCellHeight();
	float scale = w > 0 ? size / float(w) : 0.0f;
	// In float: a position far outside the screen saturates, and must not overflow here.
	imageMap->blitAlphaRectFxFMip(float(sx) - float(w / 2), float(sy) - float(h / 2), rotation,
		scale, fade);
	if (additive)
		imageMap->setNormalBlending();
}

ParticleEngine::ParticleEngine(OvGUI::Window* window, int count) : window(window)
{
	OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
	for (int i = 0; i < kNumImages; ++i) {
		char name[16];
		std::snprintf(name, sizeof name, "particle%d", i);
		OvGUI::ImageMapCellPair* pair = maps->getCell(str(name));
		// A missing cell leaves an empty entry: particles of that type draw nothing.
		images.emplace_back(pair ? pair->getImageMap() : nullptr, pair ? pair->getCellIndex() : -1);
	}
	count = count > 0 ? count : 0;
	all.reserve(size_t(count));
	active.reserve(size_t(count));
	inactive.reserve(size_t(count));
	for (int i = 0; i < count; ++i) {
		all.push_back(std::make_unique<Particle>(window, this));
		inactive.push_back(all.back().get());
	}
}

ParticleEngine::~ParticleEngine() = default;

Particle* ParticleEngine::popInactive()
{
	if (inactive.empty())
		return nullptr;
	Particle* particle = inactive.back();
	inactive.pop_back();
	particle->init();
	return particle;
}

void ParticleEngine::pushActive(Particle* particle)
{
	if (particle)
		active.push_back(particle);
}

void ParticleEngine::update()
{
	CallTrace::note("ParticleEngine::update");
	// One pass that keeps the survivors in order and moves the finished ones to the pool.
	size_t kept = 0;
	for (Particle* particle : active) {
		particle->update();
		if (particle->finished)
			inactive.push_back(particle);
		else
			active[kept++] = particle;
	}
	active.resize(kept);
}

void ParticleEngine::draw()
{
	for (Particle* particle : active)
		particle->draw();
}

// ---- script effects ----

// Every particle of a batch shows image 0, does not grow, turns at U(-100, 100) degrees a
// second from a rotation of U(0, 360), and is drawn from the random source in this order:
// size, colour (when drawn), alpha, lifetime, speed, direction, rotation, spin, then the
// placement's values.
struct ParticleEngine::Batch {
	enum Placement {
		kAtPoint, // on the effect's point
		kInBox,   // x + U(-boxX, boxX), y + U(-boxY, boxY)
		kSpread,  // offset of length U(0, 60) or U(30, 60) (even odds), turned to
		          // spreadAngle + U(-20, 20)
	};

	int count = 0;
	float sizeLo = 0, sizeHi = 0;
	bool additive = false;
	// One grey level (1 white) for every particle, unless drawnColour: then each channel
	// is drawn from its range.
	float grey = 1.0f;
	bool drawnColour = false;
	float redLo = 0, redHi = 0, greenLo = 0, greenHi = 0, blueLo = 0, blueHi = 0;
	float alphaLo = 0, alphaHi = 0;
	float lifetimeLo = 0, lifetimeHi = 0;
	double speedLo = 0, speedHi = 0;
	// direction = directionBase + U(directionLo, directionHi), degrees, 90 up.
	double directionBase = 0, directionLo = 0, directionHi = 0;
	Placement placement = kAtPoint;
	double boxX = 0, boxY = 0;
	double spreadAngle = 0;
};

bool ParticleEngine::spawn(Batch const& batch, OvGUI::Vector2d at)
{
	// A point outside the levels (a script's) is on no screen and has no pixel to be drawn at.
	if (!Element::insideLevelSquare(at))
		return false;
	for (int i = 0; i < batch.count; ++i) {
		Particle* p = popInactive();
		if (!p)
			return false;
		p->setParticleType(0);
		p->size = OvGUI::randomFloat(batch.sizeLo, batch.sizeHi);
		p->sizeGrowth = 0.0f;
		p->additive = batch.additive;
		if (batch.drawnColour) {
			p->r = OvGUI::randomFloat(batch.redLo, batch.redHi);
			p->g = OvGUI::randomFloat(batch.greenLo, batch.greenHi);
			p->b = OvGUI::randomFloat(batch.blueLo, batch.blueHi);
		} else {
			p->r = p->g = p->b = batch.grey;
		}
		p->a = OvGUI::randomFloat(batch.alphaLo, batch.alphaHi);
		p->lifetime = OvGUI::randomFloat(batch.lifetimeLo, batch.lifetimeHi);
		double speed = OvGUI::randomDouble(batch.speedLo, batch.speedHi);
		double direction =
			batch.directionBase + OvGUI::randomDouble(batch.directionLo, batch.directionHi);
		p->vel = OvGUI::Vector2d(speed, 0);
		p->vel.setTheta(direction);
		p->rotation = OvGUI::randomFloat(0.0f, 360.0f);
		p->spin = OvGUI::randomFloat(-100.0f, 100.0f);
		// Each draw in its own statement: the order of a call's arguments is not fixed.
		OvGUI::Vector2d pos = at;
		if (batch.placement == Batch::kInBox) {
			pos.x += OvGUI::randomDouble(-batch.boxX, batch.boxX);
			pos.y += OvGUI::randomDouble(-batch.boxY, batch.boxY);
		} else if (batch.placement == Batch::kSpread) {
			bool fromCentre = OvGUI::randomBool();
			double length =
				fromCentre ? OvGUI::randomDouble(0, 60) : OvGUI::randomDouble(30, 60);
			OvGUI::Vector2d offset(length, 0);
			offset.setTheta(batch.spreadAngle + OvGUI::randomDouble(-20, 20));
			pos += offset;
		}
		p->pos = pos;
		pushActive(p);
	}
	return true;
}

void ParticleEngine::createCannonParticles(double x, double y, bool flipped)
{
	double const base = flipped ? 180.0 : 0.0;
	// Half-way between the barrel's direction and straight up: 45 degrees, or 135 flipped.
	double const drift = OvGUI::angleDifference(base, 90.0) * 0.5 + 90.0;
	OvGUI::Vector2d const muzzle(flipped ? x + 4 : x - 4, y - 13);
	OvGUI::Vector2d const ahead(flipped ? x - 64 : x + 64, y - 9);
	Batch const burst{.count = 8, .sizeLo = 15, .sizeHi = 30, .alphaLo = 0.5f, .alphaHi = 1.0f,
		.lifetimeLo = 0.8f, .lifetimeHi = 1.2f, .speedLo = 20, .speedHi = 30,
		.directionLo = 45, .directionHi = 135};
	Batch const puffs{.count = 45, .sizeLo = 30, .sizeHi = 40, .alphaLo = 0.3f, .alphaHi = 0.7f,
		.lifetimeLo = 2.5f, .lifetimeHi = 3.5f, .speedLo = 15, .speedHi = 40,
		.directionBase = drift, .directionLo = -25, .directionHi = 25,
		.placement = Batch::kSpread, .spreadAngle = base};
	if (spawn(burst, muzzle))
		spawn(puffs, ahead);
}

void ParticleEngine::createInventorExplosionParticles(double x, double y)
{
	Batch const sparks{.count = 45, .sizeLo = 15, .sizeHi = 20, .additive = true,
		.drawnColour = true, .redLo = 0.9f, .redHi = 1.0f, .greenLo = 0.4f, .greenHi = 0.8f,
		.blueLo = 0.1f, .blueHi = 0.3f, .alphaLo = 0.7f, .alphaHi = 1.0f, .lifetimeLo = 0.3f,
		.lifetimeHi = 0.6f, .speedLo = 150, .speedHi = 300, .directionLo = 0,
		.directionHi = 360};
	Batch const smoke{.count = 45, .sizeLo = 30, .sizeHi = 40, .alphaLo = 0.3f, .alphaHi = 0.7f,
		.lifetimeLo = 2.5f, .lifetimeHi = 5.5f, .speedLo = 15, .speedHi = 40, .directionLo = 0,
		.directionHi = 360, .placement = Batch::kInBox, .boxX = 15, .boxY = 30};
	OvGUI::Vector2d const at(x, y);
	if (spawn(sparks, at))
		spawn(smoke, at);
}

void ParticleEngine::createBuilding1ExplosionParticles(double x, double y)
{
	Batch const sparks{.count = 100, .sizeLo = 15, .sizeHi = 20, .additive = true,
		.drawnColour = true, .redLo = 0.9f, .redHi = 1.0f, .greenLo = 0.4f, .greenHi = 0.8f,
		.blueLo = 0.1f, .blueHi = 0.3f, .alphaLo = 0.7f, .alphaHi = 1.0f, .lifetimeLo = 0.5f,
		.lifetimeHi = 0.9f, .speedLo = 150, .speedHi = 300, .directionLo = 0,
		.directionHi = 360};
	Batch const smoke{.count = 200, .sizeLo = 30, .sizeHi = 60, .grey = 0.3f, .alphaLo = 0.3f,
		.alphaHi = 0.7f, .lifetimeLo = 4, .lifetimeHi = 10, .speedLo = 10, .speedHi = 20,
		.directionLo = 0, .directionHi = 180, .placement = Batch::kInBox, .boxX = 60,
		.boxY = 70};
	OvGUI::Vector2d const at(x, y);
	if (spawn(sparks, at))
		spawn(smoke, at);
}

int ParticleEngine::luaCreateCannonParticles(lua_State* L)
{
	createCannonParticles(LuaBind::GetNumber(L, 1), LuaBind::GetNumber(L, 2),
		LuaBind::GetBool(L, 3));
	return 0;
}

int ParticleEngine::luaCreateInventorExplosionParticles(lua_State* L)
{
	createInventorExplosionParticles(LuaBind::GetNumber(L, 1), LuaBind::GetNumber(L, 2));
	return 0;
}

int ParticleEngine::luaCreateBuilding1ExplosionParticles(lua_State* L)
{
	createBuilding1ExplosionParticles(LuaBind::GetNumber(L, 1), LuaBind::GetNumber(L, 2));
	return 0;
}
