// The text link: markup per state, sizing (forced width, bullet indent, pads), the hover and
// press looks with the down offset, and the bare label while disabled.
#include "textwidgets_testutil.h"

#include "base/color.h"
#include "support/recordedtext.h"
#include "text/textgraphic.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/widgets/textlink.h"

#include <gtest/gtest.h>

using OvGUI::TextLink;

namespace {

// Drives one text link with mouse events and checks its laid-out string, its size and what it
// draws. SetUp gives the link a different markup pair for each of up, over and down, so the
// laid-out string shows which state was used. Tests change it through setters, call varsAreSet to
// apply them, then lay it out, move the mouse or draw it. TextBounds and Fills turn the recorded
// draw calls into rectangles, so they are read after DrawOnly, which clears the recorder first.
class TextLinkTest : public textwidgettest::TextWidgetTest {
protected:
	void SetUp() override
	{
		TextWidgetTest::SetUp();
		// A fatal assertion in the base SetUp only leaves that function, so without this check the
		// link would be added to a half-made fixture.
		if (HasFatalFailure())
			return;
		link = std::make_unique<TextLink>();
		link->setPixAlPos(kLeft, kTop);
		link->setText("Tell me more");
		link->setUpFormatting("<i>", "</i>");
		link->setOverFormatting("<font size='30'>", "</font>");
		link->setDownFormatting("<b>", "</b>");
		link->setMaxWidth(300);
		// The root gets a plain pointer while the unique_ptr keeps ownership; the base TearDown
		// takes the link out of the root before this member is destroyed.
		Add(link.get());
	}

	// Bounds of the text drawn (the rasteriser's spans).
	TRect TextBounds()
	{
		// The limits start inverted so the first vertex replaces all four. With no text drawn the
		// result stays inverted, with left far greater than right.
		float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
		for (auto const& rec : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices)) {
			for (auto const& v : recordedtext::TextSpanVertices(rec)) {
				l = std::min(l, v.mPos.x);
				t = std::min(t, v.mPos.y);
				r = std::max(r, v.mPos.x);
				b = std::max(b, v.mPos.y);
			}
		}
		return TRect(int(l), int(t), int(r), int(b));
	}

	// Untextured fills of exactly this colour, as (x1, y1, x2, y2).
	std::vector<TRect> Fills(TColor32 colour)
	{
		std::vector<TRect> out;
		for (auto const& rec : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices)) {
			// The empty check also protects the read of the first vertex below.
			if (rec.mTexture || recordedtext::IsTextDraw(rec) || rec.mVertices.empty())
				continue;
			// The first vertex stands for the whole draw, and each matching draw yields one
			// rectangle.
			if (!(rec.mVertices[0].mDiffuse == colour))
				continue;
			float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
			for (auto const& v : rec.mVertices) {
				l = std::min(l, v.mPos.x);
				t = std::min(t, v.mPos.y);
				r = std::max(r, v.mPos.x);
				b = std::max(b, v.mPos.y);
			}
			out.push_back(TRect(int(l), int(t), int(r), int(b)));
		}
		return out;
	}

	static constexpr int kLeft = 200, kTop = 150;
	std::unique_ptr<TextLink> link;
};

TEST_F(TextLinkTest, EachStateLaysTheTextOutWithItsOwnMarkup)
{
	link->varsAreSet();
	Layout();
	EXPECT_STREQ(link->getTextGraphic()->GetText().c_str(), "<i>Tell me more</i>");
	int upHeight = link->getPixHeight();
	TRect bounds;
	link->getTextGraphic()->GetTextBounds(&bounds, 1.0f);
	// The 300 pixel maximum is only a limit: the link takes the measured width of its text.
	EXPECT_EQ(link->getPixWidth(), bounds.right - bounds.left);
	EXPECT_EQ(upHeight, bounds.bottom - bounds.top);

	MoveTo(kLeft + 5, kTop + 5);
	ASSERT_EQ(link->getState(), OvGUI::Button::kStateOver);
	EXPECT_STREQ(link->getTextGraphic()->GetText().c_str(),
		"<font size='30'>Tell me more</font>");
	// The larger font must change the link's height too, so a state change measures the text
	// again.
	EXPECT_GT(link->getPixHeight(), upHeight);

	MoveTo(700, 500);
	EXPECT_STREQ(link->getTextGraphic()->GetText().c_str(), "<i>Tell me more</i>");
	EXPECT_EQ(link->getPixHeight(), upHeight);

	// No frame runs before the check, so the bare text must be in place as soon as the link is
	// disabled.
	link->setDisabled(true);
	EXPECT_STREQ(link->getTextGraphic()->GetText().c_str(), "Tell me more");
}

