/*
 * Checks where a Graphic gets its size from and what it draws, using an image map of two cells.
 * Setting a cell gives the widget that cell's size until a size is set by hand, which also stops
 * the cell from being drawn. The drawing tests update the parent, clear the recorder and then
 * draw, so only the quads of that one draw are counted.
 */
#include "toolkit/pictures/sprites_testutil.h"

#include "toolkit/widgets/graphic.h"
#include "toolkit/pictures/imagemap.h"

using OvGUI::Graphic;

namespace {

// Graphics of a 64 x 32 cell (cell 0) and a 16 x 16 cell (cell 1).
class GraphicTest : public spritetest::RecordingTest {
protected:
	void SetUp() override
	{
		spritetest::RecordingTest::SetUp();
		map = std::make_unique<OvGUI::ImageMap>("pics");
		map->addCell(0, 0, 64, 32, 0, 0, -1, -1);
		map->addCell(0, 32, 16, 48, 0, 0, -1, -1);
		map->setPictureTexture(TTexture::Create(64, 64, true));
		rec->Clear();
	}
	void TearDown() override
	{
		// The map goes while the base fixture is still set up.
		map.reset();
		spritetest::RecordingTest::TearDown();
	}

	std::unique_ptr<OvGUI::ImageMap> map;
};

TEST_F(GraphicTest, TakesItsCellsSizeUntilSizedExplicitly)
{
	Graphic g;
	g.setPixAlPos(30, 40);
	g.setGraphic(map.get(), 0);
	EXPECT_EQ(g.getPixWidth(), 64);
	EXPECT_EQ(g.getPixHeight(), 32);
	EXPECT_TRUE(g.getNaturalSize());
	g.setGraphic(map.get(), 1);
	g.update();
	EXPECT_EQ(g.getPixWidth(), 16);
	EXPECT_EQ(g.getPixHeight(), 16);
	EXPECT_TRUE(g.getNaturalSize());

	// Setting just the width ends natural sizing, so the 64 pixel cell set next no longer changes
	// it.
	g.setPixWidth(100);
	g.setGraphic(map.get(), 0);
	g.update();
	EXPECT_EQ(g.getPixWidth(), 100);
	EXPECT_FALSE(g.getNaturalSize());
}

TEST_F(GraphicTest, DrawsItsCellAtItsCornerThenItsChildren)
{
	Graphic parent;
	parent.setPixAlPos(30, 40);
	parent.setGraphic(map.get(), 0);
	parent.setColour(1.0f, 0.0f, 0.0f, 0.5f);
	parent.setOpacitySelf(0.5);
	Graphic child;
	child.setPixAlPos(4, 2);
	child.setGraphic(map.get(), 1);
	parent.addWindow(&child);
	parent.update();
	rec->Clear();
	parent.draw();
	auto q = quads();
	ASSERT_EQ(q.size(), 2u);
	EXPECT_NEAR(q[0].left, 30, 1e-3);
	EXPECT_NEAR(q[0].top, 40, 1e-3);
	EXPECT_NEAR(q[0].width, 64, 1e-3);
	// Colour alpha 0.5 times the window's opacity 0.5.
	EXPECT_EQ(q[0].colour, TColor32(255, 0, 0, 63));
	EXPECT_NEAR(q[1].left, 34, 1e-3);
	EXPECT_NEAR(q[1].top, 42, 1e-3);
	EXPECT_NEAR(q[1].width, 16, 1e-3);

	// With an explicit size only the child is drawn.
	parent.setPixSize(200, 100);
	parent.update();
	rec->Clear();
	parent.draw();
	q = quads();
	ASSERT_EQ(q.size(), 1u);
	EXPECT_NEAR(q[0].width, 16, 1e-3);
	// The child is declared last and so destroyed first; it is taken out while both still exist.
	parent.removeWindow(&child);
}

TEST_F(GraphicTest, WithoutAnImageMapNothingIsDrawnChildrenIncluded)
{
	Graphic parent;
	Graphic child;
	// The child could draw by itself, so an empty recording shows that the parent without a map
	// holds it back.
	child.setGraphic(map.get(), 1);
	parent.addWindow(&child);
	parent.update();
	rec->Clear();
	parent.draw();
	EXPECT_TRUE(draws().empty());
	parent.removeWindow(&child);
}

} // namespace
