// The data manifest (data-src/manifest.txt): every name in it is in the demo data, read
// through the loaders the program uses, and every name the sources ask for literally is in
// it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "files/file.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/screens/options.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "qmlib/files/file_testutil.h"
#include "toolkit/pathnames.h"
#include "toolkit/random.h"
#include "toolkit/savereplay.h"
#include "toolkit/stringtable.h"
#include "toolkit/timer.h"
#include "toolkit/utils.h"
#include "toolkit/xmldocument.h"

#include <lua.hpp>

namespace {

namespace fs = std::filesystem;

fs::path const kSourceRoot = QM_SOURCE_DIR;

std::string ReadText(fs::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sections of the manifest, kind to names in file order; a line that breaks the layout
// fails the test that reads it.
std::map<std::string, std::vector<std::string>> ReadManifest()
{
	std::map<std::string, std::vector<std::string>> sections;
	std::ifstream in(kSourceRoot / "data-src/manifest.txt");
	EXPECT_TRUE(in) << "data-src/manifest.txt is missing";
	std::string line;
	std::string kind;
	for (int number = 1; std::getline(in, line); ++number) {
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		if (line.empty() || line[0] == '#')
			continue;
		if (line.front() == '[' && line.back() == ']') {
			kind = line.substr(1, line.size() - 2);
			EXPECT_EQ(sections.count(kind), 0u) << "line " << number << ": [" << kind << "] again";
			sections[kind];
			continue;
		}
		EXPECT_FALSE(kind.empty()) << "line " << number << ": a name before the first section";
		EXPECT_EQ(line.find_first_of(" \t"), std::string::npos)
			<< "line " << number << ": a name holds a blank: '" << line << "'";
		sections[kind].push_back(line);
	}
	return sections;
}

// The demo data as the program finds it: data/ is the resources folder, scanned; the toolkit
// reads its string table from there.
class DemoDataTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		mOldCwd = fs::current_path();
		fs::current_path(kSourceRoot / "data");
		filetest::ResetFileLayer();
		TFile::ScanForResources();
		OvGUI::StringTable::deleteInstance();
		Options::deleteInstance();
	}

	void TearDown() override
	{
		// The script manager and the singletons it binds.
		ScriptManager::deleteInstance();
		TutorialManager::deleteInstance();
		PriorityMusicPlayer::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::Random::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		Options::deleteInstance();
		filetest::ResetFileLayer();
		fs::current_path(mOldCwd);
	}

	fs::path mOldCwd;
};

TEST_F(DemoDataTest, EveryNameOfTheManifestIsInTheData)
{
	auto const manifest = ReadManifest();
	ASSERT_GT(manifest.count("strings"), 0u);
	EXPECT_FALSE(manifest.at("strings").empty());
	for (auto const& [kind, names] : manifest) {
		if (kind == "strings") {
			OvGUI::StringTable* table = OvGUI::StringTable::instance();
			for (std::string const& key : names)
				EXPECT_TRUE(table->stringExists(key.c_str())) << "string key " << key;
		} else if (kind == "scripts") {
			str folder = OvGUI::Pathnames::instance()->getScripts();
			for (std::string const& file : names)
				EXPECT_TRUE(TFile::Exists(folder + file.c_str())) << "script file " << file;
		} else if (kind == "luafunctions") {
			// The start-up scripts as a session runs them (any error they log fails the test).
			lua_State* L = ScriptManager::instance()->getState();
			for (std::string const& name : names) {
				lua_getglobal(L, name.c_str());
				EXPECT_TRUE(lua_isfunction(L, -1)) << "Lua function " << name;
				lua_pop(L, 1);
			}
		} else if (kind == "assetfiles") {
			str folder = OvGUI::Pathnames::instance()->getEditableAssets();
			for (std::string const& file : names) {
				str path = folder + file.c_str();
				OvGUI::XmlDocument doc(path, false);
				EXPECT_TRUE(doc.isLoadOkay()) << "definition file " << file;
			}
		} else if (kind == "characters") {
			CharacterManager characters(nullptr);
			characters.readXML();
			for (std::string const& name : names)
				EXPECT_NE(characters.getCharacter(name.c_str()), nullptr) << "character " << name;
			ASSERT_FALSE(names.empty());
			CharacterElement* player = characters.getPlayerCharacter();
			ASSERT_NE(player, nullptr) << "characters.xml names no player";
			EXPECT_STREQ(player->getName().c_str(), names.front().c_str());
		} else {
			ADD_FAILURE() << "the manifest has a section [" << kind << "] that nothing checks";
		}
	}
}

// What used to show "#####": the window title, grouped numbers, amounts of money, the
// shared buttons' texts.
TEST_F(DemoDataTest, TheTextsTheCodeAsksForReadAsMeant)
{
	// The window title is the game's name as the README's heading gives it.
	std::string readme = ReadText(kSourceRoot / "README.md");
	std::smatch heading;
	ASSERT_TRUE(std::regex_search(readme, heading, std::regex("(^|\n)# ([^\n]+)\n")));
	EXPECT_STREQ(Options::instance()->getWindowTitle().c_str(), heading[2].str().c_str());

	EXPECT_STREQ(OvGUI::intToCommaString(1234567).c_str(), "1,234,567");
	EXPECT_STREQ(OvGUI::intToCommaString(-999).c_str(), "-999");
	EXPECT_STREQ(OvGUI::intToFrancs(1).c_str(), "1 franc");
	EXPECT_STREQ(OvGUI::intToFrancs(1250).c_str(), "1,250 francs");
	OvGUI::StringTable* table = OvGUI::StringTable::instance();
	EXPECT_STREQ(table->getString("ok").c_str(), "OK");
	for (char const* key : {"playtutorial", "skiptutorial"}) {
		std::string text = table->getString(key).c_str();
		EXPECT_FALSE(text.empty()) << key;
		EXPECT_EQ(text.find("#####"), std::string::npos) << key;
	}
}

