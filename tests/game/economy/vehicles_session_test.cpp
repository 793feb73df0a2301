// The vehicle manager in a running session over the demo levels: the player's own horse
// brought in from just off screen (the far timer's stages, the spot on the ray, walls that
// refuse a spot), called closer, placed near a character in a town through the doors of the
// nearest map level (or at the fallback point), the ownership record through the player, the
// vehicle script functions, and a session that ends and starts again with a horse placed.
#include "game/session/session_testutil.h"
#include "qmlib/script/script_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/economy/horseelement.h"
#include "game/economy/vehiclemanager.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/doorelement.h"
#include "toolkit/files/random.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Open grass east of the inn: nothing static within the off-screen rectangle's rays, which
// end short of the ground's east edge.
constexpr double kOpenX = -8850;
constexpr double kOpenY = 17250;

class VehicleSessionTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		OvGUI::Random::instance()->seed(4401);
		game->init(kProfile, "");
		ASSERT_NE(player(), nullptr);
		ASSERT_NE(horse(), nullptr) << "the demo's horse1";
	}

	CharacterElement* player() { return game->getPlayerCharacter(); }
	VehicleManager* vehicles() { return game->getVehicleManager(); }
	HorseElement* horse(char const* name = "horse1")
	{
		return dynamic_cast<HorseElement*>(vehicles()->get(name));
	}
	Level* level(char const* name) { return game->getLevel(name); }
	void putPlayer(char const* levelName, double x, double y)
	{
		game->getCharacterManager()->placeCharacter(player(), level(levelName), int(x), int(y));
	}
	// The player on open grass owning horse1, which stands in front of him.
	void openCountry()
	{
		putPlayer("france", kOpenX, kOpenY);
		player()->setOwnedHorse(horse());
		horse()->setLevel(level("france"), OvGUI::Vector2d(kOpenX + 60, kOpenY));
	}
	OvGUI::Vector2d fromPlayer(HorseElement* h) { return h->getPos() - player()->getPos(); }

	void Run(std::string const& text)
	{
		ScriptManager::instance()->getCharacterScript()->DoLuaString(text.c_str());
	}
	std::string EvalAll(std::string const& call)
	{
		Run("do local r = table.pack(" + call +
		    ") for i = 1, r.n do r[i] = tostring(r[i]) end gEval = table.concat(r, ',') end");
		return LuaGlobalText(ScriptManager::instance()->getState(), "gEval");
	}
};

