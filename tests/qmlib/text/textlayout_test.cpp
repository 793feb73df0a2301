#include <gtest/gtest.h>

#include <string>

#include "base/config.h"
#include "app/platform.h"
#include "text/textgraphic.h"
#include "text/textline.h"
#include "qmlib/text/text_testutil.h"

using namespace texttest;

namespace {

// The layout as text: per line "height:first-last,first-last..." joined by " | ".
std::string Describe(TTextGraphic const& g)
{
	std::string out;
	for (auto const& line : g.GetLines()) {
		if (!out.empty())
			out += " | ";
		out += std::to_string(line->mHeight) + ":";
		bool firstRun = true;
		for (TTextRun const& run : line->mRuns) {
			out += (firstRun ? "" : ",") + std::to_string(run.mFirst) + "-" +
			       std::to_string(run.mLast);
			firstRun = false;
		}
	}
	return out;
}

class TextLayoutTest : public ::testing::Test {
protected:
	void TearDown() override { TTextGraphic::mLegacyLineWrap = false; }

	// A graphic in the test font at a line height of 20 (4 pixels per character).
	TTextGraphic* Make(char const* text, unsigned width, unsigned height = 100,
	                   unsigned flags = 0)
	{
		mGraphic = TTextGraphic::Create(text, width, height, flags, "fonts/t.mvec", 20,
		                                TColor(1, 1, 1, 1));
		return mGraphic.get();
	}

	TTextFonts mFonts;
	std::unique_ptr<TTextGraphic> mGraphic;
};

TEST_F(TextLayoutTest, LinesRunsAndHeights)
{
	struct Case {
		char const* text;
		unsigned width;
		bool legacy;
		char const* layout;
	};
	// A line of n characters is 4 + 16n quarter pixels wide and fits when 8 + 16n is at most
	// four times the box width: nine characters in a 40-pixel box.
	Case const cases[] = {
		{"abc", 100, false, "20:0-2"},
		{"", 100, false, ""},
		// A line break in between, and an empty line of the current font's height.
		{"a<br><br>b", 100, false, "20:0-0 | 20:5-4 | 20:9-9"},
		{"a<br pad='5'>b", 100, false, "25:0-0 | 20:13-13"},
		{"a<font size='30'>b</font><br>c", 100, false, "30:0-0,17-17,25-24 | 20:29-29"},
		// Sizes beyond what can be drawn are held to the largest.
		{"a<font size='302222222'>b</font>", 1000, false, "512:0-0,24-24"},
		// An alignment tag ends the line: an empty first line without height.
		{"<center>ab</center>cd", 100, false, "0:0--1 | 20:8-9 | 20:19-20"},
		{"ab\ncd", 100, false, "20:0-1 | 20:3-4"},
		{"ab\n", 100, false, "20:0-2"},
		{"a\n\nb", 100, false, "20:0-0 | 20:2-1 | 20:3-3"},
		// At the last blank, which is dropped.
		{"aaa bbb ccc", 40, false, "20:0-6 | 20:8-10"},
		// A blank at the start of a line is no break point.
		{" aaaaaaaaaaaa", 40, false, "20:0-8 | 20:9-12"},
		// An over-long word: before the overflowing character, or after it (legacy).
		{"aaaaaaaaaaaa", 40, false, "20:0-8 | 20:9-11"},
		{"aaaaaaaaaaaa", 40, true, "20:0-9 | 20:10-11"},
		// At a soft hyphen after the last blank; it joins the run before it.
		{"aaaa\xC2\xAD" "bbbbbbb", 40, false, "20:0-5 | 20:6-12"},
		{"a aaaa\xC2\xAD" "bbbbb", 40, false, "20:0-7 | 20:8-12"},
		// A blank after the soft hyphen wins.
		{"aa\xC2\xAD" "a bbbbbbbb", 40, false, "20:0-1,4-4 | 20:6-13"},
		// A box narrower than one character still ends every line.
		{"  a", 1, false, "20:0-0 | 20:1-1 | 20:2-2"},
		{"ab", 0, true, "20:0-0 | 20:1-1"},
		// A character only the fallback font has gets a run of its own.
		{"a\xE2\x98\xBA" "b", 100, false, "20:0-0,1-3,4-4"},
		// A backslash makes the tag's characters text.
		{"\\<b>x", 100, false, "20:0-4"},
		// A tag opening without its end is text.
		{"a<b", 100, false, "20:0-2"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.text);
		TTextGraphic::mLegacyLineWrap = c.legacy;
		TTextGraphic* g = Make(c.text, c.width);
		EXPECT_EQ(Describe(*g), c.layout);
	}
}

TEST_F(TextLayoutTest, RunPositionsStyleAndFonts)
{
	TTextGraphic* g = Make("ab<b>cd</b>\xC2\xAD" "e<tab pos='50'>f<cursor>", 200);
	ASSERT_EQ(g->GetLineCount(), 1);
	auto const& runs = g->GetLines()[0]->mRuns;
	ASSERT_EQ(runs.size(), 5u);
	// 4 quarter pixels of first-glyph shift, then 16 per character.
	EXPECT_EQ(runs[0].mStartX, 0);
	EXPECT_EQ(runs[0].mEndX, 9);
	EXPECT_FALSE(runs[0].mBold);
	EXPECT_TRUE(runs[1].mBold);
	EXPECT_EQ(runs[1].mEndX, 17);
	// The soft hyphen between "cd" and "e" takes no space.
	EXPECT_EQ(runs[2].mFirst, 11);
	EXPECT_EQ(runs[3].mStartX, 17);
	EXPECT_EQ(runs[3].mEndX, 50); // the tab moved the pen before the run ended
	EXPECT_EQ(runs[3].mTab, 200);
	EXPECT_EQ(runs[4].mStartX, 50);
	EXPECT_TRUE(runs[4].mCursor);
	EXPECT_EQ(g->GetLines()[0]->mBaseline, 63); // 0.8 x (64 + 15)

	g = Make("a\xE2\x98\xBA" "b", 100);
	auto const& fallbackRuns = g->GetLines()[0]->mRuns;
	TMvecFont* main = mFonts.Fonts()->GetMvec("fonts/t.mvec");
	TMvecFont* fallback = mFonts.Fonts()->GetMvec("fonts/default.mvec");
	EXPECT_EQ(fallbackRuns[0].mFont, main);
	EXPECT_EQ(fallbackRuns[1].mFont, fallback);
	EXPECT_EQ(fallbackRuns[1].mPreferredFont, main);
	EXPECT_EQ(fallbackRuns[2].mFont, main);
	EXPECT_EQ(fallbackRuns[2].mStartX, 13); // 4 + 16 + 32 quarter pixels
}

TEST_F(TextLayoutTest, AlignmentAnchorsAndVerticalPlacement)
{
	// "abc" is 13 pixels wide; the first glyph's shift adds 1.5 to every adjustment.
	struct Case {
		char const* text;
		unsigned flags;
		int32_t x;
		float adjust;
	};
	Case const cases[] = {
		{"abc", 0, 0, 1.5f},
		{"abc", TTextGraphic::kCenter, 50, -5.0f},
		{"abc", TTextGraphic::kRight, 99, -11.5f},
		{"<right>abc", 0, 99, -11.5f},
		{"<outline size='2'>abc", 0, 2, 1.5f},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.text);
		TTextGraphic* g = Make(c.text, 100, 100, c.flags);
		auto const& line = *g->GetLines().back();
		EXPECT_EQ(line.mX, c.x);
		EXPECT_FLOAT_EQ(line.mXAdjust, c.adjust);
	}

