// The whole start-up and shut-down on a real window with the OpenGL back end, as the very first
// start of a player (the preferences folder is empty, the resources folder too): the load bar
// fills across its steps, "Player 1" is made and the logo screens hand straight over to the
// game window; a window close ends the main loop, after which "options.xml" and the profiles
// file are written under their names and the screens and singletons go in their order, the
// manager last.
#include "app/platform.h"
#include "base/task.h"
#include "game/screens/ovguimain.h"
#include "game/screens/profiles.h"
#include "gl/gldisplayhandler.h"
#include "platform/platformdata.h"
#include "render/renderer.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/ovgame.h"
#include "toolkit/core/window.h"
#include "window/windowmanager.h"

#include <gtest/gtest.h>
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include "qmlib/platform/tempfolders.h"
#include "support/logexpect.h"

namespace {

struct Samples {
	std::vector<int> barWidths; // inside width of the bar in each loading frame
	int framesAfterLoading = 0;
	bool mainMenuShown = false;
	bool logosShownFirst = false;
	bool gameShown = false;
	bool firstStart = false;
};

Samples gSamples;

bool Near(TColor32 c, int r, int g, int b)
{
	return std::abs(c.Red() - r) <= 2 && std::abs(c.Green() - g) <= 2 && std::abs(c.Blue() - b) <= 2;
}

bool Visible(char const* name)
{
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	OvGUI::Window* w = manager ? manager->getChild(name) : nullptr;
	return w && w->isVisible();
}

// Reads the drawing buffer before each frame is shown, and which screens show.
void SampleFrame()
{
	TGLDisplayHandler* handler = TGLDisplayHandler::GetInstance();
	if (!handler)
		return;
	if (!OvGUI::Manager::finishedLoading) {
		std::vector<TColor32> row(748);
		handler->ReadPixels(26, 570, 748, 1, row.data());
		int n = 0;
		while (n < 748 && Near(row[size_t(n)], 63, 48, 12))
			++n;
		gSamples.barWidths.push_back(n);
		return;
	}
	if (gSamples.framesAfterLoading == 0)
		gSamples.logosShownFirst = Visible("logoscreens") && !Visible("gamewindow");
	gSamples.mainMenuShown = gSamples.mainMenuShown || Visible("mainmenu");
	gSamples.gameShown = gSamples.gameShown || Visible("gamewindow");
	gSamples.firstStart = Profiles::instance()->getFirstTimePlayingGame();
	++gSamples.framesAfterLoading;
}

// Closes the window the way the window system does, once the game window has shown.
class CloseOnceTheGameShows : public TTask {
public:
	explicit CloseOnceTheGameShows(TPlatform* platform) : platform(platform) {}

