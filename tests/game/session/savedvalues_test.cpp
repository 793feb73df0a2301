// What the setters of a session keep is what the files the game writes give back: a value
// that "options.xml", the profiles file, the progress or the statistics could not hold as it
// stands (no number, an infinity, a number out of the file's range, a float with more
// decimals than the save writes) is refused or held at the setter, told in one line, and the end of the session and
// a fresh start give back the value used, without a word about any file.
#include "game/session/session_testutil.h"

#include "game/characters/experiencesystem.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementmanager.h"
#include "game/screens/profiles.h"
#include "base/debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

class SavedValuesTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		game->init(kProfile, "");
		ASSERT_TRUE(game->isInitialized());
	}
	void TearDown() override
	{
		SetDbgSink(nullptr);
		DemoSessionTest::TearDown();
	}

	// The program ends as it does at a quit (the session saves its progress and statistics,
	// then the options and the profiles are written) and starts afresh from its files.
	void EndAndStartAgain()
	{
		game->finish();
		Options::instance()->writeXML();
		Profiles::instance()->writeXML();
		Options::deleteInstance();
		Profiles::deleteInstance();
		Options::instance();
		ASSERT_EQ(Profiles::instance()->getActiveProfile(), str(kProfile));
		game->init(kProfile, "");
	}

	// The lines logged while f runs.
	std::vector<std::string> LinesOf(std::function<void()> const& f)
	{
		std::vector<std::string> lines;
		SetDbgSink([&lines](char const* line) { lines.push_back(line); });
		f();
		SetDbgSink(nullptr);
		return lines;
	}

	static std::string Number(double v)
	{
		char text[64];
		std::snprintf(text, sizeof text, "%.14g", v);
		return text;
	}
	ClickObjectElement* Lever()
	{
		return game->getClickObjectElementManager()->getClickObjectFromName("start_lever");
	}
};