	// The closing tag takes effect from the next line on.
	TTextGraphic* g = Make("<center>ab</center>cd", 100, 100, TTextGraphic::kRight);
	EXPECT_EQ(g->GetLines()[1]->mX, 50);
	EXPECT_EQ(g->GetLines()[2]->mX, 99);

	g = Make("a<br>b", 100, 100, TTextGraphic::kVCenter);
	EXPECT_EQ(g->GetTextTop(), 50);
	EXPECT_EQ(g->GetVerticalOffset(), -20.0f);
	g = Make("a<br>b", 100, 100, TTextGraphic::kBottom);
	EXPECT_EQ(g->GetTextTop(), 100);
	EXPECT_EQ(g->GetVerticalOffset(), -40.0f);
	EXPECT_EQ(g->GetTotalHeight(), 40);
}

TEST_F(TextLayoutTest, DeepNestingAndLongTagsLayOut)
{
	std::string text;
	for (int i = 0; i < 40; ++i)
		text += "<font size='" + std::to_string(10 + i) + "'><center>";
	text += "x";
	for (int i = 0; i < 40; ++i)
		text += "</font></center>";
	text += "y";
	TTextGraphic* g = Make(text.c_str(), 500);
	// Only the line holding "x" and the one after the last closing tag have content.
	int32_t const lastHeight = g->GetLines().back()->mHeight;
	EXPECT_EQ(lastHeight, 20);
	bool sawX = false;
	for (auto const& line : g->GetLines())
		sawX = sawX || line->mHeight == 40;
	EXPECT_TRUE(sawX); // entry 31 holds the 31st size (40)

	std::string const tag = "<" + std::string(200, 'x') + ">z";
	g = Make(tag.c_str(), 5000);
	ASSERT_EQ(g->GetLineCount(), 1);
	auto const& runs = g->GetLines()[0]->mRuns;
	ASSERT_EQ(runs.size(), 2u);
	EXPECT_EQ(runs[1].mFirst, 128);
	EXPECT_EQ(runs[1].mLast, 202);
}

TEST_F(TextLayoutTest, LegacyWrapIsSwitchedByTheConfiguration)
{
	TTextGraphic::mLegacyLineWrap = false;
	TPlatform::SetConfig("legacylinewrap", "0");
	EXPECT_TRUE(TTextGraphic::mLegacyLineWrap);
	TConfig::mConfigMap.erase(str("legacylinewrap"));
}

