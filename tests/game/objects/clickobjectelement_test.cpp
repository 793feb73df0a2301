// Click objects: their kinds read from the definitions file (defaults, sizes taken from the
// state-1 tile, mouse-over areas), the level record byte for byte, records of unknown kinds
// and damaged records, tile states, and the visibility-group member.
#include "records_testutil.h"
#include "game/levels/testelement_testutil.h"
#include "toolkit/files/strings_testutil.h"

#include "game/levels/tileelement.h"
#include "game/levels/tileelementdef.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementdef.h"
#include "game/objects/clickobjectelementdefs.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/xmlelement.h"

#include <cmath>
#include <cstdint>
#include <list>
#include <vector>

#include <gtest/gtest.h>

namespace {

using objtest::Int;
using objtest::String;
using OvGUI::Vector2d;

// Checks click objects from their definition text through to drawing and collision. Tests usually
// register kinds as an in-memory definitions file, let the kinds singleton parse it on first use,
// then build objects on those kinds and push them through binary or XML records. Kinds point into
// the tile definitions loaded from the text below, so a kind's sizes and outline can be checked
// against its state-1 tile. The singletons and memory files are shared by the whole process, so
// the fixture has to drop them after each test. The later tests cover tile states, collision
// hand-over and hiding by group.
char const kTileDefs[] = R"(<tiledef name="grass" cellname="grass"/>
<tiledef name="tall" cellname="tall"><convexpolygons>
  <convexpoly circleradius="30"><point x="-10" y="-10"/><point x="10" y="-10"/>
  <point x="10" y="10"/><point x="-10" y="10"/></convexpoly></convexpolygons></tiledef>)";

class ClickObjectTest : public objtest::RecordsTest {
protected:
	void SetUp() override
	{
		objtest::RecordsTest::SetUp();
		// The text is held in a member rather than a local, so the buffer given to AddMemoryFile
		// stays alive until TearDown takes the file away again.
		strings = tktest::Spreadsheet({{"lever_text", "Pull the lever"}});
		TFile::AddMemoryFile("strings.xml", strings.data(), uint32_t(strings.size()));
		loadDefs(kTileDefs);
	}
	void TearDown() override
	{
		// Kinds hold pointers to tile definitions, so they go before the base fixture clears its
		// own state. Registering a null buffer of length 0 removes a memory file, so no later test
		// finds this one's text.
		ClickObjectElementDefs::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		TFile::AddMemoryFile("clickobjectdefs.xml", nullptr, 0);
		TFile::AddMemoryFile("strings.xml", nullptr, 0);
		objtest::RecordsTest::TearDown();
	}
	// Loads the click-object kinds from the given "clickobjectdef" elements.
	ClickObjectElementDefs* loadKinds(std::string const& kinds)
	{
		// The singleton parses the file when it is first asked for. Without dropping the old
		// instance, the new text would not be read and the earlier kinds would stay. Pointers to
		// kinds obtained before this call are invalid after it.
		ClickObjectElementDefs::deleteInstance();
		kindsXml = "<clickobjectdefs>" + kinds + "</clickobjectdefs>";
		TFile::AddMemoryFile("clickobjectdefs.xml", kindsXml.data(), uint32_t(kindsXml.size()));
		return ClickObjectElementDefs::instance();
	}
	ClickObjectElementDef* kind(char const* name)
	{
		// Gives null for a name that has no kind, which several tests rely on.
		return ClickObjectElementDefs::instance()->getClickObjectDefFromString(name);
	}

	std::string strings;
	std::string kindsXml;
};

// The local box of a polygon set: x1, y1, x2, y2.
std::vector<double> Box(OvGUI::ConvexPolygons* polys)
{
	// A missing set yields an empty vector, so a comparison with four numbers fails as a normal
	// expectation instead of crashing the test.
	if (!polys)
		return {};
	return {polys->getLocalMinExtentX(), polys->getLocalMinExtentY(), polys->getLocalMaxExtentX(),
	        polys->getLocalMaxExtentY()};
}

