// The game window's input over the demo session: which element the pointer highlights, the
// pointer's picture, the orders a press gives the player for each kind of element (and what
// the lock in place leaves), the pick-up reach, the held press on the ground, a press kept
// across a level switch, the frozen game, the keys, the HUD's dismount button and the weapon
// change. Events are framework events through the toolkit's manager on the fake clock;
// the elements under the pointer are small probes with chosen mouse-over squares.
#include "game/economy/quietpickup_testutil.h"
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/statemessages.h"
#include "game/characters/stateundefendedattack.h"
#include "game/characters/weapon.h"
#include "game/economy/horseelement.h"
#include "game/economy/pickupelement.h"
#include "game/economy/vehiclemanager.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementdefs.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortypes.h"
#include "game/objects/soundeffectsystem.h"
#include "game/session/ointmentbutton.h"
#include "game/session/weapontoggle.h"
#include "game/characters/camera.h"
#include "game/story/bubblemanager.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/pictures/mousecursor.h"

#include <lua.hpp>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

// A level element with a kind, a position and square mouse-over areas of the given half
// sides round it (no inner area for 0). It collides with nothing and, as the element kinds
// do, asks the game window whether it may be highlighted. Base is Element or a kind of it.
template <class Base>
class Probe : public Base {
public:
	Probe(GameWindow* game, char const* name, int type, Vector2d pos, double outerHalf,
		double innerHalf = 0)
		: game(game), name(name), type(type), pos(pos), outerHalf(outerHalf)
	{
		if (innerHalf > 0) {
			inner = std::make_unique<OvGUI::ConvexPolygons>();
			auto* square = new OvGUI::ConvexPolygon();
			square->createRect(-innerHalf, -innerHalf, innerHalf, innerHalf);
			inner->add(square);
		}
	}

	str getDebugName() override { return name; }
	Vector2d getPos() override { return pos; }
	void setPos(Vector2d p) override { pos = p; }
	Vector2d getVel() override { return Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return 2 * outerHalf; }
	double getHeight() override { return 2 * outerHalf; }
	int getExtentX1() override { return int(pos.x - outerHalf); }
	int getExtentX2() override { return int(pos.x + outerHalf); }
	int getExtentY1() override { return int(pos.y - outerHalf); }
	int getExtentY2() override { return int(pos.y + outerHalf); }
	double getBiggerDim() override { return 2 * outerHalf; }
	int getElementType() override { return type; }
	int getIntersectionType() override { return kIntersectNone; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return nullptr; }
	OvGUI::ConvexPolygons* getInnerMouseOverPolys() override { return inner.get(); }
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }
	double getDiameter() override { return 2 * outerHalf; }
	double getRadius() override { return outerHalf; }
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return pos.y; }
	bool isHighlightable() override { return game->freezeAllowHighlightElement(this); }
	void update() override {}
	void draw(OvGUI::Window*) override {}

private:
	GameWindow* game;
	str name;
	int type;
	Vector2d pos;
	double outerHalf;
	std::unique_ptr<OvGUI::ConvexPolygons> inner;
	Quadtree* quadtree = nullptr;
};


using ElementProbe = Probe<Element>;
using PickUpProbe = Probe<QuietPickUp>;

// A vehicle that takes one driver and seats it as a horse does: the smallest vehicle the
// dismount needs.
class TestMount : public VehicleElement {
public:
	explicit TestMount(GameWindow* game) : VehicleElement(game) {}
	int getExtentX1() override { return int(pos.x) - 10; }
	int getExtentX2() override { return int(pos.x) + 10; }
	int getExtentY1() override { return int(pos.y) - 10; }
	int getExtentY2() override { return int(pos.y) + 10; }
	void draw(OvGUI::Window*) override {}
	int getMaxPassengers() override { return 0; }
	int getNumPassengers() override { return 0; }
	bool getDriverAllowed() override { return true; }
	bool hasDriver() override { return driver != nullptr; }
	CharacterElement* getDriver() override { return driver; }
	bool addDriver(CharacterElement* c) override
	{
		if (!c || driver)
			return false;
		driver = c;
		c->setDrivingVehicle(this);
		return true;
	}
	bool removeDriver(CharacterElement* c) override
	{
		if (!c || c != driver)
			return false;
		c->setDrivingVehicle(nullptr);
		driver = nullptr;
		return true;
	}
	bool addPassenger(CharacterElement*) override { return false; }
	bool removePassenger(CharacterElement*) override { return false; }
	void messageTileCollision() override {}
	double getWalkAnimSpeedMult() override { return 1; }
	double getCharPieceOffsetY() override { return 0; }
	double getSpeed() override { return 0; }
	bool isMoving() override { return false; }
	void goToPoint(int, int) override {}
	void getAwayFromPoint(int, int) override {}

private:
	CharacterElement* driver = nullptr;
};

