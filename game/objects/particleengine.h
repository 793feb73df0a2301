#pragma once

#include <memory>
#include <vector>

#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ImageMap;
class Window;
} // namespace OvGUI

struct lua_State;

class ParticleEngine;

// One pooled particle: moves at a constant velocity, turns and grows at constant rates and
// fades out linearly over its lifetime. Its spawner sets every value after init.
class Particle {
public:
	Particle(OvGUI::Window* window, ParticleEngine* engine);

	// Back to the values of a fresh particle; position and velocity stay, size growth
	// starts at 0 (every spawner sets its own).
	void init();
	// Takes the image of the engine's particle image i (0 to 4).
	void setParticleType(int i);
	// Ages by the frame time; past its lifetime it is finished and nothing else changes.
	void update();
	// One cell blit centred on the position, in the window's sprite space.
	void draw();

	OvGUI::Window* window;
	ParticleEngine* engine;
	OvGUI::ImageMap* imageMap = nullptr;
	int cell = -1;
	OvGUI::Vector2d pos{0, 0};
	OvGUI::Vector2d vel{0, 0};
	float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
	float fade = 1.0f;
	float size = 1.0f;
	float sizeGrowth = 0.0f;
	float rotation = 1.0f;
	float spin = 0.0f;
	float age = 0.0f;
	float lifetime = 0.0f;
	bool additive = false;
	bool finished = false;
};

// A fixed pool of particles drawn over one window: all are made with the engine, spawning
// takes one from the inactive pool (none left: the spawn is skipped) and a finished one goes
// back, so nothing is allocated while the game runs (both lists keep room for every
// particle). Positions are in the window's sprite coordinates. The images are the cells
// "particle0" to "particle4"; a missing cell leaves its type without a picture.
//
// The script effects spawn whole bursts at once into the engine the script host is bound
// to (the session's main engine); each stops when the pool runs dry.
class ParticleEngine {
public:
	static constexpr int kNumImages = 5;

	ParticleEngine(OvGUI::Window* window, int count);
	~ParticleEngine();
	ParticleEngine(ParticleEngine const&) = delete;
	ParticleEngine& operator=(ParticleEngine const&) = delete;

	// The last inactive particle, reset; null when the pool is empty.
	Particle* popInactive();
	void pushActive(Particle* particle);
	// Updates the active particles in spawn order; each that finished goes to the end of the
	// inactive pool in the same pass (and is not drawn this frame).
	void update();
	// In spawn order: later spawns on top.
	void draw();

	// A cannon shot at (x, y): a short burst of smoke above the muzzle end and long-lived
	// puffs ahead of the barrel drifting up and away (to the right; to the left when
	// flipped). 53 particles.
	void createCannonParticles(double x, double y, bool flipped);
	// A small explosion: 45 orange sparks flying out fast and 45 slow smoke puffs. 90.
	void createInventorExplosionParticles(double x, double y);
	// A building blowing up: 100 sparks and 200 dark smoke puffs rising slowly. 300.
	void createBuilding1ExplosionParticles(double x, double y);

	// An effect at a point outside the levels (or NaN) makes nothing.
	// Script functions: createCannonParticles(x, y, flipped),
	// createInventorExplosionParticles(x, y), createBuilding1ExplosionParticles(x, y).
	int luaCreateCannonParticles(lua_State* L);
	int luaCreateInventorExplosionParticles(lua_State* L);
	int luaCreateBuilding1ExplosionParticles(lua_State* L);

	OvGUI::Window* getWindow() const { return window; }
	// Particles of both lists.
	int getCount() const { return int(active.size() + inactive.size()); }
	int getActiveCount() const { return int(active.size()); }
	std::vector<Particle*> const& getActive() const { return active; }
	OvGUI::ImageMapCellPair const& getParticleImage(int i) const { return images[size_t(i)]; }

private:
	// One batch of a script effect (particleengine.cpp).
	struct Batch;
	// Spawns the batch's particles in order; false when the pool ran dry.
	bool spawn(Batch const& batch, OvGUI::Vector2d at);

	OvGUI::Window* window;
	std::vector<Particle*> active;
	std::vector<Particle*> inactive;
	std::vector<OvGUI::ImageMapCellPair> images;
	std::vector<std::unique_ptr<Particle>> all; // owns the particles of both lists
};
