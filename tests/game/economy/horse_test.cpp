// A horse: its pieces and colours, mounting and dismounting, the depth keys of its two halves
// and the order in which the halves, the rider and a character between them are drawn, its
// AI over a stub pathfinder (walks, the walk area, the 10-second cap, flight from fights,
// waiting to be mounted), hoof steps, the rear-half proxy's life, and a horse in a level
// mounted and ridden.
#include "horse_testutil.h"

#include "game/characters/combatengine.h"
#include "game/characters/statemessages.h"
#include "game/levels/layer.h"
#include "toolkit/files/utils.h"

#include <algorithm>
#include <cmath>

namespace {

using horsetest::HorseTest;
using horsetest::StubPathfinder;
using OvGUI::Vector2d;

std::vector<std::string> pieceNames(HorseElement* h)
{
	std::vector<std::string> out;
	for (CharacterPiece* p : h->getPieces())
		out.push_back(h->getPieceName(p).c_str());
	return out;
}

std::vector<float> colourOf(HorseElement* h, char const* name)
{
	for (CharacterPiece* p : h->getPieces())
		if (h->getPieceName(p) == str(name)) {
			float r, g, b, a;
			p->getColour(r, g, b, a);
			return {r, g, b, a};
		}
	return {};
}

using Names = std::vector<std::string>;
using Colour = std::vector<float>;

TEST_F(HorseTest, PiecesComeAndGoWithTheTackAndTakeTheirGroupsColours)
{
	HorseElement* h = horse();
	EXPECT_EQ(pieceNames(h), (Names{"horse_body_back", "horse_body_front", "horse_leg_back",
	                              "horse_leg_front", "horse_tail"}));
	for (CharacterPiece* p : h->getPieces())
		EXPECT_NE(p->getCharacterPieceDef(), nullptr);

	// Colours set before their pieces exist apply when the pieces come.
	h->setBodyColour(0.5f, 0.4f, 0.3f, 1);
	h->setHairColour(0.1f, 0.1f, 0.1f, 0.9f);
	h->setTrappingsColour(0.6f, 0.2f, 0.2f, 0.8f);
	EXPECT_EQ(colourOf(h, "horse_leg_front"), (Colour{0.5f, 0.4f, 0.3f, 1}));
	EXPECT_EQ(colourOf(h, "horse_tail"), (Colour{0.1f, 0.1f, 0.1f, 0.9f})) << "hair, not body";
	h->setBodyColour(0.7f, 0.7f, 0.7f, 1);
	EXPECT_EQ(colourOf(h, "horse_tail"), (Colour{0.1f, 0.1f, 0.1f, 0.9f}));

	struct Step {
		char const* what;
		void (HorseElement::*set)(bool);
		bool on;
		Names added;
	};
	Step const steps[] = {
		{"saddle on", &HorseElement::setHasSaddle, true, {"saddle", "stirup"}},
		{"saddle on again", &HorseElement::setHasSaddle, true, {"saddle", "stirup"}},
		{"bridle on", &HorseElement::setHasBridle, true, {"saddle", "stirup", "bridle"}},
		{"mane on", &HorseElement::setHasMane, true, {"saddle", "stirup", "bridle", "horse_mane"}},
		{"saddle off", &HorseElement::setHasSaddle, false, {"bridle", "horse_mane"}},
		{"saddle off again", &HorseElement::setHasSaddle, false, {"bridle", "horse_mane"}},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.what);
		(h->*s.set)(s.on);
		Names want = {"horse_body_back", "horse_body_front", "horse_leg_back", "horse_leg_front",
			"horse_tail"};
		want.insert(want.end(), s.added.begin(), s.added.end());
		EXPECT_EQ(pieceNames(h), want);
	}
	EXPECT_EQ(colourOf(h, "bridle"), (Colour{0.6f, 0.2f, 0.2f, 0.8f}));
	EXPECT_EQ(colourOf(h, "horse_mane"), (Colour{0.1f, 0.1f, 0.1f, 0.9f}));
	h->setHasSaddle(true);
	EXPECT_EQ(colourOf(h, "stirup"), (Colour{0.6f, 0.2f, 0.2f, 0.8f}));

	// A piece whose definition is missing is still a piece of its own name.
	CharacterPieceDefs::deleteInstance();
	file("characterpiecedefs.xml", "<characterpiecedefs/>");
	HorseElement* bare = horse();
	bare->setHasSaddle(true);
	bare->setTrappingsColour(0, 0, 1, 1);
	EXPECT_EQ(colourOf(bare, "horse_body_back"), (Colour{1, 1, 1, 1}));
	bare->setHasSaddle(false);
	EXPECT_EQ(pieceNames(bare).size(), 5u);
	EXPECT_EQ(pieceNames(bare).front(), "horse_body_back");
}

