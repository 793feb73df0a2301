#pragma once

// A new game's window on the X server, run in the test's own process: the session's sounds
// mix into a loopback device and "Player 1" is the active profile.

#include "game/realwindow_testutil.h"
#include "game/characters/characterelement.h"
#include "game/objects/particleengine.h"
#include "game/session/camera.h"
#include "game/screens/profiles.h"
#include "game/session/gamewindow.h"
#include "game/session/session_end.h"
#include "platform/soundmanagerdata.h"
#include "sound/soundmanager.h"
#include "support/poll.h"

#include <chrono>
#include <memory>

namespace sessiontest {

class GameWindowX11Test : public gametest::DemoPageTest<GameWindow> {
protected:
	GameWindowX11Test() : DemoPageTest("gamewindow") {}

	void SetUp() override
	{
		DemoPageTest::SetUp();
		if (!platform)
			return;
		auto sound = std::make_unique<TSoundManagerData>(TSoundManagerData::TLoopback{44100});
		soundManager = new TSoundManager(std::move(sound));
		soundManager->InitWithoutThread();
		platform->GetPlatformData()->mSoundManager = soundManager;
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

} // namespace sessiontest
