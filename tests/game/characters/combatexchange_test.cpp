// The combat engine's frame on the fake clock: fighters drawn into exchanges by initiative,
// pauses, the exchange type by the defender's virtual damage, the pairing's animations,
// clash and result as timed events, the concentration lapse chosen from the player's own
// slots, the undefended lunge with its fight marker, and a fight run until a death.
#include "fighting_testutil.h"

#include "game/characters/charactermanager.h"
#include "game/characters/characterpieceanimtypes.h"
#include "game/characters/combatengine.h"
#include "game/characters/combatevent.h"
#include "game/characters/watchmanager.h"
#include "game/economy/grounditemtypes.h"
#include "game/economy/itemtypes.h"
#include "game/economy/lootcalculator.h"
#include "game/economy/moneyelement.h"
#include "game/economy/pickupelement.h"
#include "game/economy/pickupmanager.h"
#include "game/levels/elementengine.h"
#include "game/levels/layer.h"
#include "game/levels/quadtree.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "game/story/bubblemanager.h"
#include "game/story/missionmanager.h"
#include "support/logexpect.h"
#include "support/sourcedir.h"
#include "toolkit/pictures/imagemaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The parts of a session a fight reaches, in a game window assembled without init.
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
		// Lent under its name, so that the loot finds it; stop takes it back.
		g.levels[active->getFilename()].reset(active);
	}
	static int lapseHits(GameWindow const& g) { return g.lapseHits; }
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

using OvGUI::Vector2d;

constexpr char kLootMission[] = "missiontarbes6";

int animType(std::string const& name)
{
	return CharacterPieceAnimTypes::instance()->getAnimTypeFromString(name.c_str());
}

// The attack animation of each exchange type, so that a test sees which kind was chosen.
struct Look {
	char const* type;
	char const* attack;
};
constexpr Look kLooks[] = {
	{"lunge_miss", "fight_lunge_c_left"},
	{"lunge_hit", "fight_lunge_l_left"},
	{"extend", "fight_extend_c_left"},
};

// One pairing row: the attack and its parry (the parry's name may be unknown or empty).
std::string row(std::string const& type, std::string const& attackFacing,
	std::string const& defendFacing, std::string const& attack, std::string const& parry,
	std::string const& delays)
{
	auto choice = [](std::string const& anim, bool flip) {
		if (anim.empty())
			return std::string("<c/>");
		return "<c animtype=\"" + anim + "\" flipx=\"" + (flip ? "true" : "false") + "\"/>";
	};
	bool const attackerRight = attackFacing == "right";
	return "<attackdefendanimation type=\"" + type + "\" attackfacing=\"" + attackFacing +
	       "\" defendfacing=\"" + defendFacing + "\" " + delays + " soundeffect=\"swordclash\">" +
	       "<attackanimation>" + choice(attack, attackerRight) + "</attackanimation>" +
	       "<defendanimation>" + choice(parry, !attackerRight) + "</defendanimation>" +
	       "</attackdefendanimation>";
}

constexpr char kDelays[] = R"(attackdelay="0" defenddelay="0.1" sounddelay="0.25" resultdelay="0.3")";
constexpr char kNoDelays[] = R"(attackdelay="0" defenddelay="0" sounddelay="0" resultdelay="0")";

// Every exchange type for two fighters facing each other left and right.
std::string facingPairings(char const* delays)
{
	std::string xml = "<attackdefendanimations>";
	for (Look const& l : kLooks)
		for (char const* attacker : {"left", "right"})
			xml += row(l.type, attacker, attacker == std::string("left") ? "right" : "left",
				l.attack, "fight_parry_a_left", delays);
	return xml + "</attackdefendanimations>";
}

