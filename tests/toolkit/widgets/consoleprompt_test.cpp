#include "displaywidgets_testutil.h"

#include "script/script.h"
#include "base/debug.h"
#include "toolkit/widgets/consoleprompt.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>
#include "support/logexpect.h"

using OvGUI::ConsolePrompt;
using displaytest::Drawn;

namespace {

// Stand-ins in typed text for keys that make no character.
constexpr char kLeft = '\x11';
constexpr char kRight = '\x12';
constexpr char kUp = '\x13';
constexpr char kDown = '\x14';
constexpr char kEnter = '\n';

// The manager's console, open, on a script host of the test's own; events go through the
// manager as the main loop delivers them.
class ConsoleTest : public displaytest::DisplayWidgetTest {
protected:
	void SetUp() override
	{
		DisplayWidgetTest::SetUp();
		SetDbgSink([this](char const* line) { debugLines.push_back(line); });
		console = M()->getConsolePrompt();
		ASSERT_NE(console, nullptr);
		M()->setConsolePromptOpen(true);
		host = std::make_unique<TScript>(nullptr);
		console->registerGlobals(host->GetState());
		console->setScriptThreadSource([this] {
			++threadsMade;
			return host->NewThread();
		});
		console->setSessionRestart([this](str profile, str save) {
			restarts.push_back(std::string(profile.c_str()) + "|" + save.c_str());
		});
		console->setProfileNameSource([] { return str("Player 1"); });
	}

	void TearDown() override
	{
		DisplayWidgetTest::TearDown();
		SetDbgSink({});
	}

	// Types text: printable characters and backspace as character events, the stand-ins
	// above as key presses.
	void Type(std::string const& text)
	{
		for (char c : text) {
			switch (c) {
			case kLeft: Event(TEvent::kKeyDown, 0, 0, TEvent::kLeft); break;
			case kRight: Event(TEvent::kKeyDown, 0, 0, TEvent::kRight); break;
			case kUp: Event(TEvent::kKeyDown, 0, 0, TEvent::kUp); break;
			case kDown: Event(TEvent::kKeyDown, 0, 0, TEvent::kDown); break;
			case kEnter: Event(TEvent::kKeyDown, 0, 0, TEvent::kEnter); break;
			default: Event(TEvent::kChar, 0, 0, int32_t(int8_t(c))); break;
			}
		}
	}

	std::vector<std::string> Log() const
	{
		std::vector<std::string> out;
		for (str const& s : console->getLog())
			out.emplace_back(s.c_str());
		return out;
	}

