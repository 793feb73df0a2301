// The pick-up directory and the drop-position finder, and the inventory screen's modes and
// slot rectangles.
#include "pickups_testutil.h"

#include "game/story/scriptmanager.h"
#include "script/luabind.h"
#include "script/script.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

#include "game/economy/inventorymatrix.h"
#include "game/screens/inventorywindow.h"
#include "game/economy/pickupmanager.h"
#include "game/levels/level.h"

#include <gtest/gtest.h>

namespace {

using econtest::EconomyTest;
using econtest::PickUpTest;

// Something solid that fills its square: every drop point inside is refused.
class SolidBlock : public Element {
public:
	// The outline is borrowed, not owned: it must outlive the block. In the test below the
	// polygons are declared first and so are destroyed last.
	explicit SolidBlock(OvGUI::ConvexPolygons* outline) : outline(outline) {}
	OvGUI::Vector2d getPos() override { return OvGUI::Vector2d(0, 0); }
	void setPos(OvGUI::Vector2d) override {}
	OvGUI::Vector2d getVel() override { return OvGUI::Vector2d(0, 0); }
	double getAngle() override { return 0; }
	double getWidth() override { return 200; }
	double getHeight() override { return 200; }
	// These extents agree with the position, the 200 by 200 size and the outline the test hands
	// in; a change to one needs the same change in the others.
	int getExtentX1() override { return -100; }
	int getExtentX2() override { return 100; }
	int getExtentY1() override { return -100; }
	int getExtentY2() override { return 100; }
	double getBiggerDim() override { return 200; }
	int getElementType() override { return kElementEntity; }
	int getIntersectionType() override { return kIntersectStatic; }
	void intersectAndAddToList(Element*, std::list<IntersectedElements*>&) override {}
	void doReaction(Element*, OvGUI::Vector2d) override {}
	OvGUI::ConvexPolygons* getIntersectionPolys() override { return outline; }
	// The node is only remembered and handed back by getQuadtree; the block never follows or frees
	// it.
	void setQuadtree(Quadtree* node) override { quadtree = node; }
	Quadtree* getQuadtree() override { return quadtree; }
	// The circle round the square, rounded up so that the corners stay inside: 200 times the root
	// of 2 is 282.8, and half of that is 141.4.
	double getDiameter() override { return 283; }
	double getRadius() override { return 142; }
	// The block never asks to be swept out, so whoever adds it to an engine has to take it out
	// again.
	bool getDeleteMe() override { return false; }
	double getDrawPointY() override { return 0; }
	void update() override {}
	void draw(OvGUI::Window*) override {}

private:
	OvGUI::ConvexPolygons* outline;
	Quadtree* quadtree = nullptr;
};

TEST_F(EconomyTest, ADropPositionLiesInTheBoxOrIsThePointItself)
{
	PickUpManager pickUps(nullptr);
	Level level(window.get(), nullptr);
	struct Case {
		Level* level;
		double w, h;
	};
	// A box of no size and a missing level both have to give back the point unchanged, whatever
	// the random source says.
	Case const cases[] = {{&level, 60, 45}, {&level, 0, 0}, {nullptr, 60, 45}};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << (c.level ? "level " : "no level ") << c.w);
		// The position is random, so one call proves little; the bounds have to hold for each of
		// twenty.
		for (int i = 0; i < 20; ++i) {
			// Neither -1 can be a right answer here, so a call that left its outputs alone would
			// be noticed.
			int x = -1;
			int y = -1;
			pickUps.getGoodDropPos(c.level, 100, 200, c.w, c.h, x, y);
			if (!c.level || c.w == 0) {
				EXPECT_EQ(x, 100);
				EXPECT_EQ(y, 200);
			} else {
				EXPECT_LE(std::abs(x - 100), 30);
				// The box is centred on the point: 45 high is 22.5 either way, and rounding to
				// whole units can make that 23.
				EXPECT_LE(std::abs(y - 200), 23);
			}
		}
	}
}

