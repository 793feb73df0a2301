/*
 * Checks where and when the mouse cursor is drawn, by reading back what a recording renderer
 * received. The fixture registers a small list of cursor cells from memory and gives their map a
 * blank texture, so no picture files are needed. Each test then sets a type, draws, and looks at
 * the recorded quads and at whether the system pointer is asked for.
 */
#include "sprites_testutil.h"

#include "qmlib/files/file_testutil.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/pictures/mousecursor.h"
#include "toolkit/files/pathnames.h"

#include <cstring>

using OvGUI::MouseCursor;

namespace {

// Every cursor picture but the ranged one, 20 x 20 each.
char const kCursorMapsXml[] = R"(<imagemaps>
  <imagemap name="cursors" width="128" height="64">
    <cell name="gui_arrow_cursor" x1="0" y1="0" x2="20" y2="20"/>
    <cell name="gui_hand_cursor" x1="20" y1="0" x2="40" y2="20"/>
    <cell name="gui_carret_cursor" x1="40" y1="0" x2="60" y2="20"/>
    <cell name="gui_talk_cursor" x1="60" y1="0" x2="80" y2="20"/>
    <cell name="gui_melee_cursor" x1="80" y1="0" x2="100" y2="20"/>
  </imagemap>
</imagemaps>
)";

class MouseCursorTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		recording = std::make_unique<spritetest::Recording>();
		// Must come before instance(), which reads the list when it is first called.
		TFile::AddMemoryFile("graphics/imagemaps.xml", kCursorMapsXml, uint32_t(std::strlen(kCursorMapsXml)));
		OvGUI::ImageMaps::instance()->get("cursors")->setPictureTexture(
			TTexture::Create(128, 64, true));
		// Drops whatever the set-up recorded, so the tests count only their own draws.
		recording->rec->Clear();
	}
	void TearDown() override
	{
		// Undoes SetUp in reverse order.
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		recording.reset();
		filetest::TFileLayerTest::TearDown();
	}

	std::vector<TRecordingRenderer::TRecord> draws() const { return recording->draws(); }
	std::vector<spritetest::Quad> quads() const { return recording->quads(); }

	std::unique_ptr<spritetest::Recording> recording;
};

TEST_F(MouseCursorTest, EachTypeDrawsItsPictureWithTheHotSpotOnThePointer)
{
	MouseCursor cursor;
	cursor.setPos(100, 80);
	struct Case {
		int type;
		int hotX, hotY;
	};
	// A type outside the table shows the arrow.
	Case const cases[] = {{0, 1, 1}, {1, 15, 3}, {2, 7, 6}, {3, 3, 6}, {4, 2, 3}, {9, 1, 1},
		{-1, 1, 1}};
	for (Case const& c : cases) {
		cursor.setCursorType(c.type);
		cursor.setOpacity(0.5f);
		recording->rec->Clear();
		cursor.draw();
		auto q = quads();
		ASSERT_EQ(q.size(), 1u) << c.type;
		// The pointer is at (100, 80), so type 1 with its hot spot at (15, 3) starts at (85, 77).
		EXPECT_NEAR(q[0].left, 100 - c.hotX, 1e-3) << c.type;
		EXPECT_NEAR(q[0].top, 80 - c.hotY, 1e-3) << c.type;
		EXPECT_NEAR(q[0].width, 20, 1e-3);
		// Half opacity is 127.5 of 255, cut down to 127.
		EXPECT_EQ(q[0].colour, TColor32(255, 255, 255, 127));
		EXPECT_FALSE(cursor.isSystemPointerShown());
	}
	cursor.setVisible(false);
	recording->rec->Clear();
	cursor.draw();
	EXPECT_TRUE(draws().empty());
}

TEST_F(MouseCursorTest, AMissingPictureShowsTheSystemPointerInstead)
{
	MouseCursor cursor;
	// Type 5 has a definition, but its cell is the one left out of the list above.
	ASSERT_FALSE(cursor.getCursorDef(5)->hasCell());
	cursor.setCursorType(5);
	cursor.draw();
	EXPECT_TRUE(draws().empty());
	EXPECT_TRUE(cursor.isSystemPointerShown());
	// Back to a picture that exists: the system pointer is hidden again.
	cursor.setCursorType(0);
	cursor.draw();
	// The draw of type 5 recorded nothing, so one draw in all is this one.
	EXPECT_EQ(draws().size(), 1u);
	EXPECT_FALSE(cursor.isSystemPointerShown());
}

} // namespace
