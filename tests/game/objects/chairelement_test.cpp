// Chair types and chairs: the type table and its sit direction, the chair record of a level
// file read and written back byte for byte, the defaults of a short record, and where a chair
// stands, collides and holds its sitter.
#include "game/levels/tiles_testutil.h"
#include "game/singletons_testutil.h"

#include "game/levels/tileelement.h"
#include "game/levels/tileelementdef.h"
#include "game/objects/chairelement.h"
#include "game/objects/chairtype.h"
#include "game/objects/chairtypes.h"
#include "support/logexpect.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/core/shapes.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

// The outline is 40 wide but only 20 high, while the picture is 40 x 40, so a test can tell
// whether a chair's extents come from the picture or from the collision shape.
char const kOutlined[] = R"(<tiledef name="bench" cellname="grass"><convexpolygons>
  <convexpoly circleradius="30"><point x="-20" y="-10"/><point x="20" y="-10"/>
  <point x="20" y="10"/><point x="-20" y="10"/></convexpoly></convexpolygons></tiledef>)";

// Three kinds of type: "bench" sets every attribute, "stool" has only a tile and leaves the rest
// to the defaults, and "cloud" names a tile that is not among the definitions, which gives a type
// without a tile.
char const kChairTypes[] = R"(<chairtypes>
  <chairtype name="bench" tiledef="bench" sitdirection="right" accesspointx="-30"
             accesspointy="10" sitpositionx="2" sitpositiony="-6"/>
  <chairtype name="stool" tiledef="grass"/>
  <chairtype name="cloud" tiledef="nosuchtile"/>
</chairtypes>)";

class ChairTest : public tiletest::TilesTest {
protected:
	// The tile definitions are loaded before the chair types, because the types refer to them by
	// name.
	void SetUp() override
	{
		tiletest::TilesTest::SetUp();
		defs = loadDefs(std::string(kOutlined) + R"(<tiledef name="grass" cellname="grass"/>)");
		loadChairTypes(kChairTypes);
	}
	void TearDown() override
	{
		ChairTypes::deleteInstance();
		TFile::AddMemoryFile("chairtypes.xml", nullptr, 0);
		gametest::LeaveNothingBehind();
		tiletest::TilesTest::TearDown();
	}

	// Replaces the whole type table. The old instance has to go first, since the file is read when
	// instance() builds a new one. A ChairType pointer taken before the call belongs to the old
	// table, so look types up again afterwards. The text is kept in a member because AddMemoryFile
	// is handed a pointer into it, which must stay valid after this method returns.
	ChairTypes* loadChairTypes(std::string const& text)
	{
		ChairTypes::deleteInstance();
		typesXml = text;
		TFile::AddMemoryFile("chairtypes.xml", typesXml.data(), uint32_t(typesXml.size()));
		return ChairTypes::instance();
	}
	ChairType* type(char const* name)
	{
		return ChairTypes::instance()->getChairTypeFromString(name);
	}

	// The chairs of a layer element read from text as the layer reader makes them.
	std::vector<std::unique_ptr<ChairElement>> readChairs(std::string const& text)
	{
		// The callback turns the record's "chairtype" text into a type of the current table, so
		// the types must be loaded before any chair is read.
		return readLayerRecords<ChairElement>(text, "chair", "chairtype", [](str const& name) {
			return ChairTypes::instance()->getChairTypeFromString(name);
		});
	}
	std::string writeChairs(std::vector<std::unique_ptr<ChairElement>> const& chairs)
	{
		return writeLayerRecords(chairs, "chair");
	}

	TileElementDefs* defs = nullptr;
	std::string typesXml;
};

// Compared as one string, so indentation, attribute order and the final line break all count. The
// stool shows that an empty name and zero coordinates are still written out.
char const kGoldenChairs[] = R"(<layer>
    <chair
        chairtype="bench"
        name="tavern_bench"
        posx="-120"
        posy="3400">
    </chair>
    <chair
        chairtype="stool"
        name=""
        posx="0"
        posy="0">
    </chair>
    <chair
        chairtype="cloud"
        name="sky"
        posx="5"
        posy="-5">
    </chair>
</layer>
)";

