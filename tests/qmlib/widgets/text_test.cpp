// Text windows: labels and the string table, the style keys, the zero-size rule, scrolling,
// and links that press the buttons they name.
#include "qmlib/widgets/widgetscript_testutil.h"
#include "qmlib/text/text_testutil.h"

#include "widgets/button.h"
#include "script/luatable.h"
#include "xml/stringtable.h"
#include "widgets/text.h"
#include "widgets/textedit.h"
#include "text/textgraphic.h"
#include "text/textline.h"
#include "script/windowstyle.h"

#include <memory>
#include <string>
#include "support/logexpect.h"

namespace {

std::string Workbook(std::vector<std::pair<std::string, std::string>> const& rows)
{
	std::string out = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n";
	for (auto const& [label, text] : rows)
		out += "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>\n";
	return out + "</Table></Worksheet></Workbook>\n";
}

class TextWindowTest : public WidgetScriptTest {
protected:
	// A text window of the given size in the modal window, initialised from style.
	TText* Make(TStyleReader& style)
	{
		auto* text = Adopt(new TText, "t");
		text->Init(style);
		return text;
	}

	TText* MakeSized(std::string const& label, int32_t w = 200, int32_t h = 60)
	{
		TMapStyle style;
		style.mStrings = {{"label", label}};
		style.mNumbers = {{"w", w}, {"h", h}};
		return Make(style);
	}