TEST_F(ClickObjectTest, KindWithoutTilesOrSizesTakesTheDefaults)
{
	loadKinds(R"(<clickobjectdef name="plain"/>)");
	ClickObjectElementDef* def = kind("plain");
	ASSERT_NE(def, nullptr);
	EXPECT_EQ(def->getTileDef1(), nullptr);
	EXPECT_EQ(def->getIntersectionPolys(), nullptr);
	EXPECT_FALSE(def->getRememberState());
	EXPECT_EQ(def->getExtentWidth(), 10);
	EXPECT_EQ(def->getExtentHeight(), 10);
	EXPECT_EQ(def->getReticleWidth(), 40);
	EXPECT_EQ(def->getReticleHeight(), 20);
	EXPECT_DOUBLE_EQ(def->getReticleRotationalVel(), 180.0);
	EXPECT_EQ(def->getReticleNumIcons(), 5);
	EXPECT_EQ(def->getDropWidth(), 10);
	EXPECT_EQ(def->getDropHeight(), 50);
	EXPECT_EQ(def->getDropOffsetX(), 0);
	// The empty key was looked up too: the table's text for a missing key.
	EXPECT_EQ(def->getMouseOverText(), str("#####"));
	// With no visual size given the highlight box is 40 x 80 around the position. The outer box
	// lies 5 further in on each side (20 - 5 = 15, 40 - 5 = 35), and the inner one reaches 6 and
	// 12.
	EXPECT_EQ(Box(def->getHighlightMouseOverPolys()), (std::vector<double>{-20, -40, 20, 40}));
	EXPECT_EQ(Box(def->getOuterMouseOverPolys()), (std::vector<double>{-15, -35, 15, 35}));
	EXPECT_EQ(Box(def->getInnerMouseOverPolys()), (std::vector<double>{-6, -12, 6, 12}));
}

TEST_F(ClickObjectTest, KindSizesComeFromTheStateOneTileUnlessGiven)
{
	loadKinds(R"(<clickobjectdef name="lever" tiledef1="tall" tiledef2="grass"
	                 mouseovertext="lever_text" rememberstate="true" activatefunction="pull"/>
	             <clickobjectdef name="sized" tiledef1="tall" extentwidth="7" extentheight="9"
	                 visualwidth="41" visualheight="20"/>
	             <clickobjectdef name="small" visualwidth="6" visualheight="6"/>
	             <clickobjectdef name="odd" tiledef1="nosuchtile" rememberstate="yes"/>
	             <clickobjectdef name="twice" dropwidth="1"/>
	             <clickobjectdef name="twice" dropwidth="2"/>
	             <other name="ignored"/>)");
	// Seven elements give five kinds: the two named "twice" share one entry, and the element that
	// is not a clickobjectdef is passed over.
	EXPECT_EQ(ClickObjectElementDefs::instance()->size(), 5u);
	EXPECT_EQ(kind("ignored"), nullptr);
	EXPECT_EQ(kind("nosuch"), nullptr);
	EXPECT_EQ(ClickObjectElementDefs::instance()->size(), 5u); // the lookup adds nothing

	ClickObjectElementDef* lever = kind("lever");
	ASSERT_NE(lever, nullptr);
	TileElementDefs* tiles = TileElementDefs::instance();
	EXPECT_EQ(lever->getTileDef1(), tiles->get("tall"));
	EXPECT_EQ(lever->getTileDef2(), tiles->get("grass"));
	// The outline is the tile definition's own polygon set, the same pointer and not a copy, so
	// the kind must not outlive the tile definitions.
	EXPECT_EQ(lever->getIntersectionPolys(), tiles->get("tall")->getIntersectionPolys());
	EXPECT_TRUE(lever->getRememberState());
	EXPECT_EQ(lever->getMouseOverText(), str("Pull the lever"));
	EXPECT_EQ(lever->getActivateFunctionName(), str("pull"));
	// The tall tile is 40 x 60.
	EXPECT_EQ(lever->getExtentWidth(), 40);
	EXPECT_EQ(lever->getExtentHeight(), 60);
	EXPECT_EQ(Box(lever->getHighlightMouseOverPolys()), (std::vector<double>{-20, -30, 20, 30}));

	ClickObjectElementDef* sized = kind("sized");
	EXPECT_EQ(sized->getExtentWidth(), 7);
	EXPECT_EQ(sized->getExtentHeight(), 9);
	// Odd sizes halve toward zero on both sides.
	EXPECT_EQ(Box(sized->getHighlightMouseOverPolys()), (std::vector<double>{-20, -10, 20, 10}));
	EXPECT_EQ(Box(sized->getOuterMouseOverPolys()), (std::vector<double>{-15, -5, 15, 5}));
	// Under 10 the outer rectangle's corners cross; it is still a rectangle.
	EXPECT_EQ(Box(kind("small")->getOuterMouseOverPolys()), (std::vector<double>{-2, -2, 2, 2}));

	ClickObjectElementDef* odd = kind("odd");
	// An unknown tile name leaves the kind in place without a tile, so its extent falls back to
	// the default 10. The value "yes" does not count as true.
	EXPECT_EQ(odd->getTileDef1(), nullptr);
	EXPECT_EQ(odd->getExtentWidth(), 10);
	EXPECT_FALSE(odd->getRememberState());
	// Of two kinds with the same name, the later one in the file wins.
	EXPECT_EQ(kind("twice")->getDropWidth(), 2);
}

