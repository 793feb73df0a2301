#pragma once

// Shared fixture of the story-scripting tests: start-up script files as memory files, the
// captured debug log, and the script manager with the singletons it creates removed again.

#include "game/objects/prioritymusicplayer.h"
#include "game/singletons_testutil.h"
#include "game/levels/options.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "qmlib/script/script_testutil.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"

#include <lua.hpp>

#include <string>

class StoryScriptTest : public ScriptTestBase {
protected:
	void TearDown() override
	{
		ScriptManager::deleteInstance();
		TutorialManager::deleteInstance();
		PriorityMusicPlayer::deleteInstance();
		Options::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::Random::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		gametest::LeaveNothingBehind();
		ScriptTestBase::TearDown();
	}

	// A start-up file (by its name in the scripts folder), for the next manager.
	void AddStartupFile(std::string const& name, std::string const& text)
	{
		AddFile(std::string(OvGUI::Pathnames::instance()->getScripts().c_str()) + name, text);
	}

	ScriptManager* SM() { return ScriptManager::instance(); }
	lua_State* State() { return SM()->getState(); }
	std::string G(char const* name) { return Global(State(), name); }
	// Runs Lua text on the master state.
	void Run(std::string const& text) { SM()->getCharacterScript()->DoLuaString(text.c_str()); }
};