TEST_F(VehicleSessionTest, ABroughtHorseComesFromJustOffScreenAndWalksIn)
{
	openCountry();
	struct Case {
		char const* name;
		OvGUI::Vector2d from; // where the horse stands, from the player
		OvGUI::Vector2d spot;
		OvGUI::Vector2d target;
	};
	Case const cases[] = {
		{"east", {2000, 0}, {490, 0}, {100, 0}},
		{"south", {0, 3000}, {0, 390}, {0, 100}},
		{"west, in another level", {-700, 0}, {-490, 0}, {-100, 0}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		Level* elsewhere = c.from.x < 0 ? level("england") : level("france");
		horse()->setLevel(elsewhere, player()->getPos() + c.from);
		vehicles()->setFarTimer(5);
		ASSERT_TRUE(vehicles()->bringHorseCloseToCharacter(player(), horse(), 0));
		EXPECT_EQ(horse()->getLevel(), level("france"));
		EXPECT_TRUE(fromPlayer(horse()).roughlyEqual(c.spot, 1e-6));
		EXPECT_EQ(horse()->getTargetX(), int(kOpenX + c.target.x));
		EXPECT_EQ(horse()->getTargetY(), int(kOpenY + c.target.y));
		EXPECT_EQ(vehicles()->getFarTimer(), 0);
	}
	// A horse on the player's very point has no side: it still comes from off screen.
	for (int i = 0; i < 8; ++i) {
		horse()->setLevel(nullptr, player()->getPos());
		ASSERT_TRUE(vehicles()->bringHorseCloseToCharacter(player(), horse(), 0));
		OvGUI::Vector2d const d = fromPlayer(horse());
		EXPECT_TRUE(std::fabs(std::fabs(d.x) - 490) < 1e-6 || std::fabs(std::fabs(d.y) - 390) < 1e-6)
			<< d.x << "," << d.y;
	}
}

TEST_F(VehicleSessionTest, ABringTowardAWallFailsAndChangesNothing)
{
	// Just below the inn's towers: the spot due north lies behind them.
	putPlayer("france", -9520, 17280);
	player()->setOwnedHorse(horse());
	OvGUI::Vector2d const start(-9520, 15000);
	horse()->setLevel(level("france"), start);
	ASSERT_TRUE(level("france")->getElementEngine()->intersectsLineWithStatic(
		-9520, 16890, -9520, 17280, true));
	vehicles()->setFarTimer(7);
	EXPECT_FALSE(vehicles()->bringHorseCloseToCharacter(player(), horse(), 0));
	EXPECT_EQ(horse()->getPos(), start);
	EXPECT_EQ(vehicles()->getFarTimer(), 7);
	// No bring in a level without horses.
	putPlayer("tarbesinn", 0, 120);
	EXPECT_FALSE(vehicles()->bringHorseCloseToCharacter(player(), horse(), 120));
	EXPECT_EQ(horse()->getLevel(), level("france"));
}

TEST_F(VehicleSessionTest, TheFarTimerBringsTheHorseWithAWiderChoiceTheLongerItWasAway)
{
	openCountry();
	OvGUI::Vector2d const far = player()->getPos() + OvGUI::Vector2d(3000, 0);
	// Not far: the timer stays at 0.
	Frame(16);
	EXPECT_EQ(vehicles()->getFarTimer(), 0);
	// Far for less than 20 s: the timer runs, the horse stays.
	horse()->setLevel(level("france"), far);
	vehicles()->setFarTimer(19.9);
	Frame(16);
	EXPECT_NEAR(vehicles()->getFarTimer(), 19.916, 1e-9) << "no bring yet";

	struct Stage {
		double time;
		double spread;
		double before; // the spread of the stage below
	};
	for (Stage const s : {Stage{20, 20, 0}, Stage{23, 45, 20}, Stage{26, 120, 45}}) {
		SCOPED_TRACE(s.time);
		double widest = 0;
		int brought = 0;
		for (int i = 0; i < 40; ++i) {
			horse()->setLevel(level("france"), far);
			vehicles()->setFarTimer(s.time - 0.01);
			Frame(16);
			// A failed bring (a spot behind something) leaves the timer running.
			if (vehicles()->getFarTimer() != 0)
				continue;
			++brought;
			double const angle = std::fabs(fromPlayer(horse()).getTheta());
			EXPECT_LE(angle, s.spread + 1e-6);
			widest = std::max(widest, angle);
		}
		EXPECT_GE(brought, 30);
		EXPECT_GT(widest, s.before);
	}
}

TEST_F(VehicleSessionTest, AHorseInViewIsCalledCloserAndARiddenOneIsLeftAlone)
{
	openCountry();
	HorseElement* h = horse();
	// 300 to the east, in view: walks to 100 from the player on its own side.
	h->setLevel(level("france"), player()->getPos() + OvGUI::Vector2d(300, 0));
	vehicles()->ensureHorseCloseToCharacter(player(), h);
	EXPECT_EQ(h->getPos(), player()->getPos() + OvGUI::Vector2d(300, 0));
	EXPECT_EQ(h->getTargetX(), int(kOpenX + 100));
	EXPECT_EQ(h->getTargetY(), int(kOpenY));
	// Within 150: nothing.
	h->goToPoint(0, 0);
	h->setLevel(level("france"), player()->getPos() + OvGUI::Vector2d(0, 149));
	vehicles()->ensureHorseCloseToCharacter(player(), h);
	EXPECT_EQ(h->getTargetX(), 0);
	// Far: brought in from off screen at once.
	h->setLevel(level("england"), OvGUI::Vector2d(0, 0));
	vehicles()->ensureHorseCloseToCharacter(player(), h);
	EXPECT_EQ(h->getLevel(), level("france"));
	OvGUI::Vector2d const d = fromPlayer(h);
	EXPECT_TRUE(std::fabs(std::fabs(d.x) - 490) < 1e-6 || std::fabs(std::fabs(d.y) - 390) < 1e-6);
	EXPECT_NEAR((OvGUI::Vector2d(h->getTargetX(), h->getTargetY()) - player()->getPos()).getR(),
		100, 1);
	// Ridden: never moved.
	CharacterElement* rider = game->getCharacterManager()->getCharacter("vastro");
	ASSERT_NE(rider, nullptr);
	h->setLevel(rider->getLevel(), rider->getPos());
	ASSERT_TRUE(h->addDriver(rider));
	OvGUI::Vector2d const ridden = h->getPos();
	ASSERT_TRUE(VehicleManager::isFar(ridden, h->getLevel(), player()->getPos(),
		player()->getLevel()));
	vehicles()->ensureHorseCloseToCharacter(player(), h);
	EXPECT_EQ(h->getPos(), ridden);
	h->removeDriver(rider);
}

TEST_F(VehicleSessionTest, AHorseIsPlacedNearTheDoorOfTheNearestMapOrAtTheFallbackPoint)
{
	HorseElement* h = horse();
	player()->setOwnedHorse(h);
	// Upstairs in the inn: the stair leads down, the inn's door out onto the map.
	putPlayer("tarbesinn_up", 40, 0);
	vehicles()->placeHorseCloseToCharacter(h, player());
	ASSERT_EQ(h->getLevel(), level("france"));
	DoorElement* exit = nullptr;
	for (DoorElement* d : level("tarbesinn")->getDoors())
		if (d->getFunctionalDestinationLevel() == level("france"))
			exit = d;
	ASSERT_NE(exit, nullptr);
	OvGUI::Vector2d const base = exit->getFunctionalDestinationPos();
	double const r = (h->getPos() - base).getR();
	EXPECT_TRUE(std::fabs(r - 100) < 1 || std::fabs(r - 200) < 1 || r < 1) << r;
	for (char const* name : {"france", "england", "tarbesinn", "tarbesinn_up"}) {
		SCOPED_TRACE(name);
		EXPECT_FALSE(level(name)->getSearchVisited());
		EXPECT_EQ(level(name)->getSearchParentDoor(), nullptr);
	}

	// In open country the spot is 100 from the given point.
	Level* outLevel = nullptr;
	OvGUI::Vector2d outPos(0, 0);
	vehicles()->findClosestPointInVehicleLevel(h, level("france"),
		OvGUI::Vector2d(kOpenX, kOpenY), outLevel, outPos);
	EXPECT_EQ(outLevel, level("france"));
	EXPECT_NEAR((outPos - OvGUI::Vector2d(kOpenX, kOpenY)).getR(), 100, 1e-6);

	// A level with no door to a map leaves the caller's outputs.
	Level closed(game, nullptr);
	outLevel = nullptr;
	outPos = OvGUI::Vector2d(5, 6);
	vehicles()->findClosestPointInVehicleLevel(h, &closed, OvGUI::Vector2d(1, 2), outLevel, outPos);
	EXPECT_EQ(outLevel, nullptr);
	EXPECT_EQ(outPos, OvGUI::Vector2d(5, 6));
	EXPECT_FALSE(closed.getSearchVisited());

	// A character in no level: the fallback point of "france".
	game->getCharacterManager()->placeCharacter(player(), nullptr, 0, 0);
	ASSERT_EQ(player()->getFunctionalLevel(), nullptr);
	h->setLevel(level("england"), OvGUI::Vector2d(0, 0));
	vehicles()->placeHorseCloseToCharacter(h, player());
	EXPECT_EQ(h->getLevel(), level("france"));
	EXPECT_EQ(h->getPos(), OvGUI::Vector2d(-29, 379));
}

TEST_F(VehicleSessionTest, TheVehicleScriptFunctionsGiveNeutralAnswersForUnknownNames)
{
	struct Case {
		char const* call;
		char const* answer;
	};
	Case const cases[] = {
		{"vehicleExists('ghost')", "false"},
		{"getVehiclePos('ghost')", "0.0,0.0"},
		{"isHorseMoving('ghost')", "false"},
		{"getHorseQuality('ghost')", ""},
		{"getHorseDisplayQuality('ghost')", ""},
		{"getHorseBuyPrice('ghost')", "0"},
		{"getHorseSellPrice('ghost')", "0"},
		{"isHorseBuyable('ghost')", "false"},
		{"isHorseSellable('ghost')", "false"},
		{"distanceToVehicle('corvellin', 'ghost')", "1000000.0"},
		{"distanceToVehicle('nobody', 'horse1')", "1000000.0"},
		// Only looked up: still no such vehicle.
		{"vehicleExists('ghost')", "false"},
		{"placeVehicle('ghost', 'france', 1, 2)", ""},
		{"addDriver('ghost', 'corvellin')", ""},
		{"setOwnedHorse('nobody', 'horse1')", ""},
		{"setHorseToDealer('ghost', 1, true)", ""},
		{"putCharacterInPlaceOnHorse('corvellin', 'ghost')", ""},
		{"hasOwnedHorse('corvellin')", "false"},
		{"getHorseQualityBuyPrice('nonsense')", "1"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.call);
		EXPECT_EQ(EvalAll(c.call), c.answer);
	}
	EXPECT_FALSE(vehicles()->elementExists("ghost"));
}

TEST_F(VehicleSessionTest, TheVehicleScriptFunctionsBuyPlaceAndRideAHorse)
{
	putPlayer("france", kOpenX, kOpenY);
	int const honour = player()->getHonour();
	EXPECT_EQ(EvalAll("getHorseQuality('horse11'), getHorseDisplayQuality('horse11')"),
		"excellent," + std::string(horse("horse11")->getQualityDisplayString().c_str()));
	EXPECT_EQ(EvalAll("getHorseQualityBuyPrice('excellent')"),
		std::to_string(HorseElement::horseQualityToBuyPrice(honour, 4)));
	EXPECT_EQ(EvalAll("getHorseBuyPrice('horse11'), isHorseBuyable('horse11')"),
		std::to_string(horse("horse11")->getBuyPrice()) + ",true");
	EXPECT_EQ(EvalAll("isHorseSellable('horse10')"), "false");
	Run("setHorseQuality('horse7', 'good')");
	EXPECT_EQ(horse("horse7")->getQuality(), 3);

	// Bought from the dealer: the player owns it, it roams with its tack again.
	Run("setOwnedHorse('corvellin', 'horse8') removeHorseDealer('horse8')");
	EXPECT_EQ(player()->getOwnedHorse(), horse("horse8"));
	EXPECT_EQ(horse("horse8")->getOwner(), player());
	EXPECT_EQ(horse("horse8")->getDealerNum(), -1);
	EXPECT_TRUE(horse("horse8")->getHasSaddle());
	// Another character taking it takes it from the player.
	Run("setOwnedHorse('vastro', 'horse8')");
	EXPECT_EQ(player()->getOwnedHorse(), nullptr);
	Run("setOwnedHorse('corvellin', 'horse8')");
	EXPECT_EQ(game->getCharacterManager()->getCharacter("vastro")->getOwnedHorse(), nullptr);

	Run("placeVehicle('horse8', 'france', " + std::to_string(int(kOpenX) + 300.4) + ", " +
		std::to_string(int(kOpenY)) + ")");
	EXPECT_EQ(EvalAll("getVehiclePos('horse8')"),
		std::to_string(int(kOpenX) + 300) + ".0," + std::to_string(int(kOpenY)) + ".0");
	EXPECT_EQ(EvalAll("distanceToVehicle('corvellin', 'horse8')"), "300.0");
	// Within 700 of the player: left where it is.
	Run("placeCharactersHorseClose('corvellin')");
	EXPECT_EQ(horse("horse8")->getPos().x, kOpenX + 300);
	Run("placeVehicle('horse8', 'england', 0, 0)");
	EXPECT_EQ(EvalAll("distanceToVehicle('corvellin', 'horse8')"), "1000000.0");
	Run("placeCharactersHorseClose('corvellin')");
	EXPECT_EQ(horse("horse8")->getLevel(), level("france"));
	Run("placeVehicle('horse8', 'nowhere', 0, 0)");
	EXPECT_EQ(horse("horse8")->getLevel(), nullptr);

	// Seated at once on the owned horse, under the player.
	Run("putCharacterInPlaceOnHorse('corvellin')");
	EXPECT_EQ(horse("horse8")->getLevel(), level("france"));
	EXPECT_EQ(horse("horse8")->getDriver(), player());
	Run("removeDriver('horse8', 'corvellin')");
	EXPECT_EQ(horse("horse8")->getDriver(), nullptr);

	// A dealer without a pen takes the horse out of every level; the record keeps it.
	Run("setHorseToDealer('horse8', 2.4, false)");
	EXPECT_EQ(horse("horse8")->getLevel(), nullptr);
	EXPECT_EQ(horse("horse8")->getDealerNum(), 2);
	OvGUI::XmlElement record("vehicleownership");
	vehicles()->writeHorseOwnershipXML(record);
	str name;
	record.queryStringAttribute("playerhorse", name);
	EXPECT_STREQ(name.c_str(), "horse8");
	Run("removeOwnedHorse('corvellin') setHorseToDealer('horse8', 1, true)");
	EXPECT_EQ(player()->getOwnedHorse(), nullptr);
	vehicles()->readHorseOwnershipXML(record);
	EXPECT_EQ(player()->getOwnedHorse(), horse("horse8"));
	EXPECT_EQ(horse("horse8")->getDealerNum(), 2);
	EXPECT_EQ(horse("horse8")->getLevel(), nullptr);
	// Into the pen at once when asked, else walking to its centre.
	Run("setHorseToDealer('horse8', 1, true)");
	ASSERT_EQ(horse("horse8")->getLevel(), level("france"));
	OvGUI::Vector2d const inPen = horse("horse8")->getPos();
	EXPECT_TRUE(inPen.x >= 301 && inPen.x <= 730 && inPen.y >= 3860 && inPen.y <= 3997);
	Run("setHorseToDealer('horse8', 1, false)");
	EXPECT_EQ(horse("horse8")->getPos(), inPen);
	EXPECT_EQ(horse("horse8")->getTargetX(), 516);
	EXPECT_EQ(horse("horse8")->getTargetY(), 3929);
}

TEST_F(VehicleSessionTest, ASessionWithAPlacedHorseEndsAndStartsAgain)
{
	openCountry();
	ASSERT_NE(horse("horse7")->getLevel(), nullptr) << "at the dealer's pen";
	EXPECT_EQ(horse("horse11")->getLevel(), level("france"));
	// The manager goes before the levels that own the placed horses.
	game->finish();
	OvGUI::Random::instance()->seed(4402);
	game->init(kProfile, "");
	// The saved game comes back: the dealer's horses in the pen, the player's horse near him.
	ASSERT_NE(horse("horse7"), nullptr);
	EXPECT_EQ(horse("horse7")->getLevel(), level("france"));
	EXPECT_EQ(horse("horse7")->getDealerNum(), 1);
	ASSERT_EQ(player()->getOwnedHorse(), horse("horse1"));
	EXPECT_EQ(horse("horse1")->getLevel(), player()->getLevel());
}

} // namespace
