// The session's levels: every level of the levels folder loaded once (names, ids, the load
// bar, damaged and listed-twice levels, references between levels), the active level and the
// switches to it (at once, queued, from a chat), the level music file, each level's music
// following the active level, sounds placed in a level, and their script functions.
//
// The game window runs without a session: the test hands it the parts it needs (a camera, a
// bubble manager) and stands in for the session's view of the levels. The demo data's
// definition tables and start-up scripts are used; the levels folder is a folder below a
// temporary user folder.
#include "game/levels/levelfolder_testutil.h"
#include "qmlib/files/file_testutil.h"
#include "game/singletons_testutil.h"

#include "game/characters/characterelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/levels/sessionview.h"
#include "game/levels/supertileelement.h"
#include "game/levels/tileelementdefs.h"
#include "game/levels/togglevisels.h"
#include "game/levels/localmusic.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "game/levels/options.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "game/story/bubblemanager.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "platform/oggdatasource.h"
#include "script/script.h"
#include "sound/sounddatasourcefactory.h"
#include "support/logexpect.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/core/eggtimers.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <list>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include "support/sourcedir.h"

// The session's parts a test hands the game window.
namespace {
// Declared but never defined, since it serves only as a template argument. Being in an unnamed
// namespace it is a different type in each source file, so this file's specialisation below cannot
// collide with one that another test file makes in the same way.
struct TestFileTag;
} // namespace
template <>
struct GameWindowLevelsTestAccessFor<TestFileTag> {
	// Returns the owning pointer itself, not the camera, so that a test can put a camera into a
	// window that has none. The window then owns it.
	static std::unique_ptr<Camera>& camera(GameWindow& w) { return w.camera; }
	static std::unique_ptr<BubbleManager>& bubbles(GameWindow& w) { return w.bubbleManager; }
	static void loadLevels(GameWindow& w, std::vector<str> const& names) { w.loadLevels(names); }
};
using GameWindowLevelsTestAccess = GameWindowLevelsTestAccessFor<TestFileTag>;

