// A character's health: the damage rules (the player's low-health grace, forced and slow
// damage, no damage inside a door), healing and the health ratio, dying once however often
// the blow lands, reviving without health, virtual damage and its threshold; and with the
// parts of a session around it: the loot a dying enemy drops, the death and hurt cries at
// the camera's distance, the player's experience for a kill, highlighting while the game is
// frozen, and everything that lets go of a character leaving play.
#include "characters_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/statedead.h"
#include "game/characters/watchmanager.h"
#include "game/economy/grounditemtypes.h"
#include "game/economy/itemelement.h"
#include "game/economy/itemtypes.h"
#include "game/economy/lootcalculator.h"
#include "game/economy/moneyelement.h"
#include "game/economy/pickupmanager.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "game/story/bubblemanager.h"
#include "game/story/missionmanager.h"
#include "support/logexpect.h"
#include "toolkit/core/eggtimers.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The session's parts that a dying or leaving character reaches, put into a game window
// without init.
namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	static void start(GameWindow& g, Level* active)
	{
		g.characterManager = std::make_unique<CharacterManager>(&g);
		g.missionManager = std::make_unique<MissionManager>(&g);
		g.missionManager->readXML();
		g.pickUpManager = std::make_unique<PickUpManager>(&g);
		g.bubbleManager = std::make_unique<BubbleManager>(&g);
		g.watchManager = std::make_unique<WatchManager>(&g);
		g.camera = std::make_unique<Camera>(&g);
		g.activeLevel = active;
		// Lent under its name, so that drops find it; stop takes it back.
		g.levels[active->getFilename()].reset(active);
	}
	static void aimAt(GameWindow& g, Element* highlighted, Element* target)
	{
		g.highlightedElement = highlighted;
		g.playersTarget = target;
	}
	// In the order a session ends: the characters before the levels they stand in.
	static void stop(GameWindow& g)
	{
		g.characterManager.reset();
		g.watchManager.reset();
		g.bubbleManager.reset();
		g.pickUpManager.reset();
		g.missionManager.reset();
		g.camera.reset();
		g.activeLevel = nullptr;
		for (auto& named : g.levels)
			(void)named.second.release();
		g.levels.clear();
	}
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace {

using chartest::CharactersTest;
using OvGUI::Vector2d;

constexpr char kLootMission[] = "missiontarbes6";

char const kEffects[] = R"(<soundeffects>
  <sound name="death"><sample filename="cry1"/><sample filename="cry2"/></sound>
  <sound name="hitgrunt"><sample filename="grunt1"/><sample filename="grunt2"/></sound>
</soundeffects>)";

class CharacterHealthTest : public CharactersTest {
protected:
	void SetUp() override
	{
		CharactersTest::SetUp();
		OvGUI::Random::instance()->seed(20240611);
		town = level();
		queue = StateMessages::instance();
	}
	void TearDown() override
	{
		if (game) {
			GameWindowTestAccess::stop(*game);
			// The town's pick-ups let go of the game window as they go.
			town.reset();
			game.reset();
		}
		SoundEffectSystem::setPlayListener({});
		SoundEffectSystem::deleteInstance();
		TSoundHelper::deleteInstance();
		OvGUI::EggTimers::deleteInstance();
		LootCalculator::deleteInstance();
		ItemTypes::deleteInstance();
		GroundItemTypes::deleteInstance();
		MoneyElement::releaseSharedPolygons();
		OvGUI::ImageMaps::deleteInstance();
		town.reset();
		CharactersTest::TearDown();
	}

	// A game window with the parts a dying character reaches; the town is the level the
	// camera shows, the camera at (0, 0).
	void session()
	{
		file("missions.xml", std::string("<missions><mission name=\"") + kLootMission + "\"/></missions>");
		// One loot item cheap enough for any enemy, so that every draw gives something.
		file("itemtypes.xml", "<itemtypes><itemtype name=\"buckle\" loot=\"true\" value=\"1\" "
		                      "ground=\"small\"/></itemtypes>");
		file("grounditemtypes.xml",
			"<grounditemtypes><grounditemtype name=\"small\" groundcellname=\"dot\"/></grounditemtypes>");
		file("graphics/imagemaps.xml", "<imagemaps><imagemap name=\"m\" width=\"16\" height=\"16\">"
		                               "<cell name=\"dot\" x1=\"0\" y1=\"0\" x2=\"4\" y2=\"4\"/>"
		                               "</imagemap></imagemaps>");
		game = std::make_unique<GameWindow>();
		GameWindowTestAccess::start(*game, town.get());
		game->getCamera()->setCameraTo(0, 0);
	}

