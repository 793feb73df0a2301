// The particle pool on the fake clock: a particle's life from spawn to its return to the pool,
// what its draw blits, and the three script effects (their numbers, the cannon's burst and
// drift, an empty pool) with the random source seeded.
#include "qmlib/files/file_testutil.h"
#include "game/singletons_testutil.h"
#include "toolkit/pictures/sprites_testutil.h"

#include "base/timesource.h"
#include "game/objects/particleengine.h"
#include "render/texture.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

// Cells of different sizes, so that a mix-up shows; "particle3" is missing.
char const kParticleMapsXml[] = R"(<imagemaps>
  <imagemap name="particles" width="128" height="128">
    <cell name="particle0" x1="0" y1="0" x2="32" y2="32"/>
    <cell name="particle1" x1="32" y1="0" x2="48" y2="16"/>
    <cell name="particle2" x1="48" y1="0" x2="72" y2="24"/>
    <cell name="particle4" x1="72" y1="0" x2="80" y2="8"/>
  </imagemap>
</imagemaps>
)";

class ParticleEngineTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		time.SetMicroseconds(1000000);
		recording = std::make_unique<spritetest::Recording>();
		TFile::AddMemoryFile("graphics/imagemaps.xml", kParticleMapsXml,
			uint32_t(std::strlen(kParticleMapsXml)));
		map = OvGUI::ImageMaps::instance()->get("particles");
		ASSERT_NE(map, nullptr);
		map->setPictureTexture(TTexture::Create(128, 128, true));
		// Sprite (0, 0) is screen (0, 0).
		window = std::make_unique<OvGUI::Window>();
		window->setSpriteLeft(0);
		window->setSpriteTop(0);
		OvGUI::Timer::instance();
		OvGUI::Random::instance()->seed(1234);
		recording->rec->Clear();
	}
	void TearDown() override
	{
		window.reset();
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
		OvGUI::Random::deleteInstance();
		gametest::LeaveNothingBehind();
		recording.reset();
		filetest::TFileLayerTest::TearDown();
	}

	// One frame of ms milliseconds on the fake clock: the timer, then the engine.
	void frame(ParticleEngine& engine, int ms)
	{
		time.AdvanceMs(uint64_t(ms));
		OvGUI::Timer::instance()->update();
		engine.update();
	}
	// The quads one draw of the engine leaves.
	std::vector<spritetest::Quad> drawn(ParticleEngine& engine)
	{
		recording->rec->Clear();
		engine.draw();
		return recording->quads();
	}
	// A particle of type 0 at pos with the given life, spawned into the engine.
	static Particle* spawn(ParticleEngine& engine, Vector2d pos, float lifetime)
	{
		Particle* p = engine.popInactive();
		if (!p)
			return nullptr;
		p->setParticleType(0);
		p->size = 32;
		p->sizeGrowth = 0;
		p->rotation = 0;
		p->lifetime = lifetime;
		p->vel = Vector2d(0, 0);
		p->pos = pos;
		engine.pushActive(p);
		return p;
	}

	TManualTimeSource time;
	TScopedTimeSource scopedTime{time};
	std::unique_ptr<spritetest::Recording> recording;
	std::unique_ptr<OvGUI::Window> window;
	OvGUI::ImageMap* map = nullptr;
};

// ---- a particle's life ----

