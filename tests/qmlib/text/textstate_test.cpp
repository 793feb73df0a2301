/*
 * Runs the tag parser and the character decoder of TTextState on their own, without a font or a
 * renderer. Parse gathers the out-parameters of one ParseTag call into a Parsed value, while
 * effects that last beyond the tag, such as bold, the font and alignment stacks, the link and the
 * outline, are read from the state object. The fixture resets its shared state before each test,
 * but within a test every tag builds on what earlier ones left, so the order of calls matters.
 * Decoding is tested through the static NextChar and needs no state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "text/textstate.h"

namespace {

struct Parsed {
	bool accepted = false;
	int consumed = 0;
	bool lineBreak = false;
	int pad = 0;
	bool cursor = false;
	bool alignChanged = false;
	// Starts at -1, a value no test expects, so a tab of 0 proves that ParseTag wrote it.
	int tab = -1;
};

Parsed Parse(TTextState& state, char const* text)
{
	Parsed r;
	r.accepted = state.ParseTag(text, &r.consumed, &r.lineBreak, &r.pad, &r.cursor,
	                            &r.alignChanged, &r.tab);
	return r;
}

class TextStateTest : public ::testing::Test {
protected:
	void SetUp() override { mState.Reset("fonts/t.mvec", 20, TColor(1, 0, 0, 1)); }
	TTextState mState;
};

TEST_F(TextStateTest, TagNamesMatchByPrefixInTableOrderWhateverTheCaseAndBlanks)
{
	struct Case {
		char const* tag;
		bool bold, italic, underline, lineBreak, cursor, alignChanged, link;
	};
	// "br" must be tried before "b", which is a prefix of it, or a line break would turn on bold.
	// "abc" falls through to "a" and becomes a link. An unknown name such as "xyz" is still
	// accepted and consumed, without any effect.
	Case const cases[] = {
		{"<b>", true, false, false, false, false, false, false},
		{"<B>", true, false, false, false, false, false, false},
		{"<bold>", true, false, false, false, false, false, false},
		{"< b >", true, false, false, false, false, false, false},
		{"<br>", false, false, false, true, false, false, false},
		{"<BR/>", false, false, false, true, false, false, false},
		{"</p>", false, false, false, true, false, false, false},
		{"<italic>", false, true, false, false, false, false, false},
		{"<underline>", false, false, true, false, false, false, false},
		{"<cursor>", false, false, false, false, true, false, false},
		{"<center>", false, false, false, false, false, true, false},
		{"<abc>", false, false, false, false, false, false, true},
		{"<table>", false, false, false, false, false, false, false},
		{"<xyz>", false, false, false, false, false, false, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.tag);
		TTextState state;
		state.Reset("f", 20, TColor(1, 0, 0, 1));
		// Must differ from the red font colour, so that the comparison below holds only when the
		// tag itself wrote the link colour.
		state.mLinkColor = TColor(0, 0, 0, 0);
		Parsed const r = Parse(state, c.tag);
		ASSERT_TRUE(r.accepted);
		EXPECT_EQ(r.consumed, int(std::strlen(c.tag)));
		EXPECT_EQ(state.mBold, c.bold);
		EXPECT_EQ(state.mItalic, c.italic);
		EXPECT_EQ(state.mUnderline, c.underline);
		EXPECT_EQ(r.lineBreak, c.lineBreak);
		EXPECT_EQ(r.cursor, c.cursor);
		EXPECT_EQ(r.alignChanged, c.alignChanged);
		// An "a" tag without colour takes the font colour for its link.
		EXPECT_EQ(state.mLinkColor == TColor(1, 0, 0, 1), c.link);
		EXPECT_EQ(r.tab, 0);
	}
}

TEST_F(TextStateTest, ClosingTagsSwitchOff)
{
	Parse(mState, "<b>");
	Parse(mState, "<i>");
	Parse(mState, "<u>");
	// Closed in the order of opening, not in reverse: the three styles are independent switches,
	// not a stack.
	Parse(mState, "</b>");
	Parse(mState, "</i>");
	Parse(mState, "</u>");
	EXPECT_FALSE(mState.mBold || mState.mItalic || mState.mUnderline);
}

TEST_F(TextStateTest, TextThatIsNoCompleteTagIsRefused)
{
	// The tag has to begin at the first character, so "x<b>" is refused although a complete tag
	// follows.
	for (char const* text : {"b>", "<b", "<font size='3'", "", "x<b>"}) {
		SCOPED_TRACE(text);
		EXPECT_FALSE(Parse(mState, text).accepted);
	}
	EXPECT_FALSE(Parse(mState, nullptr).accepted);
	EXPECT_FALSE(mState.mBold);
}

TEST_F(TextStateTest, FontTagColoursSizesAndFaces)
{
	struct Case {
		char const* tag;
		TColor color;
	};
	// Eight digits are red, green, blue and alpha: 80 hexadecimal is 128, hence 128 / 255. Six
	// digits leave alpha at 1. The leading # is optional and either kind of quote will do.
	Case const cases[] = {
		{"<font color='#FF000080'>", TColor(1, 0, 0, 128 / 255.0f)},
		{"<font color='ff000080'>", TColor(1, 0, 0, 128 / 255.0f)},
		{"<font color='#00ff00'>", TColor(0, 1, 0, 1)},
		{"<font color=\"0000FF\">", TColor(0, 0, 1, 1)},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.tag);
		ASSERT_TRUE(Parse(mState, c.tag).accepted);
		EXPECT_EQ(mState.mFontDepth, 1);
		EXPECT_EQ(mState.GetFont().mColor, c.color);
		EXPECT_EQ(mState.GetFont().mSize, 20); // kept from below
		Parse(mState, "</font>");
		EXPECT_EQ(mState.mFontDepth, 0);
	}

	// Values keep their case up to their first blank; names are lower-cased.
	Parse(mState, "<FONT SIZE='30' FACE='Fonts/AR.mvec'>");
	EXPECT_EQ(mState.GetFont().mSize, 30);
	EXPECT_EQ(mState.GetFont().mFace, str("Fonts/AR.mvec"));
	Parse(mState, "<font face='My Font'>");
	EXPECT_EQ(mState.GetFont().mFace, str("My font"));
	// This tag names no size, so it inherits 30 from the entry below it rather than the graphic's
	// 20.
	EXPECT_EQ(mState.GetFont().mSize, 30);

	// Closing more than was opened stays at the graphic's own entry.
	for (int i = 0; i < 5; ++i)
		Parse(mState, "</font>");
	// Two font tags were open and five were closed, so the last three found the depth already at
	// 0.
	EXPECT_EQ(mState.mFontDepth, 0);
	EXPECT_EQ(mState.GetFont().mFace, str("fonts/t.mvec"));
}

TEST_F(TextStateTest, LinksOutlinesTabsAndPads)
{
	Parse(mState, "<a id=\"Go\" color=\"0000ff\">");
	EXPECT_EQ(mState.mLinkId, str("Go"));
	EXPECT_EQ(mState.mLinkColor, TColor(0, 0, 1, 1));
	Parse(mState, "</a>");
	EXPECT_EQ(mState.mLinkId, str(""));
	// Closing a link sets its colour back to the font colour, not to zero.
	EXPECT_EQ(mState.mLinkColor, TColor(1, 0, 0, 1));

	Parse(mState, "<outline>");
	EXPECT_EQ(mState.mOutlineSize, 2.0f);
	Parse(mState, "<outline size='3.5' color='#ff8000'>");
	EXPECT_EQ(mState.mOutlineSize, 3.5f);
	EXPECT_EQ(mState.mOutlineColor, TColor(1, 128 / 255.0f, 0, 1));
	Parse(mState, "</outline>");
	EXPECT_EQ(mState.mOutlineSize, 0.0f);
	EXPECT_EQ(mState.mOutlineColor, TColor(0, 0, 0, 0));

	// Tab positions come back in quarter pixels: 50 x 4 = 200.
	EXPECT_EQ(Parse(mState, "<tab pos='50'>").tab, 200);
	EXPECT_EQ(Parse(mState, "<tab>").tab, 0);
	Parsed const br = Parse(mState, "<br pad='7'>");
	EXPECT_TRUE(br.lineBreak);
	EXPECT_EQ(br.pad, 7);
	// Sizes beyond any use are held, so layout arithmetic on them cannot overflow.
	EXPECT_EQ(Parse(mState, "<tab pos='2147483647'>").tab, 4 * TTextState::kMaxAttributeValue);
	Parse(mState, "<outline size='1e30'>");
	EXPECT_EQ(mState.mOutlineSize, TTextState::kMaxOutline);
	// A negative outline is held to 0, whereas a negative font size below keeps its sign.
	Parse(mState, "<outline size='-3'>");
	EXPECT_EQ(mState.mOutlineSize, 0.0f);
}

TEST_F(TextStateTest, FontSizesAreHeldToWhatTheRasteriserDraws)
{
	struct Case {
		char const* tag;
		int32_t size;
	};
	// 512 is the largest size kept as written and 513 the first to be held. The limit works on the
	// magnitude, so a large negative size ends at the negative limit.
	Case const cases[] = {
		{"<font size='512'>", 512},
		{"<font size='513'>", TTextState::kMaxFontSize},
		{"<font size='3022222'>", TTextState::kMaxFontSize},
		{"<font size='302222222'>", TTextState::kMaxFontSize},
		{"<font size='-302222222'>", -TTextState::kMaxFontSize},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.tag);
		Parse(mState, c.tag);
		EXPECT_EQ(mState.GetFont().mSize, c.size);
		Parse(mState, "</font>");
	}
	// The graphic's own line height too.
	mState.Reset("f", 100000, TColor(1, 1, 1, 1));
	EXPECT_EQ(mState.GetFont().mSize, TTextState::kMaxFontSize);
}

TEST_F(TextStateTest, AlignmentTagsPushAndPopTheirStack)
{
	// -1 means that no alignment tag is open; left, center and right are 0, 1 and 2.
	EXPECT_EQ(mState.GetAlignment(), -1);
	Parse(mState, "<center>");
	Parse(mState, "<right>");
	EXPECT_EQ(mState.GetAlignment(), 2);
	Parse(mState, "</right>");
	EXPECT_EQ(mState.GetAlignment(), 1);
	Parse(mState, "<left>");
	EXPECT_EQ(mState.GetAlignment(), 0);
	// Only two entries are open here, center and left. The first closing tag removes left although
	// it names center, and the last two find the stack empty yet still report a change.
	for (int i = 0; i < 4; ++i)
		EXPECT_TRUE(Parse(mState, "</center>").alignChanged);
	EXPECT_EQ(mState.mAlignDepth, 0);
	EXPECT_EQ(mState.GetAlignment(), -1);
}

TEST_F(TextStateTest, NestingDeeperThanTheStacksNeverLeavesThem)
{
	for (int i = 1; i <= 40; ++i) {
		std::string const tag = "<font size='" + std::to_string(i) + "'>";
		Parse(mState, tag.c_str());
		Parse(mState, i % 2 ? "<center>" : "<right>");
	}
	// The depth goes on counting past the last stored entry, so that closing tags pair up with the
	// ignored opening ones.
	EXPECT_EQ(mState.mFontDepth, 40);
	// Entry 31 holds the 31st tag; deeper ones change nothing until they are closed.
	EXPECT_EQ(mState.GetFont().mSize, 31);
	// The 31st alignment tag is an odd one, hence center.
	EXPECT_EQ(mState.GetAlignment(), 1);
	// Nine closings bring the depth from 40 to 31, where entry 31 is still the current one; only
	// the tenth uncovers entry 30, with size 30 and right alignment.
	for (int i = 0; i < 9; ++i) {
		Parse(mState, "</font>");
		Parse(mState, "</center>");
	}
	EXPECT_EQ(mState.GetFont().mSize, 31);
	Parse(mState, "</font>");
	Parse(mState, "</right>");
	EXPECT_EQ(mState.GetFont().mSize, 30);
	EXPECT_EQ(mState.GetAlignment(), 2);
	// Thirty entries are left, so the last ten closings must do nothing.
	for (int i = 0; i < 40; ++i) {
		Parse(mState, "</font>");
		Parse(mState, "</left>");
	}
	EXPECT_EQ(mState.GetFont().mSize, 20);
	EXPECT_EQ(mState.GetAlignment(), -1);
}

TEST_F(TextStateTest, LongTagsEndAtTheirLimit)
{
	std::string const tag = "<" + std::string(200, 'x') + ">";
	Parsed r = Parse(mState, tag.c_str());
	ASSERT_TRUE(r.accepted);
	// The tag is accepted although its closing bracket lies beyond the limit; the characters after
	// the limit are left to be read as text.
	EXPECT_EQ(r.consumed, TTextState::kMaxTag);
	// Blanks outside quotes are not counted.
	std::string const blanks = "<" + std::string(50, ' ') + std::string(126, 'x') + ">";
	r = Parse(mState, blanks.c_str());
	// The brackets and 126 letters make 128 counted characters, just the limit, so the 50 blanks
	// come on top and the whole string is consumed.
	EXPECT_EQ(r.consumed, 50 + TTextState::kMaxTag);
}

TEST_F(TextStateTest, AttributesNeedBothQuotes)
{
	char value[TTextState::kMaxTag + 1];
	EXPECT_TRUE(TTextState::GetAttribute("<a id='x1'>", "id", value));
	EXPECT_STREQ(value, "x1");
	// Only the kind of quote that opened the value closes it; the other kind is part of the value.
	EXPECT_TRUE(TTextState::GetAttribute("<a id=\"x 'y'\">", "id", value));
	EXPECT_STREQ(value, "x 'y'");
	EXPECT_FALSE(TTextState::GetAttribute("<a id='x>", "id", value));
	EXPECT_FALSE(TTextState::GetAttribute("<a id=x>", "id", value));
	EXPECT_FALSE(TTextState::GetAttribute("<a>", "id", value));

	// A value whose closing quote is missing is absent: nothing past the tag is read.
	Parse(mState, "<font size='12>");
	EXPECT_EQ(mState.GetFont().mSize, 20);
}

TEST(TextStateCharTest, DecodingStaysWithinTheText)
{
	struct Case {
		char const* bytes;
		int32_t length;
		uint32_t code;
		int32_t next;
	};
	// The three bytes E2 98 BA carry the bits 2, 18 and 3A, which join to 263A. A sequence cut off
	// by the end of the text gives one FFFD and moves to the end, also after a backslash. A
	// backslash with nothing behind it stands for itself.
	Case const cases[] = {
		{"a", 1, 'a', 1},
		{"\xC3\xA9", 2, 0xE9, 2},
		{"\xE2\x98\xBA", 3, 0x263A, 3},
		{"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
		{"\\<", 2, '<', 2},
		{"\\\\", 2, '\\', 2},
		{"\\", 1, '\\', 1},
		{"\xE2\x98", 2, 0xFFFD, 2},
		{"\xF0", 1, 0xFFFD, 1},
		{"\\\xF0\x9F", 3, 0xFFFD, 3},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.bytes);
		// An exact copy without terminator, so a read past the end is caught.
		auto copy = std::make_unique<char[]>(size_t(c.length));
		std::memcpy(copy.get(), c.bytes, size_t(c.length));
		uint32_t code = 0;
		EXPECT_EQ(TTextState::NextChar(copy.get(), c.length, 0, &code), c.next);
		EXPECT_EQ(code, c.code);
	}
}

} // namespace