TEST_F(PickUpTest, NamedPickUpsAreLookedUpWithoutAddingNames)
{
	pickUps()->createItemRef("key", "spoon", "cellar", 0, 0, false);
	PickUpElement* first = pickUps()->get("key");
	pickUps()->createMoneyRef("key", 5, "cellar", 10, 0, false);
	PickUpElement* second = pickUps()->get("key");
	pickUps()->createMoneyRef("gate", 6, "cellar", 20, 0, false);
	// The same name now answers with another object, so the later call took the name over.
	ASSERT_TRUE(first && second && first != second);
	EXPECT_EQ(lying(cellar()).size(), 3u) << "a replaced name leaves its pick-up lying";
	// Nothing made, nothing named: an unknown type, a type with no look, an unknown level.
	pickUps()->createItemRef("gate", "nothing", "cellar", 0, 0, false);
	pickUps()->createItemRef("gate", "bare", "cellar", 0, 0, false);
	pickUps()->createMoneyRef("gate", 5, "cave", 0, 0, false);
	// The money of 6 made further up still holds the name: a call that makes nothing neither
	// replaces nor clears an existing entry.
	EXPECT_EQ(dynamic_cast<MoneyElement*>(pickUps()->get("gate"))->getAmount(), 6);
	EXPECT_EQ(pickUps()->get("nothing"), nullptr);
	EXPECT_FALSE(pickUps()->elementExists("nothing"));
	pickUps()->deleteElement("nothing");
	// Only "gate" and "key" count. Asking for "nothing" three times, the last time to delete it,
	// must not leave an empty entry behind.
	EXPECT_EQ(pickUps()->getNumNamed(), 2u);
	// The first entry in name order goes: "gate" before "key".
	PickUpElement* gate = pickUps()->get("gate");
	pickUps()->createMoneyRef("key", 7, "cellar", 30, 0, false);
	// Removal goes by the element and drops its name at once, whereas deleteElement only marks the
	// pick-up and leaves the name until the sweep.
	pickUps()->removeElement(gate);
	EXPECT_FALSE(pickUps()->elementExists("gate"));
	EXPECT_TRUE(pickUps()->elementExists("key"));
}