TEST_F(ParticleEngineTest, AParticleMovesTurnsGrowsAndFadesUntilItsLifeIsOver)
{
	ParticleEngine engine(window.get(), 4);
	// Placed and moving so that no frame ends on a whole pixel.
	Particle* p = spawn(engine, Vector2d(100.5, 50.5), 1.0f);
	ASSERT_NE(p, nullptr);
	p->vel = Vector2d(40, -20);
	p->rotation = 170;
	p->spin = 100;
	p->sizeGrowth = 10;

	// 0.2 s in frames of the longest frame time: turned past 180 and brought back once.
	for (int i = 0; i < 5; ++i)
		frame(engine, 40);
	EXPECT_NEAR(p->rotation, -170.0f, 1e-3);
	double age = 0.2;
	// Then 30 ms frames, so that no frame ends on the lifetime itself.
	for (;;) {
		SCOPED_TRACE(age);
		EXPECT_NEAR(p->age, age, 1e-5);
		ASSERT_EQ(engine.getActiveCount(), 1);
		EXPECT_NEAR(p->fade, 1.0 - age, 1e-5);
		std::vector<spritetest::Quad> quads = drawn(engine);
		ASSERT_EQ(quads.size(), 1u);
		// Centred on the floor of the position, as wide as its size, turned by its rotation
		// (-170 plus 100 degrees a second) and faded.
		EXPECT_NEAR(quads[0].cx, std::floor(100.5 + 40 * age), 1e-3);
		EXPECT_NEAR(quads[0].cy, std::floor(50.5 - 20 * age), 1e-3);
		EXPECT_NEAR(quads[0].width, 32 + 10 * age, 1e-3);
		EXPECT_NEAR(OvGUI::angleDifference(quads[0].xAngle, -170 + 100 * (age - 0.2)), 0, 1e-2);
		EXPECT_NEAR(quads[0].alpha, 255 * (1 - age), 1.01);
		frame(engine, 30);
		age += 0.03;
		if (age > 1.0)
			break;
	}
	// The frame whose age passes 1.0: back in the pool, and not drawn.
	EXPECT_TRUE(p->finished);
	EXPECT_EQ(engine.getActiveCount(), 0);
	EXPECT_TRUE(drawn(engine).empty());
	EXPECT_EQ(engine.popInactive(), p);
	EXPECT_EQ(p->sizeGrowth, 0.0f) << "taken out afresh, it no longer grows";
}

TEST_F(ParticleEngineTest, TheParticleThatFinishedLastIsReusedFirst)
{
	ParticleEngine engine(window.get(), 3);
	// They finish in the frames of 20 ms that end at 0.06, 0.16 and 0.10 s.
	float const lifetimes[] = {0.05f, 0.15f, 0.09f};
	Particle* spawned[3] = {};
	for (int i = 0; i < 3; ++i)
		spawned[i] = spawn(engine, Vector2d(0, 0), lifetimes[i]);
	ASSERT_EQ(engine.popInactive(), nullptr);
	for (int i = 0; i < 10; ++i)
		frame(engine, 20);
	ASSERT_EQ(engine.getActiveCount(), 0);
	EXPECT_EQ(engine.popInactive(), spawned[1]);
	EXPECT_EQ(engine.popInactive(), spawned[2]);
	EXPECT_EQ(engine.popInactive(), spawned[0]);

	// Reset on the way out: a reused particle starts as a new one, its growth at 0.
	Particle* p = spawned[0];
	EXPECT_EQ(p->age, 0.0f);
	EXPECT_FALSE(p->finished);
	EXPECT_EQ(p->lifetime, 0.0f);
	EXPECT_EQ(p->sizeGrowth, 0.0f);
	EXPECT_EQ(p->imageMap, nullptr);
	engine.pushActive(p);
	frame(engine, 20);
	EXPECT_EQ(engine.getActiveCount(), 0) << "a lifetime of 0 ends in the first update";
}

// ---- drawing ----