// A sound effect as the session played it.
struct Played {
	std::string name;
	float volume;
	float pan;
};

class GameWindowInputTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float v, float p) {
			plays.push_back({effect.c_str(), v, p});
		});
		france = StartStillInFrance();
		inn = game->getLevel("tarbesinn");
		player = game->getPlayerCharacter();
		ASSERT_TRUE(france && inn);
		Layout();
		plays.clear();
	}

	void TearDown() override
	{
		DemoSessionTest::TearDown();
		SoundEffectSystem::setPlayListener({});
	}

	// A probe filed in layer 6 of the level, which owns it from then on.
	template <class P>
	P* Place(Level* level, std::unique_ptr<P> probe)
	{
		P* raw = probe.release();
		EXPECT_TRUE(level->getElementEngine()->addElement(raw, CharacterElement::kCharacterLayer));
		return raw;
	}
	ElementProbe* PlaceProbe(char const* name, int type, Vector2d at, double outer,
		double inner = 0, Level* level = nullptr)
	{
		return Place(level ? level : france,
			std::make_unique<ElementProbe>(game, name, type, at, outer, inner));
	}
	// A character of the session's roster without an AI, standing in the level.
	CharacterElement* AddCharacter(char const* name, Level* level, int x, int y)
	{
		auto* c = new CharacterElement(game);
		c->setName(name);
		c->setGameWindow(game);
		c->setHasAIScript(false);
		game->getCharacterManager()->addCharacter(c);
		game->getCharacterManager()->placeCharacter(c, level, x, y);
		return c;
	}

	// The pointer on the level point (lx, ly) of the level shown, for one frame.
	void PointAt(double lx, double ly)
	{
		mouseX = game->spriteToScreenX(lx);
		mouseY = game->spriteToScreenY(ly);
		Event(TEvent::kMouseMove, mouseX, mouseY);
		Frame(kFrameMs);
	}
	void PointAtScreen(int x, int y)
	{
		mouseX = x;
		mouseY = y;
		Event(TEvent::kMouseMove, mouseX, mouseY);
		Frame(kFrameMs);
	}
	void Press()
	{
		Event(TEvent::kMouseDown, mouseX, mouseY);
		Frame(kFrameMs);
	}
	void Release()
	{
		Event(TEvent::kMouseUp, mouseX, mouseY);
		Frame(kFrameMs);
	}
	void Click()
	{
		Press();
		Release();
	}
	void Key(int frameworkCode)
	{
		Event(TEvent::kKeyDown, mouseX, mouseY, frameworkCode);
		Event(TEvent::kKeyUp, mouseX, mouseY, frameworkCode);
		Frame(kFrameMs);
	}
	int Cursor() { return M()->getMouseCursor()->getCursorType(); }

	// The walk requests queued for the player since the last call (which are dropped).
	int TakeQueuedOrders()
	{
		StateMessages* queue = StateMessages::instance();
		int n = 0;
		for (auto const& m : queue->getMessages())
			if (m->containsCharacter(player))
				++n;
		queue->removeAllReferencesForCharacter(player);
		return n;
	}
	TutorialManager* Tutorials() { return TutorialManager::instance(); }
	bool HasPendingPress()
	{
		Element* element = nullptr;
		Level* level = nullptr;
		int x = 0;
		int y = 0;
		return game->getPendingPress(element, level, x, y);
	}

	static constexpr uint32_t kFrameMs = 10;
	// A point of the view over "france" where nothing is.
	static inline Vector2d const kAway{300, -200};

	Level* france = nullptr;
	Level* inn = nullptr;
	CharacterElement* player = nullptr;
	int mouseX = 0;
	int mouseY = 0;
	std::vector<Played> plays;
};

// ---- highlighting ----

TEST_F(GameWindowInputTest, InnerAreaTakesOverOuterAreaKeepsNearestWins)
{
	// A (-50..50) and B (10..110) have outer areas only; C has an outer area 20..60 and an
	// inner one 35..45.
	Element* a = PlaceProbe("A", kElementEntity, Vector2d(0, 0), 50);
	Element* b = PlaceProbe("B", kElementEntity, Vector2d(60, 0), 50);
	Element* c = PlaceProbe("C", kElementEntity, Vector2d(40, 0), 20, 5);
	struct Step {
		double x;
		Element* highlighted;
		char const* why;
	};
	Step const steps[] = {
		{-30, a, "only A's outer area"},
		{30, a, "A keeps it in its outer area although B and C are nearer"},
		{40, c, "C's inner area takes it over"},
		{55, c, "C keeps it in its outer area"},
		{80, b, "out of C's outer area: the nearest outer element"},
		{30, b, "B keeps it"},
		{kAway.x, nullptr, "nothing under the pointer"},
		{25, c, "from nothing the nearest outer element wins (C at 15, A at 25, B at 35)"},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.why);
		PointAt(s.x, 0);
		EXPECT_EQ(game->getHighlightedElement(), s.highlighted);
	}
}

