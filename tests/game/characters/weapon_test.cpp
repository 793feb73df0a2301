// Weapons: drawing and putting away by the distance of live enemies and the keep-drawn
// time, with the sword's sounds; reloading; the shot's damage factors, smoke and report;
// setting weapons by item type name and the choice of the active kind.
#include "combat_testutil.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/characters/experiencesystem.h"
#include "game/characters/charactermanager.h"
#include "game/economy/horseelement.h"
#include "game/story/scriptmanager.h"

#include <lua.hpp>

namespace {

using combattest::CombatTest;
using OvGUI::Vector2d;

// The load times are picked for the reload test: 2 s gives a ratio that can be read half way,
// while 0.005 s is shorter than one 40 ms frame, so a single update overshoots a full load.
char const kItemTypes[] = R"(<itemtypes>
  <itemtype name="sabre" type="weaponmelee" weaponfencing="true"/>
  <itemtype name="pistol" type="weaponranged" weapondistancetype="pistolranged" weaponloadtime="2.0"/>
  <itemtype name="musket" type="weaponranged" weapondistancetype="rifleranged" weaponloadtime="0.005"/>
</itemtypes>)";

class WeaponTest : public CombatTest {
protected:
	void SetUp() override
	{
		CombatTest::SetUp();
		// Weapons are set by item type name, so the types must be in place before a test body arms
		// anyone.
		file("itemtypes.xml", kItemTypes);
	}

	// One frame of 40 ms with the weapon's update.
	void step(Weapon* w)
	{
		// The clock moves first, so that the update sees this frame's 0.04 s and not the previous
		// one's.
		frame(40);
		w->update();
	}
};

TEST_F(WeaponTest, ItemTypesGiveKindFencingAndDistanceType)
{
	CharacterElement* c = standing(0);
	c->setMeleeWeapon("sabre");
	c->setRangedWeapon("pistol");
	ASSERT_TRUE(c->getMeleeWeapon() && c->getRangedWeapon());
	EXPECT_TRUE(c->getMeleeWeapon()->isMeleeWeapon());
	EXPECT_TRUE(c->getMeleeWeapon()->doesFencing());
	EXPECT_TRUE(c->getRangedWeapon()->isPistol());
	EXPECT_FALSE(c->getRangedWeapon()->isRifle());
	// Setting a second firearm replaces the first; the slot then answers for the musket alone.
	c->setRangedWeapon("musket");
	EXPECT_TRUE(c->getRangedWeapon()->isRifle());
	EXPECT_FALSE(c->getRangedWeapon()->doesFencing());
}

TEST_F(WeaponTest, UnknownItemTypeIsRefusedAndLeavesTheSlotEmpty)
{
	CharacterElement* c = standing(0);
	c->setMeleeWeapon("sabre");
	c->setRangedWeapon("pistol");
	// A failed lookup does not keep the old sword: the sabre set above is gone as well.
	c->setMeleeWeapon("no such sword");
	EXPECT_EQ(c->getMeleeWeapon(), nullptr);
	// The active-kind rule still runs: the remaining firearm is the one in use.
	EXPECT_FALSE(c->isUsingMeleeWeapon());
}

// The kind in use changes only when its weapon is missing. Adding the other kind never takes over,
// so the order in which the two weapons are set decides which is active.
TEST_F(WeaponTest, ActiveKindFollowsTheWeaponsThatExist)
{
	CharacterElement* c = standing(0);
	c->setRangedWeapon("pistol");
	EXPECT_FALSE(c->isUsingMeleeWeapon()) << "using melee without a melee weapon";
	c->setMeleeWeapon("sabre");
	EXPECT_FALSE(c->isUsingMeleeWeapon()) << "the firearm in use stays in use";
	c->removeRangedWeapon();
	EXPECT_TRUE(c->isUsingMeleeWeapon());
	c->setRangedWeapon("pistol");
	EXPECT_TRUE(c->isUsingMeleeWeapon()) << "the sword in use stays in use";
	c->removeMeleeWeapon();
	EXPECT_FALSE(c->isUsingMeleeWeapon()) << "removing the active sword";
}

