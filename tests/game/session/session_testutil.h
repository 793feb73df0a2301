#pragma once

// A game window in a running toolkit manager on the fake clock, over the demo data: the
// session's sounds mix into a loopback device and the preferences folder is a temporary one,
// so the saves of a test stay in its own folder. The profile "Player 1" exists and is active.
#include "toolkit/core/manager_testutil.h"
#include "qmlib/files/file_testutil.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/dresser/randomdresser.h"
#include "game/economy/itemtypes.h"
#include "game/economy/lootcalculator.h"
#include "game/levels/level.h"
#include "game/levels/sessionview.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/wavemakermanager.h"
#include "game/levels/options.h"
#include "game/screens/profiles.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "game/session/session_end.h"
#include "game/story/cheats.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "support/scopedenv.h"
#include "support/sourcedir.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/random.h"
#include "app/platform.h"
#include "files/file.h"
#include "platform/platformdata.h"
#include "platform/soundmanagerdata.h"
#include "script/luabind.h"
#include "script/script.h"
#include "sound/soundmanager.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sessiontest {

// Whether the session shows its hero: the view follows him, his level is the one drawn and
// the view's centre is on him, or close behind him while he walks. Run at least one frame
// after the session started.
inline ::testing::AssertionResult ShowsTheHero(GameWindow& game)
{
	CharacterElement* hero = game.getPlayerCharacter();
	Camera* camera = game.getCamera();
	if (!hero || !camera)
		return ::testing::AssertionFailure() << "no session with a hero";
	if (!hero->getLevel())
		return ::testing::AssertionFailure() << "the hero stands in no level";
	if (game.getActiveLevel() != hero->getLevel())
		return ::testing::AssertionFailure()
			<< "the view shows " << game.getActiveLevelName().c_str() << ", the hero is in "
			<< hero->getLevel()->getFilename().c_str();
	if (camera->getFollowCharacter() != hero)
		return ::testing::AssertionFailure() << "the view does not follow the hero";
	double const off = (camera->getPos() - hero->getCameraFollowPos()).getR();
	if (off > 50)
		return ::testing::AssertionFailure() << "the view's centre is " << off << " from the hero";
	return ::testing::AssertionSuccess();
}

class DemoSessionTest : public tktest::ToolkitTest {
protected:
	static constexpr char const* kProfile = "Player 1";
	static constexpr uint32_t kRandomSeed = 20261218;

	void SetUp() override
	{
		namespace fs = std::filesystem;
		std::string pattern = (fs::temp_directory_path() / "qmsession-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		prefs = pattern;
		oldCwd = fs::current_path();
		fs::path data = fs::path(QM_SOURCE_DIR) / "data";
		resources.emplace("VELLUMKIT_RESOURCES", data.string());
		// The platform makes the player's folders below this one.
		dataHome.emplace("XDG_DATA_HOME", prefs.string());
		fs::current_path(data);
		filetest::ResetFileLayer();
		TFile::ScanForResources();
		ToolkitTest::SetUp();
		MakeManager();
		// Made after the manager, which then opens no window.
		platform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		auto sound = std::make_unique<TSoundManagerData>(TSoundManagerData::TLoopback{44100});
		soundManager = new TSoundManager(std::move(sound));
		soundManager->InitWithoutThread();
		platform->GetPlatformData()->mSoundManager = soundManager;
		userDir = TFile::mUserDir.c_str();
		ASSERT_EQ(userDir.string().find(prefs.string()), 0u) << "saves stay in the test's folder";
		// The game's random source would seed itself from the clock on first use, so that what
		// a session sets going at its start (the surf's waves, the dresser, the characters'
		// first steps) would differ from run to run.
		OvGUI::Random::instance()->seed(kRandomSeed);
		game = Add(std::make_unique<GameWindow>());
		Profiles::instance()->addProfile(kProfile);
		Profiles::instance()->forceActiveProfile();
	}

	void TearDown() override
	{
		EndSession(*game);
		ToolkitTest::TearDown();
		// What goes with the manager in the program, with the game's hooks.
		gametest::LeaveNothingBehind();
		platform.reset();
		filetest::ResetFileLayer();
		std::filesystem::current_path(oldCwd);
		resources.reset();
		dataHome.reset();
		std::error_code ignored;
		std::filesystem::remove_all(prefs, ignored);
	}

	// A left click at (x, y) as the player gives it: the pointer moves there, the button goes
	// down and comes up, each followed by the test's own step.
	template <class Step>
	void LeftClick(int x, int y, Step&& step)
	{
		Event(TEvent::kMouseMove, x, y);
		step();
		Event(TEvent::kMouseDown, x, y);
		step();
		Event(TEvent::kMouseUp, x, y);
		step();
	}

	// Runs a line of Lua in the story's state.
	void run(std::string const& text)
	{
		ScriptManager::instance()->getCharacterScript()->DoLuaString(text.c_str());
	}
	// The value of a Lua expression as text ("%.14g" for numbers, "nil" for nothing).
	std::string eval(std::string const& expression)
	{
		run("gEval = " + expression);
		lua_State* L = ScriptManager::instance()->getState();
		lua_getglobal(L, "gEval");
		std::string out = lua_isnil(L, -1) ? "nil"
			: lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
			: LuaBind::ToText(L, -1).c_str();
		lua_pop(L, 1);
		return out;
	}

	// Starts a new game with the hero at the middle of "france", where nothing else is, and
	// the camera standing still over that point; the level, or null (and a failure) when the
	// demo lacks it or the hero.
	Level* StartStillInFrance()
	{
		game->init("", "");
		game->setAlwaysActive(true);
		Level* france = game->getLevel("france");
		CharacterElement* player = game->getPlayerCharacter();
		EXPECT_TRUE(france && player);
		if (!france || !player)
			return nullptr;
		game->getCamera()->setFollowCharacter(nullptr, true);
		game->setActiveLevel(france);
		game->getCamera()->setCameraTo(0, 0);
		game->getCharacterManager()->placeCharacter(player, france, 0, 0);
		return france;
	}

	std::unique_ptr<TPlatform> platform;
	TSoundManager* soundManager = nullptr; // the platform's
	std::filesystem::path prefs;
	std::filesystem::path userDir; // the preferences folder, below prefs
	std::optional<TScopedEnv> resources;
	std::optional<TScopedEnv> dataHome;
	std::filesystem::path oldCwd;
	GameWindow* game = nullptr;
};

} // namespace sessiontest
