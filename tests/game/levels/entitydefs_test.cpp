// Entity definitions: the table read from "entitydefs.xml" (attributes and their defaults,
// unknown picture names, names missing or repeated, the outline shapes), a missing or damaged
// file, the reaction records, and the demo data's own definitions.
#include "entities_testutil.h"

#include "game/levels/reaction.h"
#include "support/logexpect.h"
#include "toolkit/pictures/animationdef.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>
#include "support/sourcedir.h"

namespace {

using entitytest::EntitiesTest;
using OvGUI::Vector2d;

// All cases go into one definitions file and are looked up by name afterwards, so the names must
// differ: a repeated one would replace its forerunner and the size check would fail.
TEST_F(EntitiesTest, DefinitionsTakeTheirAttributesOrTheDefaults)
{
	struct Case {
		char const* name;
		char const* attributes;
		char const* imageMap; // expected, "" for none
		int cell;
		char const* animation; // expected, "" for none
		bool drawFloat;
		double r, g, b, a;
		bool isStatic;
		double friction, bounce, mass;
	};
	Case const cases[] = {
		{"plain", "", "", -1, "", true, 1, 1, 1, 1, false, 0, 0, 0.5},
		{"full",
		 R"(imagemap="props" imagemapcell="1" animationdef="spin" drawfloat="false" r="0.25")"
		 R"( g="0.5" b="0.75" a="0.8" staticentity="true" reactionfriction="0.3")"
		 R"( reactionbounce="0.6" reactionmassmultiplier="2")",
		 "props", 1, "spin", false, 0.25, 0.5, 0.75, 0.8, true, 0.3, 0.6, 2},
		{"animated", R"(animationdef="spin")", "", -1, "spin", true, 1, 1, 1, 1, false, 0, 0, 0.5},
		{"unknown pictures", R"(imagemap="nope" imagemapcell="3" animationdef="nope")", "", 3, "",
		 true, 1, 1, 1, 1, false, 0, 0, 0.5},
		// Booleans count only as "true" or "false".
		{"loose booleans", R"(staticentity="yes" drawfloat="0")", "", -1, "", true, 1, 1, 1, 1,
		 false, 0, 0, 0.5},
	};
	std::string xml;
	for (Case const& c : cases)
		xml += std::string("<entitydef name=\"") + c.name + "\" " + c.attributes + "/>";
	EntityDefs* defs = loadDefs(xml);
	EXPECT_EQ(defs->size(), std::size(cases));
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		EntityDef* def = defs->getEntityDef(c.name);
		ASSERT_NE(def, nullptr);
		EXPECT_STREQ(def->getName().c_str(), c.name);
		EXPECT_EQ(def->getImageMap(), *c.imageMap ? OvGUI::ImageMaps::instance()->get(c.imageMap)
		                                          : nullptr);
		// The cell number is kept as read even when its image map is unknown: the case with map
		// "nope" and cell 3 has a null map but still cell 3. Without the attribute it is -1.
		EXPECT_EQ(def->getCell(), c.cell);
		EXPECT_EQ(def->getAnimationDef(),
		          *c.animation ? OvGUI::AnimationDefs::instance()->get(c.animation) : nullptr);
		EXPECT_EQ(def->getDrawFloat(), c.drawFloat);
		EXPECT_DOUBLE_EQ(def->getR(), c.r);
		EXPECT_DOUBLE_EQ(def->getG(), c.g);
		EXPECT_DOUBLE_EQ(def->getB(), c.b);
		EXPECT_DOUBLE_EQ(def->getA(), c.a);
		EXPECT_EQ(def->isStatic(), c.isStatic);
		EXPECT_DOUBLE_EQ(def->getFriction(), c.friction);
		EXPECT_DOUBLE_EQ(def->getBounce(), c.bounce);
		EXPECT_DOUBLE_EQ(def->getMassMultiplier(), c.mass);
		// A definition without any outline element still owns a polygon set, only an empty one, so
		// callers may ask for its size without a null check.
		ASSERT_NE(def->getIntersectionPolys(), nullptr);
		EXPECT_EQ(def->getIntersectionPolys()->size(), 0u);
		EXPECT_TRUE(def->getReactions().empty());
	}
	// The expected pointers above come from these same two tables. If a lookup of "spin" or
	// "props" gave null, null would equal null and the cases with pictures would pass without
	// having one.
	ASSERT_NE(OvGUI::AnimationDefs::instance()->get("spin"), nullptr);
	ASSERT_NE(OvGUI::ImageMaps::instance()->get("props"), nullptr);
}

