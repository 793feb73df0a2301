// Weather, ambient sound and surf in a running demo session, frame by frame on the fake clock
// (20 ms frames): the rain in "england" and the storm the demo story makes there, the gangways
// that join it to "france", the reach of a spot and its rain channel's volume (read from the
// channel and from the group volume of the loopback sound device), the drops frozen out of
// reach, the rain's streaks and splashes, a flash of lightning with its thunder and what it
// draws, darkness, the script functions with their indices, the surf along the shore while the
// game is frozen, and the fireplace of the inn heard from the camera and switched by a script.
#include "game/session/session_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/characterelement.h"
#include "game/objects/ambientsoundmanager.h"
#include "game/objects/ambientsoundtype.h"
#include "game/objects/raindrop.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/doorelement.h"
#include "game/objects/doormanager.h"
#include "game/objects/soundeffectloop.h"
#include "game/objects/wavemakerelement.h"
#include "game/objects/weathermanager.h"
#include "game/objects/weatherspot.h"
#include "game/characters/camera.h"
#include "game/story/scriptbindingtable.h"
#include "render/recordingrenderer.h"
#include "script/script.h"
#include "toolkit/files/random.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;
using Rec = TRecordingRenderer;

// One full-screen fill of a weather drawing: its blend mode and colour (0..255).
struct ScreenFill {
	int32_t blend;
	int r, g, b, a;
};

class AtmosphereSessionTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		sessiontest::DemoSessionTest::SetUp();
		if (HasFatalFailure())
			return;
		game->init("", "");
		OvGUI::Random::instance()->seed(20261215);
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float v, float) {
			heard.emplace_back(effect.c_str(), v);
		});
	}
	void TearDown() override
	{
		SoundEffectSystem::setPlayListener({});
		sessiontest::DemoSessionTest::TearDown();
	}

	WeatherManager* weather() { return game->getWeatherManager(); }
	// The camera in that level at that point.
	void look(char const* level, double x, double y)
	{
		game->setActiveLevel(str(level));
		game->getCamera()->setCameraTo(x, y);
	}
	void frames(int n)
	{
		for (int i = 0; i < n; ++i)
			Frame(20);
	}
	void run(std::string const& text)
	{
		ScriptManager::instance()->getCharacterScript()->DoLuaString(text.c_str());
	}
	lua_Integer luaInt(char const* name)
	{
		lua_State* L = ScriptManager::instance()->getState();
		lua_getglobal(L, name);
		lua_Integer const value = lua_isinteger(L, -1) ? lua_tointeger(L, -1) : -999;
		lua_pop(L, 1);
		return value;
	}
	// Only the script's spot remains: the others of the session are removed.
	WeatherSpot* onlySpot(std::string const& make)
	{
		for (int i = 0; i < weather()->getSlotCount(); ++i)
			weather()->removeWeatherSpot(i);
		run("gSpot = " + make);
		return weather()->getWeatherSpot(int(luaInt("gSpot")));
	}
	float groupVolume(SoundEffectLoop* loop, int slot)
	{
		return soundManager->GetVolume(loop->getSample(slot)->getGroup());
	}
	static bool silent(SoundEffectLoop* loop)
	{
		for (int i = 0; i < loop->getSampleCount(); ++i)
			if (loop->isSamplePlaying(i))
				return false;
		return true;
	}
	// The full-screen fills that drawing the weather makes.
	std::vector<ScreenFill> drawWeather()
	{
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		weather()->draw();
		std::vector<ScreenFill> out;
		for (Rec::TRecord const& r : mRecorder->GetRecords(Rec::kDrawVertices)) {
			if (r.mVertices.empty() || r.mTexture)
				continue;
			float x1 = 1e9f, x2 = -1e9f, y1 = 1e9f, y2 = -1e9f;
			for (TTransformedLitVert const& v : r.mVertices) {
				x1 = std::min(x1, v.mPos.x);
				x2 = std::max(x2, v.mPos.x);
				y1 = std::min(y1, v.mPos.y);
				y2 = std::max(y2, v.mPos.y);
			}
			if (x1 > 0 || y1 > 0 || x2 < 800 || y2 < 600)
				continue;
			TColor32 const c = r.mVertices.front().mDiffuse;
			out.push_back(ScreenFill{r.mBlend, c.Red(), c.Green(), c.Blue(), c.Alpha()});
		}
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
		return out;
	}
	int heardCount(std::string const& effect) const
	{
		int n = 0;
		for (auto const& [name, volume] : heard)
			n += name == effect;
		return n;
	}

	std::vector<std::pair<std::string, float>> heard;
};