TEST_F(ParticleEngineTest, EachParticleIsOneCentredBlitOfItsCellInSpawnOrder)
{
	// Sprite space shifted: sprite (20, 10) is screen (0, 0).
	window->setSpriteLeft(20);
	window->setSpriteTop(10);
	struct Case {
		int type;
		double x, y;
		float size, rotation;
		float r, g, b, a;
		bool additive;
		int cellWidth; // 0: no picture
	};
	Case const cases[] = {
		{0, 100.7, 50.2, 16, 30, 1, 1, 1, 1, false, 32},
		{1, 60, 60, 48, -90, 1, 0.6f, 0.2f, 0.8f, true, 16},
		{3, 70, 70, 20, 0, 1, 1, 1, 1, false, 0},
		{2, 55.5, 300, 24, 120, 0.3f, 0.3f, 0.3f, 0.5f, false, 24},
		{4, 400, 200, 12, 0, 1, 0.5f, 0.1f, 1, true, 8},
	};
	ParticleEngine engine(window.get(), 8);
	for (Case const& c : cases) {
		Particle* p = engine.popInactive();
		p->setParticleType(c.type);
		p->pos = Vector2d(c.x, c.y);
		p->size = c.size;
		p->rotation = c.rotation;
		p->r = c.r;
		p->g = c.g;
		p->b = c.b;
		p->a = c.a;
		p->additive = c.additive;
		p->lifetime = 2;
		engine.pushActive(p);
	}
	// Half a second of a 2 s life: fade 0.75.
	for (int i = 0; i < 20; ++i)
		frame(engine, 25);
	std::vector<spritetest::Quad> quads = drawn(engine);
	ASSERT_EQ(quads.size(), 4u) << "the type without a cell draws nothing";
	size_t q = 0;
	for (Case const& c : cases) {
		if (c.cellWidth == 0)
			continue;
		SCOPED_TRACE(c.type);
		spritetest::Quad const& quad = quads[q++];
		EXPECT_NEAR(quad.cx, std::floor(c.x) - 20, 1e-3);
		EXPECT_NEAR(quad.cy, std::floor(c.y) - 10, 1e-3);
		EXPECT_NEAR(quad.width, c.size, 1e-3) << "scale size / cell width " << c.cellWidth;
		EXPECT_NEAR(OvGUI::angleDifference(quad.xAngle, c.rotation), 0, 1e-2);
		EXPECT_NEAR(quad.alpha, 255 * 0.75 * c.a, 1.01);
		EXPECT_NEAR(quad.colour.Red(), 255 * c.r, 1.01);
		EXPECT_NEAR(quad.colour.Green(), 255 * c.g, 1.01);
		EXPECT_NEAR(quad.colour.Blue(), 255 * c.b, 1.01);
		EXPECT_EQ(quad.blend, c.additive ? TRenderer::kBlendAdditive : TRenderer::kBlendNormal);
	}
	// After the last (additive) particle its image map blends normally again.
	EXPECT_EQ(map->getBlendMode(), 0);
}

// ---- script effects ----

// What one batch of an effect gives each of its particles.
struct BatchCase {
	int count;
	float sizeLo, sizeHi;
	bool additive;
	float rLo, rHi, gLo, gHi, bLo, bHi;
	float alphaLo, alphaHi;
	float lifeLo, lifeHi;
	double speedLo, speedHi;
	double directionLo, directionHi; // degrees, 90 up
	// Placement: within box of (x, y) and, with radius > 0, within radius of (x, y) in the
	// direction angle +- 20.
	double x, y, boxX, boxY, radius, angle;
};

struct EffectCase {
	char const* name;
	void (*create)(ParticleEngine&);
	std::vector<BatchCase> batches;
};

// Whether a is within [lo, hi] by a small margin.
::testing::AssertionResult Within(double a, double lo, double hi)
{
	if (a >= lo - 1e-4 && a <= hi + 1e-4)
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << a << " outside " << lo << ".." << hi;
}

// The angle a turned into lo..lo+360.
double From(double a, double lo)
{
	while (a < lo)
		a += 360;
	while (a >= lo + 360)
		a -= 360;
	return a;
}

