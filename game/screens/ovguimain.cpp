// STAND-IN until the game's screens are built: creates the options and the toolkit manager,
// counts a loading step once its pages are built, starts the script manager (start-up scripts
// and console), shows one screen ("demoscreen") whose demo pages are chosen with the number
// keys (1 panels and pictures, then the pages of the other demos), asks the music player for
// the title music while it shows, plays a click on every mouse press, runs the main loop and
// deletes everything again. The game window ("gamewindow") is built hidden; G on the demo
// screen starts a session in it and withdraws the title music, so that the session's songs
// take over. The screens the game window changes to (pause, level-up, retry, comic, map,
// inventory, main menu) are built hidden beside it, as stand-ins (game/screens/standinscreens.h).
#include "game/screens/ovguimain.h"

#include "game/characters/charactermultipieces.h"
#include "game/characters/characterpieceanimtypes.h"
#include "game/characters/characterpiecedefs.h"
#include "game/levels/level.h"
#include "game/objects/polydrawer.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/screens/democharacterpage.h"
#include "game/screens/demodialogspage.h"
#include "game/screens/demogallerypage.h"
#include "game/screens/demopicturespage.h"
#include "game/screens/demolevelpage.h"
#include "game/screens/demotilespage.h"
#include "game/screens/demoscreen.h"
#include "game/screens/demotextpage.h"
#include "game/screens/options.h"
#include "game/screens/profiles.h"
#include "game/screens/sabrgamehooks.h"
#include "game/screens/standinscreens.h"
#include "game/session/gamewindow.h"
#include "game/story/assetusagetracker.h"
#include "game/story/cheats.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/consoleprompt.h"
#include "toolkit/gamehooks.h"
#include "toolkit/manager.h"
#include "toolkit/random.h"
#include "toolkit/savereplay.h"
#include "toolkit/shapes.h"
#include "toolkit/window.h"

#include "app/platform.h"
#include "render/texture.h"

#include <iterator>
#include <memory>
#include <vector>

namespace {

// The demo pictures (a PNG with alpha, a JPEG with its mask, a JPEG-2000 picture), loaded on
// first draw when the OpenGL context exists.
class PicturePanel : public OvGUI::Window {
public:
	void draw() override
	{
		if (!isVisible() || !wasVisibleLastUpdate())
			return;
		if (!loaded) {
			loaded = true;
			logo = TTexture::Get("gfx/logo", 0);
			sky = TTexture::Get("gfx/sky", 0);
			gem = TTexture::Get("gfx/gem", 0);
		}
		float const x = float(getLeft());
		float const y = float(getTop());
		if (sky)
			sky->DrawSprite(x + 60, y + 60, 1.0f, 1.5f, 0.0f, 0);
		if (logo)
			logo->DrawSprite(x + 160, y + 60, 1.0f, 1.0f, 0.0f, 0);
		if (gem)
			gem->DrawSprite(x + 250, y + 60, 1.0f, 1.5f, 0.0f, 0);
		OvGUI::Window::draw();
	}

private:
	bool loaded = false;
	std::shared_ptr<TTexture> logo;
	std::shared_ptr<TTexture> sky;
	std::shared_ptr<TTexture> gem;
};

// A transparent window of the screen's size that holds one page's children.
class PagePanel : public OvGUI::Window {
public:
	PagePanel()
	{
		setUseVirtCoordPos(true, true);
		setUseVirtCoordDim(true, true);
		setVirtSize(1, 1);
	}
};

} // namespace