TEST_F(ClickObjectTest, MissingFileLeavesNoKinds)
{
	ClickObjectElementDefs::deleteInstance();
	TFile::AddMemoryFile("clickobjectdefs.xml", nullptr, 0);
	EXPECT_EQ(ClickObjectElementDefs::instance()->size(), 0u);
	EXPECT_EQ(kind(""), nullptr);
}

// The level record of a lever: kind, x, y, id within level, name, function, param2, group.
std::string LeverRecord(int x, int y, int id, std::string const& group)
{
	return String("lever") + Int(x) + Int(y) + Int(id) + String("gate lever") +
	       String("pullGate") + String("north") + String(group);
}

TEST_F(ClickObjectTest, RecordReadsAndWritesBackByteForByte)
{
	loadKinds(R"(<clickobjectdef name="lever" tiledef1="grass" tiledef2="tall"/>)");
	for (std::string group : {"", "cellar"}) {
		SCOPED_TRACE(group);
		std::string const record = LeverRecord(-120, 4000, 7, group);
		OvGUI::BinaryFile f;
		// The extra number after the record is a marker: reading 12345 next proves that the object
		// consumed exactly its own bytes, neither more nor fewer.
		openBytes(f, record + Int(12345));
		// The layer reads the kind, then the object the rest.
		ClickObjectElementDef* def =
			ClickObjectElementDefs::instance()->getClickObjectDefFromString(f.readString());
		ASSERT_EQ(def, kind("lever"));
		ClickObjectElement object(def, nullptr);
		object.readBinary(f, 0);
		EXPECT_EQ(f.readInt(), 12345);
		EXPECT_FALSE(f.isDamaged());
		EXPECT_EQ(object.getPos(), Vector2d(-120, 4000));
		EXPECT_EQ(object.getIdWithinLevel(), 7);
		EXPECT_EQ(object.getName(), str("gate lever"));
		EXPECT_EQ(object.getParam2(), str("north"));
		EXPECT_EQ(object.getActivateFunctionName(), str("pullGate"));
		EXPECT_EQ(object.getToggleVis(), str(group.c_str()));
		// A member of a group starts hidden.
		EXPECT_EQ(object.isToggleVisOn(), group.empty());
		// The two directions are not symmetric: writeBinary puts the kind's name first, while
		// readBinary expects the caller to have read it already. That is why the output is
		// compared with the whole record.
		EXPECT_EQ(written([&](OvGUI::BinaryFile& w) { object.writeBinary(w, 0); }), record);
	}
}