namespace {

namespace fs = std::filesystem;
using Access = GameWindowLevelsTestAccess;
using OvGUI::Vector2d;
// Song id, priority of each music request, oldest first.
using Requests = std::vector<std::pair<int, int>>;

// Leaves out the request ids, which differ from run to run, so that a whole list can be compared
// with a literal such as {{northSong, 12}}. The result is a copy and does not follow later
// requests.
Requests MusicRequests()
{
	Requests out;
	for (auto const& r : PriorityMusicPlayer::instance()->getRequests())
		out.emplace_back(r.songId, r.priority);
	return out;
}

int SongId(char const* name)
{
	return PriorityMusicPlayer::instance()->stringToID(name);
}

// Stands in for the running session's view: its levels and its visibility groups.
class TestSessionView : public SessionView {
public:
	// Both pointers are borrowed from the fixture and must stay valid for as long as code may ask
	// this view.
	TestSessionView(GameWindow* window, ToggleVisElsManager* groups) : window(window), groups(groups)
	{
	}
	Vector2d getCameraPos(GameSession*) override { return Vector2d(0, 0); }
	bool isPlayerComingOutOfDoor(GameSession*) override { return false; }
	Element* getLapseEnemy() override { return nullptr; }
	// Whatever session asks, the answer is the fixture's own manager, so a test can look straight
	// into groups to see which elements joined while levels were loading.
	ToggleVisElsManager* getToggleVisElsManager(GameSession*) override { return groups; }
	// Looks only among the window's loaded levels, so a name that has not been loaded yet finds
	// nothing here.
	Level* getLevel(GameSession*, str name) override { return window->getLevel(name); }

private:
	GameWindow* window;
	ToggleVisElsManager* groups;
};

// Each test starts with a bare window: no level, no camera, no bubble manager. Tests write level
// files with put or makeLevel, load them through the window, and add parts with addCamera or
// Access::bubbles when they need them. Much of the state lies in singletons and statics, so
// TearDown must undo whatever a test may have touched, or the next test starts from it.
class LevelsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		folder.open("qmlevels");
		user = folder.user;
		// The builder map is static and shared by the whole process; clearing it first leaves Ogg
		// as the one registered source, whatever ran before.
		TSoundDataSourceFactory::mBuilderMap.clear();
		TOggDataSource::Register();
		OvGUI::Manager::finishedLoading = false;
		window = std::make_unique<GameWindow>();
		view = std::make_unique<TestSessionView>(window.get(), &groups);
		SessionView::set(view.get());
		// Keeps the effect name and the two floats, volume first, and drops the integer. The
		// listener is not tied to one SoundEffectSystem instance: tests delete the instance midway
		// and still get their plays recorded. It captures this, so TearDown has to remove it
		// before the fixture dies.
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float v, float p) {
			plays.emplace_back(effect.c_str(), v, p);
		});
	}

	void TearDown() override
	{
		SoundEffectSystem::setPlayListener({});
		// The window goes while the view is still registered, so anything asked of the session
		// during its destruction still reaches the visibility groups. Only afterwards is the view
		// withdrawn.
		window.reset();
		SessionView::set(nullptr);
		// The body layer definitions point into the animations: they go first.
		gametest::LeaveNothingBehind();
		// scripts() may have given this manager the address of the window destroyed above, so the
		// instance must not survive into the next test.
		ScriptManager::deleteInstance();
		TutorialManager::deleteInstance();
		SoundEffectSystem::deleteInstance();
		TSoundHelper::deleteInstance();
		OvGUI::EggTimers::deleteInstance();
		PriorityMusicPlayer::deleteInstance();
		Level::deleteDefinitionTables();
		OvGUI::AnimationDefs::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		Options::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::Random::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		TSoundDataSourceFactory::mBuilderMap.clear();
		folder.close();
	}

	// Writes one file into the levels folder, replacing any of that name. Binary mode keeps the
	// bytes exactly as given, which the damaged .bin files depend on; an empty string makes an
	// empty file.
	void put(std::string const& name, std::string const& bytes) const
	{
		std::ofstream out(user / "levels" / name, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), std::streamsize(bytes.size()));
		// Closed before the scan, so that the bytes are out of the stream's buffer when the folder
		// is listed.
		out.close();
		TFile::ScanForResources(); // the listing sees it
	}

	// A level pair of one layer in the levels folder; with a group, a tower of that
	// visibility group stands on the layer.
	void makeLevel(std::string const& name, std::string const& parentMap = "",
		std::string const& group = "")
	{
		// This XML is only a seed. A level without game or window reads it back, takes the tower
		// if a group is given, and is then saved under the same name, so the files the window
		// later loads come from the game's own writer.
		put(name + ".xml", "<level parentmaplevelname=\"" + parentMap +
				"\"><elementengine><layer name=\"ground\"/></elementengine></level>");
		Level level(nullptr, nullptr);
		ASSERT_TRUE(level.readXML((name + ".xml").c_str()));
		// Without a group the level stays a single empty layer, and nothing joins the visibility
		// groups when it loads.
		if (!group.empty()) {
			auto* tower = new SuperTileElement(TileElementDefs::instance()->get("tower"));
			tower->setPos(Vector2d(100, 100));
			tower->setToggleVis(group.c_str());
			ASSERT_TRUE(level.getElementEngine()->addElement(tower, 0));
		}
		ASSERT_TRUE(level.save(name.c_str()));
	}

	// The level music file as the session reads it from the editable assets.
	void putLevelMusic(std::string const& text)
	{
		str name = OvGUI::Pathnames::instance()->getEditableAssets() + GameWindow::kLevelMusicFile;
		std::string const& kept = memoryFiles.emplace_back(text); // read in place
		// The string must stay where it is for as long as the file may be read, so it lives in
		// memoryFiles and not in a local. A second call under the same name gives the next
		// readLevelMusicXML the new text.
		TFile::AddMemoryFile(name, kept.data(), uint32_t(kept.size()));
	}

	// Level pairs of those names, loaded as the session loads them.
	void loadLevels(std::vector<std::string> const& names)
	{
		// All pairs are on disk before the window is asked to load, and the listing keeps the
		// order of names.
		std::vector<str> listing;
		for (std::string const& name : names) {
			makeLevel(name);
			listing.push_back(name.c_str());
		}
		Access::loadLevels(*window, listing);
	}

	Level* level(char const* name) { return window->getLevel(name); }
	Camera* addCamera()
	{
		// Replaces any camera the window had, so a pointer from an earlier call is dead after
		// this. Tests that check behaviour without a camera must run that part before calling it.
		Access::camera(*window) = std::make_unique<Camera>(window.get());
		return window->getCamera();
	}

	// Hands over the window on first use, once per test, so tests that run no script never create
	// the manager through here. Both run and global go through it, which lets a test call either
	// one first.
	ScriptManager* scripts()
	{
		ScriptManager* manager = ScriptManager::instance();
		if (!gameWindowRegistered) {
			manager->setGameWindow(window.get());
			gameWindowRegistered = true;
		}
		return manager;
	}
	void run(std::string const& text) { scripts()->getCharacterScript()->DoLuaString(text.c_str()); }
	// Reads a Lua global as text, so a slot number 0 is compared as "0". A global that was never
	// set gives "nil", which cannot be told from a string of that content.
	std::string global(char const* name)
	{
		lua_State* L = scripts()->getState();
		lua_getglobal(L, name);
		std::string text = lua_isnil(L, -1) ? "nil" : LuaText(L, -1);
		// Takes the value pushed by lua_getglobal off again, leaving the shared stack as it was
		// found.
		lua_pop(L, 1);
		return text;
	}
	static std::string LuaText(lua_State* L, int index)
	{
		size_t length = 0;
		// luaL_tolstring pushes the converted string and returns a pointer into it. The text is
		// therefore copied before the pop, after which Lua may free it. The explicit length keeps
		// embedded zero bytes.
		char const* text = luaL_tolstring(L, index, &length);
		std::string out(text, length);
		lua_pop(L, 1);
		return out;
	}

	leveltest::LevelFolder folder;
	fs::path user;
	// Declared before window and view so that it is destroyed after them; loaded elements register
	// here through the view.
	ToggleVisElsManager groups;
	std::unique_ptr<GameWindow> window;
	std::unique_ptr<TestSessionView> view;
	bool gameWindowRegistered = false;
	// Effect name, volume and the last float of each play, in the order heard. Tests clear it
	// themselves between cases.
	std::vector<std::tuple<std::string, float, float>> plays;
	// A list because adding an element never moves the others. In a vector, growth would move
	// short strings, and memory files registered earlier would point at freed storage.
	std::list<std::string> memoryFiles;
};