TEST_F(WeaponTest, SwitchToOptimalWeaponByDistanceAndLoad)
{
	struct Case {
		char const* name;
		bool player, lockRangedStill, melee, ranged, usingMelee, loaded;
		double distance;
		bool expectMelee, expectChanged;
	};
	// Exactly 130 belongs to neither side: a sword gives way to a loaded gun only beyond it, a gun
	// to the sword only below it, so a character at 130 keeps what it holds. An empty gun gives
	// way at any distance tried here. The still lock overrides all of this and chooses the
	// firearm, even when it is empty or does not exist.
	for (Case const& k : {
		     Case{"sword, loaded gun, far", false, false, true, true, true, true, 131, false, true},
		     Case{"sword, loaded gun, at 130", false, false, true, true, true, true, 130, true, false},
		     Case{"sword, empty gun, far", false, false, true, true, true, false, 300, true, false},
		     Case{"gun, loaded, near", false, false, true, true, false, true, 129, true, true},
		     Case{"gun, loaded, at 130", false, false, true, true, false, true, 130, false, false},
		     Case{"gun, empty, far", false, false, true, true, false, false, 300, true, true},
		     Case{"player keeps its choice", true, false, true, true, true, true, 300, true, false},
		     Case{"only a sword", false, false, true, false, true, false, 300, true, false},
		     Case{"locked still", false, true, true, true, true, false, 50, false, true},
		     Case{"locked still without a gun", false, true, true, false, true, false, 50, false, true},
	     }) {
		SCOPED_TRACE(k.name);
		characters.clear();
		CharacterElement* c = standing(0, 0, k.player);
		CharacterElement* o = standing(k.distance);
		if (k.melee)
			c->setMeleeWeapon("sabre");
		if (k.ranged) {
			c->setRangedWeapon("pistol");
			// Only a full ratio counts as loaded; 0.9 stands for a gun that is nearly ready and
			// must still be treated as empty.
			c->getRangedWeapon()->setLoadedRatio(k.loaded ? 1.0 : 0.9);
		}
		// This comes after the weapons are set, because setting them runs the active-kind rule,
		// which could overwrite the choice the case starts from.
		c->setUsingMeleeWeapon(k.usingMelee);
		c->setLockRangedStill(k.lockRangedStill);
		// The result tells whether the kind in use changed, not which one is in use, hence the
		// separate check below.
		EXPECT_EQ(c->switchToOptimalWeapon(o), k.expectChanged);
		EXPECT_EQ(c->isUsingMeleeWeapon(), k.expectMelee);
	}
	characters.clear();
	CharacterElement* c = standing(0);
	c->setMeleeWeapon("sabre");
	c->setRangedWeapon("pistol");
	c->getRangedWeapon()->setLoaded();
	// Without an opponent there is no distance to judge, so nothing changes even with a loaded gun
	// at hand.
	EXPECT_FALSE(c->switchToOptimalWeapon(nullptr)) << "no opponent";
}

TEST_F(WeaponTest, DrawnNearEnemyAndPutAwayAfterKeepTime)
{
	// The keep-out distance is twice the draw distance, so an enemy hovering at the draw limit
	// does not make the weapon go in and out.
	struct Case {
		char const* name;
		char const* item;
		double drawAt, keepOutAt;
	};
	for (Case const& k : {Case{"sword", "sabre", 100, 200}, Case{"pistol", "pistol", 200, 400}}) {
		SCOPED_TRACE(k.name);
		characters.clear();
		CharacterElement* c = standing(0);
		CharacterElement* enemy = standing(k.drawAt + 1);
		c->addEnemyCharacter(enemy);
		(std::string(k.item) == "sabre") ? c->setMeleeWeapon(k.item) : c->setRangedWeapon(k.item);
		// Only one weapon has been set, so the active-kind rule has made it the active one
		// whichever kind it is.
		Weapon* w = c->getActiveWeapon();
		ASSERT_NE(w, nullptr);
		EXPECT_DOUBLE_EQ(w->getDrawWeaponAtDist(), k.drawAt);
		EXPECT_DOUBLE_EQ(w->getKeepWeaponOutAtDist(), k.keepOutAt);

		// Just beyond the draw distance the first check finds nobody and waits 2..4 s.
		step(w);
		EXPECT_FALSE(w->isDrawn());
		double const wait = w->getDrawCheckTime();
		EXPECT_GE(wait, 2.0);
		EXPECT_LE(wait, 4.0);
		// The draw distance itself counts as near, but the enemy is noticed only when the waiting
		// time read above has run out.
		enemy->setPos(Vector2d(k.drawAt, 0));
		double waited = 0;
		// The limit of 5 s lies above the longest wait of 4 s, so a weapon that is never drawn
		// fails the check below instead of looping for ever.
		while (!w->isDrawn() && waited < 5.0) {
			step(w);
			waited += 0.04;
		}
		EXPECT_TRUE(w->isDrawn());
		// The tolerance is one 0.04 s frame plus a little for rounding, since the drawing can only
		// happen on a frame.
		EXPECT_NEAR(waited, wait, 0.041) << "drawn at the next check";

		// Within the keep-out distance it stays out past its keep time.
		double const keep = w->getKeepDrawnTime();
		EXPECT_GE(keep, 1.0);
		EXPECT_LE(keep, 3.0);
		enemy->setPos(Vector2d(k.keepOutAt, 0));
		// Half a second beyond the keep time shows that the time alone does not put the weapon
		// away while an enemy stands at exactly the keep-out distance.
		for (double t = 0; t < keep + 0.5; t += 0.04)
			step(w);
		EXPECT_TRUE(w->isDrawn());
		// Gone: put away in the first frame after the keep time runs out once more.
		enemy->setPos(Vector2d(k.keepOutAt + 1, 0));
		// Drawing a weapon that is already out restarts its keep time, which gives the loop below
		// a whole, known time to measure.
		w->drawWeapon(true);
		double const keep2 = w->getKeepDrawnTime();
		double t = 0;
		while (w->isDrawn() && t < 5.0) {
			step(w);
			t += 0.04;
		}
		EXPECT_NEAR(t, keep2, 0.041);
	}
}