TEST_F(EntitiesTest, NamesMissingRepeatedOrUnknown)
{
	// Set up before loadDefs because the table is read inside that call, and the error about the
	// nameless first element is logged during the reading.
	TExpectLogErrors expected("entitydefs.xml: an entitydef without a name; skipped", 1);
	EntityDefs* defs = loadDefs(R"(<entitydef imagemap="props"/>)"
	                            R"(<entitydef name="twice" imagemapcell="0"/>)"
	                            R"(<entitydef name="twice" imagemapcell="1"/>)"
	                            R"(<other name="skipped"/>)");
	// Of the four elements one remains: the nameless one is skipped, the two called "twice" share
	// an entry, and "other" is not an entitydef.
	EXPECT_EQ(defs->size(), 1u);
	ASSERT_NE(defs->getEntityDef("twice"), nullptr);
	// The later element of the same name wins, so the cell is 1 and not 0.
	EXPECT_EQ(defs->getEntityDef("twice")->getCell(), 1);
	EXPECT_EQ(defs->getEntityDef("skipped"), nullptr);
	EXPECT_EQ(defs->getEntityDef("unknown"), nullptr);
	EXPECT_EQ(defs->getEntityDef(""), nullptr);
	EXPECT_EQ(defs->size(), 1u); // asking never adds
}

// The polygons' points as read, each compared with the expected corners in any order.
void ExpectOutline(OvGUI::ConvexPolygons* polys, std::vector<std::vector<Vector2d>> const& want)
{
	// The loop below indexes want by the polygon's number without a check, so a differing count
	// has to end the function here. The assertion leaves only this helper; the calling test goes
	// on with its next case.
	ASSERT_EQ(polys->size(), want.size());
	size_t i = 0;
	for (auto const& polygon : polys->getPolygons()) {
		SCOPED_TRACE("polygon " + std::to_string(i));
		std::vector<Vector2d> const& points = polygon->getPoints();
		// With equal counts and distinct wanted corners, finding each wanted corner below also
		// proves that the polygon has no additional ones.
		ASSERT_EQ(points.size(), want[i].size());
		for (Vector2d const& w : want[i]) {
			bool found = false;
			for (Vector2d const& p : points)
				found = found || (std::fabs(p.x - w.x) < 1e-9 && std::fabs(p.y - w.y) < 1e-9);
			EXPECT_TRUE(found) << "no point (" << w.x << ", " << w.y << ")";
		}
		++i;
	}
}

// Eight corners in steps of 45 degrees, starting at the right. For centre (10, -4) and radius 6
// the first is (16, -4) and the third (10, -10). The minus sign sets only the direction of travel;
// the set of corners is the same either way.
std::vector<Vector2d> Octagon(Vector2d c, double r)
{
	std::vector<Vector2d> out;
	for (int i = 0; i < 8; ++i)
		out.push_back(c + Vector2d(r * std::cos(i * M_PI / 4), -r * std::sin(i * M_PI / 4)));
	return out;
}