	// The plays of the death and hurt cries, heard through the sound system's listener (the
	// samples have no files: every play is silent).
	void listen()
	{
		file("sounds/soundeffects.xml", kEffects);
		{
			TExpectLogErrors missing("No valid sound file found", TExpectLogErrors::kAnyNumber);
			SoundEffectSystem::instance();
		}
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float volume, float) {
			plays.push_back({effect.c_str(), volume});
		});
	}

	// A character in the town, no AI script, at (x, 0).
	std::unique_ptr<CharacterElement> standing(double x = 0, bool player = false)
	{
		auto c = std::make_unique<CharacterElement>(nullptr);
		c->setHasAIScript(false);
		c->setPlayer(player);
		c->setGameWindow(game.get());
		c->setLevel(town.get(), Vector2d(x, 0));
		return c;
	}

	// Frames of 40 ms, each updating the character, for the given seconds.
	void live(CharacterElement& c, double seconds)
	{
		for (int i = 0; i < int(std::lround(seconds / 0.04)); ++i) {
			frame(40);
			c.update();
		}
	}

	// The pick-ups lying in the town.
	std::vector<PickUpElement*> lying() { return chartest::PickUpsLyingIn(town.get()); }

	int dieRequests()
	{
		int n = 0;
		for (auto const& m : queue->getMessages())
			n += dynamic_cast<StateMessageDead*>(m.get()) != nullptr;
		return n;
	}

	struct Play {
		std::string effect;
		float volume;
	};

	std::unique_ptr<Level> town;
	std::unique_ptr<GameWindow> game;
	StateMessages* queue = nullptr;
	std::vector<Play> plays;
};

TEST_F(CharacterHealthTest, TheDamageRules)
{
	// Each step: seconds lived first, then a hit ('h'), a forced hit ('f') or healing ('g'),
	// then the hit points (-1: dying) and whether the player's grace runs.
	struct Step {
		double wait;
		char op;
		int amount;
		int hitPoints;
		bool grace;
	};
	struct Case {
		char const* what;
		bool player;
		bool slow;
		int start;
		std::vector<Step> steps;
	} const cases[] = {
		{"the grace holds the player at 1 for 4 s, then a hit kills", true, false, 12,
			{{0, 'h', 5, 7, true}, {1.0, 'h', 20, 1, true}, {3.2, 'h', 5, -1, false}}},
		{"forced damage kills within the grace", true, false, 12,
			{{0, 'h', 5, 7, true}, {0.5, 'f', 20, -1, true}}},
		{"the grace comes once a spell; healing above 10 allows another", true, false, 12,
			{{0, 'h', 5, 7, true}, {4.2, 'h', 3, 4, false}, {0, 'g', 50, 54, false},
				{0.04, 'h', 45, 9, true}, {0, 'h', 20, 1, true}}},
		{"another character has no grace", false, false, 3, {{0, 'h', 5, -1, false}}},
		{"slow damage takes a share of what is left and never kills", false, true, 50,
			{{0, 'h', 30, 35, false}, {0, 'h', 1000, 1, false}, {0, 'h', 30, 1, false}}},
		// The share is 58 / 100 first, then times 50: 28.999... rounds down to 28.
		{"slow damage divides before it multiplies", false, true, 50,
			{{0, 'h', 58, 22, false}}},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		auto c = standing(0, k.player);
		c->setAllowPermanentDeath(false);
		c->setSlowDamage(k.slow);
		c->setHitPoints(k.start);
		for (Step const& s : k.steps) {
			live(*c, s.wait);
			if (s.op == 'g')
				c->giveHealth(s.amount);
			else
				c->takeDamage(nullptr, s.amount, s.op == 'f');
			EXPECT_EQ(c->getHitPoints(), s.hitPoints) << s.op << s.amount;
			EXPECT_EQ(c->getLowHealthGraceActive(), s.grace) << s.op << s.amount;
		}
		bool const dies = k.steps.back().hitPoints == -1;
		c->update();
		EXPECT_EQ(c->isDead(), dies);
		c->setLevel(nullptr, Vector2d(0, 0));
		queue->removeAllReferencesForCharacter(c.get());
	}
}