// Every session rains all over "england" (spot 0, radius 100000) and the demo story adds a
// dark storm with lightning over the harbour (spot 1). The rain thickens to 140 drops in the
// air around the camera within about 2.3 s and plays its loop at full strength; in another
// level it falls silent.
TEST_F(AtmosphereSessionTest, EnglandRainsUnderAStormOverItsHarbour)
{
	ASSERT_EQ(weather()->getSlotCount(), 2);
	WeatherSpot* rain = weather()->getWeatherSpot(0);
	WeatherSpot* storm = weather()->getWeatherSpot(1);
	Level* england = game->getLevel("england");
	ASSERT_NE(england, nullptr);
	EXPECT_EQ(rain->getLevel(), england);
	EXPECT_EQ(rain->getRadius(), 100000);
	EXPECT_TRUE(rain->isRaining());
	EXPECT_FALSE(rain->hasLightning() || rain->isDark());
	EXPECT_EQ(storm->getLevel(), england);
	EXPECT_TRUE(storm->hasLightning() && storm->isDark());
	EXPECT_FALSE(storm->isRaining());

	look("england", 0, 250);
	frames(1);
	EXPECT_TRUE(rain->isActive());
	EXPECT_EQ(rain->getStrength(), 1.0);
	for (int second = 1; second <= 3; ++second)
		frames(50);
	EXPECT_GE(rain->getRainAmount(), 140);
	EXPECT_LT(rain->getRainAmount(), 141.3);
	EXPECT_GT(rain->getDropCount(), 120) << "the splashed drops are replaced the next frame";
	EXPECT_LE(rain->getDropCount(), 140);
	for (int i = 0; i < rain->getDropCount(); ++i) {
		Vector2d const p = rain->getDrop(i)->getLandingPoint();
		EXPECT_LE(std::abs(p.x), 500.0) << i;
		EXPECT_LE(std::abs(p.y - 250), 400.0) << i;
	}
	SoundEffectLoop* loop = rain->getRainLoop();
	ASSERT_NE(loop, nullptr);
	ASSERT_GE(rain->getRainSlot(), 0);
	EXPECT_EQ(loop->getSample(rain->getRainSlot())->getVolume(), 1.0f);
	double const global = SoundEffectSystem::instance()->getGlobalEffectVolume();
	EXPECT_NEAR(groupVolume(loop, rain->getRainSlot()), 0.06 * global, 1e-6)
		<< "the demo's rain loop has a base volume of 0.06";

	look("france", 0, 250);
	frames(1);
	EXPECT_FALSE(rain->isActive());
	EXPECT_EQ(rain->getRainSlot(), -1);
	EXPECT_TRUE(silent(loop));
}

// The gangway at the west end of the road in "france" and the one on the harbour of "england"
// lead to each other. A hero who arrives on the quay is followed there by the camera, into the
// rain.
TEST_F(AtmosphereSessionTest, TheGangwaysJoinTheRoadAndTheRainyHarbour)
{
	DoorElement* there = game->getDoorManager()->get("france_gangway");
	DoorElement* back = game->getDoorManager()->get("england_gangway");
	ASSERT_TRUE(there && back);
	EXPECT_EQ(there->getLevel(), game->getLevel("france"));
	EXPECT_EQ(there->getFunctionalDestinationLevel(), game->getLevel("england"));
	EXPECT_EQ(there->getFunctionalDestinationPos(), back->getAccessPointOut(nullptr));
	EXPECT_EQ(back->getFunctionalDestinationLevel(), game->getLevel("france"));
	EXPECT_EQ(back->getFunctionalDestinationPos(), there->getAccessPointOut(nullptr));

	CharacterElement* hero = game->getPlayerCharacter();
	ASSERT_NE(hero, nullptr);
	look("france", -10600, 17460);
	game->getCamera()->setFollowCharacter(hero, false);
	game->getCharacterManager()->placeCharacter(hero, game->getLevel("england"),
		int(back->getAccessPointOut(nullptr).x), int(back->getAccessPointOut(nullptr).y));
	frames(100);
	EXPECT_EQ(game->getActiveLevel(), game->getLevel("england"));
	WeatherSpot* rain = weather()->getWeatherSpot(0);
	EXPECT_TRUE(rain->isActive());
	EXPECT_GT(rain->getDropCount(), 100);
	EXPECT_GE(rain->getRainSlot(), 0);
}

