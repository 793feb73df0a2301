// Sitting: a character held on its chair, out of the collision pass, standing up at the
// chair's access point when near it, talked to from that point, and getting up to fight
// only when armed, not the player, and an enemy has a free slot.
#include "fighting_testutil.h"

#include "game/characters/characterpieceanimtypes.h"
#include "game/characters/statesitting.h"
#include "game/objects/chairelement.h"
#include "game/objects/chairtype.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using fighttest::FightTest;
using OvGUI::Vector2d;
using walktest::TestVehicle;

class SittingTest : public FightTest {
protected:
	void SetUp() override
	{
		FightTest::SetUp();
		file("chairtype.xml", R"(<chairtype name="bench" sitdirection="right"
			accesspointx="40" accesspointy="20" sitpositionx="0" sitpositiony="-10"/>)");
		OvGUI::XmlDocument doc("chairtype.xml", false);
		ASSERT_TRUE(doc.isLoadOkay());
		OvGUI::XmlElement root = doc.getRoot();
		type.readXML(root);
	}
	void TearDown() override
	{
		chairs.clear();
		FightTest::TearDown();
	}

	// A bench at (x, y) of the level: the sitter is held at (x, y - 10), facing right, and
	// gets on and off at (x + 40, y + 20).
	ChairElement* bench(double x, double y, Level* in)
	{
		chairs.push_back(std::make_unique<ChairElement>(&type, nullptr));
		ChairElement* c = chairs.back().get();
		c->setPos(Vector2d(x, y));
		c->setLevel(in);
		return c;
	}
	static void sit(CharacterElement* c, ChairElement* chair)
	{
		queue()->sit(c, chair);
		queue()->processMessages();
	}

	ChairType type;
	std::vector<std::unique_ptr<ChairElement>> chairs;
};

TEST_F(SittingTest, TheSitterIsHeldOnItsChairAndLeavesItsHorse)
{
	ChairElement* chair = bench(300, 200, town.get());
	CharacterElement* c = stand(340, 220);
	TestVehicle horse;
	horse.addDriver(c);

	sit(c, chair);
	ASSERT_TRUE(c->getStateSitting());
	EXPECT_EQ(c->getStateSitting()->getChair(), chair);
	// Put down just below the chair until the first frame holds it on the seat.
	EXPECT_EQ(c->getPos(), Vector2d(300, 228));
	EXPECT_EQ(c->getAnimMode(), 3);

	for (int i = 0; i < 3; ++i) {
		c->setEffectiveVel(Vector2d(30, 0));
		c->setPos(Vector2d(320 + i, 240)); // a push from the collision pass, say
		step(40, {c});
		EXPECT_EQ(c->getPos(), Vector2d(300, 190));
		EXPECT_EQ(c->getEffectiveVel(), Vector2d(0, 0));
		EXPECT_EQ(c->getCurrentAnimType(), CharacterPieceAnimTypes::kSitLeft);
		EXPECT_EQ(c->getDrivingVehicle(), nullptr);
		EXPECT_EQ(horse.driver, nullptr);
	}
	EXPECT_EQ(c->getStateType(), kStateSitting);

	// Without a chair nothing is pinned: the sitter stays where it was put.
	CharacterElement* chairless = stand(500, 500);
	sit(chairless, nullptr);
	ASSERT_TRUE(chairless->getStateSitting());
	chairless->setPos(Vector2d(510, 505));
	step(40, {chairless});
	EXPECT_EQ(chairless->getPos(), Vector2d(510, 505));
}

TEST_F(SittingTest, ASitterIsDrawnJustInFrontOfItsChair)
{
	// The chair draws at its own y (it has no tile); the seat holds the sitter 10 above it,
	// so ordering by the sitter's feet would put it behind the chair.
	ChairElement* chair = bench(300, 200, town.get());
	CharacterElement* c = stand(340, 220);
	double const feet = c->getDrawPointY() - c->getPos().y;
	sit(c, chair);
	step(40, {c});
	ASSERT_EQ(c->getPos(), Vector2d(300, 190));
	EXPECT_DOUBLE_EQ(c->getDrawPointY(), chair->getDrawPointY() + 1.0);
	EXPECT_GT(c->getDrawPointY(), chair->getDrawPointY());

	// Standing up it is ordered by its feet again.
	idle(c);
	EXPECT_DOUBLE_EQ(c->getDrawPointY(), c->getPos().y + feet);
}

