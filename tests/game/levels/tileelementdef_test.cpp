// Tile definitions: the table read from "tiledefs.xml", the sound types and sound areas (given
// and inferred from the name), the extents and sound strips, the draw point, and drawing.
#include "tiles_testutil.h"

#include "game/levels/tileelementdef.h"
#include "toolkit/pictures/animation.h"
#include "toolkit/pictures/animationdef.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using tiletest::TilesTest;

// The extra text goes in raw, just before the closing "/>", so it must be well-formed attributes
// with their own quotes. The default gives the definition a picture; passing an empty text leaves
// it without one, and the table then drops it.
std::string Def(std::string const& name, std::string const& extra = "cellname=\"grass\"")
{
	return "<tiledef name=\"" + name + "\" " + extra + "/>";
}

// An outline reaching from (-10, -5) to (12, 25).
char const kOutline[] = R"(<convexpolygons><convexpoly circleradius="30">
  <point x="-10" y="-5"/><point x="12" y="-5"/><point x="12" y="25"/><point x="-10" y="25"/>
</convexpoly></convexpolygons>)";

// All rows are loaded as one table, so their names must differ: a repeated name would keep only
// its last definition and an earlier row would be checked against the wrong one.
TEST_F(TilesTest, SoundTypesAndAreaCodesFromTextOrName)
{
	struct Case {
		std::string name, attributes;
		// An area code of 0 is the centre, 1 to 4 are corners, 5 to 8 two adjoining sides, 9 to 12
		// single sides, and -1 marks a given text that matched nothing.
		int soundType, areaCode;
	};
	// The names a to h12 hold no side word, so their results come from the attributes alone. In
	// the inferred rows "x_right_bottom_left" contains "bottom_left", which would be 5, but it
	// names three sides and so counts as centre, 0. "wall_top_right_corner_top" gives 4 because
	// the corner is recognised before the sides are counted.
	Case const cases[] = {
		{"a", "", 0, 0},
		{"b", "tilesoundtype=\"none\"", 0, 0},
		{"c", "tilesoundtype=\"soft\"", 1, 0},
		{"d", "tilesoundtype=\"hard\"", 2, 0},
		{"e", "tilesoundtype=\"firm\"", 3, 0},
		{"f", "tilesoundtype=\"wood\"", 4, 0},
		{"g", "tilesoundtype=\"gravel\"", 0, 0},
		// Every area text.
		{"h0", "soundtypeinter=\"center\"", 0, 0},
		{"h1", "soundtypeinter=\"bottom_left_corner\"", 0, 1},
		{"h2", "soundtypeinter=\"bottom_right_corner\"", 0, 2},
		{"h3", "soundtypeinter=\"top_left_corner\"", 0, 3},
		{"h4", "soundtypeinter=\"top_right_corner\"", 0, 4},
		{"h5", "soundtypeinter=\"bottom_left\"", 0, 5},
		{"h6", "soundtypeinter=\"bottom_right\"", 0, 6},
		{"h7", "soundtypeinter=\"top_left\"", 0, 7},
		{"h8", "soundtypeinter=\"top_right\"", 0, 8},
		{"h9", "soundtypeinter=\"bottom\"", 0, 9},
		{"h10", "soundtypeinter=\"left\"", 0, 10},
		{"h11", "soundtypeinter=\"right\"", 0, 11},
		{"h12", "soundtypeinter=\"top\"", 0, 12},
		// A text outside the table wins over the name.
		{"wall_left", "soundtypeinter=\"middle\"", 0, -1},
		// Inferred from the name: three open sides, corners before sides.
		{"wall_bottom_left_corner", "", 0, 1},
		{"wall_top_right_corner_top", "", 0, 4},
		{"floor_left_top_right", "", 0, 0},
		{"x_right_bottom_left", "", 0, 0},
		{"x_top_right_bottom", "", 0, 0},
		{"y_bottom_left_top", "", 0, 0},
		{"path_bottom_right", "", 0, 6},
		{"path_top_left", "", 0, 7},
		{"path_left", "", 0, 10},
		{"path_top", "", 0, 12},
		{"grass", "", 0, 0},
	};
	std::string xml;
	for (Case const& c : cases)
		xml += Def(c.name, "cellname=\"grass\" " + c.attributes);
	TileElementDefs* defs = loadDefs(xml);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		TileElementDef* def = defs->get(c.name.c_str());
		ASSERT_NE(def, nullptr);
		EXPECT_EQ(def->getSoundType(), c.soundType);
		EXPECT_EQ(def->getSoundAreaCode(), c.areaCode);
		// Area 1 is in use for every known code, the centre included; only the unmatched text, -1,
		// switches it off.
		EXPECT_EQ(def->getSoundTypeInter1(), c.areaCode >= 0);
		// Codes 5 to 8 need a second strip because they cover two sides, for example top_left (7)
		// with one along the top and one down the left.
		EXPECT_EQ(def->getSoundTypeInter2(), c.areaCode >= 5 && c.areaCode <= 8);
	}
}