class CombatExchangeTest : public fighttest::FightTest {
protected:
	void SetUp() override
	{
		FightTest::SetUp();
		OvGUI::Random::instance()->seed(20261215);
		file("missions.xml", std::string("<missions><mission name=\"") + kLootMission +
		                         "\"/></missions>");
		file("itemtypes.xml",
			R"(<itemtypes><itemtype name="buckle" loot="true" value="1" ground="small"/>)"
			R"(<itemtype name="ointment" value="20" ground="small"/></itemtypes>)");
		file("grounditemtypes.xml",
			R"(<grounditemtypes><grounditemtype name="small" groundcellname="dot"/></grounditemtypes>)");
		file("graphics/imagemaps.xml", R"(<imagemaps><imagemap name="m" width="16" height="16">)"
		                               R"(<cell name="dot" x1="0" y1="0" x2="4" y2="4"/></imagemap></imagemaps>)");
		// The fixture's weapons read the ground looks before these files were there.
		GroundItemTypes::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		file("sounds/soundeffects.xml", R"(<soundeffects>
  <sound name="swordclash"><sample filename="c1"/><sample filename="c2"/><sample filename="c3"/></sound>
  <sound name="lapsehit"><sample filename="l1"/></sound>
</soundeffects>)");
		{
			TExpectLogErrors missing("No valid sound file found", TExpectLogErrors::kAnyNumber);
			SoundEffectSystem::instance();
		}
		SoundEffectSystem::setPlayListener(
			[this](str const& effect, int, float, float) { plays.push_back(effect.c_str()); });
		game = std::make_unique<GameWindow>();
		GameWindowTestAccess::start(*game, town.get());
		game->getCamera()->setCameraTo(0, 0);
	}
	void TearDown() override
	{
		for (CharacterElement* c : placed)
			c->setLevel(nullptr, Vector2d(0, 0));
		placed.clear();
		owned.clear();
		GameWindowTestAccess::stop(*game);
		// The town's pick-ups let go of the game window as they go.
		town.reset();
		game.reset();
		SoundEffectSystem::setPlayListener({});
		SoundEffectSystem::deleteInstance();
		TSoundHelper::deleteInstance();
		LootCalculator::deleteInstance();
		ItemTypes::deleteInstance();
		GroundItemTypes::deleteInstance();
		MoneyElement::releaseSharedPolygons();
		OvGUI::ImageMaps::deleteInstance();
		FightTest::TearDown();
	}

	// A sword fencer of the session with the given hit points.
	CharacterElement* swordsman(double x, double y, int hitPoints, bool player = false)
	{
		CharacterElement* c = fencer(x, y, player);
		c->setGameWindow(game.get());
		c->setMaxHitPoints(hitPoints);
		c->setHitPoints(hitPoints);
		return c;
	}
	// One frame of 40 ms: the engine, then each character's update.
	void combatFrame(std::vector<CharacterElement*> const& who, uint32_t ms = 40)
	{
		frame(ms);
		CombatEngine::instance()->update();
		for (CharacterElement* c : who)
			c->update();
	}
	static double moveTime(CharacterElement* c)
	{
		StateFighting* f = c->getStateFighting();
		return f ? f->getCombatMoveTime() : 0;
	}
	static bool overThreshold(CharacterElement* c) { return c->isVirtualDamageOverThreshhold(); }
	int count(char const* effect) const
	{
		int n = 0;
		for (std::string const& p : plays)
			n += p == effect;
		return n;
	}

	// The pick-ups lying in the town.
	std::vector<PickUpElement*> lying() { return chartest::PickUpsLyingIn(town.get()); }

	std::unique_ptr<GameWindow> game;
	std::vector<std::string> plays;
};

