// The attack/defend pairings read from their file, the random draw of a pair, and the timed
// events of an exchange: animations with the combat move time, and the result that turns the
// gathered virtual damage into hit points.
#include "fighting_testutil.h"

#include "game/characters/attackdefendanimation.h"
#include "game/characters/characterpieceanimtypes.h"
#include "game/characters/combatengine.h"
#include "game/characters/combatevent.h"
#include "game/objects/soundeffect.h"
#include "game/objects/soundeffectsystem.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "support/logexpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>
#include <string>

namespace {

using fighttest::FightTest;

int animType(char const* name)
{
	return CharacterPieceAnimTypes::instance()->getAnimTypeFromString(name);
}

// Rows as a maker of the file writes them, including the faults a hand-made file has.
std::string const kPairings = R"(<attackdefendanimations>
  <attackdefendanimation type="extend" attackfacing="left" defendfacing="right"
      attackdelay="0.05" defenddelay="0.1" sounddelay="0.2" resultdelay="0.3"
      soundeffect="nosuchsound">
    <attackanimation>
      <a animtype="fight_extend_c_left" flipx="false"/>
      <a animtype="fight_extend_l_left" flipx="false"/>
    </attackanimation>
    <attackanimation>
      <a animtype="fight_extend_r_left" flipx="true"/>
    </attackanimation>
    <defendanimation>
      <d animtype="fight_parry_a_left" flipx="true"/>
      <d animtype="fight_parry_b_left" flipx="true"/>
      <d animtype="fight_parry_c_left" flipx="false"/>
    </defendanimation>
    <ignored/>
  </attackdefendanimation>
  <attackdefendanimation type="lunge_hit" attackfacing="down" defendfacing="up" resultdelay="0.1">
    <attackanimation><a animtype="fight_lunge_c_down"/></attackanimation>
    <defendanimation><d animtype="fight_parry_c_up" flipx="false"/></defendanimation>
  </attackdefendanimation>
  <attackdefendanimation type="lunge_hit" attackfacing="down" defendfacing="up" resultdelay="0.4">
    <attackanimation><a animtype="fight_lunge_c_down" flipx="false"/></attackanimation>
    <defendanimation><d animtype="no_such_animation" flipx="false"/></defendanimation>
  </attackdefendanimation>
  <attackdefendanimation type="lunge_miss" attackfacing="up" defendfacing="down">
    <defendanimation><d animtype="fight_parry_c_down" flipx="false"/></defendanimation>
  </attackdefendanimation>
  <attackdefendanimation type="lunge_miss" attackfacing="left" defendfacing="right">
    <attackanimation>
      <a animtype="fight_lunge_c_left" flipx="false"/>
      <a animtype="fight_lunge_l_left" flipx="false"/>
    </attackanimation>
    <defendanimation><d animtype="fight_parry_c_right" flipx="false"/></defendanimation>
  </attackdefendanimation>
  <attackdefendanimation type="lunge_miss" attackfacing="left" defendfacing="right" resultdelay="9">
    <attackanimation/>
    <defendanimation/>
  </attackdefendanimation>
  <attackdefendanimation type="swing" attackfacing="left" defendfacing="right">
    <attackanimation><a animtype="fight_lunge_c_left" flipx="false"/></attackanimation>
    <defendanimation><d animtype="fight_parry_c_right" flipx="false"/></defendanimation>
  </attackdefendanimation>
  <somethingelse type="extend" attackfacing="up" defendfacing="down"/>
</attackdefendanimations>
)";

TEST_F(FightTest, KeywordsOfThePairingFile)
{
	char const* facings[] = {"right", "right_down", "down", "left_down", "left", "left_up", "up",
		"right_up"};
	for (int i = 0; i < 8; ++i)
		EXPECT_EQ(CombatEngine::facingStringToNum(facings[i]), i) << facings[i];
	for (char const* other : {"", "Right", "down_left", "upp"})
		EXPECT_EQ(CombatEngine::facingStringToNum(other), -1) << other;
	EXPECT_EQ(CombatEngine::exchangeTypeStringToNum("lunge_miss"), 0);
	EXPECT_EQ(CombatEngine::exchangeTypeStringToNum("lunge_hit"), 1);
	EXPECT_EQ(CombatEngine::exchangeTypeStringToNum("extend"), 2);
	EXPECT_EQ(CombatEngine::exchangeTypeStringToNum("swing"), -1);
}