TEST_F(TilesTest, TableKeepsTheLastOfANameAndDropsDefinitionsWithoutPicture)
{
	TileElementDefs* defs = loadDefs(Def("twice", "cellname=\"grass\"") +
	                                 Def("twice", "cellname=\"stone\"") +
	                                 Def("nopicture", "") + Def("unknown", "cellname=\"nope\"") +
	                                 "<other name=\"skipped\" cellname=\"grass\"/>");
	// Four names went in, one of them twice, and only "twice" remains. The count also covers
	// "unknown", whose cell does not exist and which is not looked up below.
	EXPECT_EQ(defs->size(), 1u);
	ASSERT_NE(defs->get("twice"), nullptr);
	// Cell 1 is "stone", so the later of the two definitions has won.
	EXPECT_EQ(defs->get("twice")->getCell()->getCellIndex(), 1);
	EXPECT_EQ(defs->get("nopicture"), nullptr);
	EXPECT_EQ(defs->get("skipped"), nullptr);
	EXPECT_EQ(defs->size(), 1u); // asking never adds

	// Without a file the table is empty.
	TileElementDefs::deleteInstance();
	// The old table is deleted before the file is emptied and instance() called, since a table
	// that still existed would be handed back with its old entry.
	TFile::AddMemoryFile("tiledefs.xml", nullptr, 0);
	EXPECT_EQ(TileElementDefs::instance()->size(), 0u);
}