	ConsolePrompt* console = nullptr;
	std::unique_ptr<TScript> host;
	int threadsMade = 0;
	std::vector<std::string> restarts;
	std::vector<std::string> debugLines;
};

TEST_F(ConsoleTest, LineEditing)
{
	struct Case {
		char const* what;
		std::string typed;
		char const* line;
		int cursor;
	};
	Case const cases[] = {
		{"typing", "abc", ">abc", 4},
		{"insert before the caret", std::string("ab") + kLeft + "X", ">aXb", 3},
		{"left stops after the prompt", std::string("ab") + kLeft + kLeft + kLeft + "X", ">Xab", 2},
		{"right stops at the end", std::string("ab") + kLeft + kRight + kRight, ">ab", 3},
		{"backspace", "abc\b", ">ab", 3},
		{"backspace in the middle", std::string("abc") + kLeft + "\b", ">ac", 2},
		{"backspace after the prompt", std::string("ab") + kLeft + kLeft + "\b\b", ">ab", 1},
		{"the console key is not typed", "a`b", ">ab", 3},
		{"backslash and other bytes", "a\\\x7f\xe9\tb", ">ab", 3},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Type(c.typed);
		EXPECT_EQ(std::string(console->getLine().c_str()), c.line);
		EXPECT_EQ(console->getCursor(), c.cursor);
		// Clear the line for the next case.
		Type(std::string(20, kRight) + std::string(20, '\b'));
		ASSERT_EQ(std::string(console->getLine().c_str()), ">");
	}
	EXPECT_TRUE(console->getHistory().empty());
}

TEST_F(ConsoleTest, EnterRunsTheLineOnOneThread)
{
	Type("x = 40\n");
	Type("cout(x + 2)\n");
	EXPECT_EQ(Log(), (std::vector<std::string>{">x = 40", ">cout(x + 2)", "42"}));
	EXPECT_EQ(std::string(console->getLine().c_str()), ">");
	EXPECT_EQ(console->getCursor(), 1);
	EXPECT_EQ(console->getHistoryPos(), 2);
	EXPECT_EQ(threadsMade, 1);

	// A new session's host hands out a new thread at the next command.
	console->deleteScript();
	EXPECT_EQ(console->getScript(), nullptr);
	Type("cout(x)\n");
	EXPECT_EQ(threadsMade, 2);
	EXPECT_EQ(Log().back(), "40");

	// A Lua error shows nothing in the console.
	TExpectLogErrors luaError("DoLuaString Lua Error", 1);
	Type("cout(\n");
	EXPECT_EQ(Log().back(), ">cout(");
}

TEST_F(ConsoleTest, WithoutAScriptHostTheLineIsOnlyLogged)
{
	console->deleteScript();
	console->setScriptThreadSource(nullptr);
	Type("cout(1)\n");
	EXPECT_EQ(Log(), std::vector<std::string>{">cout(1)"});
	EXPECT_EQ(console->getHistory().size(), 1u);
	EXPECT_FALSE(debugLines.empty());
}

TEST_F(ConsoleTest, HistoryBrowsing)
{
	Type("a=1\nb=2\nc=3\n");
	struct Step {
		char key;
		char const* line;
		int pos;
	};
	// Up stops at the oldest entry; Down past the newest gives an empty prompt.
	Step const steps[] = {{kUp, ">c=3", 2}, {kUp, ">b=2", 1}, {kUp, ">a=1", 0},
		{kUp, ">a=1", 0}, {kDown, ">b=2", 1}, {kDown, ">c=3", 2}, {kDown, ">", 3},
		{kDown, ">", 3}, {kUp, ">c=3", 2}};
	for (Step const& s : steps) {
		Type(std::string(1, s.key));
		EXPECT_EQ(std::string(console->getLine().c_str()), s.line);
		EXPECT_EQ(console->getHistoryPos(), s.pos);
		EXPECT_EQ(console->getCursor(), int(console->getLine().length())) << "caret at the end";
	}
	// A command taken from the history runs again and goes to its end.
	Type("\n");
	EXPECT_EQ(console->getHistory().size(), 4u);
	EXPECT_EQ(console->getHistoryPos(), 4);
}

TEST_F(ConsoleTest, UpWithoutHistoryKeepsTheLine)
{
	Type(std::string("ab") + kLeft + kUp);
	EXPECT_EQ(std::string(console->getLine().c_str()), ">ab");
	EXPECT_EQ(console->getCursor(), 3);
	Type(std::string(1, kDown));
	EXPECT_EQ(std::string(console->getLine().c_str()), ">");
}

TEST_F(ConsoleTest, CoutWritesValuesAsLines)
{
	struct Case {
		char const* lua;
		std::vector<std::string> lines;
	};
	Case const cases[] = {
		{"cout(3)", {"3"}},
		{"cout(3.0)", {"3"}},
		{"cout(-0.5)", {"-0.5"}},
		{"cout(1/3)", {"0.33333333333333"}},
		{"cout(2^60)", {"1.1529215046068e+18"}},
		{"cout(1e15)", {"1e+15"}},
		{"cout(math.huge)", {"inf"}},
		{"cout(true)", {"true"}},
		{"cout(false)", {"false"}},
		{"cout(nil)", {""}},
		{"cout()", {""}},
		{"cout({})", {""}},
		{"cout('plain')", {"plain"}},
		{"cout('12')", {"12"}},
		{"cout('one\\ntwo\\n')", {"one", "two", ""}},
	};
	for (Case const& c : cases) {
		console->processCommand(c.lua);
		std::vector<std::string> log = Log();
		ASSERT_GE(log.size(), c.lines.size()) << c.lua;
		EXPECT_EQ(std::vector<std::string>(log.end() - long(c.lines.size()), log.end()), c.lines)
			<< c.lua;
	}
}

TEST_F(ConsoleTest, LogKeepsTheNewestNineteenLines)
{
	console->processCommand("for i = 1, 25 do cout(i) end");
	std::vector<std::string> expected;
	for (int i = 7; i <= 25; ++i)
		expected.push_back(std::to_string(i));
	EXPECT_EQ(Log(), expected);
}

TEST_F(ConsoleTest, ReloadAndLoadRestartInTheNextUpdate)
{
	console->processCommand("reload()");
	EXPECT_TRUE(console->isReloadRequested());
	EXPECT_TRUE(restarts.empty()) << "not inside the script that asked";
	Frame();
	EXPECT_EQ(restarts, std::vector<std::string>{"Player 1|"});
	EXPECT_FALSE(console->isReloadRequested());

	restarts.clear();
	console->processCommand("load('slot_2')");
	EXPECT_TRUE(restarts.empty());
	Frame();
	EXPECT_EQ(restarts, std::vector<std::string>{"|slot_2"});
	Frame();
	EXPECT_EQ(restarts.size(), 1u) << "once";

	// A reload asked together with a load wins; the load waits for the next update.
	restarts.clear();
	console->processCommand("load('b') reload()");
	Frame();
	EXPECT_EQ(restarts, std::vector<std::string>{"Player 1|"});
	Frame();
	EXPECT_EQ(restarts, (std::vector<std::string>{"Player 1|", "|b"}));

	// With the console closed nothing is carried out.
	restarts.clear();
	console->processCommand("reload()");
	M()->setConsolePromptOpen(false);
	Frame();
	EXPECT_TRUE(restarts.empty());
}

TEST_F(ConsoleTest, LoadTakesOnlyPlainSaveNames)
{
	struct Case {
		std::string lua;
		char const* loaded; // null: refused with a debug line
	};
	std::string const x64(64, 'x');
	Case const cases[] = {
		{"load('Save_2-b')", "Save_2-b"},
		{"load('" + x64 + "')", x64.c_str()},
		{"load(12)", "12"},
		{"load('" + x64 + "y')", nullptr},
		{"load('')", nullptr},
		{"load()", nullptr},
		{"load('../profiles')", nullptr},
		{"load('a/b')", nullptr},
		{"load('/etc/passwd')", nullptr},
		{"load('a b')", nullptr},
		{"load('a.b')", nullptr},
		{"load('ok\\0../x')", nullptr},
		{"load('caf\\xc3\\xa9')", nullptr},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.lua);
		restarts.clear();
		debugLines.clear();
		console->processCommand(c.lua.c_str());
		Frame();
		if (c.loaded) {
			EXPECT_EQ(restarts, std::vector<std::string>{std::string("|") + c.loaded});
			EXPECT_TRUE(debugLines.empty());
		} else {
			EXPECT_TRUE(restarts.empty());
			EXPECT_FALSE(console->isLoadRequested());
			EXPECT_EQ(debugLines.size(), 1u);
		}
	}
}