// A spot of radius 300 at the origin of "england", the camera at a distance from its centre:
// full strength inside, half at 100 beyond the edge, out of reach at 200 beyond and in any
// other level. The rain channel plays at the strength; out of reach it is given up, and so it
// is while the rain sound is switched off.
TEST_F(AtmosphereSessionTest, ASpotsReachFadesOverTwoHundredPixelsAndItsRainFollows)
{
	WeatherSpot* spot = onlySpot("addWeatherSpot('england', 0, 0, 300)");
	ASSERT_NE(spot, nullptr);
	run("setRain(gSpot)");
	SoundEffectLoop* loop = spot->getRainLoop();
	ASSERT_NE(loop, nullptr);
	double const global = SoundEffectSystem::instance()->getGlobalEffectVolume();
	struct Case {
		char const* level;
		double x, y; // the camera
		bool active;
		double strength;
	};
	Case const cases[] = {
		{"england", 0, 0, true, 1.0},
		{"england", 0, -300, true, 1.0},
		{"england", 240, -320, true, 0.5},
		{"england", -480, 0, true, 0.1},
		{"england", 0, 500, false, 0},
		{"england", 150, 200, true, 1.0},
		{"tarbesinn", 0, 0, false, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.level) + " at " + std::to_string(c.x) + ", " +
			std::to_string(c.y));
		look(c.level, c.x, c.y);
		frames(2);
		EXPECT_EQ(spot->isActive(), c.active);
		if (!c.active) {
			EXPECT_EQ(spot->getRainSlot(), -1);
			EXPECT_TRUE(silent(loop));
			continue;
		}
		EXPECT_NEAR(spot->getStrength(), c.strength, 1e-9);
		ASSERT_GE(spot->getRainSlot(), 0);
		EXPECT_NEAR(loop->getSample(spot->getRainSlot())->getVolume(), c.strength, 1e-6);
		EXPECT_NEAR(groupVolume(loop, spot->getRainSlot()), c.strength * 0.06 * global, 1e-6);
	}

	// The switch of every spot's rain sound; the drops fall on regardless.
	run("enableRainSound(false)");
	EXPECT_FALSE(weather()->getRainSoundEnabled());
	look("england", 0, 0);
	frames(1);
	EXPECT_TRUE(spot->isActive());
	EXPECT_EQ(spot->getRainSlot(), -1);
	EXPECT_TRUE(silent(loop));
	int const drops = spot->getDropCount();
	frames(1);
	EXPECT_GE(spot->getDropCount(), drops);
	run("enableRainSound(true)");
	frames(1);
	EXPECT_GE(spot->getRainSlot(), 0);

	// Out of reach the drops stay where they are, and fall on when the camera comes back.
	frames(50);
	ASSERT_GT(spot->getDropCount(), 0);
	RainDrop const* drop = spot->getDrop(spot->getDropCount() - 1);
	Vector2d const held = drop->getPos();
	look("england", 2000, 0);
	frames(25);
	ASSERT_EQ(spot->getDrop(spot->getDropCount() - 1), drop);
	EXPECT_EQ(drop->getPos(), held);
	look("england", 0, 0);
	frames(1);
	EXPECT_NE(drop->getPos(), held);

	// Removing the spot stops its rain at once.
	ASSERT_GE(spot->getRainSlot(), 0);
	run("removeWeatherSpot(gSpot)");
	EXPECT_EQ(weather()->getWeatherSpot(int(luaInt("gSpot"))), nullptr);
	EXPECT_TRUE(silent(loop));
}

