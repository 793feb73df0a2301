// Ambient-sound markers: the XML record with its kind names, the extent, the debug marker, and
// the markers near a point in a level's element engine.
#include "game/levels/engine_testutil.h"

#include "game/levels/quadtree.h"
#include "game/levels/worldmapposelement.h"
#include "game/objects/ambientsoundelement.h"
#include "toolkit/pictures/sprites_testutil.h"
#include "toolkit/core/window.h"
#include "toolkit/files/xmlelement.h"

#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

using OvGUI::Vector2d;

// Each case goes through writeXML, readXML and writeXML again. The first write may round the
// position and replace the kind, but the second must reproduce the first exactly, since its input
// is already whole numbers and a known kind.
TEST(AmbientSoundElement, RecordKeepsTheRoundedPositionAndTheKind)
{
	struct Case {
		double x, y;
		int type;
		int posx, posy;
		char const* name;
	};
	// The negative coordinates pin down the rounding: -3.4 gives -3, and the halfway value -2.5
	// gives -2, where std::round would give -3.
	Case const cases[] = {
		{10.6, -3.4, AmbientSoundElement::kFireplace, 11, -3, "fireplace"},
		{0, 0, AmbientSoundElement::kOcean, 0, 0, "ocean"},
		{-2.5, 7, AmbientSoundElement::kRiver, -2, 7, "river"},
		{1e6, -1e6, AmbientSoundElement::kForest, 1000000, -1000000, "forest"},
		{1, 2, 17, 1, 2, "fireplace"}, // any other kind is written as a fireplace
		{1, 2, -1, 1, 2, "fireplace"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		AmbientSoundElement marker;
		marker.setPos(Vector2d(c.x, c.y));
		marker.setType(c.type);
		OvGUI::XmlElement xml(str("ambientsound"));
		marker.writeXML(xml);
		// The start value 12345 matches no expected coordinate, so a query that leaves its output
		// alone fails even in the case at (0, 0).
		int x = 12345, y = 12345;
		str name;
		// These queries return false when they succeed, hence EXPECT_FALSE next to the checks of
		// the values they fill in.
		EXPECT_FALSE(xml.queryIntAttribute("posx", x));
		EXPECT_FALSE(xml.queryIntAttribute("posy", y));
		EXPECT_FALSE(xml.queryStringAttribute("type", name));
		EXPECT_EQ(x, c.posx);
		EXPECT_EQ(y, c.posy);
		EXPECT_EQ(name, str(c.name));

		AmbientSoundElement back;
		// A preset kind shows that readXML overwrites it: in every case but the forest one, a type
		// left alone would fail below.
		back.setType(AmbientSoundElement::kForest);
		back.readXML(xml);
		EXPECT_EQ(back.getPos(), Vector2d(c.posx, c.posy));
		// The expected kind comes from the written name, not from c.type, because 17 and -1 come
		// back as the fireplace kind.
		EXPECT_EQ(back.getType(), AmbientSoundElement::stringToType(c.name));
		// Read back, it writes the same record.
		OvGUI::XmlElement again(str("ambientsound"));
		back.writeXML(again);
		int x2 = 0, y2 = 0;
		str name2;
		again.queryIntAttribute("posx", x2);
		again.queryIntAttribute("posy", y2);
		again.queryStringAttribute("type", name2);
		EXPECT_EQ(x2, x);
		EXPECT_EQ(y2, y);
		EXPECT_EQ(name2, name);
	}
}

TEST(AmbientSoundElement, UnknownOrMissingKindReadsAsAFireplace)
{
	struct Case {
		char const* type; // null: absent
		int want;
	};
	// "Ocean" with a capital falls back to the fireplace, so kind names are matched by exact case.
	Case const cases[] = {{nullptr, AmbientSoundElement::kFireplace},
	                      {"waterfall", AmbientSoundElement::kFireplace},
	                      {"Ocean", AmbientSoundElement::kFireplace},
	                      {"", AmbientSoundElement::kFireplace},
	                      {"forest", AmbientSoundElement::kForest}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.type ? c.type : "(absent)");
		OvGUI::XmlElement xml(str("ambientsound"));
		if (c.type)
			xml.setAttribute("type", c.type);
		AmbientSoundElement marker;
		// Neither the river nor (5, 5) is an expected result, so stale values would show. The
		// record has no posx or posy, and both must read as 0.
		marker.setType(AmbientSoundElement::kRiver);
		marker.setPos(Vector2d(5, 5));
		marker.readXML(xml);
		EXPECT_EQ(marker.getType(), c.want);
		EXPECT_EQ(marker.getPos(), Vector2d(0, 0));
	}
}