TEST_F(WeaponTest, OnlyTheActiveWeaponStaysDrawnAndRidersPutItAway)
{
	CharacterElement* c = standing(0);
	c->setMeleeWeapon("sabre");
	c->setRangedWeapon("pistol");
	Weapon* sword = c->getMeleeWeapon();
	Weapon* gun = c->getRangedWeapon();
	gun->drawWeapon(true);
	gun->update();
	EXPECT_FALSE(gun->isDrawn()) << "not the active weapon";

	sword->drawWeapon(true);
	double const keep = sword->getKeepDrawnTime();
	sword->drawWeapon(true);
	EXPECT_TRUE(sword->isDrawn());
	// No frame runs between the two calls, so the difference comes from a newly chosen time and
	// not from counting down.
	EXPECT_NE(sword->getKeepDrawnTime(), keep) << "drawing again restarts the keep time";

	auto horse = std::make_unique<HorseElement>(nullptr);
	c->setDrivingVehicle(horse.get());
	step(sword);
	EXPECT_FALSE(sword->isDrawn());
	sword->drawWeapon(true);
	EXPECT_FALSE(sword->isDrawn()) << "never drawn while riding";
	// The horse is local to this test while the character belongs to the fixture, so the character
	// must let go of it before it is destroyed.
	c->setDrivingVehicle(nullptr);
}

TEST_F(WeaponTest, SwordSoundsAtTheCamerasDistance)
{
	listen({"sworddraw", "swordsheath", "musketfire"});
	CharacterElement* c = standing(0);
	c->setMeleeWeapon("sabre");
	c->setRangedWeapon("pistol");
	c->getMeleeWeapon()->drawWeapon(true);
	c->getMeleeWeapon()->drawWeapon(false);
	// The pistol is made the active weapon first, so that its silence cannot be put down to its
	// not being in use.
	c->setUsingMeleeWeapon(false);
	c->getRangedWeapon()->drawWeapon(true);
	c->getRangedWeapon()->drawWeapon(false);
	ASSERT_EQ(plays.size(), 2u) << "a firearm makes no sound when drawn";
	EXPECT_EQ(plays[0].effect, "sworddraw");
	EXPECT_FLOAT_EQ(plays[0].volume, 0.45f);
	EXPECT_EQ(plays[1].effect, "swordsheath");
	EXPECT_FLOAT_EQ(plays[1].volume, 0.16f);

	// Half way between 50 and 600 units the volume is half.
	plays.clear();
	c->setUsingMeleeWeapon(true);
	c->setPos(Vector2d(325, 0));
	c->getMeleeWeapon()->drawWeapon(true);
	ASSERT_EQ(plays.size(), 1u);
	// (600 - 325) / (600 - 50) = 0.5, so the drawing volume of 0.45 falls to 0.225.
	EXPECT_NEAR(plays[0].volume, 0.45f * 0.5f, 1e-4);

	// A level the camera does not show is silent.
	plays.clear();
	auto elsewhere = level();
	c->setLevel(elsewhere.get(), Vector2d(0, 0));
	// The sword is still out from the step before, so this is a real putting away that would be
	// heard in the town.
	c->getMeleeWeapon()->drawWeapon(false);
	EXPECT_TRUE(plays.empty());
	// The second level goes at the end of this test, so the character is moved back to the town
	// before that.
	c->setLevel(town.get(), Vector2d(0, 0));
}