TEST_F(GameWindowInputTest, FirstListedWinsATieAndAHudPieceClearsTheHighlight)
{
	PlaceProbe("left", kElementEntity, Vector2d(-20, 0), 50);
	PlaceProbe("right", kElementEntity, Vector2d(20, 0), 50);
	Vector2d p(0, 0);
	std::list<Element*> listed;
	france->getElementEngine()->getElementsWithPointInOuterMouseOver(p, listed);
	ASSERT_EQ(listed.size(), 2u);
	PointAt(0, 0);
	EXPECT_EQ(game->getHighlightedElement(), listed.front());

	// The pause button lies over the level; the pointer on it takes the highlight away.
	OvGUI::GraphicButton* pause = game->getExitButton();
	PointAtScreen(pause->getAbsPixPosX() + pause->getPixWidth() / 2,
		pause->getAbsPixPosY() + pause->getPixHeight() / 2);
	EXPECT_EQ(game->getHighlightedElement(), nullptr);
}

TEST_F(GameWindowInputTest, PointerPictureFollowsTheHighlightedKind)
{
	CharacterElement* enemy = AddCharacter("bandit", france, 200, 0);
	AddCharacter("villager", france, -200, 0);
	game->getCharacterManager()->makeEnemies(player, enemy);
	PlaceProbe("purse", kElementPickUp, Vector2d(0, 150), 20);
	PlaceProbe("gate", kElementDoor, Vector2d(0, -150), 20);
	player->takeMeleeWeapon(new Weapon(player, nullptr, Weapon::kMeleeKind));
	player->takeRangedWeapon(new Weapon(player, nullptr, Weapon::kRangedKind));
	player->getRangedWeapon()->setLoaded();

	// Characters are pointed at in their inner area, 35 above their feet.
	struct Row {
		Vector2d at;
		bool melee;  // the player's active weapon
		bool frozen;
		int cursor;
		char const* why;
	};
	Row const rows[] = {
		{{200, -35}, true, false, 4, "an enemy with the sword"},
		{{200, -35}, false, false, 5, "an enemy with the firearm"},
		{{-200, -35}, true, false, 3, "anyone else: talk"},
		{{0, 150}, true, false, 0, "a pick-up: the arrow"},
		{{0, -150}, true, false, 0, "a door leaves the arrow the toolkit set"},
		{{200, -35}, true, true, 0, "frozen: left as the toolkit set it"},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.why);
		player->setUsingMeleeWeapon(r.melee);
		if (r.frozen)
			game->freezeGame();
		PointAt(r.at.x, r.at.y);
		EXPECT_NE(game->getHighlightedElement(), nullptr);
		EXPECT_EQ(Cursor(), r.cursor);
		if (r.frozen)
			game->unfreezeGame();
		PointAt(kAway.x, kAway.y);
	}

	// An enemy without any weapon leaves the arrow.
	player->removeMeleeWeapon();
	player->removeRangedWeapon();
	PointAt(200, -35);
	EXPECT_EQ(Cursor(), 0);
}

