// A character on its own: what a new one is, its shown name, the state requests that make
// it die, revive and walk through a door, the player orders and when they are refused, its
// death and fade, its weapons and enemies, and the watch manager that keeps it updating
// outside the active level.
#include "characters_testutil.h"

#include "game/characters/statedead.h"
#include "game/characters/stateidle.h"
#include "game/characters/statewalkthroughdoor.h"
#include "game/characters/watchmanager.h"
#include "game/characters/weapon.h"
#include "toolkit/utils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using chartest::CharactersTest;

class CharacterElementTest : public CharactersTest {
protected:
	StateMessages* queue() { return StateMessages::instance(); }
};

TEST_F(CharacterElementTest, ANewCharacterIsIdleWithTheDefaults)
{
	CharacterElement c(nullptr);
	EXPECT_NE(c.getStateIdle(), nullptr);
	EXPECT_EQ(c.getStateType(), kStateIdle);
	EXPECT_FALSE(c.isDead());
	EXPECT_EQ(c.getHitPoints(), 100);
	EXPECT_EQ(c.getMaxHitPoints(), 100);
	EXPECT_EQ(c.getFacingDirection(), 2);
	EXPECT_DOUBLE_EQ(c.getWalkSpeed(), 70.0);
	EXPECT_NEAR(c.getWalkAnimSpeed(), 1.1041666, 1e-6);
	EXPECT_EQ(c.getMeleeAttack(), 4);
	EXPECT_EQ(c.getDefence(), 4);
	EXPECT_EQ(c.getHonour(), 2);
	EXPECT_EQ(c.getRangedAttack(), 4);
	EXPECT_EQ(c.getElementType(), kElementCharacter);
	EXPECT_EQ(c.getIntersectionType(), kIntersectMoving);
	EXPECT_EQ(c.getFunctionalLevel(), nullptr);
	EXPECT_EQ(c.getGenericTarget(), nullptr);
	EXPECT_EQ(c.getActiveWeapon(), nullptr);
	// The collision hexagon reaches 10 x sin 60 below the feet.
	EXPECT_NEAR(c.getDrawPointY(), 8.660254, 1e-6);
	// Extents truncate toward zero.
	c.setPos(OvGUI::Vector2d(-0.5, 10.7));
	EXPECT_EQ(c.getExtentX1(), -62);
	EXPECT_EQ(c.getExtentX2(), 61);
	EXPECT_EQ(c.getExtentY1(), -89);
	EXPECT_EQ(c.getExtentY2(), 67);
	OvGUI::Vector2d camera = c.getCameraFollowPos();
	EXPECT_DOUBLE_EQ(camera.y, 5.7);
	c.setWalkSpeed(156);
	EXPECT_DOUBLE_EQ(c.getWalkAnimSpeed(), 2.0);
	float r, g, b, a;
	c.getFadeColour(r, g, b, a);
	EXPECT_EQ(r + g + b + a, 0.0f);
	c.setIgnoreFreeze(true);
	c.setIgnoreFreeze(true);
	c.setIgnoreFreeze(false);
	EXPECT_TRUE(c.ignoreFreeze());
}

TEST_F(CharacterElementTest, TheShownNameFallsBackToManOrWoman)
{
	strings({{"man", "Man"}, {"woman", "Woman"}});
	CharacterElement c(nullptr);
	EXPECT_STREQ(c.getDisplayName().c_str(), "Man");
	c.setWoman(true);
	EXPECT_STREQ(c.getDisplayName().c_str(), "Woman");
	c.setDisplayName("Mireille");
	EXPECT_STREQ(c.getMouseOverText().c_str(), "Mireille");
	c.setOverrideDisplayName(true, "The stranger");
	EXPECT_STREQ(c.getDisplayName().c_str(), "The stranger");
	c.setOverrideDisplayName(false, "");
	EXPECT_STREQ(c.getDisplayName().c_str(), "Mireille");
}