void OvGUImain()
{
	// The toolkit reaches the game's options and frame pieces through these until the
	// manager is gone.
	SabrGameHooks hooks;
	OvGUI::installGameHooks(&hooks);
	Options::instance();
	OvGUI::Manager* manager = OvGUI::Manager::instance();

	std::vector<std::unique_ptr<OvGUI::Window>> windows;
	auto screen = std::make_unique<DemoScreen>();
	screen->setName("demoscreen");
	screen->setUseVirtCoordPos(true, true);
	screen->setUseVirtCoordDim(true, true);
	screen->setVirtSize(1, 1);
	manager->addWindow(screen.get());
	DemoScreen* const demo = screen.get();
	// Takes the page keys before anything has been clicked.
	demo->setAlwaysActive(true);

	// Page 1: coloured panels aligned to the corners and the centre, and the demo pictures.
	auto panelsPage = std::make_unique<PagePanel>();
	OvGUI::Window* const first = panelsPage.get();
	screen->addPage(first);
	windows.push_back(std::move(panelsPage));

	struct PanelSpec {
		double r, g, b;
		int x, y, w, h;
		int alignH, alignV;
	};
	PanelSpec const specs[] = {
		{0.59, 0.46, 0.20, 40, 40, 300, 200, OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignTop},
		{0.25, 0.19, 0.05, 40, 40, 200, 300, OvGUI::Window::kAlignRight, OvGUI::Window::kAlignBottom},
		{0.20, 0.40, 0.60, 0, 0, 160, 120, OvGUI::Window::kAlignCentre, OvGUI::Window::kAlignMiddle},
	};
	for (PanelSpec const& s : specs) {
		auto panel = std::make_unique<ColourPanel>(s.r, s.g, s.b);
		panel->setPixSize(s.w, s.h);
		panel->setPixAlPos(s.x, s.y);
		panel->setAlign(s.alignH, s.alignV);
		first->addWindow(panel.get());
		windows.push_back(std::move(panel));
	}
	auto pictures = std::make_unique<PicturePanel>();
	pictures->setPixSize(300, 120);
	pictures->setPixAlPos(40, 40);
	pictures->setAlign(OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignBottom);
	first->addWindow(pictures.get());
	windows.push_back(std::move(pictures));

	// Pages 2 to 7: marked-up text, the image maps and animations, the widget gallery, the
	// framework's dialogs, the level tiles and the demo level.
	std::vector<std::unique_ptr<OvGUI::Window>> pages;
	pages.push_back(std::make_unique<DemoTextPage>());
	pages.push_back(std::make_unique<DemoPicturesPage>());
	pages.push_back(std::make_unique<DemoGalleryPage>());
	pages.push_back(std::make_unique<DemoDialogsPage>());
	pages.push_back(std::make_unique<DemoTilesPage>());
	pages.push_back(std::make_unique<DemoLevelPage>());
	pages.push_back(std::make_unique<DemoCharacterPage>());
	for (auto& page : pages)
		demo->addPage(page.get());
	windows.insert(windows.end(), std::make_move_iterator(pages.begin()),
		std::make_move_iterator(pages.end()));
	windows.insert(windows.begin(), std::move(screen));
	// The pages are built: one loading step. (The stand-in has nothing else to load; each
	// step holds the start-up for 20 ms, so it takes no more than it needs.)
	OvGUI::Manager::drawLoadBar();

	// The session's script host (each game session makes its own afresh): runs the start-up
	// scripts and serves the console's commands.
	ScriptManager::instance();

	// The game window, hidden until a session starts. The console's reload and load end the
	// running session and start the one asked for.
	auto game = std::make_unique<GameWindow>();
	game->setVisible(false);
	manager->addWindow(game.get());
	GameWindow* const session = game.get();
	// The screens the game window changes to, found by name, hidden until it does.
	for (auto& changeTo : standin::buildScreens()) {
		manager->addWindow(changeTo.get());
		windows.push_back(std::move(changeTo));
	}
	// The title music, as the main menu asks for it: above everything a session requests,
	// and kept when a session clears its music, until the screen hands over to the game.
	int titleMusic = PriorityMusicPlayer::instance()->addMusic("title", 1000, true);
	demo->setStartSession([session, demo, &titleMusic] {
		if (titleMusic != -1) {
			PriorityMusicPlayer::instance()->removeMusic(titleMusic);
			titleMusic = -1;
		}
		session->finish();
		session->init("Player 1", "");
		demo->setVisible(false);
		demo->setAlwaysActive(false);
		session->setVisible(true);
		session->setAlwaysActive(true);
	});
	if (OvGUI::ConsolePrompt* console = manager->getConsolePrompt()) {
		console->setSessionRestart([session](str profileName, str saveName) {
			session->finish();
			session->init(profileName, saveName);
		});
		console->setProfileNameSource([] { return Profiles::instance()->getActiveProfile(); });
	}

	TPlatform::SetConfig(TPlatform::kAutoMergeMask, "1");

	manager->run();

	AssetUsageTracker::instance()->writeResults();
	AssetUsageTracker::deleteInstance();

	demo->releaseSounds();

	// The session ends (and its levels, managers and script host go) before the screens.
	session->finish();
	manager->getRoot()->removeWindow(game.get());
	game.reset();

	// Children first, then the screen; the manager goes last.
	for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
		if (OvGUI::Window* parent = (*it)->getParent())
			parent->removeWindow(it->get());
		it->reset();
	}
	// The scripts' bindings point at the singletons below.
	ScriptManager::deleteInstance();
	// The level pages' definition tables point into the image maps and animations the manager
	// deletes.
	Level::deleteDefinitionTables();
	// The body-layer definitions and bundles point into the animations as well.
	CharacterPieceDefs::deleteInstance();
	CharacterMultiPieces::deleteInstance();
	CharacterPieceAnimTypes::deleteInstance();
	// The effect samples are timers of the manager's timer list and plays of the platform's
	// sound manager: they go before both.
	SoundEffectSystem::deleteInstance();
	OvGUI::SaveReplay::deleteInstance();
	OvGUI::Random::deleteInstance();
	TutorialManager::deleteInstance();
	PolyDrawer::deleteInstance();
	Cheats::deleteInstance();
	Profiles::deleteInstance();
	PriorityMusicPlayer::deleteInstance();
	Options::deleteInstance();
	OvGUI::Manager::deleteInstance();
	OvGUI::installGameHooks(nullptr);
}
