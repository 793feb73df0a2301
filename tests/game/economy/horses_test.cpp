// Horses and the vehicle manager: the quality table and prices, "horses.xml", the dealer
// pen, and the ownership record of the progress XML (golden, round trip, unknown names).
#include "economy_testutil.h"

#include "game/economy/horseelement.h"
#include "game/economy/itemtype.h"
#include "game/economy/vehiclemanager.h"
#include "game/levels/level.h"
#include "support/logexpect.h"
#include "toolkit/files/utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using econtest::EconomyTest;

// Every quality feeds three numbers: value goes up fourfold a step, and speed is 130 times the
// animation multiplier, so that legs and ground keep pace (average: 130 * 1.65 = 214.5). Changing
// one column alone breaks that tie.
TEST_F(EconomyTest, EachQualitySetsValueSpeedAndAnimationPace)
{
	struct Case {
		int quality;
		char const* key;
		int value;
		double speed;
		double mult;
	};
	// The last two rows lie outside 0 to 4, one on each side, and must both fall back to value 0,
	// speed 130 and multiplier 1.
	Case const cases[] = {
		{0, "terrible", 15, 169.0, 1.3},
		{1, "poor", 60, 191.75, 1.475},
		{2, "average", 240, 214.5, 1.65},
		{3, "good", 960, 237.25, 1.825},
		{4, "excellent", 3840, 260.0, 2.0},
		{-1, "No Quality", 0, 130.0, 1.0},
		{7, "No Quality", 0, 130.0, 1.0},
	};
	HorseElement horse(nullptr);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.quality);
		horse.setQuality(c.quality);
		// The number is kept as given, not clamped: 7 reads back as 7 even though its value and
		// speed are the fallback ones.
		EXPECT_EQ(horse.getQuality(), c.quality);
		EXPECT_EQ(horse.getValue(), c.value);
		EXPECT_EQ(horse.getSpeed(), c.speed);
		EXPECT_EQ(horse.getWalkAnimSpeedMult(), c.mult);
		EXPECT_STREQ(horse.getQualityString().c_str(), c.key);
		// Only 0 to 4 can be turned back from their key; "No Quality" stands for both -1 and 7, so
		// it has no single number to return to.
		if (c.quality >= 0 && c.quality <= 4) {
			EXPECT_EQ(HorseElement::qualityStringToType(c.key), c.quality);
		}
	}
	EXPECT_STREQ(HorseElement::qualityTypeToDisplayString(7).c_str(), "No Quality");
	// The lookup is by exact, case-sensitive key, and -1 is the answer for no match.
	EXPECT_EQ(HorseElement::qualityStringToType("Good"), -1);
	EXPECT_EQ(HorseElement::qualityStringToType(""), -1);
}

TEST_F(EconomyTest, ANewHorseIsAnAverageHorseFacingLeftAtNoDealer)
{
	HorseElement horse(nullptr);
	EXPECT_EQ(horse.getQuality(), 2);
	EXPECT_EQ(horse.getFacingDirection(), 4);
	EXPECT_EQ(horse.getDealerNum(), -1);
	EXPECT_TRUE(horse.getBuyable());
	EXPECT_TRUE(horse.getSellable());
	EXPECT_FALSE(horse.getHasSaddle() || horse.getHasBridle() || horse.getHasMane());
	EXPECT_EQ(horse.getElementType(), 10);
	// Only the driver can dismount, and there is none.
	EXPECT_FALSE(horse.removeDriver(nullptr));
	// A horse takes no passengers; the call reports that by returning false.
	EXPECT_FALSE(horse.addPassenger(nullptr));
	// The fractional x checks that the extents still come out as whole numbers: the left one is
	// 42, which is 58 below 100. The bottom extent lies 27 below y and the marker arrow 72 above
	// it.
	horse.setPos(OvGUI::Vector2d(100.7, 200));
	EXPECT_EQ(horse.getExtentX1(), 42);
	EXPECT_EQ(horse.getExtentY2(), 227);
	EXPECT_EQ(horse.getMarkerArrowPos().y, 128);
}