TEST_F(ConsoleTest, CaretBlinks)
{
	// Shown for more than 0.5 s, hidden for more than 0.1 s; frames of 16 ms.
	struct Step {
		int frames;
		bool shown;
	};
	Step const steps[] = {{31, true}, {1, false}, {6, false}, {1, true}, {31, true},
		{1, false}};
	for (Step const& s : steps) {
		for (int i = 0; i < s.frames; ++i)
			Frame();
		EXPECT_EQ(console->isCaretShown(), s.shown);
	}
}

TEST_F(ConsoleTest, DrawsTheBandTheLogThePromptAndTheCaret)
{
	OvGUI::Font* font0 = OvGUI::Fonts::instance()->getFont(0);
	font0->setHeightPix(20);
	font0->loadVellumkitFont("fonts/t.mvec");
	console->addOldLine("one");
	console->addOldLine("two");
	struct Case {
		std::string typed;
		// The caret underlines the character after the caret, or 8 pixels at the end.
		char const* before;
		char const* under;
	};
	for (Case const& c : {Case{"ab", ">ab", nullptr}, Case{std::string(1, kLeft), ">a", "b"}}) {
		Type(c.typed);
		auto all = DrawOnly([&] { console->draw(); });
		auto shapes = Only(all, Drawn::kShape);
		ASSERT_EQ(shapes.size(), 2u);
		EXPECT_EQ(shapes[0].colour, TColor32(0, 0, 25, 178));
		EXPECT_EQ((std::vector<float>{shapes[0].left, shapes[0].top, shapes[0].right,
					  shapes[0].bottom}),
			(std::vector<float>{0, 0, 800, 300}));
		float x1 = float(font0->getStringWidth(c.before));
		float w = c.under ? float(font0->getStringWidth(c.under)) : 8.0f;
		EXPECT_EQ(shapes[1].colour, TColor32(255, 255, 255, 255));
		EXPECT_EQ(shapes[1].left, x1);
		EXPECT_EQ(shapes[1].right, x1 + w);
		// Under the prompt line: two log lines of 15 pixels, then the font's height.
		EXPECT_EQ(shapes[1].top, 50.0f);
		// The log faded, the prompt opaque, in that order.
		auto text = Only(all, Drawn::kText);
		ASSERT_FALSE(text.empty());
		EXPECT_EQ(Full(text.front()), TColor32(255, 255, 255, 178));
		EXPECT_EQ(Full(text.back()), TColor32(255, 255, 255, 255));
		EXPECT_GE(text.back().top, 30.0f) << "the prompt below the log";
	}
	// While the caret blinks off, only the band is drawn among the shapes.
	while (console->isCaretShown())
		Frame();
	EXPECT_EQ(Only(DrawOnly([&] { console->draw(); }), Drawn::kShape).size(), 1u);
}

} // namespace
