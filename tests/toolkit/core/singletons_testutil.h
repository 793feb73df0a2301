#pragma once

// The toolkit's shared singletons that a manager deletes with itself, for the tests that made
// them without one: a table read on first use (the pictures of a definition, a string, a
// folder name) stays for every later test of the program unless the test deletes it.

#include "toolkit/core/eggtimers.h"
#include "toolkit/core/input.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemaps.h"

namespace tktest {

// Once no manager is left (its windows and cursor hold pictures of these tables).
inline void DeleteManagerSingletons()
{
	if (OvGUI::Manager::getInstanceIfAny())
		return;
	for (auto drop : {&OvGUI::Timer::deleteInstance, &OvGUI::Fonts::deleteInstance,
		     &OvGUI::ImageMaps::deleteInstance, &OvGUI::AnimationDefs::deleteInstance,
		     &OvGUI::EggTimers::deleteInstance, &OvGUI::StringTable::deleteInstance,
		     &OvGUI::Shapes::deleteInstance, &OvGUI::Input::deleteInstance,
		     &OvGUI::Pathnames::deleteInstance, &OvGUI::SaveReplay::deleteInstance,
		     &OvGUI::Random::deleteInstance})
		drop();
}

} // namespace tktest
