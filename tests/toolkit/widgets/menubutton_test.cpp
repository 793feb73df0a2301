/*
 * Checks the size of a MenuButton, and its fill, text colour and text position in each state. The
 * button is wrapped in a spy that keeps the texts it draws, while the fill is read from the
 * recorded vertices. Auto size is on at first, so tests that need a fixed size turn it off before
 * setting one.
 */
#include "buttons_testutil.h"

#include "toolkit/widgets/menubutton.h"

#include <gtest/gtest.h>

using OvGUI::MenuButton;

namespace {

class MenuButtonTest : public buttontest::DrawTest {
protected:
	void SetUp() override
	{
		DrawTest::SetUp();
		button.setFont(&font);
		button.setPixAlPos(100, 100);
		Add(&button);
	}

	buttontest::TextSpy<MenuButton> button;
};

TEST_F(MenuButtonTest, AutoSizeIsTheTextWithSuffixPlusTwenty)
{
	// The width is measured with the trailing dash included; the button adds 20 to it as soon as
	// the text is set, without a frame.
	button.setText("Anna");
	int withSuffix = font.getStringWidth("Anna-");
	ASSERT_GT(withSuffix, font.getStringWidth("Anna"));
	EXPECT_EQ(button.getNaturalButtonWidth(), withSuffix + 20);
	EXPECT_EQ(button.getPixWidth(), withSuffix + 20);
	EXPECT_EQ(button.getPixHeight(), 20);

	button.setAutoSize(false);
	button.setPixSize(300, 40);
	button.setText("A much longer name");
	EXPECT_EQ(button.getPixWidth(), 300);
	EXPECT_EQ(button.getPixHeight(), 40);
}

TEST_F(MenuButtonTest, ColoursAndLabelPlacePerState)
{
	button.setAutoSize(false);
	button.setPixSize(200, 30);
	button.setText("Bo");
	button.setOverTextColour(1, 0, 0, 1);
	// Halves the alpha of both fill and text, hence the factor 0.5 in the checks.
	button.setOpacitySelf(0.5);
	Frame();
	int width = font.getStringWidth("Bo");
	struct Case {
		int state;
		bool leftAlign;
		MenuButton::Rgba back, text;
	};
	// State 7 is none of the known ones: its colours are fully transparent, yet the text is still
	// drawn once.
	Case const cases[] = {
		{0, true, {1, 1, 1, 1}, {0, 0, 0, 1}},
		{1, false, {0, 0, 0.3f, 1}, {1, 1, 1, 1}},
		{2, true, {0, 0, 0.3f, 1}, {1, 0, 0, 1}},
		{3, true, {1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 1}},
		{7, true, {0, 0, 0, 0}, {0, 0, 0, 0}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.state);
		button.setState(c.state);
		button.setLeftAlign(c.leftAlign);
		// Drops texts from earlier draws, so that the count of one belongs to this state.
		button.texts.clear();
		DrawOnly(button);
		// The back fill is the first primitive drawn.
		auto records = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
		ASSERT_FALSE(records.empty());
		TColor32 fill = records[0].mVertices[0].mDiffuse;
		EXPECT_EQ(fill, TColor32(TColor(c.back.r, c.back.g, c.back.b, c.back.a * 0.5f)));
		ASSERT_EQ(button.texts.size(), 1u);
		buttontest::Text const& t = button.texts[0];
		// Left-aligned text starts 10 pixels in; a centred text 8 pixels wide would start at 100 +
		// 96 = 196.
		EXPECT_EQ(t.x, c.leftAlign ? 110 : 100 + (200 - width) / 2);
		EXPECT_EQ(t.y, 100 + (30 - 20) / 2);
		EXPECT_FLOAT_EQ(t.r, c.text.r);
		EXPECT_FLOAT_EQ(t.g, c.text.g);
		EXPECT_FLOAT_EQ(t.a, c.text.a * 0.5f);
	}
}

} // namespace