// ---- loading every level ----

TEST_F(LevelsTest, EveryLevelPairOfTheFolderIsLoadedWithItsIdAndItsReferencesToTheOthers)
{
	// Both towns share a visibility group: its first member comes from the level loaded first.
	makeLevel("bourg", "zeeland", "gate");
	makeLevel("zeeland", "", "gate");
	// Neither a file of another kind nor a binary half without its XML makes a level: the list of
	// loaded names below has no entry for either.
	put("notes.txt", "not a level");
	put("orphan.bin", "");
	// A damaged binary half: the level is still made, from what could be read.
	put("broken.xml", "<level><elementengine><layer name=\"a\"/></elementengine></level>");
	put("broken.bin", "\x01");
	{
		TExpectLogErrors damaged("broken.bin", 1);
		window->loadAllLevels();
	}
	std::vector<std::string> loaded;
	for (auto const& [name, owned] : window->getLevels())
		loaded.push_back(name.c_str());
	EXPECT_EQ(loaded, (std::vector<std::string>{"bourg", "broken", "zeeland"}));
	for (char const* name : {"bourg", "broken", "zeeland"}) {
		SCOPED_TRACE(name);
		ASSERT_NE(level(name), nullptr);
		// The id is computed from the name alone, so it is the same in every run and does not
		// depend on the order of loading. The limit 9999999 gives the range checked in the next
		// two lines.
		EXPECT_EQ(level(name)->getLevelID(), OvGUI::stringHashMaxSize(name, 9999999));
		EXPECT_GE(level(name)->getLevelID(), 0);
		EXPECT_LT(level(name)->getLevelID(), 10000000);
		EXPECT_EQ(level(name)->getGame(), window.get());
		EXPECT_EQ(level(name)->getWindow(), window.get());
	}
	// Holds for these two names; a hash into a limited range cannot promise it for every pair.
	EXPECT_NE(level("bourg")->getLevelID(), level("zeeland")->getLevelID());
	EXPECT_STREQ(level("bourg")->getFilename().c_str(), "bourg");
	EXPECT_STREQ(level("broken")->getFilename().c_str(), "") << "its files were not read whole";
	EXPECT_EQ(level("bourg")->getParentMapLevel(), level("zeeland"))
		<< "a reference to a level listed later is made once all are loaded";
	ToggleVisEls* gate = groups.getToggleVisEls("gate");
	// One tower from each town; the group belongs to neither level alone but records the level of
	// its first member.
	EXPECT_EQ(gate->getNumMembers(), 2);
	EXPECT_EQ(gate->getLevel(), level("bourg")) << "loaded in the listing's order";
	// Loading makes no level active; that takes a switch.
	EXPECT_EQ(window->getActiveLevel(), nullptr);
	EXPECT_EQ(window->getLastActiveLevel(), nullptr);
	EXPECT_STREQ(window->getActiveLevelName().c_str(), "");
}

