// Visibility groups: showing and hiding switch every member and relink the path nodes of the
// first member's level over the area of all members, once per change; a group that was never
// shown ignores a hide; the manager finds groups by name and owns only its wrappers.
//
// Relinking is observed through path nodes that carry a stale link to a far node: a node the
// engine relinks loses that link. The engine relinks the nodes within a circle around the
// changed rectangle grown by 300 on every side (radius half its longer side).
#include "game/levels/tiles_testutil.h"

#include "game/characters/nodeelement.h"
#include "game/characters/pathnodes.h"
#include "game/levels/elementengine.h"
#include "game/levels/layer.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/levels/supertileelement.h"
#include "game/levels/togglevisels.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using OvGUI::Vector2d;

// A 40 x 40 tile with an outline, so that showing it closes paths.
char const kBlockDef[] = R"(<tiledef name="block" cellname="grass"><convexpolygons>
  <convexpoly><point x="-20" y="-20"/><point x="20" y="-20"/><point x="20" y="20"/>
  <point x="-20" y="20"/></convexpoly></convexpolygons></tiledef>)";

class ToggleVisTest : public tiletest::TilesTest {
protected:
	void SetUp() override
	{
		tiletest::TilesTest::SetUp();
		PathNodes::registerWithLevels();
		loadDefs(kBlockDef);
		for (auto* level : {&first, &second}) {
			*level = std::make_unique<Level>(window.get(), nullptr);
			(*level)->getElementEngine()->addLayer();
		}
	}
	void TearDown() override
	{
		manager.reset();
		first.reset();
		second.reset();
		tiletest::TilesTest::TearDown();
	}

	// A super tile of the group "gate" in the level, filed in its layer and in the manager.
	SuperTileElement* gateTile(Level* level, double x, double y)
	{
		auto* tile = new SuperTileElement(TileElementDefs::instance()->get("block"));
		tile->setPos(Vector2d(x, y));
		tile->setToggleVis("gate");
		tile->setHeightInLevel(0); // takes the extents from the definition
		EXPECT_TRUE(level->getElementEngine()->addElement(tile, 0));
		manager->addSuperTile(tile, level);
		return tile;
	}
	// A path node with a stale link to a far node of its own.
	NodeElement* probe(Level* level, double x, double y)
	{
		auto* node = addNode(level, x, y);
		NodeElement* far = addNode(level, 3000 + x, 3000 + y);
		EXPECT_TRUE(node->addSibling(far));
		stale.emplace_back(node, far);
		return node;
	}
	NodeElement* addNode(Level* level, double x, double y)
	{
		auto* node = new NodeElement();
		node->setPos(Vector2d(x, y));
		level->getElementEngine()->getNodeQuadtree()->addElement(node);
		return node;
	}
	// Which probes were relinked since their stale links were made; makes them again.
	std::vector<bool> relinked()
	{
		std::vector<bool> out;
		for (auto [node, far] : stale) {
			out.push_back(!node->siblingExists(far));
			node->addSibling(far);
		}
		return out;
	}

	std::unique_ptr<Level> first, second;
	std::unique_ptr<ToggleVisElsManager> manager = std::make_unique<ToggleVisElsManager>();
	std::vector<std::pair<NodeElement*, NodeElement*>> stale;
};

TEST_F(ToggleVisTest, ShowingRelinksTheFirstLevelOverAllMembersOnceAndHidingAgain)
{
	SuperTileElement* a = gateTile(first.get(), 0, 0);
	SuperTileElement* b = gateTile(first.get(), 400, 80);
	SuperTileElement* elsewhere = gateTile(second.get(), 0, 0);
	ASSERT_EQ(a->getExtentX1(), -20);
	ASSERT_EQ(b->getExtentY2(), 100);
	EXPECT_FALSE(a->isToggleVisOn()) << "group members start hidden";
	// The rectangle -20..420 x -20..100 grown by 300 has its centre at (200, 40) and a
	// radius of 520: probes just inside and just outside it on both axes.
	std::vector<bool> const inside = {true, true, true, true, false, false, false, false};
	for (auto [x, y] : {std::pair{-315.0, 40.0}, {715.0, 40.0}, {200.0, -475.0}, {200.0, 555.0},
			 {-325.0, 40.0}, {725.0, 40.0}, {200.0, -485.0}, {200.0, 565.0}})
		probe(first.get(), x, y);
	probe(second.get(), 0, 30); // under the other level's member

	ToggleVisEls* gate = manager->getToggleVisEls("gate");
	ASSERT_EQ(gate->getNumMembers(), 3);
	EXPECT_EQ(gate->getLevel(), first.get());
	manager->setVisible("gate", true);
	std::vector<bool> expected = inside;
	expected.push_back(false); // the other level is not relinked
	EXPECT_EQ(relinked(), expected);
	EXPECT_TRUE(a->isToggleVisOn());
	EXPECT_TRUE(b->isToggleVisOn());
	EXPECT_TRUE(elsewhere->isToggleVisOn());

	manager->setVisible("gate", true);
	EXPECT_EQ(relinked(), std::vector<bool>(9, false)) << "already shown";

	manager->setVisible("gate", false);
	EXPECT_EQ(relinked(), expected);
	EXPECT_FALSE(a->isToggleVisOn());
	EXPECT_FALSE(elsewhere->isToggleVisOn());
}

TEST_F(ToggleVisTest, HidingAGroupThatWasNeverShownDoesNothing)
{
	SuperTileElement* a = gateTile(first.get(), 0, 0);
	SuperTileElement* b = gateTile(first.get(), 400, 80);
	probe(first.get(), 0, 30);
	a->setToggleVisOn(true); // shown some other way
	manager->setVisible("gate", false);
	EXPECT_TRUE(a->isToggleVisOn());
	EXPECT_FALSE(b->isToggleVisOn());
	EXPECT_EQ(relinked(), std::vector<bool>{false});
	EXPECT_FALSE(manager->getToggleVisEls("gate")->getVisible());
}

TEST_F(ToggleVisTest, UnknownNamesChangeNothingAndLookingANameUpMakesAnEmptyGroup)
{
	SuperTileElement* a = gateTile(first.get(), 0, 0);
	probe(first.get(), 0, 30);
	manager->setVisible("nothing", true);
	EXPECT_FALSE(a->isToggleVisOn());
	EXPECT_EQ(relinked(), std::vector<bool>{false});

	ToggleVisEls* empty = manager->getToggleVisEls("empty");
	EXPECT_EQ(empty->getNumMembers(), 0);
	EXPECT_EQ(manager->getToggleVisEls("empty"), empty);
	manager->setVisible("empty", true); // no members, no level: nothing to relink
	EXPECT_TRUE(empty->getVisible());
}

TEST_F(ToggleVisTest, DestroyingTheManagerLeavesTheElementsToTheirLayers)
{
	SuperTileElement* a = gateTile(first.get(), 0, 0);
	gateTile(first.get(), 400, 80);
	manager->setVisible("gate", true);
	manager.reset();
	EXPECT_EQ(first->getElementEngine()->getLayer(0)->getNumElements(), 2);
	EXPECT_TRUE(a->isToggleVisOn());
	a->setToggleVisOn(false); // still a live element
	EXPECT_FALSE(a->isToggleVisOn());
}

} // namespace