TEST_F(SavedValuesTest, AValueTheFilesCouldNotHoldIsRefusedOrHeldAtItsSetterInOneLine)
{
	std::string const lever = "getClickObjectID('start_lever')";
	struct Row {
		std::string what;
		std::function<void()> set;
		std::function<std::string()> value;
		std::string used;
		std::string line; // a part of the setter's one line; empty: no line
	};
	auto lua = [this](std::string code) { return [this, code] { run(code); }; };
	auto luaValue = [this](std::string expression) {
		return [this, expression] { return eval(expression); };
	};
	auto music = [] { return Number(Options::instance()->getMusicVolume()); };
	auto effects = [] { return Number(Options::instance()->getSoundEffectVolume()); };
	auto experience = [] { return Number(ExperienceSystem::instance()->getPlayerExperience()); };
	auto resetAt = [this] { return Number(Lever()->getResetAtTime()); };
	auto profiles = [] {
		std::string names;
		for (str const& name : Profiles::instance()->getProfiles())
			names += "[" + std::string(name.c_str()) + "]";
		return names;
	};
	Row const rows[] = {
		// "options.xml": the script's music volume, and the effect volume the options
		// window's slider sets.
		{"music: no number", lua("setMusicVolume(0/0)"), music, "0.65",
			"Options: setMusicVolume refused: the volume is no number; it stays 0.65"},
		{"music: past 1", lua("setMusicVolume(1e10)"), music, "1",
			"Options: setMusicVolume: the volume 10000000000 is outside 0 to 1; 1 used"},
		{"music: below 0", lua("setMusicVolume(-1/0)"), music, "0",
			"Options: setMusicVolume: the volume -inf is outside 0 to 1; 0 used"},
		{"the effect volume: no number",
			[] { Options::instance()->setSoundEffectVolume(std::nan("")); }, effects, "0.65",
			"Options: setSoundEffectVolume refused: the volume is no number"},
		// The profiles file: a name such as the name dialog takes.
		{"a profile's name", [] { Profiles::instance()->addProfile(" Anne  2 "); }, profiles,
			"[Player 1][ Anne  2 ]", ""},
		// The progress: the script variables.
		{"setInt: past 32 bits", lua("setInt('n', 2147483647.5)"), luaValue("getInt('n')"),
			"2147483647",
			"ScriptManager: setInt(\"n\"): 2147483647.5 is no whole number from -2147483648 "
			"to 2147483647; 2147483647 used (told once a session)"},
		{"setInt: no number", lua("setInt('n', 0/0)"), luaValue("getInt('n')"), "0",
			"nan is no whole number from -2147483648 to 2147483647; 0 used"},
		{"setInt: an infinity", lua("setInt('n', -1/0)"), luaValue("getInt('n')"),
			"-2147483648", "setInt(\"n\"): -inf is no whole number"},
		{"setInt: the lowest", lua("setInt('n', -2147483648.4)"), luaValue("getInt('n')"),
			"-2147483648", ""},
		{"setFloat: no number", lua("setFloat('f', 2.5) setFloat('f', 0/0)"),
			luaValue("getFloat('f')"), "2.5", "setFloat(\"f\") refused"},
		{"setFloat: seven decimals", lua("setFloat('f', 0.1234567)"),
			luaValue("string.format('%.9f', getFloat('f'))"), "0.123457000", ""},
		{"setFloat: below the decimals", lua("setFloat('f', 1e-7)"), luaValue("getFloat('f')"),
			"0", ""},
		{"setStringVar: control characters", lua("setStringVar('s', 'a\\1\\r\\n\\t\\255b')"),
			luaValue("getStringVar('s') == 'a\\1\\r\\n\\t\\255b'"), "true", ""},
		// The progress: a click object's reset time.
		{"setTimeToReset: an infinity", lua("setTimeToReset(" + lever + ", 1/0)"), resetAt, "0",
			"ClickObjectElementManager: setTimeToReset("},
		{"setTimeToReset: no number", lua("setTimeToReset(" + lever + ", 0/0)"), resetAt, "0",
			"refused: the reset would fall at no finite time"},
		// The statistics: the experience points and the game time.
		{"addExperience: to no finite number", lua("addExperience(1e308) addExperience(1e308)"),
			experience, "1e+308",
			"ExperienceSystem: addExperience(1e+308) refused: the points would be no finite "
			"number; they stay 1e+308 (told once a session)"},
		{"addExperience: no number", lua("addExperience(0/0)"), experience, "1e+308",
			"refused: the points would be no finite number"},
		{"addExperience: an infinity", lua("addExperience(-1/0)"), experience, "1e+308",
			"addExperience(-inf) refused"},
		{"addExperience: below 0", lua("addExperience(-1e308) addExperience(-5)"), experience,
			"0",
			"ExperienceSystem: addExperience(-5): the points cannot go below 0; 0 used (told once "
			"a session)"},
		{"setGameTime: no number", lua("setGameTime(12.5) setGameTime(0/0)"),
			[this] { return Number(game->getGameTime()); }, "12.5", "setGameTime ignored"},
	};
	for (Row const& r : rows) {
		SCOPED_TRACE(r.what);
		ASSERT_NE(Lever(), nullptr);
		std::vector<std::string> const said = LinesOf(r.set);
		if (r.line.empty())
			EXPECT_EQ(said, std::vector<std::string>{});
		else
			EXPECT_TRUE(said.size() == 1 && said[0].find(r.line) != std::string::npos)
				<< testing::PrintToString(said);
		EXPECT_EQ(r.value(), r.used) << "at the setter";
		std::vector<std::string> const read = LinesOf([this] { EndAndStartAgain(); });
		EXPECT_EQ(read, std::vector<std::string>{}) << "the files as the game wrote them";
		EXPECT_EQ(r.value(), r.used) << "after a fresh start";
	}
}

} // namespace