TEST_F(TextLinkTest, SizeFollowsTheTextUnlessTheWidthIsForced)
{
	std::string words;
	for (int i = 0; i < 12; ++i)
		words += "word ";
	link->setText(words.c_str());
	// Empty markup keeps the link's string equal to the plain one the reference is made from.
	link->setUpFormatting("", "");
	link->setMaxWidth(200);
	link->setBulletPoint("gui_bullet", 14, 1, 2);
	// The first and third pads add to the width (3 + 5), the second and fourth to the height (4 +
	// 6).
	link->setPadText(3, 4, 5, 6);
	link->varsAreSet();
	// The text wraps at the width less the bullet indent.
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(0);
	// 186 is the maximum width 200 less the bullet indent 14; the pads do not narrow the wrapping.
	std::unique_ptr<TTextGraphic> reference = TTextGraphic::Create(words.c_str(), 186, 500, 0,
		font->getFontName().c_str(), unsigned(font->getHeightPix()), TColor(0, 0, 0, 1));
	TRect want;
	reference->GetTextBounds(&want, 1.0f);
	TRect got;
	link->getTextGraphic()->GetTextBounds(&got, 1.0f);
	EXPECT_EQ(link->getTextGraphic()->GetLineCount(), reference->GetLineCount());
	// Proves that the words really wrap, as equal counts of one line would say nothing about the
	// width used.
	EXPECT_GT(reference->GetLineCount(), 1);
	EXPECT_EQ(got.right - got.left, want.right - want.left);
	EXPECT_EQ(link->getPixWidth(), (want.right - want.left) + 14 + 3 + 5);
	EXPECT_EQ(link->getPixHeight(), (want.bottom - want.top) + 4 + 6);

	// The forced width replaces the sum of text, indent and pads, while the height still follows
	// the text: one short line plus 4 + 6.
	link->setForcePixWidth(300);
	link->setText("x");
	link->varsAreSet();
	EXPECT_EQ(link->getPixWidth(), 300);
	link->getTextGraphic()->GetTextBounds(&got, 1.0f);
	EXPECT_EQ(link->getPixHeight(), (got.bottom - got.top) + 4 + 6);
}

TEST_F(TextLinkTest, PressedLinkShiftsBackgroundBulletAndTextByTheDownOffset)
{
	// With the same empty markup in all states the text keeps its size, so a press can only move
	// it.
	link->setOverFormatting("", "");
	link->setDownFormatting("", "");
	link->setUpFormatting("", "");
	link->setBulletPoint("gui_bullet", 14, 1, 2);
	link->setOverBackgroundColour(1, 0, 0, 1);
	link->setDownBackgroundColour(0, 0, 1, 1);
	link->setDownOffset(2, 2);
	link->varsAreSet();
	Layout();

	MoveTo(kLeft + 20, kTop + 5);
	ASSERT_EQ(link->getState(), OvGUI::Button::kStateOver);
	// The edges are taken before the press, and the later expectations are all relative to them.
	int left = link->getLeft(), top = link->getTop();
	int right = link->getRight(), bottom = link->getBottom();
	DrawOnly(link.get());
	std::vector<TRect> over = Fills(TColor32(255, 0, 0, 255));
	ASSERT_EQ(over.size(), 1u);
	// The background reaches 2 pixels past the link on the left and right, but not above or below.
	EXPECT_EQ(over[0], TRect(left - 2, top, right + 2, bottom));
	// These numbers are the atlas cell of gui_bullet, so the bullet is found by its source area,
	// not by where it was drawn.
	std::vector<textwidgettest::Sprite> bullet = SpritesOf(100, 80, 9, 7);
	ASSERT_EQ(bullet.size(), 1u);
	EXPECT_EQ(bullet[0].x1, left + 1);
	EXPECT_EQ(bullet[0].y1, top + 2);
	TRect text = TextBounds();

	Event(TEvent::kMouseDown, kLeft + 20, kTop + 5);
	Frame();
	ASSERT_EQ(link->getState(), OvGUI::Button::kStateDown);
	DrawOnly(link.get());
	EXPECT_TRUE(Fills(TColor32(255, 0, 0, 255)).empty());
	std::vector<TRect> down = Fills(TColor32(0, 0, 255, 255));
	ASSERT_EQ(down.size(), 1u);
	// The over rectangle moved by (2, 2): left - 2 becomes left, and right + 2 becomes right + 4.
	EXPECT_EQ(down[0], TRect(left, top + 2, right + 4, bottom + 2));
	bullet = SpritesOf(100, 80, 9, 7);
	ASSERT_EQ(bullet.size(), 1u);
	// The bullet offset (1, 2) plus the down offset (2, 2) gives (3, 4).
	EXPECT_EQ(bullet[0].x1, left + 3);
	EXPECT_EQ(bullet[0].y1, top + 4);
	TRect pressed = TextBounds();
	EXPECT_EQ(pressed.left, text.left + 2);
	EXPECT_EQ(pressed.top, text.top + 2);
	Up(kLeft + 20, kTop + 5);
}

} // namespace