	bool DoTask() override
	{
		if (sent || !gSamples.gameShown || gSamples.framesAfterLoading < 5)
			return true;
		sent = true;
		SDL_Event e{};
		e.type = SDL_WINDOWEVENT;
		e.window.event = SDL_WINDOWEVENT_CLOSE;
		e.window.windowID = SDL_GetWindowID(platform->GetPlatformData()->GetWindow());
		SDL_PushEvent(&e);
		return true;
	}

private:
	TPlatform* platform;
	bool sent = false;
};

// The file of that name anywhere below the folder; empty when there is none.
std::filesystem::path Find(std::filesystem::path const& folder, std::string const& name)
{
	std::error_code ignored;
	for (auto const& entry : std::filesystem::recursive_directory_iterator(folder, ignored))
		if (entry.path().filename() == name)
			return entry.path();
	return {};
}

std::string ReadWhole(std::filesystem::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(OvGUImainX11Test, AFirstStartGoesFromTheLogosIntoTheGameAndLeavesItsFilesAtTheEnd)
{
	if (!std::getenv("DISPLAY"))
		GTEST_SKIP() << "needs an X server (DISPLAY)";
	// Empty folders of the test's own: the program's are not empty once a start has written
	// its settings and profiles there, and then a start is no longer the first.
	platformtest::TTempFolders const folders;
	// The samples and the loading state stay as the start left them until the test has
	// checked them; then they go back, so that a later start in this program loads afresh.
	struct TRestore {
		~TRestore()
		{
			gSamples = Samples();
			OvGUI::Manager::finishedLoading = false;
			OvGUI::Manager::loadedChunks = 0;
		}
	} const restore;
	std::vector<std::string> steps;
	std::vector<bool> managerThere;
	setShutDownObserver([&](char const* step) {
		steps.push_back(step);
		managerThere.push_back(OvGUI::Manager::getInstanceIfAny() != nullptr);
	});
	ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
	{
		auto platform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		std::unique_ptr<TWindowManager> ownManager;
		if (!TWindowManager::GetInstance())
			ownManager = std::make_unique<TWindowManager>();
		platform->AdoptTask(new CloseOnceTheGameShows(platform.get()));
		gPostDrawFunc = &SampleFrame;

		// The resources folder is empty: the session's song is not found.
		TExpectLogErrors noMusic("No valid sound file found", TExpectLogErrors::kAnyNumber);
		// Each file the game needs is named as missing, once however often it is asked for.
		TExpectLogErrors noData("could not be read", TExpectLogErrors::kOneOrMore);
		TExpectLogErrors noStrings("String table could not be read: strings.xml: missing", 1);
		TExpectLogErrors noFont("Font file could not be read: fonts/ar.mvec: missing", 1);
		OvGUImain();

		gPostDrawFunc = nullptr;
		EXPECT_TRUE(OvGUI::Manager::finishedLoading);
		EXPECT_EQ(OvGUI::Manager::getInstanceIfAny(), nullptr);
		ownManager.reset();
		TRenderer::DeleteInstance();
	}
	SDL_Quit();
	setShutDownObserver(nullptr);

	// The bar grew with each loading step: the manager's, four screen steps, the session's
	// and the last one.
	ASSERT_GE(gSamples.barWidths.size(), 2u);
	for (size_t i = 1; i < gSamples.barWidths.size(); ++i)
		EXPECT_GE(gSamples.barWidths[i], gSamples.barWidths[i - 1]);
	EXPECT_GE(OvGUI::Manager::loadedChunks, 6);
	EXPECT_EQ(gSamples.barWidths.back(), OvGUI::OvGame::loadingBarWidth(OvGUI::Manager::loadedChunks));

	// From the logos straight into the game.
	EXPECT_TRUE(gSamples.logosShownFirst);
	EXPECT_TRUE(gSamples.firstStart);
	EXPECT_TRUE(gSamples.gameShown);
	EXPECT_FALSE(gSamples.mainMenuShown);

	// The files, under their names.
	std::filesystem::path const home = std::getenv("XDG_DATA_HOME");
	std::filesystem::path const options = Find(home, "options.xml");
	ASSERT_FALSE(options.empty());
	std::string const xml = ReadWhole(options);
	EXPECT_NE(xml.find("lih=\"88780\""), std::string::npos) << xml;
	EXPECT_NE(xml.find("windowed=\"false\""), std::string::npos) << "a first start is full screen";
	std::string const profiles = ReadWhole(options.parent_path() / "88780p123.xml");
	EXPECT_NE(profiles.find("active=\"Player 1\""), std::string::npos) << profiles;

	// The shut-down order: the files, the screens as they were built, the singletons, the
	// manager last and present until then.
	std::vector<std::string> const expected = {"Options::writeXML", "Profiles::writeXML",
		"AssetUsageTracker", "LogoScreens", "MainMenu", "GameWindow", "InventoryWindow",
		"ComicWindow", "LevelUpWindow", "GameMapWindow", "CreditsWindow", "OptionsWindow",
		"AchievementsWindow", "DisplayConfirmWindow", "EnterNameWindow", "ChangePlayerWindow",
		"DeletePlayerWindow", "ConfirmExitWindow", "GameRetryWindow", "PauseWindow",
		"MedalSubmitWindow", "MedalSubmitResult", "ScriptManager", "Profiles", "Options",
		"Cheats", "RandomDresser", "LootCalculator", "PriorityMusicPlayer", "TileElementDefs",
		"ExperienceSystem", "CharacterPieceDefs", "CharacterMultiPieces", "CharacterPieceAnimTypes",
		"EntityDefs", "CombatEngine", "TutorialManager", "WaveMakerManager",
		"ItemTypes", "GroundItemTypes", "MoneyElement", "DoorTypes", "ChairTypes", "ClickObjectElementDefs", "PolyDrawer",
		"StateMessages", "LoadingDisplay", "SoundEffectSystem", "OvGUI::Random",
		"OvGUI::SaveReplay", "DebugVars", "OvGUI::Manager"};
	EXPECT_EQ(steps, expected);
	EXPECT_EQ(std::count(managerThere.begin(), managerThere.end(), false), 0);
}

} // namespace
