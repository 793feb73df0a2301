#pragma once

// Shared fixture of the character tests: a file layer in a temporary folder with definition
// files given as text, the fake clock driving the frame timer, a window for levels, and the
// character singletons removed after each test.

#include "qmlib/files/file_testutil.h"

#include "base/timesource.h"
#include "game/characters/characterelement.h"
#include "game/characters/combatengine.h"
#include "game/characters/experiencesystem.h"
#include "game/characters/statemessages.h"
#include "game/economy/pickupelement.h"
#include "game/levels/elementengine.h"
#include "game/levels/layer.h"
#include "game/levels/level.h"
#include "game/levels/quadtree.h"
#include "game/story/scriptmanager.h"
#include "toolkit/geometry/convexpolygon.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/window.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace chartest {

// The pick-ups lying in the level's character layer.
inline std::vector<PickUpElement*> PickUpsLyingIn(Level* level)
{
	std::vector<Element*> all;
	level->getElementEngine()->getLayer(6)->getQuadtree(kIntersectNone)->getUnsortedElements(
		-32768, -32768, 32767, 32767, all);
	std::vector<PickUpElement*> out;
	for (Element* e : all)
		if (auto* p = dynamic_cast<PickUpElement*>(e))
			out.push_back(p);
	return out;
}

class CharactersTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		OvGUI::ConvexPolygon::setFrameClock([]() -> uint32_t { return 0; });
		clock.SetMicroseconds(5000000);
		OvGUI::Timer::instance()->update();
	}
	void TearDown() override
	{
		StateMessages::deleteInstance();
		CombatEngine::deleteInstance();
		ExperienceSystem::deleteInstance();
		ScriptManager::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
		OvGUI::Random::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::ConvexPolygon::setFrameClock(nullptr);
		for (auto const& file : files)
			TFile::AddMemoryFile(file.first.c_str(), nullptr, 0);
		filetest::TFileLayerTest::TearDown();
	}

	// A file of the editable-assets folder with the given text.
	void file(std::string const& name, std::string const& text)
	{
		std::string& held = files[name];
		held = text;
		TFile::AddMemoryFile(name.c_str(), held.data(), uint32_t(held.size()));
	}

	// The eight start-up script files of the session's script manager, all defining nothing but
	// characters.lua.
	void scripts(std::string const& charactersLua)
	{
		for (char const* name : ScriptManager::kStartupFiles)
			file(std::string("scripts/") + name, name == std::string("characters.lua")
			                                         ? charactersLua
			                                         : std::string("-- nothing\n"));
	}

	// A string table of the given label and text pairs.
	void strings(std::vector<std::pair<std::string, std::string>> const& entries)
	{
		std::string xml = "<Workbook><Worksheet><Table>";
		for (auto const& [label, text] : entries)
			xml += "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text
			     + "</Data></Cell></Row>";
		file("strings.xml", xml + "</Table></Worksheet></Workbook>");
		OvGUI::StringTable::deleteInstance();
	}

	// One frame of ms milliseconds on the fake clock.
	void frame(uint32_t ms)
	{
		clock.AdvanceMs(ms);
		OvGUI::Timer::instance()->update();
	}

	// A level whose engine has the seven layers the levels of the game have (characters
	// stand in layer 6).
	std::unique_ptr<Level> level()
	{
		auto l = std::make_unique<Level>(&window, nullptr);
		for (int i = 0; i < 7; ++i)
			l->getElementEngine()->addLayer();
		return l;
	}

	// The elements of a layer's moving tree.
	static std::vector<Element*> movingIn(Level* l, int layer)
	{
		std::vector<Element*> out;
		Quadtree* tree = l->getElementEngine()->getLayer(layer)->getQuadtree(kIntersectMoving);
		tree->getUnsortedElements(-32768, -32768, 32767, 32767, out);
		return out;
	}
	static bool standsIn(Level* l, int layer, Element* e)
	{
		auto all = movingIn(l, layer);
		return std::find(all.begin(), all.end(), e) != all.end();
	}

	TManualTimeSource clock;
	TScopedTimeSource scoped{clock};
	OvGUI::Window window;
	std::map<std::string, std::string> files;
};

} // namespace chartest