TEST_F(ParticleEngineTest, EveryEffectSpawnsItsBatchesWithTheirValues)
{
	EffectCase const effects[] = {
		{"cannon", [](ParticleEngine& e) { e.createCannonParticles(200, 100, false); },
			{{8, 15, 30, false, 1, 1, 1, 1, 1, 1, 0.5f, 1, 0.8f, 1.2f, 20, 30, 45, 135, 196, 87, 0,
				 0, 0, 0},
				{45, 30, 40, false, 1, 1, 1, 1, 1, 1, 0.3f, 0.7f, 2.5f, 3.5f, 15, 40, 20, 70, 264, 91,
					60, 60, 60, 0}}},
		{"cannon flipped", [](ParticleEngine& e) { e.createCannonParticles(200, 100, true); },
			{{8, 15, 30, false, 1, 1, 1, 1, 1, 1, 0.5f, 1, 0.8f, 1.2f, 20, 30, 45, 135, 204, 87, 0,
				 0, 0, 0},
				{45, 30, 40, false, 1, 1, 1, 1, 1, 1, 0.3f, 0.7f, 2.5f, 3.5f, 15, 40, 110, 160, 136,
					91, 60, 60, 60, 180}}},
		{"inventor explosion",
			[](ParticleEngine& e) { e.createInventorExplosionParticles(-50, 40); },
			{{45, 15, 20, true, 0.9f, 1, 0.4f, 0.8f, 0.1f, 0.3f, 0.7f, 1, 0.3f, 0.6f, 150, 300, 0,
				 360, -50, 40, 0, 0, 0, 0},
				{45, 30, 40, false, 1, 1, 1, 1, 1, 1, 0.3f, 0.7f, 2.5f, 5.5f, 15, 40, 0, 360, -50,
					40, 15, 30, 0, 0}}},
		{"building explosion",
			[](ParticleEngine& e) { e.createBuilding1ExplosionParticles(300, 250); },
			{{100, 15, 20, true, 0.9f, 1, 0.4f, 0.8f, 0.1f, 0.3f, 0.7f, 1, 0.5f, 0.9f, 150, 300, 0,
				 360, 300, 250, 0, 0, 0, 0},
				{200, 30, 60, false, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.7f, 4, 10, 10, 20, 0,
					180, 300, 250, 60, 70, 0, 0}}},
	};
	OvGUI::ImageMapCellPair const* image0 = OvGUI::ImageMaps::instance()->getCell("particle0");
	ASSERT_NE(image0, nullptr);
	for (EffectCase const& effect : effects) {
		SCOPED_TRACE(effect.name);
		ParticleEngine engine(window.get(), 400);
		effect.create(engine);
		std::vector<Particle*> const& active = engine.getActive();
		size_t total = 0;
		for (BatchCase const& b : effect.batches)
			total += size_t(b.count);
		ASSERT_EQ(active.size(), total);
		size_t i = 0;
		for (size_t batch = 0; batch < effect.batches.size(); ++batch) {
			BatchCase const& b = effect.batches[batch];
			for (int n = 0; n < b.count; ++n, ++i) {
				SCOPED_TRACE("batch " + std::to_string(batch) + ", particle " + std::to_string(n));
				Particle const* p = active[i];
				EXPECT_EQ(p->imageMap, image0->getImageMap());
				EXPECT_EQ(p->cell, image0->getCellIndex());
				EXPECT_EQ(p->sizeGrowth, 0.0f);
				EXPECT_TRUE(Within(p->spin, -100, 100));
				EXPECT_TRUE(Within(p->rotation, 0, 360));
				EXPECT_TRUE(Within(p->size, b.sizeLo, b.sizeHi));
				EXPECT_EQ(p->additive, b.additive);
				EXPECT_TRUE(Within(p->r, b.rLo, b.rHi));
				EXPECT_TRUE(Within(p->g, b.gLo, b.gHi));
				EXPECT_TRUE(Within(p->b, b.bLo, b.bHi));
				EXPECT_TRUE(Within(p->a, b.alphaLo, b.alphaHi));
				EXPECT_TRUE(Within(p->lifetime, b.lifeLo, b.lifeHi));
				EXPECT_TRUE(Within(p->vel.getR(), b.speedLo, b.speedHi));
				EXPECT_TRUE(Within(From(p->vel.getTheta(), b.directionLo), b.directionLo,
					b.directionHi));
				Vector2d off = p->pos - Vector2d(b.x, b.y);
				EXPECT_TRUE(Within(off.x, -b.boxX, b.boxX));
				EXPECT_TRUE(Within(off.y, -b.boxY, b.boxY));
				if (b.radius > 0) {
					EXPECT_TRUE(Within(off.getR(), 0, b.radius));
					if (off.getR() > 1e-6) {
						EXPECT_TRUE(Within(From(off.getTheta(), b.angle - 20), b.angle - 20,
							b.angle + 20));
					}
				}
			}
		}
		// The same seed, the same effect.
		OvGUI::Random::instance()->seed(77);
		ParticleEngine first(window.get(), 400);
		effect.create(first);
		OvGUI::Random::instance()->seed(77);
		ParticleEngine second(window.get(), 400);
		effect.create(second);
		ASSERT_EQ(first.getActiveCount(), second.getActiveCount());
		for (size_t k = 0; k < first.getActive().size(); ++k) {
			EXPECT_EQ(first.getActive()[k]->pos, second.getActive()[k]->pos);
			EXPECT_EQ(first.getActive()[k]->vel, second.getActive()[k]->vel);
		}
	}
}