// The push is split in two: the caller moves by half of it and the other vehicle by the opposite
// half. For (-8, 2) that is (-4, 1) for a, from (100, 100) to (96, 101), and (4, -1) for b, from
// (110, 100) to (114, 99).
TEST_F(EconomyTest, TwoVehiclesGiveWayByHalfEach)
{
	HorseElement a(nullptr);
	HorseElement b(nullptr);
	a.setPos(OvGUI::Vector2d(100, 100));
	b.setPos(OvGUI::Vector2d(110, 100));
	a.doReaction(&b, OvGUI::Vector2d(-8, 2));
	EXPECT_EQ(a.getPos().x, 96);
	EXPECT_EQ(a.getPos().y, 101);
	EXPECT_EQ(b.getPos().x, 114);
	EXPECT_EQ(b.getPos().y, 99);
	// A horse whose movement is locked stays.
	b.setLockMovement(true);
	// The free horse still moves by its own half only, 96 to 92; it does not make up for the half
	// the locked one refuses.
	a.doReaction(&b, OvGUI::Vector2d(-8, 2));
	EXPECT_EQ(b.getPos().x, 114);
	EXPECT_EQ(a.getPos().x, 92);
	// Facing follows a direction in screen terms.
	a.faceDirection(OvGUI::Vector2d(0, 1));
	// Directions count clockwise on the screen in steps of 45 degrees from 0 at the right. With y
	// pointing down, (0, 1) is 2 and (1, -1), up and to the right, is 7.
	EXPECT_EQ(a.getFacingDirection(), 2);
	a.faceDirection(OvGUI::Vector2d(1, -1));
	EXPECT_EQ(a.getFacingDirection(), 7);
}

TEST_F(EconomyTest, HorsePricesFollowTheHonourMarkup)
{
	struct Case {
		int honour;
		int quality;
		int buy;
		int sell;
	};
	// For the value 3840, honour 60 buys at 1.2 and sells at 0.8 times the value, while honour 1
	// gives 1.4 and 0.6. Honour 0 is priced like 1, and a horse worth 0 still costs and brings 1.
	Case const cases[] = {
		{60, 4, 4608, 3072}, {1, 4, 5376, 2304}, {0, 4, 5376, 2304}, {1, -1, 1, 1},
		{30, 0, 20, 10},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.honour << " " << c.quality);
		EXPECT_EQ(HorseElement::horseQualityToBuyPrice(c.honour, c.quality), c.buy);
		// Selling goes through the price rule of ordinary items, fed with the horse's value.
		EXPECT_EQ(ItemType::valueToSellPrice(HorseElement::qualityValue(c.quality), c.honour),
			c.sell);
	}
	// Without a player, a horse is priced at honour 1.
	HorseElement horse(nullptr);
	horse.setQuality(4);
	EXPECT_EQ(horse.getBuyPrice(), 5376);
	EXPECT_EQ(horse.getSellPrice(), 2304);
}

TEST_F(EconomyTest, HorsesAreReadWithTheirDefaults)
{
	// Four records leave two horses: the nameless one is dropped and the two named horse7 become
	// one.
	setHorses(R"(<horses>
  <horse name="plain"/>
  <horse quality="good"/>
  <horse name="horse7" quality="good" mane="true" buyable="false" bodyr="0.5" haira="0.25"
         trappingsg="0"/>
  <horse name="horse7" quality="poor"/>
</horses>)");
	VehicleManager vehicles(nullptr);
	{
		// A horse without a name could never be asked for: it is left out, and said so.
		TExpectLogErrors expected("horses.xml: a horse without a name; skipped", 1);
		vehicles.readXML();
	}
	ASSERT_EQ(vehicles.size(), 2u);
	EXPECT_EQ(vehicles.get(""), nullptr);
	auto* plain = dynamic_cast<HorseElement*>(vehicles.get("plain"));
	ASSERT_NE(plain, nullptr);
	// A record without a quality gives -1, not the average quality a newly constructed horse has.
	// Saddle and bridle differ from the constructor too: here they default to present.
	EXPECT_EQ(plain->getQuality(), -1);
	EXPECT_TRUE(plain->getBuyable() && plain->getSellable());
	EXPECT_FALSE(plain->getHasMane());
	EXPECT_TRUE(plain->getHasSaddle() && plain->getHasBridle());
	for (int i = 0; i < 4; ++i)
		EXPECT_EQ(plain->getBodyColour()[i], 1.0f);
	// The later record of a name replaces the earlier one.
	auto* horse7 = dynamic_cast<HorseElement*>(vehicles.get("horse7"));
	ASSERT_NE(horse7, nullptr);
	EXPECT_EQ(horse7->getQuality(), 1);
	// The replacement is complete: buyable="false" of the earlier record does not carry over into
	// the later one.
	EXPECT_TRUE(horse7->getBuyable());
	EXPECT_EQ(vehicles.get("Horse7"), nullptr);
	EXPECT_FALSE(vehicles.elementExists("horse8"));
	// Asking for unknown names must not add entries, so the count is checked again after the
	// failed lookups.
	EXPECT_EQ(vehicles.size(), 2u);
}