TEST_F(LevelsTest, TheLoadBarMovesAfterEachMapLevelAndAfterEveryTenthOtherLevel)
{
	// Names without files load as empty levels.
	auto others = [](int first, int count) {
		// Names run from first to first + count - 1, so others(5, 4) gives town05 to town08 and
		// can continue others(0, 5) without a repeat.
		std::vector<str> names;
		for (int i = first; i < first + count; ++i)
			names.push_back(str::getFormatted("town%02d", i));
		return names;
	};
	auto join = [](std::vector<std::vector<str>> parts) {
		std::vector<str> all;
		for (auto const& part : parts)
			all.insert(all.end(), part.begin(), part.end());
		return all;
	};
	// Map levels step the bar each time, others at their tenth, twentieth and so on. In the mixed
	// case five others, france, four others, england and one more give two map steps plus one for
	// the tenth other, so 3. Twenty-one others step at 10 and 20, so 2. Nine names with town08
	// repeated are still nine, so 0.
	struct Case {
		char const* what;
		std::vector<str> names;
		int steps;
	} const cases[] = {
		{"nine others", others(0, 9), 0},
		{"ten others", others(0, 10), 1},
		{"the map levels", {"france", "england"}, 2},
		{"the map levels do not count among the others",
			join({others(0, 5), {"france"}, others(5, 4), {"england"}, others(9, 1)}), 3},
		{"twenty-one others", others(0, 21), 2},
		{"a name listed twice counts once", join({others(0, 9), others(8, 1)}), 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// A fresh window per case, because the cases reuse the same names and a level already
		// loaded would not be counted again.
		window = std::make_unique<GameWindow>();
		// The counter is static and keeps growing across cases, so only the difference is
		// meaningful.
		int before = OvGUI::Manager::loadedChunks;
		// Each name without files is named once in the run.
		TExpectLogErrors missing("Level could not be read: user:levels/", TExpectLogErrors::kAnyNumber);
		Access::loadLevels(*window, c.names);
		EXPECT_EQ(OvGUI::Manager::loadedChunks - before, c.steps);
	}
}

// A level listed twice used to be loaded twice, the first copy deleted after its elements had
// joined the session's visibility groups.
TEST_F(LevelsTest, ALevelListedTwiceIsLoadedOnceAndNoLoadedLevelIsReplaced)
{
	makeLevel("keep", "", "gate");
	makeLevel("other");
	// The repeated name comes last, after keep has joined the group. The group must still have one
	// member, and that member must belong to the level the window holds.
	Access::loadLevels(*window, {"keep", "other", "keep"});
	ASSERT_EQ(window->getLevels().size(), 2u);
	Level* keep = level("keep");
	ToggleVisEls* gate = groups.getToggleVisEls("gate");
	EXPECT_EQ(gate->getNumMembers(), 1);
	EXPECT_EQ(gate->getLevel(), keep);

	// Loading again keeps the levels there are.
	window->loadAllLevels();
	// Compares addresses, not names: pointers to a loaded level held elsewhere have to stay good
	// when the folder is loaded again.
	EXPECT_EQ(level("keep"), keep);
	EXPECT_EQ(gate->getNumMembers(), 1);
	gate->setVisible(true);
	EXPECT_TRUE(gate->getVisible());
}

// ---- switching ----

TEST_F(LevelsTest, OnlyALoadedLevelBecomesActiveAtOnceByNameOrByLevel)
{
	loadLevels({"north", "south"});
	// A real level that the window does not hold; passing its address must be refused just like an
	// unknown name.
	Level stranger(nullptr, nullptr);
	// The steps build on one another: a refused request has to leave the level of the step before
	// active. Levels are looked up when a step runs, and the cast on the null pointer picks the
	// overload that takes a level.
	struct Step {
		char const* what;
		std::function<void()> act;
		char const* active; // by name; "" none
	} const steps[] = {
		{"none before the first switch", [] {}, ""},
		{"by name", [&] { window->setActiveLevel(str("south")); }, "south"},
		{"a name that is not loaded", [&] { window->setActiveLevel(str("west")); }, "south"},
		{"by level", [&] { window->setActiveLevel(level("north")); }, "north"},
		{"a level that is not loaded", [&] { window->setActiveLevel(&stranger); }, "north"},
		{"no level", [&] { window->setActiveLevel(static_cast<Level*>(nullptr)); }, "north"},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.what);
		s.act();
		Level* expected = *s.active ? level(s.active) : nullptr;
		EXPECT_EQ(window->getActiveLevel(), expected);
		EXPECT_STREQ(window->getActiveLevelName().c_str(), *s.active ? s.active : "");
	}
}