TEST_F(TextLayoutTest, MaxScroll)
{
	std::string ten = "a";
	for (int i = 0; i < 9; ++i)
		ten += "<br>a";
	TTextGraphic* g = Make(ten.c_str(), 100, 50);
	ASSERT_EQ(g->GetLineCount(), 10);
	EXPECT_EQ(g->GetMaxScroll(1.0f, 0), 8);
	// With 5 pixels after every line, two lines take 50 and a third no longer fits.
	EXPECT_EQ(g->GetMaxScroll(1.0f, 5), 8);
	EXPECT_EQ(g->GetMaxScroll(2.0f, 0), 9);
	EXPECT_EQ(g->GetMaxScroll(1.0f, 6), 9);
	g = Make("a<br>a", 100, 50);
	EXPECT_EQ(g->GetMaxScroll(1.0f, 0), 0);
	g = Make("", 100, 50);
	EXPECT_EQ(g->GetMaxScroll(1.0f, 0), 0);
}

TEST_F(TextLayoutTest, BoundsOfTheVisibleLines)
{
	TTextGraphic* g = Make("abc<br>abcdefgh", 100, 100, TTextGraphic::kCenter);
	TRect r;
	g->GetTextBounds(&r, 1.0f);
	// "abcdefgh" is 33 pixels wide: 50 - 16.5 + 1.5 = 35.
	EXPECT_EQ(r, TRect(35, 0, 68, 40));
	g->mScroll = 1.0f;
	g->GetTextBounds(&r, 1.0f);
	EXPECT_EQ(r, TRect(35, 0, 68, 40));
	g->mScroll = 0.0f;
	g->GetTextBounds(&r, 2.0f);
	EXPECT_EQ(r, TRect(20, 0, 86, 80));

	g = Make("a<br>b", 100, 100, TTextGraphic::kVCenter);
	g->GetTextBounds(&r, 1.0f);
	EXPECT_EQ(r.top, 30);
	EXPECT_EQ(r.bottom, 70);
	g = Make("", 100, 100);
	g->GetTextBounds(&r, 1.0f);
	EXPECT_EQ(r, TRect(0, 0, 0, 0));
}

TEST_F(TextLayoutTest, PickAndRollover)
{
	// Line 1: "ab" x 1.5..10.5, link "cd" 10.5..18.5, "ef"; line 2 (y 20..40): link "gh".
	TTextGraphic* g = Make("ab<a id='L1'>cd</a>ef<br><a id='x'>gh</a>", 200);
	struct Case {
		int x, y, extra;
		char const* id;
	};
	Case const cases[] = {
		{10, 5, 0, ""},  {11, 5, 0, "L1"}, {18, 19, 0, "L1"}, {19, 5, 0, ""},
		{5, 25, 0, "x"}, {5, 45, 0, ""},   {5, -1, 0, ""},    {1, 5, 0, ""},
		// Extra spacing moves the second line down and extends it upwards.
		{5, 25, 10, "x"}, {5, 45, 10, "x"}, {5, 51, 10, ""},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " extra " << c.extra);
		EXPECT_EQ(g->Pick(TPoint(c.x, c.y), c.extra), str(c.id));
	}
	g->mScroll = 1.0f;
	EXPECT_EQ(g->Pick(TPoint(5, 5), 0), str("x"));
	g->mScroll = 0.0f;

	TPoint const onLink(12, 5);
	EXPECT_TRUE(g->Rollover(&onLink, 0));
	EXPECT_EQ(g->GetRolloverId(), str("L1"));
	EXPECT_FALSE(g->Rollover(&onLink, 0));
	EXPECT_TRUE(g->Rollover(nullptr, 0));
	EXPECT_EQ(g->GetRolloverId(), str(""));
	EXPECT_FALSE(g->Rollover(nullptr, 0));
}

TEST_F(TextLayoutTest, SettersLayOutOnlyOnChange)
{
	TTextGraphic* g = Make("abc", 100, 50);
	uint32_t n = g->GetLayoutCount();
	g->SetText("abc");
	g->SetColor(TColor(1, 1, 1, 1));
	g->SetTextRect(100, 50);
	g->SetLineHeight(20);
	g->SetFont("fonts/t.mvec");
	EXPECT_EQ(g->GetLayoutCount(), n);

	g->SetText("abcd");
	EXPECT_EQ(g->GetLayoutCount(), ++n);
	g->SetColor(TColor(1, 1, 1, 0.5f));
	EXPECT_EQ(g->GetLayoutCount(), ++n);
	g->SetTextRect(100, 51);
	EXPECT_EQ(g->GetLayoutCount(), ++n);
	g->SetLineHeight(21);
	EXPECT_EQ(g->GetLayoutCount(), ++n);
	g->SetFont(nullptr);
	EXPECT_EQ(g->GetFont(), str("__DEFAULT"));
	EXPECT_EQ(g->GetLayoutCount(), ++n);
	g->SetFont("");
	EXPECT_EQ(g->GetLayoutCount(), n);
	g->SetRotation(0.0f, 0, 0);
	EXPECT_EQ(g->GetLayoutCount(), ++n);
}

} // namespace
