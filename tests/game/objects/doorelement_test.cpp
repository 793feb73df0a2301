// Door templates and door elements: the template table and its outlines by kind, the door
// record of a level file read and written back byte for byte, the defaults a short or damaged
// record keeps, the shown name, and where a door leads.
#include "game/levels/debugoverlays.h"
#include "game/singletons_testutil.h"
#include "game/levels/tiles_testutil.h"

#include "game/characters/characterelement.h"
#include "game/levels/tileelementdef.h"
#include "game/objects/doorelement.h"
#include "game/objects/doortype.h"
#include "game/objects/doormanager.h"
#include "game/objects/doortypes.h"
#include "support/logexpect.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/strings_testutil.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"
#include "toolkit/core/timer.h"
#include "base/timesource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using OvGUI::Vector2d;

// One template for each of the five kinds. Only cellar sets cells, a clip, extents and a reticle,
// so the other four show the defaults. Its closedpair names a cell that exists and its openpair
// one that does not, and stairs_down is the mirrored case. The tests look these templates up by
// name and rely on their numbers.
char const kDoorTypes[] = R"(<doortypes>
  <doortype name="cellar" type="doortop" closedpair="grass" openpair="nosuchcell"
            charclipx1="-20" charclipx2="20" charclipy1="-60" charclipy2="10"
            localextentx1="-30" localextentx2="30" localextenty1="-50" localextenty2="40"
            reticlewidth="70" reticleheight="30" reticleoffsetx="3" reticleoffsety="-8"/>
  <doortype name="front" type="doorbottom"/>
  <doortype name="stairs_up" type="stairstop"/>
  <doortype name="stairs_down" type="stairsbottom" flipx="true"/>
  <doortype name="gangway" type="boatbottom"/>
</doortypes>)";

// Each test starts with the templates above and a single tile definition, grass. A test that needs
// other templates or strings replaces the memory file and drops the singleton built from the old
// text; the next call to instance() then reads the new one.
class DoorTest : public tiletest::TilesTest {
protected:
	// The base fixture is set up first because loading definitions and templates builds on it. The
	// grass tile is there so that a wallname in a door record has something to resolve to.
	void SetUp() override
	{
		tiletest::TilesTest::SetUp();
		defs = loadDefs(R"(<tiledef name="grass" cellname="grass"/>)");
		loadDoorTypes(kDoorTypes);
	}
	// The singletons go first, then the two memory files are withdrawn by registering a null
	// pointer with size 0, so that the next test finds neither this test's tables nor its text.
	// The base fixture is taken down last, the reverse of SetUp.
	void TearDown() override
	{
		DoorTypes::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		TFile::AddMemoryFile("doortypes.xml", nullptr, 0);
		TFile::AddMemoryFile("strings.xml", nullptr, 0);
		gametest::LeaveNothingBehind();
		tiletest::TilesTest::TearDown();
	}

	// Replaces the whole template table. The old instance is deleted before the new text is
	// registered, so a table pointer from an earlier call must not be used after this one. The
	// text is kept in a member, so the bytes handed over outlive the call.
	DoorTypes* loadDoorTypes(std::string const& text)
	{
		DoorTypes::deleteInstance();
		typesXml = text;
		TFile::AddMemoryFile("doortypes.xml", typesXml.data(), uint32_t(typesXml.size()));
		return DoorTypes::instance();
	}
	// Each row is a key and its text. Nothing is parsed here: the old table is dropped and the
	// spreadsheet registered, and the strings are read when the table is next asked for.
	void loadStrings(std::vector<std::pair<std::string, std::string>> const& rows)
	{
		OvGUI::StringTable::deleteInstance();
		stringsXml = tktest::Spreadsheet(rows);
		TFile::AddMemoryFile("strings.xml", stringsXml.data(), uint32_t(stringsXml.size()));
	}
	// Looks in whichever table is loaded at the moment, and gives nullptr for a name that is not
	// in it. The elements below are built straight from this result, so they must name a template
	// of the loaded text.
	DoorType* type(char const* name)
	{
		return DoorTypes::instance()->getDoorTypeFromString(name);
	}

	// The doors of a layer element read from text as the layer reader makes them: the
	// template named by "doortype", then the door's own reader.
	std::vector<std::unique_ptr<DoorElement>> readDoors(std::string const& text)
	{
		return readLayerRecords<DoorElement>(text, "door", "doortype", [](str const& name) {
			return DoorTypes::instance()->getDoorTypeFromString(name);
		});
	}
	// The doors written as the children of a layer element, saved as a level file is.
	std::string writeDoors(std::vector<std::unique_ptr<DoorElement>> const& doors)
	{
		return writeLayerRecords(doors, "door");
	}

	// The definitions loaded by SetUp, kept so that a door's wall tile can be compared with the
	// very definition it should point to.
	TileElementDefs* defs = nullptr;
	// Backing text of the two memory files. As members they stay alive until after TearDown has
	// withdrawn the files.
	std::string typesXml;
	std::string stringsXml;
};