// Two swordsmen fight until one dies: each exchange's kind follows the defender's virtual
// damage, hit points fall only when a hit's result lands (0.3 s after the lunge, by the
// damage gathered, rounded up), pauses hold both en garde, and the dead enemy drops loot
// once the loot mission is done. The survivor stands down.
TEST_F(CombatExchangeTest, TwoSwordsmenFightUntilOneDies)
{
	file(CombatEngine::kAttackDefendFile, facingPairings(kDelays));
	game->getMissionManager()->completeMission(kLootMission);
	CharacterElement* a = swordsman(1000, 1000, 60);
	CharacterElement* b = swordsman(1100, 1000, 60);
	a->setHasLootDrop(true);
	b->setHasLootDrop(true);
	fightEachOther(b, a, 0);
	game->getCamera()->setCameraTo(1050, 1000);
	std::vector<CharacterElement*> const both{a, b};
	std::map<int, int> kinds; // attack animation -> exchange type
	for (int t = 0; t < 3; ++t)
		kinds[animType(kLooks[t].attack)] = t;

	std::map<CharacterElement*, double> hitStarted{{a, -1}, {b, -1}};
	int seen[3] = {0, 0, 0};
	int pauses = 0, hits = 0;
	double now = 0;
	for (int f = 0; f < 200 * 25 && !a->isDead() && !b->isDead(); ++f) {
		double const busyA = moveTime(a), busyB = moveTime(b);
		std::map<CharacterElement*, int> hp{{a, a->getHitPoints()}, {b, b->getHitPoints()}};
		std::map<CharacterElement*, double> vd{{a, a->getVirtualDamage()},
			{b, b->getVirtualDamage()}};
		frame(40);
		now += 0.04;
		CombatEngine::instance()->update();
		for (CharacterElement* x : both) {
			CharacterElement* other = x == a ? b : a;
			// A landed hit: the gathered damage rounded up, 0.3 s after a lunge that hit.
			if (x->getHitPoints() != hp[x]) {
				SCOPED_TRACE(now);
				ASSERT_GE(hitStarted[x], 0) << "hit points fell without a hit";
				EXPECT_NEAR(now - hitStarted[x], 0.3, 0.041);
				int const blow = int(std::ceil(vd[x] - 1e-9));
				EXPECT_EQ(hp[x] - std::max(0, x->getHitPoints()), std::min(hp[x], blow));
				EXPECT_EQ(x->getVirtualDamage(), 0);
				hitStarted[x] = -1;
				++hits;
			}
			// An exchange started by x: its attack animation tells the kind.
			if ((x == a ? busyA : busyB) <= 0 && moveTime(x) > 0 &&
				kinds.count(x->getCurrentAnimType())) {
				int const kind = kinds[x->getCurrentAnimType()];
				++seen[kind];
				if ((x == a ? busyB : busyA) <= 0) {
					EXPECT_GE(x->getRandAttackValue(), other->getRandAttackValue())
						<< "the higher initiative strikes first";
				}
				EXPECT_EQ(overThreshold(other), kind == CombatEngine::kLungeHit) << now;
				EXPECT_NEAR(moveTime(other), 0.23 + 0.1, 1e-9) << "the parry is still to come";
				if (kind == CombatEngine::kLungeHit)
					hitStarted[other] = now;
			}
		}
		// A pause: both were free and now hold en garde for the same short time.
		if (busyA <= 0 && busyB <= 0 && moveTime(a) > 0 && moveTime(a) == moveTime(b) &&
			!kinds.count(a->getCurrentAnimType()) && !kinds.count(b->getCurrentAnimType())) {
			EXPECT_LE(moveTime(a), CombatEngine::kMaxPauseTime);
			EXPECT_EQ(a->getVirtualDamage(), vd[a]);
			EXPECT_EQ(b->getVirtualDamage(), vd[b]);
			++pauses;
		}
		for (CharacterElement* x : both)
			x->update();
	}
	ASSERT_TRUE(a->isDead() || b->isDead());
	for (int t = 0; t < 3; ++t)
		EXPECT_GT(seen[t], 0) << kLooks[t].type;
	EXPECT_GT(pauses, 0);
	EXPECT_GE(hits, 3) << "60 hit points take several hits";
	EXPECT_GT(count("swordclash"), 0);
	EXPECT_FALSE(lying().empty()) << "the loot";

	CharacterElement* survivor = a->isDead() ? b : a;
	for (int f = 0; f < 25; ++f)
		combatFrame(both);
	EXPECT_EQ(survivor->getStateType(), kStateIdle);
	EXPECT_TRUE(CombatEngine::instance()->getCombatants().empty());
}