// The string keys that the sources pass literally to a string-table lookup: the toolkit's
// getString/stringExists (C++ and the Lua globals of the same names), the window script's
// _GetString, and GetString called on a framework table. Each call site is
// "name(\"key\"": a key built at run time is the data's business, not the manifest's.
std::map<std::string, std::string> LiteralStringKeys()
{
	std::regex const cpp(R"re((?:\bgetString|\bstringExists|(?:[Tt]able|[Ss]trings)\s*(?:->|\.)\s*GetString)\s*\(\s*"([^"\\]*)")re");
	std::regex const lua(R"re(\b_?(?:getString|GetString)\s*\(\s*["']([^"'\\]*)["'])re");
	std::map<std::string, std::string> keys; // key -> first file that asks for it
	for (char const* folder : {"qmlib/src", "toolkit", "game", "data-src", "data"}) {
		for (auto const& entry : fs::recursive_directory_iterator(kSourceRoot / folder)) {
			if (!entry.is_regular_file())
				continue;
			std::string extension = entry.path().extension().string();
			std::regex const* pattern = nullptr;
			if (extension == ".cpp" || extension == ".h")
				pattern = &cpp;
			else if (extension == ".lua")
				pattern = &lua;
			if (!pattern)
				continue;
			std::string text = ReadText(entry.path());
			for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it)
				keys.emplace((*it)[1].str(), entry.path().lexically_relative(kSourceRoot).string());
		}
	}
	return keys;
}

TEST(ManifestTest, EveryStringKeyTheSourcesAskForIsListed)
{
	auto const manifest = ReadManifest();
	ASSERT_GT(manifest.count("strings"), 0u);
	std::set<std::string> const listed(manifest.at("strings").begin(), manifest.at("strings").end());
	auto const used = LiteralStringKeys();
	// The scan sees the call sites it is meant to see.
	EXPECT_EQ(used.count("windowtitle"), 1u);
	EXPECT_EQ(used.count("digitgroupseparator"), 1u);
	EXPECT_EQ(used.count("ok"), 1u);
	for (auto const& [key, file] : used)
		EXPECT_EQ(listed.count(key), 1u) << "string key \"" << key << "\" (" << file
										 << ") is not in data-src/manifest.txt";
}

// The start-up files the script manager runs are the manifest's, in its order.
TEST(ManifestTest, TheStartupScriptsAreListedInTheOrderTheyRun)
{
	auto const manifest = ReadManifest();
	ASSERT_GT(manifest.count("scripts"), 0u);
	std::vector<std::string> const run(std::begin(ScriptManager::kStartupFiles),
		std::end(ScriptManager::kStartupFiles));
	EXPECT_EQ(manifest.at("scripts"), run);
}

// The Lua functions the game's sources start or call by a literal name: a thread's or the
// active scripts' start anywhere in the game ("start(\"name\"", "activateScript...(\"name\""),
// and a global looked up on the story's state ("lua_getglobal(L, \"name\")" in game/story;
// other folders look up globals of the window scripts' state). Names built at run time from
// content names ("init_" + a character...) come with the content.
TEST(ManifestTest, EveryLuaFunctionTheSourcesCallByNameIsListed)
{
	auto const manifest = ReadManifest();
	ASSERT_GT(manifest.count("luafunctions"), 0u);
	std::set<std::string> const listed(manifest.at("luafunctions").begin(),
		manifest.at("luafunctions").end());
	std::regex const start(R"re((?:\bstart|\bactivateScript\w*)\s*\(\s*"(\w+)")re");
	std::regex const lookup(R"re(\blua_getglobal\s*\(\s*\w+\s*,\s*"(\w+)")re");
	std::map<std::string, std::string> used;
	for (auto const& entry : fs::recursive_directory_iterator(kSourceRoot / "game")) {
		std::string extension = entry.path().extension().string();
		if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
			continue;
		std::string file = entry.path().lexically_relative(kSourceRoot).string();
		std::string text = ReadText(entry.path());
		for (std::regex const* pattern : {&start, &lookup}) {
			if (pattern == &lookup && file.rfind("game/story/", 0) != 0)
				continue;
			for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it)
				used.emplace((*it)[1].str(), file);
		}
	}
	// The patterns see the call shapes they are meant to see.
	std::string const sample = "thread.start(\"oneLineChat\"); "
	                           "activateScriptIntString(\"buyHorseScript\", 1, n); "
	                           "lua_getglobal(L, \"visElUpdateChange\");";
	auto count = [&](std::regex const& pattern) {
		return std::distance(std::sregex_iterator(sample.begin(), sample.end(), pattern),
			std::sregex_iterator());
	};
	EXPECT_EQ(count(start), 2);
	EXPECT_EQ(count(lookup), 1);
	for (auto const& [name, file] : used)
		EXPECT_EQ(listed.count(name), 1u) << "Lua function \"" << name << "\" (" << file
										  << ") is not in data-src/manifest.txt";
}

} // namespace