// A layer as the level writer leaves it: every attribute of every door, in the writer's
// order and layout.
char const kGoldenDoors[] = R"(<layer>
    <door
        doortype="cellar"
        name="cellar"
        destinationdoorname="cellar_inside"
        destinationlevelname=""
        destinationposx="0"
        destinationposy="0"
        permanentlylocked="false"
        fadetocolour="black"
        fadefromcolour="white"
        closedr="0.800000"
        closedg="0.600000"
        closedb="0.400000"
        closeda="1.000000"
        framer="1.000000"
        frameg="1.000000"
        frameb="0.500000"
        framea="0.750000"
        posx="120"
        posy="-40"
        dispname="">
    </door>
    <door
        doortype="stairs_up"
        name="tower_stairs"
        destinationdoorname=""
        destinationlevelname="france"
        destinationposx="-300"
        destinationposy="455"
        permanentlylocked="true"
        fadetocolour="white"
        fadefromcolour="black"
        wallname="none"
        closedr="1.000000"
        closedg="1.000000"
        closedb="1.000000"
        closeda="1.000000"
        framer="1.000000"
        frameg="1.000000"
        frameb="1.000000"
        framea="1.000000"
        posx="-2000"
        posy="3100"
        dispname="stairs_key">
    </door>
    <door
        doortype="stairs_down"
        name="tower_stairs_down"
        destinationdoorname="tower_stairs"
        destinationlevelname=""
        destinationposx="0"
        destinationposy="0"
        permanentlylocked="false"
        fadetocolour="black"
        fadefromcolour="black"
        wallname="grass"
        closedr="1.000000"
        closedg="1.000000"
        closedb="1.000000"
        closeda="1.000000"
        framer="1.000000"
        frameg="1.000000"
        frameb="1.000000"
        framea="1.000000"
        posx="7"
        posy="8"
        dispname="">
    </door>
    <door
        doortype="gangway"
        name="ship"
        destinationdoorname=""
        destinationlevelname=""
        destinationposx="0"
        destinationposy="0"
        permanentlylocked="false"
        fadetocolour="blue"
        fadefromcolour="blue"
        closedr="1.000000"
        closedg="1.000000"
        closedb="1.000000"
        closeda="1.000000"
        framer="1.000000"
        frameg="1.000000"
        frameb="1.000000"
        framea="1.000000"
        posx="0"
        posy="0"
        dispname="">
    </door>
</layer>
)";

// The round trip pins the attribute order, the indentation, the six decimals of the colours and
// the rule that wallname is written for stairs only. The single values are checked as well,
// because a reader and writer that swapped two fields in the same way would still give back the
// same text.
TEST_F(DoorTest, LevelRecordsReadAndWriteBackByteForByte)
{
	auto doors = readDoors(kGoldenDoors);
	ASSERT_EQ(doors.size(), 4u);
	// The whole text is compared at once, so a change to the writer's layout fails here even when
	// the values are right.
	EXPECT_EQ(writeDoors(doors), kGoldenDoors);

	DoorElement& cellar = *doors[0];
	EXPECT_EQ(cellar.getName(), str("cellar"));
	EXPECT_EQ(cellar.getDestinationDoorName(), str("cellar_inside"));
	EXPECT_EQ(cellar.getPos(), Vector2d(120, -40));
	// The four components are returned through references, and the same variables are filled again
	// by the frame colour below, so each check must come before the next call.
	float r, g, b, a;
	cellar.getClosedColour(r, g, b, a);
	EXPECT_FLOAT_EQ(r, 0.8f);
	EXPECT_FLOAT_EQ(b, 0.4f);
	cellar.getFrameColour(r, g, b, a);
	EXPECT_FLOAT_EQ(a, 0.75f);

	DoorElement& up = *doors[1];
	EXPECT_TRUE(up.isPermanentlyLocked());
	EXPECT_EQ(up.getDestinationLevelName(), str("france"));
	EXPECT_EQ(up.getDestinationPosX(), -300);
	EXPECT_EQ(up.getDestinationPosY(), 455);
	EXPECT_EQ(up.getFadeToR(), 1.0f); // white
	EXPECT_EQ(up.getWallName(), str("none"));
	// The name none is kept for the writer but gives no tile, while grass on the third door
	// resolves to the loaded definition.
	EXPECT_EQ(up.getWallTile(), nullptr);
	EXPECT_EQ(up.getDisplayNameKey(), str("stairs_key"));

	EXPECT_EQ(doors[2]->getWallTile(), defs->get("grass"));
	// The name blue stands for red 0.1, green 0.2 and blue 0.3. The record names it for both
	// fades, so the blue part of one reads 0.3 and the green part of the other 0.2.
	EXPECT_FLOAT_EQ(doors[3]->getFadeToB(), 0.3f);
	EXPECT_FLOAT_EQ(doors[3]->getFadeFromG(), 0.2f);
}