TEST_F(CharacterElementTest, RequestsForTheDeadAreDroppedButRevive)
{
	CharacterElement c(nullptr);
	c.setAllowPermanentDeath(false);
	queue()->die(&c);
	queue()->processMessages();
	ASSERT_NE(c.getStateDead(), nullptr);
	EXPECT_EQ(c.getHitPoints(), 0);
	EXPECT_FALSE(c.isHighlightable());
	// Idle and another death do nothing to the dead; revive makes it idle, hit points as
	// they are.
	queue()->idle(&c);
	queue()->die(&c);
	queue()->processMessages();
	EXPECT_TRUE(c.isDead());
	c.setHitPoints(30);
	queue()->revive(&c);
	queue()->walkThroughDoor(&c, true); // processed in the same call, after the revive
	queue()->processMessages();
	ASSERT_NE(c.getStateWalkThroughDoor(), nullptr);
	EXPECT_TRUE(c.getStateWalkThroughDoor()->getGoingIn());
	EXPECT_EQ(c.getHitPoints(), 30);
	EXPECT_TRUE(queue()->getMessages().empty());
}

TEST_F(CharacterElementTest, OrdersAreRefusedOutsideALevelAndWhenDead)
{
	auto town = level();
	CharacterElement hero(nullptr);
	CharacterElement other(nullptr);
	// In no level: nothing is queued or kept.
	hero.playerPathfindToPos(10, 20);
	hero.playerSetTalkTarget(&other);
	EXPECT_TRUE(queue()->getMessages().empty());
	EXPECT_EQ(hero.getLastOrder().kind, -1);

	hero.setLevel(town.get(), OvGUI::Vector2d(0, 0));
	struct Case {
		char const* order;
		std::function<void()> give;
		int kind;
		void const* target;
	};
	std::vector<Case> cases = {
		{"walk", [&] { hero.playerPathfindToPos(10, 20); }, kWalkToPoint, nullptr},
		{"talk", [&] { hero.playerSetTalkTarget(&other); }, kTalkWalk, &other},
		{"fight", [&] { hero.playerSetFightTarget(&other); }, kFightWalk, &other},
		{"door", [&] { hero.playerSetDoorTarget(nullptr); }, kOpenDoorWalk, nullptr},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.order);
		c.give();
		ASSERT_EQ(queue()->getMessages().size(), 1u);
		auto* walk = dynamic_cast<StateMessageWalk*>(queue()->getMessages().front().get());
		ASSERT_NE(walk, nullptr);
		EXPECT_EQ(walk->kind, c.kind);
		EXPECT_EQ(hero.getLastOrder().kind, c.kind);
		EXPECT_EQ(hero.getLastOrder().target, c.target);
		// The talk and fight walks name their target too, so the target's removal drops them.
		EXPECT_EQ(walk->containsCharacter(&other), c.target == &other);
		queue()->removeAllReferencesForCharacter(&hero);
		EXPECT_TRUE(queue()->getMessages().empty());
	}
	EXPECT_DOUBLE_EQ(hero.getLastOrder().x, 0); // the door order replaced the walk's point

	queue()->die(&hero);
	queue()->processMessages();
	hero.playerPathfindToPos(1, 1);
	EXPECT_TRUE(queue()->getMessages().empty());
	hero.setLevel(nullptr, OvGUI::Vector2d(0, 0));
}

TEST_F(CharacterElementTest, APermanentlyDyingCharacterFadesAndIsDeletedAfterSevenSeconds)
{
	CharacterElement c(nullptr);
	queue()->die(&c);
	c.update();
	StateDead* dead = c.getStateDead();
	ASSERT_NE(dead, nullptr);
	double opacityAt6 = -1;
	// 40 ms frames (the timer's longest), as many as 7.2 s take.
	for (int i = 0; i < 180 && !c.getDeleteMe(); ++i) {
		frame(40);
		c.update();
		if (opacityAt6 < 0 && dead->getTimeSinceDie() >= 6.0)
			opacityAt6 = dead->getCharOpacity();
	}
	EXPECT_TRUE(c.getDeleteMe());
	// 5 s lying, then 2 s of fading (counted from the frame the fade began).
	EXPECT_NEAR(dead->getTimeSinceDie(), 7.0, 0.05);
	EXPECT_NEAR(opacityAt6, 0.5, 0.03);
	EXPECT_FALSE(dead->getOwnerHasIntersectionPolys());
}