// With every delay 0 the attack, the parry, the clash and the hit all happen in the frame of
// the decision.
TEST_F(CombatExchangeTest, AnExchangeWithoutDelaysResolvesInItsOwnFrame)
{
	file(CombatEngine::kAttackDefendFile, facingPairings(kNoDelays));
	CharacterElement* a = swordsman(1000, 1000, 100);
	CharacterElement* b = swordsman(1100, 1000, 100);
	fightEachOther(b, a, 0);
	game->getCamera()->setCameraTo(1050, 1000);
	b->getStateFighting()->setTarget(nullptr); // only a strikes
	b->addVirtualDamage(25);
	int const lunge = animType("fight_lunge_l_left");
	for (int f = 0; f < 50 && a->getCurrentAnimType() != lunge; ++f) {
		ASSERT_EQ(b->getHitPoints(), 100);
		combatFrame({a, b});
	}
	ASSERT_EQ(a->getCurrentAnimType(), lunge);
	EXPECT_EQ(b->getCurrentAnimType(), animType("fight_parry_a_left"));
	EXPECT_LE(b->getHitPoints(), 75);
	EXPECT_EQ(b->getVirtualDamage(), 0);
	EXPECT_EQ(count("swordclash"), 1);
	EXPECT_TRUE(CombatEngine::instance()->getCombatEvents().empty());
	EXPECT_NEAR(moveTime(a), 0.46 - 0.04, 1e-9) << "the lunge's length, one frame spent";
}

// An exchange keeps its attacker busy for its own length however short; only one of no
// length at all is held to a quarter second.
TEST_F(CombatExchangeTest, OnlyAnExchangeOfNoLengthIsHeldToAQuarterSecond)
{
	struct Case {
		char const* attackDelay; // the lunge lasts 0.46 s; a negative delay shortens it
		double length;
	};
	for (Case const c : {Case{"0", 0.46}, Case{"-0.36", 0.1}, Case{"-0.4", 0.06},
			 Case{"-1", CombatEngine::kMinExchangeTime}}) {
		SCOPED_TRACE(c.attackDelay);
		CombatEngine::deleteInstance();
		std::string const delays = std::string("attackdelay=\"") + c.attackDelay +
		                           "\" defenddelay=\"0\" sounddelay=\"0\" resultdelay=\"0\"";
		std::string xml = "<attackdefendanimations>";
		for (Look const& l : kLooks)
			for (char const* attacker : {"left", "right"})
				xml += row(l.type, attacker, attacker == std::string("left") ? "right" : "left",
					"fight_lunge_l_left", "", delays);
		file(CombatEngine::kAttackDefendFile, xml + "</attackdefendanimations>");
		CharacterElement* a = swordsman(1000, 1000, 1000);
		CharacterElement* b = swordsman(1100, 1000, 1000);
		fightEachOther(b, a, 0);
		b->getStateFighting()->setTarget(nullptr); // only a strikes
		int const lunge = animType("fight_lunge_l_left");
		for (int f = 0; f < 50 && a->getCurrentAnimType() != lunge; ++f)
			combatFrame({a, b});
		ASSERT_EQ(a->getCurrentAnimType(), lunge);
		EXPECT_NEAR(moveTime(a), c.length - 0.04, 1e-9) << "one frame spent";
		idle(a);
		idle(b);
	}
}

// A pairing whose choices name no animation and wait for nothing still keeps the attacker
// busy a quarter second per exchange, so it cannot strike in every frame; with no pairing at
// all the blows only gather as virtual damage.
TEST_F(CombatExchangeTest, ExchangesWithoutLengthDoNotStrikeEveryFrame)
{
	struct Case {
		char const* what;
		bool pairing;
	};
	for (Case const c : {Case{"choices without animations", true}, Case{"no pairing", false}}) {
		SCOPED_TRACE(c.what);
		CombatEngine::deleteInstance();
		std::string xml = "<attackdefendanimations>";
		for (Look const& l : kLooks)
			xml += row(l.type, "left", "right", "", "", kNoDelays);
		file(CombatEngine::kAttackDefendFile, c.pairing ? xml + "</attackdefendanimations>"
		                                                : std::string("<none/>"));
		CharacterElement* a = swordsman(1000, 1000, 1000);
		CharacterElement* b = swordsman(1100, 1000, 1000);
		fightEachOther(b, a, 0);
		a->getStateFighting()->setTarget(nullptr); // only b strikes, facing left
		int growths = 0;
		for (int f = 0; f < 200; ++f) { // 2 s of 10 ms frames
			double const before = a->getVirtualDamage();
			int const hp = a->getHitPoints();
			combatFrame({a, b}, 10);
			growths += a->getVirtualDamage() > before || a->getHitPoints() < hp;
		}
		if (c.pairing) {
			EXPECT_LE(growths, 9) << "at most one exchange in 0.25 s";
			EXPECT_GE(growths, 4);
			EXPECT_LT(a->getHitPoints(), 1000) << "the hits still land";
		} else {
			EXPECT_GT(growths, 50) << "pauses aside, every frame";
			EXPECT_EQ(a->getHitPoints(), 1000);
		}
		idle(a);
		idle(b);
	}
}

