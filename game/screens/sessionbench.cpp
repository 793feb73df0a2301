#include "game/screens/sessionbench.h"

#include "base/framestats.h"
#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/screens/gameretrywindow.h"
#include "game/screens/logoscreens.h"
#include "game/screens/mainmenu.h"
#include "game/screens/screenconventions.h"
#include "game/characters/camera.h"
#include "game/session/gamewindow.h"
#include "toolkit/core/framebench.h"
#include "toolkit/files/random.h"
#include "toolkit/widgets/textbutton.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <string>

namespace {

class SessionBenchScenes : public OvGUI::FrameBenchScenes {
public:
	bool prepare(OvGUI::FrameBench& bench, std::string const& scene) override
	{
		GameWindow* game = startGame(bench);
		if (!game)
			return false;
		CharacterElement* hero = game->getPlayerCharacter();
		CharacterManager* roster = game->getCharacterManager();
		if (!hero || !roster)
			return false;
		if (scene == "memory")
			return cycleSessions(*game);
		if (scene != preparing) {
			// Every scene starts from its own place, with the same draws.
			preparing = scene;
			OvGUI::Random::instance()->seed(37);
			if (scene == "rain" || scene == "inn") {
				// The levels' load positions: the harbour in the storm, the inn's hall.
				char const* level = scene == "rain" ? "england" : "tarbesinn";
				int const y = scene == "rain" ? 250 : 120;
				roster->placeCharacter(hero, game->getLevel(level), 0, y);
			} else {
				roster->placeCharacter(hero, game->getLevel(GameWindow::kStartLevel),
					int(GameWindow::kNewGameX), int(GameWindow::kNewGameY));
			}
			game->getCamera()->setFollowCharacter(hero, true);
			if (scene == "walk")
				hero->playerPathfindToPos(int(GameWindow::kNewGameX) + 3000, int(GameWindow::kNewGameY));
			else if (scene == "fight")
				hero->playerPathfindToPos(-9730, 17285);
			return scene != "fight";
		}
		// The fight stands once the brigands have turned on the hero and he fences.
		CharacterElement* brigand = roster->getCharacter("brigand1");
		if (!brigand || !hero->isEnemy(brigand) || !hero->getStateFighting())
			return false;
		OvGUI::Random::instance()->seed(41);
		return true;
	}

	void step(std::string const& scene) override
	{
		if (scene != "fight")
			return;
		// The hero is kept alive, low enough for the warning of low health: the scene is the
		// fight, not the retry screen.
		GameWindow* game = screens::findScreen<GameWindow>("gamewindow");
		CharacterElement* hero = game ? game->getPlayerCharacter() : nullptr;
		if (hero && hero->getHitPoints() < hero->getMaxHitPoints() * 15 / 100)
			hero->setHitPoints(hero->getMaxHitPoints() * 15 / 100);
	}

private:
	// Resident memory in kilobytes (/proc/self/statm), 0 when unreadable.
	static long residentKb()
	{
		long pages = 0;
		long resident = 0;
		if (FILE* f = std::fopen("/proc/self/statm", "r")) {
			if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
				resident = 0;
			std::fclose(f);
		}
		return resident * (sysconf(_SC_PAGESIZE) / 1024);
	}

	// Ten "Try Again"s, then ten loads of a save made at the start, each followed by two
	// seconds of play; one line of resident memory after the first session and after each.
	bool cycleSessions(GameWindow& game)
	{
		constexpr int kSettle = 120;
		constexpr int kCycles = 10;
		auto* retry = screens::findScreen<GameRetryWindow>("gameretrywindow");
		if (!retry)
			return true;
		if (retryPending) {
			// The retry screen comes in, its button is pressed, and the game comes back.
			if (retry->isVisible() && !retry->getTransition() && !retryPressed) {
				retryPressed = true;
				retry->buttonReleased(retry->getRetryButton());
			}
			if (!retryPressed || retry->isVisible() || !game.isVisible() || game.getTransition())
				return false;
			retryPending = false;
			retryPressed = false;
		}
		if (++settled < kSettle)
			return false;
		settled = 0;
		char const* what = cycle == 0 ? "first" : cycle <= kCycles ? "retry" : "load";
		int const number = cycle == 0 ? 0 : cycle <= kCycles ? cycle : cycle - kCycles;
		std::printf("memory after=%s%d rss_kb=%ld\n", what, number, residentKb());
		std::fflush(stdout);
		if (cycle == 0) {
			game.saveProgress("sessionbenchpr");
			game.savePersistentStats("sessionbenchpe");
		}
		if (++cycle > 2 * kCycles)
			return true;
		if (cycle <= kCycles) {
			game.showRetryWindow("");
			retryPending = true;
		} else {
			game.finish();
			game.init("", "sessionbench");
		}
		return false;
	}

	// Clicks the logos away, presses "Play" on the main menu and marks both first frames;
	// the game once it shows.
	GameWindow* startGame(OvGUI::FrameBench& bench)
	{
		auto* game = screens::findScreen<GameWindow>("gamewindow");
		if (gameShown)
			return game;
		auto* menu = screens::findScreen<MainMenu>("mainmenu");
		if (!game || !menu)
			return nullptr;
		if (!menuShown) {
			auto* logos = screens::findScreen<LogoScreens>("logoscreens");
			bool const logosShown = logos && logos->isVisible();
			if (logosShown)
				logos->setMouseReleased();
			// A player's first start goes from the logos straight into the game.
			if (!logosShown && game->isVisible() && game->isInitialized()) {
				gameShown = true;
				bench.markNextFrame("game");
				return game;
			}
			if (!menu->isVisible() || menu->getTransition() || (logos && logos->isVisible()))
				return nullptr;
			menuShown = true;
			bench.markNextFrame("menu");
			menuMarkedAt = TFrameStats::Get().mDrawn;
			return nullptr;
		}
		// "Play" once the menu's frame is drawn: it loads the session before it returns.
		if (!playPressed) {
			if (TFrameStats::Get().mDrawn <= menuMarkedAt)
				return nullptr;
			playPressed = true;
			menu->buttonReleased(menu->getPlayButton());
			return nullptr;
		}
		if (!game->isVisible() || !game->isInitialized() || menu->isVisible())
			return nullptr;
		gameShown = true;
		bench.markNextFrame("game");
		return game;
	}

	int cycle = 0;
	int settled = 0;
	bool retryPending = false;
	bool retryPressed = false;
	bool menuShown = false;
	bool playPressed = false;
	bool gameShown = false;
	uint64_t menuMarkedAt = 0;
	std::string preparing;
};

} // namespace

std::unique_ptr<OvGUI::FrameBenchScenes> makeSessionBenchScenes()
{
	return std::make_unique<SessionBenchScenes>();
}