TEST_F(FightTest, PairingsAreReadIntoTheirCells)
{
	// The three refused rows are told in the file's one line.
	TExpectLogErrors refused("Attack and defence animations: attackdefendanimations.xml: row 4 "
		"(lunge_miss up down) has no attack animation or fewer defend than attack animations: "
		"not used (and 2 more faults in the file)", 1);
	file(CombatEngine::kAttackDefendFile, kPairings);
	CombatEngine* engine = CombatEngine::instance();

	// Several attack lists append; the sound name is unknown, so the exchange is silent.
	AttackDefendAnimation* extend = engine->getAttackDefendAnimation(2, 4, 0);
	ASSERT_NE(extend, nullptr);
	ASSERT_EQ(extend->attackAnimations.size(), 3u);
	ASSERT_EQ(extend->defendAnimations.size(), 3u);
	EXPECT_EQ(extend->attackAnimations[2]->animType, animType("fight_extend_r_left"));
	EXPECT_TRUE(extend->attackAnimations[2]->flipX);
	EXPECT_DOUBLE_EQ(extend->attackDelay, 0.05);
	EXPECT_DOUBLE_EQ(extend->defendDelay, 0.1);
	EXPECT_DOUBLE_EQ(extend->soundDelay, 0.2);
	EXPECT_DOUBLE_EQ(extend->resultDelay, 0.3);
	EXPECT_EQ(extend->soundEffect, nullptr);

	// The second row for the same keys is the one used; an unknown name gives -1.
	AttackDefendAnimation* hit = engine->getAttackDefendAnimation(1, 2, 6);
	ASSERT_NE(hit, nullptr);
	EXPECT_DOUBLE_EQ(hit->resultDelay, 0.4);
	EXPECT_EQ(hit->defendAnimations[0]->animType, -1);

	// Rows a pair cannot be drawn from are refused: the earlier good row stays.
	EXPECT_EQ(engine->getAttackDefendAnimation(0, 6, 2), nullptr);
	EXPECT_EQ(engine->getAttackDefendAnimation(0, 4, 0), nullptr);
	// Nothing elsewhere: the unknown type and the element of another name fill no cell.
	int filled = 0;
	for (int t = 0; t < 3; ++t)
		for (int a = 0; a < 8; ++a)
			for (int d = 0; d < 8; ++d)
				filled += engine->getAttackDefendAnimation(t, a, d) != nullptr;
	EXPECT_EQ(filled, 2);
	EXPECT_EQ(engine->getAttackDefendAnimation(-1, 4, 0), nullptr);
	EXPECT_EQ(engine->getAttackDefendAnimation(0, 8, 0), nullptr);
}

TEST_F(FightTest, AChoiceMissingAnAttributePlaysNothing)
{
	file(CombatEngine::kAttackDefendFile, R"(<x>
  <attackdefendanimation type="extend" attackfacing="up" defendfacing="down">
    <attackanimation><a animtype="fight_extend_c_up"/><a flipx="true"/></attackanimation>
    <defendanimation><d animtype="fight_parry_a_down" flipx="true"/><d/></defendanimation>
  </attackdefendanimation></x>)");
	AttackDefendAnimation* p = CombatEngine::instance()->getAttackDefendAnimation(2, 6, 2);
	ASSERT_NE(p, nullptr);
	for (auto const& e : p->attackAnimations) {
		EXPECT_EQ(e->animType, -1);
		EXPECT_FALSE(e->flipX);
	}
	EXPECT_EQ(p->defendAnimations[0]->animType, animType("fight_parry_a_down"));
	EXPECT_EQ(p->defendAnimations[1]->animType, -1);
}