// At half strength each falling drop is a streak at half its alpha, and each splash a blit of
// the splash picture at a fifth of the splash's alpha, halved again.
TEST_F(AtmosphereSessionTest, RainIsDrawnAsStreaksAndSplashesFadedByTheStrength)
{
	WeatherSpot* spot = onlySpot("addWeatherSpot('england', 0, 0, 300)");
	ASSERT_NE(spot, nullptr);
	run("setRain(gSpot)");
	look("england", 400, 0);
	frames(60);
	ASSERT_NEAR(spot->getStrength(), 0.5, 1e-12);
	std::vector<int> streakAlphas, splashAlphas;
	for (int i = 0; i < spot->getDropCount(); ++i) {
		RainDrop const* drop = spot->getDrop(i);
		if (drop->isSplashing())
			splashAlphas.push_back(int(0.5 * drop->getSplashAlpha() * 0.2 * 255));
		else
			streakAlphas.push_back(int(drop->getAlpha() * 0.5 * 255));
	}
	ASSERT_FALSE(streakAlphas.empty() || splashAlphas.empty());

	TRenderer::GetInstance()->BeginDraw(false);
	TRenderer::GetInstance()->Begin2d();
	mRecorder->Clear();
	weather()->draw();
	std::vector<int> streaks, splashes;
	for (Rec::TRecord const& r : mRecorder->GetRecords(Rec::kDrawVertices)) {
		if (r.mVertices.empty())
			continue;
		(r.mTexture ? splashes : streaks).push_back(r.mVertices.front().mDiffuse.Alpha());
	}
	TRenderer::GetInstance()->End2d();
	TRenderer::GetInstance()->EndDraw(true);
	ASSERT_EQ(streaks.size(), streakAlphas.size());
	ASSERT_EQ(splashes.size(), splashAlphas.size());
	std::sort(streaks.begin(), streaks.end());
	std::sort(streakAlphas.begin(), streakAlphas.end());
	std::sort(splashes.begin(), splashes.end());
	std::sort(splashAlphas.begin(), splashAlphas.end());
	for (size_t i = 0; i < streaks.size(); ++i)
		EXPECT_NEAR(streaks[i], streakAlphas[i], 1) << i;
	for (size_t i = 0; i < splashes.size(); ++i)
		EXPECT_NEAR(splashes[i], splashAlphas[i], 1) << i;
}

// Lightning on a spot of radius 500: with the camera where the strength is 0.8 exactly nothing
// happens and the countdown stands still; at the centre the first flash comes after 5 to 20 s
// with one thunder. The flash rises for 0.1 s, holds 0.1 s and falls for 0.1 s; meanwhile
// the darkness lifts in step and the grey is added over the screen. Darkness of alpha 0.5 is
// drawn at strength 1 and left out at strength 0.09.
TEST_F(AtmosphereSessionTest, LightningFlashesAThirdOfASecondWithThunderNearTheCentre)
{
	WeatherSpot* spot = onlySpot("addWeatherSpot('england', 0, 0, 500)");
	ASSERT_NE(spot, nullptr);
	run("setWeatherSpotDark(gSpot, 0.2, 0.4, 0.6, 0.5) setLightning(gSpot)");
	double const countdown = spot->getTimeToFlash();
	EXPECT_GE(countdown, 5.0);
	EXPECT_LE(countdown, 20.0);

	look("england", 540, 0);
	frames(1200); // 24 s
	EXPECT_NEAR(spot->getStrength(), 0.8, 1e-12);
	EXPECT_EQ(spot->getTimeToFlash(), countdown);
	EXPECT_EQ(heardCount("thunder"), 0);
	EXPECT_FALSE(spot->isFlashing());

	look("england", 0, 0);
	int waited = 0;
	while (heardCount("thunder") == 0 && waited < 1100) {
		frames(1);
		++waited;
	}
	ASSERT_EQ(heardCount("thunder"), 1);
	EXPECT_NEAR(waited * 0.02, countdown, 0.021);
	EXPECT_TRUE(spot->isFlashing());
	EXPECT_EQ(spot->getFlashLevel(), 0.0);
	EXPECT_GE(spot->getTimeToFlash(), 5.0 - 1e-9);
	EXPECT_LE(spot->getTimeToFlash(), 20.0);

	// The flash, frame by frame: the level, and at each frame one dark fill that lifts as the
	// level rises and one additive grey fill as strong as the level.
	double const levels[] = {0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1, 1, 1, 0.8, 0.6, 0.4, 0.2};
	for (int i = 0; i < 14; ++i) {
		SCOPED_TRACE(i);
		frames(1);
		ASSERT_TRUE(spot->isFlashing());
		EXPECT_NEAR(spot->getFlashLevel(), levels[i], 1e-9);
		std::vector<ScreenFill> const fills = drawWeather();
		ASSERT_EQ(fills.size(), 2u);
		EXPECT_EQ(fills[0].blend, TRenderer::kBlendNormal);
		EXPECT_EQ(fills[0].b, 153);
		EXPECT_NEAR(fills[0].a, (1 - levels[i]) * 0.5 * 255, 1.0);
		EXPECT_EQ(fills[1].blend, TRenderer::kBlendAdditive);
		EXPECT_NEAR(fills[1].r, 127.5, 1.0);
		EXPECT_NEAR(fills[1].a, levels[i] * 255, 1.0);
	}
	frames(3);
	EXPECT_FALSE(spot->isFlashing()) << "over after 0.3 s";
	EXPECT_NEAR(spot->getFlashLevel(), 0.0, 1e-9);
	EXPECT_EQ(heardCount("thunder"), 1);

	// Plain darkness, by the strength.
	struct Dark {
		double distance;
		int fills;
	};
	for (Dark d : {Dark{0, 1}, Dark{682, 0}}) {
		SCOPED_TRACE(d.distance);
		look("england", d.distance, 0);
		frames(1);
		ASSERT_FALSE(spot->isFlashing());
		std::vector<ScreenFill> const fills = drawWeather();
		ASSERT_EQ(fills.size(), size_t(d.fills));
		if (d.fills) {
			EXPECT_EQ(fills[0].blend, TRenderer::kBlendNormal);
			EXPECT_EQ(fills[0].g, 102);
			EXPECT_NEAR(fills[0].a, 127.5, 1.0);
		}
	}
}