TEST_F(GameWindowInputTest, TalkHighlightsOnlyCharactersAndAPressOnlyReachesTheTutorial)
{
	CharacterElement* villager = AddCharacter("villager", france, 200, 0);
	Element* gate = PlaceProbe("gate", kElementClickObject, Vector2d(-200, 0), 30);
	// The villager's talk with the player lasts until the bubbles are cleared; it freezes
	// the game while it runs.
	lua_State* L = ScriptManager::instance()->getState();
	ASSERT_EQ(luaL_dostring(L, "function chat_villager(a, b) while true do coroutine.yield() end end"),
		LUA_OK);
	BubbleManager* bubbles = game->getBubbleManager();

	// Who may be highlighted: (talking, locked) against a plain element and a character
	// without a speech bubble.
	struct Row {
		bool talking, locked;
		bool element, character;
	};
	Row const rows[] = {
		{false, false, true, true},
		{true, false, false, true},
		{false, true, false, true},
		{true, true, false, true},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(testing::Message() << "talking " << r.talking << " locked " << r.locked);
		if (r.talking)
			bubbles->startChat(villager, player);
		ASSERT_EQ(game->isGameFrozen(), r.talking);
		if (r.locked)
			game->lockPlayerInPlace();
		EXPECT_EQ(game->freezeAllowHighlightElement(gate), r.element);
		EXPECT_EQ(game->freezeAllowHighlightCharacter(villager), r.character);
		PointAt(-200, 0);
		EXPECT_EQ(game->getHighlightedElement(), r.element ? gate : nullptr);
		PointAt(200, -35);
		EXPECT_EQ(game->getHighlightedElement(), villager);
		bubbles->clearVisibleBubbles();
		if (r.locked)
			game->unlockPlayerInPlace();
		PointAt(kAway.x, kAway.y);
	}

	// During the talk a press on the character and one on the ground give no order and keep
	// no press; the tutorial only hears of them as general actions.
	bubbles->startChat(villager, player);
	int const reactions = Tutorials()->getGeneralActionReactions();
	PointAt(200, -35);
	Click();
	PointAt(100, 100);
	Click();
	ASSERT_TRUE(game->isGameFrozen()) << "still talking";
	EXPECT_EQ(Tutorials()->getGeneralActionReactions(), reactions + 2);
	EXPECT_EQ(Tutorials()->getElementClicks(), 0);
	EXPECT_EQ(Tutorials()->getWalksTold(), 0);
	EXPECT_EQ(player->getLastOrder().kind, -1);
	EXPECT_FALSE(game->getGroundPressHeld());
	EXPECT_FALSE(HasPendingPress());
	bubbles->clearVisibleBubbles();
}

// ---- orders ----

TEST_F(GameWindowInputTest, OrdersByElementKindAndWhatTheLockLeaves)
{
	CharacterElement* enemy = AddCharacter("bandit", france, 300, 0);
	CharacterElement* friendly = AddCharacter("villager", france, -300, 0);
	game->getCharacterManager()->makeEnemies(player, enemy);
	VehicleManager* vehicles = game->getVehicleManager();
	auto* ownHorse = dynamic_cast<HorseElement*>(vehicles->get("horse1"));
	auto* dealerHorse = dynamic_cast<HorseElement*>(vehicles->get("horse9"));
	ASSERT_TRUE(ownHorse && dealerHorse);
	player->setOwnedHorse(ownHorse);
	ownHorse->setOwner(player);
	dealerHorse->setOwner(nullptr);
	dealerHorse->setDealerNum(2);
	// Elements in no level: an order needs none.
	PickUpProbe far(game, "far", kElementPickUp, Vector2d(60.5, 0), 10);
	PickUpProbe near(game, "near", kElementPickUp, Vector2d(0, -60), 10);
	ElementProbe scenery(game, "tree", kElementEntity, Vector2d(0, 0), 10);
	DoorType* doorType = DoorTypes::instance()->getDoorTypeFromString("door_back");
	ASSERT_NE(doorType, nullptr);
	DoorElement door(doorType, game);
	ClickObjectElementDef* leverDef =
		ClickObjectElementDefs::instance()->getClickObjectDefFromString("lever");
	ASSERT_NE(leverDef, nullptr);
	ClickObjectElement lever(leverDef, game);
	ScriptManager* scripts = ScriptManager::instance();

	struct Row {
		Element* element;
		int kind; // the player's order when free, -1 for none
		bool buysHorse;
		char const* why;
	};
	Row const rows[] = {
		{nullptr, kWalkToPoint, false, "the ground"},
		{enemy, kFightWalk, false, "an enemy: fight"},
		{friendly, kTalkWalk, false, "anyone else: talk"},
		{ownHorse, kMountVehicleWalk, false, "the player's horse: mount"},
		{dealerHorse, -1, true, "a dealer's horse: the buy script"},
		{&far, kPickUpWalk, false, "a pick-up out of reach: walk and pick up"},
		{&near, -1, false, "a pick-up within reach: straight into the inventory"},
		{&door, kOpenDoorWalk, false, "a door"},
		{&lever, kClickObjectWalk, false, "a click object"},
		{&scenery, -1, false, "any other kind: nothing"},
	};
	for (bool locked : {false, true}) {
		if (locked)
			game->lockPlayerInPlace();
		for (Row const& r : rows) {
			SCOPED_TRACE(testing::Message() << r.why << (locked ? ", locked" : ""));
			scripts->setLuaIntVariable("lastHorseDealer", -1);
			int const clicks = enemy->getFightClickedOn();
			game->mousePressedOnElement(r.element, 123, 45);
			bool const ordered = !locked && r.kind != -1;
			EXPECT_EQ(TakeQueuedOrders(), ordered ? 1 : 0);
			if (ordered) {
				CharacterElement::Order const& order = player->getLastOrder();
				EXPECT_EQ(order.kind, r.kind);
				if (r.element) {
					EXPECT_EQ(order.target, static_cast<void const*>(r.element));
				} else {
					EXPECT_EQ(Vector2d(order.x, order.y), Vector2d(123, 45));
				}
			}
			EXPECT_EQ(enemy->getFightClickedOn(), clicks + (ordered && r.element == enemy));
			// The lock does not stop the buy script.
			EXPECT_EQ(scripts->getLuaIntVariable("lastHorseDealer"), r.buysHorse ? 2 : -1);
			if (r.buysHorse) {
				EXPECT_STREQ(scripts->getLuaStringVariable("lastHorseOffered").c_str(), "horse9");
			}
		}
	}
	game->unlockPlayerInPlace();
}

