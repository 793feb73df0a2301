// A character on its own: what a new one is, its shown name, the state requests that make
// it die, revive and walk through a door, the player orders and when they are refused, its
// death and fade, its weapons and enemies, and the watch manager that keeps it updating
// outside the active level; where it stands (levels and doors), its horses, the states of
// others that let go of it when it is destroyed, and a removal asked for from inside its own
// update.
#include "characters_testutil.h"

#include "game/characters/statedead.h"
#include "game/characters/stateidle.h"
#include "game/characters/statewalkthroughdoor.h"
#include "game/characters/watchmanager.h"
#include "game/characters/weapon.h"
#include "game/economy/horseelement.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "toolkit/pictures/sprite.h"
#include "toolkit/files/utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using chartest::CharactersTest;

class CharacterElementTest : public CharactersTest {
protected:
	StateMessages* queue() { return StateMessages::instance(); }
};

// A state of its owner aimed at another character, registered with that target as states
// must be. One that lets go drops the target when asked; a stubborn one never does.
class TestAimingState : public CharacterState {
public:
	TestAimingState(CharacterElement* owner, CharacterElement* target, bool letsGo)
		: CharacterState(owner), target(target), letsGo(letsGo)
	{
		target->addReferencedByStateCharacter(owner);
	}
	~TestAimingState() override
	{
		if (target && letsGo)
			target->removeReferencedByStateCharacter(owner);
	}
	void initSelf() override {}
	bool canRunAIScript() override { return true; }
	void removeAllReferencesFor(CharacterElement* c) override
	{
		if (c != target || !letsGo)
			return;
		target->removeReferencedByStateCharacter(owner);
		target = nullptr;
	}
	str getDebugInfo() override { return "Aiming"; }
	int getStateNum() override { return kStateWalking; }
	Element* getGenericTarget() override { return target; }

private:
	CharacterElement* target;
	bool letsGo;
};

void aimStateAt(CharacterElement& who, CharacterElement* at, bool letsGo)
{
	who.eraseActiveStateBeforeTransitionToOther();
	who.setActiveState(new TestAimingState(&who, at, letsGo));
}