// The surf along England's shore: ten emitters, out of step from the start, whose waves go on
// moving while the game is frozen.
TEST_F(AtmosphereSessionTest, EnglandsSurfIsOutOfStepAndMovesWhileTheGameIsFrozen)
{
	std::vector<Element*> found;
	game->getLevel("england")->getElementEngine()->getElementsAtAllLayers(Vector2d(0, 390), 1000,
		false, found);
	std::vector<WaveMakerElement*> surf;
	for (Element* e : found)
		if (e->getElementType() == kElementWaveMaker)
			surf.push_back(static_cast<WaveMakerElement*>(e));
	ASSERT_EQ(surf.size(), 10u);
	std::set<double> times;
	for (WaveMakerElement* w : surf) {
		EXPECT_EQ(w->getEmitDirection(), 90);
		times.insert(w->getTime());
	}
	EXPECT_EQ(times.size(), surf.size()) << "every emitter at its own point of its cycle";

	// The emitters in the frame's work area round the view (512 either side of the camera).
	look("england", 0, 250);
	frames(1);
	game->freezeGame();
	ASSERT_TRUE(game->isGameFrozen());
	std::vector<double> before;
	for (WaveMakerElement* w : surf)
		before.push_back(w->getTime());
	frames(5);
	int moved = 0;
	for (size_t i = 0; i < surf.size(); ++i) {
		if (std::abs(surf[i]->getPos().x) > 400)
			continue;
		SCOPED_TRACE(surf[i]->getPos().x);
		// A wave 0.1 s older, or a new wave begun meanwhile.
		double const t = surf[i]->getTime();
		EXPECT_TRUE(std::abs(t - before[i] - 0.1) < 1e-9 || t < 0.1 + 1e-9)
			<< before[i] << " -> " << t;
		++moved;
	}
	EXPECT_EQ(moved, 4);
	game->unfreezeGame();
}

// The weather's and the ambient sound's script functions are registered with the session, in
// the order of the binding table, and a call without arguments does no harm.
TEST_F(AtmosphereSessionTest, TheScriptFunctionsComeWithTheSessionInTheTablesOrder)
{
	std::vector<std::string> expected;
	for (char const* name : ScriptBindingTable::kWeatherManagerNames)
		expected.push_back(name);
	for (char const* name : ScriptBindingTable::kAmbientSoundManagerNames)
		expected.push_back(name);
	std::vector<std::string> registered;
	for (str const& name : ScriptManager::instance()->getRegisteredNames())
		if (std::find(expected.begin(), expected.end(), name.c_str()) != expected.end())
			registered.push_back(name.c_str());
	EXPECT_EQ(registered, expected);
	int const spots = weather()->getSlotCount();
	for (std::string const& name : expected) {
		SCOPED_TRACE(name);
		run("gAnswer = " + name + "()");
	}
	EXPECT_EQ(luaInt("gAnswer"), -999) << "the last, enableAmbientSoundType, answers nothing";
	EXPECT_EQ(weather()->getSlotCount(), spots + 1) << "addWeatherSpot() made a spot nowhere";
	EXPECT_FALSE(weather()->getRainSoundEnabled()) << "enableRainSound() is a false";
	auto* fireplace =
		dynamic_cast<AmbientSoundTypeLoopMultiple*>(game->getAmbientSoundManager()->getType(0));
	ASSERT_NE(fireplace, nullptr);
	EXPECT_FALSE(fireplace->getLoopPart()->isEnabled() || fireplace->getMultiplePart()->isEnabled())
		<< "enableAmbientSoundType() switches the fireplace off";
}