TEST_F(GameWindowInputTest, PickUpWithinSixtyGoesStraightIntoTheInventory)
{
	// Pressed through the pointer: at exactly 60 no walk, at 60.5 the walk to pick it up.
	struct Row {
		Vector2d at;
		bool walks;
	};
	Row const rows[] = {{{60, 0}, false}, {{-60.5, 0}, true}, {{0, 60}, false}};
	for (Row const& r : rows) {
		SCOPED_TRACE(testing::Message() << "at " << r.at.x << ", " << r.at.y);
		// Back at the origin: the walk of an earlier row may have taken the player on.
		game->getCharacterManager()->placeCharacter(player, france, 0, 0);
		PickUpProbe* pickUp = Place(france,
			std::make_unique<PickUpProbe>(game, "purse", kElementPickUp, r.at, 8));
		PointAt(r.at.x, r.at.y);
		ASSERT_EQ(game->getHighlightedElement(), pickUp);
		Click();
		CharacterElement::Order const& order = player->getLastOrder();
		EXPECT_EQ(order.kind == kPickUpWalk && order.target == pickUp, r.walks);
		EXPECT_FALSE(game->getGroundPressHeld()) << "a press on an element holds no walk";
		game->removeAllReferencesForPickUp(pickUp);
		EXPECT_EQ(game->getHighlightedElement(), nullptr);
		pickUp->setPos(Vector2d(5000, 5000));
		pickUp->putInRightQuad();
	}
}

// A pointer that jumps and presses within one frame (a slow frame, a tablet) presses what lies
// under it where it pressed, not what it was over in the frame before.
TEST_F(GameWindowInputTest, APressInTheFrameThePointerJumpedIsTakenWhereItPressed)
{
	PickUpProbe* purse = Place(france,
		std::make_unique<PickUpProbe>(game, "purse", kElementPickUp, Vector2d(200, 0), 10));
	struct Row {
		Vector2d from, to;
		int kind;
		char const* why;
	};
	Row const rows[] = {
		{{200, 0}, kAway, kWalkToPoint, "off the purse onto the ground"},
		{kAway, {200, 0}, kPickUpWalk, "off the ground onto the purse"},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.why);
		game->getCharacterManager()->placeCharacter(player, france, 0, 0);
		PointAt(r.from.x, r.from.y);
		ASSERT_EQ(game->getHighlightedElement(), r.from == kAway ? nullptr : purse);
		mouseX = game->spriteToScreenX(r.to.x);
		mouseY = game->spriteToScreenY(r.to.y);
		Event(TEvent::kMouseMove, mouseX, mouseY);
		Press();
		Release();
		CharacterElement::Order const& order = player->getLastOrder();
		EXPECT_EQ(order.kind, r.kind);
		if (r.kind == kWalkToPoint) {
			EXPECT_EQ(Vector2d(order.x, order.y), r.to);
		} else {
			EXPECT_EQ(order.target, static_cast<void const*>(purse));
		}
		TakeQueuedOrders();
	}
}

TEST_F(GameWindowInputTest, HeldPressRetargetsWhileDraggedAndOnReleaseAfterHalfASecond)
{
	// Pressed on the ground at G1, dragged to G3 after 0.1 s, released at G2 after the
	// frames of the row (10 ms each, counted from the press). The drag re-targets the walk at
	// 0.25 s; the release re-targets only after 0.5 s held.
	Vector2d const g1(100, 100), g2(-100, 100), g3(100, -100);
	struct Row {
		int framesHeld;
		Vector2d lastWalk;
		int walksTold; // the press, the drag's, the release's
	};
	Row const rows[] = {{49, g3, 2}, {50, g2, 3}};
	for (Row const& r : rows) {
		SCOPED_TRACE(testing::Message() << r.framesHeld << " frames held");
		TutorialManager::deleteInstance();
		PointAt(g1.x, g1.y);
		Event(TEvent::kMouseDown, mouseX, mouseY);
		Frame(kFrameMs);
		EXPECT_TRUE(game->getGroundPressHeld());
		for (int i = 1; i < r.framesHeld; ++i) {
			if (i == 10) {
				mouseX = game->spriteToScreenX(g3.x);
				mouseY = game->spriteToScreenY(g3.y);
				Event(TEvent::kMouseMove, mouseX, mouseY);
			}
			Frame(kFrameMs);
		}
		EXPECT_EQ(game->getHighlightedElement(), nullptr);
		mouseX = game->spriteToScreenX(g2.x);
		mouseY = game->spriteToScreenY(g2.y);
		Event(TEvent::kMouseMove, mouseX, mouseY);
		Release();
		CharacterElement::Order const& order = player->getLastOrder();
		EXPECT_EQ(order.kind, kWalkToPoint);
		EXPECT_EQ(Vector2d(order.x, order.y), r.lastWalk);
		EXPECT_EQ(Tutorials()->getWalksTold(), r.walksTold);
		EXPECT_FALSE(game->getGroundPressHeld());
	}
}

