#pragma once

// Shared fixture of the combat tests: characters in one level of a game window assembled
// without init (watch manager, camera, particle engine), a seeded random source, and the
// sound plays heard through the sound system's listener (the samples have no files, so
// every play is silent).

#include "characters_testutil.h"

#include "game/characters/watchmanager.h"
#include "game/characters/weapon.h"
#include "game/economy/itemtypes.h"
#include "game/objects/particleengine.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "support/logexpect.h"
#include "toolkit/files/random.h"

#include <memory>
#include <string>
#include <vector>

namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	static void start(GameWindow& g, Level* active, OvGUI::Window* window)
	{
		g.watchManager = std::make_unique<WatchManager>(&g);
		g.camera = std::make_unique<Camera>(&g);
		g.particleEngine = std::make_unique<ParticleEngine>(window, 64);
		g.activeLevel = active;
	}
	static int lapseHits(GameWindow const& g) { return g.lapseHits; }
	static void stop(GameWindow& g)
	{
		g.watchManager.reset();
		g.particleEngine.reset();
		g.camera.reset();
		g.activeLevel = nullptr;
	}
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace combattest {

using OvGUI::Vector2d;

class CombatTest : public chartest::CharactersTest {
protected:
	struct Play {
		std::string effect;
		float volume;
	};

	void SetUp() override
	{
		CharactersTest::SetUp();
		OvGUI::Random::instance()->seed(20261215);
		town = level();
		game = std::make_unique<GameWindow>();
		GameWindowTestAccess::start(*game, town.get(), &window);
		game->getCamera()->setCameraTo(0, 0);
	}
	void TearDown() override
	{
		characters.clear();
		GameWindowTestAccess::stop(*game);
		game.reset();
		SoundEffectSystem::setPlayListener({});
		SoundEffectSystem::deleteInstance();
		TSoundHelper::deleteInstance();
		ItemTypes::deleteInstance();
		town.reset();
		CharactersTest::TearDown();
	}

	// The named effects heard from now on.
	void listen(std::vector<char const*> const& effects)
	{
		std::string xml = "<soundeffects>";
		for (char const* e : effects)
		{
			// Enough samples that no play waits for a sample still sounding.
			xml += std::string("<sound name=\"") + e + "\">";
			for (int i = 0; i < 8; ++i)
				xml += std::string("<sample filename=\"") + e + "\"/>";
			xml += "</sound>";
		}
		file("sounds/soundeffects.xml", xml + "</soundeffects>");
		{
			TExpectLogErrors missing("No valid sound file found", TExpectLogErrors::kAnyNumber);
			SoundEffectSystem::instance();
		}
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float volume, float) {
			plays.push_back({effect.c_str(), volume});
		});
	}

	// A character in the town at (x, y), no AI script, in the game window; owned by the
	// fixture.
	CharacterElement* standing(double x, double y = 0, bool player = false)
	{
		auto c = std::make_unique<CharacterElement>(nullptr);
		c->setHasAIScript(false);
		c->setPlayer(player);
		c->setGameWindow(game.get());
		c->setLevel(town.get(), Vector2d(x, y));
		characters.push_back(std::move(c));
		return characters.back().get();
	}

	std::unique_ptr<Level> town;
	std::unique_ptr<GameWindow> game;
	std::vector<std::unique_ptr<CharacterElement>> characters;
	std::vector<Play> plays;
};

} // namespace combattest