TEST_F(ChairTest, LevelRecordsReadAndWriteBackByteForByte)
{
	auto chairs = readChairs(kGoldenChairs);
	ASSERT_EQ(chairs.size(), 3u);
	EXPECT_EQ(writeChairs(chairs), kGoldenChairs);
	EXPECT_EQ(chairs[0]->getName(), str("tavern_bench"));
	EXPECT_EQ(chairs[0]->getPos(), Vector2d(-120, 3400));
	EXPECT_EQ(chairs[0]->getChairType(), type("bench"));
	// A seat whose type has no tile stands without picture or outline, and keeps its record.
	EXPECT_EQ(chairs[2]->getTile(), nullptr);
	EXPECT_EQ(chairs[2]->getIntersectionPolys(), nullptr);
	// With no tile the size is 0, so the extents collapse onto the chair's own position (5, -5).
	EXPECT_EQ(chairs[2]->getWidth(), 0);
	EXPECT_EQ(chairs[2]->getExtentX1(), 5);
	EXPECT_EQ(chairs[2]->getExtentY2(), -5);
	EXPECT_DOUBLE_EQ(chairs[2]->getDrawPointY(), -5);
}

TEST_F(ChairTest, ShortOrDamagedRecordsKeepTheDefaults)
{
	struct Case {
		char const* record;
		char const* name;
		Vector2d pos;
		// A number that is none, or beyond an int: one line for the file, telling the value
		// used.
		char const* told = nullptr;
	};
	// The number cases: a missing or empty coordinate gives 0 without a message, "-4.9" keeps its
	// leading whole number -4, "abc" gives 0, and 99999999999 is held at the largest int. In the
	// last case both values are faulty, yet only posx is spelled out and posy is merely counted.
	Case const cases[] = {
		{R"(chairtype="stool")", "", {0, 0}},
		{R"(chairtype="stool" name="a" posx="17")", "a", {17, 0}},
		{R"(chairtype="stool" posx="" posy="-4.9")", "", {0, -4},
			"chair: posy \"-4.9\" is not a number; -4 used"},
		{R"(chairtype="stool" posx="abc" posy="99999999999")", "", {0, 2147483647},
			"chair: posx \"abc\" is not a number; 0 used (and 1 more faults in the file)"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.record);
		// Must be alive before the record is read, as it watches the log for the rest of the loop
		// body. A case without a message expects no error at all.
		TExpectLogErrors told(c.told ? c.told : "", c.told ? 1 : 0);
		auto chairs = readChairs(std::string("<layer><chair ") + c.record + "/></layer>");
		ASSERT_EQ(chairs.size(), 1u);
		EXPECT_EQ(chairs[0]->getName(), str(c.name));
		EXPECT_EQ(chairs[0]->getPos(), c.pos);
		EXPECT_EQ(chairs[0]->getLevel(), nullptr);
		EXPECT_EQ(chairs[0]->getDuplicate(), nullptr);
		EXPECT_FALSE(chairs[0]->isHighlightable());
		// The tile stands where the chair does.
		ASSERT_NE(chairs[0]->getTile(), nullptr);
		EXPECT_EQ(chairs[0]->getTile()->getPos(), c.pos);
	}
}

TEST_F(ChairTest, RecordRoundsThePositionToWholeUnits)
{
	ChairElement chair(type("bench"), nullptr);
	chair.setName("window_seat");
	chair.setPos(Vector2d(100.6, 50.2));
	// The chair itself keeps its fractions, and the type's local offsets are added to the
	// unrounded position; only the written record is rounded.
	EXPECT_EQ(chair.getAccessPoint(), Vector2d(100.6 - 30, 50.2 + 10));
	EXPECT_EQ(chair.getSitPosition(), Vector2d(100.6 + 2, 50.2 - 6));
	OvGUI::XmlElement out("chair");
	chair.writeXML(out);
	int x = 0, y = 0;
	str name;
	// These queries return false on success, so EXPECT_FALSE checks that the attribute was found
	// and read.
	EXPECT_FALSE(out.queryIntAttribute("posx", x));
	EXPECT_FALSE(out.queryIntAttribute("posy", y));
	EXPECT_FALSE(out.queryStringAttribute("chairtype", name));
	EXPECT_EQ(x, 101);
	EXPECT_EQ(y, 50);
	EXPECT_EQ(name, str("bench"));
	// Halves round upwards, not away from zero: -2.5 becomes -2 and -0.5 becomes 0. Writing into
	// the same element again replaces the earlier 101 and 50.
	chair.setPos(Vector2d(-2.5, -0.5));
	chair.writeXML(out);
	out.queryIntAttribute("posx", x);
	out.queryIntAttribute("posy", y);
	EXPECT_EQ(x, -2);
	EXPECT_EQ(y, 0);
}