TEST_F(FightTest, ADrawnAttackAlwaysGoesWithTheDefenceAtItsPosition)
{
	TExpectLogErrors refused("attackdefendanimations.xml: row 4", 1);
	file(CombatEngine::kAttackDefendFile, kPairings);
	AttackDefendAnimation* p = CombatEngine::instance()->getAttackDefendAnimation(2, 4, 0);
	ASSERT_NE(p, nullptr);
	OvGUI::Random::instance()->seed(37);
	std::set<int> seen;
	for (int i = 0; i < 200; ++i) {
		int attack = 0, defend = 0;
		bool attackFlip = false, defendFlip = false;
		double attackDelay = 0, defendDelay = 0, soundDelay = 0, resultDelay = 0;
		SoundEffect* sound = nullptr;
		p->getAttackDefend(attack, attackFlip, attackDelay, defend, defendFlip, defendDelay, sound,
			soundDelay, resultDelay);
		int k = -1;
		for (size_t j = 0; j < p->attackAnimations.size(); ++j)
			if (p->attackAnimations[j]->animType == attack)
				k = int(j);
		ASSERT_GE(k, 0);
		EXPECT_EQ(defend, p->defendAnimations[size_t(k)]->animType);
		EXPECT_EQ(attackFlip, p->attackAnimations[size_t(k)]->flipX);
		EXPECT_EQ(defendFlip, p->defendAnimations[size_t(k)]->flipX);
		EXPECT_DOUBLE_EQ(resultDelay, 0.3);
		seen.insert(k);
	}
	EXPECT_EQ(seen.size(), 3u);
}

// A session reads the pairings at its start; the lapse countdown is still drawn at the
// engine's first use, so a seeded run draws the same numbers whenever the file was read.
TEST_F(FightTest, ReadingThePairingsEarlyTakesNothingFromTheRandomSource)
{
	TExpectLogErrors refused("attackdefendanimations.xml: row 4", 2);
	file(CombatEngine::kAttackDefendFile, kPairings);
	CombatEngine::deleteInstance();
	OvGUI::Random::instance()->seed(23);
	double const drawnAtFirstUse = CombatEngine::instance()->getTimeUntilConcentrationLapse();
	CombatEngine::deleteInstance();

	OvGUI::Random::instance()->seed(23);
	CombatEngine::readDefinitions();
	ASSERT_NE(CombatEngine::getInstanceIfAny(), nullptr);
	EXPECT_NE(CombatEngine::getInstanceIfAny()->getAttackDefendAnimation(2, 4, 0), nullptr)
		<< "the pairings are read";
	EXPECT_EQ(CombatEngine::instance()->getTimeUntilConcentrationLapse(), drawnAtFirstUse);
}

// A hand-made pairing that could not have been read never indexes past its lists.
TEST(AttackDefendAnimationDraw, AnEmptyPairingGivesNoAnimations)
{
	AttackDefendAnimation p;
	p.resultDelay = 0.5;
	int attack = 7, defend = 7;
	bool attackFlip = true, defendFlip = true;
	double attackDelay = 1, defendDelay = 1, soundDelay = 1, resultDelay = 0;
	SoundEffect* sound = nullptr;
	p.getAttackDefend(attack, attackFlip, attackDelay, defend, defendFlip, defendDelay, sound,
		soundDelay, resultDelay);
	EXPECT_EQ(attack, -1);
	EXPECT_EQ(defend, -1);
	EXPECT_DOUBLE_EQ(resultDelay, 0.5);
}

// The result of a hit: due at once it lands in the same update; with a delay it lands in
// the first frame in which the delay has run out, and only then.
TEST_F(FightTest, AResultEventTurnsVirtualDamageIntoHitPointsWhenDue)
{
	struct Case {
		double delay;
		int framesUntilHit; // frames of 40 ms; 1 = the first update
	};
	for (Case const c : {Case{0.0, 1}, Case{-0.2, 1}, Case{0.1, 3}, Case{0.25, 7}}) {
		SCOPED_TRACE(c.delay);
		CharacterElement* attacker = fencer(500, 500);
		CharacterElement* victim = fencer(600, 500);
		victim->setMaxHitPoints(100);
		victim->setHitPoints(100);
		victim->addVirtualDamage(7.2);
		CombatEventResult event(c.delay, attacker, victim);
		EXPECT_TRUE(event.containsCharacter(attacker));
		EXPECT_TRUE(event.containsCharacter(victim));
		int frames = 0;
		while (victim->getHitPoints() == 100 && frames < 10) {
			frame(40);
			event.update();
			++frames;
		}
		EXPECT_EQ(frames, c.framesUntilHit);
		EXPECT_TRUE(event.isDone());
		EXPECT_EQ(victim->getHitPoints(), 92);
		EXPECT_EQ(victim->getVirtualDamage(), 0);
	}
}

