// The script manager: its variables and their saved form, the phases of registration seen
// by the start-up files, member bindings, threads and the console.
#include "story_testutil.h"

#include "game/characters/watchmanager.h"
#include "game/levels/togglevisels.h"
#include "game/objects/particleengine.h"
#include "game/characters/camera.h"
#include "game/story/colourfader.h"
#include "game/story/activescripts.h"
#include "game/story/heartmakermanager.h"
#include "game/story/randomencounters.h"
#include "game/story/scriptbindingtable.h"
#include "game/story/scriptthread.h"
#include "support/logexpect.h"
#include "toolkit/widgets/consoleprompt.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/xmlelement.h"
#include "xml/xmlnode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale.h>
#include <unistd.h>
#include <map>
#include <set>
#include "support/sourcedir.h"

namespace {

namespace fs = std::filesystem;

// ---- variables ----

TEST_F(StoryScriptTest, SetIntRoundsHalfUpAndSaturates)
{
	struct Case {
		char const* value;
		int stored;
	} const cases[] = {
		{"2.5", 3},
		{"-2.5", -2},
		{"2.4999", 2},
		{"0/0", 0},
		{"1e12", INT_MAX},
		{"-1e12", INT_MIN},
		{"1/0", INT_MAX},
		{"-1/0", INT_MIN},
		{"'7.5'", 8},
		{"nil", 0},
		{"{}", 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.value);
		Run(std::string("setInt('n', ") + c.value + ")");
		EXPECT_EQ(SM()->getLuaIntVariable("n"), c.stored);
	}
	// Whole numbers come back as integers: written as "3", never "3.0".
	Run("setInt('n', 2.5) got = tostring(getInt('n')) kind = math.type(getInt('n'))");
	EXPECT_EQ(G("got"), "3");
	EXPECT_EQ(G("kind"), "integer");
}

TEST_F(StoryScriptTest, VariablesOfEachKindKeepTheirOwnNamesAndReadZeroWhenAbsent)
{
	Run("b, i, f, s, e = getBoolean('x'), getInt('x'), getFloat('x'), getStringVar('x'), "
	    "getBooleanExists('x')");
	EXPECT_EQ(G("b") + "|" + G("i") + "|" + G("f") + "|" + G("s") + "|" + G("e"),
		"false|0|0|" + std::string() + "|false");
	// Reading created nothing.
	EXPECT_FALSE(SM()->getLuaBooleanVariableExists("x"));
	EXPECT_FALSE(SM()->getLuaIntVariableExists("x"));
	EXPECT_FALSE(SM()->getLuaFloatVariableExists("x"));

	Run("setBoolean('x', 1) setInt('x', 4) setFloat('x', 0.1) setStringVar('x', 'four')");
	Run("setBoolean('nothing', nil) setBoolean('zero', 0)");
	EXPECT_TRUE(SM()->getLuaBooleanVariable("x"));
	EXPECT_EQ(SM()->getLuaIntVariable("x"), 4);
	EXPECT_EQ(SM()->getLuaFloatVariable("x"), 0.1f);
	EXPECT_STREQ(SM()->getLuaStringVariable("x").c_str(), "four");
	EXPECT_TRUE(SM()->getLuaBooleanVariableExists("nothing"));
	EXPECT_FALSE(SM()->getLuaBooleanVariable("nothing"));
	EXPECT_TRUE(SM()->getLuaBooleanVariable("zero")) << "0 is true in Lua";
	// The float is narrowed to 32 bits and handed back as such.
	Run("back = getFloat('x') == 0.1");
	EXPECT_EQ(G("back"), "false");

	// Numbers stored as strings are written as Lua writes them.
	Run("setStringVar('a', 3.0) setStringVar('b', 0.1) setStringVar('c', 2^53) "
	    "setStringVar('d', nil)");
	EXPECT_STREQ(SM()->getLuaStringVariable("a").c_str(), "3");
	EXPECT_STREQ(SM()->getLuaStringVariable("b").c_str(), "0.1");
	EXPECT_STREQ(SM()->getLuaStringVariable("c").c_str(), "9.007199254741e+15");
	EXPECT_STREQ(SM()->getLuaStringVariable("d").c_str(), "");

	SM()->setLuaBooleanVariable("stillneedbuytutorial", false);
	SM()->setLuaBooleanVariableIfNotExists("stillneedbuytutorial", true);
	SM()->setLuaBooleanVariableIfNotExists("fresh", true);
	SM()->setLuaIntVariable("lapsehits", 5);
	SM()->setLuaIntVariableIfNotExists("lapsehits", 0);
	EXPECT_FALSE(SM()->getLuaBooleanVariable("stillneedbuytutorial"));
	EXPECT_TRUE(SM()->getLuaBooleanVariable("fresh"));
	EXPECT_EQ(SM()->getLuaIntVariable("lapsehits"), 5);
}

// ---- saved variables ----

fs::path const kGolden = fs::path(QM_SOURCE_DIR) / "tests/data/story/savevars.xml";

std::string ReadText(fs::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Written(ScriptManager const& manager)
{
	OvGUI::XmlElement root("progress");
	manager.writeSaveVarsXML(root);
	return root.getNode()->AsString().c_str();
}

void SetGoldenVariables(ScriptManager* sm)
{
	// Set out of order: the file lists each kind by name.
	sm->setLuaBooleanVariable("stillneedbuytutorial", true);
	sm->setLuaBooleanVariable("gunsAvailable", false);
	sm->setLuaIntVariable("lapsehits", -3);
	sm->setLuaIntVariable("Zcount", 2147483647);
	sm->setLuaFloatVariable("notfollowtime", 0.1f);
	sm->setLuaFloatVariable("gold", 1234.5f);
	sm->setLuaStringVariable("lastHorseOffered", "Bayard <the \"grey\"> & co");
	sm->setLuaStringVariable("empty", "");
}

// Parses text into a tree whose first element the test reads from.
struct Parsed {
	explicit Parsed(std::string const& text) { node.ParseString(text.data(), uint32_t(text.size())); }
	OvGUI::XmlElement Root()
	{
		node.ResetChildren();
		str name;
		TXmlNode* first = nullptr;
		return OvGUI::XmlElement(node.GetNextChild(&name, &first) ? first : nullptr);
	}
	TXmlNode node;
};

// What the scripts hand the game to keep is saved with the progress, so it is bounded: each
// variable counts its name, a string its text, and a fixed share. A set past the bound is
// refused, the variable keeping its value, with one line for the session; a smaller value in
// place of a larger one is always taken. A save file read in counts the same.
TEST_F(StoryScriptTest, WhatTheScriptsKeepIsBoundedAndARefusalIsOneLine)
{
	uint64_t const share = ScriptManager::kKeptVariableBytes;
	// Room for "a" with 100 bytes and "b" with 50, and not a byte more.
	uint64_t const limit = 2 * share + (1 + 100) + (1 + 50);
	SM()->setKeptBytesLimit(limit);
	Run("setStringVar('a', string.rep('x', 100)) setStringVar('b', string.rep('y', 50))");
	EXPECT_EQ(SM()->getKeptBytes(), limit);
	struct Case {
		char const* script;
		int lines;          // refusal lines it gives
		char const* name;   // the variable to look at, and what it holds after
		char const* holds;
	} const cases[] = {
		{"setStringVar('b', string.rep('y', 51))", 1, "b", "50y"},
		{"setInt('c', 1)", 0, "c", nullptr},
		{"setBoolean('c', true) setFloat('c', 1)", 0, "c", nullptr},
		{"setStringVar('a', 'short')", 0, "a", "short"},
		{"setInt('c', 7)", 0, "c", "7"},
		// 30 bytes are left: 31 more are too many, and told no more this session.
		{"setStringVar('b', string.rep('y', 81))", 0, "b", "50y"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.script);
		{
			TExpectLogErrors refused("ScriptManager: setStringVar(\"b\") refused: what the "
									 "scripts keep would pass",
				c.lines);
			Run(c.script);
		}
		EXPECT_LE(SM()->getKeptBytes(), limit);
		std::string const name = c.name;
		if (name == "c") {
			EXPECT_EQ(SM()->getLuaIntVariableExists("c"), c.holds != nullptr);
			EXPECT_FALSE(SM()->getLuaBooleanVariableExists("c"));
			EXPECT_FALSE(SM()->getLuaFloatVariableExists("c"));
			if (c.holds)
				EXPECT_EQ(SM()->getLuaIntVariable("c"), std::atoi(c.holds));
		} else {
			std::string const expected = std::string(c.holds) == "50y" ? std::string(50, 'y') :
				std::string(c.holds);
			EXPECT_EQ(SM()->getLuaStringVariable(name.c_str()).c_str(), expected);
		}
	}

	// A save file's variables count the same: one past the bound is skipped and told.
	ScriptManager::deleteInstance();
	SM()->setKeptBytesLimit(limit);
	Parsed file("<progress><strings><string name=\"a\" value=\"" + std::string(100, 'x') +
		"\"/><string name=\"big\" value=\"" + std::string(200, 'z') +
		"\"/><string name=\"b\" value=\"" + std::string(50, 'y') + "\"/></strings></progress>");
	OvGUI::XmlElement root = file.Root();
	{
		TExpectLogErrors skipped("the variable big passes the " + std::to_string(limit) +
			" bytes the scripts may keep; skipped", 1);
		SM()->readSaveVarsXML(root);
	}
	EXPECT_EQ(SM()->getLuaStringVariable("a").length(), 100u);
	EXPECT_EQ(SM()->getLuaStringVariable("b").length(), 50u);
	EXPECT_EQ(SM()->getLuaStringVariable("big").length(), 0u);
}

// A value that a save would not give back as it was is refused at its setter, the variable
// keeping its value, with one line for the session: a float that is no finite number (its text
// reads back as no number at all) and a text with a zero byte (it comes back cut short there).
// What the scripts keep is then saved and read back as it was, without a word about the file.
TEST_F(StoryScriptTest, AValueASaveWouldNotGiveBackIsRefusedAtItsSetterInOneLine)
{
	Run("setFloat('f', 2.5) setStringVar('s', 'kept')");
	struct Case {
		char const* script;
		char const* line; // the refusal's line; null when it was told already this session
	} const cases[] = {
		{"setFloat('f', 0/0)", "ScriptManager: setFloat(\"f\") refused: the value is no finite "
			"number; the variable keeps its value (told once a session)"},
		{"setFloat('f', 1/0)", nullptr},
		{"setFloat('f', -1/0)", nullptr},
		{"setFloat('new', 1e39)", nullptr}, // beyond what a float holds
		{"setStringVar('s', 'cut\\0short')", "ScriptManager: setStringVar(\"s\") refused: the "
			"text holds a zero byte; the variable keeps its value (told once a session)"},
		{"setStringVar('new', '\\0')", nullptr},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.script);
		mDbg.clear();
		Run(c.script);
		EXPECT_EQ(mDbg, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
	}
	// The game's own setter holds to the same.
	SM()->setLuaFloatVariable("f", std::nanf(""));
	SM()->setLuaFloatVariable("f", -HUGE_VALF);
	EXPECT_EQ(SM()->getLuaFloatVariable("f"), 2.5f);
	EXPECT_STREQ(SM()->getLuaStringVariable("s").c_str(), "kept");
	EXPECT_FALSE(SM()->getLuaFloatVariableExists("new"));

	// A fresh session reads the saved variables back as they were, without a line.
	std::string const written = Written(*SM());
	EXPECT_EQ(written.find("\"new\""), std::string::npos) << written;
	ScriptManager::deleteInstance();
	SM();
	mDbg.clear();
	Parsed parsed(written);
	OvGUI::XmlElement root = parsed.Root();
	SM()->readSaveVarsXML(root);
	EXPECT_EQ(mDbg, std::vector<std::string>{});
	EXPECT_EQ(Written(*SM()), written);
	EXPECT_EQ(SM()->getLuaFloatVariable("f"), 2.5f);
	// The new session tells a refusal again.
	Run("setFloat('f', 0/0)");
	EXPECT_EQ(mDbg.size(), 1u);
}

TEST_F(StoryScriptTest, SavedVariablesWriteTheGoldenFileAndReadItBack)
{
	SetGoldenVariables(SM());
	std::string golden = ReadText(kGolden);
	ASSERT_FALSE(golden.empty()) << kGolden;
	EXPECT_EQ(Written(*SM()), golden);

	// A fresh session reads the file back to the same variables.
	ScriptManager::deleteInstance();
	Parsed parsed(golden);
	OvGUI::XmlElement root = parsed.Root();
	ASSERT_TRUE(root.isValid());
	SM()->readSaveVarsXML(root);
	EXPECT_EQ(Written(*SM()), golden);
	EXPECT_EQ(SM()->getLuaFloatVariable("notfollowtime"), 0.1f);
	EXPECT_STREQ(SM()->getLuaStringVariable("lastHorseOffered").c_str(), "Bayard <the \"grey\"> & co");
	// Reading the same file again changes nothing.
	SM()->readSaveVarsXML(root);
	EXPECT_EQ(Written(*SM()), golden);
}

TEST_F(StoryScriptTest, ReadingSavedVariablesMergesIntoWhatIsThere)
{
	SM()->setLuaBooleanVariable("kept", true);
	SM()->setLuaBooleanVariable("replaced", true);
	SM()->setLuaFloatVariable("untouched", 2.5f);
	SM()->setLuaIntVariable("n", 9);
	// No "floats" group; odd element names inside a group count; bad values read as defaults.
	Parsed file(R"(<progress>
  <booleans><boolean name="replaced" value="false"/><other name="odd" value="true"/>
    <boolean name="yes" value="TRUE"/></booleans>
  <ints><int name="n" value="12"/><int name="bad" value="x"/><int name="novalue"/></ints>
  <strings><string value="no name"/></strings>
  <ints><int name="second" value="1"/></ints>
</progress>)");
	OvGUI::XmlElement root = file.Root();
	ASSERT_TRUE(root.isValid());
	{
		// A value that is no number is told, with the value used.
		TExpectLogErrors told("int bad: value \"x\" is not a number; 0 used", 1);
		SM()->readSaveVarsXML(root);
	}

	EXPECT_TRUE(SM()->getLuaBooleanVariable("kept"));
	EXPECT_FALSE(SM()->getLuaBooleanVariable("replaced"));
	EXPECT_TRUE(SM()->getLuaBooleanVariable("odd"));
	EXPECT_TRUE(SM()->getLuaBooleanVariableExists("yes"));
	EXPECT_FALSE(SM()->getLuaBooleanVariable("yes"));
	EXPECT_EQ(SM()->getLuaFloatVariable("untouched"), 2.5f);
	EXPECT_EQ(SM()->getLuaIntVariable("n"), 12);
	EXPECT_TRUE(SM()->getLuaIntVariableExists("bad"));
	EXPECT_EQ(SM()->getLuaIntVariable("bad"), 0);
	EXPECT_TRUE(SM()->getLuaIntVariableExists("novalue"));
	EXPECT_STREQ(SM()->getLuaStringVariable("").c_str(), "no name");
	EXPECT_FALSE(SM()->getLuaIntVariableExists("second")) << "only the first group of a kind";

	// An invalid element is left alone either way.
	OvGUI::XmlElement none(static_cast<TXmlNode*>(nullptr));
	SM()->readSaveVarsXML(none);
	SM()->writeSaveVarsXML(none);
	EXPECT_EQ(SM()->getLuaIntVariable("n"), 12);

	// Every group is written even when it is empty.
	ScriptManager::deleteInstance();
	EXPECT_EQ(Written(*SM()), "<progress>\n    <booleans>\n    </booleans>\n    <ints>\n    </ints>\n"
	                          "    <floats>\n    </floats>\n    <strings>\n    </strings>\n</progress>\n");
}

// A locale whose decimal point is a comma, made for the test with localedef (LOCPATH points
// glibc at it); empty when it cannot be made.
std::string MakeCommaLocale(fs::path const& folder)
{
	fs::create_directories(folder);
	std::ofstream(folder / "comma.src") << "LC_NUMERIC\ndecimal_point \"<U002C>\"\n"
	                                      "thousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n";
	std::string command = "localedef -c -f ANSI_X3.4-1968 -i '" + (folder / "comma.src").string() +
		"' '" + (folder / "comma").string() + "' >/dev/null 2>&1";
	// localedef warns (and answers 1) about the categories the file leaves out.
	if (std::system(command.c_str()) == -1 || !fs::exists(folder / "comma" / "LC_NUMERIC"))
		return std::string();
	setenv("LOCPATH", folder.c_str(), 1);
	return "comma";
}

TEST_F(StoryScriptTest, SavedFloatsUseAFullStopWhateverTheLocale)
{
	fs::path folder = fs::temp_directory_path() / ("story-locale-" + std::to_string(getpid()));
	std::string name = MakeCommaLocale(folder);
	if (name.empty()) {
		fs::remove_all(folder);
		GTEST_SKIP() << "localedef cannot make a test locale here";
	}
	std::string old = setlocale(LC_NUMERIC, nullptr);
	ASSERT_NE(setlocale(LC_NUMERIC, name.c_str()), nullptr);
	char probe[16];
	snprintf(probe, sizeof probe, "%.1f", 0.5);
	EXPECT_STREQ(probe, "0,5") << "the test locale is in force";

	SM()->setLuaFloatVariable("f", 0.1f);
	std::string written = Written(*SM());
	Parsed file("<p><floats><float name=\"g\" value=\"2.750000\"/></floats></p>");
	OvGUI::XmlElement root = file.Root();
	SM()->readSaveVarsXML(root);
	float read = SM()->getLuaFloatVariable("g");

	setlocale(LC_NUMERIC, old.c_str());
	unsetenv("LOCPATH");
	fs::remove_all(folder);
	EXPECT_NE(written.find("value=\"0.100000\""), std::string::npos) << written;
	EXPECT_EQ(read, 2.75f);
}

// ---- start-up ----

// Each start-up file notes its name and which names exist while it runs.
std::string ProbeFile(char const* file)
{
	return std::string("gRun = (gRun or '') .. '") + file + " ' "
		"gSeen = gSeen or {} "
		"for _, name in ipairs({'randomInt', 'DASSERT', 'getDeltaT', 'getString', "
		"'setReplaySaving', 'getScreenWidth', 'hasActiveTutorialDialogue', 'getInt', "
		"'setStringVar', 'cout', 'activateScript'}) do "
		"  gSeen[name] = (gSeen[name] or '') .. (type(_G[name]) == 'function' and 'f' or '-') "
		"end ";
}

TEST_F(StoryScriptTest, StartupFilesRunInOrderWithTheConstructorsNamesOnly)
{
	for (char const* file : ScriptManager::kStartupFiles)
		AddStartupFile(file, ProbeFile(file));
	SM();
	EXPECT_EQ(G("gRun"), "utilities.lua missions.lua sidemissions.lua characters.lua "
	                     "minigames.lua clickobjects.lua randomencounters.lua tutorials.lua ");
	std::map<std::string, std::string> seen;
	lua_State* L = State();
	lua_getglobal(L, "gSeen");
	for (lua_pushnil(L); lua_next(L, -2); lua_pop(L, 1))
		seen[lua_tostring(L, -2)] = lua_tostring(L, -1);
	lua_pop(L, 1);
	for (char const* name : {"randomInt", "DASSERT", "getDeltaT", "getString", "setReplaySaving",
		     "getScreenWidth", "hasActiveTutorialDialogue", "getInt", "setStringVar"})
		EXPECT_EQ(seen[name], "ffffffff") << name;
	// No toolkit manager, so no console; the session's managers come later.
	EXPECT_EQ(seen["cout"], "--------");
	EXPECT_EQ(seen["activateScript"], "--------");

	ActiveScripts scripts;
	SM()->setActiveScripts(&scripts);
	EXPECT_EQ(G("activateScript") != "nil", true);
	Run("t = type(activateScript)");
	EXPECT_EQ(G("t"), "function");
}

TEST_F(StoryScriptTest, AStartupFileCanUseTheFreeFunctionsAndAFailingOneStopsOnlyItself)
{
	AddStartupFile("utilities.lua",
		"grouped = intToCommaString(1234567) low = randomInt(3, 6) kind = math.type(low) "
		"same = randomInt(4, 4)");
	AddStartupFile("missions.lua", "before = true activateMission('one') after = true");
	AddStartupFile("sidemissions.lua", "x = = 1");
	AddStartupFile("characters.lua", "later = true");
	{
		TExpectLogErrors callFailed("attempt to call a nil value (global 'activateMission')");
		TExpectLogErrors compileFailed("sidemissions.lua:1:");
		TExpectLogErrors runFailed("Failed to run script scripts/missions.lua");
		SM();
	}
	EXPECT_NE(G("grouped").find("234"), std::string::npos);
	EXPECT_NE(G("grouped"), "1234567") << "grouped with the separator";
	int low = std::atoi(G("low").c_str());
	EXPECT_TRUE(low >= 3 && low <= 5) << low;
	EXPECT_EQ(G("kind"), "integer");
	EXPECT_EQ(G("same"), "4") << "equal bounds answer the low one";
	EXPECT_EQ(G("before") + G("after") + G("later"), "truenil" "true");
}

TEST_F(StoryScriptTest, RegistrationFollowsTheBindingTable)
{
	ActiveScripts scripts;
	OvGUI::ConsolePrompt console;
	ToggleVisElsManager groups;
	Camera camera(nullptr);
	ColourFader fader;
	ParticleEngine particles(nullptr, 1);
	SM()->setConsolePrompt(&console);
	SM()->setParticleEngine(&particles);
	SM()->setCamera(&camera);
	RandomEncounters encounters(nullptr);
	HeartMakerManager hearts(nullptr);
	SM()->setToggleVisElsManager(&groups);
	SM()->setRandomEncounters(&encounters);
	SM()->setActiveScripts(&scripts);
	WatchManager watches(nullptr);
	SM()->setWatchManager(&watches);
	SM()->setHeartMakerManager(&hearts);
	SM()->setColourFader(&fader);
	// Group of each name in the table (a name in two groups would be ambiguous: none is).
	std::map<std::string, size_t> groupOf;
	size_t count = 0;
	for (size_t g = 0; g < ScriptBindingTable::kGroups.size(); ++g) {
		for (char const* name : ScriptBindingTable::kGroups[g].names) {
			auto [it, added] = groupOf.emplace(name, g);
			EXPECT_TRUE(added || it->second == g) << name;
			++count;
		}
	}
	EXPECT_EQ(count, 433u);
	EXPECT_EQ(groupOf.size(), 432u);
	size_t last = 0;
	for (str const& name : SM()->getRegisteredNames()) {
		SCOPED_TRACE(name.c_str());
		auto it = groupOf.find(name.c_str());
		ASSERT_NE(it, groupOf.end()) << "registered but not in the table";
		EXPECT_GE(it->second, last) << "out of the table's group order";
		last = it->second;
		lua_getglobal(State(), name.c_str());
		EXPECT_TRUE(lua_isfunction(State(), -1));
		lua_pop(State(), 1);
	}
	// The session ends before the console and the active scripts go.
	ScriptManager::deleteInstance();
	OvGUI::ImageMaps::deleteInstance();
}

TEST_F(StoryScriptTest, TheParticleEffectsSpawnIntoTheSessionsEngine)
{
	ParticleEngine particles(nullptr, 300);
	SM()->setParticleEngine(&particles);
	EXPECT_EQ(SM()->getParticleEngine(), &particles);
	Run("createCannonParticles(100, 50, true)");
	ASSERT_EQ(particles.getActiveCount(), 53);
	EXPECT_EQ(particles.getActive().front()->pos, OvGUI::Vector2d(104, 37)) << "flipped";
	Run("createInventorExplosionParticles(-20, 10)");
	EXPECT_EQ(particles.getActiveCount(), 143);
	// The pool runs dry part-way through.
	Run("createBuilding1ExplosionParticles(0, 0)");
	EXPECT_EQ(particles.getActiveCount(), 300);
	ScriptManager::deleteInstance();
	OvGUI::ImageMaps::deleteInstance();
}

// ---- bindings ----

// An object with members in the binding shape.
struct Counter {
	int value = 0;
	int luaAdd(lua_State* L)
	{
		value += ScriptManager::luaRoundToInt(L, 1);
		lua_pushinteger(L, value);
		lua_pushstring(L, "added");
		return 2;
	}
};

TEST_F(StoryScriptTest, MemberBindingsCallTheirOwnObjectAndReturnWhatItPushed)
{
	Counter one;
	Counter two;
	SM()->registerMember("addOne", &one, &Counter::luaAdd);
	SM()->registerMember("addTwo", &two, &Counter::luaAdd);
	Run("a, b = addOne(2.5) c = addTwo(10) d = addOne() e = select('#', addTwo(1))");
	EXPECT_EQ(one.value, 3);
	EXPECT_EQ(two.value, 11);
	EXPECT_EQ(G("a") + G("b") + G("c") + G("d") + G("e"), "3added1032");
	// A later registration of the same name replaces the first.
	SM()->registerMember("addOne", &two, &Counter::luaAdd);
	Run("addOne(1)");
	EXPECT_EQ(two.value, 12);
}

// ---- threads ----

// A visibility-group member that shows what it was last set to.
struct ShownMember : ToggleVisEl {
	explicit ShownMember(int* shown) : shown(shown) {}
	void setVisible(bool v) override { *shown = v ? 1 : 0; }
	double getExtentX1() override { return 0; }
	double getExtentX2() override { return 0; }
	double getExtentY1() override { return 0; }
	double getExtentY2() override { return 0; }
	int* shown;
};

TEST_F(StoryScriptTest, VisibilityGroupsAreShownByNameAndAnyValueButNilOrFalseShows)
{
	ToggleVisElsManager groups;
	int shown = -1;
	groups.getToggleVisEls("gate")->addToggleVisEl(new ShownMember(&shown), nullptr);
	SM()->setToggleVisElsManager(&groups);
	Run("unknown = pcall(setToggleVisElsVisible, 'nothing', true)"
		" bare = pcall(setToggleVisElsVisible)");
	EXPECT_EQ(G("unknown") + G("bare"), "truetrue");
	EXPECT_EQ(shown, -1);
	struct Step {
		char const* call;
		int shown;
	} const steps[] = {
		{"setToggleVisElsVisible('gate', 0)", 1},
		{"setToggleVisElsVisible('gate')", 0},
		{"setToggleVisElsVisible('gate', 'no')", 1},
		{"setToggleVisElsVisible('gate', false)", 0},
		{"setToggleVisElsVisible('gate', {})", 1},
		{"setToggleVisElsVisible('gate', nil)", 0},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.call);
		Run(s.call);
		EXPECT_EQ(shown, s.shown);
	}
	ScriptManager::deleteInstance();
}

TEST_F(StoryScriptTest, StartingAMissingFunctionLogsTheResumeError)
{
	ScriptThread thread;
	{
		TExpectLogErrors failed(
			"lua_resume ERROR: execute_nosuchmission: attempt to call a nil value", 1);
		thread.start("execute_nosuchmission");
	}
	EXPECT_FALSE(thread.isRunning());
	Run("function twice(n, s) seen = n .. s coroutine.yield() seen = seen .. '!' end");
	thread.start("twice", 7, "x");
	EXPECT_TRUE(thread.isRunning());
	thread.resume();
	EXPECT_FALSE(thread.isRunning());
	EXPECT_EQ(G("seen"), "7x!");
}

ScriptThread* gReleased = nullptr;
bool gAliveInside = false;

TEST_F(StoryScriptTest, AThreadLetGoDuringItsOwnResumeGoesAfterIt)
{
	auto thread = std::make_unique<ScriptThread>();
	gReleased = thread.get();
	SM()->registerFunction("letMeGo", [](lua_State*) {
		gReleased->release();
		gAliveInside = gReleased->getScript() != nullptr;
		return 0;
	});
	Run("function quits() coroutine.yield() letMeGo() after = true coroutine.yield() end");
	thread->start("quits");
	ASSERT_TRUE(thread->isRunning());
	gAliveInside = false;
	thread->resume();
	EXPECT_TRUE(gAliveInside) << "kept while its resume runs";
	EXPECT_EQ(G("after"), "true");
	EXPECT_EQ(thread->getScript(), nullptr) << "deleted once the resume returned";
	EXPECT_FALSE(thread->isRunning());
	thread->resume();
	// Outside a resume the thread goes at once.
	ScriptThread other;
	other.start("quits");
	other.release();
	EXPECT_EQ(other.getScript(), nullptr);
	gReleased = nullptr;
}

// ---- sessions and the console ----

TEST_F(StoryScriptTest, ANewSessionStartsAFreshStateAndRunsTheStartupFilesAgain)
{
	AddStartupFile("utilities.lua", "runs = (runs or 0) + 1");
	Run("left = 'old'");
	SM()->setLuaIntVariable("kept", 1);
	EXPECT_EQ(G("runs"), "1");
	ScriptManager::deleteInstance();
	EXPECT_EQ(G("left"), "nil");
	EXPECT_EQ(G("runs"), "1");
	EXPECT_FALSE(SM()->getLuaIntVariableExists("kept")) << "variables come back only from a save";
}

TEST_F(StoryScriptTest, TheConsoleRunsOnTheManagersThreadsUntilTheManagerGoes)
{
	OvGUI::ConsolePrompt console;
	SM()->setConsolePrompt(&console);
	Run("setInt('x', 41.6)");
	console.processCommand("cout(getInt('x'))");
	console.processCommand("cout(getFloat('none') + 0.5)");
	ASSERT_EQ(console.getLog().size(), 2u);
	EXPECT_STREQ(console.getLog().front().c_str(), "42");
	EXPECT_STREQ(console.getLog().back().c_str(), "0.5");
	EXPECT_NE(console.getScript(), nullptr);

	ScriptManager::deleteInstance();
	EXPECT_EQ(console.getScript(), nullptr);
	// No manager: the line is refused, not run on a state that is gone.
	console.processCommand("cout(1)");
	EXPECT_EQ(console.getScript(), nullptr);
	EXPECT_EQ(console.getLog().size(), 2u);
}

} // namespace
