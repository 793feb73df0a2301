// The cross-sell window: filling entries from its file, hiding what no entry fills,
// re-centring, the browser call behind "LaunchGameLink", and Lua globals that outlive their
// window.
#include "qmlib/widgets/widgetscript_testutil.h"

#include "widgets/text.h"
#include "widgets/xsellwindow.h"
#include "support/logexpect.h"

#include <string>
#include <vector>

namespace {

// Three entries: a full one, one without link text, one with a five-character colour; a
// fourth child that is not an entry; no site link.
char const kThreeGames[] = R"xml(<xsell>
  <gameinfo description="First game." linktext="Play one" color="12ab9F" link="https://one.example/"/>
  <other description="not an entry"/>
  <gameinfo description="Second game." linktext="" color="123456" link="http://two.example/"/>
  <gameinfo description="Third game." linktext="Play three" color="12345" link="javascript:alert(1)"/>
  <centertext text1="Top line" text2="Bottom line"/>
</xsell>
)xml";

// Swaps the browser for a recorder, so a test can compare the addresses that would have been
// opened, in order.
class XSellWindowTest : public WidgetScriptTest {
protected:
	void SetUp() override
	{
		WidgetScriptTest::SetUp();
		AddFile("xsell/three.xml", kThreeGames);
		// The opener is shared by the whole class and this one captures the test object, so
		// TearDown has to take it away before the object dies.
		TXSellWindow::SetBrowserOpener([this](str url) {
			mOpened.push_back(url.c_str());
			return true;
		});
	}

	void TearDown() override
	{
		TXSellWindow::SetBrowserOpener(nullptr);
		WidgetScriptTest::TearDown();
	}

	// A cross-sell window with every child it looks for; the buttons sit 40 x 20 at (100, 30 n)
	// inside a panel at (50, 20).
	TXSellWindow* Make(char const* config, bool autoExpand = false)
	{
		// Init runs before the children exist. That works because they are looked up by name only
		// when SetupXSell is called, so every child must be in place by then.
		auto* xsell = Adopt(new TXSellWindow, "xsell");
		TMapStyle style;
		// A null config leaves the key out of the style altogether, which makes the window fall
		// back to DEFAULT_XSELL_CONFIG.
		if (config)
			style.mStrings = {{"config", config}};
		style.mBools = {{"autoexpand", autoExpand}};
		xsell->Init(style);
		auto* panel = Adopt(new TWindow, "panel", xsell);
		panel->SetWindowPos(50, 20);
		panel->SetWindowSize(700, 500);
		// Seven pairs match the seven entries the window can show; the names must be exact, as
		// SetupXSell finds text and button by them.
		for (int n = 1; n <= 7; ++n) {
			auto* text = Adopt(new TText, str::getFormatted("descrip%d", n).c_str(), panel);
			text->Create("", 300, 20, 0, "__DEFAULT", 16, TColor(1, 1, 1, 1));
			auto* button = Adopt(new TWindow, str::getFormatted("xsellbutton%d", n).c_str(), panel);
			button->SetWindowPos(100, 30 * n);
			button->SetWindowSize(40, 20);
		}
		for (char const* name : {"centertext1", "centertext2"})
			Adopt(new TText, name, panel)->Create("", 300, 20, 0, "__DEFAULT", 16, TColor(1, 1, 1, 1));
		for (char const* name : {"gamesite", "sitelogo"}) {
			auto* window = Adopt(new TWindow, name, panel);
			window->SetWindowPos(300, 400);
			window->SetWindowSize(60, 30);
		}
		return xsell;
	}

	// Depth -1 searches all levels, which is needed because the children sit in the panel and not
	// directly in the cross-sell window.
	TWindow* Child(TWindow* xsell, std::string const& name) { return xsell->GetChildWindow(name.c_str(), -1); }
	// The cast is unchecked: name must belong to a TText, such as descrip1 or centertext1.
	std::string Text(TWindow* xsell, std::string const& name)
	{
		return static_cast<TText*>(Child(xsell, name))->GetText().c_str();
	}
	bool Shown(TWindow* xsell, std::string const& name)
	{
		return Child(xsell, name)->HasFlag(TWindow::kVisibleFlag);
	}
	// The rectangle is relative to the panel, not to the screen.
	TRect Rect(TWindow* xsell, std::string const& name) { return Child(xsell, name)->GetRect(); }

	std::vector<std::string> mOpened;
};