TEST_F(CharacterHealthTest, NothingHurtsACharacterInADoorOrNowhere)
{
	DoorType kind;
	DoorElement door(&kind, nullptr);
	door.setLevel(town.get());
	CharacterElement inside(nullptr);
	inside.setInDoor(&door, Vector2d(0, 0));
	CharacterElement nowhere(nullptr);
	for (CharacterElement* c : {&inside, &nowhere}) {
		c->takeDamage(nullptr, 500, true);
		EXPECT_EQ(c->getHitPoints(), 100);
		c->addVirtualDamage(30);
		c->takeVirtualDamage(nullptr);
		EXPECT_EQ(c->getHitPoints(), 100);
		EXPECT_EQ(c->getVirtualDamage(), 0);
	}
	EXPECT_TRUE(queue->getMessages().empty());
	inside.setLevel(nullptr, Vector2d(0, 0));
}

TEST_F(CharacterHealthTest, HealingAndTheHealthRatio)
{
	struct Case {
		char const* what;
		int hitPoints;
		double virtualDamage;
		char op; // 'g' giveHealth, 'r' setHitPointsRatioFull
		double amount;
		int hitPointsAfter;
		double virtualDamageAfter;
		float ratio;
	} const cases[] = {
		{"the surplus comes off the virtual damage", 90, 25, 'g', 30, 100, 5, 1.0f},
		{"the virtual damage does not go below 0", 90, 5, 'g', 30, 100, 0, 1.0f},
		{"below the maximum the virtual damage stays", 50, 10, 'g', 5, 55, 10, 0.55f},
		{"a ratio rounds to the nearest point and clears the virtual damage", 100, 8, 'r',
			0.335, 34, 0, 0.34f},
		{"the ratio of the dead is 0", 100, 0, 'r', -0.01, -1, 0, 0.0f},
		{"the ratio is at most 1", 100, 0, 'r', 1.5, 150, 0, 1.0f},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		CharacterElement c(nullptr);
		c.setHitPoints(k.hitPoints);
		c.addVirtualDamage(k.virtualDamage);
		if (k.op == 'g')
			c.giveHealth(int(k.amount));
		else
			c.setHitPointsRatioFull(k.amount);
		EXPECT_EQ(c.getHitPoints(), k.hitPointsAfter);
		EXPECT_DOUBLE_EQ(c.getVirtualDamage(), k.virtualDamageAfter);
		EXPECT_FLOAT_EQ(c.getHitPointsRatioFull(), k.ratio);
		EXPECT_EQ(c.needHealth(), k.hitPointsAfter < 100);
	}
}

TEST_F(CharacterHealthTest, ACharacterDiesOnceHoweverOftenTheBlowLands)
{
	// Two killing blows in one frame (before any update runs the queue) and the update's own
	// test: one death, one die request, experience for one kill.
	auto hero = standing(0, true);
	auto foe = standing(30);
	foe->setAllowPermanentDeath(false);
	foe->setHitPoints(10);
	foe->takeDamage(hero.get(), 15, false);
	double const oneKill = ExperienceSystem::instance()->getPlayerExperience();
	EXPECT_GT(oneKill, 0);
	EXPECT_EQ(foe->getHitPoints(), -1);
	foe->takeDamage(hero.get(), 15, false);
	foe->setDead();
	EXPECT_EQ(dieRequests(), 1);
	foe->update();
	EXPECT_TRUE(foe->isDead());
	EXPECT_EQ(foe->getHitPoints(), 0);
	EXPECT_DOUBLE_EQ(ExperienceSystem::instance()->getPlayerExperience(), oneKill);

	// Only the player's kills pay.
	auto other = standing(60);
	other->takeDamage(foe.get(), 500, false);
	auto third = standing(90);
	third->takeDamage(nullptr, 500, false);
	EXPECT_EQ(dieRequests(), 2);
	EXPECT_DOUBLE_EQ(ExperienceSystem::instance()->getPlayerExperience(), oneKill);

	// Revived without health, it dies again in its next update.
	queue->processMessages();
	queue->revive(foe.get());
	queue->processMessages();
	ASSERT_FALSE(foe->isDead());
	EXPECT_EQ(foe->getHitPoints(), 0);
	foe->update();
	EXPECT_TRUE(foe->isDead());
	for (CharacterElement* c : {hero.get(), foe.get(), other.get(), third.get()})
		c->setLevel(nullptr, Vector2d(0, 0));
}

