#include "game/objects/particleengine.h"

#include "game/session/calltrace.h"

#include "toolkit/imagemap.h"
#include "toolkit/imagemaps.h"
#include "toolkit/timer.h"
#include "toolkit/window.h"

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
	imageMap->blitAlphaRectFxFMip(float(sx - w / 2), float(sy - h / 2), rotation, scale, fade);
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
	for (auto it = active.begin(); it != active.end();) {
		Particle* particle = *it;
		particle->update();
		if (particle->finished) {
			inactive.push_back(particle);
			it = active.erase(it);
		} else {
			++it;
		}
	}
}

void ParticleEngine::draw()
{
	for (Particle* particle : active)
		particle->draw();
}