TEST_F(XSellWindowTest, ThreeEntriesFillTheirWindowsAndHideTheRest)
{
	TXSellWindow* xsell = Make("xsell/three.xml");
	EXPECT_EQ(xsell->GetConfigFile(), str("xsell/three.xml"));
	Run("SetupXSell()");

	EXPECT_EQ(Text(xsell, "descrip1"), "First game. <u><font color=\"12ab9F\"><a id='xsellbutton1'>Play one</a>"
	                                   "</font></u>");
	// No link text: the description alone.
	EXPECT_EQ(Text(xsell, "descrip2"), "Second game.");
	// A colour that is not six hexadecimal digits gives the default.
	EXPECT_EQ(Text(xsell, "descrip3"), "Third game. <u><font color=\"003cff\"><a id='xsellbutton3'>Play three</a>"
	                                   "</font></u>");
	// The element that is not an entry uses up no number, so the game after it is still entry 2
	// and three pairs stay visible.
	for (int n = 1; n <= 7; ++n) {
		EXPECT_EQ(Shown(xsell, "descrip" + std::to_string(n)), n <= 3) << n;
		EXPECT_EQ(Shown(xsell, "xsellbutton" + std::to_string(n)), n <= 3) << n;
	}
	EXPECT_EQ(Text(xsell, "centertext1"), "Top line");
	EXPECT_EQ(Text(xsell, "centertext2"), "Bottom line");
	// No site link: the site window is hidden.
	EXPECT_FALSE(Shown(xsell, "gamesite"));
	// An entry without link text still keeps its link; only the markup is left out.
	EXPECT_EQ(xsell->GetGameLink(2), str("http://two.example/"));
}

TEST_F(XSellWindowTest, MarkupColoursTable)
{
	// The cases cover mixed case, five digits, seven digits and nothing at all. 12"><b has the
	// right length of six but is not hexadecimal, so length alone does not let a value into the
	// quoted attribute.
	struct Case {
		char const* colour;
		char const* used;
	};
	for (Case const& c : {Case{"a0B1c2", "a0B1c2"}, Case{"12345", "003cff"}, Case{"1234567", "003cff"},
	                      Case{"12\"><b", "003cff"}, Case{"", "003cff"}})
		EXPECT_EQ(TXSellWindow::EntryMarkup("D", "L", c.colour, 4),
		          str::getFormatted("D <u><font color=\"%s\"><a id='xsellbutton4'>L</a></font></u>", c.used))
		    << c.colour;
}

TEST_F(XSellWindowTest, OnlyWebLinksReachTheBrowser)
{
	TXSellWindow* xsell = Make("xsell/three.xml");
	Run("SetupXSell()");
	// Drops what the setup logged, so the checks below see only messages from the launches.
	mDbg.clear();
	// 1 and 2 are web addresses; 3 is a script address; 0 is the empty site link; 8 and -1
	// are no entry.
	Run("LaunchGameLink(1) LaunchGameLink(2) LaunchGameLink(3) LaunchGameLink(0) LaunchGameLink(8) "
	    "LaunchGameLink(-1) LaunchGameLink()");
	// The exact list also proves that 8, -1 and the call without an argument opened nothing.
	EXPECT_EQ(mOpened, (std::vector<std::string>{"https://one.example/", "http://two.example/"}));
	EXPECT_TRUE(DbgHas("link 3 is not an http or https address"));
	EXPECT_TRUE(DbgHas("link 0 is not an http or https address"));
	// The C++ call reports the refusal as false, where the script version only leaves a log line.
	EXPECT_FALSE(xsell->LaunchGameLink(3));
}

TEST_F(XSellWindowTest, ButtonsAndLogosAreCentredOnWhereTheirCornerWas)
{
	// Button 1 starts at (100, 30). Adding the panel's (50, 20) gives (150, 50), and taking off
	// half its 40 x 20 size gives the corner (130, 40).
	TXSellWindow* plain = Make("xsell/three.xml");
	plain->SetupXSell();
	// Without autoexpand the corner is taken in screen coordinates: the panel's offset
	// (50, 20) is added once more.
	EXPECT_EQ(Rect(plain, "xsellbutton1"), TRect(130, 40, 170, 60));
	// The logo follows the same sum with its 60 x 30 size: (300 + 50 - 30, 400 + 20 - 15) is (320,
	// 405).
	EXPECT_EQ(Rect(plain, "sitelogo"), TRect(320, 405, 380, 435));
	// Hidden windows are moved too.
	EXPECT_EQ(Rect(plain, "xsellbutton7"), TRect(130, 220, 170, 240));
	// The old window leaves the dialog before another of the same name is made; once orphaned it
	// is the test's to delete.
	mModal->OrphanChild(plain);
	delete plain;

	TXSellWindow* expanded = Make("xsell/three.xml", true);
	expanded->SetupXSell();
	// With autoexpand the panel's offset stays out of it: (100 - 20, 30 - 10) is (80, 20).
	EXPECT_EQ(Rect(expanded, "xsellbutton1"), TRect(80, 20, 120, 40));
	EXPECT_EQ(Rect(expanded, "gamesite"), TRect(270, 385, 330, 415));
}

