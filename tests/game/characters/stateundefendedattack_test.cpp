// The undefended attack: lunges with the pause between them, aimed shots half a second into
// the aim, the walk after a target that moved away, the turn into a fight once the target
// can fence, and the end of the attack when the target or the weapons are gone.
#include "fighting_testutil.h"

#include "game/characters/characterpieceanimtypes.h"
#include "game/characters/stateundefendedattack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using fighttest::FightTest;
using OvGUI::Vector2d;

class UndefendedAttackTest : public FightTest {
protected:
	// A "lunge_hit" pairing for every attacker facing: a lunge of 0.46 s, all at once.
	void lungePairings()
	{
		char const* facings[] = {"right", "right_down", "down", "left_down", "left", "left_up",
			"up", "right_up"};
		std::string xml = "<attackdefendanimations>";
		for (char const* f : facings)
			xml += std::string("<attackdefendanimation type=\"lunge_hit\" attackfacing=\"") + f +
			       "\" defendfacing=\"right\"><attackanimation><a animtype=\"fight_lunge_c_left\" flipx=\"false\"/>"
			       "</attackanimation><defendanimation><d animtype=\"fight_parry_a_left\" flipx=\"true\"/>"
			       "</defendanimation></attackdefendanimation>";
		file(CombatEngine::kAttackDefendFile, xml + "</attackdefendanimations>");
	}
	// An unarmed character that can take many blows.
	CharacterElement* victim(double x, double y)
	{
		CharacterElement* v = stand(x, y);
		v->setMaxHitPoints(1000000);
		v->setHitPoints(1000000);
		v->setDisplayName("Victim");
		return v;
	}
	static void attack(CharacterElement* a, CharacterElement* target)
	{
		queue()->undefendedAttack(a, target);
		queue()->processMessages();
	}
	// One frame as the game runs it: the combat engine, then the characters.
	void frameAll(std::vector<CharacterElement*> const& who)
	{
		frame(kFrameMs);
		CombatEngine::instance()->update();
		for (CharacterElement* c : who)
			c->update();
	}
	// Runs frames until done() or the limit; the times (s, from the start) at which the
	// victim lost hit points.
	std::vector<double> hitTimes(CharacterElement* v, std::vector<CharacterElement*> const& who,
		int frames, std::function<bool()> const& done = [] { return false; })
	{
		std::vector<double> times;
		for (int i = 1; i <= frames && !done(); ++i) {
			int const hp = v->getHitPoints();
			frameAll(who);
			if (v->getHitPoints() < hp)
				times.push_back(i * kFrameMs / 1000.0);
		}
		return times;
	}
	static StateUndefendedAttack* undefended(CharacterElement* c)
	{
		return c->getStateUndefendedAttack();
	}

	static constexpr uint32_t kFrameMs = 40;
};

TEST_F(UndefendedAttackTest, ASwordsmanLungesHoldsEnGardeAndLungesAgain)
{
	lungePairings();
	CharacterElement* a = fencer(0, 0);
	CharacterElement* v = victim(60, 0);
	attack(a, v);
	ASSERT_TRUE(undefended(a));
	EXPECT_EQ(undefended(a)->getTarget(), v);
	EXPECT_EQ(undefended(a)->getDebugInfo(), str("UndefendedAttack - target: Victim"));

	frameAll({a, v});
	ASSERT_LT(v->getHitPoints(), 1000000) << "the first lunge hits at once";
	EXPECT_TRUE(a->getMeleeWeapon()->isDrawn());
	EXPECT_TRUE(undefended(a)->stillInAttackAnimation());
	EXPECT_NEAR(undefended(a)->getAttackTime(), 0.46, 1e-9);
	EXPECT_EQ(a->getFacingDirection(), 0);
	EXPECT_EQ(CombatEngine::instance()->getFightMarkers().size(), 1u);

	// The lunge (0.46 s), then en garde for 0.5 s before the next one.
	bool heldEnGarde = false;
	std::vector<double> const hits = hitTimes(v, {a, v}, 120, [&] {
		if (undefended(a) && !undefended(a)->stillInAttackAnimation() &&
			a->getAfterUndefendedAttackDelay())
			heldEnGarde = heldEnGarde || a->getAnimMode() == 5;
		return false;
	});
	EXPECT_TRUE(heldEnGarde);
	ASSERT_GE(hits.size(), 4u);
	double previous = 0.0;
	for (double t : hits) {
		EXPECT_GE(t - previous, 0.96) << "hit at " << t;
		EXPECT_LE(t - previous, 0.96 + 2 * kFrameMs / 1000.0) << "hit at " << t;
		previous = t;
	}
	EXPECT_EQ(a->getStateType(), kStateUndefendedAttack);
}