// What a record without the optional attributes, or with values that mean nothing, reads
// as: the defaults of its template's kind.
TEST_F(DoorTest, MissingOrMeaninglessAttributesKeepTheKindsDefaults)
{
	// One damaged or short record and what must come out of it. The fades and the wall are
	// compared as the writer gives them back, the remaining values through the door's getters.
	struct Case {
		char const* what;
		char const* record;
		// What the writer gives back for the attributes that depend on the kind.
		char const* fadeTo;
		char const* fadeFrom;
		char const* wall; // nullptr: not written
		// Stairs and boats are open as soon as they are read; the two house door kinds start
		// closed.
		bool open;
		Vector2d pos;
		// Numbers that are none: one line for the file, telling the value used.
		char const* told = nullptr;
	};
	// The fallback depends on the kind, so the same fault has different results: an empty wall
	// name gives a stair its default wall, while even a valid one on a cellar door is dropped.
	// Names are matched exactly, so White with a capital is no colour. For numbers the leading
	// digits count: 12abc reads as 12 and x as 0. These are two faults but one log line, which
	// quotes the first and counts the other.
	Case const cases[] = {
		{"a doortop with a name only", R"(doortype="cellar" name="cellar")", "black", "white",
			nullptr, false, {0, 0}},
		{"a doorbottom", R"(doortype="front")", "white", "black", nullptr, false, {0, 0}},
		{"a stair without a wall", R"(doortype="stairs_up")", "black", "black",
			"tile_house_wall_outline_top_long_1", true, {0, 0}},
		{"an empty wall name", R"(doortype="stairs_down" wallname="")", "black", "black",
			"tile_house_wall_outline_top_long_1", true, {0, 0}},
		{"a wall on a door is not kept", R"(doortype="cellar" wallname="grass")", "black",
			"white", nullptr, false, {0, 0}},
		{"colour names that name nothing", R"(doortype="gangway" fadetocolour="red"
			fadefromcolour="White")", "blue", "blue", nullptr, true, {0, 0}},
		{"numbers with junk after them, and none", R"(doortype="front" posx="12abc" posy="x")",
			"white", "black", nullptr, false, {12, 0},
			"door: posx \"12abc\" is not a number; 12 used (and 1 more faults in the file)"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// Has to exist before the record is read, since that is when the error is logged. Rows
		// without a message expect no error at all.
		TExpectLogErrors told(c.told ? c.told : "", c.told ? 1 : 0);
		auto doors = readDoors(std::string("<layer><door ") + c.record + "/></layer>");
		ASSERT_EQ(doors.size(), 1u);
		DoorElement& door = *doors[0];
		EXPECT_EQ(door.isOpen(), c.open);
		EXPECT_EQ(door.getPos(), c.pos);
		EXPECT_FALSE(door.isPermanentlyLocked());
		EXPECT_EQ(door.getFunctionalDestinationLevel(), nullptr);
		EXPECT_EQ(door.getLevel(), nullptr);

		// The door is written to a fresh element, so an attribute found there was put there by the
		// writer and not left over from the record.
		OvGUI::XmlElement out("door");
		door.writeXML(out);
		str text;
		// The query returns true when the attribute is missing, so EXPECT_FALSE means that it was
		// found and that text now holds its value.
		EXPECT_FALSE(out.queryStringAttribute("fadetocolour", text));
		EXPECT_EQ(text, str(c.fadeTo));
		EXPECT_FALSE(out.queryStringAttribute("fadefromcolour", text));
		EXPECT_EQ(text, str(c.fadeFrom));
		str wall;
		// Here the result itself is under test: true, meaning not written, is wanted exactly when
		// the row has no wall.
		EXPECT_EQ(out.queryStringAttribute("wallname", wall), c.wall == nullptr);
		if (c.wall) {
			EXPECT_EQ(wall, str(c.wall));
		}
		EXPECT_FALSE(out.queryStringAttribute("permanentlylocked", text));
		EXPECT_EQ(text, str("false"));
		EXPECT_FALSE(out.queryStringAttribute("closeda", text));
		EXPECT_EQ(text, str("1.000000"));
	}
	// "TRUE" is not a bool: the door stays unlocked.
	auto locked = readDoors(R"(<layer><door doortype="front" permanentlylocked="TRUE"/></layer>)");
	ASSERT_EQ(locked.size(), 1u);
	EXPECT_FALSE(locked[0]->isPermanentlyLocked());
}

// The text is looked for under the door's own keys, which are dispname and the name with _door
// added, and the kind's text is used when neither is in the table. For the name attic, attic_door
// is not there, so the doortop text Door is shown.
TEST_F(DoorTest, ShownNameComesFromTheDoorsKeyElseFromItsKind)
{
	// The keys attic_door, x_door and nokey are left out on purpose: the last two rows need their
	// lookups to fail before they reach the kind's text.
	loadStrings({{"cellar_door", "The cellar"}, {"stairs_key", "Up the tower"},
		{"doortop", "Door"}, {"stairstop", "Stairs"}});
	struct Case {
		char const* record;
		char const* shown;
	};
	Case const cases[] = {
		{R"(doortype="cellar" name="cellar")", "The cellar"},          // name + "_door"
		{R"(doortype="stairs_up" dispname="stairs_key")", "Up the tower"}, // its own key
		{R"(doortype="cellar" name="attic")", "Door"},                  // the kind's text
		{R"(doortype="stairs_up" name="x" dispname="nokey")", "Stairs"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.record);
		auto doors = readDoors(std::string("<layer><door ") + c.record + "/></layer>");
		ASSERT_EQ(doors.size(), 1u);
		EXPECT_EQ(doors[0]->getDisplayName(), str(c.shown));
		// The mouse-over text has to follow the same lookup as the shown name, fallback included.
		EXPECT_EQ(doors[0]->getMouseOverText(), str(c.shown));
	}
}

// A lookup that fails gives nullptr, whether the name is unknown, the file is absent or its
// content is unusable. Callers therefore have to check the result before using it.
TEST_F(DoorTest, TemplateTableFindsKnownNamesOnly)
{
	struct Case {
		char const* what;
		char const* file; // nullptr: no file
		char const* name;
		bool found;
	};
	Case const cases[] = {
		{"a known name", kDoorTypes, "front", true},
		{"an unknown name", kDoorTypes, "back", false},
		{"names are compared exactly", kDoorTypes, "Front", false},
		{"the empty name", kDoorTypes, "", false},
		{"no file", nullptr, "front", false},
		{"no doortype children", "<doortypes><door name=\"front\"/></doortypes>", "front", false},
		{"not XML", "front", "front", false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// Without this the table of the previous row would still answer, and the new file would
		// not be read.
		DoorTypes::deleteInstance();
		if (c.file) {
			typesXml = c.file;
			TFile::AddMemoryFile("doortypes.xml", typesXml.data(), uint32_t(typesXml.size()));
		} else {
			// A null pointer with size 0 takes the file away, which also undoes what SetUp
			// registered.
			TFile::AddMemoryFile("doortypes.xml", nullptr, 0);
		}
		// A file that is there but holds no element is reported, once.
		TExpectLogErrors damaged("doortypes.xml", std::strcmp(c.what, "not XML") == 0 ? 1 : 0);
		// The first call to instance() after the deletion reads the file, so the error expectation
		// above has to be in place by now.
		DoorType* found = DoorTypes::instance()->getDoorTypeFromString(c.name);
		EXPECT_EQ(found != nullptr, c.found);
		if (found) {
			EXPECT_EQ(found->getName(), str(c.name));
		}
	}
	// A later template of the same name takes the earlier one's place.
	DoorTypes* table = loadDoorTypes(R"(<doortypes><doortype name="gate" type="doortop"/>
		<doortype name="gate" type="boatbottom"/></doortypes>)");
	// The table is keyed by name, so two templates called gate leave one entry, and the boat,
	// which comes second, is the one found.
	EXPECT_EQ(table->size(), 1u);
	EXPECT_EQ(table->getDoorTypeFromString("gate")->getType(), DoorType::kBoatBottom);
}

// A rectangle relative to the door's position. Y grows downwards, so y1 is the upper edge, and the
// smaller value comes first on both axes.
struct Box {
	double x1, y1, x2, y2;
};

// Takes the extents of the whole set. A box says nothing about the shape inside it, which is why
// the mirrored stair is also checked by its points further down.
Box Bounds(OvGUI::ConvexPolygons* polys)
{
	return {polys->getLocalMinExtentX(), polys->getLocalMinExtentY(), polys->getLocalMaxExtentX(),
		polys->getLocalMaxExtentY()};
}

// Expects a set of exactly one polygon. A failed ASSERT leaves only this helper, so the calling
// test carries on with its next outline; the trace tells which outline it was.
void ExpectBox(OvGUI::ConvexPolygons* polys, Box want, char const* which)
{
	SCOPED_TRACE(which);
	ASSERT_NE(polys, nullptr);
	ASSERT_EQ(polys->size(), 1u);
	Box got = Bounds(polys);
	EXPECT_DOUBLE_EQ(got.x1, want.x1);
	EXPECT_DOUBLE_EQ(got.y1, want.y1);
	EXPECT_DOUBLE_EQ(got.x2, want.x2);
	EXPECT_DOUBLE_EQ(got.y2, want.y2);
}

// For doors and boats the boxes come from the visual size, and the rows that set none fit 40 by
// 80. The highlight is half the size plus 14, the outer box half plus 9, and the inner box reaches
// 0.15 of the full size each way. A size of 60 by 100 thus gives 44 by 64, 39 by 59 and 9 by 15.
// For stairs the outer and inner boxes are 0.9 and 0.3 of a fixed highlight box.
TEST_F(DoorTest, TemplateOutlinesAndDirectionFollowTheKind)
{
	struct Case {
		char const* attributes;
		int kind;
		Box highlight, outer, inner;
		bool collides;
		// Looked at only when collides is set; the other rows fill it with none.
		Box intersection;
		Vector2d enter;
	};
	Box const none{0, 0, 0, 0};
	// Mirroring negates x and so swaps left and right: the upper stair's collision box from -47 to
	// 40 becomes -40 to 47. The lower stair's box is symmetric and stays the same, so there only
	// the direction changes sign. A missing type and one in the wrong case both give a doortop.
	Case const cases[] = {
		{R"(name="t")", DoorType::kDoorTop, {-34, -54, 34, 54}, {-29, -49, 29, 49},
			{-6, -12, 6, 12}, false, none, {0, -1}},
		// Halves are truncated before the margin: 41 gives 20.
		{R"(name="t" visualwidth="41")", DoorType::kDoorTop, {-34, -54, 34, 54},
			{-29, -49, 29, 49}, {-6.15, -12, 6.15, 12}, false, none, {0, -1}},
		// A mirror changes nothing on a door.
		{R"(name="t" type="doortop" flipx="true")", DoorType::kDoorTop, {-34, -54, 34, 54},
			{-29, -49, 29, 49}, {-6, -12, 6, 12}, false, none, {0, -1}},
		{R"(name="t" type="DoorBottom")", DoorType::kDoorTop, {-34, -54, 34, 54},
			{-29, -49, 29, 49}, {-6, -12, 6, 12}, false, none, {0, -1}},
		{R"(name="t" type="doorbottom" visualwidth="60" visualheight="100")",
			DoorType::kDoorBottom, {-44, -64, 44, 64}, {-39, -59, 39, 59}, {-9, -15, 9, 15},
			false, none, {0, 1}},
		{R"(name="t" type="boatbottom")", DoorType::kBoatBottom, {-34, -54, 34, 54},
			{-29, -49, 29, 49}, {-6, -12, 6, 12}, false, none, {0, 1}},
		// Stairs have fixed areas whatever the visual size.
		{R"(name="t" type="stairstop" visualwidth="400")", DoorType::kStairsTop,
			{-45, -50, 45, 25}, {-40.5, -45, 40.5, 22.5}, {-13.5, -15, 13.5, 7.5}, true,
			{-47, -20, 40, 24}, {-1, 0}},
		{R"(name="t" type="stairstop" flipx="true")", DoorType::kStairsTop, {-45, -50, 45, 25},
			{-40.5, -45, 40.5, 22.5}, {-13.5, -15, 13.5, 7.5}, true, {-40, -20, 47, 24},
			{1, 0}},
		{R"(name="t" type="stairsbottom")", DoorType::kStairsBottom, {-45, -69, 45, 80},
			{-40.5, -62.1, 40.5, 72}, {-13.5, -20.7, 13.5, 24}, true, {-40, 30, 40, 70},
			{1, 0}},
		{R"(name="t" type="stairsbottom" flipx="true")", DoorType::kStairsBottom,
			{-45, -69, 45, 80}, {-40.5, -62.1, 40.5, 72}, {-13.5, -20.7, 13.5, 24}, true,
			{-40, 30, 40, 70}, {-1, 0}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.attributes);
		// Each row loads a table of its own, so t is good for this pass of the loop only. The root
		// element is called d here, which shows that its name does not matter.
		DoorType* t = loadDoorTypes(std::string("<d><doortype ") + c.attributes + "/></d>")
		                  ->getDoorTypeFromString("t");
		ASSERT_NE(t, nullptr);
		EXPECT_EQ(t->getType(), c.kind);
		ExpectBox(t->getHighlightMouseOverPolys(), c.highlight, "highlight");
		ExpectBox(t->getOuterMouseOverPolys(), c.outer, "outer");
		ExpectBox(t->getInnerMouseOverPolys(), c.inner, "inner");
		ASSERT_NE(t->getIntersectionPolys(), nullptr);
		if (c.collides) {
			ExpectBox(t->getIntersectionPolys(), c.intersection, "intersection");
		} else {
			// A kind that does not collide has an empty set, not a null one, so its polygons can
			// be asked for without a check by kind.
			EXPECT_EQ(t->getIntersectionPolys()->size(), 0u);
		}
		EXPECT_EQ(t->getEnterFaceDirection(), c.enter);
		EXPECT_EQ(t->getLocalExtentX1(), -10);
		EXPECT_EQ(t->getLocalExtentY2(), 10);
		EXPECT_EQ(t->getReticleNumIcons(), 5);
		EXPECT_DOUBLE_EQ(t->getReticleRotationalVel(), 180.0);
	}
	// The mirrored foot of a stair is the same outline turned round.
	OvGUI::ConvexPolygon* flipped =
		loadDoorTypes(R"(<d><doortype name="t" type="stairsbottom" flipx="true"/></d>)")
			->getDoorTypeFromString("t")
			->getHighlightMouseOverPolys()
			->getPolygons()
			.front()
			.get();
	// The points are searched by value because their order is not part of the rule. The corner at
	// (45, 13) is what tells the mirrored outline from the plain one, as both fill the same box.
	std::vector<Vector2d> points = flipped->getPoints();
	EXPECT_EQ(points.size(), 4u);
	EXPECT_NE(std::find(points.begin(), points.end(), Vector2d(45, 13)), points.end());
	EXPECT_NE(std::find(points.begin(), points.end(), Vector2d(-45, -69)), points.end());
}

TEST_F(DoorTest, TemplateReadsItsCellsNumbersAndColour)
{
	DoorType* cellar = type("cellar");
	ASSERT_NE(cellar, nullptr);
	// A known cell is found, an unknown or absent one is none.
	EXPECT_EQ(cellar->getClosedPair(), OvGUI::ImageMaps::instance()->getCell("grass"));
	// The comparison above would also hold if both sides were null, so the cell has to be shown to
	// exist.
	EXPECT_NE(cellar->getClosedPair(), nullptr);
	// The record names a cell here that the image maps lack, whereas the frame pair below is not
	// mentioned in it at all; both end as nullptr.
	EXPECT_EQ(cellar->getOpenPair(), nullptr);
	EXPECT_EQ(cellar->getFramePair(), nullptr);
	EXPECT_EQ(cellar->getCharClipX1(), -20);
	EXPECT_EQ(cellar->getCharClipY1(), -60);
	EXPECT_EQ(cellar->getCharClipX2(), 20);
	EXPECT_EQ(cellar->getCharClipY2(), 10);
	EXPECT_EQ(cellar->getLocalExtentX1(), -30);
	EXPECT_EQ(cellar->getLocalExtentY2(), 40);
	float r, g, b, a;
	cellar->getFrontWallColour(r, g, b, a);
	EXPECT_EQ(r + g + b + a, 4.0f);

	// The ten positions are numbered 1 to 10 in the order in which the getters are listed below,
	// so a getter that returns its neighbour's value fails at a known index.
	DoorType* full = loadDoorTypes(R"(<d><doortype name="f" insidewallbottomposx="1"
		insidewallbottomposy="2" insidewalltopposx="3" insidewalltopposy="4" insidetooutposx="5"
		insidetooutposy="6" insideclipwalltopx1="7" insideclipwalltopx2="8"
		insideclipwalltopy1="9" insideclipwalltopy2="10" reticlenumicons="7"
		reticlerotationalvel="-90.5" doublewidth="true" frontwallg="0.25"/></d>)")
	                     ->getDoorTypeFromString("f");
	ASSERT_NE(full, nullptr);
	int const got[] = {full->getInsideWallBottomPosX(), full->getInsideWallBottomPosY(),
		full->getInsideWallTopPosX(), full->getInsideWallTopPosY(), full->getInsideToOutPosX(),
		full->getInsideToOutPosY(), full->getInsideClipWallTopX1(),
		full->getInsideClipWallTopX2(), full->getInsideClipWallTopY1(),
		full->getInsideClipWallTopY2()};
	for (int i = 0; i < 10; ++i)
		EXPECT_EQ(got[i], i + 1) << i;
	EXPECT_EQ(full->getReticleNumIcons(), 7);
	EXPECT_DOUBLE_EQ(full->getReticleRotationalVel(), -90.5);
	EXPECT_TRUE(full->getDoubleWidth());
	full->getFrontWallColour(r, g, b, a);
	// 0.25 has an exact binary form, so the float can be compared without a tolerance.
	EXPECT_EQ(g, 0.25f);
}

// What a door answers the level code, by kind, at (100.7, -50.2).
TEST_F(DoorTest, ElementAnswersFollowTheKind)
{
	// The expected points are absolute, not offsets. Leaving a cellar door, for example, adds 60
	// to y: -50.2 becomes 9.8.
	struct Case {
		char const* type;
		int intersection;
		double width, height, drawPointY;
		int x1, y1; // extents: the truncated position plus the template's
		Vector2d accessOut;
		Vector2d marker;
	};
	// The position has fractions and a negative y so that the rounding of the extents shows. It is
	// cut towards zero: the cellar's y1 is -50 - 50 = -100, where rounding down would give -101.
	// The draw point keeps its fraction; for the upper stair it lies 23 below the position, at
	// -27.2.
	Case const cases[] = {
		{"cellar", kIntersectNone, 60, 80, -50.2, 70, -100, {100.7, 9.8}, {100.7, -92.2}},
		{"front", kIntersectNone, 60, 80, -50.2, 90, -60, {100.7, -80.2}, {100.7, -92.2}},
		{"stairs_up", kIntersectStatic, 80, 40, -27.2, 90, -60, {156.7, -50.2},
			{100.7, -92.2}},
		// Mirrored: the access point and the marker move to the other side.
		{"stairs_down", kIntersectStatic, 80, 200, 19.8, 90, -60, {156.7, 3.8},
			{125.7, -77.2}},
		{"gangway", kIntersectNone, 60, 80, -50.2, 90, -60, {100.7, -110.2}, {100.7, -92.2}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.type);
		DoorElement door(type(c.type), nullptr);
		door.setPos(Vector2d(100.7, -50.2));
		EXPECT_EQ(door.getElementType(), kElementDoor);
		EXPECT_EQ(door.getIntersectionType(), c.intersection);
		EXPECT_EQ(door.getWidth(), c.width);
		EXPECT_EQ(door.getHeight(), c.height);
		EXPECT_DOUBLE_EQ(door.getBiggerDim(), std::max(c.width, c.height));
		// The radius is half the diagonal: a width of 60 and a height of 80 give a diagonal of 100
		// and a radius of 50.
		EXPECT_DOUBLE_EQ(door.getRadius() * 2,
			std::sqrt(c.width * c.width + c.height * c.height));
		EXPECT_DOUBLE_EQ(door.getDrawPointY(), c.drawPointY);
		EXPECT_EQ(door.getExtentX1(), c.x1);
		EXPECT_EQ(door.getExtentY1(), c.y1);
		EXPECT_NEAR(door.getAccessPointOut(nullptr).x, c.accessOut.x, 1e-9);
		EXPECT_NEAR(door.getAccessPointOut(nullptr).y, c.accessOut.y, 1e-9);
		EXPECT_NEAR(door.getMarkerArrowPos().x, c.marker.x, 1e-9);
		EXPECT_NEAR(door.getMarkerArrowPos().y, c.marker.y, 1e-9);
		// The door hands out its template's own polygons, so the pointers are equal. Doors of one
		// template share them, and changing them through one door would change them for the
		// others.
		EXPECT_EQ(door.getIntersectionPolys(), door.getDoorType()->getIntersectionPolys());
		EXPECT_EQ(door.getHighlightMouseOverPolys(),
			door.getDoorType()->getHighlightMouseOverPolys());
		EXPECT_TRUE(door.ignoreFreeze());
		EXPECT_FALSE(door.getDeleteMe());
	}
	// Whole numbers this time, for the far edges and the reticle: 10 + 30 and 20 + 40 for the
	// extents, and the reticle offset of 3 and -8 gives (13, 12).
	DoorElement cellar(type("cellar"), nullptr);
	cellar.setPos(Vector2d(10, 20));
	EXPECT_EQ(cellar.getExtentX2(), 40);
	EXPECT_EQ(cellar.getExtentY2(), 60);
	EXPECT_EQ(cellar.getReticlePos(), Vector2d(13, 12));
	EXPECT_EQ(cellar.getReticleWidth(), 70);
	EXPECT_EQ(cellar.getReticleHeight(), 30);
	// Far out, the extents saturate instead of overflowing.
	cellar.setPos(Vector2d(2147483640.0, -2147483640.0));
	// 2147483640 + 30 would pass the largest int, so the sum has to stop there. The smallest int
	// below is written as a subtraction because 2147483648 alone does not fit an int.
	EXPECT_EQ(cellar.getExtentX2(), 2147483647);
	EXPECT_EQ(cellar.getExtentY1(), -2147483647 - 1);
}

// Where a character stands inside the doorway, by kind, at (100.7, -50.2): the player less
// deep than the others (a null character is one of the others).
TEST_F(DoorTest, TheInnerAccessPointIsShallowerForThePlayer)
{
	struct Case {
		char const* type;
		Vector2d player;
		Vector2d other;
	};
	// Measured from the door, the player goes 30 down in a front door and the others 97, so -50.2
	// becomes -20.2 or 46.8. In a cellar door the two even lie on opposite sides of the position,
	// 30 below it and 40 above. On the gangway they are the same point.
	Case const cases[] = {
		{"cellar", {100.7, -20.2}, {100.7, -90.2}},
		{"front", {100.7, -20.2}, {100.7, 46.8}},
		{"stairs_up", {100.7, -10.2}, {55.7, 34.8}},
		// Mirrored: the others' point moves to the other side.
		{"stairs_down", {100.7, -50.2}, {60.7, -90.2}},
		{"gangway", {100.7, -110.2}, {100.7, -110.2}},
	};
	CharacterElement hero(nullptr);
	hero.setPlayer(true);
	CharacterElement other(nullptr);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.type);
		DoorElement door(type(c.type), nullptr);
		// A null character must be accepted and gets the point of the others, so the same
		// expectation is used twice.
		door.setPos(Vector2d(100.7, -50.2));
		for (auto [who, expected] : {std::pair<CharacterElement*, Vector2d>{&hero, c.player},
			     {&other, c.other}, {nullptr, c.other}}) {
			EXPECT_NEAR(door.getAccessPointIn(who).x, expected.x, 1e-9);
			EXPECT_NEAR(door.getAccessPointIn(who).y, expected.y, 1e-9);
		}
	}
}

