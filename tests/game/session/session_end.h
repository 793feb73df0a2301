#pragma once

// The end of a test's or a fuzz target's game session, in the program's order: the session
// ends, then what it leaves for the program to delete goes, before the manager's pictures.

#include "game/characters/charactermultipieces.h"
#include "game/characters/characterpiecedefs.h"
#include "game/dresser/randomdresser.h"
#include "game/economy/grounditemtypes.h"
#include "game/economy/itemtypes.h"
#include "game/economy/lootcalculator.h"
#include "game/levels/level.h"
#include "game/levels/sessionview.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/wavemakermanager.h"
#include "game/levels/options.h"
#include "game/screens/profiles.h"
#include "game/session/gamewindow.h"
#include "game/story/cheats.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"

namespace sessiontest {

// What a session leaves for the program to delete: the tables it reads and the singletons it
// makes.
inline void DeleteSessionTables()
{
	Level::deleteDefinitionTables();
	for (auto drop : {&LootCalculator::deleteInstance, &RandomDresser::deleteInstance,
		     &WaveMakerManager::deleteInstance, &ItemTypes::deleteInstance,
		     &GroundItemTypes::deleteInstance,
		     &SoundEffectSystem::deleteInstance, &PriorityMusicPlayer::deleteInstance,
		     &TutorialManager::deleteInstance, &ScriptManager::deleteInstance,
		     &Cheats::deleteInstance, &Profiles::deleteInstance, &Options::deleteInstance,
		     // The body layer definitions point into the manager's animations, which go
		     // with the manager.
		     &CharacterMultiPieces::deleteInstance, &CharacterPieceDefs::deleteInstance})
		drop();
}

inline void EndSession(GameWindow& game)
{
	game.finish();
	SessionView::set(nullptr);
	DeleteSessionTables();
}

} // namespace sessiontest