TEST_F(TilesTest, ExtentsSoundStripsAndDrawPoint)
{
	// Extents are whole numbers around the tile's centre, while sound areas keep fractions: the 41
	// wide picture has extents -20 to 21 but a sound area from -20.5 to 20.5.
	struct Case {
		// Only a label for the trace. The definition is always called "t", which names no side, so
		// an area can come only from the attributes.
		char const* name;
		std::string attributes;
		int x1, x2, y1, y2;               // local extents
		// A strip is 0.4 of the picture's width deep. For 40 that is 16, so a bottom strip runs
		// from 20 - 16 = 4 to 20. The 40x60 tile's left strip also ends at -20 + 16 = -4; a depth
		// taken from the height would be 24 and end at 4.
		double a1[4];                     // sound area 1 x1, x2, y1, y2
		bool area2On;
		// Checked even when area 2 is off: a known area leaves zeros there, an unknown one leaves
		// the initial -10 to 10.
		double a2[4];
		double drawPointY;
	};
	// An outline can only widen the extents. Here it spans -10 to 12 across, inside the picture's
	// -20 to 20, but reaches down to 25, so only y2 grows. The sound area still follows the
	// picture. The draw point becomes the outline's lowest y, 25, unless one is given, and a given
	// 0 counts as given.
	Case const cases[] = {
		{"bottom 40x40", "cellname=\"grass\" soundtypeinter=\"bottom\"", -20, 20, -20, 20,
		 {-20, 20, 4, 20}, false, {0, 0, 0, 0}, 0},
		{"left 40x60: depth from the width", "cellname=\"tall\" soundtypeinter=\"left\"", -20,
		 20, -30, 30, {-20, -4, -30, 30}, false, {0, 0, 0, 0}, 0},
		{"bottom_right corner", "cellname=\"grass\" soundtypeinter=\"bottom_right_corner\"",
		 -20, 20, -20, 20, {4, 20, 4, 20}, false, {0, 0, 0, 0}, 0},
		{"top_left two strips", "cellname=\"grass\" soundtypeinter=\"top_left\"", -20, 20, -20,
		 20, {-20, 20, -20, -4}, true, {-20, -4, -20, 20}, 0},
		{"bottom_right two strips", "cellname=\"grass\" soundtypeinter=\"bottom_right\"", -20,
		 20, -20, 20, {-20, 20, 4, 20}, true, {4, 20, -20, 20}, 0},
		{"center", "cellname=\"grass\"", -20, 20, -20, 20, {-20, 20, -20, 20}, false,
		 {0, 0, 0, 0}, 0},
		{"unknown area: all bounds as made", "cellname=\"grass\" soundtypeinter=\"middle\"",
		 -20, 20, -20, 20, {-10, 10, -10, 10}, false, {-10, 10, -10, 10}, 0},
		{"odd width", "cellname=\"odd\"", -20, 21, -20, 20, {-20.5, 20.5, -20, 20}, false,
		 {0, 0, 0, 0}, 0},
		{"turned 90: sides swap", "cellname=\"tall\" angle=\"90\"", -30, 30, -20, 20,
		 {-30, 30, -20, 20}, false, {0, 0, 0, 0}, 0},
		{"turned 0.05: sides stay", "cellname=\"tall\" angle=\"0.05\"", -20, 20, -30, 30,
		 {-20, 20, -30, 30}, false, {0, 0, 0, 0}, 0},
		{"size override", "cellname=\"grass\" width=\"80\" height=\"20\"", -40, 40, -10, 10,
		 {-40, 40, -10, 10}, false, {0, 0, 0, 0}, 0},
		{"outline sets extents and draw point", std::string("cellname=\"grass\">") + kOutline +
		 "</tiledef><tiledef name=\"unused\"", -20, 20, -20, 25, {-20, 20, -20, 20}, false,
		 {0, 0, 0, 0}, 25},
		{"given draw point wins", std::string("cellname=\"grass\" drawpointy=\"0\">") +
		 kOutline + "</tiledef><tiledef name=\"unused\"", -20, 20, -20, 25,
		 {-20, 20, -20, 20}, false, {0, 0, 0, 0}, 0},
		// A damaged outline reaching past the int range: the extents stop at its ends.
		{"outline beyond the int range",
		 std::string("cellname=\"grass\"><convexpolygons><convexpoly circleradius=\"30\">"
		             "<point x=\"-3e9\" y=\"-5\"/><point x=\"3e9\" y=\"-5\"/>"
		             "<point x=\"3e9\" y=\"25\"/><point x=\"-3e9\" y=\"25\"/>"
		             "</convexpoly></convexpolygons></tiledef><tiledef name=\"unused\""),
		 std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -20, 25,
		 {-20, 20, -20, 20}, false, {0, 0, 0, 0}, 25},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		// The outline rows close the "t" tag themselves and then open a second tiledef, "unused",
		// so that the "/>" added here still ends a valid element. That one has no picture and is
		// dropped.
		TileElementDefs* defs = loadDefs("<tiledef name=\"t\" " + c.attributes + "/>");
		TileElementDef* def = defs->get("t");
		ASSERT_NE(def, nullptr);
		EXPECT_EQ(def->getLocalExtentX1(), c.x1);
		EXPECT_EQ(def->getLocalExtentX2(), c.x2);
		EXPECT_EQ(def->getLocalExtentY1(), c.y1);
		EXPECT_EQ(def->getLocalExtentY2(), c.y2);
		EXPECT_DOUBLE_EQ(def->getSoundTypeInter1LocalExtentX1(), c.a1[0]);
		EXPECT_DOUBLE_EQ(def->getSoundTypeInter1LocalExtentX2(), c.a1[1]);
		EXPECT_DOUBLE_EQ(def->getSoundTypeInter1LocalExtentY1(), c.a1[2]);
		EXPECT_DOUBLE_EQ(def->getSoundTypeInter1LocalExtentY2(), c.a1[3]);
		EXPECT_EQ(def->getSoundTypeInter2(), c.area2On);
		EXPECT_DOUBLE_EQ(def->getSoundTypeInter2LocalExtentX1(), c.a2[0]);
		EXPECT_DOUBLE_EQ(def->getSoundTypeInter2LocalExtentX2(), c.a2[1]);
		EXPECT_DOUBLE_EQ(def->getSoundTypeInter2LocalExtentY1(), c.a2[2]);
		EXPECT_DOUBLE_EQ(def->getSoundTypeInter2LocalExtentY2(), c.a2[3]);
		EXPECT_DOUBLE_EQ(def->getDrawPointY(), c.drawPointY);
	}
	TileElementDefs* defs = loadDefs(Def("t", "cellname=\"tall\"") +
	                                 std::string("<tiledef name=\"o\" cellname=\"grass\">") +
	                                 kOutline + "</tiledef>");
	// The diameter is the picture's whole diagonal, about 72.1 for 40x60, not its longer side.
	EXPECT_DOUBLE_EQ(defs->get("t")->getDiameter(), std::sqrt(40.0 * 40 + 60 * 60));
	EXPECT_DOUBLE_EQ(defs->get("t")->getBiggerDim(), 60);
	EXPECT_EQ(defs->get("t")->getIntersectionType(), 0);
	EXPECT_EQ(defs->get("o")->getIntersectionType(), 1);
}

