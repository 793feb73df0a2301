#pragma once

// Helpers of the game tests that run a manager on a real window with the OpenGL back end and
// the game's hooks: one frame drawn and read back, and the singletons such a test leaves
// behind.

#include "base/color.h"
#include "render/renderer.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/screens/options.h"
#include "game/screens/sabrgamehooks.h"
#include "game/story/cheats.h"
#include "game/story/tutorialmanager.h"
#include "support/golden.h"
#include "toolkit/animationdefs.h"
#include "toolkit/fonts.h"
#include "toolkit/gamehooks.h"
#include "toolkit/imagemaps.h"
#include "toolkit/manager.h"
#include "toolkit/random.h"
#include "toolkit/savereplay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gametest {

// Draws the manager's windows once over the background colour and reads the width x height
// frame back (rows top first).
inline void DrawManagerFrame(int32_t width, int32_t height, TColor const& background,
                             std::vector<TColor32>* pixels)
{
	TRenderer* renderer = TRenderer::GetInstance();
	ASSERT_TRUE(renderer->BeginDraw(false));
	renderer->FillRect(TURect(0, 0, width, height), background);
	ASSERT_TRUE(renderer->Begin2d());
	OvGUI::Manager::instance()->draw();
	renderer->End2d();
	*pixels = goldentest::ReadFrame(0, 0, width, height);
	renderer->EndDraw(false);
}

// Deletes the manager and the singletons that running it makes, takes the game's hooks out
// and puts the loading state back, so that the next test starts afresh.
inline void DeleteManagerAndSingletons()
{
	// The tile definitions point into the image maps and animations.
	TileElementDefs::deleteInstance();
	OvGUI::Manager::deleteInstance();
	OvGUI::installGameHooks(nullptr);
	OvGUI::AnimationDefs::deleteInstance();
	OvGUI::ImageMaps::deleteInstance();
	OvGUI::Fonts::deleteInstance();
	OvGUI::SaveReplay::deleteInstance();
	OvGUI::Random::deleteInstance();
	TutorialManager::deleteInstance();
	Cheats::deleteInstance();
	PriorityMusicPlayer::deleteInstance();
	Options::deleteInstance();
	OvGUI::Manager::finishedLoading = false;
	OvGUI::Manager::loadedChunks = 0;
}

} // namespace gametest