TEST_F(EconomyTest, ADamagedHorsesFileIsLoggedOnceAndGivesNoHorses)
{
	setHorses("horses, but not XML");
	// Stays in scope to the end of the test, so the ownership step below runs under the same
	// expectation of a single error.
	TExpectLogErrors expected("horses.xml", 1);
	VehicleManager vehicles(nullptr);
	vehicles.readXML();
	EXPECT_EQ(vehicles.size(), 0u);
	// With no horses loaded, the names meant for the dealer are absent; the call must cope with
	// that and create none.
	vehicles.startOfGameHorseOwnership();
	EXPECT_EQ(vehicles.size(), 0u);
}

TEST_F(EconomyTest, TrappingsColourSaddleAndBridleAlike)
{
	setHorses(R"(<horses><horse name="h" bodyr="0.5" haira="0.25" trappingsg="0"/></horses>)");
	VehicleManager vehicles(nullptr);
	vehicles.readXML();
	auto* h = dynamic_cast<HorseElement*>(vehicles.get("h"));
	ASSERT_NE(h, nullptr);
	// Components are indexed red, green, blue, alpha: bodyr is 0, trappingsg is 1 and haira is 3.
	// The fractions used are exact in binary, so plain equality holds.
	EXPECT_EQ(h->getBodyColour()[0], 0.5f);
	EXPECT_EQ(h->getHairColour()[3], 0.25f);
	EXPECT_EQ(h->getSaddleColour()[1], 0.0f);
	EXPECT_EQ(h->getBridleColour()[1], 0.0f);
}

TEST_F(EconomyTest, ANewGamePutsFiveHorsesIntoTheDealersPen)
{
	setHorses(R"(<horses><horse name="horse1"/><horse name="horse7"/><horse name="horse8"/>
<horse name="horse9"/><horse name="horse11"/></horses>)");
	VehicleManager vehicles(nullptr);
	vehicles.readXML();
	vehicles.startOfGameHorseOwnership();
	// These horses go to dealer 1 and may walk only inside the pen's rectangle; horse1, checked
	// after the loop, is left alone.
	for (char const* name : {"horse7", "horse8", "horse9", "horse11"}) {
		SCOPED_TRACE(name);
		auto* horse = dynamic_cast<HorseElement*>(vehicles.get(name));
		ASSERT_NE(horse, nullptr);
		EXPECT_EQ(horse->getDealerNum(), 1);
		// The records name no tack, so reading gave these horses saddle and bridle; being without
		// them here is the work of startOfGameHorseOwnership.
		EXPECT_FALSE(horse->getHasSaddle() || horse->getHasBridle());
		double x1, y1, x2, y2;
		horse->getWalkArea(x1, y1, x2, y2);
		EXPECT_TRUE(horse->isWalkAreaLimited());
		EXPECT_EQ(x1, 301);
		EXPECT_EQ(y1, 3860);
		EXPECT_EQ(x2, 730);
		EXPECT_EQ(y2, 3997);
	}
	EXPECT_EQ(dynamic_cast<HorseElement*>(vehicles.get("horse1"))->getDealerNum(), -1);
	// Leaving the dealer undoes all of it together: the number returns to -1, the tack comes back
	// and the walk limit is lifted.
	vehicles.removeHorseDealer(dynamic_cast<HorseElement*>(vehicles.get("horse7")));
	auto* freed = dynamic_cast<HorseElement*>(vehicles.get("horse7"));
	EXPECT_EQ(freed->getDealerNum(), -1);
	EXPECT_TRUE(freed->getHasSaddle() && freed->getHasBridle());
	EXPECT_FALSE(freed->isWalkAreaLimited());
}

// As the progress XML holds it: the horses at a dealer in name order.
constexpr char kOwnershipGolden[] = R"(<vehicleownership
    playerhorse="horse1">
    <horse
        name="horse10"
        dealernum="2">
    </horse>
    <horse
        name="horse7"
        dealernum="1">
    </horse>
</vehicleownership>
)";

// Name order means text order, so horse10 comes before horse7 although the horses are listed the
// other way round. The player's horse has no dealer and appears only as the attribute of the root.
TEST_F(EconomyTest, TheOwnershipRecordIsWrittenAndReadBackExactly)
{
	setHorses(R"(<horses><horse name="horse1"/><horse name="horse7"/><horse name="horse10"/>
</horses>)");
	VehicleManager vehicles(nullptr);
	vehicles.readXML();
	OvGUI::XmlElement in = parsedRoot(kOwnershipGolden);
	vehicles.readHorseOwnershipXML(in);
	EXPECT_STREQ(vehicles.getPlayerHorseName().c_str(), "horse1");
	EXPECT_EQ(dynamic_cast<HorseElement*>(vehicles.get("horse10"))->getDealerNum(), 2);
	EXPECT_EQ(dynamic_cast<HorseElement*>(vehicles.get("horse1"))->getDealerNum(), -1);

	OvGUI::XmlElement out("vehicleownership");
	vehicles.writeHorseOwnershipXML(out);
	// Compared as text, so indentation, attribute order and line ends count as well as the
	// content.
	EXPECT_EQ(savedXml(out), kOwnershipGolden);
}