TEST_F(HorseTest, MountingAndDismountingRefuseWhoCannotRide)
{
	HorseElement* h = horse(Vector2d(100, 100));
	h->setHasSaddle(true);
	h->setSaddleColour(0.3f, 0.2f, 0.1f, 0.7f);
	CharacterElement* player = body(Vector2d(140, 100), true);
	CharacterElement* rider = body(Vector2d(60, 100));
	auto elsewhere = level();
	CharacterElement* away = body(Vector2d(100, 100));
	away->setLevel(elsewhere.get(), Vector2d(100, 100));

	EXPECT_FALSE(h->addDriver(nullptr));
	EXPECT_FALSE(h->addDriver(away)) << "in another level";
	EXPECT_FALSE(h->hasDriver());
	EXPECT_EQ(away->getDrivingVehicle(), nullptr);
	EXPECT_TRUE(plays.empty());

	rider->setWoman(true);
	ASSERT_TRUE(h->addDriver(rider));
	EXPECT_EQ(rider->getDrivingVehicle(), h);
	EXPECT_EQ(rider->getPos().x, 100) << "onto the horse";
	EXPECT_EQ(colourOf(h, "stirup"), (Colour{0.3f, 0.2f, 0.1f, 0}));
	EXPECT_TRUE(plays.empty()) << "only the player's horse neighs";
	EXPECT_FALSE(h->addDriver(player)) << "a second rider";
	EXPECT_FALSE(h->removeDriver(player)) << "not the driver";
	EXPECT_FALSE(h->removeDriver(nullptr));
	EXPECT_FALSE(h->addPassenger(player));
	EXPECT_TRUE(h->isDrawnElsewhere() && h->isUpdatedElsewhere());
	EXPECT_EQ(h->getIntersectionPolys(), nullptr) << "the rider collides with its shape";
	ASSERT_TRUE(h->removeDriver(rider));
	EXPECT_EQ(colourOf(h, "stirup"), (Colour{0.3f, 0.2f, 0.1f, 0.7f}));
	EXPECT_EQ(rider->getDrivingVehicle(), nullptr);

	// The player neighs on, and is heard getting off; a man's stirrup stays.
	ASSERT_TRUE(h->addDriver(player));
	EXPECT_EQ(colourOf(h, "stirup"), (Colour{0.3f, 0.2f, 0.1f, 0.7f}));
	ASSERT_EQ(plays.size(), 1u);
	EXPECT_EQ(plays[0].effect, "neigh");
	EXPECT_FLOAT_EQ(plays[0].volume, 0.5f);

	// Mounting another horse first gets off this one.
	HorseElement* other = horse(Vector2d(300, 100));
	ASSERT_TRUE(other->addDriver(player));
	EXPECT_FALSE(h->hasDriver());
	EXPECT_EQ(player->getDrivingVehicle(), other);
	ASSERT_EQ(plays.size(), 3u);
	EXPECT_EQ(plays[1].effect, "dismount");
	EXPECT_FLOAT_EQ(plays[1].volume, 0.25f);
	EXPECT_EQ(plays[2].effect, "neigh");

	// A ridden horse takes no orders; the player's own horse is highlightable only unridden.
	player->setOwnedHorse(other);
	EXPECT_FALSE(other->isHighlightable());
	other->goToPoint(500, 500);
	EXPECT_FALSE(other->isMoving());
	EXPECT_STREQ(other->getMouseOverText().c_str(), "Ride");
	other->removeDriver(player);
	EXPECT_TRUE(other->isHighlightable());
	EXPECT_FALSE(h->isHighlightable()) << "at no dealer, not the player's";
	h->setDealerNum(1);
	EXPECT_TRUE(h->isHighlightable());
	h->setQuality(4);
	// At the player's honour.
	int const price = HorseElement::horseQualityToBuyPrice(player->getHonour(), 4);
	EXPECT_EQ(h->getBuyPrice(), price);
	EXPECT_NE(price, HorseElement::horseQualityToBuyPrice(1, 4));
	EXPECT_EQ(std::string(h->getMouseOverText().c_str()),
		"Buy a splendid horse for " + std::string(OvGUI::intToCommaString(price).c_str()));
	away->setLevel(town.get(), Vector2d(0, 0));
}

TEST_F(HorseTest, DepthKeysOfTheTwoHalvesFollowTheFacing)
{
	HorseElement* h = horse(Vector2d(100, 500));
	HorseElementBehind* rear = h->getBehind();
	ASSERT_NE(rear, nullptr);
	struct Case {
		int facing;
		double rear, front;
		int riderPriority;
	};
	Case const cases[] = {
		{0, 500, 505, 1400}, {1, 497, 513, 1300}, {2, 500, 510, 1200}, {3, 497, 513, 1300},
		{4, 500, 505, 1400}, {5, 495, 512, 1400}, {6, 500, 510, 1300}, {7, 495, 512, 1400},
		{9, 500, 500, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.facing);
		h->setFacingDirection(c.facing);
		EXPECT_EQ(rear->getDrawPointY(), c.rear);
		EXPECT_EQ(h->getDrawPointY(), c.front);
		EXPECT_EQ(HorseElement::getRiderPriority(c.facing), c.riderPriority);
	}
	// The rider takes the front key; the proxy stands where the horse does, in its layer.
	CharacterElement* rider = body(Vector2d(100, 500));
	h->setFacingDirection(3);
	ASSERT_TRUE(h->addDriver(rider));
	EXPECT_EQ(rider->getDrawPointY(), 513);
	rider->setPos(Vector2d(150, 520));
	EXPECT_EQ(h->getPos().x, 150);
	EXPECT_EQ(rear->getPos().y, 520);
	EXPECT_EQ(rear->getLevel(), town.get());
	EXPECT_EQ(rear->getElementType(), 15);
	EXPECT_EQ(rear->getIntersectionType(), 0);
	EXPECT_EQ(rear->getIntersectionPolys(), nullptr);
	EXPECT_FALSE(rear->isDrawnElsewhere()) << "drawn by the level under the rider";
	EXPECT_EQ(rear->getExtentY1(), h->getExtentY1());
	h->removeDriver(rider);
}