TEST_F(GameWindowInputTest, PressKeptAcrossALevelSwitchIsCarriedOutWhereItWasMade)
{
	// The camera shows the inn while the player still stands in "france" (a door
	// transition). A press on the inn's ground waits for the player.
	struct Row {
		bool playerArrives; // else the camera goes back to "france"
		Vector2d at;        // where the press is made in the inn
		bool walks;
	};
	Row const rows[] = {{true, {150, -150}, true}, {false, {150, -100}, false}};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.playerArrives ? "the player arrives" : "the camera goes back");
		game->getCharacterManager()->placeCharacter(player, france, 0, 0);
		game->setActiveLevel(inn);
		Frame(kFrameMs);
		int const before = player->getLastOrder().kind;
		PointAt(r.at.x, r.at.y);
		Click();
		Element* element = nullptr;
		Level* level = nullptr;
		int x = 0;
		int y = 0;
		ASSERT_TRUE(game->getPendingPress(element, level, x, y));
		EXPECT_EQ(element, nullptr);
		EXPECT_EQ(level, inn);
		EXPECT_EQ(Vector2d(x, y), r.at);
		for (int i = 0; i < 5; ++i)
			Frame(kFrameMs);
		EXPECT_TRUE(HasPendingPress()) << "kept while the player is elsewhere";
		EXPECT_EQ(player->getLastOrder().kind, before);

		if (r.playerArrives)
			game->getCharacterManager()->placeCharacter(player, inn, 0, 0);
		else
			game->setActiveLevel(france);
		Frame(kFrameMs);
		EXPECT_FALSE(HasPendingPress());
		CharacterElement::Order const& order = player->getLastOrder();
		EXPECT_EQ(order.kind == kWalkToPoint && Vector2d(order.x, order.y) == r.at, r.walks);
		EXPECT_FALSE(game->getGroundPressHeld()) << "the button is up again";
		game->setActiveLevel(france);
	}
}

TEST_F(GameWindowInputTest, AnElementGoingAwayIsForgottenEvenAsAPendingPress)
{
	CharacterElement* innkeeper = AddCharacter("innkeeper", inn, 200, 0);
	PickUpProbe* purse = Place(inn,
		std::make_unique<PickUpProbe>(game, "purse", kElementPickUp, Vector2d(-150, 60), 10));
	auto* horse = dynamic_cast<HorseElement*>(game->getVehicleManager()->get("horse9"));
	ASSERT_NE(horse, nullptr);
	horse->setDealerNum(1);
	horse->setLevel(inn, Vector2d(250, 150));
	game->setActiveLevel(inn);
	Frame(kFrameMs);

	struct Row {
		Element* element;
		Vector2d at;
		std::function<void()> goes;
	};
	Row const rows[] = {
		{innkeeper, {200, -35}, [&] { game->removeAllReferencesForCharacter(innkeeper); }},
		{purse, {-150, 60}, [&] { game->removeAllReferencesForPickUp(purse); }},
		// In the horse's inner area.
		{horse, {250, 95}, [&] { game->removeAllReferencesForVehicle(horse); }},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.element->getDebugName().c_str());
		PointAt(r.at.x, r.at.y);
		ASSERT_EQ(game->getHighlightedElement(), r.element);
		Press();
		Element* element = nullptr;
		Level* level = nullptr;
		int x = 0;
		int y = 0;
		ASSERT_TRUE(game->getPendingPress(element, level, x, y));
		EXPECT_EQ(element, r.element);
		r.goes();
		EXPECT_EQ(game->getHighlightedElement(), nullptr);
		EXPECT_FALSE(HasPendingPress());
		Release();
		PointAt(kAway.x, kAway.y);
	}
	EXPECT_EQ(game->getPlayerCharacter(), player) << "only the player itself stops the player";
	game->removeAllReferencesForCharacter(player);
	EXPECT_EQ(game->getPlayerCharacter(), nullptr);
	game->getCharacterManager()->setPlayerCharacter(player);
}