TEST_F(WeaponTest, ReloadsWhileIdle)
{
	struct Case {
		char const* item;
		double seconds, expect;
	};
	// A new firearm starts empty and gains frame time / load time per update. The pistol after 25
	// frames has 1.0 / 2.0 = 0.5; after 75 frames it would have 1.5 and is held at 1. The musket's
	// single frame would give 0.04 / 0.005 = 8, held at 1 too.
	for (Case const& k : {Case{"pistol", 1.0, 0.5}, Case{"pistol", 3.0, 1.0},
		     Case{"musket", 0.04, 1.0}}) {
		SCOPED_TRACE(std::string(k.item) + " " + std::to_string(k.seconds));
		characters.clear();
		CharacterElement* c = standing(0);
		c->setRangedWeapon(k.item);
		Weapon* w = c->getRangedWeapon();
		// Rounding keeps the frame count right where the division comes out just below a whole
		// number; cutting it off would lose a frame.
		for (int i = 0; i < int(std::lround(k.seconds / 0.04)); ++i)
			step(w);
		EXPECT_NEAR(w->getLoadedRatio(), k.expect, 1e-9);
	}
}

TEST_F(WeaponTest, ShotDamageFactorsSmokeAndReport)
{
	listen({"musketfire"});
	struct Case {
		char const* name;
		bool player;
		char const* shooterName;
		char const* item;
		double factor;
		int smoke;
		size_t reports;
	};
	// The factor depends on who shoots: 20 for the player and for the character named vastro, 7
	// for others. Smoke and report depend on the firearm instead, and one that is neither pistol
	// nor rifle has none but still does damage.
	for (Case const& k : {Case{"player", true, "hero", "pistol", 20.0, 16, 1},
		     Case{"companion", false, "vastro", "musket", 20.0, 16, 1},
		     Case{"another", false, "bandit", "pistol", 7.0, 16, 1},
		     Case{"neither pistol nor rifle", false, "bandit", nullptr, 7.0, 0, 0}}) {
		SCOPED_TRACE(k.name);
		characters.clear();
		plays.clear();
		GameWindowTestAccess::start(*game, town.get(), &window);
		CharacterElement* s = standing(0, 0, k.player);
		s->setName(k.shooterName);
		s->setBaseRangedAttack(10);
		// A firearm of no distance type the item types know.
		k.item ? s->setRangedWeapon(k.item)
		       : s->takeRangedWeapon(new Weapon(s, nullptr, Weapon::kRangedKind));
		s->getRangedWeapon()->setLoaded();
		CharacterElement* target = standing(150);
		// The target has far more hit points than a shot takes, so the whole loss can be read from
		// what is left.
		target->setMaxHitPoints(10000);
		target->setHitPoints(10000);
		target->setBaseDefence(4);
		int const attack = s->getRangedAttack();
		int const defence = target->getDefence();

		// The same seed before the prediction and before the shot makes both draw the same random
		// numbers. This holds only while the damage is the first thing in shootAt to use the
		// generator.
		OvGUI::Random::instance()->seed(7);
		double const amount =
			ExperienceSystem::instance()->getVirtualDamageAmount(attack, defence, 0.3);
		OvGUI::Random::instance()->seed(7);
		s->getRangedWeapon()->shootAt(target);
		EXPECT_EQ(s->getRangedWeapon()->getLoadedRatio(), 0.0);
		// The factor is applied before rounding up: an amount of 1.3 with factor 7 gives 9.1 and
		// costs 10 points.
		EXPECT_EQ(target->getHitPoints(), 10000 - int(std::ceil(amount * k.factor)));
		EXPECT_EQ(target->getVirtualDamage(), 0.0);
		// Pan smoke lives 2 s and muzzle smoke 1 s, apart from the hit's sparks.
		int pan = 0, muzzle = 0;
		// Smoke is told apart by lifetime alone, compared exactly, so a change to either lifetime,
		// or sparks given the same one, would upset these counts.
		for (Particle* p : game->getParticleEngine()->getActive()) {
			pan += p->lifetime == 2.0f;
			muzzle += p->lifetime == 1.0f;
		}
		EXPECT_EQ(pan, k.smoke / 2);
		EXPECT_EQ(muzzle, k.smoke / 2);
		EXPECT_EQ(plays.size(), k.reports);
	}
}