TEST_F(EconomyTest, OwnershipRecordsOfUnknownHorsesOrWithoutADealerAreSkipped)
{
	setHorses(R"(<horses><horse name="horse7"/><horse name="horse8"/></horses>)");
	VehicleManager vehicles(nullptr);
	vehicles.readXML();
	// Each record fails in its own way: an unknown name, a dealer of -1, no dealer at all, and an
	// empty name under another tag.
	OvGUI::XmlElement in = parsedRoot(R"(<vehicleownership>
  <horse name="ghost" dealernum="1"/>
  <horse name="horse7" dealernum="-1"/>
  <horse name="horse8"/>
  <anything name="" dealernum="1"/>
</vehicleownership>)");
	vehicles.readHorseOwnershipXML(in);
	EXPECT_EQ(vehicles.size(), 2u);
	EXPECT_STREQ(vehicles.getPlayerHorseName().c_str(), "");
	OvGUI::XmlElement out("vehicleownership");
	vehicles.writeHorseOwnershipXML(out);
	// Without a player's horse the attribute is left out altogether, not written empty.
	EXPECT_EQ(savedXml(out), "<vehicleownership>\n</vehicleownership>\n");
}

TEST_F(EconomyTest, AHorseIsFarAtTheHalfScreenPlusTheMargin)
{
	struct Case {
		double dx, dy;
		bool far;
	};
	// The limits are 490 across and 390 down, and reaching one of them on either axis is enough:
	// 490 is far, 489 is not. The sign of the offset does not matter.
	Case const cases[] = {{489, 389, false}, {490, 0, true}, {0, -390, true}, {-489, 0, false}};
	Level level(window.get(), nullptr);
	Level other(window.get(), nullptr);
	Level* l = &level;
	for (Case const& c : cases)
		EXPECT_EQ(VehicleManager::isFar(OvGUI::Vector2d(100 + c.dx, 50 + c.dy), l,
			          OvGUI::Vector2d(100, 50), l),
			c.far)
			<< c.dx << "," << c.dy;
	// A missing level on either side, or two different levels, counts as far even when the
	// positions are equal.
	EXPECT_TRUE(VehicleManager::isFar(OvGUI::Vector2d(0, 0), nullptr, OvGUI::Vector2d(0, 0), l));
	EXPECT_TRUE(VehicleManager::isFar(OvGUI::Vector2d(0, 0), l, OvGUI::Vector2d(0, 0), nullptr));
	EXPECT_TRUE(VehicleManager::isFar(OvGUI::Vector2d(0, 0), &other, OvGUI::Vector2d(0, 0), l));
	// Below 20 there is no spread at all; it starts at 20 and is capped at 120.
	EXPECT_EQ(VehicleManager::bringSpreadFor(19.9), 0.0);
	EXPECT_EQ(VehicleManager::bringSpreadFor(20.0), 20.0);
	EXPECT_EQ(VehicleManager::bringSpreadFor(23.0), 45.0);
	EXPECT_EQ(VehicleManager::bringSpreadFor(10000.0), 120.0);
}

TEST_F(EconomyTest, TheRayMeetsTheSideItLeavesBy)
{
	struct Case {
		double angle;
		double x, y;
	};
	// Angles with y up; the spot from the player, y down.
	Case const cases[] = {
		{0, 490, 0}, {90, 0, -390}, {180, -490, 0}, {270, 0, 390},
		{-45, 390, 390},                            // the bottom edge wins over the side
		{10, 490, -490 * std::tan(OvGUI::degToRad(10))}, // the side only
		{135, -390, -390},
	};
	// The ray ends on a rectangle reaching 490 to each side and 390 up and down. Its corners lie
	// at about 38.5 degrees, so 45 degrees stops at the top or bottom edge with x at 390, while 10
	// degrees meets the side about 86 above the player.
	for (Case const& c : cases) {
		SCOPED_TRACE(c.angle);
		OvGUI::Vector2d dir(0, 0);
		dir.setPolar(1, c.angle);
		// The player stands away from the origin so that a result given as a mere offset would
		// fail.
		OvGUI::Vector2d const p = VehicleManager::offScreenPoint(OvGUI::Vector2d(1000, 2000), dir);
		EXPECT_NEAR(p.x, 1000 + c.x, 1e-6);
		EXPECT_NEAR(p.y, 2000 + c.y, 1e-6);
	}
}

} // namespace