TEST_F(ClickObjectTest, WriterRoundsThePositionAndKeepsAMissingId)
{
	loadKinds(R"(<clickobjectdef name="lever" activatefunction="kindFunction"/>)");
	ClickObjectElement object(kind("lever"), nullptr);
	object.setPos(Vector2d(10.5, -2.5));
	EXPECT_EQ(object.getActivateFunctionName(), str("kindFunction"));
	// Halves round upward: 10.5 becomes 11 and -2.5 becomes -2. An id that was never set is
	// written as -1. The function is written empty even though the getter answers "kindFunction",
	// so the kind's fallback never gets baked into the level.
	EXPECT_EQ(written([&](OvGUI::BinaryFile& w) { object.writeBinary(w, 0); }),
	          String("lever") + Int(11) + Int(-2) + Int(-1) + String("") + String("") +
	              String("") + String(""));

	// The XML form carries the same fields; its reader leaves the kind to its caller.
	object.setIdWithinLevel(3);
	OvGUI::XmlElement xml(str("clickobject"));
	object.writeXML(xml);
	str kindName;
	// The query returns false when the attribute is found, as the filled kindName on the next line
	// shows.
	EXPECT_FALSE(xml.queryStringAttribute("clickobjectdef", kindName));
	EXPECT_EQ(kindName, str("lever"));
	ClickObjectElement back(kind("lever"), nullptr);
	back.readXML(xml);
	EXPECT_EQ(back.getPos(), Vector2d(11, -2));
	EXPECT_EQ(back.getIdWithinLevel(), 3);
	EXPECT_TRUE(back.isToggleVisOn());
}

TEST_F(ClickObjectTest, RecordOfAnUnknownKindIsSkippedToItsEnd)
{
	loadKinds(R"(<clickobjectdef name="lever"/>)");
	std::string const unknown = String("trapdoor") + Int(1) + Int(2) + Int(3) +
	                            String("a name") + String("fn") + String("") + String("group");
	OvGUI::BinaryFile f;
	openBytes(f, unknown + LeverRecord(50, 60, -1, ""));
	// The kind has to be read before skipping, since skipBinary starts at the x position. The
	// skipper needs no kind, because the fields after the name have the same layout whatever the
	// kind is.
	EXPECT_EQ(kind(f.readString().c_str()), nullptr);
	ClickObjectElement::skipBinary(f, 0);
	ClickObjectElementDef* def =
		ClickObjectElementDefs::instance()->getClickObjectDefFromString(f.readString());
	ASSERT_NE(def, nullptr);
	ClickObjectElement next(def, nullptr);
	next.readBinary(f, 0);
	EXPECT_FALSE(f.isDamaged());
	// Nothing left over shows that the skip ended exactly where the lever's record begins.
	EXPECT_EQ(f.bytesLeft(), 0);
	EXPECT_EQ(next.getPos(), Vector2d(50, 60));
	EXPECT_EQ(next.getName(), str("gate lever"));
}

TEST_F(ClickObjectTest, DamagedRecordsMarkTheFileDamaged)
{
	loadKinds(R"(<clickobjectdef name="lever"/>)");
	std::string const record = LeverRecord(1, 2, 3, "group");
	std::vector<std::string> damaged;
	// Every cut short of the whole record (after the kind), by reader and skipper alike...
	for (size_t cut = String("lever").size(); cut < record.size(); ++cut)
		damaged.push_back(record.substr(0, cut));
	// ...and string lengths that the file cannot hold, however large.
	for (int32_t length : {-1, 0x7fffffff, 1 << 30, 200})
		damaged.push_back(String("lever") + Int(1) + Int(2) + Int(3) + Int(length) + "abc");
	for (std::string const& bytes : damaged) {
		SCOPED_TRACE(bytes.size());
		for (bool skip : {false, true}) {
			OvGUI::BinaryFile f;
			openBytes(f, bytes);
			f.readString();
			// A fresh object and file for each pass, so that damage noted by the reader cannot
			// make the skipper's check succeed.
			ClickObjectElement object(kind("lever"), nullptr);
			if (skip)
				ClickObjectElement::skipBinary(f, 0);
			else
				object.readBinary(f, 0);
			EXPECT_TRUE(f.isDamaged());
		}
	}
}