TEST_F(DoorTest, LeadsToTheLinkedDoorsLevelBeforeItsOwnDestination)
{
	// Levels are only compared here, never entered.
	int here = 0, there = 0, elsewhere = 0;
	// Three separate variables give three different addresses, which is all the comparisons need.
	// The pointers must not be followed, as there is no Level behind them.
	Level* levelHere = reinterpret_cast<Level*>(&here);
	Level* levelThere = reinterpret_cast<Level*>(&there);
	Level* levelElsewhere = reinterpret_cast<Level*>(&elsewhere);

	// Declared before the door that will point to it, and so destroyed after it.
	DoorElement target(type("cellar"), nullptr);
	target.setLevel(levelThere);
	target.setPos(Vector2d(100, 200));

	DoorElement door(type("front"), nullptr);
	door.setLevel(levelHere);
	EXPECT_EQ(door.getLevel(), levelHere);
	EXPECT_EQ(door.getFunctionalDestinationLevel(), nullptr);
	// With no linked door the door's own numbers are used as they stand, negative ones included.
	door.setDestinationPosX(-7);
	door.setDestinationPosY(9);
	EXPECT_EQ(door.getFunctionalDestinationPos(), Vector2d(-7, 9));
	door.setDestinationLevel(levelElsewhere);
	EXPECT_EQ(door.getFunctionalDestinationLevel(), levelElsewhere);
	// The door's own level and position stay set; the link takes precedence over both. The
	// position becomes the target's point for leaving it, not the place where the target stands.
	door.setDestinationDoor(&target);
	EXPECT_EQ(door.getFunctionalDestinationLevel(), levelThere);
	// A doortop at (100, 200) is left 60 below.
	EXPECT_EQ(door.getFunctionalDestinationPos(), Vector2d(100, 260));
}