// ---- keys and the HUD ----

TEST_F(GameWindowInputTest, KeyTable)
{
	auto* pauseScreen = Add(std::make_unique<OvGUI::Window>());
	pauseScreen->setName("pausewindow");
	pauseScreen->setVisible(false);
	player->takeMeleeWeapon(new Weapon(player, nullptr, Weapon::kMeleeKind));
	player->takeRangedWeapon(new Weapon(player, nullptr, Weapon::kRangedKind));
	player->getRangedWeapon()->setLoaded();
	Frame(kFrameMs);
	WeaponToggle* toggle = game->getWeaponToggle();
	ASSERT_TRUE(toggle->isVisible()) << "the player carries a firearm";

	struct Row {
		int code; // the framework's key code
		bool pauses;
		OvGUI::Button* used; // the HUD button reported to the tutorial
		bool melee;          // the player's weapon afterwards (the firearm before)
		float changeVolume;  // of "weaponchange"; 0 for none
	};
	OvGUI::Button* const none = nullptr;
	Row const rows[] = {
		{TEvent::kEscape, true, none, false, 0},
		{'P', true, none, false, 0},
		{' ', true, none, false, 0},
		{'O', false, game->getUseOintmentButton(), false, 0},
		{'I', false, game->getInventoryButton(), false, 0},
		{'M', false, game->getMapButton(), false, 0},
		{'Z', false, toggle->getWeaponMeleeButton(), true, 0.5f},
		{'X', false, toggle->getWeaponRangedButton(), false, 0},
		{'N', false, none, false, 0},
		{'A', false, none, false, 0},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(testing::Message() << "key code " << r.code);
		TutorialManager::deleteInstance();
		player->setUsingMeleeWeapon(false);
		toggle->setSelectedButton(toggle->getWeaponRangedButton());
		plays.clear();
		Key(r.code);
		EXPECT_EQ(game->getPaused(), r.pauses);
		EXPECT_EQ(Tutorials()->getLastButtonUsed(), r.used);
		EXPECT_EQ(player->isUsingMeleeWeapon(), r.melee);
		std::vector<float> volumes;
		for (Played const& p : plays)
			if (p.name == "weaponchange")
				volumes.push_back(p.volume);
		EXPECT_EQ(volumes, r.changeVolume > 0 ? std::vector<float>{r.changeVolume}
		                                      : std::vector<float>{});
		if (r.used == toggle->getWeaponMeleeButton() || r.used == toggle->getWeaponRangedButton()) {
			EXPECT_EQ(toggle->getSelectedButton(), r.used);
		}
		// Back to the game.
		game->setPaused(false);
		pauseScreen->setAlwaysActive(false);
		game->setAlwaysActive(true);
		game->setVisible(true);
		Frame(kFrameMs);
	}
}

TEST_F(GameWindowInputTest, WeaponChangeSoundsOnlyWhenTheWeaponChanges)
{
	player->takeMeleeWeapon(new Weapon(player, nullptr, Weapon::kMeleeKind));
	player->takeRangedWeapon(new Weapon(player, nullptr, Weapon::kRangedKind));
	player->getRangedWeapon()->setLoaded();
	Frame(kFrameMs);
	struct Row {
		bool melee;      // before
		bool lockStill;  // the player may only shoot from where it stands
		bool selectMelee;
		bool meleeAfter;
		float volume; // of "weaponchange"; 0 for none
	};
	Row const rows[] = {
		{true, false, false, false, 0.7f},
		{false, false, false, false, 0},
		{false, false, true, true, 0.5f},
		{true, false, true, true, 0},
		{true, true, true, false, 0.7f},
		{false, true, true, false, 0},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(testing::Message() << "melee " << r.melee << " lock " << r.lockStill
										<< " select melee " << r.selectMelee);
		player->setUsingMeleeWeapon(r.melee);
		player->setLockRangedStill(r.lockStill);
		// The one sample of the effect has run out.
		for (int i = 0; i < 20; ++i)
			Frame(kFrameMs);
		plays.clear();
		if (r.selectMelee)
			game->weaponMeleeSelected();
		else
			game->weaponRangedSelected();
		EXPECT_EQ(player->isUsingMeleeWeapon(), r.meleeAfter);
		ASSERT_EQ(plays.size(), r.volume > 0 ? 1u : 0u);
		if (!plays.empty()) {
			EXPECT_EQ(plays[0].name, "weaponchange");
			EXPECT_FLOAT_EQ(plays[0].volume, r.volume);
			EXPECT_FLOAT_EQ(plays[0].pan, 0);
		}
		if (r.lockStill) {
			EXPECT_EQ(game->getWeaponToggle()->getSelectedButton(),
				game->getWeaponToggle()->getWeaponRangedButton());
		}
	}
	player->setLockRangedStill(false);

	// Picking a button of the toggle with the pointer changes the weapon the same way.
	WeaponToggle* toggle = game->getWeaponToggle();
	player->setUsingMeleeWeapon(true);
	toggle->setSelectedButton(toggle->getWeaponMeleeButton());
	for (bool melee : {false, true}) {
		OvGUI::GraphicButton* button =
			melee ? toggle->getWeaponMeleeButton() : toggle->getWeaponRangedButton();
		PointAtScreen(button->getAbsPixPosX() + button->getPixWidth() / 2,
			button->getAbsPixPosY() + button->getPixHeight() / 2);
		Click();
		EXPECT_EQ(player->isUsingMeleeWeapon(), melee);
		EXPECT_EQ(toggle->getSelectedButton(), button);
	}
}

