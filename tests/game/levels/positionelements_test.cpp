// The two position-only element kinds: the free position that places probe polygons, and the
// load position with its XML record.
#include "game/levels/elementposition.h"
#include "game/levels/loadpositionelement.h"
#include "toolkit/files/xmlelement.h"

#include <gtest/gtest.h>

using OvGUI::Vector2d;

namespace {

TEST(LoadPositionElement, RecordKeepsThePositionRoundedToWholeUnits)
{
	struct Case {
		double x, y;
		int posx, posy;
	};
	// Halves go up, not away from zero: -2.5 becomes -2 and -0.5 becomes 0, where std::round would
	// give -3 and -1. That -2.6 becomes -3 rules out plain truncation.
	Case const cases[] = {{100.6, 50.4, 101, 50}, {-2.5, -0.5, -2, 0}, {-2.6, 7, -3, 7}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.x);
		LoadPositionElement lp;
		lp.setPos(Vector2d(c.x, c.y));
		OvGUI::XmlElement xml(str("loadposition"));
		lp.writeXML(xml);
		// Start values that no case expects, so an attribute that was not read shows up as a
		// mismatch. queryIntAttribute answers false when it has found the value.
		int x = 12345, y = 12345;
		EXPECT_FALSE(xml.queryIntAttribute(str("posx"), x));
		EXPECT_FALSE(xml.queryIntAttribute(str("posy"), y));
		EXPECT_EQ(x, c.posx);
		EXPECT_EQ(y, c.posy);
		LoadPositionElement back;
		back.readXML(xml);
		EXPECT_EQ(back.getPos(), Vector2d(c.posx, c.posy));
	}
}

TEST(LoadPositionElement, RecordWithoutAttributesReadsAsTheOrigin)
{
	LoadPositionElement lp;
	// Starts away from the origin, so the zeros checked below have to come from readXML.
	lp.setPos(Vector2d(40, 50));
	OvGUI::XmlElement xml(str("loadposition"));
	lp.readXML(xml);
	EXPECT_EQ(lp.getPos(), Vector2d(0, 0));
}

TEST(LoadPositionElement, ExtentIsFourteenSquareTruncatedTowardZero)
{
	LoadPositionElement lp;
	lp.setPos(Vector2d(-3.5, 10));
	// Half of 14 to each side: -3.5 - 7 = -10.5 becomes -10 and -3.5 + 7 = 3.5 becomes 3. Rounding
	// down would give -11 for the left edge.
	EXPECT_EQ(lp.getExtentX1(), -10);
	EXPECT_EQ(lp.getExtentX2(), 3);
	EXPECT_EQ(lp.getExtentY1(), 3);
	EXPECT_EQ(lp.getExtentY2(), 17);
	EXPECT_EQ(lp.getElementType(), kElementLoadPosition);
	EXPECT_EQ(lp.getIntersectionType(), kIntersectNone);
	EXPECT_EQ(lp.getBiggerDim(), 14);
}

TEST(ElementPosition, ExtentStaysZeroWhereverItStands)
{
	ElementPosition p;
	p.setPos(Vector2d(1234.5, -999));
	EXPECT_EQ(p.getPos(), Vector2d(1234.5, -999));
	EXPECT_EQ(p.getExtentX1(), 0);
	EXPECT_EQ(p.getExtentX2(), 0);
	EXPECT_EQ(p.getExtentY1(), 0);
	EXPECT_EQ(p.getExtentY2(), 0);
	EXPECT_EQ(p.getElementType(), kElementPosition);
	EXPECT_EQ(p.getIntersectionType(), kIntersectMoving);
	EXPECT_DOUBLE_EQ(p.getRadius(), 0.705);
}

} // namespace