	// A style over a Lua table written in Lua.
	std::unique_ptr<TLuaTable> LuaTable(std::string const& lua)
	{
		Run(("gStyleUnderTest = " + lua).c_str());
		lua_getglobal(L, "gStyleUnderTest");
		return std::make_unique<TLuaTable>(L);
	}
};

TEST_F(TextWindowTest, LabelsAreStringTableKeysUnlessMarkedOrNumbers)
{
	AddFile("widgetstrings.xml", Workbook({{"GREETING", "Hello there"}, {"12", "twelve"}}));
	ASSERT_TRUE(mPlatform->GetStringTable()->MergeStringTable("widgetstrings.xml"));

	struct Case {
		bool useTable;
		char const* label;
		char const* shown;
	};
	for (Case const& c : {Case{true, "GREETING", "Hello there"}, Case{true, "#GREETING", "GREETING"},
	                      Case{true, "12", "12"}, Case{true, "3.25", "3.25"}, Case{true, "#", ""},
	                      Case{false, "GREETING", "GREETING"}, Case{false, "#GREETING", "#GREETING"}}) {
		mManager->EnableStringTable(c.useTable);
		TText* text = MakeSized(c.label);
		EXPECT_EQ(std::string(text->GetText().c_str()), c.shown) << c.label << (c.useTable ? " (table)" : "");
		// Reading the switch leaves it as it was.
		EXPECT_EQ(mManager->EnableStringTable(false), c.useTable);
	}
}

TEST_F(TextWindowTest, StyleKeysGiveFontSizeColourFlagsAndPadding)
{
	// Without "font": green 16-pixel lines in the built-in font.
	TText* plain = MakeSized("#Ab");
	ASSERT_NE(plain->GetTextGraphic(), nullptr);
	EXPECT_EQ(plain->GetTextGraphic()->GetFont(), str("__DEFAULT"));
	ASSERT_EQ(plain->GetTextGraphic()->GetLineCount(), 1);
	EXPECT_EQ(plain->GetTextGraphic()->GetLines()[0]->mHeight, 16);
	EXPECT_EQ(plain->GetTextGraphic()->GetFlags(), 0u);

	// Size 0 gives 12; "flags" falls back to "defflags"; "padding" is the extra spacing.
	auto table = LuaTable("{ font = { '__DEFAULT', 0, { 1, 0, 0, 1 } }, label = '#Ab', w = 90,"
	                      "  h = 40, defflags = 5, padding = 3 }");
	TWindowStyle style(table.get());
	TText* styled = Make(style);
	ASSERT_NE(styled->GetTextGraphic(), nullptr);
	EXPECT_EQ(styled->GetTextGraphic()->GetLines()[0]->mHeight, 12);
	EXPECT_EQ(styled->GetTextGraphic()->GetFlags(), 5u);
	EXPECT_EQ(styled->GetExtraLineSpacing(), 3);
	EXPECT_EQ(styled->GetWindowWidth(), 90);

	auto flagged = LuaTable("{ label = '#Ab', w = 90, h = 40, defflags = 5, flags = 2 }");
	TWindowStyle flaggedStyle(flagged.get());
	EXPECT_EQ(Make(flaggedStyle)->GetTextGraphic()->GetFlags(), 2u);
}

TEST_F(TextWindowTest, AZeroSizedWindowGetsNoGraphicAndNeverLogsAPassword)
{
	TMapStyle style;
	style.mStrings = {{"name", "nameField"}, {"label", "#Visible label"}};
	style.mNumbers = {{"w", 100}};
	TExpectLogErrors zeroSized("ERROR: Attempting to create text window of size(0,0)", 3);
	TText* text = Make(style);
	EXPECT_EQ(text->GetTextGraphic(), nullptr);
	EXPECT_TRUE(DbgHas("ERROR: Attempting to create text window of size(0,0): named 'nameField', "
	                   "label '#Visible label'"));
	// Without a graphic the window ignores text and clicks.
	text->SetText("changed");
	EXPECT_EQ(text->GetText(), str(""));
	EXPECT_FALSE(text->OnMouseDown(TPoint(1, 1)));
	EXPECT_FALSE(text->OnMouseUp(TPoint(1, 1)));

	// The starting text of a password field, plain or in a text edit, stays out of the log.
	TMapStyle secret;
	secret.mStrings = {{"name", "passwordField"}, {"label", "hunter2"}};
	secret.mBools = {{"password", true}};
	for (TText* field : {static_cast<TText*>(new TText), static_cast<TText*>(new TTextEdit)}) {
		mDbg.clear();
		Adopt(field, "secret")->Init(secret);
		ASSERT_EQ(mDbg.size(), 1u);
		EXPECT_NE(mDbg[0].find("passwordField"), std::string::npos);
		EXPECT_EQ(mDbg[0].find("hunter2"), std::string::npos) << mDbg[0];
	}
}

TEST_F(TextWindowTest, CreateSizesTheWindowAndSetTextReplacesTheText)
{
	auto* text = Adopt(new TText, "t");
	EXPECT_FALSE(text->Create("x", 0, 10, 0, "__DEFAULT", 16, TColor(1, 1, 1, 1)));
	EXPECT_EQ(text->GetTextGraphic(), nullptr);
	ASSERT_TRUE(text->Create("first", 120, 30, 0, "__DEFAULT", 16, TColor(1, 1, 1, 1)));
	EXPECT_EQ(text->GetWindowWidth(), 120);
	EXPECT_EQ(text->GetWindowHeight(), 30);
	EXPECT_EQ(text->GetText(), str("first"));

	uint32_t layouts = text->GetTextGraphic()->GetLayoutCount();
	mTimeSource.SetMicroseconds(5000000);
	mManager->DrawStack();
	ASSERT_FALSE(mManager->IsInvalid());
	text->SetText("first");
	EXPECT_EQ(text->GetTextGraphic()->GetLayoutCount(), layouts);
	EXPECT_FALSE(mManager->IsInvalid());
	text->SetText("second");
	EXPECT_EQ(text->GetText(), str("second"));
	EXPECT_TRUE(mManager->IsInvalid());
}

TEST_F(TextWindowTest, ScrollingAddsTheBiasToTheLargestFirstLine)
{
	// Five 16-pixel lines in a window of three: the largest first line is 2.
	TText* tall = MakeSized("#a<br>b<br>c<br>d<br>e", 200, 48);
	ASSERT_EQ(tall->GetTextGraphic()->GetLineCount(), 5);
	TText* fits = MakeSized("#one line", 200, 48);
	struct Case {
		TText* text;
		float fraction;
		float scroll;
	};
	for (Case const& c : {Case{tall, 0.0f, 0.0f}, Case{tall, 1.0f, 2.5f}, Case{tall, 0.5f, 1.25f},
	                      Case{fits, 1.0f, 0.5f}}) {
		c.text->SetScroll(c.fraction, 99.0f);
		EXPECT_FLOAT_EQ(c.text->GetTextGraphic()->mScroll, c.scroll) << c.fraction;
	}
}

TEST_F(TextWindowTest, StringTableLookupHappensOnlyInInit)
{
	// A text set later is shown as it is, even when it looks like a key.
	mManager->EnableStringTable(true);
	TText* text = MakeSized("#start");
	text->SetText("GREETING");
	EXPECT_EQ(text->GetText(), str("GREETING"));
}

// ---- links ----

class TextWindowLinkTest : public TextWindowTest {
protected:
	void SetUp() override
	{
		TextWindowTest::SetUp();
		mFonts = std::make_unique<texttest::TTextFonts>();
		mText = Adopt(new TText, "links");
		mText->SetWindowPos(10, 10);
		// Four pixels a character at 20 pixels a line: the links take about x 2..11 ("ok"),
		// 15..23 ("no"), 27..43 ("gone") and 47..67 ("plain").
		ASSERT_TRUE(mText->Create("<a id='ok'>ok</a> <a id='no'>no</a> <a id='gone'>gone</a> "
		                          "<a id='plain'>plain</a>",
		                          300, 40, 0, "fonts/t.mvec", 20, TColor(1, 1, 1, 1)));
		mOk = Adopt(new TButton, "ok");
		mNo = Adopt(new TButton, "no");
		Adopt(new TWindow, "plain");
	}