TEST_F(ParticleEngineTest, ACannonShotBurstsAtTheMuzzleAndItsSmokeDriftsUpAndAway)
{
	struct Case {
		bool flipped;
		double muzzleX; // the burst, at y - 13
		double away;    // +1 right, -1 left
	};
	for (Case const c : {Case{false, 196, 1}, Case{true, 204, -1}}) {
		SCOPED_TRACE(c.flipped);
		ParticleEngine engine(window.get(), 300);
		engine.createCannonParticles(200, 100, c.flipped);
		ASSERT_EQ(engine.getActiveCount(), 53);
		std::vector<Vector2d> start;
		for (Particle const* p : engine.getActive())
			start.push_back(p->pos);
		for (int i = 0; i < 8; ++i)
			EXPECT_EQ(start[size_t(i)], Vector2d(c.muzzleX, 87));
		// The puffs lie ahead of the barrel and, 1.28 s later, have all gone up and away.
		for (int i = 0; i < 32; ++i)
			frame(engine, 40);
		std::vector<Particle*> const& active = engine.getActive();
		ASSERT_EQ(active.size(), 53u - 8u) << "the short burst is over after 1.2 s at most";
		for (size_t i = 0; i < active.size(); ++i) {
			Vector2d from = start[i + 8];
			EXPECT_GT((from.x - 200) * c.away, 0) << "ahead: " << from.x;
			EXPECT_GT((active[i]->pos.x - from.x) * c.away, 0);
			EXPECT_LT(active[i]->pos.y, from.y);
		}
	}
}

// Smoke whose place on the screen lies beyond the int range (a view at the far end of the
// sprite space) draws far off the screen on the side it lies, never wrapped round onto it.
TEST_F(ParticleEngineTest, ACannonFiredFarAwayDrawsFarOffTheScreen)
{
	struct Case {
		double at;
		int viewOrigin;
		bool beyond; // right and below, else left and above
	} const cases[] = {{30000, -2147480000, true}, {-30000, 2147480000, false}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.at);
		window->setSpriteLeft(c.viewOrigin);
		window->setSpriteTop(c.viewOrigin);
		ParticleEngine engine(window.get(), 60);
		engine.createCannonParticles(c.at, c.at, false);
		ASSERT_GT(engine.getActiveCount(), 0);
		std::vector<spritetest::Quad> const quads = drawn(engine);
		ASSERT_FALSE(quads.empty());
		for (spritetest::Quad const& quad : quads) {
			EXPECT_GT(c.beyond ? quad.cx : -quad.cx, 2e9);
			EXPECT_GT(c.beyond ? quad.cy : -quad.cy, 2e9);
		}
	}
}