// A state whose update asks for its owner's removal, as a script run from the owner's own
// update may; it counts its updates.
class TestSelfRemovingState : public CharacterState {
public:
	TestSelfRemovingState(CharacterElement* owner, int& updates, bool& insideOwnUpdate)
		: CharacterState(owner), updates(updates), insideOwnUpdate(insideOwnUpdate)
	{
	}
	void initSelf() override {}
	bool canRunAIScript() override { return false; }
	str getDebugInfo() override { return "Leaving"; }
	int getStateNum() override { return kStateIdle; }
	Element* getGenericTarget() override { return nullptr; }
	void update() override
	{
		++updates;
		insideOwnUpdate = owner->isInOwnUpdate();
		owner->setDeleteMe();
	}

private:
	int& updates;
	bool& insideOwnUpdate;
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

TEST_F(CharacterElementTest, TheRestOfTheDefaults)
{
	CharacterElement c(nullptr);
	c.setPos(OvGUI::Vector2d(3, 4));
	struct Case {
		char const* field;
		double value;
		double expected;
	} const cases[] = {
		{"hasAIScript", double(c.getHasAIScript()), 1},
		{"hasChatScript", double(c.getHasChatScript()), 1},
		{"woman", double(c.isWoman()), 0},
		{"player", double(c.isPlayer()), 0},
		{"allowPermanentDeath", double(c.getAllowPermanentDeath()), 1},
		{"hasLootDrop", double(c.getHasLootDrop()), 1},
		{"slowDamage", double(c.getSlowDamage()), 0},
		{"avoidFight", double(c.getAvoidFight()), 0},
		{"ignoreAll", double(c.getIgnoreAll()), 0},
		{"disabledAI", double(c.getDisabledAI()), 0},
		{"hasShoes", double(c.getHasShoes()), 1},
		{"usingMeleeWeapon", double(c.isUsingMeleeWeapon()), 1},
		{"lockRangedStill", double(c.getLockRangedStill()), 0},
		{"rangedAttackDist", c.getRangedAttackDist(), 250},
		{"shadowAlpha", c.getShadowAlpha(), 0.65f},
		{"diameter", c.getDiameter(), 141.42135623730951},
		{"radius", c.getRadius(), 70.710678118654755},
		{"virtualDamage", c.getVirtualDamage(), 0},
		{"lowHealthGraceActive", double(c.getLowHealthGraceActive()), 0},
		{"lowHealthGraceUsed", double(c.getLowHealthGraceUsed()), 0},
		{"animMode", double(c.getAnimMode()), 0},
		{"timeInAnimMode", c.getTimeInAnimMode(), 10000},
		{"fightClickedOn", double(c.getFightClickedOn()), 0},
		{"hasGoal", double(c.hasGoal()), 0},
		{"hasBreadcrumbToPos", double(c.getHasBreadcrumbToPos()), 0},
		{"breadcrumb falls back to the position x", c.getBreadcrumbToPos().x, 3},
		{"breadcrumb falls back to the position y", c.getBreadcrumbToPos().y, 4},
		{"ignoreFreeze", double(c.ignoreFreeze()), 0},
		{"showMouseOverText", double(c.showMouseOverText()), 1},
		{"isHighlightable", double(c.isHighlightable()), 1},
		{"isPlayersTarget", double(c.isPlayersTarget()), 0},
		{"isHighlighted", double(c.isHighlighted()), 0},
	};
	for (Case const& k : cases)
		EXPECT_DOUBLE_EQ(k.value, k.expected) << k.field;
	EXPECT_EQ(c.getDrivingVehicle(), nullptr);
	EXPECT_EQ(c.getOwnedHorse(), nullptr);
	EXPECT_NE(c.getCharacterGoals(), nullptr);
	// The shadow exists; without its picture (no image maps here) it draws nothing.
	ASSERT_NE(c.getShadowSprite(), nullptr);
	EXPECT_EQ(c.getShadowSprite()->getImageMap(), nullptr);
	c.setBreadcrumbToPos(OvGUI::Vector2d(-7, 8));
	EXPECT_EQ(c.getBreadcrumbToPos(), OvGUI::Vector2d(-7, 8));
	// The last real movement is kept through a standstill; a crawl of 0.001 is none.
	c.setEffectiveVel(OvGUI::Vector2d(0, -2));
	c.setEffectiveVel(OvGUI::Vector2d(0.001, -0.001));
	EXPECT_EQ(c.getEffectiveVel(), OvGUI::Vector2d(0.001, -0.001));
	EXPECT_EQ(c.getPreviousEffectiveVel(), OvGUI::Vector2d(0, -2));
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
	a.setHasAIScript(false); // no script state here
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

// Watched characters update (and are listed) in the order they began to be watched, whatever
// their places in memory, so that a run plays out the same every time.
TEST_F(CharacterElementTest, WatchedCharactersUpdateInTheOrderTheyWereWatched)
{
	WatchManager watches(nullptr);
	std::vector<std::unique_ptr<CharacterElement>> cs;
	for (char const* name : {"c0", "c1", "c2", "c3"}) {
		cs.push_back(std::make_unique<CharacterElement>(nullptr));
		cs.back()->setName(name);
		cs.back()->setHasAIScript(false);
	}
	for (int i : {2, 0, 3, 1})
		watches.addWatchUnlimited(cs[size_t(i)].get());
	watches.removeAllReferencesForElement(cs[0].get());
	watches.addWatchUnlimited(cs[0].get());
	EXPECT_STREQ(watches.getWatchInfo().c_str(),
		"c2: Unlimited\nc3: Unlimited\nc1: Unlimited\nc0: Unlimited");
	for (auto const& c : cs)
		watches.removeAllReferencesForElement(c.get());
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

TEST_F(CharacterElementTest, ALevelOrADoorHoldsTheCharacterOnce)
{
	auto town = level();
	auto cellar = level();
	DoorType kind;
	DoorElement cellarDoor(&kind, nullptr);
	DoorElement townDoor(&kind, nullptr);
	cellarDoor.setLevel(cellar.get());
	townDoor.setLevel(town.get());
	CharacterElement c(nullptr);
	using OvGUI::Vector2d;
	struct Step {
		char const* what;
		std::function<void()> move;
		Level* level;
		Level* functional;
		DoorElement* door;
		Vector2d pos;
	} const steps[] = {
		{"into the town", [&] { c.setLevel(town.get(), Vector2d(10, 20)); }, town.get(), town.get(),
			nullptr, Vector2d(10, 20)},
		{"within the town it only moves", [&] { c.setLevel(town.get(), Vector2d(30, 40)); },
			town.get(), town.get(), nullptr, Vector2d(30, 40)},
		{"into the cellar", [&] { c.setLevel(cellar.get(), Vector2d(50, 60)); }, cellar.get(),
			cellar.get(), nullptr, Vector2d(50, 60)},
		{"into the cellar's door", [&] { c.setInDoor(&cellarDoor, Vector2d(70, 80)); }, nullptr,
			cellar.get(), &cellarDoor, Vector2d(70, 80)},
		{"into the same door again", [&] { c.setInDoor(&cellarDoor, Vector2d(71, 80)); }, nullptr,
			cellar.get(), &cellarDoor, Vector2d(71, 80)},
		{"from door to door", [&] { c.setInDoor(&townDoor, Vector2d(90, 100)); }, nullptr,
			town.get(), &townDoor, Vector2d(90, 100)},
		{"out into the town", [&] { c.setLevel(town.get(), Vector2d(5, 6)); }, town.get(),
			town.get(), nullptr, Vector2d(5, 6)},
		{"out of every level", [&] { c.setLevel(nullptr, Vector2d(7, 8)); }, nullptr, nullptr,
			nullptr, Vector2d(7, 8)},
	};
	auto filed = [&](Level* l) {
		auto all = movingIn(l, CharacterElement::kCharacterLayer);
		return std::count(all.begin(), all.end(), &c);
	};
	auto drawn = [&](DoorElement& d) {
		auto const& all = d.getDrawCharacters();
		return std::count(all.begin(), all.end(), &c);
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.what);
		s.move();
		EXPECT_EQ(c.getLevel(), s.level);
		EXPECT_EQ(c.getFunctionalLevel(), s.functional);
		EXPECT_EQ(c.getInDoor(), s.door);
		EXPECT_EQ(c.getPos(), s.pos);
		EXPECT_EQ(filed(town.get()), s.level == town.get() ? 1 : 0);
		EXPECT_EQ(filed(cellar.get()), s.level == cellar.get() ? 1 : 0);
		EXPECT_EQ(drawn(cellarDoor), s.door == &cellarDoor ? 1 : 0);
		EXPECT_EQ(drawn(townDoor), s.door == &townDoor ? 1 : 0);
	}

	// A character deleted in a doorway leaves it; one still inside when the door goes goes
	// with it (the sanitizer run sees neither a dangling entry nor a leak).
	auto* passing = new CharacterElement(nullptr);
	passing->setInDoor(&townDoor, Vector2d(1, 1));
	delete passing;
	EXPECT_TRUE(townDoor.getDrawCharacters().empty());
	auto doomed = std::make_unique<DoorElement>(&kind, nullptr);
	(new CharacterElement(nullptr))->setInDoor(doomed.get(), Vector2d(1, 1));
	doomed.reset();
}

TEST_F(CharacterElementTest, HorsesItOwnsAndRides)
{
	HorseElement first(nullptr);
	HorseElement second(nullptr);
	CharacterElement c(nullptr);
	c.setOwnedHorse(&first);
	EXPECT_EQ(first.getOwner(), &c);
	c.setOwnedHorse(&second);
	EXPECT_EQ(first.getOwner(), nullptr);
	EXPECT_EQ(second.getOwner(), &c);
	EXPECT_EQ(c.getOwnedHorse(), &second);

	second.setPos(OvGUI::Vector2d(40, 50));
	second.setFacingDirection(6);
	c.setDrivingVehicle(&second);
	EXPECT_EQ(c.getPos(), OvGUI::Vector2d(40, 50));
	EXPECT_EQ(c.getFacingDirection(), 6);
	EXPECT_DOUBLE_EQ(c.getWalkSpeed(), second.getSpeed());
	EXPECT_DOUBLE_EQ(c.getCameraFollowPos().y, 25);
	c.setDrivingVehicle(nullptr);
	EXPECT_DOUBLE_EQ(c.getWalkSpeed(), 70);

	// Leaving the world, it owns no horse any more.
	c.removeAllReferencesToSelfExceptCharacterManager();
	EXPECT_EQ(c.getOwnedHorse(), nullptr);
	EXPECT_EQ(second.getOwner(), nullptr);
}

TEST_F(CharacterElementTest, DestroyingACharacterMakesTheStatesAimedAtItLetGo)
{
	CharacterElement hunter(nullptr);
	CharacterElement guard(nullptr);
	CharacterElement stubborn(nullptr);
	auto* quarry = new CharacterElement(nullptr);
	aimStateAt(hunter, quarry, true);
	aimStateAt(guard, quarry, true);
	// A state that never unregisters must not hold the destruction in its loop.
	aimStateAt(stubborn, quarry, false);
	hunter.addEnemyCharacter(quarry);
	quarry->addEnemyCharacter(&hunter);
	ASSERT_EQ(quarry->getReferencedByStateCharacters().size(), 3u);
	delete quarry;
	EXPECT_EQ(hunter.getGenericTarget(), nullptr);
	EXPECT_EQ(guard.getGenericTarget(), nullptr);
	EXPECT_TRUE(hunter.getEnemyCharacters().empty());

	// Leaving the world without being destroyed lets go the same way.
	CharacterElement other(nullptr);
	aimStateAt(hunter, &other, true);
	aimStateAt(guard, &other, true);
	other.removeAllReferencesToSelfExceptCharacterManager();
	EXPECT_EQ(hunter.getGenericTarget(), nullptr);
	EXPECT_EQ(guard.getGenericTarget(), nullptr);
	EXPECT_TRUE(other.getReferencedByStateCharacters().empty());
}

TEST_F(CharacterElementTest, ARemovalAskedForInsideItsOwnUpdateIsCarriedOutByTheLevelsSweep)
{
	auto town = level();
	int updates = 0;
	bool insideOwnUpdate = false;
	auto* c = new CharacterElement(nullptr);
	c->setHasAIScript(false);
	c->setLevel(town.get(), OvGUI::Vector2d(0, 0));
	c->eraseActiveStateBeforeTransitionToOther();
	c->setActiveState(new TestSelfRemovingState(c, updates, insideOwnUpdate));
	EXPECT_FALSE(c->isInOwnUpdate());

	// The frame in which it asks: it is only marked, and stays out of play until the sweep
	// (every ElementEngine::kDeleteInterval seconds) deletes it.
	frame(40);
	town->getElementEngine()->update(false);
	EXPECT_EQ(updates, 1);
	EXPECT_TRUE(insideOwnUpdate);
	ASSERT_TRUE(standsIn(town.get(), CharacterElement::kCharacterLayer, c));
	EXPECT_TRUE(c->getDeleteMe());
	int frames = 0;
	while (standsIn(town.get(), CharacterElement::kCharacterLayer, c) && frames < 400) {
		frame(40);
		town->getElementEngine()->update(false);
		++frames;
	}
	EXPECT_TRUE(movingIn(town.get(), CharacterElement::kCharacterLayer).empty());
	EXPECT_EQ(updates, 1) << "a marked character's update does nothing";
	EXPECT_NEAR(frames * 0.04, ElementEngine::kDeleteInterval, 0.05);
}

} // namespace