TEST_F(SittingTest, ASitterBlocksNobody)
{
	ChairElement* chair = bench(300, 200, town.get());
	CharacterElement* c = stand(300, 190);
	CharacterElement* walker = stand(0, 0);
	ElementEngine* engine = town->getElementEngine();
	ASSERT_TRUE(engine->intersectsWithAnything(c->getPos(), walker));
	sit(c, chair);
	step(40, {c});
	ASSERT_EQ(c->getPos(), Vector2d(300, 190));
	EXPECT_FALSE(engine->intersectsWithAnything(c->getPos(), walker));
	EXPECT_EQ(c->getIntersectionPolys(), nullptr);
	EXPECT_FALSE(c->getActiveState()->allowOwnerShadow());
	// Standing up it takes its room again.
	idle(c);
	EXPECT_NE(c->getIntersectionPolys(), nullptr);
}

TEST_F(SittingTest, GettingUpLandsOnTheAccessPointOnlyFromNearIt)
{
	auto cellar = level();
	struct Case {
		char const* what;
		Vector2d left; // where the sitter is when it gets up (a script may have moved it)
		bool chairInOtherLevel;
		bool landsOnAccessPoint;
	};
	// The access point is (340, 220).
	Case const cases[] = {
		{"on the seat", Vector2d(300, 190), false, true},
		{"59 from the access point", Vector2d(399, 220), false, true},
		{"60 from it", Vector2d(400, 220), false, false},
		{"far from it", Vector2d(340, 620), false, false},
		{"chair in another level", Vector2d(300, 190), true, false},
	};
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		ChairElement* chair = bench(300, 200, k.chairInOtherLevel ? cellar.get() : town.get());
		CharacterElement* c = stand(0, 0);
		sit(c, chair);
		c->setPos(k.left);
		idle(c);
		EXPECT_EQ(c->getStateType(), kStateIdle);
		EXPECT_EQ(c->getPos(), k.landsOnAccessPoint ? Vector2d(340, 220) : k.left);
	}
}

TEST_F(SittingTest, ASittingPartnerIsTalkedToFromItsChairsAccessPoint)
{
	ChairElement* chair = bench(300, 200, town.get());
	CharacterElement* partner = stand(600, 600);
	CharacterElement* walker = stand(0, 0);
	queue()->talkWalk(walker, partner);
	queue()->processMessages();
	ASSERT_TRUE(walker->getStateWalking());
	EXPECT_EQ(walker->getStateWalking()->getChatAccessPoint(), Vector2d(600, 600));
	sit(partner, chair);
	EXPECT_EQ(walker->getStateWalking()->getChatAccessPoint(), Vector2d(340, 220));
}

TEST_F(SittingTest, OnlyAnArmedCharacterThatLooksForTargetsGetsUpToFight)
{
	struct Case {
		char const* what;
		bool armed;
		bool player;
		bool getsUp;
	};
	Case const cases[] = {
		{"armed", true, false, true},
		{"unarmed", false, false, false},
		{"the player", true, true, false},
	};
	double y = 0;
	for (Case const& k : cases) {
		SCOPED_TRACE(k.what);
		y += 2000; // each case away from the others
		CharacterElement* enemy = fencer(400, y + 400);
		CharacterElement* c = k.armed ? fencer(0, y, k.player) : stand(0, y, k.player);
		c->addEnemyCharacter(enemy);
		enemy->addEnemyCharacter(c);
		sit(c, bench(200, y + 200, town.get()));
		for (int i = 0; i < 125 && c->getStateSitting(); ++i)
			step(40, {c});
		if (!k.getsUp) {
			EXPECT_TRUE(c->getStateSitting());
			continue;
		}
		ASSERT_TRUE(c->getStateWalking());
		EXPECT_TRUE(c->getStateWalking()->isFightWalk());
		EXPECT_EQ(c->getStateWalking()->getFightCharacter(), enemy);
		// Standing up first: the walk starts from the bench's access point.
		EXPECT_EQ(c->getPos(), Vector2d(240, y + 220));
	}
}

TEST_F(SittingTest, AnArmedSitterLooksForATargetEveryTwoSeconds)
{
	CharacterElement* c = fencer(0, 0);
	CharacterElement* enemy = fencer(400, 400);
	c->addEnemyCharacter(enemy);
	enemy->addEnemyCharacter(c);
	// Out of every level the enemy has no slot to offer.
	enemy->setLevel(nullptr, Vector2d(0, 0));
	sit(c, bench(200, 200, town.get()));
	step(40, {c}); // the first look finds nobody
	ASSERT_TRUE(c->getStateSitting());
	enemy->setLevel(town.get(), Vector2d(400, 400));
	// The next look waits out the whole period.
	for (int i = 0; i < 47; ++i) {
		step(40, {c});
		ASSERT_TRUE(c->getStateSitting()) << "after " << (i + 1) * 40 << " ms";
	}
	for (int i = 0; i < 4 && c->getStateSitting(); ++i)
		step(40, {c});
	ASSERT_TRUE(c->getStateWalking());
	EXPECT_EQ(c->getStateWalking()->getFightCharacter(), enemy);
}

} // namespace
