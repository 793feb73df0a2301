#include "game/screens/ovguimain.h"

#include "game/characters/charactermultipieces.h"
#include "game/characters/characterpieceanimtypes.h"
#include "game/characters/characterpiecedefs.h"
#include "game/characters/combatengine.h"
#include "game/characters/experiencesystem.h"
#include "game/characters/statemessages.h"
#include "game/dresser/randomdresser.h"
#include "game/screens/inventorywindow.h"
#include "game/economy/grounditemtypes.h"
#include "game/economy/itemtypes.h"
#include "game/economy/lootcalculator.h"
#include "game/economy/moneyelement.h"
#include "game/levels/entitydefs.h"
#include "game/levels/level.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/chairtypes.h"
#include "game/objects/clickobjectelementdefs.h"
#include "game/objects/doortypes.h"
#include "game/objects/polydrawer.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/wavemakermanager.h"
#include "game/screens/achievementswindow.h"
#include "game/screens/changeplayerwindow.h"
#include "game/screens/confirmexitwindow.h"
#include "game/screens/creditswindow.h"
#include "game/screens/demoscreen.h"
#include "game/screens/enternamewindow.h"
#include "game/screens/gamemapwindow.h"
#include "game/screens/gameretrywindow.h"
#include "game/screens/levelupwindow.h"
#include "game/screens/loadingdisplay.h"
#include "game/screens/logoscreens.h"
#include "game/screens/mainmenu.h"
#include "game/screens/medalsubmitwindow.h"
#include "game/levels/options.h"
#include "game/screens/optionswindow.h"
#include "game/screens/pausewindow.h"
#include "game/screens/profiles.h"
#include "game/screens/sabrgamehooks.h"
#include "game/session/gamewindow.h"
#include "game/story/assetusagetracker.h"
#include "game/story/cheats.h"
#include "game/screens/comicwindow.h"
#include "game/story/debugvars.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/widgets/consoleprompt.h"
#include "toolkit/core/gamehooks.h"
#include "toolkit/core/input.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/transition.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/wholedata.h"

#include "app/platform.h"
#include "base/activity.h"
#include "base/debug.h"
#include "files/file.h"

#include <memory>
#include <vector>