// Without a pairing the lunge shows nothing and takes no time, but it still hits; the pause
// after it keeps the blows from landing every frame.
TEST_F(UndefendedAttackTest, ALungeWithoutAnAnimationStillWaitsOutThePause)
{
	CharacterElement* a = fencer(0, 0);
	CharacterElement* v = victim(60, 0);
	attack(a, v);
	std::vector<double> const hits = hitTimes(v, {a, v}, 75);
	ASSERT_GE(hits.size(), 4u);
	for (size_t i = 1; i < hits.size(); ++i) {
		EXPECT_GE(hits[i] - hits[i - 1], 0.5);
		EXPECT_LE(hits[i] - hits[i - 1], 0.5 + 2 * kFrameMs / 1000.0);
	}
}

TEST_F(UndefendedAttackTest, APistolFiresHalfASecondIntoTheAimAndWaitsForTheReload)
{
	auto slowPistol = itemType(R"(<itemtype name="pistol" type="weaponranged"
		weapondistancetype="pistolranged" weaponloadtime="2.0"/>)");
	CharacterElement* a = stand(0, 0);
	a->takeRangedWeapon(new Weapon(a, slowPistol.get(), Weapon::kRangedKind));
	Weapon* pistol = a->getRangedWeapon();
	pistol->setLoaded();
	CharacterElement* v = victim(150, 40);
	attack(a, v);

	std::vector<double> shots;
	bool aimedWhileEmpty = false;
	for (int i = 1; i <= 100; ++i) {
		double const before = pistol->getLoadedRatio();
		frameAll({a, v});
		// A shot empties the pistol; reloading refills it a little every other frame.
		if (pistol->getLoadedRatio() == 0.0 && before > 0.0)
			shots.push_back(i * kFrameMs / 1000.0);
		if (!shots.empty() && !undefended(a)->stillInAttackAnimation() && !pistol->isLoaded())
			aimedWhileEmpty = aimedWhileEmpty ||
			                  a->getCurrentAnimType() ==
			                      CharacterPieceAnimTypes::kFightAimPistol +
			                          CharacterPieceAnimTypes::kLeft;
	}
	ASSERT_EQ(shots.size(), 2u);
	// Aimed in the first frame (attack time 1.0); fired in the first frame below 0.5.
	EXPECT_NEAR(shots[0], 14 * kFrameMs / 1000.0, 1e-9);
	// Reloading takes 2 s from the shot, then a new aim of half a second.
	EXPECT_GE(shots[1] - shots[0], 2.5);
	EXPECT_LE(shots[1] - shots[0], 2.5 + 3 * kFrameMs / 1000.0);
	EXPECT_TRUE(aimedWhileEmpty);
	EXPECT_EQ(a->getStateType(), kStateUndefendedAttack);
	EXPECT_EQ(a->getFacingDirection(), 0);
}

TEST_F(UndefendedAttackTest, TheAttackerWalksAfterATargetOutOfReachAndStrikesAgain)
{
	lungePairings();
	CharacterElement* a = fencer(0, 0);
	CharacterElement* v = victim(60, 0);
	attack(a, v);
	frameAll({a, v});
	int const afterFirst = v->getHitPoints();
	ASSERT_LT(afterFirst, 1000000);
	v->setPos(Vector2d(300, 0));

	bool walked = false;
	std::vector<double> const hits = hitTimes(v, {a, v}, 200, [&] {
		if (StateWalking* w = a->getStateWalking())
			walked = walked || (w->isFightWalk() && w->getFightCharacter() == v);
		return v->getHitPoints() < afterFirst;
	});
	EXPECT_TRUE(walked);
	ASSERT_FALSE(hits.empty());
	EXPECT_EQ(a->getStateType(), kStateUndefendedAttack);
	EXPECT_LE(a->getDistanceToCharacter(v), 70.0);

	// Bound to its spot, a gunman whose target has gone out of range waits where it stands.
	CharacterElement* g = gunman(0, 500);
	g->setLockRangedStill(true);
	g->getRangedWeapon()->setLoaded();
	CharacterElement* far = victim(150, 500);
	attack(g, far);
	frameAll({g, far});
	far->setPos(Vector2d(900, 500));
	for (int i = 0; i < 50; ++i)
		frameAll({g, far});
	EXPECT_EQ(g->getStateType(), kStateUndefendedAttack);
	EXPECT_EQ(g->getPos(), Vector2d(0, 500));
}

