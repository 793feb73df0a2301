// The cheat keys, typed through a running manager with the game's hooks: the access code
// (a setting) switches them on and off from a sliding buffer of typed characters; while on,
// W with a digit toggles the overlays and the backquote key opens and closes the console.
// The code never reaches the log, and the window scripts cannot read it.
#include "cheatkeys_testutil.h"

#include "base/config.h"
#include "base/debug.h"
#include "app/platform.h"
#include "qmlib/xml/xml_testutil.h"
#include "script/windowscript.h"
#include "toolkit/widgets/consoleprompt.h"
#include "xml/settingsfile.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using gametest::CheatKeysTest;

class CheatsTest : public CheatKeysTest {
protected:
	void SetUp() override
	{
		CheatKeysTest::SetUp();
		TConfig::mConfigMap.erase(str(kCheatAccessCode));
	}
	void TearDown() override
	{
		TConfig::mConfigMap.erase(str(kCheatAccessCode));
		CheatKeysTest::TearDown();
	}

	// Whether the cheat keys work: W and 2 toggles the collision outlines exactly then (the
	// probe puts the switch back).
	bool CheatKeysOn()
	{
		bool before = DebugOverlays::instance()->getShowCollisionInfo();
		TypeWithW('2');
		bool on = DebugOverlays::instance()->getShowCollisionInfo() != before;
		if (on)
			TypeWithW('2');
		return on;
	}
};

// What is typed, under which access-code setting, and whether the cheat keys end up on.
struct TypedCase {
	char const* name;
	std::optional<std::string> code; // absent: the setting is not there
	std::string typed;
	bool on;
};

TEST_F(CheatsTest, TypedSequencesAgainstTheAccessCode)
{
	TypedCase const cases[] = {
		{"default code", std::nullopt, "pyrnelk", true},
		{"after other characters", std::nullopt, "xq7pyrnelk", true},
		{"blanks between the letters", std::nullopt, "p y r n e l k", true},
		{"characters past z between the letters", std::nullopt, "py{r|n}e~lk", true},
		{"a Latin-1 letter between the letters", std::nullopt, "pyrn\xe9" "elk", true},
		{"typed twice turns them off", std::nullopt, "pyrnelkpyrnelk", false},
		{"third time on again", std::nullopt, "pyrnelkpyrnelkpyrnelk", true},
		{"partial code", std::nullopt, "pyrnel", false},
		{"wrong last letter", std::nullopt, "pyrnelx", false},
		{"upper case", std::nullopt, "PYRNELK", false},
		{"broken by a digit", std::nullopt, "pyrn3elk", false},
		{"broken by the backquote", std::nullopt, "pyrn`elk", false},
		{"setting replaces the default", "qz4vw8m", "qz4vw8m", true},
		{"default no longer works", "qz4vw8m", "pyrnelk", false},
		{"empty setting disables", "", "pyrnelk", false},
		{"empty setting, anything typed", "", "abcdefghij0123456789", false},
		{"a code longer than the buffer", "abcdefghi", "abcdefghi", false},
		{"a code of eight fills the buffer", "abcdefgh", "abcdefgh", true},
	};
	for (TypedCase const& c : cases) {
		SCOPED_TRACE(c.name);
		Cheats::deleteInstance();
		if (c.code)
			TPlatform::SetConfig(kCheatAccessCode, c.code->c_str());
		else
			TConfig::mConfigMap.erase(str(kCheatAccessCode));
		Type(c.typed);
		EXPECT_EQ(CheatKeysOn(), c.on);
	}
}

TEST_F(CheatsTest, UnicodeCharactersCountByTheirCodePoints)
{
	auto typeUnicode = [this](std::u32string const& text) {
		for (char32_t c : text)
			Event(TEvent::kUnicodeChar, 0, 0, int32_t(c));
	};
	// U+0170 lies past "z" (its low byte is "p", and as a byte character it reads "?"): it
	// neither enters the buffer nor breaks the code.
	typeUnicode(U"py\u0170rnelk");
	EXPECT_TRUE(CheatKeysOn());
}

// Each digit with W held toggles its own switch and no other; a second time puts it back.
TEST_F(CheatsTest, WAndADigitTogglesOneOverlayWhileTheCheatKeysAreOn)
{
	using Getter = bool (DebugOverlays::*)() const;
	struct Switch {
		char digit;
		Getter get;
	};
	Switch const switches[] = {
		{'2', &DebugOverlays::getShowCollisionInfo},
		{'3', &DebugOverlays::getShowPathfinding},
		{'4', &DebugOverlays::getShowGrid},
		{'5', &DebugOverlays::getShowPointerPos},
		{'7', &DebugOverlays::getShowWorldMapPos},
		{'8', &DebugOverlays::getShowLoadPosition},
		{'9', &DebugOverlays::getShowSoundTileInfo},
		{'0', &DebugOverlays::getShowAmbientSound},
	};
	auto state = [&] {
		DebugOverlays* overlays = DebugOverlays::instance();
		std::vector<bool> all;
		for (Switch const& s : switches)
			all.push_back((overlays->*s.get)());
		all.push_back(DebugOverlays::instance()->getShowWaveMaker());
		return all;
	};
	std::vector<bool> const allOff(std::size(switches) + 1, false);

	// Off: W with every digit, and every digit alone, changes nothing.
	for (char d : std::string("0123456789")) {
		TypeWithW(d);
		Type(std::string(1, d));
	}
	EXPECT_EQ(state(), allOff);
	EXPECT_EQ(DebugOverlays::instance()->getDraw800By600Overlay(), 0);

	Type("pyrnelk");
	for (size_t i = 0; i < std::size(switches); ++i) {
		SCOPED_TRACE(std::string("W+") + switches[i].digit);
		TypeWithW(switches[i].digit);
		std::vector<bool> expected = allOff;
		expected[i] = true;
		EXPECT_EQ(state(), expected);
		TypeWithW(switches[i].digit);
		EXPECT_EQ(state(), allOff);
	}
	// A digit without W, and W with 1 (the manager's frame-rate key), toggle nothing here.
	Type("23457890");
	TypeWithW('1');
	EXPECT_EQ(state(), allOff);
	EXPECT_EQ(DebugOverlays::instance()->getDraw800By600Overlay(), 0);

	// W and 6 steps the frame overlay through its three modes.
	for (int expected : {1, 2, 0, 1}) {
		TypeWithW('6');
		EXPECT_EQ(DebugOverlays::instance()->getDraw800By600Overlay(), expected);
	}

	// The switches keep their values when the cheat keys go off, and no longer change.
	TypeWithW('2');
	Type("pyrnelk");
	TypeWithW('2');
	TypeWithW('6');
	EXPECT_TRUE(DebugOverlays::instance()->getShowCollisionInfo());
	EXPECT_EQ(DebugOverlays::instance()->getDraw800By600Overlay(), 1);
}