TEST_F(ClickObjectTest, TileOfTheStateStandsAtItsOffset)
{
	loadKinds(R"(<clickobjectdef name="chest" tiledef1="grass" tiledef2="tall"
	                 tiledef1offsetx="5" tiledef1offsety="-6" tiledef2offsetx="-7"
	                 tiledef2offsety="8"/>
	             <clickobjectdef name="half" tiledef1="grass"/>)");
	TileElementDefs* tiles = TileElementDefs::instance();
	ClickObjectElement object(kind("chest"), nullptr);
	EXPECT_EQ(object.getTileState(), 1);
	object.setPos(Vector2d(100, 200));
	ASSERT_NE(object.getTile(), nullptr);
	EXPECT_EQ(object.getTile()->getTileDef(), tiles->get("grass"));
	// The tile stands at the object's position plus the offset of the current state: 100 + 5 and
	// 200 - 6. State 2 has its own offset, giving 93 and 208 below.
	EXPECT_EQ(object.getTile()->getPos(), Vector2d(105, 194));
	EXPECT_DOUBLE_EQ(object.getDrawPointY(), object.getTile()->getDrawPointY());

	object.setTileState(2);
	TileElement* second = object.getTile();
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(second->getTileDef(), tiles->get("tall"));
	EXPECT_EQ(second->getPos(), Vector2d(93, 208));
	// The same state again keeps the tile it has.
	object.setTileState(2);
	EXPECT_EQ(object.getTile(), second);
	// Moving the object carries the existing tile along; no state change is needed.
	object.setPos(Vector2d(0, 0));
	EXPECT_EQ(object.getTile()->getPos(), Vector2d(-7, 8));

	// Any other state shows nothing; the draw point is the position then.
	object.setPos(Vector2d(0, 50));
	object.setTileState(3);
	EXPECT_EQ(object.getTile(), nullptr);
	EXPECT_DOUBLE_EQ(object.getDrawPointY(), 50);
	recording->rec->Clear();
	object.draw(window.get());
	EXPECT_TRUE(quads().empty());

	object.setHighlightable(false);
	// Reset undoes both changes made above, the state and the highlight flag, and has finished by
	// the time it returns.
	object.reset();
	EXPECT_EQ(object.getTileState(), 1);
	EXPECT_TRUE(object.getHighlightableValue());
	EXPECT_FALSE(object.getResetting());

	// A kind without the state-2 tile shows nothing in state 2.
	ClickObjectElement half(kind("half"), nullptr);
	half.setTileState(2);
	EXPECT_EQ(half.getTile(), nullptr);
}

// A moving partner of a chosen type that notes who offered it a pair.
class Partner : public lvtest::TestElement {
public:
	explicit Partner(int type) : lvtest::TestElement(1, -5, -5, 5, 5), type(type) {}
	int getElementType() override { return type; }
	void intersectAndAddToList(Element* other, std::list<IntersectedElements*>&) override
	{
		// Only notes the offer and adds nothing to the list, so the list stays empty unless the
		// click object itself adds a pair.
		offeredBy.push_back(other);
	}
	int type;
	std::vector<Element*> offeredBy;
};