TEST(AmbientSoundElement, ExtentIsFourteenSquareTruncatedTowardZero)
{
	AmbientSoundElement marker;
	// Seven is taken off and added on each side, then the fraction is dropped: -10.5 becomes -10
	// (rounding down would give -11) and 3.5 becomes 3. The x extent is therefore 13 wide, while y
	// keeps its full 14.
	marker.setPos(Vector2d(-3.5, 10));
	EXPECT_EQ(marker.getExtentX1(), -10);
	EXPECT_EQ(marker.getExtentX2(), 3);
	EXPECT_EQ(marker.getExtentY1(), 3);
	EXPECT_EQ(marker.getExtentY2(), 17);
	EXPECT_EQ(marker.getElementType(), kElementAmbientSound);
	EXPECT_EQ(marker.getIntersectionType(), kIntersectNone);
	EXPECT_DOUBLE_EQ(marker.getRadius(), 0.705);
	EXPECT_EQ(marker.getBiggerDim(), 14);
}

TEST(AmbientSoundElement, DebugMarkerIsDrawnAtTheScreenPosition)
{
	spritetest::Recording recording;
	OvGUI::Window window;
	// The window's offset is subtracted from the marker's position: (140 - 100, 80 - 50) is (40,
	// 30).
	window.setSpriteLeft(100);
	window.setSpriteTop(50);
	AmbientSoundElement marker;
	marker.setPos(Vector2d(140, 80));
	recording.rec->Clear();
	marker.draw(&window);
	auto draws = recording.draws();
	// With no draws the bounds below would keep their start values and say nothing useful, so the
	// test stops here.
	ASSERT_FALSE(draws.empty());
	// Together the shapes cover the disc of radius 7 around the screen point (40, 30).
	double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
	// The bounds start inverted, so the first vertex sets all four and later ones can only widen
	// the box.
	for (auto const& d : draws)
		for (auto const& v : d.mVertices) {
			x1 = std::min(x1, double(v.mPos.x));
			y1 = std::min(y1, double(v.mPos.y));
			x2 = std::max(x2, double(v.mPos.x));
			y2 = std::max(y2, double(v.mPos.y));
		}
	EXPECT_NEAR((x1 + x2) / 2, 40, 1);
	EXPECT_NEAR((y1 + y2) / 2, 30, 1);
	// The tolerance leaves room for a disc built from straight-edged shapes, whose box need not be
	// exactly 14 across.
	EXPECT_NEAR(x2 - x1, 14, 2);
	EXPECT_NEAR(y2 - y1, 14, 2);
}

// An engine of the level model, in which the markers are filed by the level reader.
class EngineTest : public lvtest::EngineFixture {};

TEST_F(EngineTest, AmbientSoundsAndWorldMapPositionsWithinARadius)
{
	// The position is set before the element is added, so the tree files it where it will be
	// searched for.
	auto place = [](Quadtree* tree, Element* e, double x) {
		e->setPos(Vector2d(x, 100));
		tree->addElement(e);
		return e;
	};
	Element* nearSound = place(engine->getAmbientSoundQuadtree(), new AmbientSoundElement, 100);
	Element* farSound = place(engine->getAmbientSoundQuadtree(), new AmbientSoundElement, 160);
	Element* nearMap = place(engine->getWorldMapPosQuadtree(), new WorldMapPosElement, 100);
	place(engine->getWorldMapPosQuadtree(), new WorldMapPosElement, 160); // 60 away

	std::vector<AmbientSoundElement*> sounds;
	std::vector<WorldMapPosElement*> maps;
	// The far sound lies exactly 60 away and must be found, so the radius is inclusive; the map
	// search with 59 must miss its element at the same distance.
	engine->findClosestAmbientSoundElements(Vector2d(100, 100), sounds, 60);
	engine->findClosestWorldMapPosElements(Vector2d(100, 100), maps, 59);
	// Comparing as a set leaves the order of the results open.
	std::set<Element*> const found(sounds.begin(), sounds.end());
	EXPECT_EQ(found, (std::set<Element*>{nearSound, farSound}));
	EXPECT_EQ(maps, (std::vector<WorldMapPosElement*>{static_cast<WorldMapPosElement*>(nearMap)}));
}

} // namespace