TEST_F(WeaponTest, ShotWithoutTargetOrWindowOnlyEmpties)
{
	CharacterElement* s = standing(0);
	s->setRangedWeapon("pistol");
	CharacterElement* target = standing(100);
	int const hp = target->getHitPoints();
	s->getRangedWeapon()->setLoaded();
	s->getRangedWeapon()->shootAt(nullptr);
	EXPECT_EQ(s->getRangedWeapon()->getLoadedRatio(), 0.0);
	s->setGameWindow(nullptr);
	// The gun is loaded again so that the second shot has something to empty; with no game window
	// it neither hurts the target nor makes smoke.
	s->getRangedWeapon()->setLoaded();
	s->getRangedWeapon()->shootAt(target);
	EXPECT_EQ(s->getRangedWeapon()->getLoadedRatio(), 0.0);
	EXPECT_EQ(target->getHitPoints(), hp);
	EXPECT_EQ(game->getParticleEngine()->getActiveCount(), 0);
}

} // namespace

namespace {

TEST_F(WeaponTest, ScriptsSetAndChooseWeapons)
{
	scripts("-- nothing\n");
	file("characters.xml", "<c><c name=\"hero\" player=\"true\"/><c name=\"bandit\"/></c>");
	CharacterManager manager(nullptr);
	manager.readXML();
	// The script functions look up their character names in this manager, so it is set before the
	// first chunk runs.
	ScriptManager::instance()->setCharacterManager(&manager);
	CharacterElement* bandit = manager.getCharacter("bandit");
	ASSERT_NE(bandit, nullptr);
	lua_State* L = ScriptManager::instance()->getState();
	// The chunk must run to its end without an error, so the call for an unknown name has to be
	// harmless. The sword is asked for while the firearm is in use, which leaves it undrawn.
	ASSERT_EQ(luaL_dostring(L,
		          "setMeleeWeapon('bandit', 'sabre')\n"
		          "setRangedWeapon('bandit', 'pistol')\n"
		          "setUsingMeleeWeapon('bandit', false)\n"
		          "setRangedAttackDist('bandit', 180)\n"
		          "setLockRangedStill('bandit', true)\n"
		          "removeMeleeWeapon('nobody')\n"
		          "drawMeleeWeapon('bandit', true)\n"
		          "defaultDist = getDefaultRangedAttackDist()\n"),
		LUA_OK)
		<< lua_tostring(L, -1);
	ASSERT_NE(bandit->getMeleeWeapon(), nullptr);
	ASSERT_NE(bandit->getRangedWeapon(), nullptr);
	EXPECT_FALSE(bandit->isUsingMeleeWeapon());
	EXPECT_FALSE(bandit->getMeleeWeapon()->isDrawn()) << "only the melee weapon in use is drawn";
	EXPECT_DOUBLE_EQ(bandit->getRangedAttackDist(), 180.0);
	EXPECT_TRUE(bandit->getLockRangedStill());
	lua_getglobal(L, "defaultDist");
	// The default is read after the bandit's own distance was set to 180, so it also shows that
	// one character's setting leaves the default alone.
	EXPECT_DOUBLE_EQ(lua_tonumber(L, -1), 250.0);
	lua_pop(L, 1);

	ASSERT_EQ(luaL_dostring(L,
		          "setUsingMeleeWeapon('bandit', true)\n"
		          "drawMeleeWeapon('bandit', true)\n"),
		LUA_OK);
	EXPECT_TRUE(bandit->getMeleeWeapon()->isDrawn());
	// An unknown name empties the melee slot from a script just as it does from C++.
	ASSERT_EQ(luaL_dostring(L,
		          "removeRangedWeapon('bandit')\n"
		          "setMeleeWeapon('bandit', 'no such sword')\n"),
		LUA_OK);
	EXPECT_EQ(bandit->getRangedWeapon(), nullptr);
	EXPECT_EQ(bandit->getMeleeWeapon(), nullptr);
}

} // namespace

namespace {

TEST_F(WeaponTest, DeadOwnerKeepsItsSwordDrawnAndDoesNotReload)
{
	CharacterElement* c = standing(0);
	c->setGameWindow(nullptr);
	c->setMeleeWeapon("sabre");
	c->setRangedWeapon("pistol");
	c->getMeleeWeapon()->drawWeapon(true);
	c->setDead();
	c->update();
	ASSERT_TRUE(c->isDead());
	// The ratio is read once the owner is dead, so any loading before that does not disturb the
	// comparison.
	double const loaded = c->getRangedWeapon()->getLoadedRatio();
	// 100 frames of 40 ms make 4 s, longer than the pistol's 2 s load time and the longest keep
	// time of 3 s. A living owner with no enemy near would have reloaded and put the sword away by
	// then.
	for (int i = 0; i < 100; ++i) {
		frame(40);
		c->getMeleeWeapon()->update();
		c->getRangedWeapon()->update();
	}
	EXPECT_TRUE(c->getMeleeWeapon()->isDrawn());
	EXPECT_EQ(c->getRangedWeapon()->getLoadedRatio(), loaded);
}

} // namespace