TEST_F(DoorTest, ColourNamesWithinAHundredthOnEveryComponent)
{
	struct Case {
		float r, g, b, a;
		char const* name;
	};
	// The rows lie on both sides of the tolerance: 1.009 is 0.009 from white and still counts,
	// while a blue of 0.311 is 0.011 off and an alpha of 0.98 is 0.02 off, which leaves the colour
	// without a name. One component too far away is enough.
	Case const cases[] = {
		{1, 1, 1, 1, "white"},
		{0.995f, 1.009f, 1, 0.991f, "white"},
		{1, 1, 1, 0.98f, ""},
		{0, 0, 0, 1, "black"},
		{0.009f, 0, 0, 1, "black"},
		{0, 0, 0, 0.5f, ""},
		{0.1f, 0.2f, 0.3f, 1, "blue"},
		{0.1f, 0.2f, 0.311f, 1, ""},
		{0.5f, 0.5f, 0.5f, 1, ""},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(DoorElement::colourToString(c.r, c.g, c.b, c.a), str(c.name));
		if (*c.name) {
			// Starting from -1, a component that stringToColour failed to set would spoil the name
			// on the way back.
			float r = -1, g = -1, b = -1, a = -1;
			DoorElement::stringToColour(c.name, r, g, b, a);
			EXPECT_EQ(DoorElement::colourToString(r, g, b, a), str(c.name));
		}
	}
	// An unknown name must leave all four values alone, so four times 0.5 still adds up to 2. A
	// wrong capital or a trailing space makes a name unknown.
	float r = 0.5f, g = 0.5f, b = 0.5f, a = 0.5f;
	for (char const* nothing : {"", "red", "Blue", "white "})
		DoorElement::stringToColour(nothing, r, g, b, a);
	EXPECT_EQ(r + g + b + a, 2.0f);
}

