// The debug overlay through the recording renderer: what one draw of its queues shows and in
// which order, polygons placed at their offsets, and that a draw empties the queues.
#include "toolkit/pictures/sprites_testutil.h"
#include "game/singletons_testutil.h"

#include "game/objects/polydrawer.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using OvGUI::Vector2d;
using Record = TRecordingRenderer::TRecord;

// The smallest rectangle round a set of draws' vertices.
struct Bounds {
	double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;

	void add(Record const& r)
	{
		for (auto const& v : r.mVertices) {
			x1 = std::min(x1, double(v.mPos.x));
			y1 = std::min(y1, double(v.mPos.y));
			x2 = std::max(x2, double(v.mPos.x));
			y2 = std::max(y2, double(v.mPos.y));
		}
	}
};

bool Coloured(Record const& r, int red, int green, int blue, int alpha)
{
	TColor32 c = r.mVertices.empty() ? TColor32() : r.mVertices[0].mDiffuse;
	return std::abs(c.Red() - red) <= 1 && std::abs(c.Green() - green) <= 1 &&
		std::abs(c.Blue() - blue) <= 1 && std::abs(c.Alpha() - alpha) <= 1;
}

class PolyDrawerTest : public spritetest::RecordingTest {
protected:
	void SetUp() override
	{
		spritetest::RecordingTest::SetUp();
		// Sprite (0, 0) is screen (0, 0).
		window = std::make_unique<OvGUI::Window>();
		window->setSpriteLeft(0);
		window->setSpriteTop(0);
		drawer = PolyDrawer::instance();
		rec->Clear();
	}
	void TearDown() override
	{
		PolyDrawer::deleteInstance();
		OvGUI::Fonts::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		window.reset();
		gametest::LeaveNothingBehind();
		spritetest::RecordingTest::TearDown();
	}

	// The draws of one draw of the overlay.
	std::vector<Record> drawOverlay()
	{
		rec->Clear();
		drawer->draw(window.get());
		return draws();
	}

	std::unique_ptr<OvGUI::Window> window;
	PolyDrawer* drawer = nullptr;
};

TEST_F(PolyDrawerTest, EmptyQueuesAndANullSetDrawNothing)
{
	EXPECT_TRUE(drawOverlay().empty());
	drawer->addPolys(nullptr, Vector2d(100, 50));
	EXPECT_EQ(drawer->getPolyCount(), 0);
	EXPECT_TRUE(drawOverlay().empty());
	// Nothing at all goes to the renderer, not even a blend mode.
	EXPECT_TRUE(rec->GetRecords().empty());
}

TEST_F(PolyDrawerTest, APolygonIsDrawnAtItsOffsetOnceAndForgotten)
{
	OvGUI::ConvexPolygons set;
	auto* square = new OvGUI::ConvexPolygon();
	square->createRect(-10, -10, 10, 10);
	set.add(square);
	drawer->addPolys(&set, Vector2d(100, 50));
	// The queue holds a copy: changing the set afterwards changes nothing.
	square->createRect(-1, -1, 1, 1);
	ASSERT_EQ(drawer->getPolyCount(), 1);

	std::vector<Record> drawn = drawOverlay();
	// Red, filled (the fan of triangles at a third of the alpha) and outlined.
	Bounds fill, all;
	int triangles = 0;
	for (Record const& r : drawn) {
		all.add(r);
		if (r.mVertices.size() == 3) {
			EXPECT_TRUE(Coloured(r, 255, 0, 0, 42));
			fill.add(r);
			++triangles;
		}
	}
	EXPECT_EQ(triangles, 2);
	EXPECT_EQ(fill.x1, 90);
	EXPECT_EQ(fill.y1, 40);
	EXPECT_EQ(fill.x2, 110);
	EXPECT_EQ(fill.y2, 60);
	// The outline and the corner pixels are one pixel wide, inside (110, 60) + 1.
	EXPECT_GE(all.x1, 90);
	EXPECT_GE(all.y1, 40);
	EXPECT_LE(all.x2, 111);
	EXPECT_LE(all.y2, 61);

	EXPECT_EQ(drawer->getPolyCount() + drawer->getRectCount() + drawer->getTextCount(), 0);
	EXPECT_TRUE(drawOverlay().empty()) << "a second draw in the same frame";
}

TEST_F(PolyDrawerTest, PolygonsThenRectanglesThenTextsWithTheirShadowsFirst)
{
	// Queued in the other order.
	drawer->addText("spot 12, 34", 200, 140);
	double const x = 200, y = 120;
	drawer->addRect(x - 8, y - 8, x + 8, y + 8, 0.0f, 1.0f, 0.2f, 0.6f);
	OvGUI::ConvexPolygon triangle;
	triangle.addPoint(Vector2d(0, 0));
	triangle.addPoint(Vector2d(10, 0));
	triangle.addPoint(Vector2d(0, 10));
	drawer->addPoly(triangle, Vector2d(300, 300));

	std::vector<Record> drawn = drawOverlay();
	// The texts are pictures of their lines (the colour is in the picture), each one quad.
	enum Kind { kPolygon, kRect, kText };
	auto kind = [](Record const& r) {
		if (Coloured(r, 0, 255, 51, 153))
			return kRect;
		if (!r.mVertices.empty() && r.mVertices[0].mPos.x >= 299)
			return kPolygon; // its fill, outline and corner pixels
		return kText;
	};
	std::vector<Kind> order;
	Bounds rect;
	std::vector<Record> texts;
	for (Record const& r : drawn) {
		Kind k = kind(r);
		if (order.empty() || order.back() != k)
			order.push_back(k);
		if (k == kRect)
			rect.add(r);
		if (k == kText)
			texts.push_back(r);
	}
	EXPECT_EQ(order, (std::vector<Kind>{kPolygon, kRect, kText}));
	// 16 by 16 round the spot.
	EXPECT_EQ(rect.x1, 192);
	EXPECT_EQ(rect.y1, 112);
	EXPECT_EQ(rect.x2 - rect.x1, 16);
	EXPECT_EQ(rect.y2 - rect.y1, 16);
	// The shadow first, one pixel down and to the right of the text.
	ASSERT_EQ(texts.size(), 2u);
	Record const& shadow = texts[0];
	Record const& text = texts[1];
	ASSERT_EQ(shadow.mVertices.size(), text.mVertices.size());
	for (size_t v = 0; v < text.mVertices.size(); ++v) {
		EXPECT_FLOAT_EQ(shadow.mVertices[v].mPos.x, text.mVertices[v].mPos.x + 1);
		EXPECT_FLOAT_EQ(shadow.mVertices[v].mPos.y, text.mVertices[v].mPos.y + 1);
	}
	// The text centred on the point, in font 0.
	rec->Clear();
	OvGUI::Fonts::instance()->getFont(0)->drawStringCentered("spot 12, 34", 200, 200, 140);
	std::vector<Record> direct = draws();
	ASSERT_EQ(direct.size(), 1u);
	ASSERT_EQ(direct[0].mVertices.size(), text.mVertices.size());
	for (size_t v = 0; v < text.mVertices.size(); ++v) {
		EXPECT_EQ(direct[0].mVertices[v].mPos.x, text.mVertices[v].mPos.x);
		EXPECT_EQ(direct[0].mVertices[v].mPos.y, text.mVertices[v].mPos.y);
	}
}

} // namespace
