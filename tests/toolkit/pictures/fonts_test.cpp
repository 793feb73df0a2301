/*
 * Tests the font table and the text drawing built on it. Fonts come from the Fonts singleton by
 * index or name, and drawing is judged by what the recording renderer captured: vertex positions
 * for alignment, blend modes for state. The fixture drops the singletons after each test. No
 * expected text width is hard-coded; the alignment test measures the string first and derives the
 * start positions from that.
 */
#include "sprites_testutil.h"

#include "toolkit/pictures/fonts.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"

#include <functional>

using OvGUI::Font;
using OvGUI::Fonts;

namespace {

class FontsTest : public spritetest::RecordingTest {
protected:
	void TearDown() override
	{
		// Both singletons go while the base fixture is still up, so the next test does not inherit
		// them.
		Fonts::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		spritetest::RecordingTest::TearDown();
	}

	// The text draws recorded by one call, with their blend modes.
	std::vector<TRecordingRenderer::TRecord> record(std::function<void()> const& draw)
	{
		// Earlier records are lost here, so the result holds one call's output and two results can
		// be compared directly.
		rec->Clear();
		draw();
		return rec->GetRecords();
	}
};

TEST_F(FontsTest, TheSixFontsByIndexAndName)
{
	struct Case {
		int index;
		char const* file;
		int height;
	};
	Case const table[] = {{0, "fonts/ar.mvec", 17}, {1, "fonts/ar.mvec", 14},
		{2, "fonts/ar.mvec", 20}, {3, "fonts/br.mvec", 43}, {4, "fonts/br.mvec", 30},
		{5, "fonts/br.mvec", 20}};
	Fonts* fonts = Fonts::instance();
	for (Case const& c : table) {
		Font* f = fonts->getFont(c.index);
		ASSERT_NE(f, nullptr);
		EXPECT_EQ(f->getFontName(), str(c.file)) << c.index;
		EXPECT_EQ(f->getHeightPix(), c.height) << c.index;
		EXPECT_NE(f->getTextGraphic(), nullptr);
		// Fonts sharing a file must still be separate objects: 0, 1 and 2 differ only in height.
		for (Case const& other : table) {
			if (other.index != c.index) {
				EXPECT_NE(f, fonts->getFont(other.index));
			}
		}
	}
	struct Name {
		char const* name;
		int index;
	};
	// Matching is case-sensitive: BUTTON_FONT falls back to 0, where button_font gives 3.
	Name const names[] = {{"normal", 0}, {"smaller", 1}, {"bigger", 2}, {"title_font", 3},
		{"button_font", 3}, {"subtitle_font", 4}, {"Normal", 0}, {"BUTTON_FONT", 0}, {"", 0},
		{"whatever", 0}};
	for (Name const& n : names)
		EXPECT_EQ(fonts->getFont(str(n.name)), fonts->getFont(n.index)) << n.name;
	// Outside the table: font 0 rather than a bad pointer.
	EXPECT_EQ(fonts->getFont(6), fonts->getFont(0));
	EXPECT_EQ(fonts->getFont(-1), fonts->getFont(0));
}

TEST_F(FontsTest, KerningIsKeptRounded)
{
	Font f;
	struct Case {
		float in;
		float kept;
	};
	// Halves round upwards, not away from zero: 2.5 becomes 3 but -2.5 becomes -2.
	for (Case c : {Case{2.5f, 3.0f}, Case{2.4f, 2.0f}, Case{-2.5f, -2.0f}, Case{0.0f, 0.0f}}) {
		f.setKerning(c.in);
		EXPECT_EQ(f.getKerning(), c.kept) << c.in;
	}
}

TEST_F(FontsTest, AlignedDrawsStartWhereTheWidthPutsThem)
{
	Font* f = Fonts::instance()->getFont(0);
	str const text = "Tooltip text";
	int const w = f->getStringWidth(text);
	ASSERT_GT(w, 20);
	EXPECT_EQ(f->getStringWidth(""), 0);
	EXPECT_GT(f->getStringWidth("Tooltip text, longer"), w);

	auto fromLeft = [&](int x) { return record([&] { f->drawStringFromLeft(text, x, 50); }); };
	auto const centred = record([&] { f->drawStringCentered(text, 0, 100, 50); });
	// The middle of 0 and 100 less half the width, in integer division: a width of 61 would start
	// at 50 - 30 = 20.
	auto const expectedCentred = fromLeft(50 - w / 2);
	auto const right = record([&] { f->drawStringFromRight(text, 300, 50); });
	auto const expectedRight = fromLeft(300 - w);
	auto const elsewhere = fromLeft(51);

	auto draws = [](std::vector<TRecordingRenderer::TRecord> const& records) {
		std::vector<std::vector<float>> out;
		for (auto const& r : records)
			if (r.mKind == TRecordingRenderer::kDrawVertices) {
				std::vector<float> xy;
				for (auto const& v : r.mVertices) {
					xy.push_back(v.mPos.x);
					xy.push_back(v.mPos.y);
				}
				out.push_back(xy);
			}
		return out;
	};
	// Two empty lists would compare equal, so something must have been drawn.
	ASSERT_FALSE(draws(centred).empty());
	EXPECT_EQ(draws(centred), draws(expectedCentred));
	EXPECT_EQ(draws(right), draws(expectedRight));
	EXPECT_NE(draws(elsewhere), draws(expectedCentred));
}

TEST_F(FontsTest, DrawingSwitchesToNormalBlending)
{
	Font* f = Fonts::instance()->getFont(1);
	TRenderer::GetInstance()->SetBlendMode(TRenderer::kBlendAdditive);
	// Removes the records made so far, so the first blend record below comes from the draw itself.
	rec->Clear();
	f->drawStringFromLeft("abc", 10, 10);
	auto const blends = rec->GetRecords(TRecordingRenderer::kBlendMode);
	ASSERT_FALSE(blends.empty());
	EXPECT_EQ(blends.front().mValue, TRenderer::kBlendNormal);
	for (auto const& d : rec->GetRecords(TRecordingRenderer::kDrawVertices))
		EXPECT_EQ(d.mBlend, TRenderer::kBlendNormal);
}

} // namespace