TEST_F(CharacterElementTest, WeaponsSwitchTheActiveKindWhenOneIsMissing)
{
	CharacterElement c(nullptr);
	c.takeRangedWeapon(new Weapon(&c, nullptr, Weapon::kRangedKind));
	// Using melee without a sword: the pistol becomes active.
	EXPECT_FALSE(c.isUsingMeleeWeapon());
	ASSERT_NE(c.getActiveWeapon(), nullptr);
	EXPECT_TRUE(c.getActiveWeapon()->isRangedWeapon());
	c.takeMeleeWeapon(new Weapon(&c, nullptr, Weapon::kMeleeKind));
	EXPECT_FALSE(c.isUsingMeleeWeapon());
	c.setUsingMeleeWeapon(true);
	EXPECT_TRUE(c.getActiveWeapon()->isMeleeWeapon());
	c.removeMeleeWeapon();
	EXPECT_FALSE(c.isUsingMeleeWeapon());
	Weapon* pistol = c.getActiveWeapon();
	pistol->setLoadedRatio(0.99);
	EXPECT_FALSE(pistol->isLoaded());
	pistol->setLoaded();
	EXPECT_TRUE(pistol->isLoaded());
	c.removeRangedWeapon();
	EXPECT_EQ(c.getActiveWeapon(), nullptr);
}

TEST_F(CharacterElementTest, TheDangerDistanceOfAnArmedEnemyIsItsRangePlus50)
{
	auto town = level();
	CharacterElement hero(nullptr);
	CharacterElement gunman(nullptr);
	hero.setLevel(town.get(), OvGUI::Vector2d(0, 0));
	gunman.setLevel(town.get(), OvGUI::Vector2d(0, 320));
	gunman.setAllowPermanentDeath(false);
	// Enemies list each other (the manager's makeEnemies).
	hero.addEnemyCharacter(&gunman);
	gunman.addEnemyCharacter(&hero);
	EXPECT_FALSE(hero.closestEnemyCloserThanDanger());
	gunman.takeRangedWeapon(new Weapon(&gunman, nullptr, Weapon::kRangedKind));
	gunman.setRangedAttackDist(270);
	EXPECT_TRUE(hero.closestEnemyCloserThanDanger());
	gunman.setRangedAttackDist(269.9);
	EXPECT_FALSE(hero.closestEnemyCloserThanDanger());
	// A dead enemy stays listed but counts for nothing.
	queue()->die(&gunman);
	queue()->processMessages();
	EXPECT_FALSE(hero.isEnemy(&gunman));
	EXPECT_EQ(hero.getNumLiveEnemies(), 0);
	EXPECT_FALSE(hero.closestEnemyCloserThan(1000));
	EXPECT_EQ(hero.getEnemyCharacters().size(), 1u);
	hero.setLevel(nullptr, OvGUI::Vector2d(0, 0));
	gunman.setLevel(nullptr, OvGUI::Vector2d(0, 0));
}