// The player's lapse: the sweating enemy is one of the player's own slot occupants; once
// the player clicks it, nobody strikes the player, and the player's next blow at it is a
// heavy hit, heard and counted, whatever the initiative draws.
TEST_F(CombatExchangeTest, AClickedLapseEndsInTheHeaviestHit)
{
	file(CombatEngine::kAttackDefendFile, facingPairings(kDelays));
	CharacterElement* hero = swordsman(1000, 1000, 500, true);
	CharacterElement* right = swordsman(1100, 1000, 500);
	CharacterElement* left = swordsman(900, 1000, 500);
	CharacterElement* bystander = swordsman(2000, 1000, 500);
	game->getCamera()->setCameraTo(1000, 1000);
	fightEachOther(right, hero, 0);
	join(left, hero, 4);
	std::vector<CharacterElement*> const all{hero, right, left};
	CombatEngine* engine = CombatEngine::instance();
	engine->setTimeUntilConcentrationLapse(0);
	engine->setPlayerAllowClickTime(1e9);
	combatFrame(all);
	CharacterElement* sweating = engine->getLapseEnemy();
	ASSERT_TRUE(sweating == right || sweating == left);

	hero->playerSetFightTarget(sweating);
	ASSERT_EQ(engine->getLapseHitTarget(), sweating);
	double const heroDamage = hero->getVirtualDamage();
	int const sweatingHp = sweating->getHitPoints();
	int frames = 0;
	while (engine->getLapseHitTarget() && frames < 25) {
		combatFrame(all);
		++frames;
		EXPECT_EQ(hero->getVirtualDamage(), heroDamage) << "nobody strikes the player";
	}
	ASSERT_EQ(engine->getLapseHitTarget(), nullptr);
	ASSERT_EQ(count("lapsehit"), 1) << "struck within the second";
	EXPECT_EQ(hero->getCurrentAnimType(), animType("fight_lunge_l_left"));
	EXPECT_EQ(GameWindowTestAccess::lapseHits(*game), 1);
	for (int f = 0; f < 10; ++f)
		combatFrame(all);
	// At least 0.5 of 5 times 18 (equal stats), rounded up.
	EXPECT_LE(sweating->getHitPoints(), sweatingHp - 45);

	// The lapse enemy is never someone outside the player's slots.
	engine->setOverrideLapseEnemy(bystander->getName());
	for (int i = 0; i < 5; ++i) {
		engine->setTimeUntilConcentrationLapse(0);
		combatFrame(all);
		EXPECT_NE(engine->getLapseEnemy(), bystander);
	}
}

// A hit whose victim leaves the fight before it lands never lands: the events of a character
// leaving the engine go with it.
TEST_F(CombatExchangeTest, AHitOnACharacterWhoLeftTheFightNeverLands)
{
	file(CombatEngine::kAttackDefendFile, facingPairings(kDelays));
	CharacterElement* a = swordsman(1000, 1000, 100);
	CharacterElement* b = swordsman(1100, 1000, 100);
	fightEachOther(b, a, 0);
	b->getStateFighting()->setTarget(nullptr);
	b->addVirtualDamage(25);
	int const lunge = animType("fight_lunge_l_left");
	for (int f = 0; f < 50 && a->getCurrentAnimType() != lunge; ++f)
		combatFrame({a, b});
	ASSERT_EQ(a->getCurrentAnimType(), lunge);
	auto refersTo = [](CharacterElement* c) {
		int n = 0;
		for (auto const& e : CombatEngine::instance()->getCombatEvents())
			n += e->containsCharacter(c);
		return n;
	};
	EXPECT_EQ(refersTo(b), 2) << "its parry and the result";
	idle(b);
	EXPECT_EQ(refersTo(b), 0);
	for (int f = 0; f < 25; ++f)
		combatFrame({a, b});
	EXPECT_EQ(b->getHitPoints(), 100);
}