namespace {

std::function<void(char const*)>& shutDownObserver()
{
	static std::function<void(char const*)> observer;
	return observer;
}

void step(char const* name)
{
	if (shutDownObserver())
		shutDownObserver()(name);
}

// One top-level screen of the run and the name its shut-down step reports.
struct Screen {
	char const* className;
	OvGUI::Window* window;
};

// The screens in the order they are built, added and deleted. The load bar moves on after the
// first, sixth, eleventh and seventeenth.
std::vector<Screen> buildScreens(GameWindow*& game)
{
	std::vector<Screen> screens;
	auto add = [&screens](char const* className, OvGUI::Window* window) {
		window->setVisible(false);
		screens.push_back({className, window});
		size_t const n = screens.size();
		if (n == 1 || n == 6 || n == 11 || n == 17)
			OvGUI::Manager::drawLoadBar();
	};
	add("LogoScreens", new LogoScreens());
	add("MainMenu", new MainMenu());
	game = new GameWindow();
	add("GameWindow", game);
	add("InventoryWindow", new InventoryWindow());
	add("ComicWindow", new ComicWindow());
	add("LevelUpWindow", new LevelUpWindow());
	add("GameMapWindow", new GameMapWindow(game));
	add("CreditsWindow", new CreditsWindow());
	add("OptionsWindow", new OptionsWindow());
	add("AchievementsWindow", new AchievementsWindow());
	add("DisplayConfirmWindow", new DisplayConfirmWindow());
	add("EnterNameWindow", new EnterNameWindow());
	add("ChangePlayerWindow", new ChangePlayerWindow());
	add("DeletePlayerWindow", new DeletePlayerWindow());
	add("ConfirmExitWindow", new ConfirmExitWindow());
	add("GameRetryWindow", new GameRetryWindow());
	add("PauseWindow", new PauseWindow());
	add("MedalSubmitWindow", new MedalSubmitWindow());
	add("MedalSubmitResult", new MedalSubmitResult());
	return screens;
}

// The game's singletons, deleted in this order once the screens are gone, the manager last.
// The script host goes first: its bindings point at the others.
struct Singleton {
	char const* className;
	void (*deleteInstance)();
};
Singleton const kSingletons[] = {
	{"ScriptManager", &ScriptManager::deleteInstance},
	{"Profiles", &Profiles::deleteInstance},
	{"Options", &Options::deleteInstance},
	{"Cheats", &Cheats::deleteInstance},
	{"RandomDresser", &RandomDresser::deleteInstance},
	{"LootCalculator", &LootCalculator::deleteInstance},
	{"PriorityMusicPlayer", &PriorityMusicPlayer::deleteInstance},
	{"TileElementDefs", &TileElementDefs::deleteInstance},
	{"ExperienceSystem", &ExperienceSystem::deleteInstance},
	{"CharacterPieceDefs", &CharacterPieceDefs::deleteInstance},
	{"CharacterMultiPieces", &CharacterMultiPieces::deleteInstance},
	{"CharacterPieceAnimTypes", &CharacterPieceAnimTypes::deleteInstance},
	{"EntityDefs", &EntityDefs::deleteInstance},
	{"CombatEngine", &CombatEngine::deleteInstance},
	{"TutorialManager", &TutorialManager::deleteInstance},
	{"WaveMakerManager", &WaveMakerManager::deleteInstance},
	{"ItemTypes", &ItemTypes::deleteInstance},
	// After the item types, which point at the ground looks; the coins' shared areas last.
	{"GroundItemTypes", &GroundItemTypes::deleteInstance},
	{"MoneyElement", &MoneyElement::releaseSharedPolygons},
	{"DoorTypes", &DoorTypes::deleteInstance},
	{"ChairTypes", &ChairTypes::deleteInstance},
	{"ClickObjectElementDefs", &ClickObjectElementDefs::deleteInstance},
	{"PolyDrawer", &PolyDrawer::deleteInstance},
	{"StateMessages", &StateMessages::deleteInstance},
	{"LoadingDisplay", &LoadingDisplay::deleteInstance},
	// The effect samples are timers of the manager's timer list and plays of the platform's
	// sound manager: they go before both.
	{"SoundEffectSystem", &SoundEffectSystem::deleteInstance},
	{"OvGUI::Random", &OvGUI::Random::deleteInstance},
	{"OvGUI::SaveReplay", &OvGUI::SaveReplay::deleteInstance},
	{"DebugVars", &DebugVars::deleteInstance},
};

} // namespace

void setShutDownObserver(std::function<void(char const*)> observer)
{
	shutDownObserver() = std::move(observer);
}

void deleteGameSingletons()
{
	for (Singleton const& s : kSingletons) {
		step(s.className);
		s.deleteInstance();
	}
	// What is left of the level definition tables, which point into the image maps and
	// animations the manager deletes.
	Level::deleteDefinitionTables();
}

void registerGameFolders()
{
	GameWindow::registerLowerFolders();
	Profiles::registerWithSession();
}