// The shot of the player's undefended attack empties the firearm half way through the aim;
// the toggle must not hand the player its sword while the aim still runs.
TEST_F(GameWindowInputTest, TheShotOfAnAimKeepsTheFirearmUntilTheAimIsOver)
{
	player->takeMeleeWeapon(new Weapon(player, nullptr, Weapon::kMeleeKind));
	player->takeRangedWeapon(new Weapon(player, nullptr, Weapon::kRangedKind));
	player->setUsingMeleeWeapon(false);
	Weapon* firearm = player->getRangedWeapon();
	firearm->setLoaded();
	CharacterElement* target = AddCharacter("target", france, 100, 0);
	target->setMaxHitPoints(1000000);
	target->setHitPoints(1000000);
	WeaponToggle* toggle = game->getWeaponToggle();
	toggle->setSelectedButton(toggle->getWeaponRangedButton());
	StateMessages::instance()->undefendedAttack(player, target);

	int frames = 0;
	while (firearm->isLoaded() && frames < 200) {
		Frame(kFrameMs);
		++frames;
	}
	ASSERT_FALSE(firearm->isLoaded()) << "the shot was fired";
	ASSERT_TRUE(player->getStateUndefendedAttack());
	ASSERT_TRUE(player->getStateUndefendedAttack()->stillInAttackAnimation());
	// The toggle reads the empty firearm in the next frame.
	Frame(kFrameMs);
	EXPECT_FALSE(player->isUsingMeleeWeapon());
	EXPECT_EQ(toggle->getSelectedButton(), toggle->getWeaponRangedButton());
}

TEST_F(GameWindowInputTest, DismountButtonPlaceAndWhatTheDismountDoes)
{
	// Where the dismount button stands beside the inventory and map buttons.
	struct Place {
		bool inventory, map;
		int x;
	};
	Place const places[] = {{true, true, 148}, {true, false, 102}, {false, true, 56},
		{false, false, 56}};
	for (Place const& p : places) {
		SCOPED_TRACE(testing::Message() << "inventory " << p.inventory << " map " << p.map);
		game->setInventoryButtonVisible(p.inventory);
		game->setMapButtonVisible(p.map);
		EXPECT_EQ(game->getDismountButton()->getPixAlPosX(), p.x);
	}
	game->setInventoryButtonVisible(true);
	game->setMapButtonVisible(true);

	// A click on the dismount button takes the player off its mount where it stands, unless
	// a script holds the player in place.
	struct Row {
		bool locked;
		bool stillRiding;
	};
	Row const rows[] = {{false, false}, {true, true}};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.locked ? "locked" : "free");
		TestMount mount(game);
		mount.setPos(player->getPos());
		ASSERT_TRUE(mount.addDriver(player));
		Frame(kFrameMs);
		OvGUI::GraphicButton* dismount = game->getDismountButton();
		ASSERT_TRUE(dismount->isVisible()) << "shown while the player rides";
		Vector2d const at = player->getPos();
		if (r.locked)
			game->lockPlayerInPlace();
		PointAtScreen(dismount->getAbsPixPosX() + dismount->getPixWidth() / 2,
			dismount->getAbsPixPosY() + dismount->getPixHeight() / 2);
		Click();
		EXPECT_EQ(player->getDrivingVehicle() != nullptr, r.stillRiding);
		EXPECT_EQ(player->getPos(), at);
		EXPECT_EQ(player->getLastOrder().kind, -1) << "a click on the HUD gives no order";
		if (r.locked)
			game->unlockPlayerInPlace();
		mount.removeDriver(player);
		Frame(kFrameMs);
	}
}

} // namespace