TEST_F(CharacterElementTest, TheWatchManagerUpdatesEachWatchedCharacterOncePerFrame)
{
	WatchManager watches(nullptr);
	CharacterElement a(nullptr);
	a.setName("a");
	int first = watches.addWatchUnlimited(&a);
	int second = watches.addWatchUnlimited(&a);
	EXPECT_EQ(first, 0);
	EXPECT_EQ(second, 1);
	EXPECT_TRUE(a.isUpdatedElsewhere());
	watches.removeWatched(&a, 0);
	EXPECT_TRUE(a.isUpdatedElsewhere());
	EXPECT_EQ(watches.addWatchUnlimited(&a), 0); // the freed slot again
	watches.addWatchTimed(&a, 1.5);
	EXPECT_STREQ(watches.getWatchInfo().c_str(),
		(std::string("a: Unlimited, Unlimited, Timed ") + OvGUI::doubleToString(1.5).c_str())
			.c_str());
	watches.removeWatched(&a, 0);
	watches.removeWatched(&a, 1);
	// Only the timed watch is left: still watched until a removal finds it done.
	EXPECT_TRUE(a.isUpdatedElsewhere());
	for (int i = 0; i < 40; ++i) {
		frame(40);
		watches.update(false);
	}
	EXPECT_TRUE(watches.isWatched(&a));
	watches.removeWatched(&a, 99);
	EXPECT_FALSE(watches.isWatched(&a));
	EXPECT_FALSE(a.isUpdatedElsewhere());

	// A death queued for a watched character is carried out by the watch manager's update
	// (the character's own update), once per frame even while watches come and go.
	CharacterElement b(nullptr);
	watches.addWatchUnlimited(&a);
	watches.addWatchUnlimited(&b);
	queue()->die(&b);
	watches.update(false);
	EXPECT_TRUE(b.isDead());
	EXPECT_TRUE(a.getWatchUpdated());
	EXPECT_TRUE(b.getWatchUpdated());
	// Frozen: not updated, only kept visible.
	queue()->die(&a);
	watches.update(true);
	EXPECT_FALSE(a.isDead());
	watches.removeAllReferencesForElement(&a);
	watches.removeAllReferencesForElement(&b);
	EXPECT_EQ(watches.getNumWatched(), 0u);
	EXPECT_FALSE(b.isUpdatedElsewhere());
}

TEST_F(CharacterElementTest, CombatLapseSettingsAndMarkers)
{
	CombatEngine* combat = CombatEngine::instance();
	EXPECT_GE(combat->getTimeUntilConcentrationLapse(), 2.0);
	EXPECT_LE(combat->getTimeUntilConcentrationLapse(), 12.0);
	combat->setPlayerAllowClickTime(3);
	combat->setLapseDamageMultiplier(2);
	combat->setDefaultPlayerAllowClickTime();
	combat->setDefaultLapseDamageMultiplier();
	EXPECT_DOUBLE_EQ(combat->getPlayerAllowClickTime(), 1.5);
	EXPECT_DOUBLE_EQ(combat->getLapseDamageMultiplier(), 18.0);
	EXPECT_EQ(combat->getLapseEnemy(), nullptr);

	// While the player does not fight, the countdown is drawn afresh each frame: with the
	// override, to the override's time.
	combat->setOverrideTimeUntilConcentrationLapse(true, 4.25);
	combat->setTimeUntilConcentrationLapse(0);
	combat->update();
	EXPECT_DOUBLE_EQ(combat->getTimeUntilConcentrationLapse(), 4.25);
	// While it fights, the countdown runs.
	CharacterElement hero(nullptr);
	hero.setPlayer(true);
	combat->addCombatant(&hero);
	frame(40);
	combat->update();
	EXPECT_NEAR(combat->getTimeUntilConcentrationLapse(), 4.21, 1e-9);
	// A character leaving the world leaves the fight.
	hero.removeAllReferencesToSelfExceptCharacterManager();
	EXPECT_TRUE(combat->getCombatants().empty());

	// A fight marker lasts 2 s.
	combat->addFightMarker(OvGUI::Vector2d(1, 2), nullptr);
	for (int i = 0; i < 49; ++i) {
		frame(40);
		combat->update();
	}
	EXPECT_EQ(combat->getFightMarkers().size(), 1u);
	frame(40);
	combat->update();
	EXPECT_TRUE(combat->getFightMarkers().empty());
}

} // namespace