TEST_F(XSellWindowTest, AMissingFileHidesEveryEntryButKeepsTheSiteWindow)
{
	TXSellWindow* xsell = Make("xsell/absent.xml");
	Run("SetupXSell()");
	for (int n = 1; n <= 7; ++n)
		EXPECT_FALSE(Shown(xsell, "descrip" + std::to_string(n))) << n;
	// A file that was read but has no site link hides this window; with no file at all it stays as
	// it was.
	EXPECT_TRUE(Shown(xsell, "gamesite"));
	// Centring does not depend on the file: (100 + 50 - 20, 60 + 20 - 10) is (130, 70).
	EXPECT_EQ(Rect(xsell, "xsellbutton2"), TRect(130, 70, 170, 90));
}

TEST_F(XSellWindowTest, AnEmptyFileIsReportedOnceAndShowsNoEntries)
{
	// A file holding only blanks and line ends counts as empty, just like one of zero length.
	for (char const* text : {"", " \r\n\t\n"}) {
		SCOPED_TRACE(testing::PrintToString(text));
		AddFile("xsell/empty.xml", text);
		TXSellWindow* xsell = Make("xsell/empty.xml");
		{
			// The inner block limits the expectation to this one setup call, so each round has to
			// report exactly once.
			TExpectLogErrors reported("xsell/empty.xml is empty", 1);
			Run("SetupXSell()");
		}
		for (int n = 1; n <= 7; ++n)
			EXPECT_FALSE(Shown(xsell, "descrip" + std::to_string(n))) << n;
		EXPECT_TRUE(Shown(xsell, "gamesite"));
		mModal->OrphanChild(xsell);
		delete xsell;
	}
}

TEST_F(XSellWindowTest, OnlyTheFirstSevenGamesCountAndTheSiteLinkOpens)
{
	// The eight entries have no link text, so each description shows as plain text without markup.
	std::string file = "<xsell><sitelink link=\"https://site.example/\"/>";
	for (int n = 1; n <= 8; ++n)
		file += "<gameinfo description=\"G" + std::to_string(n) + "\" link=\"https://g" + std::to_string(n) +
		        ".example/\"/>";
	AddFile("xsell/eight.xml", file + "</xsell>");
	TXSellWindow* xsell = Make("xsell/eight.xml");
	Run("SetupXSell()");
	EXPECT_EQ(Text(xsell, "descrip7"), "G7");
	EXPECT_TRUE(Shown(xsell, "gamesite"));
	// Number 0 stands for the site link, while the games count from 1.
	Run("LaunchGameLink(0) LaunchGameLink(7)");
	EXPECT_EQ(mOpened, (std::vector<std::string>{"https://site.example/", "https://g7.example/"}));
}

TEST_F(XSellWindowTest, GlobalsOfADestroyedWindowDoNothingAndALaterWindowTakesThemOver)
{
	TXSellWindow* first = Make("xsell/three.xml");
	Run("SetupXSell()");
	// SafeDestroyWindow only schedules the deletion; ClearDestroyedWindows carries it out, so the
	// globals below really are called without their window.
	mModal->OrphanChild(first);
	mManager->SafeDestroyWindow(first);
	mManager->ClearDestroyedWindows();
	Run("SetupXSell() LaunchGameLink(1)");
	EXPECT_TRUE(mOpened.empty());

	AddFile("xsell/other.xml", "<xsell><gameinfo link=\"https://other.example/\"/></xsell>");
	// Making a second window points the same two globals at it, with no separate step to register
	// them again.
	TXSellWindow* second = Make("xsell/other.xml");
	Run("SetupXSell() LaunchGameLink(1)");
	EXPECT_EQ(mOpened, (std::vector<std::string>{"https://other.example/"}));
	// The new file has a single entry, so the second pair is hidden.
	EXPECT_FALSE(Shown(second, "descrip2"));
}

TEST_F(XSellWindowTest, TheDemoFileHasThreeWebEntriesAndASite)
{
	// Nothing is added to the memory files here, so the entries come from the file that
	// DEFAULT_XSELL_CONFIG names.
	TXSellWindow* xsell = Make(nullptr);
	EXPECT_EQ(xsell->GetConfigFile(), str(DEFAULT_XSELL_CONFIG));
	Run("SetupXSell()");
	for (int n = 1; n <= 7; ++n)
		EXPECT_EQ(Shown(xsell, "descrip" + std::to_string(n)), n <= 3) << n;
	EXPECT_TRUE(Shown(xsell, "gamesite"));
	EXPECT_NE(Text(xsell, "centertext1"), "");
	Run("for n = 0, 3 do LaunchGameLink(n) end");
	// The site link and three games make four; fewer would mean that one of them was refused.
	ASSERT_EQ(mOpened.size(), 4u);
	// Searching backwards from position 0 can match only at the very start, which makes this a
	// prefix test.
	for (std::string const& url : mOpened)
		EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
}

} // namespace