TEST_F(HorseTest, TheRiderIsDrawnAmongTheFrontPiecesAtItsPriority)
{
	HorseElement* h = horse(Vector2d(200, 300));
	h->setHasSaddle(true);
	h->setHasBridle(true);
	h->setHasMane(true);
	CharacterElement* rider = body(Vector2d(200, 300));
	ASSERT_TRUE(h->addDriver(rider));
	struct Case {
		int facing;
		Names order;
	};
	Names const rear = {"horse_body_back", "horse_leg_back", "horse_tail"};
	Case const cases[] = {
		// Down (1200): before the first front piece of 1200 or more.
		{2, {"shadow_up", "horse_body_back", "horse_leg_back", "horse_tail", "horse_body_front",
		        "saddle", "torso", "head", "arm", "horse_leg_front", "horse_mane", "bridle",
		        "stirup"}},
		// Left (1400) and right, mirrored.
		{4, {"shadow_left", "horse_body_back", "horse_leg_back", "horse_tail", "horse_body_front",
		        "saddle", "horse_leg_front", "horse_mane", "torso", "head", "arm", "bridle",
		        "stirup"}},
		{1, {"shadow_left_up", "horse_body_back", "horse_leg_back", "horse_tail",
		        "horse_body_front", "saddle", "horse_leg_front", "torso", "head", "arm",
		        "horse_mane", "bridle", "stirup"}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.facing);
		h->setFacingDirection(c.facing);
		rider->setFacingDirection(c.facing);
		h->playStandAnimation(1.0);
		recording->rec->Clear();
		Layer* layer = town->getElementEngine()->getLayer(6);
		layer->draw(-10000, -10000, 10000, 10000);
		EXPECT_EQ(drawn(), c.order);
	}
	// Mirrored for the right-hand facings.
	h->setFacingDirection(0);
	h->playStandAnimation(1.0);
	EXPECT_TRUE(h->getPieces()[0]->getFlipX());

	// Without tack the pieces all lie under the left-facing rider: it comes last.
	h->removeDriver(rider);
	h->setHasSaddle(false);
	h->setHasBridle(false);
	h->setHasMane(false);
	ASSERT_TRUE(h->addDriver(rider));
	h->setFacingDirection(4);
	h->playStandAnimation(1.0);
	recording->rec->Clear();
	h->drawInfrontPieces(game.get());
	EXPECT_EQ(drawn(), (Names{"horse_body_front", "horse_leg_front", "torso", "head", "arm"}));
	h->removeDriver(rider);
}

TEST_F(HorseTest, ACharacterBetweenTheKeysIsDrawnBetweenTheHalves)
{
	// Facing down-right at y 500: rear key 497, front 513.
	HorseElement* h = horse(Vector2d(300, 500));
	h->setFacingDirection(1);
	h->playStandAnimation(1.0);
	// A character's key is its y plus its shape's lowest point (about 8.7): 505.7 here.
	CharacterElement* between = body(Vector2d(330, 497));
	between->ensureVisibleCharacterPieces();
	CharacterElement* behindIt = body(Vector2d(270, 480));
	behindIt->ensureVisibleCharacterPieces();
	ASSERT_GT(between->getDrawPointY(), 497);
	ASSERT_LT(between->getDrawPointY(), 513);
	recording->rec->Clear();
	town->getElementEngine()->getLayer(6)->draw(-10000, -10000, 10000, 10000);
	EXPECT_EQ(drawn(), (Names{"character_shadow", "torso", "head", "arm", "shadow_left_up",
		                   "horse_body_back", "horse_leg_back", "horse_tail", "character_shadow",
		                   "torso", "head", "arm", "horse_body_front", "horse_leg_front"}));

	// The player's target: its seven reticle icons lie between the shadow and the body.
	GameWindowTestAccess::aimAt(*game, nullptr, h);
	recording->rec->Clear();
	h->getBehind()->draw(game.get());
	Names const got = drawn();
	ASSERT_EQ(got.size(), 11u);
	EXPECT_EQ(got.front(), "shadow_left_up");
	EXPECT_EQ(std::count(got.begin() + 1, got.begin() + 8, "target"), 7);
	EXPECT_EQ(got.back(), "horse_tail");
}

} // namespace
