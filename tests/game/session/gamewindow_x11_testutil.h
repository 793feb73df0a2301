#pragma once

// A new game's window on the X server, run in the test's own process: the session's sounds
// mix into a loopback device and "Player 1" is the active profile.

#include "game/realwindow_testutil.h"
#include "game/screens/profiles.h"
#include "game/session/gamewindow.h"
#include "game/session/session_end.h"
#include "platform/soundmanagerdata.h"
#include "sound/soundmanager.h"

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

	TSoundManager* soundManager = nullptr; // the platform's
};

} // namespace sessiontest
