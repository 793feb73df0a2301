#pragma once

// A running toolkit manager with the game's hooks, so that every event takes the real road
// to the cheat keys (manager, global hook, Cheats), and typing as the platform sends it.

#include "toolkit/core/manager_testutil.h"

#include "game/levels/debugoverlays.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/screens/initialloadinggraphic.h"
#include "game/levels/options.h"
#include "game/screens/sabrgamehooks.h"
#include "game/story/cheats.h"
#include "game/story/debugfile.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/core/gamehooks.h"

#include <cctype>
#include <string>

namespace gametest {

class CheatKeysTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		ToolkitTest::SetUp();
		OvGUI::installGameHooks(&hooks);
		MakeManager();
	}

	// The game's singletons go after the manager.
	void TearDown() override
	{
		ToolkitTest::TearDown();
		InitialLoadingGraphic::deleteInstance();
		TutorialManager::deleteInstance();
		Cheats::deleteInstance();
		DebugFile::deleteInstance();
		PriorityMusicPlayer::deleteInstance();
		Options::deleteInstance();
	}

	// Each character as a key goes down (its unshifted key, letters upper-cased), the
	// character arrives and the key goes up, as the platform sends typing.
	void Type(std::string const& text)
	{
		for (char c : text) {
			int key = std::toupper(static_cast<unsigned char>(c));
			Event(TEvent::kKeyDown, 0, 0, key);
			Event(TEvent::kChar, 0, 0, static_cast<unsigned char>(c));
			Event(TEvent::kKeyUp, 0, 0, key);
		}
	}

	// The digit typed while W is held.
	void TypeWithW(char digit)
	{
		Event(TEvent::kKeyDown, 0, 0, 'W');
		Event(TEvent::kChar, 0, 0, 'w');
		Type(std::string(1, digit));
		Event(TEvent::kKeyUp, 0, 0, 'W');
	}

	// Brings the frame overlay to the mode with W and 6 (the cheat keys must be on).
	void SetOverlay(int mode)
	{
		DebugOverlays* overlays = DebugOverlays::instance();
		for (int i = 0; i < Cheats::kOverlayModes && overlays->getDraw800By600Overlay() != mode; ++i)
			TypeWithW('6');
		ASSERT_EQ(overlays->getDraw800By600Overlay(), mode);
	}

	SabrGameHooks hooks;
};

} // namespace gametest