void OvGUImain()
{
	registerGameFolders();

	// The toolkit reaches the game's options and frame pieces through these until the
	// manager is gone.
	SabrGameHooks hooks;
	OvGUI::installGameHooks(&hooks);

	// 1 to 3: the settings, the manager with their display mode, the joystick.
	Options* options = Options::instance();
	OvGUI::Manager* manager = OvGUI::Manager::instance();
	// Without its string table the game shows keys in place of its texts, without its image
	// maps or animations no pictures, without its fonts the plain stand-in face, without its
	// story scripts no story: say why, once each. The readers of the string table, the image
	// maps, the animations and the story scripts tell a folder in their place themselves; the
	// font and picture readers are silent (a toolkit asked for a file that is not there cannot
	// know whether it was needed), so any reason is told for those here.
	OvGUI::Pathnames* paths = OvGUI::Pathnames::instance();
	// The game's whole data is meant to be there: the readers of its definition files, read
	// as each is first needed, name a missing one, and a story script that defines nothing is
	// told.
	OvGUI::setWholeDataExpected(true);
	struct Needed {
		char const* what;
		str file;
		bool readerTellsFolder;
	};
	std::vector<Needed> needed = {
		{"String table", paths->getEditableAssets() + "strings.xml", true},
		{"Image maps", paths->getGraphics() + "imagemaps.xml", true},
		{"Animations", paths->getEditableAssets() + "animationdefs.bin", true},
		{"Font file", paths->getFonts() + "ar.mvec", false},
		{"Font file", paths->getFonts() + "br.mvec", false},
		{"Chunked image", paths->getGraphics() + "bigmap.xml", false},
	};
	for (char const* file : ScriptManager::kStartupFiles)
		needed.push_back({"Story script", paths->getScripts() + file, true});
	for (auto const& n : needed) {
		if (TFile::Exists(n.file))
			continue;
		if (!n.readerTellsFolder || TFile::WhyUnreadable(n.file) == str("missing"))
			TFile::ReportUnreadable(n.what, n.file);
	}
	if (options->isJoystickOn())
		OvGUI::Input::instance()->enableJoystick(0);

	// 4 and 5: the screens, hidden, added in the order they were built.
	GameWindow* game = nullptr;
	std::vector<Screen> screens = buildScreens(game);
	for (Screen const& s : screens)
		manager->addWindow(s.window);
	LogoScreens* logos = static_cast<LogoScreens*>(screens.front().window);

	// The developer's demo screen: built and shown only when the developer setting asks.
	std::unique_ptr<DemoScreen> demo;
	if (TPlatform::IsEnabled(DemoScreen::kDeveloperSetting)) {
		demo = std::make_unique<DemoScreen>();
		demo->addDemoPages();
		demo->setVisible(false);
		manager->addWindow(demo.get());
		DemoScreen* const shown = demo.get();
		demo->setStartSession([game, shown] {
			shown->setVisible(false);
			shown->setAlwaysActive(false);
			game->setVisible(true);
			game->setAlwaysActive(true);
		});
	}

	// The script host serves the console's commands from the start.
	ScriptManager::instance();
	if (OvGUI::ConsolePrompt* console = manager->getConsolePrompt()) {
		console->setSessionRestart([game](str profileName, str saveName) {
			game->finish();
			game->init(profileName, saveName);
		});
		console->setProfileNameSource([] { return Profiles::instance()->getActiveProfile(); });
	}

	// 6: the profiles; the very first start makes "Player 1".
	Profiles* profiles = Profiles::instance();
	if (profiles->hasActiveProfile()) {
		profiles->setFirstTimePlayingGame(false);
	} else {
		profiles->setFirstTimePlayingGame(true);
		profiles->createDefaultProfile();
		profiles->forceActiveProfile();
	}

	// 7 and 8: the session of the active profile.
	game->init(profiles->getActiveProfile(), str());
	OvGUI::Manager::drawLoadBar();

	// 9: the logos start the run (or the developer's demo screen in their place).
	OvGUI::Transition* show = new OvGUI::Transition();
	show->setType(1);
	show->setTotalTime(0);
	if (demo) {
		demo->setAlwaysActive(true);
		demo->setTransition(show);
	} else {
		logos->setTransition(show);
	}

	// 10.
	TPlatform::SetConfig(TPlatform::kAutoMergeMask, "1");
	manager->run();

	// Shut-down: the settings and the profiles first.
	TActivity shuttingDown("shut-down");
	step("Options::writeXML");
	Options::instance()->writeXML();
	step("Profiles::writeXML");
	Profiles::instance()->writeXML();
	step("AssetUsageTracker");
	AssetUsageTracker::instance()->writeResults();
	AssetUsageTracker::deleteInstance();

	// The screens in the order they were built; the game window's session ends and is saved
	// as it goes.
	for (Screen& s : screens) {
		step(s.className);
		if (s.window == game)
			game->finish();
		if (OvGUI::Window* parent = s.window->getParent())
			parent->removeWindow(s.window);
		delete s.window;
		s.window = nullptr;
	}
	if (demo) {
		step("DemoScreen");
		demo->releaseSounds();
		manager->getRoot()->removeWindow(demo.get());
		demo.reset();
	}

	deleteGameSingletons();
	step("OvGUI::Manager");
	OvGUI::Manager::deleteInstance();
	OvGUI::installGameHooks(nullptr);
	// Faults that recurred were named once; how often they came again is told last.
	WriteDbgRepeatSummary();
}