TEST_F(LevelsTest, QueuedSwitchesAreAppliedInOrderWithTheirCameraPositions)
{
	loadLevels({"north", "south", "east"});
	window->setActiveLevel(str("east"));
	// Without a camera the level still switches.
	window->queueActiveLevel({"north", true, 5, 6});
	EXPECT_EQ(window->getActiveLevel(), level("east")) << "not before the queue is drained";
	window->processSetActiveLevelMessage();
	EXPECT_EQ(window->getActiveLevel(), level("north"));

	Camera* camera = addCamera();
	// A position that no message below uses, so any later change must come from the queue.
	camera->setCameraTo(1, 2);
	// South moves the camera to 30,40. West is not loaded, so 70,80 is never applied. East carries
	// no position and leaves the camera alone. The result is east with the camera still at 30,40,
	// which shows that each message was handled in turn and not just the last.
	window->queueActiveLevel({"south", true, 30, 40});
	window->queueActiveLevel({"west", true, 70, 80}); // not loaded: dropped with its position
	window->queueActiveLevel({"east", false, 0, 0});
	window->processSetActiveLevelMessage();
	EXPECT_EQ(window->getActiveLevel(), level("east")) << "the last one wins";
	EXPECT_EQ(camera->getPos().x, 30);
	EXPECT_EQ(camera->getPos().y, 40) << "the first one was applied too";
	window->processSetActiveLevelMessage();
	EXPECT_EQ(window->getActiveLevel(), level("east")) << "the queue is empty";

	// From a script: either number alone gives a position.
	run("setActiveLevelMessage('north', 100) setActiveLevelMessage('south', nil, 7) "
		"before = getActiveLevel()");
	// The script read the active level after queueing two switches and still saw east, so queueing
	// has no effect until the drain.
	EXPECT_EQ(global("before"), "east");
	window->processSetActiveLevelMessage();
	EXPECT_EQ(window->getActiveLevel(), level("south"));
	// The missing number counts as 0: north put the camera at 100,0, then south with nil and 7
	// moved it to 0,7.
	EXPECT_EQ(camera->getPos().x, 0);
	EXPECT_EQ(camera->getPos().y, 7);
	run("setActiveLevelMessage('north', 100)");
	window->processSetActiveLevelMessage();
	EXPECT_EQ(camera->getPos().x, 100);
	EXPECT_EQ(camera->getPos().y, 0);
	run("setActiveLevelMessage('east') setActiveLevel('south') now = getActiveLevel()");
	EXPECT_EQ(global("now"), "south") << "setActiveLevel does not wait";
	// The immediate switch to south does not empty the queue, so the older message for east is
	// applied now and wins.
	window->processSetActiveLevelMessage();
	EXPECT_EQ(window->getActiveLevel(), level("east"));
	EXPECT_EQ(camera->getPos().x, 100) << "no position given";
}

TEST_F(LevelsTest, EverySwitchEndsTheRunningChatAndAChatsOwnSwitchesApplyAtOnce)
{
	loadLevels({"north", "south"});
	window->setActiveLevel(str("north"));
	Access::bubbles(*window) = std::make_unique<BubbleManager>(window.get());
	BubbleManager* bubbles = window->getBubbleManager();
	// Characters without a game are enough here, because the chat uses their names: the first
	// speaker selects the function chat_anna, and both names are passed to it.
	CharacterElement anna(nullptr);
	anna.setName("anna");
	CharacterElement bruno(nullptr);
	bruno.setName("bruno");
	CharacterElement clara(nullptr);
	clara.setName("clara");
	// Each function yields so that its chat is still alive when startChat returns. Without a yield
	// it would simply finish, and a test could not tell a chat that ended by itself from one ended
	// by a switch.
	run("function chat_anna(a, b) said = a .. '>' .. b coroutine.yield() coroutine.yield() end "
		"function chat_bruno(a, b) setActiveLevelMessage('south', 3, 4) coroutine.yield() "
		"  setActiveLevelMessage('north') coroutine.yield() end "
		"function chat_clara(a, b) setActiveLevel('south') after = getActiveLevel() "
		"  coroutine.yield() end");

	struct Case {
		char const* what;
		char const* to;
	} const cases[] = {{"to the same level", "north"}, {"to another level", "south"}};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// Brings the second round back to a known level, and is done before the chat starts
		// because a switch would end it.
		window->setActiveLevel(str("north"));
		bubbles->startChat(&anna, &bruno);
		ASSERT_TRUE(bubbles->isChatScriptActive());
		EXPECT_EQ(global("said"), "anna>bruno");
		// Switching to the level that is already active must end the chat as well, hence the two
		// cases.
		window->setActiveLevel(str(c.to));
		EXPECT_FALSE(bubbles->isChatScriptActive());
		bubbles->update(); // nothing left to resume
		EXPECT_FALSE(bubbles->isChatScriptActive());
	}

	// A chat's queued switch takes effect when it starts and after each resume.
	window->setActiveLevel(str("north"));
	Camera* camera = addCamera();
	// Runs bruno's function up to its first yield, then applies the queued switch to south at 3,4.
	// That switch ends the chat, so the message for north after the yield is never sent and south
	// stays active.
	bubbles->startChat(&bruno, &anna);
	EXPECT_EQ(window->getActiveLevel(), level("south"));
	EXPECT_EQ(camera->getPos().x, 3);
	EXPECT_FALSE(bubbles->isChatScriptActive()) << "the switch ended the chat";

	// A chat that switches at once ends with the resume that is running it.
	window->setActiveLevel(str("north"));
	bubbles->startChat(&clara, &anna);
	// The script read this after its own switch, so the function went on running to its yield
	// although the level had already changed. Only then is the chat gone.
	EXPECT_EQ(global("after"), "south");
	EXPECT_FALSE(bubbles->isChatScriptActive());
	bubbles->update();
	bubbles->startChat(&anna, &bruno);
	EXPECT_TRUE(bubbles->isChatScriptActive()) << "a new chat thread";
}