// An animation event gives a fighter the exchange's move time whether it plays an
// animation or (-1) holds en garde; a character that does not fight only animates.
TEST_F(FightTest, AnAnimationEventSetsTheCombatMoveTime)
{
	CharacterElement* o = fencer(500, 500);
	CharacterElement* x = fencer(700, 700);
	CharacterElement* bystander = fencer(900, 900);
	fightEachOther(x, o, 0);
	for (int type : {-1, animType("fight_lunge_c_left")}) {
		SCOPED_TRACE(type);
		fighting(x)->setCombatMoveTime(0);
		CombatEventAnimation event(0.06, x, type, true, 0.69);
		EXPECT_TRUE(event.containsCharacter(x));
		EXPECT_FALSE(event.containsCharacter(o));
		frame(40);
		event.update();
		EXPECT_FALSE(fighting(x)->isDoingCombatMove());
		frame(40);
		event.update();
		EXPECT_DOUBLE_EQ(fighting(x)->getCombatMoveTime(), 0.69);
		CombatEventAnimation other(0, bystander, type, false, 0.69);
		frame(10);
		other.update();
		EXPECT_TRUE(other.isDone());
	}
}

} // namespace

// The session parts a clash reaches: the camera and the level it shows, in a game window
// assembled without init.
namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowTestAccessFor<TestFileTag> {
	static void show(GameWindow& g, Level* active)
	{
		g.camera = std::make_unique<Camera>(&g);
		g.activeLevel = active;
	}
	static void stop(GameWindow& g)
	{
		g.camera.reset();
		g.activeLevel = nullptr;
	}
};
using GameWindowTestAccess = GameWindowTestAccessFor<TestFileTag>;

namespace {

// The clash is heard with the camera's distance (full within 50, nothing from 600 on) and
// only in the level the camera shows.
TEST_F(FightTest, TheClashIsHeardOnlyNearTheCameraInItsLevel)
{
	auto cellar = level();
	GameWindow game;
	GameWindowTestAccess::show(game, town.get());
	game.getCamera()->setCameraTo(0, 0);
	std::vector<float> heard;
	SoundEffectSystem::setPlayListener(
		[&](str const&, int, float volume, float) { heard.push_back(volume); });
	struct Case {
		char const* what;
		double x;
		Level* level;
		int plays;
		float volume;
	};
	Case const cases[] = {
		{"beside the camera", 30, town.get(), 1, 1.0f},
		{"300 away", 300, town.get(), 1, 1.0f - 250.0f / 550.0f},
		{"600 away", 600, town.get(), 0, 0},
		{"in another level", 0, cellar.get(), 0, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		heard.clear();
		// A fresh effect each time: a sample still playing would only yield to a louder one.
		SoundEffect clash("swordclash");
		{
			TExpectLogErrors missing("No valid sound file found", TExpectLogErrors::kAnyNumber);
			clash.addSample("swordclash", 1.0f);
		}
		CombatEventSound event(0.0, &game, &clash, c.level, OvGUI::Vector2d(c.x, 0));
		EXPECT_FALSE(event.containsCharacter(nullptr));
		frame(10);
		{
			TExpectLogErrors missing("No valid sound file found", TExpectLogErrors::kAnyNumber);
			event.update();
		}
		ASSERT_EQ(int(heard.size()), c.plays);
		if (c.plays)
			EXPECT_NEAR(heard[0], c.volume, 1e-5);
	}
	SoundEffectSystem::setPlayListener({});
	GameWindowTestAccess::stop(game);
}

} // namespace