	void TearDown() override
	{
		TextWindowTest::TearDown();
		mFonts.reset();
	}

	// The window script queues the messages that reach it while no coroutine waits.
	std::string LastQueuedMessage()
	{
		mManager->DispatchMessages();
		Run("local m = gMessageQueue[#gMessageQueue]; gLast = m and (m.type .. ' ' .. m.name) or 'none'");
		return G("gLast");
	}

	std::unique_ptr<texttest::TTextFonts> mFonts;
	TText* mText = nullptr;
	TButton* mOk = nullptr;
	TButton* mNo = nullptr;
};

TEST_F(TextWindowLinkTest, ReleasingOnThePressedLinkPressesItsButton)
{
	EXPECT_FALSE(mText->OnMouseDown(TPoint(13, 5))); // between the links
	ASSERT_TRUE(mText->OnMouseDown(TPoint(4, 5)));
	EXPECT_EQ(mText->GetPressedLinkId(), str("ok"));
	EXPECT_TRUE(mText->OnMouseUp(TPoint(9, 10)));
	EXPECT_EQ(mText->GetPressedLinkId(), str(""));
	EXPECT_EQ(LastQueuedMessage(), std::to_string(TMessage::kButtonPress) + " ok");
}

TEST_F(TextWindowLinkTest, ReleasingElsewhereOrOnAnotherLinkDoesNothing)
{
	ASSERT_TRUE(mText->OnMouseDown(TPoint(4, 5)));
	EXPECT_TRUE(mText->OnMouseUp(TPoint(18, 5))); // on "no"
	EXPECT_EQ(mText->GetPressedLinkId(), str(""));
	ASSERT_TRUE(mText->OnMouseDown(TPoint(4, 5)));
	EXPECT_TRUE(mText->OnMouseUp(TPoint(13, 5))); // off every link
	EXPECT_EQ(mManager->GetQueuedMessageCount(), 0u);
	// With nothing pressed a release is not handled.
	EXPECT_FALSE(mText->OnMouseUp(TPoint(18, 5)));
}

TEST_F(TextWindowLinkTest, ALinkNamingNoButtonIsLoggedAndClears)
{
	struct Case {
		int32_t x;
		char const* line;
	};
	for (Case const& c : {Case{32, "ERROR: Command window gone not found"},
	                      Case{56, "ERROR: Command window plain not a derived class of TButton"}}) {
		TExpectLogErrors logged(c.line, 1);
		mDbg.clear();
		ASSERT_TRUE(mText->OnMouseDown(TPoint(c.x, 5)));
		EXPECT_TRUE(mText->OnMouseUp(TPoint(c.x, 5)));
		EXPECT_TRUE(DbgHas(c.line)) << c.line;
		EXPECT_EQ(mText->GetPressedLinkId(), str(""));
	}
	EXPECT_EQ(mManager->GetQueuedMessageCount(), 0u);
}

TEST_F(TextWindowLinkTest, RolloverReportsOnlyEnteringAndLeavingALink)
{
	EXPECT_FALSE(mText->OnMouseMove(TPoint(13, 5))); // off every link
	EXPECT_TRUE(mText->OnMouseMove(TPoint(4, 5)));
	EXPECT_TRUE(mManager->IsMouseListener(mText));
	EXPECT_FALSE(mText->OnMouseMove(TPoint(9, 5))); // the same link
	EXPECT_TRUE(mText->OnMouseMove(TPoint(13, 5))); // left it
	EXPECT_TRUE(mText->OnMouseMove(TPoint(18, 5)));
	EXPECT_EQ(mText->GetTextGraphic()->GetRolloverId(), str("no"));
	EXPECT_TRUE(mText->OnMouseLeave());
	EXPECT_EQ(mText->GetTextGraphic()->GetRolloverId(), str(""));
	EXPECT_FALSE(mManager->IsMouseListener(mText));
}

} // namespace