TEST_F(UndefendedAttackTest, ATargetThatDrawsASwordIsFoughtOnceTheLungeIsOver)
{
	lungePairings();
	CharacterElement* a = fencer(0, 0);
	CharacterElement* v = victim(60, 0);
	attack(a, v);
	frameAll({a, v});
	ASSERT_TRUE(undefended(a)->stillInAttackAnimation());
	v->takeMeleeWeapon(new Weapon(v, sword.get(), Weapon::kMeleeKind));
	ASSERT_FALSE(v->allowUndefendedAttackFrom(a));

	int const hp = v->getHitPoints();
	int frames = 0;
	while (undefended(a) && frames < 50) {
		EXPECT_TRUE(queue()->getMessages().empty());
		frameAll({a, v});
		++frames;
	}
	// The running lunge (0.46 s) ends before anyone walks.
	EXPECT_EQ(frames, 12);
	EXPECT_EQ(v->getHitPoints(), hp);
	for (auto [walker, other] : {std::pair(a, v), std::pair(v, a)}) {
		ASSERT_TRUE(walker->getStateWalking());
		EXPECT_TRUE(walker->getStateWalking()->isFightWalk());
		EXPECT_EQ(walker->getStateWalking()->getFightCharacter(), other);
	}
}

TEST_F(UndefendedAttackTest, ATargetThatFencesWhenTheAttackStarts)
{
	struct Case {
		char const* what;
		bool targetFightsAnother;
		bool targetOutOfLevel; // no slot to offer
		int attackerState;
		int targetState;
	};
	Case const cases[] = {
		{"standing", false, false, kStateWalking, kStateWalking},
		{"fighting someone else", true, false, kStateWalking, kStateFighting},
		{"without a free slot", false, true, kStateIdle, kStateIdle},
	};
	double y = 0;
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		y += 1000; // each case away from the others
		CharacterElement* a = fencer(0, y);
		CharacterElement* t = fencer(60, y);
		if (k.targetFightsAnother)
			fightEachOther(fencer(160, y), t, 0);
		if (k.targetOutOfLevel)
			t->setLevel(nullptr, Vector2d(0, 0));
		attack(a, t);
		ASSERT_TRUE(undefended(a));
		frameAll({a});
		EXPECT_EQ(a->getStateType(), k.attackerState);
		EXPECT_EQ(t->getStateType(), k.targetState);
		if (StateWalking* w = a->getStateWalking())
			EXPECT_EQ(w->getFightCharacter(), t);
		EXPECT_TRUE(a->getAfterUndefendedAttackDelay());
		queue()->idle(a);
		queue()->idle(t);
		queue()->processMessages();
	}
}

TEST_F(UndefendedAttackTest, TheAttackEndsWhenTheTargetOrTheWeaponsAreGone)
{
	lungePairings();
	CharacterElement* a = fencer(0, 0);
	CharacterElement* v = victim(60, 0);
	attack(a, v);
	frameAll({a, v});
	ASSERT_TRUE(undefended(a)->stillInAttackAnimation());
	// The target leaves play: the running lunge finishes, then the attacker stands idle.
	v->releaseStateAndFaceReferences();
	EXPECT_EQ(undefended(a)->getTarget(), nullptr);
	EXPECT_EQ(undefended(a)->getDebugInfo(), str("UndefendedAttack - target: none"));
	int frames = 0;
	while (undefended(a) && frames < 50) {
		frameAll({a});
		++frames;
	}
	EXPECT_EQ(frames, 12);
	EXPECT_EQ(a->getStateType(), kStateIdle);

	// An attacker without any weapon goes idle at once.
	CharacterElement* unarmed = stand(0, 300);
	attack(unarmed, victim(60, 300));
	ASSERT_TRUE(undefended(unarmed));
	frameAll({unarmed});
	EXPECT_EQ(unarmed->getStateType(), kStateIdle);

	// A dead attacker is not given the attack.
	CharacterElement* dead = fencer(0, 600);
	queue()->die(dead);
	queue()->processMessages();
	attack(dead, victim(60, 600));
	EXPECT_EQ(dead->getStateType(), kStateDead);
}

} // namespace