// ---- level music ----

TEST_F(LevelsTest, TheLevelMusicFileGivesLevelsTheirSongAndMusicAreas)
{
	loadLevels({"north", "south"});
	// Set beforehand because the file's entry for south has no default: the song must survive the
	// reading.
	level("south")->setDefaultLevelSong(SongId("sad"));
	// Element names do not matter, as anything, town and zone show; the name attribute picks the
	// level, and its child elements become areas. Two entries are at fault, one for a level that
	// is not loaded and one without a name.
	putLevelMusic(R"(<anything>
  <level name="west" default="combat"><area song="love"/></level>
  <level default="combat"><area song="love"/></level>
  <!-- a comment -->
  <town name="north" default="church">
    <area song="love" priority="15" innerx1="0" innery1="0" innerx2="200" innery2="100"/>
    <!-- a comment -->
    <area/>
    <area song="no such song" priority="3"/>
  </town>
  <level name="south"><zone song="homely" priority="9" innerx1="-50" innery1="-50"
                            innerx2="50" innery2="50"/></level>
</anything>)");
	{
		// One log line covers the whole file: it quotes the first fault, level west, and counts
		// the nameless entry as the one more. The empty area and the unknown song are not counted.
		TExpectLogErrors skipped("Level music: levelmusic.xml: no level west is loaded for its "
			"music; skipped (and 1 more faults in the file)", 1);
		window->readLevelMusicXML();
	}
	Level* north = level("north");
	EXPECT_EQ(north->getDefaultLevelSong(), SongId("church"));
	EXPECT_EQ(level("south")->getDefaultLevelSong(), SongId("sad")) << "kept without a default";
	// Slots follow the order of the areas in the file. An area without attributes gets the silent
	// song at priority 0; one with an unknown song is silent too but keeps its priority 3.
	struct Area {
		Level* level;
		int slot;
		int song;
		int priority;
	} const areas[] = {
		{north, 0, SongId("love"), 15},
		{north, 1, PriorityMusicPlayer::kSilentSong, 0},
		{north, 2, PriorityMusicPlayer::kSilentSong, 3},
		{level("south"), 0, SongId("homely"), 9},
	};
	for (Area const& a : areas) {
		SCOPED_TRACE(a.slot);
		LocalMusic* zone = a.level->getLocalMusic(a.slot);
		ASSERT_NE(zone, nullptr);
		EXPECT_EQ(zone->getSongId(), a.song);
		EXPECT_EQ(zone->getPriority(), a.priority);
	}
	EXPECT_EQ(north->getLocalMusic(3), nullptr) << "comments are no areas";
	EXPECT_EQ(level("south")->getLocalMusic(1), nullptr);

	// The inner rectangle 0,0 to 200,100 keeps its song out to -100,-100 to 300,200.
	LocalMusic* zone = north->getLocalMusic(0);
	// The steps depend on their order, since a zone remembers whether it is held. It starts on
	// reaching the inner rectangle and ends beyond the outer one, with both edges counted as
	// inside. So 300,200 keeps the song, 300.5,50 ends it, and 250,50, between the two rectangles,
	// does not start it again until 200,100 is reached.
	struct Step {
		double x, y;
		bool held;
	} const steps[] = {
		{-50, 50, false}, {0, 0, true}, {300, 200, true}, {300.5, 50, false}, {250, 50, false},
		{200, 100, true}, {-100, -100, true}, {100, -100.5, false}, {100, 50, true},
		{100, 200.5, false}, {100, 50, true}, {-100.5, 50, false},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(testing::Message() << s.x << "," << s.y);
		zone->update(Vector2d(s.x, s.y));
		// A request id of -1 means that the zone is asking for no music.
		EXPECT_EQ(zone->getRequestId() != -1, s.held);
	}
}

