// The data manifest (data-src/manifest.txt): every name in it is in the demo data, read
// through the loaders the program uses, and every name the sources ask for literally is in
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "files/file.h"
#include "game/economy/itemtypes.h"
#include "game/economy/vehiclemanager.h"
#include "game/levels/elementengine.h"
#include "game/levels/entitydefs.h"
#include "game/levels/level.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/chairtypes.h"
#include "game/objects/clickobjectelementdefs.h"
#include "game/objects/doortypes.h"
#include "game/objects/wavemakermanager.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffect.h"
#include "game/objects/soundeffectloop.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "game/story/mission.h"
#include "game/story/missionmanager.h"
#include "game/story/randomencounters.h"
#include "platform/oggdatasource.h"
#include "sound/sound.h"
#include "sound/sounddatasourcefactory.h"
#include "toolkit/core/eggtimers.h"
#include "game/levels/options.h"
#include "game/session/gamewindow.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "qmlib/files/file_testutil.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmldocument.h"

#include <lua.hpp>
#include "support/sourcedir.h"

namespace {

namespace fs = std::filesystem;

fs::path const kSourceRoot = QM_SOURCE_DIR;

std::string ReadText(fs::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The first group of each match of pattern in text. Only the lines that hold one of words
// (each match holds one) are searched, with the line after (a call may break after its
// parenthesis): std::regex tries the pattern at every character, which over the source tree
// took the better part of a minute in the sanitizer build.
void ForEachMatch(std::string const& text, std::regex const& pattern,
                  std::initializer_list<std::string_view> words,
                  std::function<void(std::string)> const& found)
{
	std::ptrdiff_t reported = -1; // where the last match found starts
	for (size_t line = 0; line < text.size();) {
		size_t const end = std::min(text.find('\n', line), text.size());
		std::string_view const here(text.data() + line, end - line);
		if (std::any_of(words.begin(), words.end(),
		                [&](std::string_view word) { return here.find(word) != here.npos; })) {
			size_t const next = end < text.size() ? text.find('\n', end + 1) : end;
			auto const first = text.begin() + std::ptrdiff_t(line);
			auto const last = text.begin() + std::ptrdiff_t(std::min(next, text.size()));
			for (std::sregex_iterator it(first, last, pattern), stop; it != stop; ++it) {
				std::ptrdiff_t const at = (*it)[0].first - text.begin();
				if (at > reported) {
					reported = at;
					found((*it)[1].str());
				}
			}
		}
		line = end + 1;
	}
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
		// The definition tables the levels read.
		Level::deleteDefinitionTables();
		OvGUI::AnimationDefs::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		TutorialManager::deleteInstance();
		PriorityMusicPlayer::deleteInstance();
		ItemTypes::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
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
		} else if (kind == "itemtypes") {
			for (std::string const& name : names)
				EXPECT_NE(ItemTypes::instance()->getItemTypeFromString(name.c_str()), nullptr)
					<< "item type " << name;
		} else if (kind == "horses") {
			VehicleManager vehicles(nullptr);
			vehicles.readXML();
			for (std::string const& name : names)
				EXPECT_NE(vehicles.get(name.c_str()), nullptr) << "horse " << name;
		} else if (kind == "datafiles") {
			for (std::string const& file : names)
				EXPECT_TRUE(TFile::Exists(file.c_str())) << "data file " << file;
		} else if (kind == "missions") {
			MissionManager missions(nullptr);
			lua_State* L = ScriptManager::instance()->getState();
			for (std::string const& name : names) {
				EXPECT_NE(missions.getMission(name.c_str()), nullptr) << "mission " << name;
				lua_getglobal(L, ("execute_" + name).c_str());
				EXPECT_TRUE(lua_isfunction(L, -1)) << "Lua function execute_" << name;
				lua_pop(L, 1);
			}
		} else if (kind == "soundeffects") {
			// The samples load their files: every one must be a sound the framework plays.
			TOggDataSource::Register();
			SoundEffectSystem* sounds = SoundEffectSystem::instance();
			for (std::string const& name : names) {
				SoundEffect* effect = sounds->getSoundEffect(name.c_str());
				SoundEffectLoop* loop = sounds->getSoundEffectLoop(name.c_str());
				EXPECT_TRUE(effect || loop) << "sound effect " << name;
				if (effect) {
					EXPECT_GT(effect->getSampleCount(), 0) << "sound effect " << name;
					for (int i = 0; i < effect->getSampleCount(); ++i)
						EXPECT_GT(effect->getSample(i)->getLength(), 0.0)
							<< "sound effect " << name << ", sample " << i;
				}
				if (loop) {
					EXPECT_GT(loop->getSampleCount(), 0) << "sound effect loop " << name;
				}
			}
			SoundEffectSystem::deleteInstance();
			TSoundHelper::deleteInstance();
			OvGUI::EggTimers::deleteInstance();
			TSoundDataSourceFactory::mBuilderMap.clear();
		} else if (kind == "levels") {
			// Both files read whole, as the session loads them; a damaged file would also log.
			for (std::string const& name : names) {
				Level level(nullptr, nullptr);
				EXPECT_TRUE(level.load(false, name.c_str())) << "level " << name;
				EXPECT_STREQ(level.getFilename().c_str(), name.c_str()) << "level " << name;
				EXPECT_GT(level.getElementEngine()->getNumLayers(), 0) << "level " << name;
			}
		} else if (kind == "songs") {
			// Each is a song of the player's table, and its file is one the framework streams.
			TOggDataSource::Register();
			PriorityMusicPlayer* music = PriorityMusicPlayer::instance();
			str folder = OvGUI::Pathnames::instance()->getSound();
			for (std::string const& name : names) {
				int id = music->stringToID(name.c_str());
				ASSERT_NE(id, PriorityMusicPlayer::kSilentSong) << "song " << name;
				str file = PriorityMusicPlayer::getSongFile(id);
				std::shared_ptr<TSound> sound = TSound::Get(folder + file, false, 0);
				ASSERT_TRUE(sound) << "song " << name;
				EXPECT_GT(sound->GetSoundLength(), 0.5f) << "song " << name << ": " << file.c_str();
			}
			TSoundDataSourceFactory::mBuilderMap.clear();
		} else if (kind == "characters") {
			CharacterManager characters(nullptr);
			characters.readXML();
			for (std::string const& name : names)
				EXPECT_NE(characters.getCharacter(name.c_str()), nullptr) << "character " << name;
			ASSERT_FALSE(names.empty());
			CharacterElement* player = characters.getPlayerCharacter();
			ASSERT_NE(player, nullptr) << "characters.xml names no player";
			EXPECT_STREQ(player->getName().c_str(), names.front().c_str());
		} else if (kind == "pictures") {
			// Every chunk file becomes a texture, as when the game window reads the picture.
			TRecordingRenderer::Install(800, 600);
			str folder = OvGUI::Pathnames::instance()->getGraphics();
			for (std::string const& name : names) {
				// FOLDER/NAME lies in that subfolder of the graphics folder, its chunks beside it.
				size_t const slash = name.rfind('/');
				str const where = slash == std::string::npos
					? folder
					: folder + str(name.substr(0, slash + 1).c_str());
				std::string const base = slash == std::string::npos ? name : name.substr(slash + 1);
				OvGUI::ChunkedImage picture(where, base.c_str());
				EXPECT_TRUE(picture.isImageLoaded()) << "picture " << name;
				EXPECT_GT(picture.getWidth() * picture.getHeight(), 0) << "picture " << name;
				EXPECT_FALSE(picture.getDstPoints().empty()) << "picture " << name;
				for (auto const& map : picture.getImageMaps())
					EXPECT_TRUE(map->isResident()) << "picture " << name << ": "
												   << map->getFileName().c_str();
			}
			TRenderer::DeleteInstance();
		} else if (kind == "cells") {
			// In play only the maps marked always needed are loaded.
			TRecordingRenderer::Install(800, 600);
			OvGUI::ImageMaps* maps = OvGUI::ImageMaps::instance();
			for (std::string const& name : names) {
				OvGUI::ImageMapCellPair* cell = maps->getCell(name.c_str());
				ASSERT_NE(cell, nullptr) << "cell " << name;
				OvGUI::ImageMap* map = cell->getImageMap();
				EXPECT_TRUE(map->isResident()) << "cell " << name;
				map->setCell(cell->getCellIndex());
				EXPECT_GT(map->getCellWidth() * map->getCellHeight(), 0) << "cell " << name;
			}
			OvGUI::ImageMaps::deleteInstance();
			TRenderer::DeleteInstance();
		} else if (kind == "pieces") {
			// Each definition plays at least one animation of the animation definitions.
			std::map<std::string, int> playable;
			bool const read = OvGUI::XmlDocument::forEachRootChild(
				OvGUI::Pathnames::instance()->getEditableAssets() + "characterpiecedefs.xml", false, "piecedef",
				[&](OvGUI::XmlElement& def) {
					// (a query answers false when it finds the attribute)
					str name, anim;
					if (def.queryStringAttribute("name", name))
						return;
					int& count = playable[name.c_str()];
					for (OvGUI::XmlElement entry = def.iterateChildren("charanim"); entry.isValid();
						 entry = def.iterateChildren("charanim"))
						if (!entry.queryStringAttribute("anim", anim) &&
							OvGUI::AnimationDefs::instance()->get(anim))
							++count;
				});
			EXPECT_TRUE(read) << "characterpiecedefs.xml";
			for (std::string const& name : names)
				EXPECT_GT(playable[name], 0) << "piece definition " << name;
			OvGUI::AnimationDefs::deleteInstance();
		} else if (kind == "multipieces") {
			std::set<std::string> bundles;
			bool const read = OvGUI::XmlDocument::forEachRootChild(
				OvGUI::Pathnames::instance()->getEditableAssets() + "charactermultipieces.xml", false, "multipiece",
				[&](OvGUI::XmlElement& bundle) {
					str name;
					if (!bundle.queryStringAttribute("name", name))
						bundles.insert(name.c_str());
				});
			EXPECT_TRUE(read) << "charactermultipieces.xml";
			for (std::string const& name : names)
				EXPECT_EQ(bundles.count(name), 1u) << "bundle " << name;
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
			std::string const file = entry.path().lexically_relative(kSourceRoot).string();
			ForEachMatch(ReadText(entry.path()), *pattern, {"etString", "stringExists"},
			             [&](std::string key) { keys.emplace(std::move(key), file); });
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
		auto use = [&](std::string name) { used.emplace(std::move(name), file); };
		ForEachMatch(text, start, {"start", "activateScript"}, use);
		if (file.rfind("game/story/", 0) == 0)
			ForEachMatch(text, lookup, {"lua_getglobal"}, use);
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

// The data files the code reads by a constant name are the manifest's; the sound effects,
// missions and songs the game's sources ask for by a literal name are listed.
TEST(ManifestTest, TheDataFilesEffectsAndMissionsTheCodeNamesAreListed)
{
	auto const manifest = ReadManifest();
	ASSERT_GT(manifest.count("datafiles"), 0u);
	std::set<std::string> const files(manifest.at("datafiles").begin(), manifest.at("datafiles").end());
	for (std::string const& file : {std::string(MissionManager::kFileName),
			 std::string(RandomEncounters::kFileName),
			 std::string("sounds/") + SoundEffectSystem::kFileName,
			 std::string(GameWindow::kLevelMusicFile)})
		EXPECT_EQ(files.count(file), 1u) << file << " is not in [datafiles]";

	std::regex const sound(R"re(\b(?:getSoundEffect|getSoundEffectLoop|playSoundEffect)\s*\(\s*"(\w+)")re");
	std::regex const mission(R"re(\b(?:activateMission|requestActivateMission)\s*\(\s*"(\w+)")re");
	std::regex const song(R"re(\baddMusic\s*\(\s*"(\w+)")re");
	std::map<std::string, std::pair<std::string, std::string>> used; // name -> kind, file
	for (auto const& entry : fs::recursive_directory_iterator(kSourceRoot / "game")) {
		std::string extension = entry.path().extension().string();
		if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
			continue;
		std::string file = entry.path().lexically_relative(kSourceRoot).string();
		std::string text = ReadText(entry.path());
		for (auto [pattern, kind, word] : {std::tuple{&sound, "soundeffects", "SoundEffect"},
				 std::tuple{&mission, "missions", "ctivateMission"},
				 std::tuple{&song, "songs", "addMusic"}}) {
			ForEachMatch(text, *pattern, {word}, [&, kind = kind](std::string name) {
				used.emplace(std::move(name), std::pair{std::string(kind), file});
			});
		}
	}
	EXPECT_EQ(used.count("rain"), 1u) << "the scan sees the weather's rain loop";
	for (auto const& [name, where] : used) {
		ASSERT_GT(manifest.count(where.first), 0u) << where.first;
		auto const& listed = manifest.at(where.first);
		EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
			<< where.first << " \"" << name << "\" (" << where.second
			<< ") is not in data-src/manifest.txt";
	}
}

} // namespace