TEST_F(ChairTest, TypeTableAndSitDirection)
{
	struct Case {
		char const* attributes;
		int direction;
	};
	// Only the exact lower-case "right" faces right; another spelling, another word or no
	// attribute falls back to left.
	Case const cases[] = {
		{R"(name="t" sitdirection="right")", ChairType::kFaceRight},
		{R"(name="t" sitdirection="left")", ChairType::kFaceLeft},
		{R"(name="t" sitdirection="Right")", ChairType::kFaceLeft},
		{R"(name="t" sitdirection="up")", ChairType::kFaceLeft},
		{R"(name="t")", ChairType::kFaceLeft},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.attributes);
		ChairType* t = loadChairTypes(std::string("<c><chairtype ") + c.attributes + "/></c>")
		                   ->getChairTypeFromString("t");
		ASSERT_NE(t, nullptr);
		EXPECT_EQ(t->getSitDirection(), c.direction);
		EXPECT_EQ(t->getTileDef(), nullptr);
		EXPECT_EQ(t->getAccessPointLocal(), Vector2d(0, 0));
	}

	ChairTypes* table = loadChairTypes(kChairTypes);
	EXPECT_EQ(table->size(), 3u);
	EXPECT_EQ(table->getChairTypeFromString("bench")->getTileDef(), defs->get("bench"));
	EXPECT_EQ(table->getChairTypeFromString("cloud")->getTileDef(), nullptr);
	// Names are matched exactly, including case, and an unknown one gives null rather than a
	// default type.
	for (char const* unknown : {"Bench", "", "chair"})
		EXPECT_EQ(table->getChairTypeFromString(unknown), nullptr) << unknown;
	ChairType* bench = table->getChairTypeFromString("bench");
	EXPECT_EQ(bench->getSitPositionLocal(), Vector2d(2, -6));
	EXPECT_EQ(bench->getIntersectionPolys(), defs->get("bench")->getIntersectionPolys());

	// A later type of a name replaces the earlier; no file, or no "chairtype" child, gives
	// an empty table.
	table = loadChairTypes(R"(<c><chairtype name="s" sitdirection="right"/>
		<chairtype name="s"/></c>)");
	// The second "s" has no direction and ends up facing left, so the later record replaces the
	// earlier one entirely instead of being merged into it.
	EXPECT_EQ(table->size(), 1u);
	EXPECT_EQ(table->getChairTypeFromString("s")->getSitDirection(), ChairType::kFaceLeft);
	EXPECT_EQ(loadChairTypes("<c><chair name=\"s\"/></c>")->size(), 0u);
	ChairTypes::deleteInstance();
	TFile::AddMemoryFile("chairtypes.xml", nullptr, 0);
	EXPECT_EQ(ChairTypes::instance()->getChairTypeFromString("bench"), nullptr);
}

TEST_F(ChairTest, StandsCollidesAndSortsWithItsTile)
{
	ChairElement chair(type("bench"), nullptr);
	EXPECT_EQ(chair.getElementType(), kElementChair);
	EXPECT_EQ(chair.getIntersectionType(), kIntersectStatic);
	EXPECT_EQ(chair.getSitDirection(), ChairType::kFaceRight);
	// The bench is 40 x 40 with extents -20..20 both ways (its picture), placed at
	// (10.7, -3.2): the sums are truncated toward zero.
	chair.setPos(Vector2d(10.7, -3.2));
	// For x, 10.7 - 20 = -9.3 gives -9 and 10.7 + 20 = 30.7 gives 30; for y, -23.2 gives -23 and
	// 16.8 gives 16. Rounding down would give -10 and -24 for the negative ones.
	EXPECT_EQ(chair.getExtentX1(), -9);
	EXPECT_EQ(chair.getExtentX2(), 30);
	EXPECT_EQ(chair.getExtentY1(), -23);
	EXPECT_EQ(chair.getExtentY2(), 16);
	EXPECT_EQ(chair.getWidth(), 40);
	EXPECT_EQ(chair.getHeight(), 40);
	// The diameter is the diagonal of the 40 x 40 box: 40 * 40 + 40 * 40 = 3200.
	EXPECT_DOUBLE_EQ(chair.getDiameter(), std::sqrt(3200.0));
	EXPECT_DOUBLE_EQ(chair.getRadius(), std::sqrt(3200.0) / 2);
	EXPECT_EQ(chair.getIntersectionPolys(), defs->get("bench")->getIntersectionPolys());
	EXPECT_EQ(chair.getTile()->getPos(), Vector2d(10.7, -3.2));
	EXPECT_DOUBLE_EQ(chair.getDrawPointY(), chair.getTile()->getDrawPointY());
	// Nothing moves it but its own position.
	chair.getTile()->setPos(Vector2d(0, 0));
	// The tile was moved away behind the chair's back; update() puts it back at the chair's
	// position.
	chair.update();
	EXPECT_EQ(chair.getTile()->getPos(), Vector2d(10.7, -3.2));
	EXPECT_FALSE(chair.getDeleteMe());

	// Another chair of the same name is kept as its duplicate.
	ChairElement other(type("stool"), nullptr);
	chair.setDuplicateName(&other);
	EXPECT_EQ(chair.getDuplicate(), &other);
}