TEST_F(PickUpTest, PickUpsArePlacedInLayerSixOfANamedLevelOrNotMadeAtAll)
{
	struct Case {
		char const* what;
		char const* item; // null: money
		char const* level;
		int x, y;
		bool fall;
		bool made;
	} const cases[] = {
		{"an item", "spoon", "cellar", 10, -20, false, true},
		{"an item that hops", "spoon", "attic", 10, -20, true, true},
		{"money that hops", nullptr, "attic", 5, 5, true, true},
		{"an unknown item", "nothing", "cellar", 0, 0, false, false},
		{"an item without a look", "bare", "cellar", 0, 0, false, false},
		{"in an unknown level", "spoon", "cave", 0, 0, false, false},
		{"money in an unknown level", nullptr, "cave", 0, 0, false, false},
		{"outside every level", "spoon", "cellar", 40000, 0, false, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// Both levels are counted together, so a pick-up that landed in the wrong one, or one left
		// behind by a refused call, shows in the sum.
		size_t const before = lying(cellar()).size() + lying(attic()).size();
		PickUpElement* p = c.item
			? pickUps()->createReturnItem(c.item, c.level, c.x, c.y, c.fall)
			: pickUps()->createReturnMoney(9, c.level, c.x, c.y, c.fall);
		// Null is the caller's only sign that nothing was laid down; a position of 40000, outside
		// the level, gives it just as an unknown name does.
		EXPECT_EQ(p != nullptr, c.made);
		EXPECT_EQ(lying(cellar()).size() + lying(attic()).size(), before + (c.made ? 1 : 0));
		if (!p)
			continue;
		Level* level = game->getLevel(c.level);
		EXPECT_EQ(p->getLevel(), level);
		std::vector<PickUpElement*> there = lying(level);
		EXPECT_NE(std::find(there.begin(), there.end(), p), there.end());
		EXPECT_EQ(p->getPos(), OvGUI::Vector2d(c.x, c.y));
		EXPECT_EQ(p->isFalling(), c.fall);
	}
}

TEST_F(PickUpTest, ScriptsMakeNameFindAndDeletePickUps)
{
	// Each startup script is replaced by a single Lua comment before the script manager is first
	// asked for, so no real script takes part. The text is 11 bytes long, newline included.
	for (char const* name : ScriptManager::kStartupFiles) {
		std::string const path = std::string("scripts/") + name;
		TFile::AddMemoryFile(path.c_str(), "-- nothing\n", 11);
	}
	ScriptManager* scripts = ScriptManager::instance();
	// The script functions called below work on this manager, so it has to be set before the first
	// script runs.
	scripts->setPickUpManager(pickUps());
	auto run = [&](char const* code) { scripts->getCharacterScript()->DoLuaString(code); };
	// Reads a Lua global as text. Booleans are spelled out by hand, because Lua itself converts
	// only strings and numbers.
	auto global = [&](char const* name) {
		lua_State* L = scripts->getState();
		lua_getglobal(L, name);
		std::string const text = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
		                                              : LuaBind::ToText(L, -1).c_str();
		// The text is already copied; popping leaves the Lua stack as it was, however often the
		// helper is called.
		lua_pop(L, 1);
		return text;
	};
	run("createItem('', 'spoon', 'cellar', 10.5, -3.5, false)"
	    "createItem('lamp', 'spoon', 'cellar', 1, 2, 1)"
	    "createItem('lamp', 'ointment', 'cellar', 3, 4, nil)"
	    "createMoney('purse', 2.5, 'attic', -7.49, 8, true)"
	    "createMoney('', 4, 'cellar', 0, 0)"
	    "createItem('none', 'spoon', 'cave', 0, 0, true)"
	    "lamp = pickUpElementExists('lamp') purse = pickUpElementExists('purse')"
	    "none = pickUpElementExists('none') blank = pickUpElementExists('')");
	EXPECT_EQ(global("lamp") + global("purse") + global("none") + global("blank"),
		"truetruefalsefalse");
	// The unnamed spoon, both lamps and the unnamed money. The purse lies in the attic, and the
	// spoon for the unknown cave was never made.
	EXPECT_EQ(lying(cellar()).size(), 4u);
	auto* lamp = dynamic_cast<ItemElement*>(pickUps()->get("lamp"));
	ASSERT_NE(lamp, nullptr);
	EXPECT_STREQ(lamp->getItemType()->getName().c_str(), "ointment") << "the later one";
	EXPECT_FALSE(lamp->isFalling()) << "nil is false";
	auto* purse = dynamic_cast<MoneyElement*>(pickUps()->get("purse"));
	ASSERT_NE(purse, nullptr);
	// 2.5 becomes 3, so halves do not go to the even neighbour, which would be 2.
	EXPECT_EQ(purse->getAmount(), 3) << "rounded";
	EXPECT_EQ(purse->getPos(), OvGUI::Vector2d(-7, 8));
	EXPECT_TRUE(purse->isFalling()) << "any true value";

	run("deletePickUpElement('lamp') deletePickUpElement('nothing')"
	    "marked = pickUpElementExists('lamp')"
	    "x, y = getGoodDropPos('cellar', 100.4, 200.6, 0, 0)"
	    "cx, cy = getGoodDropPos('cave', 5, 6, 50, 50)"
	    "nx, ny = getGoodDropPos('cellar', 1, 2, 0/0, 1/0)");
	EXPECT_EQ(global("marked"), "true") << "until its level sweeps it out";
	EXPECT_TRUE(lamp->getDeleteMe());
	// Coordinates are rounded, not cut: 100.4 gives 100 and 200.6 gives 201.
	EXPECT_EQ(global("x") + "," + global("y"), "100,201");
	EXPECT_EQ(global("cx") + "," + global("cy"), "5,6");
	// In Lua 0/0 is not a number and 1/0 is infinite; a box of such a size counts as none, and the
	// point comes back.
	EXPECT_EQ(global("nx") + "," + global("ny"), "1,2");
	// The sweep destroys the marked lamp, so from here on only its name may be asked for, not the
	// pointer.
	cellar()->getElementEngine()->update(false);
	run("gone = pickUpElementExists('lamp')");
	EXPECT_EQ(global("gone"), "false");
	// The script manager is a singleton that was given this fixture's pick-up manager; it goes
	// before the fixture does, or it would keep a stale pointer.
	ScriptManager::deleteInstance();
}

TEST_F(PickUpTest, ADropPositionKeepsAwayFromOtherPickUpsAndOutOfSolidThings)
{
	// All ten candidates inside something solid: the point itself.
	OvGUI::ConvexPolygons wall;
	auto* square = new OvGUI::ConvexPolygon();
	square->createRect(-100, -100, 100, 100);
	wall.add(square);
	SolidBlock block(&wall);
	ASSERT_TRUE(cellar()->getElementEngine()->addElement(&block, 3));
	int x = 0, y = 0;
	// The box reaches 30 and 22.5 units from the point, the block 100 each way, so no candidate
	// can miss it.
	pickUps()->getGoodDropPos(cellar(), 0, 0, 60, 45, x, y);
	EXPECT_EQ(x, 0);
	EXPECT_EQ(y, 0);
	// The block has to leave before the next part, where it would again force the point itself,
	// and before it goes out of scope while the engine still lists it.
	ASSERT_TRUE(cellar()->getElementEngine()->removeElement(&block, 3));
	// Beside a heap the farthest of the ten candidates wins.
	pickUps()->createMoney(3, "cellar", 0, 0, false);
	// Holds the sum of the twenty distances; the division comes in the check below.
	double nearest = 0;
	for (int i = 0; i < 20; ++i) {
		pickUps()->getGoodDropPos(cellar(), 0, 0, 60, 45, x, y);
		nearest += std::hypot(x, y);
	}
	// The corners of the box are 37.5 units away (30 and 22.5), so that is about the most the
	// average could reach.
	EXPECT_GT(nearest / 20, 20.0) << "a box of 60 x 45: one of ten random points is far";
}

TEST_F(EconomyTest, TheInventoryScreenOpensOnAMatrixInAMode)
{
	InventoryWindow screen;
	EXPECT_STREQ(screen.getName().c_str(), "inventory");
	auto shop = std::make_shared<InventoryMatrix>(8, 7, 3);
	// A selection left from before, so that the -1 checks below prove that init clears it.
	screen.setSelected(2, 1);
	screen.init(shop, InventoryWindow::kModeBuy);
	EXPECT_EQ(screen.getInvType(), 1);
	EXPECT_EQ(screen.getMatrix(), shop);
	EXPECT_EQ(screen.getSelectedX(), -1);
	EXPECT_EQ(screen.getSelectedY(), -1);
	int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
	// The last slot of an 8 by 7 matrix, as columns and rows count from 0.
	ASSERT_TRUE(screen.getInvItemBounds(7, 6, x1, y1, x2, y2));
	// Measured from the screen's own corner, so the check holds wherever the screen is placed.
	EXPECT_EQ(x1 - screen.getLeft(), 403);
	EXPECT_EQ(y1 - screen.getTop(), 402);
	EXPECT_EQ(x2 - x1, 55);
	EXPECT_EQ(y2 - y1, 56);
	EXPECT_FALSE(screen.getInvItemBounds(-1, 0, x1, y1, x2, y2));
	EXPECT_FALSE(screen.getInvItemBounds(8, 0, x1, y1, x2, y2));
	// A refused slot leaves the four outputs as the last good call set them.
	EXPECT_EQ(x2 - x1, 55);
}

} // namespace