TEST_F(LevelsTest, ADamagedLevelMusicFileIsToldOnceAndAMissingOneSilently)
{
	loadLevels({"north"});
	{
		// The demo's file names no level of these.
		TExpectLogErrors skipped("Level music: levelmusic.xml: no level france is loaded", 1);
		window->readLevelMusicXML();
	}
	// -1 is the value of a level that was never given a song, different from the silent song.
	EXPECT_EQ(level("north")->getDefaultLevelSong(), -1);
	putLevelMusic("level north, song church");
	{
		TExpectLogErrors damaged("levelmusic.xml", 1);
		window->readLevelMusicXML();
	}
	EXPECT_EQ(level("north")->getLocalMusic(0), nullptr);
	putLevelMusic("");
	TFile::AddMemoryFile(
		OvGUI::Pathnames::instance()->getEditableAssets() + GameWindow::kLevelMusicFile, nullptr, 0);
	window->readLevelMusicXML();
	EXPECT_EQ(level("north")->getLocalMusic(0), nullptr);
}

TEST_F(LevelsTest, EachLevelsMusicPlaysWhileItIsActiveAndTheCameraIsInItsAreas)
{
	loadLevels({"north", "south", "quiet"});
	int const northSong = SongId("church");
	int const southSong = SongId("homely");
	int const areaSong = SongId("love");
	level("north")->setDefaultLevelSong(northSong);
	level("south")->setDefaultLevelSong(southSong);
	// The priority 14.6 arrives as 15, as the requests below show. The function returns the slot
	// of the new area, 0 for the first in a level, or -1 when the level is not loaded.
	run("area = addLocalMusicInner('love', 'south', 0, 0, 200, 100, 14.6) "
		"nowhere = addLocalMusicInner('love', 'west', 0, 0, 200, 100, 14)");
	EXPECT_EQ(global("area"), "0");
	EXPECT_EQ(global("nowhere"), "-1");

	window->setActiveLevel(str("north"));
	window->updateLevelMusic();
	EXPECT_TRUE(MusicRequests().empty()) << "no camera, no music";
	Camera* camera = addCamera();
	// Far outside the area, whose outer rectangle runs from -100,-100 to 300,200, so the first
	// steps show the level songs alone.
	camera->setCameraTo(1000, 1000);

	// A level's own song is requested at priority 12 and the area's at 15. Leaving a level
	// withdraws both, even with the camera unmoved, and returning with the camera in the area
	// requests both again. At x = 301 the camera has just passed the outer edge at 300, so only
	// the level song remains.
	struct Step {
		char const* what;
		char const* active;
		double x, y;
		Requests music;
	} const steps[] = {
		{"the first level", "north", 1000, 1000, {{northSong, 12}}},
		{"the same level again", "north", 1000, 1000, {{northSong, 12}}},
		{"another level", "south", 1000, 1000, {{southSong, 12}}},
		{"into its area", "south", 100, 50, {{southSong, 12}, {areaSong, 15}}},
		{"a level without music", "quiet", 100, 50, {}},
		{"back, still in the area", "south", 100, 50, {{southSong, 12}, {areaSong, 15}}},
		{"beyond the area", "south", 301, 50, {{southSong, 12}}},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.what);
		window->setActiveLevel(str(s.active));
		camera->setCameraTo(s.x, s.y);
		window->updateLevelMusic();
		EXPECT_EQ(MusicRequests(), s.music);
	}
	// A request withdrawn and made again would look the same in MusicRequests, so the id is
	// compared here.
	int id = PriorityMusicPlayer::instance()->getRequests().front().id;
	window->updateLevelMusic();
	EXPECT_EQ(PriorityMusicPlayer::instance()->getRequests().front().id, id)
		<< "asked once while the level stays active";

	// A script removes the area while its song plays; the slot is free for the next one.
	camera->setCameraTo(100, 50);
	window->updateLevelMusic();
	// Slot 0.4 is taken as slot 0, and removing from a level that is not loaded does nothing. The
	// court area takes the freed slot but asks for no music, since no update has run since it was
	// added.
	run("removeLocalMusic('south', 0.4) removeLocalMusic('west', 0) "
		"again = addLocalMusicInner('court', 'south', 0, 0, 10, 10, 30)");
	EXPECT_EQ(MusicRequests(), (Requests{{southSong, 12}}));
	EXPECT_EQ(global("again"), "0");
	EXPECT_EQ(level("south")->getLocalMusic(0)->getSongId(), SongId("court"));
}