TEST_F(EntitiesTest, OutlineShapesAndTheirDefaults)
{
	struct Case {
		char const* what;
		std::string children;
		std::vector<std::vector<Vector2d>> polygons;
	};
	// The corners of an aarect are offsets from its position: posy 2 with y1 -1 and y2 5 gives
	// edges at 1 and 7. That position defaults to (1, 1), while circle and rotrect default to (0,
	// 0), so offsets of -0.5 and 0.5 end up at 0.5 and 1.5. A rotrect is centred on its position
	// instead: posx 10 and width 4 span 8 to 12.
	Case const cases[] = {
		{"convexpoly as the polygon reader reads it",
		 R"(<convexpoly circleradius="10"><point x="-5" y="-5"/><point x="5" y="-5"/>)"
		 R"(<point x="5" y="5"/><point x="-5" y="5"/></convexpoly>)",
		 {{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}}},
		{"circle without attributes: octagon of radius 0.5 around (0, 0)", "<circle/>",
		 {Octagon({0, 0}, 0.5)}},
		{"circle", R"(<circle posx="10" posy="-4" radius="6"/>)", {Octagon({10, -4}, 6)}},
		{"aarect without attributes: the unit square around (1, 1)", "<aarect/>",
		 {{{0.5, 0.5}, {1.5, 0.5}, {1.5, 1.5}, {0.5, 1.5}}}},
		{"aarect", R"(<aarect posx="0" posy="2" x1="-3" y1="-1" x2="4" y2="5"/>)",
		 {{{-3, 1}, {4, 1}, {4, 7}, {-3, 7}}}},
		{"rotrect without attributes: the unit square around (0, 0)", "<rotrect/>",
		 {{{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}}},
		{"rotrect 2 x 1 turned by 90: 1 x 2", R"(<rotrect width="2" height="1" angle="90"/>)",
		 {{{-0.5, -1}, {0.5, -1}, {0.5, 1}, {-0.5, 1}}}},
		{"rotrect moved", R"(<rotrect posx="10" posy="20" width="4" height="2"/>)",
		 {{{8, 19}, {12, 19}, {12, 21}, {8, 21}}}},
		{"other names are passed over, the rest kept in order",
		 R"(<triangle/><aarect posx="0" posy="0"/><circle radius="2"/>)",
		 {{{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}, Octagon({0, 0}, 2)}},
	};
	std::string xml;
	// Definitions are named d0, d1 and so on by position in the table of cases; the counter starts
	// again at 0 below so that each case finds its own.
	int n = 0;
	for (Case const& c : cases)
		xml += "<entitydef name=\"d" + std::to_string(n++) + "\"><convexpolygons>" + c.children +
		       "</convexpolygons></entitydef>";
	// Two outline elements append to one outline.
	xml += R"(<entitydef name="two"><convexpolygons><circle/></convexpolygons>)"
	       R"(<convexpolygons><rotrect/></convexpolygons></entitydef>)";
	EntityDefs* defs = loadDefs(xml);
	n = 0;
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		EntityDef* def = defs->getEntityDef(("d" + std::to_string(n++)).c_str());
		ASSERT_NE(def, nullptr);
		ExpectOutline(def->getIntersectionPolys(), c.polygons);
	}
	ASSERT_NE(defs->getEntityDef("two"), nullptr);
	// The polygons are expected in file order, the circle of the first outline element before the
	// rectangle of the second, since ExpectOutline ignores the order of corners but not that of
	// polygons.
	ExpectOutline(defs->getEntityDef("two")->getIntersectionPolys(),
	              {Octagon({0, 0}, 0.5), {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}});
}

TEST_F(EntitiesTest, MissingFileLeavesTheTableEmptyWithoutAWord)
{
	// The table is read when instance() first creates it, so an existing one has to go before a
	// change of the file can show.
	EntityDefs::deleteInstance();
	// Null data means that there is no such file. The empty string in the next test differs: its
	// pointer is not null, so it is a file that exists with no content, and that is reported as
	// damaged.
	TFile::AddMemoryFile("entitydefs.xml", nullptr, 0);
	EXPECT_EQ(EntityDefs::instance()->size(), 0u);
	EXPECT_EQ(EntityDefs::instance()->getEntityDef("barrel"), nullptr);
}

TEST_F(EntitiesTest, DamagedFileGivesOneLineNamingIt)
{
	// The last entry contains zero bytes, so its length of 16 is passed along. Built from the
	// literal alone, the string would stop at the first zero, after 8 bytes.
	std::string const cases[] = {
		"",
		"this is not XML at all",
		std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
	};
	for (std::string const& bytes : cases) {
		SCOPED_TRACE(testing::PrintToString(bytes));
		EntityDefs::deleteInstance();
		TFile::AddMemoryFile("entitydefs.xml", bytes.data(), uint32_t(bytes.size()));
		// Created anew for each file, so one error is expected per file and not one for all three
		// together. It has to precede instance(), which does the reading.
		TExpectLogErrors named("entitydefs.xml", 1);
		EXPECT_EQ(EntityDefs::instance()->size(), 0u);
	}
}

// A reaction starts with just a name; the pointer is looked up in the table by
// setEntityDefFromString. A name without an entry, the empty one included, leaves it null.
TEST_F(EntitiesTest, ReactionsResolveTheirDefinitionName)
{
	EntityDefs* defs = loadDefs(R"(<entitydef name="barrel"/><entitydef name="crate"/>)");
	struct Case {
		char const* name;
		char const* resolved; // "" for none
	};
	Case const cases[] = {{"crate", "crate"}, {"default", ""}, {"unknown", ""}, {"", ""}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		Reaction reaction(c.name);
		reaction.setEntityDefFromString(defs);
		EXPECT_EQ(reaction.getEntityDef(), *c.resolved ? defs->getEntityDef(c.resolved) : nullptr);
	}
	EXPECT_STREQ(Reaction().getEntityDefName().c_str(), "default");
}

// The demo data as the program finds it: each definition shows its own picture of the demo
// atlas (cells are named by number there, so a cell added in the wrong place shows here) and
// has an outline.
TEST(DemoEntityDefs, EveryDefinitionHasAPictureAndAnOutline)
{
	// The working directory belongs to the whole process, so it is remembered here and put back at
	// the end for the tests that follow.
	std::filesystem::path const oldCwd = std::filesystem::current_path();
	std::filesystem::current_path(std::filesystem::path(QM_SOURCE_DIR) / "data");
	// This test does not use the fixture, so it resets the file layer itself. The scan comes after
	// the change of directory because it is to find the demo data there.
	filetest::ResetFileLayer();
	TFile::ScanForResources();
	EntityDefs* defs = EntityDefs::instance();
	// A lower bound, so the demo data may gain definitions without breaking the test; only the
	// three named below are looked at closely.
	EXPECT_GE(defs->size(), 3u);
	for (char const* name : {"barrel", "crate", "cart"}) {
		SCOPED_TRACE(name);
		EntityDef* def = defs->getEntityDef(name);
		ASSERT_NE(def, nullptr);
		// The atlas cell is found by name, such as "ent_barrel" for "barrel", and its map and
		// index are then compared with what the definition reached by number.
		OvGUI::ImageMapCellPair* cell =
			OvGUI::ImageMaps::instance()->getCell((std::string("ent_") + name).c_str());
		ASSERT_NE(cell, nullptr);
		EXPECT_EQ(def->getImageMap(), cell->getImageMap());
		EXPECT_EQ(def->getCell(), cell->getCellIndex());
		EXPECT_GT(def->getIntersectionPolys()->size(), 0u);
	}
	// The tables outlive a test, so they are dropped to keep the demo data out of later ones. The
	// definitions go first, as they point into the animation and image map tables.
	EntityDefs::deleteInstance();
	OvGUI::AnimationDefs::deleteInstance();
	OvGUI::ImageMaps::deleteInstance();
	OvGUI::Pathnames::deleteInstance();
	filetest::ResetFileLayer();
	std::filesystem::current_path(oldCwd);
}

} // namespace