TEST_F(ParticleEngineTest, AnEffectStopsWhenThePoolRunsDry)
{
	// A pool of 20: the cannon's 8 burst particles and 12 of its puffs.
	ParticleEngine small(window.get(), 20);
	small.createCannonParticles(0, 0, false);
	ASSERT_EQ(small.getActiveCount(), 20);
	EXPECT_EQ(small.getActive()[7]->pos, Vector2d(-4, -13));
	EXPECT_GT(small.getActive()[19]->lifetime, 2.0f) << "a puff";

	// Two building explosions on the main pool of 300: the second finds it empty.
	ParticleEngine engine(window.get(), 300);
	engine.createBuilding1ExplosionParticles(100, 100);
	ASSERT_EQ(engine.getActiveCount(), 300);
	std::vector<Particle*> const before = engine.getActive();
	std::vector<Vector2d> positions;
	for (Particle const* p : before)
		positions.push_back(p->pos);
	frame(engine, 20);
	engine.createBuilding1ExplosionParticles(-100, -100);
	EXPECT_EQ(engine.getActive(), before);
	for (size_t i = 0; i < before.size(); ++i)
		EXPECT_NE(before[i]->pos, positions[i]) << "moved on, not spawned afresh";
	EXPECT_EQ(engine.popInactive(), nullptr);
}

TEST_F(ParticleEngineTest, ScriptsGivePositionAndFlipAsLuaValues)
{
	struct Case {
		char const* args; // pushed by Lua
		double burstX, burstY;
	};
	Case const cases[] = {
		{"return 10, 20, true", 14, 7},
		{"return 10, 20, 'yes'", 14, 7},
		{"return 10, 20, 0", 14, 7},
		{"return 10, 20, false", 6, 7},
		{"return 10, 20", 6, 7},
		{"return '10', 20, nil", 6, 7},
		{"return", -4, -13},
	};
	lua_State* L = luaL_newstate();
	for (Case const& c : cases) {
		SCOPED_TRACE(c.args);
		ParticleEngine engine(window.get(), 60);
		lua_settop(L, 0);
		ASSERT_EQ(luaL_dostring(L, c.args), LUA_OK);
		EXPECT_EQ(engine.luaCreateCannonParticles(L), 0);
		ASSERT_EQ(engine.getActiveCount(), 53);
		EXPECT_EQ(engine.getActive().front()->pos, Vector2d(c.burstX, c.burstY));
	}
	ParticleEngine engine(window.get(), 400);
	lua_settop(L, 0);
	lua_pushnumber(L, 5.5);
	lua_pushinteger(L, -3);
	EXPECT_EQ(engine.luaCreateInventorExplosionParticles(L), 0);
	ASSERT_EQ(engine.getActiveCount(), 90);
	EXPECT_EQ(engine.getActive().front()->pos, Vector2d(5.5, -3));
	EXPECT_EQ(engine.luaCreateBuilding1ExplosionParticles(L), 0);
	EXPECT_EQ(engine.getActiveCount(), 390);
	EXPECT_EQ(engine.getActive()[90]->pos, Vector2d(5.5, -3));
	lua_close(L);
}

TEST_F(ParticleEngineTest, AnEffectAtAPointOutsideTheLevelsMakesNoParticles)
{
	int (ParticleEngine::*const effects[])(lua_State*) = {&ParticleEngine::luaCreateCannonParticles,
		&ParticleEngine::luaCreateInventorExplosionParticles,
		&ParticleEngine::luaCreateBuilding1ExplosionParticles};
	char const* const points[] = {"return 1/0, 20", "return 20, -1/0", "return 0/0, 0",
		"return 40000, 0", "return 0, -32768"};
	lua_State* L = luaL_newstate();
	for (char const* point : points) {
		SCOPED_TRACE(point);
		ParticleEngine engine(window.get(), 400);
		for (auto effect : effects) {
			lua_settop(L, 0);
			ASSERT_EQ(luaL_dostring(L, point), LUA_OK);
			EXPECT_EQ((engine.*effect)(L), 0);
		}
		EXPECT_EQ(engine.getActiveCount(), 0);
	}
	lua_close(L);
}

} // namespace
