#pragma once

// A new game's window on the X server, run in the test's own process: the session's sounds
// mix into a loopback device and "Player 1" is the active profile.

#include "game/realwindow_testutil.h"
#include "files/file.h"
#include "game/characters/characterelement.h"
#include "game/objects/particleengine.h"
#include "game/characters/camera.h"
#include "game/screens/profiles.h"
#include "game/session/gamewindow.h"
#include "game/session/session_end.h"
#include "platform/soundmanagerdata.h"
#include "sound/soundmanager.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemaps.h"
#include "support/poll.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

namespace sessiontest {

// Gives the platform a sound manager that mixes into a loopback device; the platform owns it.
inline TSoundManager* InstallLoopbackSound(TPlatform& platform)
{
	auto sound = std::make_unique<TSoundManagerData>(TSoundManagerData::TLoopback{44100});
	auto* manager = new TSoundManager(std::move(sound));
	manager->InitWithoutThread();
	platform.GetPlatformData()->mSoundManager = manager;
	return manager;
}

class GameWindowX11Test : public gametest::DemoPageTest<GameWindow> {
protected:
	GameWindowX11Test() : DemoPageTest("gamewindow") {}

	void SetUp() override
	{
		DemoPageTest::SetUp();
		if (!platform)
			return;
		soundManager = InstallLoopbackSound(*platform);
		Profiles::instance()->addProfile("Player 1");
		Profiles::instance()->forceActiveProfile();
	}
	void TearDown() override
	{
		if (page)
			EndSession(*page);
		DemoPageTest::TearDown();
	}

	// Frames until the camera has settled on the hero and the first mission's cannon smoke
	// has cleared.
	bool settleOnHero(CharacterElement* hero)
	{
		return testpoll::Poll([&] {
			frame();
			Camera* camera = page->getCamera();
			return camera->getFollowCharacter() == hero &&
				(camera->getPos() - hero->getCameraFollowPos()).getR() < 1.0 &&
				page->getParticleEngine()->getActiveCount() == 0;
		}, std::chrono::milliseconds(0));
	}

	TSoundManager* soundManager = nullptr; // the platform's
};

// The game window as the start-up makes it, in front, over the demo data but with the test's
// own characters file (the given XML) in place of the demo's.
class SessionPage : public GameWindow {
public:
	SessionPage()
	{
		setVisible(true);
		setAlwaysActive(true);
	}
};

class OwnCharactersX11Test : public gametest::DemoPageTest<SessionPage> {
protected:
	OwnCharactersX11Test(char const* title, std::string characters)
		: DemoPageTest(title), characters(std::move(characters))
	{
	}

	void SetUp() override
	{
		DemoPageTest::SetUp();
		if (IsSkipped() || HasFatalFailure())
			return;
		soundManager = InstallLoopbackSound(*platform);
		std::string pattern =
			(std::filesystem::temp_directory_path() / "qmownchars-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		own = pattern;
		std::ofstream(own / "characters.xml") << characters;
		// The demo's trackers name the demo's characters; these characters have none.
		std::ofstream(own / "characterchangetrackers.xml")
			<< "<characterchangetrackers>\n</characterchangetrackers>\n";
		TFile::ScanFolderForResources(own.c_str(), ".");
	}

	void TearDown() override
	{
		if (page)
			EndSession(*page);
		DemoPageTest::TearDown();
		if (!own.empty()) {
			std::error_code ignored;
			std::filesystem::remove_all(own, ignored);
		}
	}

	// A new game with the view resting where it starts; frames run until the pause button has
	// shown and the pictures of the cells are loaded (a loaded machine may take long, but not
	// this long).
	void startResting(std::initializer_list<char const*> cells)
	{
		GameWindow* game = page;
		game->init("", "");
		ASSERT_TRUE(game->isInitialized());
		game->getCamera()->setFollowCharacter(nullptr, true);
		game->getCamera()->setCameraTo(GameWindow::kNewGameX, GameWindow::kNewGameY);
		auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
		auto ready = [&] {
			if (!game->getExitButton()->wasVisibleLastUpdate())
				return false;
			for (char const* name : cells) {
				OvGUI::ImageMapCellPair* cell = OvGUI::ImageMaps::instance()->getCell(name);
				if (!cell || !cell->getImageMap()->isResident())
					return false;
			}
			return true;
		};
		do
			frame();
		while (!ready() && std::chrono::steady_clock::now() < deadline);
		ASSERT_TRUE(ready()) << "the pictures did not load";
	}

	std::string characters;
	TSoundManager* soundManager = nullptr; // the platform's
	std::filesystem::path own;
};

} // namespace sessiontest