TEST_F(CharacterHealthTest, VirtualDamageAndItsThreshold)
{
	struct Case {
		char const* what;
		double virtualDamage;
		int hitPoints;
		bool slow;
		bool grace;
		bool over;
	} const cases[] = {
		{"19.9 against 50 is not over", 19.9, 50, false, false, false},
		{"20 is over whatever the hit points", 20.0, 500, false, false, true},
		{"more than the hit points is over", 8, 5, false, false, true},
		{"as much as the hit points is not", 5, 5, false, false, false},
		{"not with slow damage", 8, 5, true, false, false},
		{"not during the player's grace", 8, 5, false, true, false},
		{"20 is over even during the grace", 20, 5, false, true, true},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		auto c = standing(0, k.grace);
		if (k.grace) {
			c->setHitPoints(12);
			c->takeDamage(nullptr, 5, false);
			ASSERT_TRUE(c->getLowHealthGraceActive());
		}
		c->setSlowDamage(k.slow);
		c->setHitPoints(k.hitPoints);
		c->addVirtualDamage(k.virtualDamage);
		EXPECT_EQ(c->isVirtualDamageOverThreshhold(), k.over);
		c->setLevel(nullptr, Vector2d(0, 0));
	}

	auto c = standing();
	c->addVirtualDamage(3.1);
	c->addVirtualDamage(4.1);
	c->takeVirtualDamage(nullptr);
	EXPECT_EQ(c->getHitPoints(), 92);
	EXPECT_EQ(c->getVirtualDamage(), 0);
	c->setLevel(nullptr, Vector2d(0, 0));
}

TEST_F(CharacterHealthTest, ADyingEnemyDropsLootOnlyOnceTheMissionIsDone)
{
	session();
	// A dozen enemies each: one draws nothing with a chance of 1 in 11, so a dozen that all
	// drop nothing come once in 3e12.
	struct Case {
		char const* what;
		bool missionDone;
		bool lootDrop;
		bool player;
		bool drops;
	} const cases[] = {
		{"before the mission is done", false, true, false, false},
		{"without a loot drop", true, false, false, false},
		{"the player drops nothing", true, true, true, false},
		{"an enemy once the mission is done", true, true, false, true},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		if (k.missionDone)
			game->getMissionManager()->completeMission(kLootMission);
		size_t before = lying().size();
		for (int i = 0; i < 12; ++i) {
			auto c = standing(100.4, k.player);
			c->setHasLootDrop(k.lootDrop);
			c->takeDamage(nullptr, 1000, true);
			c->setLevel(nullptr, Vector2d(0, 0));
			queue->removeAllReferencesForCharacter(c.get());
		}
		std::vector<PickUpElement*> const drops = lying();
		EXPECT_EQ(drops.size() > before, k.drops);
		for (PickUpElement* drop : drops) {
			EXPECT_EQ(drop->getLevel(), town.get());
			auto* item = dynamic_cast<ItemElement*>(drop);
			auto* money = dynamic_cast<MoneyElement*>(drop);
			EXPECT_TRUE(item || (money && money->getAmount() > 0));
			EXPECT_TRUE(drop->isFalling()) << "no frame has passed";
			// Within the 50 by 15 box round the position rounded to whole units.
			EXPECT_LE(std::abs(drop->getPos().x - 100), 25);
			EXPECT_LE(std::abs(drop->getPos().y), 8);
		}
	}
}

