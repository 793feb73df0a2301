// The first fight of a new demo game, played as a new player plays it: he clicks on a brigand
// and walks up to them; once they have fallen on him he clicks on one of them every one and a
// half to four seconds, and on the one who sweats half of the times one does. Over games of
// different luck he wins more often than not, and most fights show a brigand sweating and a
// heavy hit. A brigand he has beaten stays beaten in the later sessions of his game.
//
// The same luck can play out a little differently from run to run (the order in which the
// session visits some of its characters follows where they lie in memory), so the counts
// asked for leave room below what the games give.
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/combatengine.h"
#include "game/screens/profiles.h"
#include "game/story/scriptmanager.h"
#include "toolkit/files/random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr char const* kBrigands[] = {"brigand1", "brigand2", "pistoleer"};

struct Fight {
	bool won = false;
	bool sweated = false; // a brigand's nerve failed while the hero fought him
	int heavyHits = 0;
};

class DemoFightTest : public sessiontest::DemoSessionTest {
protected:
	// A new game under a profile of its own (making it the active profile starts the game),
	// fought to its end with the game's and the player's luck drawn from the seed.
	Fight play(unsigned seed)
	{
		std::string const profile = "Fighter " + std::to_string(seed);
		Profiles::instance()->addProfile(profile.c_str());
		Profiles::instance()->setActiveProfile(profile.c_str());
		EXPECT_TRUE(game->isInitialized());
		game->setAlwaysActive(true);
		OvGUI::Random::instance()->seed(seed);
		std::mt19937 luck(seed);
		CharacterManager* roster = game->getCharacterManager();
		CharacterElement* hero = game->getPlayerCharacter();
		Fight fight;
		if (!roster || !hero)
			return fight;
		// A dead brigand may leave the game: each is looked up by name.
		auto brigand = [&](char const* name) {
			CharacterElement* b = roster->getCharacter(name);
			return b && !b->isDead() ? b : nullptr;
		};

		game->mousePressedOnElement(brigand(kBrigands[0]), 0, 0);
		double nextClick = 1.0;
		for (double t = 0; t < 120 && !hero->isDead(); t += 0.02) {
			Frame(20);
			std::vector<CharacterElement*> enemies;
			for (char const* name : kBrigands)
				if (CharacterElement* b = brigand(name); b && hero->isEnemy(b))
					enemies.push_back(b);
			if (!brigand(kBrigands[0]) && !brigand(kBrigands[1]) && !brigand(kBrigands[2])) {
				fight.won = true;
				break;
			}
			CharacterElement* sweating = CombatEngine::instance()->getLapseEnemy();
			fight.sweated = fight.sweated || sweating;
			if (t < nextClick || enemies.empty())
				continue;
			nextClick = t + std::uniform_real_distribution<double>(1.5, 4.0)(luck);
			CharacterElement* pick = enemies[luck() % enemies.size()];
			if (sweating && luck() % 2 == 0)
				pick = sweating;
			game->mousePressedOnElement(pick, 0, 0);
		}
		fight.heavyHits = ScriptManager::instance()->getLuaIntVariable("lapsehits");
		// He fights with a pistol at his belt: the level-up window and the inventory show
		// his ranged attack with his other stats.
		EXPECT_TRUE(ScriptManager::instance()->getLuaBooleanVariable("gunsAvailable"));
		sessiontest::EndSession(*game);
		return fight;
	}
};

TEST_F(DemoFightTest, ANewPlayerWhoClicksOnTheBrigandsMostlyWinsAndSeesHeavyHits)
{
	constexpr int kGames = 12;
	int won = 0;
	int sweated = 0;
	int heavy = 0;
	for (unsigned seed = 1; seed <= kGames; ++seed) {
		SCOPED_TRACE(seed);
		Fight const fight = play(seed);
		won += fight.won;
		sweated += fight.sweated;
		heavy += fight.heavyHits > 0;
	}
	std::printf("The hero won %d of %d first fights; a brigand sweated in %d, a heavy hit fell "
				"in %d.\n", won, kGames, sweated, heavy);
	EXPECT_GT(won, kGames / 2);
	EXPECT_GE(sweated, kGames / 2);
	EXPECT_GE(heavy, kGames / 4);
}

// Two of the three brigands beaten and the game ended: the next start of the profile (its
// saved game loaded) does not set those two up again, and the third still waits at his spot
// and falls on a hero who comes near.
TEST_F(DemoFightTest, ABeatenBrigandStaysBeatenInTheNextSessions)
{
	Profiles::instance()->addProfile("Victor");
	Profiles::instance()->setActiveProfile("Victor");
	ASSERT_TRUE(game->isInitialized());
	game->setAlwaysActive(true);
	CharacterManager* roster = game->getCharacterManager();
	ASSERT_NE(roster->getCharacter("brigand2"), nullptr);
	OvGUI::Vector2d const spot = roster->getCharacter("brigand2")->getPos();
	Frame(20);
	ScriptManager::instance()->getCharacterScript()->DoLuaString(
		"forceTakeDamage('brigand1', 1000) forceTakeDamage('pistoleer', 1000)");
	auto fallen = [&](char const* name) {
		CharacterElement* b = roster->getCharacter(name);
		return !b || b->isDead();
	};
	for (int i = 0; i < 100 && !(fallen("brigand1") && fallen("pistoleer")); ++i)
		Frame(20);
	ASSERT_TRUE(fallen("brigand1") && fallen("pistoleer"));
	for (int i = 0; i < 10; ++i)
		Frame(20);

	for (int start = 1; start <= 2; ++start) {
		SCOPED_TRACE(start);
		game->finish();
		game->init("Victor", "");
		ASSERT_TRUE(game->isInitialized());
		game->setAlwaysActive(true);
		for (int i = 0; i < 10; ++i)
			Frame(20);
		roster = game->getCharacterManager();
		CharacterElement* hero = game->getPlayerCharacter();
		for (char const* name : {"brigand1", "pistoleer"}) {
			CharacterElement* b = roster->getCharacter(name);
			EXPECT_TRUE(!b || !b->getLevel()) << name << " stands in a level again";
		}
		CharacterElement* waiting = roster->getCharacter("brigand2");
		ASSERT_NE(waiting, nullptr);
		EXPECT_EQ(waiting->getLevel(), game->getLevel("france"));
		EXPECT_EQ(waiting->getPos(), spot);
		EXPECT_FALSE(waiting->isDead());
		EXPECT_FALSE(hero->isEnemy(waiting));
	}
	// Near the one left, the hero meets him as ever.
	CharacterElement* hero = game->getPlayerCharacter();
	CharacterElement* waiting = roster->getCharacter("brigand2");
	roster->placeCharacter(hero, game->getLevel("france"), int(spot.x) + 150, int(spot.y));
	for (int i = 0; i < 50 && !hero->isEnemy(waiting); ++i)
		Frame(20);
	EXPECT_TRUE(hero->isEnemy(waiting));
}

} // namespace