// Whether two runs of drawn vertices are the same shapes in the same colours.
bool SameDrawing(std::vector<TRecordingRenderer::TRecord> const& a,
	std::vector<TRecordingRenderer::TRecord> const& b)
{
	// Equal sizes are checked first, here and for each record's vertices, because the loops index
	// b by a's counts.
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); ++i) {
		if (a[i].mVertices.size() != b[i].mVertices.size())
			return false;
		for (size_t k = 0; k < a[i].mVertices.size(); ++k) {
			auto const& va = a[i].mVertices[k];
			auto const& vb = b[i].mVertices[k];
			// Positions are compared exactly, without a tolerance. Texture and blend mode are not
			// compared.
			if (va.mPos.x != vb.mPos.x || va.mPos.y != vb.mPos.y || !(va.mDiffuse == vb.mDiffuse))
				return false;
		}
	}
	return true;
}

TEST_F(ChairTest, DrawsItsTileAndMarksANameAnotherChairHas)
{
	ChairElement chair(type("bench"), nullptr);
	chair.setPos(Vector2d(100.8, 200.4));
	// The recorder is cleared before each drawing, so that draws() returns that drawing alone.
	recording->rec->Clear();
	chair.draw(window.get());
	auto tileOnly = recording->draws();
	ASSERT_EQ(tileOnly.size(), 1u);
	spritetest::Quad q = spritetest::ReadQuad(tileOnly[0]);
	// Pictures land on whole pixels.
	EXPECT_NEAR(q.cx, 100.8, 1.0);
	EXPECT_NEAR(q.cy, 200.4, 1.0);

	// A translucent red disc of radius 30 on the chair, its centre truncated.
	ChairElement other(type("stool"), nullptr);
	chair.setDuplicateName(&other);
	recording->rec->Clear();
	chair.draw(window.get());
	auto marked = recording->draws();
	recording->rec->Clear();
	// The reference disc is drawn directly at (100, 200), which is (100.8, 200.4) truncated, so a
	// mark that was rounded to 101 would not match.
	OvGUI::Shapes::instance()->drawFillCircleSprite(window.get(), 100, 200, 30, 1, 0.2, 0.2, 0.5);
	auto disc = recording->draws();
	ASSERT_FALSE(disc.empty());
	// The tile's single record comes first and the disc follows, so the mark lies on top of the
	// picture. The comparison below therefore skips one record.
	ASSERT_EQ(marked.size(), 1 + disc.size());
	EXPECT_TRUE(SameDrawing(std::vector<TRecordingRenderer::TRecord>(marked.begin() + 1,
		marked.end()), disc));

	// A seat without a tile draws its mark only.
	ChairElement cloud(type("cloud"), nullptr);
	cloud.setPos(Vector2d(100.8, 200.4));
	cloud.setDuplicateName(&chair);
	recording->rec->Clear();
	cloud.draw(window.get());
	EXPECT_TRUE(SameDrawing(recording->draws(), disc));
	// Drawing without a window must simply return; this chair has a duplicate set, so there is a
	// mark to draw.
	cloud.draw(nullptr);
}

} // namespace