TEST_F(CharacterHealthTest, CriesAreHeardAtTheCamerasDistance)
{
	session();
	listen();
	auto cellar = level();
	float const at300 = 1.0f - 250.0f / 550.0f;
	struct Case {
		char const* what;
		double x;
		bool woman;
		bool elsewhere;
		int damage;
		std::vector<Play> heard;
	} const cases[] = {
		{"a death beside the camera", 0, false, false, 500, {{"death", 0.8f}}},
		{"a death 300 away", 300, false, false, 500, {{"death", 0.8f * at300}}},
		{"a death out of earshot", 700, false, false, 500, {}},
		{"a woman dies silently", 0, true, false, 500, {}},
		{"a death in another level", 0, false, true, 500, {}},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		plays.clear();
		auto c = standing(k.x);
		auto attacker = standing(k.x + 20);
		c->setWoman(k.woman);
		if (k.elsewhere)
			c->setLevel(cellar.get(), Vector2d(0, 0));
		c->takeDamage(attacker.get(), k.damage, false);
		OvGUI::EggTimers::instance()->update(0.0);
		ASSERT_EQ(plays.size(), k.heard.size());
		for (size_t i = 0; i < plays.size(); ++i) {
			EXPECT_EQ(plays[i].effect, k.heard[i].effect);
			EXPECT_NEAR(plays[i].volume, k.heard[i].volume, 1e-5);
		}
		c->setLevel(nullptr, Vector2d(0, 0));
		attacker->setLevel(nullptr, Vector2d(0, 0));
		queue->removeAllReferencesForCharacter(c.get());
	}

	// Hurt: with an attacker only, four times in five, at 0.5 to 0.65 of the volume; the
	// dead still grunt.
	plays.clear();
	auto c = standing(300);
	c->setAllowPermanentDeath(false);
	c->setHitPoints(1000000);
	auto attacker = standing(320);
	c->takeDamage(nullptr, 1, false);
	EXPECT_TRUE(plays.empty());
	int const hits = 200;
	for (int i = 0; i < hits; ++i) {
		c->takeDamage(attacker.get(), 1, false);
		OvGUI::EggTimers::instance()->update(0.0);
	}
	ASSERT_GT(plays.size(), size_t(hits * 0.7));
	ASSERT_LT(plays.size(), size_t(hits * 0.9));
	for (Play const& p : plays) {
		EXPECT_EQ(p.effect, "hitgrunt");
		EXPECT_GE(p.volume, 0.5f * at300 - 1e-5f);
		EXPECT_LE(p.volume, 0.65f * at300 + 1e-5f);
	}
	c->setHitPoints(0);
	c->update();
	ASSERT_TRUE(c->isDead());
	plays.clear();
	for (int i = 0; i < 20; ++i) {
		c->takeDamage(attacker.get(), 1, false);
		OvGUI::EggTimers::instance()->update(0.0);
	}
	EXPECT_FALSE(plays.empty());
	for (Play const& p : plays)
		EXPECT_EQ(p.effect, "hitgrunt");
	c->setLevel(nullptr, Vector2d(0, 0));
	attacker->setLevel(nullptr, Vector2d(0, 0));
}

TEST_F(CharacterHealthTest, HighlightingAndLeavingPlayWithTheSession)
{
	session();
	CharacterManager* roster = game->getCharacterManager();
	auto* hero = new CharacterElement(nullptr);
	hero->setName("hero");
	hero->setPlayer(true);
	hero->setGameWindow(game.get());
	roster->addCharacter(hero);
	roster->setPlayerCharacter(hero);
	CharacterElement townsman(nullptr);
	townsman.setGameWindow(game.get());

	// Without bubbles, a freeze or a lock changes nothing; the player and the dead never.
	struct Case {
		char const* what;
		std::function<void()> set;
		std::function<void()> undo;
	} const cases[] = {
		{"free", [] {}, [] {}},
		{"frozen", [&] { game->freezeGame(); }, [&] { game->unfreezeGame(); }},
		{"locked", [&] { game->lockPlayerInPlace(); }, [&] { game->unlockPlayerInPlace(); }},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		k.set();
		EXPECT_TRUE(townsman.isHighlightable());
		EXPECT_TRUE(townsman.showMouseOverText());
		EXPECT_FALSE(hero->isHighlightable());
		k.undo();
	}
	GameWindowTestAccess::aimAt(*game, hero, &townsman);
	EXPECT_TRUE(hero->isHighlighted());
	EXPECT_FALSE(hero->isPlayersTarget());
	EXPECT_TRUE(townsman.isPlayersTarget());

	// Leaving play: the roster, the player, the camera, the watch manager and the pointers
	// of the game window let go of it.
	game->getCamera()->setFollowCharacter(hero, true);
	game->getWatchManager()->addWatchUnlimited(hero);
	hero->removeAllReferencesToSelf();
	EXPECT_EQ(roster->getCharacter("hero"), nullptr);
	EXPECT_EQ(roster->getPlayerCharacter(), nullptr);
	EXPECT_EQ(game->getPlayerCharacter(), nullptr);
	EXPECT_EQ(game->getCamera()->getFollowCharacter(), nullptr);
	EXPECT_FALSE(game->getWatchManager()->isWatched(hero));
	EXPECT_EQ(game->getHighlightedElement(), nullptr);
	EXPECT_EQ(game->getPlayersTargetElement(), &townsman);
	delete hero;
}

} // namespace