// With the collision cheat on, a door draws after its pictures what the collision overlay
// shows: collision outline filled red, mouse-over outlines, its position, character clip and
// extents.
TEST_F(DoorTest, DrawsItsOutlinesWhereItStands)
{
	// The expected overlay is not written out as numbers. The door is drawn and its output kept;
	// then the same shapes are drawn by hand into the cleared recording, and the two are compared
	// vertex by vertex. The shapes have to be issued in the door's own order.
	DebugOverlays::instance()->setShowCollisionInfo(true);
	for (char const* name : {"stairs_up", "cellar"}) {
		SCOPED_TRACE(name);
		DoorElement door(type(name), nullptr);
		// A whole-number position, so that the coordinates written out below agree with the
		// extents, which are cut to integers.
		door.setPos(Vector2d(300, 200));
		recording->rec->Clear();
		door.draw(window.get());
		// Taken before the recording is cleared for the hand-drawn shapes.
		auto drawn = recording->draws();
		recording->rec->Clear();
		DoorType* t = door.getDoorType();
		t->getIntersectionPolys()->draw(&door, window.get(), true, 1, 0, 0, 0.5);
		t->getHighlightMouseOverPolys()->draw(&door, window.get(), false, 0, 1, 0, 0.5);
		t->getOuterMouseOverPolys()->draw(&door, window.get(), false, 0, 1, 0, 0.5);
		t->getInnerMouseOverPolys()->draw(&door, window.get(), false, 1, 1, 0, 0.5);
		OvGUI::Shapes* shapes = OvGUI::Shapes::instance();
		shapes->drawRectEdgeSprite(window.get(), 299, 199, 301, 201, 1, 0.5, 0.2, 1);
		// For the cellar this is the rectangle from (280, 140) to (320, 210).
		shapes->drawRectEdgeSprite(window.get(), 300 + t->getCharClipX1(),
			200 + t->getCharClipY1(), 300 + t->getCharClipX2(), 200 + t->getCharClipY2(), 1, 1,
			1, 1);
		shapes->drawRectEdgeSprite(window.get(), door.getExtentX1(), door.getExtentY1(),
			door.getExtentX2(), door.getExtentY2(), 0.7, 0.1, 0.3, 1);
		auto want = recording->draws();
		// The erase below counts back from the end, so there must be at least as many draws as
		// expected; with fewer, the iterator would lie before the beginning.
		ASSERT_GE(drawn.size(), want.size());
		// Drops the door's own pictures, whose number depends on the kind, and keeps the tail that
		// holds the overlay.
		drawn.erase(drawn.begin(), drawn.end() - std::ptrdiff_t(want.size()));
		for (size_t i = 0; i < drawn.size(); ++i) {
			// The vertex loop indexes both lists by the length of the first, so a difference in
			// length has to stop the test here.
			ASSERT_EQ(drawn[i].mVertices.size(), want[i].mVertices.size()) << i;
			for (size_t k = 0; k < drawn[i].mVertices.size(); ++k) {
				EXPECT_EQ(drawn[i].mVertices[k].mPos.x, want[i].mVertices[k].mPos.x);
				EXPECT_EQ(drawn[i].mVertices[k].mPos.y, want[i].mVertices[k].mPos.y);
				EXPECT_TRUE(drawn[i].mVertices[k].mDiffuse == want[i].mVertices[k].mDiffuse);
			}
		}
	}
	DebugOverlays::instance()->setShowCollisionInfo(false);
}

} // namespace