TEST_F(CheatsTest, TheScriptSetsTheWaveMakerSwitchWhetherTheKeysAreOnOrNot)
{
	DebugOverlays::instance()->setShowWaveMaker(true);
	EXPECT_TRUE(DebugOverlays::instance()->getShowWaveMaker());
	DebugOverlays::instance()->setShowWaveMaker(false);
	EXPECT_FALSE(DebugOverlays::instance()->getShowWaveMaker());
}

TEST_F(CheatsTest, BackquoteOpensAndClosesTheConsoleOnlyWhileTheCheatKeysAreOn)
{
	Type("`");
	EXPECT_FALSE(M()->getConsolePromptOpen()) << "cheat keys off";

	Type("pyrnelk");
	Type("`");
	EXPECT_TRUE(M()->getConsolePromptOpen());
	// With W held too.
	Event(TEvent::kKeyDown, 0, 0, 'W');
	Type("`");
	Event(TEvent::kKeyUp, 0, 0, 'W');
	EXPECT_FALSE(M()->getConsolePromptOpen());

	// The open console gets the typing, the console key itself excepted.
	Type("`");
	ASSERT_TRUE(M()->getConsolePromptOpen());
	Type("ab");
	EXPECT_EQ(M()->getConsolePrompt()->getLine(), str(">ab"));

	// Off again: the key no longer opens it.
	Type("`pyrnelk`");
	EXPECT_FALSE(M()->getConsolePromptOpen());
	EXPECT_FALSE(CheatKeysOn());
}

// The console key empties the typed buffer. With a code that holds the backquote, typing the
// code switches the keys on (the key does nothing while they are off), but typing it again
// only opens the console: what came before the key no longer counts.
TEST_F(CheatsTest, TheConsoleKeyEmptiesTheTypedBuffer)
{
	TPlatform::SetConfig(kCheatAccessCode, "ab`cdef");
	Type("ab`cdef");
	EXPECT_FALSE(M()->getConsolePromptOpen());
	EXPECT_TRUE(CheatKeysOn());
	Type("ab`cdef");
	EXPECT_TRUE(M()->getConsolePromptOpen());
	EXPECT_TRUE(CheatKeysOn());
}

// The code comes from the settings file; what is logged on the way (loading the file,
// typing wrong codes, the keys going on and off, the console) never shows it.
TEST_F(CheatsTest, TheAccessCodeNeverReachesTheLog)
{
	char const kCode[] = "m3xq9tz";
	xmltest::TTempResources resources;
	resources.Put("assets/settings.xml",
		std::string("<settings><cheataccesscode>") + kCode + "</cheataccesscode></settings>");
	std::vector<std::string> lines;
	SetDbgSink([&](char const* line) { lines.emplace_back(line); });
	ASSERT_TRUE(LoadSettingsFile("::assets/settings.xml"));
	Type("m3xq9t");
	Type("pyrnelk");
	Type(kCode);
	Type("`");
	TypeWithW('2');
	Type(std::string("x") + kCode);
	SetDbgSink(nullptr);

	EXPECT_EQ(lines, (std::vector<std::string>{"Cheat keys on", "Console open", "Cheat keys off"}));
	for (std::string const& line : lines)
		EXPECT_EQ(line.find(kCode), std::string::npos) << line;
}

TEST(CheatAccessCodeSetting, WindowScriptsCannotReadIt)
{
	TPlatform::SetConfig(kCheatAccessCode, "m3xq9tz");
	TPlatform::SetConfig("gamename", "orvane");
	{
		TWindowScript script(nullptr);
		for (char const* key : {"cheataccesscode", "CheatAccessCode", "CHEATACCESSCODE"}) {
			SCOPED_TRACE(key);
			script.DoLuaString(str("return GetConfig('") + key + "', 'hidden')", -1, 1);
			EXPECT_EQ(script.PopString(), str("hidden"));
		}
		script.DoLuaString("return GetConfig('gamename', 'hidden')", -1, 1);
		EXPECT_EQ(script.PopString(), str("orvane")) << "other keys stay readable";
	}
	TConfig::mConfigMap.erase(str(kCheatAccessCode));
	TConfig::mConfigMap.erase(str("gamename"));
}

} // namespace