// The slots scripts see: a new spot takes the first free index, indices are rounded, and an
// index that names no spot changes nothing. A spot in an unknown level is never in reach.
TEST_F(AtmosphereSessionTest, ScriptsAddressSpotsByRoundedIndices)
{
	run("gA = addWeatherSpot('tarbesinn', 10, 20, 30)");
	EXPECT_EQ(luaInt("gA"), 2) << "after the session's rain and storm";
	run("removeWeatherSpot(0.4)");
	EXPECT_EQ(weather()->getWeatherSpot(0), nullptr);
	run("gB = addWeatherSpot('nowhere', 0, 0, 1000000)");
	EXPECT_EQ(luaInt("gB"), 0) << "the first empty slot";
	run("gC = addWeatherSpot('france', 0, 0, 5)");
	EXPECT_EQ(luaInt("gC"), 3);

	// Whole numbers by floor(x + 0.5); no index of a spot: nothing.
	run("setWeatherSpotDark(1.5, 1, 0, 0, 1) setRain(2.4) setLightning(2.5)");
	run("setRain(-1) setRain(7) setLightning(4) setWeatherSpotDark(-0.6, 1, 1, 1, 1)");
	run("removeWeatherSpot(-0.6) removeWeatherSpot(3.6)");
	ASSERT_EQ(weather()->getSlotCount(), 4);
	for (int i = 0; i < 4; ++i)
		ASSERT_NE(weather()->getWeatherSpot(i), nullptr) << i;
	WeatherSpot* a = weather()->getWeatherSpot(2);
	EXPECT_EQ(a->getLevel(), game->getLevel("tarbesinn"));
	EXPECT_EQ(a->getCentre(), Vector2d(10, 20));
	EXPECT_EQ(a->getRadius(), 30);
	EXPECT_TRUE(a->isDark());
	EXPECT_TRUE(a->isRaining());
	EXPECT_FALSE(a->hasLightning());
	WeatherSpot* c = weather()->getWeatherSpot(3);
	EXPECT_TRUE(c->hasLightning());
	EXPECT_FALSE(c->isRaining() || c->isDark());

	WeatherSpot* lost = weather()->getWeatherSpot(0);
	EXPECT_EQ(lost->getLevel(), nullptr);
	for (char const* level : {"france", "england", "tarbesinn"}) {
		look(level, 0, 0);
		frames(1);
		EXPECT_FALSE(lost->isActive()) << level;
	}
}

// The inn's fireplace, 40 from the camera: its loop rises to 0.3 and it crackles; a script
// switches it off (and on again under an unknown name, which means the fireplace), and the
// camera in another level no longer hears it.
TEST_F(AtmosphereSessionTest, TheInnsFireplaceIsHeardAndScriptsSwitchIt)
{
	AmbientSoundManager* ambient = game->getAmbientSoundManager();
	auto* fireplace = dynamic_cast<AmbientSoundTypeLoopMultiple*>(ambient->getType(0));
	ASSERT_NE(fireplace, nullptr);
	AmbientSoundTypeLoop* loop = fireplace->getLoopPart();
	look("tarbesinn", -250, -160);
	frames(250); // 5 s
	EXPECT_NEAR(loop->getDistVolume(), 0.3, 1e-9);
	ASSERT_GE(loop->getSlot(), 0);
	double const global = SoundEffectSystem::instance()->getGlobalEffectVolume();
	EXPECT_NEAR(groupVolume(loop->getLoop(), loop->getSlot()), 0.3 * 0.7 * global, 1e-6)
		<< "the demo's fireplace loop has a base volume of 0.7";
	EXPECT_GE(heardCount("fireplacecrack"), 1);
	EXPECT_EQ(ambient->getType(1)->getDistVolume(), 0.0) << "no ocean in the inn";

	run("enableAmbientSoundType('fireplace', false)");
	frames(20);
	EXPECT_EQ(loop->getDistVolume(), 0.0);
	EXPECT_EQ(loop->getSlot(), -1);
	EXPECT_TRUE(silent(loop->getLoop()));
	run("enableAmbientSoundType('hearth', true)");
	frames(20);
	EXPECT_NEAR(loop->getDistVolume(), 0.3, 1e-9);

	look("england", -250, -160);
	frames(20);
	EXPECT_EQ(loop->getDistVolume(), 0.0);
	EXPECT_EQ(loop->getSlot(), -1);
}

} // namespace