namespace {

// A character that stands still in a doorway.
class Guest : public CharacterElement {
public:
	Guest() : CharacterElement(nullptr) {}
	// Does nothing, so the guest stays where it was put for as long as the test leaves it there.
	void update() override {}
};

// At 25 ms a frame, one second is 40 frames. The quick door is open after 39 and closed after 41.
// The second door is opened again at frame 20, or 500 ms: at frame 58 only 950 ms have passed
// since then, at frame 60 the full second.
TEST_F(DoorTest, AnOpenDoorClosesOneSecondAfterItWasLastOpenedOrLastHeldOpen)
{
	TManualTimeSource clock;
	TScopedTimeSource scoped(clock);
	clock.SetMicroseconds(5000000);
	// The timer has to pick up the manual time before the doors are opened, or their opening times
	// would not belong to this clock.
	OvGUI::Timer::instance()->update();
	DoorManager manager(nullptr);
	DoorElement quick(type("cellar"), nullptr), reopened(type("front"), nullptr),
		held(type("cellar"), nullptr);
	for (DoorElement* d : {&quick, &reopened, &held}) {
		d->openDoor();
		manager.addOpenDoor(d);
	}
	// The test owns the guest: after taking it out of the door it deletes it itself. It must be
	// taken out first, or the door would be left with a pointer to a deleted character.
	Guest* guest = new Guest;
	held.addDrawCharacter(guest);
	// 25 ms frames; the clock is checked a frame before and a frame after each deadline.
	auto frames = [&](int n) {
		for (int i = 0; i < n; ++i) {
			clock.AdvanceMs(25);
			// The order within a frame matters: the clock moves, the timer reads it, and only then
			// do the door and the closer see the new time.
			OvGUI::Timer::instance()->update();
			held.update(); // a character inside keeps its door open
			manager.updateDoorCloser();
		}
	};
	// One letter per door in the order quick, reopened, held, then the length of the manager's
	// list. So -oo 2 means that the quick door has closed and has also left the list.
	auto open = [&] {
		std::string out;
		for (DoorElement* d : {&quick, &reopened, &held})
			out += d->isOpen() ? "o" : "-";
		return out + " " + std::to_string(manager.getOpenDoors().size());
	};
	frames(20);
	reopened.openDoor(); // kept open: its clock starts again, and it is listed once only
	frames(19);
	EXPECT_EQ(open(), "ooo 3");
	frames(2);
	EXPECT_EQ(open(), "-oo 2");
	frames(17);
	EXPECT_EQ(open(), "-oo 2");
	frames(2);
	EXPECT_EQ(open(), "--o 1");
	// 200 frames are five seconds, far beyond the closing time, so only the guest can be what
	// holds the door.
	frames(200);
	EXPECT_EQ(open(), "--o 1") << "never while someone is inside";
	held.removeDrawCharacter(guest);
	delete guest;
	// Its clock last started in the closer pass of the last frame with the guest inside.
	frames(38);
	EXPECT_EQ(open(), "--o 1");
	frames(2);
	EXPECT_EQ(open(), "--- 0");
	// Stairs and boats are always open; closing and opening change nothing for them.
	for (char const* name : {"stairs_up", "stairs_down", "gangway"}) {
		DoorElement always(type(name), nullptr);
		always.closeDoor();
		EXPECT_TRUE(always.isOpen()) << name;
		EXPECT_TRUE(always.updateDoorCloser() == false) << name;
	}
	// Closing by hand: not while someone is inside; at once when empty.
	held.openDoor();
	// A second guest, as the first has been deleted. The same closeDoor call is made with it
	// inside and again after it has left, so its presence is the only difference.
	Guest* other = new Guest;
	held.addDrawCharacter(other);
	held.closeDoor();
	EXPECT_TRUE(held.isOpen());
	held.removeDrawCharacter(other);
	delete other;
	held.closeDoor();
	EXPECT_FALSE(held.isOpen());
	// This timer has run on the manual clock; it is dropped so that a later test does not start
	// from those times.
	OvGUI::Timer::deleteInstance();
}

} // namespace