// The lunge of an undefended attack: the attacker turns to where the victim will be, plays
// the "lunge_hit" row of that facing against facing 0, and the victim always takes the hit
// (at once without a row); a fight marker stays at the place for two seconds.
TEST_F(CombatExchangeTest, AnUndefendedLungeAlwaysHitsAndMarksThePlace)
{
	std::ifstream demo(std::string(QM_SOURCE_DIR) + "/data/assets/attackdefendanimations.xml");
	std::stringstream text;
	text << demo.rdbuf();
	struct Case {
		char const* what;
		bool pairing;
		bool player;
		Vector2d victimVel;
		int facing;
		double busy;
		double factor; // of the virtual damage amount
	};
	Case const cases[] = {
		{"a standing victim", true, false, Vector2d(0, 0), 0, 0.46, 3},
		{"a victim walking down", true, false, Vector2d(0, 500), 1, 0.46, 3},
		{"the player's lunge", true, true, Vector2d(0, 0), 0, 0.46, 6},
		{"no pairing", false, false, Vector2d(0, 0), 0, 0, 3},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		CombatEngine::deleteInstance();
		file(CombatEngine::kAttackDefendFile, c.pairing ? text.str() : std::string("<none/>"));
		CombatEngine* engine = CombatEngine::instance();
		CharacterElement* a = swordsman(1000, 1000, 100, c.player);
		CharacterElement* v = swordsman(1060, 1000, 100);
		v->setEffectiveVel(c.victimVel);
		a->setMeleeAttack(4);
		v->setDefence(4);
		double const busy = engine->undefendedLungeHit(a, v);
		EXPECT_NEAR(busy, c.busy, 1e-9);
		EXPECT_EQ(a->getFacingDirection(), c.facing);
		if (c.pairing) {
			EXPECT_EQ(v->getHitPoints(), 100) << "the result waits for its delay";
			EXPECT_NE(a->getCurrentAnimType(), -1);
			for (int f = 0; f < 15; ++f) {
				frame(40);
				engine->update();
			}
		}
		// 5 times a factor in 0.2..1, times 3 or 6, rounded up.
		int const lost = 100 - v->getHitPoints();
		EXPECT_GE(lost, int(std::ceil(5 * 0.2 * c.factor - 1e-9)));
		EXPECT_LE(lost, int(std::ceil(5 * c.factor)));
		EXPECT_EQ(v->getVirtualDamage(), 0);

		Vector2d place(0, 0);
		auto runUntil = [&](double seconds) {
			for (int f = int(std::lround(seconds / 0.04)); f > 0; --f) {
				frame(40);
				engine->update();
			}
		};
		runUntil(c.pairing ? 1.36 : 1.96);
		ASSERT_TRUE(engine->getClosestFight(Vector2d(0, 0), town.get(), place));
		EXPECT_NEAR(place.x, 1030, 1e-9);
		runUntil(0.04);
		EXPECT_FALSE(engine->getClosestFight(Vector2d(0, 0), town.get(), place));
		EXPECT_EQ(engine->undefendedLungeHit(nullptr, v), 0);
	}
}

// The demo's pairings serve every exchange between two fighters facing each other, and the
// undefended lunge from every facing.
TEST_F(CombatExchangeTest, TheDemoPairingsCoverEveryFacing)
{
	std::ifstream demo(std::string(QM_SOURCE_DIR) + "/data/assets/attackdefendanimations.xml");
	std::stringstream text;
	text << demo.rdbuf();
	file(CombatEngine::kAttackDefendFile, text.str());
	CombatEngine* engine = CombatEngine::instance();
	for (int f = 0; f < 8; ++f) {
		SCOPED_TRACE(f);
		for (int t = 0; t < CombatEngine::kNumExchangeTypes; ++t) {
			AttackDefendAnimation* p = engine->getAttackDefendAnimation(t, f, (f + 4) % 8);
			ASSERT_NE(p, nullptr) << t;
			for (auto const& choice : p->attackAnimations)
				EXPECT_GE(choice->animType, 0);
			EXPECT_NE(p->soundEffect, nullptr) << "the clash";
		}
		EXPECT_NE(engine->getAttackDefendAnimation(CombatEngine::kLungeHit, f, 0), nullptr);
	}
}

} // namespace