TEST_F(LevelsTest, TheDemoLevelMusicFileGivesTheDemoLevelsSongsThatPlay)
{
	OvGUI::Pathnames::deleteInstance(); // the demo's own levels folder
	window->loadAllLevels();
	window->readLevelMusicXML();
	for (char const* name : {"france", "tarbesinn"}) {
		SCOPED_TRACE(name);
		ASSERT_NE(level(name), nullptr);
		int song = level(name)->getDefaultLevelSong();
		EXPECT_GE(song, 0);
		EXPECT_NE(song, PriorityMusicPlayer::kSilentSong);
		EXPECT_GT(PriorityMusicPlayer::getSongFile(song).length(), 0u);
		// Fetched without a null check further down, so the test must stop here if the file gave
		// the level no area.
		ASSERT_NE(level(name)->getLocalMusic(0), nullptr);
		int area = level(name)->getLocalMusic(0)->getSongId();
		EXPECT_NE(area, PriorityMusicPlayer::kSilentSong);
		EXPECT_TRUE(TFile::Exists(OvGUI::Pathnames::instance()->getSound() +
			PriorityMusicPlayer::getSongFile(area)));
		EXPECT_TRUE(TFile::Exists(OvGUI::Pathnames::instance()->getSound() +
			PriorityMusicPlayer::getSongFile(song)));
	}
}

// ---- sounds placed in a level ----

TEST_F(LevelsTest, APlacedSoundIsHeardOnlyInTheActiveLevelByItsDistanceFromTheCamera)
{
	loadLevels({"north", "south"});
	window->setActiveLevel(str("north"));
	Camera* camera = addCamera();
	camera->setCameraTo(1000, 500);
	// Starts as null and 0,0 so that the values checked afterwards must have been written by the
	// call.
	Level* at = nullptr;
	Vector2d where(0, 0);
	window->getCameraLevelPos(at, where);
	EXPECT_EQ(at, level("north"));
	EXPECT_EQ(where.x, 1000);
	EXPECT_EQ(where.y, 500);

	// An offset of 300 is still heard but quieter, one of 4000 not at all. A sound in another
	// level is silent even at the camera's exact position, so the level is decisive before the
	// distance. The empty name finds no level, which passes a null level to the call.
	struct Case {
		char const* what;
		char const* sound;
		char const* level;
		double x, y;
		int heard; // 0 silent, 1 at the volume given in the middle, 2 quieter
	} const cases[] = {
		{"at the camera", "click", "north", 1000, 500, 1},
		{"to the right", "click", "north", 1300, 500, 2},
		{"another level, at the camera", "click", "south", 1000, 500, 0},
		{"no level", "click", "", 1000, 500, 0},
		{"far away", "click", "north", 5000, 500, 0},
		{"not an effect", "nosuchsound", "north", 1000, 500, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		plays.clear();
		// Each sound in a fresh system, so that no sample is still playing.
		SoundEffectSystem::deleteInstance();
		window->playPositionSound(c.sound, 0.5f, window->getLevel(c.level), Vector2d(c.x, c.y));
		// An assertion rather than an expectation, because plays[0] is read next.
		ASSERT_EQ(plays.size(), c.heard ? 1u : 0u);
		if (c.heard == 1) {
			EXPECT_EQ(std::get<1>(plays[0]), 0.5f);
			EXPECT_EQ(std::get<2>(plays[0]), 0.0f);
		} else if (c.heard == 2) {
			EXPECT_GT(std::get<1>(plays[0]), 0.0f);
			EXPECT_LT(std::get<1>(plays[0]), 0.5f);
		}
	}

	plays.clear();
	SoundEffectSystem::deleteInstance();
	// Of the three calls only the last is heard: south is loaded but not active, and west is not
	// loaded. The same sound and position are used each time, so the level alone makes the
	// difference.
	run("playPositionSound('click', 0.25, 'south', 1000, 500) "
		"playPositionSound('click', 0.25, 'west', 1000, 500) "
		"playPositionSound('click', 0.25, 'north', 1000, 500)");
	ASSERT_EQ(plays.size(), 1u);
	EXPECT_EQ(std::get<1>(plays[0]), 0.25f);
}

} // namespace