TEST_F(TilesTest, DrawsCentredPlainOrRotatedWithItsColourAndFlips)
{
	TileElementDefs* defs = loadDefs(
		Def("plain", "cellname=\"grass\" r=\"1\" g=\"0\" b=\"0\" a=\"0.5\"") +
		Def("nearly", "cellname=\"tall\" angle=\"0.00005\"") +
		Def("turned", "cellname=\"tall\" angle=\"90\" flipx=\"true\""));
	// Width and height are measured along the picture's own axes, so a turn by 90 leaves them at
	// 40 and 60, unlike the extents, which swap. Upright, the axes point to 0 and -90. The turn
	// adds 90 to both, giving 90 and 0, and flipx reverses the x axis to -90. Inverting the flip
	// for a draw brings back 90.
	struct Case {
		char const* name;
		bool invertX;
		double xAngle, yAngle, width, height;
		int alpha;
	};
	Case const cases[] = {
		{"plain", false, 0, -90, 40, 40, 127},
		{"nearly", false, 0, -90, 40, 60, 255},
		// 90 degrees counter-clockwise and mirrored left to right.
		{"turned", false, -90, 0, 40, 60, 255},
		// The flip inverted for one draw, then the definition's own again.
		{"turned", true, 90, 0, 40, 60, 255},
		{"turned", false, -90, 0, 40, 60, 255},
	};
	// Holds the blend of the last ordinary draw, so the loop has to run before the highlight is
	// compared with it.
	int normalBlend = -1;
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		recording->rec->Clear();
		defs->get(c.name)->draw(OvGUI::Vector2d(200, 100), window.get(), c.invertX, false);
		auto q = quads();
		ASSERT_EQ(q.size(), 1u);
		EXPECT_NEAR(q[0].cx, 200, 1e-3);
		EXPECT_NEAR(q[0].cy, 100, 1e-3);
		EXPECT_NEAR(q[0].width, c.width, 1e-3);
		EXPECT_NEAR(q[0].height, c.height, 1e-3);
		EXPECT_NEAR(q[0].xAngle, c.xAngle, 1e-3);
		EXPECT_NEAR(q[0].yAngle, c.yAngle, 1e-3);
		EXPECT_NEAR(q[0].alpha, c.alpha, 1);
		normalBlend = q[0].blend;
	}
	// The highlight glows additively at 30 % of the alpha.
	recording->rec->Clear();
	defs->get("plain")->drawHighlight(OvGUI::Vector2d(200, 100), window.get());
	auto q = quads();
	ASSERT_EQ(q.size(), 1u);
	// The definition's own alpha of 0.5 times 0.3 gives 0.15, about 38 of 255.
	EXPECT_NEAR(q[0].alpha, 0.15 * 255, 1);
	EXPECT_NE(q[0].blend, normalBlend);
	// The sound overlay: one translucent yellow rectangle per area in use.
	recording->rec->Clear();
	loadDefs(Def("two", "cellname=\"grass\" soundtypeinter=\"top_left\""))
		->get("two")
		->drawSoundTileInter(OvGUI::Vector2d(100, 100), window.get());
	// top_left uses two strips, hence two draws.
	EXPECT_EQ(recording->draws().size(), 2u);
}

TEST_F(TilesTest, AnimatedPictureTakesTheFrameCellAndItsFlips)
{
	// An animation name that cannot be found counts as no picture, so the definition is dropped
	// like one without a cell.
	TileElementDefs* defs = loadDefs(Def("anim", "animationdef=\"missing\""));
	EXPECT_EQ(defs->get("anim"), nullptr);

	OvGUI::AnimationDef anim;
	OvGUI::ImageMap* map = OvGUI::ImageMaps::instance()->get("tiles");
	anim.addFrame(map, 2, 1.0, true, false, 0, 0, 0.0f, 1.0f, false, -1);
	anim.normalizeTimes();
	TileElementDef def;
	def.setAnimationDef(&anim);
	// Both start as the opposite of the frame's flips (true, false), so the checks fail if the
	// call leaves either one unwritten.
	bool fx = false, fy = true;
	EXPECT_EQ(def.getAndSetCurrentImageMap(fx, fy), map);
	// The frame's cell is selected on the map itself, which is the one ImageMaps hands out, so the
	// choice outlasts the call and is visible to other users of that map.
	EXPECT_EQ(map->getCurrentCell(), 2);
	EXPECT_TRUE(fx);
	EXPECT_FALSE(fy);
	// The size is that of the frame's cell, 40x60, as no width or height was set.
	EXPECT_EQ(def.getWidth(), 40);
	EXPECT_EQ(def.getHeight(), 60);
	def.setAnimationDef(nullptr);
	EXPECT_EQ(def.getAndSetCurrentImageMap(fx, fy), nullptr);
}

} // namespace
