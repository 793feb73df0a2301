// Ground looks: what "grounditemtypes.xml" gives (size from the cell, the areas from the visual
// box, the extents, looks without a cell), how item types answer through them, and the
// drawing of a look with and without the highlight.
#include "pickups_testutil.h"

#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using econtest::PickUpTest;

struct Box {
	double x1, y1, x2, y2;
};

Box BoxOf(OvGUI::ConvexPolygons* polys)
{
	if (!polys)
		return {0, 0, 0, 0};
	EXPECT_EQ(polys->size(), 1u);
	return {polys->getLocalMinExtentX(), polys->getLocalMinExtentY(), polys->getLocalMaxExtentX(),
		polys->getLocalMaxExtentY()};
}

void ExpectBox(Box got, Box want, char const* what)
{
	SCOPED_TRACE(what);
	EXPECT_DOUBLE_EQ(got.x1, want.x1);
	EXPECT_DOUBLE_EQ(got.y1, want.y1);
	EXPECT_DOUBLE_EQ(got.x2, want.x2);
	EXPECT_DOUBLE_EQ(got.y2, want.y2);
}

TEST_F(PickUpTest, AGroundLookTakesItsSizeFromItsCellAndItsAreasFromTheVisualBox)
{
	struct Case {
		char const* name;
		Box outer, highlight, inner;
		int x1, y1, x2, y2;
	} const cases[] = {
		// The cell is 40 x 30; the visual box 28 larger.
		{"plain", {-34, -29, 34, 29}, {-39, -34, 39, 34}, {-10, -7.5, 10, 7.5}, -39, -34, 39, 34},
		// The offset moves the areas but not the ground size's share of the extents.
		{"shifted", {66, -29, 134, 29}, {61, -34, 139, 34}, {90, -7.5, 110, 7.5}, -20, -34, 139,
			34},
		// Odd sizes lose a pixel to the integer halves; the cell still bounds the extents.
		{"narrow", {-4, -3, 4, 3}, {-9, -8, 9, 8}, {-10, -7.5, 10, 7.5}, -20, -15, 20, 15},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		GroundItemType* look = GroundItemTypes::instance()->getGroundItemTypeFromString(c.name);
		ASSERT_NE(look, nullptr);
		EXPECT_EQ(look->getGroundWidth(), 40);
		EXPECT_EQ(look->getGroundHeight(), 30);
		ExpectBox(BoxOf(look->getGroundOuterMouseOverPolys()), c.outer, "outer");
		ExpectBox(BoxOf(look->getGroundHighlightMouseOverPolys()), c.highlight, "highlight");
		ExpectBox(BoxOf(look->getGroundInnerMouseOverPolys()), c.inner, "inner");
		EXPECT_EQ(look->getLocalExtentX1(), c.x1);
		EXPECT_EQ(look->getLocalExtentY1(), c.y1);
		EXPECT_EQ(look->getLocalExtentX2(), c.x2);
		EXPECT_EQ(look->getLocalExtentY2(), c.y2);
	}
	// Reticle and sparkle keep their defaults unless given.
	GroundItemType* plain = GroundItemTypes::instance()->getGroundItemTypeFromString("plain");
	EXPECT_EQ(plain->getReticleWidth(), 20);
	EXPECT_EQ(plain->getReticleHeight(), 10);
	EXPECT_EQ(plain->getReticleNumIcons(), 5);
	EXPECT_EQ(plain->getSparkleOffsetX(), -2);
	EXPECT_EQ(plain->getSparkleOffsetY(), -2);
	EXPECT_EQ(plain->getGroundAngle(), 0.0f);
	// A look whose cell does not exist has no size and is left out.
	EXPECT_EQ(GroundItemTypes::instance()->getGroundItemTypeFromString("lost"), nullptr);
	EXPECT_EQ(GroundItemTypes::instance()->getAll().size(), 5u);
	// Sizes and offsets at the ends of the int range make areas at the ends too, never an
	// overflow.
	GroundItemType* vast = GroundItemTypes::instance()->getGroundItemTypeFromString("vast");
	EXPECT_EQ(vast->getLocalExtentX1(), -20);
	EXPECT_EQ(vast->getLocalExtentX2(), INT_MAX);
	EXPECT_EQ(vast->getLocalExtentY1(), INT_MIN);
	EXPECT_EQ(vast->getLocalExtentY2(), 15);
}

TEST_F(PickUpTest, ItemTypesAnswerGroundQuestionsThroughTheirLook)
{
	ItemType* ring = type("ruby_ring");
	ASSERT_NE(ring->getGroundType(), nullptr);
	EXPECT_FLOAT_EQ(ring->getGroundAngle(), 30.0f);
	EXPECT_DOUBLE_EQ(ring->getReticleAngle(), 30.0) << "the reticle turns with the item";
	EXPECT_DOUBLE_EQ(ring->getGroundDrawPointY(), 4.0);
	EXPECT_EQ(ring->getReticleWidth(), 44);
	EXPECT_EQ(ring->getReticleHeight(), 22);
	EXPECT_EQ(ring->getReticleNumIcons(), 7);
	EXPECT_EQ(ring->getReticleOffsetX(), 1);
	EXPECT_EQ(ring->getReticleOffsetY(), -2);
	EXPECT_EQ(ring->getSparkleOffsetX(), 5);
	EXPECT_EQ(ring->getSparkleOffsetY(), -6);
	// Without a look (none named, or one left out) nothing can lie on the ground.
	for (char const* name : {"bare", "ghost"}) {
		SCOPED_TRACE(name);
		EXPECT_EQ(type(name)->getGroundType(), nullptr);
		EXPECT_EQ(type(name)->createItemElement(game.get()), nullptr);
		EXPECT_EQ(ItemTypes::instance()->createItemElement(name, game.get()), nullptr);
	}
	EXPECT_EQ(ItemTypes::instance()->createItemElement("nothing", game.get()), nullptr);
	auto made = ItemTypes::instance()->createItemElement("ruby_ring", game.get());
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(made->getItemType(), ring);
}

TEST_F(PickUpTest, AHighlightedLookIsDrawnTwiceTheSecondTimeAdditive)
{
	OvGUI::Window screen;
	screen.setSpriteLeft(-100);
	screen.setSpriteTop(-50);
	GroundItemType* look = GroundItemTypes::instance()->getGroundItemTypeFromString("tilted");
	for (bool highlighted : {false, true}) {
		SCOPED_TRACE(highlighted);
		recording->rec->Clear();
		look->drawOnGround(&screen, OvGUI::Vector2d(10.7, 20.2), highlighted);
		auto const drawn = quads();
		ASSERT_EQ(drawn.size(), highlighted ? 2u : 1u);
		// Centred on the level point (10, 20) seen from (-100, -50), turned 30 degrees.
		EXPECT_NEAR(drawn[0].cx, 110, 0.01);
		EXPECT_NEAR(drawn[0].cy, 70, 0.01);
		EXPECT_NEAR(drawn[0].xAngle, 30, 0.01);
		EXPECT_EQ(drawn[0].colour.Red(), 127) << "the look's tint";
		if (highlighted) {
			EXPECT_NEAR(drawn[1].cx, drawn[0].cx, 0.01);
			EXPECT_NE(drawn[1].blend, drawn[0].blend);
			EXPECT_EQ(drawn[1].alpha, 76) << "0.3 of full";
		}
	}
}

} // namespace