TEST_F(ClickObjectTest, ExtentsPointsAndCollisionHandOver)
{
	loadKinds(R"(<clickobjectdef name="box" tiledef1="tall" extentwidth="31" extentheight="20"
	                 accesspointx="3" accesspointy="40" groundpointy="-5" markerarrowx="1.5"/>)");
	ClickObjectElement object(kind("box"), nullptr);
	object.setPos(Vector2d(-10.7, 20.9));
	// Position and half size are both cut toward zero before they are combined: -10.7 gives -10
	// and 31 / 2 gives 15, hence -25 to 5. Rounding down would give -26.
	EXPECT_EQ(object.getExtentX1(), -25); // -10 - 15
	EXPECT_EQ(object.getExtentX2(), 5);
	EXPECT_EQ(object.getExtentY1(), 10);
	EXPECT_EQ(object.getExtentY2(), 30);
	struct Point {
		Vector2d got, want;
	};
	// Unlike the extents, these points keep the fraction of the position: -10.7 + 3 = -7.7 and
	// 20.9 + 40 = 60.9. Offsets left out of the definition count as 0.
	Point const points[] = {{object.getAccessPoint(), {-7.7, 60.9}},
	                        {object.getGroundPoint(), {-10.7, 15.9}},
	                        {object.getMarkerArrowPos(), {-9.2, 20.9}}};
	for (Point const& p : points) {
		EXPECT_NEAR(p.got.x, p.want.x, 1e-9);
		EXPECT_NEAR(p.got.y, p.want.y, 1e-9);
	}
	EXPECT_EQ(object.getElementType(), kElementClickObject);
	EXPECT_EQ(object.getIntersectionType(), kIntersectStatic);
	EXPECT_DOUBLE_EQ(object.getRadius(), std::sqrt(1800.0) / 2);

	// Far positions saturate instead of overflowing.
	object.setPos(Vector2d(2147483647.0, -2147483648.0));
	// Adding the half width of 15 to the largest int, or taking 10 from the smallest, would wrap
	// around, so the sum stops at the limit.
	EXPECT_EQ(object.getExtentX2(), INT32_MAX);
	EXPECT_EQ(object.getExtentY1(), INT32_MIN);

	// Static: the moving partner tests.
	std::list<IntersectedElements*> out;
	for (int type = 0; type <= 16; ++type) {
		Partner partner(type);
		object.intersectAndAddToList(&partner, out);
		// Only these three types are handed the object; the other types must receive no offer at
		// all.
		bool const handed = type == kElementCharacter || type == kElementVehicle ||
		                    type == kElementEntity;
		EXPECT_EQ(partner.offeredBy, handed ? std::vector<Element*>{&object}
		                                    : std::vector<Element*>{})
			<< "type " << type;
	}
	EXPECT_TRUE(out.empty());
}

TEST_F(ClickObjectTest, GroupMemberShowsAndHidesTheObject)
{
	loadKinds(R"(<clickobjectdef name="box" tiledef1="tall" extentwidth="20" extentheight="10"/>)");
	ClickObjectElement object(kind("box"), nullptr);
	object.setPos(Vector2d(400, -80.5));
	OvGUI::XmlElement xml(str("clickobject"));
	xml.setAttribute("posx", 400);
	xml.setAttribute("posy", -80);
	xml.setAttribute("togglevis", "bridge");
	object.readXML(xml);
	EXPECT_EQ(object.getToggleVis(), str("bridge"));
	EXPECT_FALSE(object.isToggleVisOn());
	// While its group is off the object has no outline to collide with and cannot be highlighted,
	// although the kind still has its polygons.
	EXPECT_EQ(object.getIntersectionPolys(), nullptr);
	EXPECT_FALSE(object.isHighlightable());

	ClickObjectToggleVisEl member(&object);
	// The member reports the object's own box: 400 ± 10 and -80 ± 5, from the position that
	// readXML set over the earlier -80.5.
	EXPECT_DOUBLE_EQ(member.getExtentX1(), 390);
	EXPECT_DOUBLE_EQ(member.getExtentX2(), 410);
	EXPECT_DOUBLE_EQ(member.getExtentY1(), -85);
	EXPECT_DOUBLE_EQ(member.getExtentY2(), -75);
	member.setVisible(true);
	EXPECT_TRUE(object.isToggleVisOn());
	EXPECT_EQ(object.getIntersectionPolys(), kind("box")->getIntersectionPolys());
	EXPECT_TRUE(object.isHighlightable());
	object.setHighlightable(false);
	// Highlighting needs both the object's own flag and a visible group; here the group is on and
	// the flag alone prevents it.
	EXPECT_FALSE(object.isHighlightable());
	member.setVisible(false);
	EXPECT_FALSE(object.isToggleVisOn());

	// Hidden, it still draws outside the game window.
	recording->rec->Clear();
	object.draw(window.get());
	EXPECT_EQ(quads().size(), 1u);
}

} // namespace
