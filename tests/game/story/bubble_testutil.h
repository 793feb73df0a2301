#pragma once

// Shared fixture of the bubble tests: the character fixture's files and fake clock, an image
// map of bubble and HUD button cells with fixed sizes (never loaded: nothing is drawn from
// them), the "bubbleout" effect heard through the sound system's listener, and a plain window
// whose visible sprite area is (0, 0)-(800, 600).

#include "game/characters/characters_testutil.h"

#include "game/objects/soundeffectsystem.h"
#include "game/story/bubble.h"
#include "game/story/tutorialmanager.h"
#include "game/objects/tsoundhelper.h"
#include "support/logexpect.h"
#include "toolkit/core/eggtimers.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemaps.h"

#include <string>
#include <utility>
#include <vector>

namespace bubbletest {

// Cell sizes of the fixture, by name.
struct CellSize {
	char const* name;
	int w, h;
};
inline std::vector<CellSize> const& FixtureCells()
{
	static std::vector<CellSize> const cells = {
		// speech: corners 20 x 22, side edges 16 x 8, top and bottom edges 8 x 18, side
		// arrows 20 x 25, top and bottom arrows 27 x 21, the name tab 12, 8, 12 x 20
		{"tile_speech_bubble_bottom_right_corner", 20, 22},
		{"tile_speech_bubble_bottom_left_corner", 20, 22},
		{"tile_speech_bubble_top_left_corner", 20, 22},
		{"tile_speech_bubble_top_right_corner", 20, 22},
		{"tile_speech_bubble_right", 16, 8},
		{"tile_speech_bubble_left", 16, 8},
		{"tile_speech_bubble_bottom", 8, 18},
		{"tile_speech_bubble_top", 8, 18},
		{"tile_speech_arrow_right", 20, 25},
		{"tile_speech_arrow_left", 20, 25},
		{"tile_speech_arrow_bottom", 27, 21},
		{"tile_speech_arrow_top", 27, 21},
		{"tile_speech_title_left", 12, 20},
		{"tile_speech_title_middle", 8, 20},
		{"tile_speech_title_right", 12, 20},
		// thought: corners 16 x 16, side edges 16 x 12, top and bottom edges 12 x 16, side
		// dots 21 x 19, top and bottom dots 20 x 19
		{"tile_speech_thought_bottom_right_corner", 16, 16},
		{"tile_thought_bubble_bottom_left_corner", 16, 16},
		{"tile_thought_bubble_top_left_corner", 16, 16},
		{"tile_thougt_bubble_top_right_corner", 16, 16},
		{"tile_thought_bubble_right", 16, 12},
		{"tile_thought_bubble_left", 16, 12},
		{"tile_thought_bubble_bottom", 12, 16},
		{"tile_thought_bubble_top", 12, 16},
		{"tile_thought_bubble_dot_right", 21, 19},
		{"tile_thought_bubble_dot_left", 21, 19},
		{"tile_thought_bubble_dot_bottom", 20, 19},
		{"tile_thought_bubble_dot_top", 20, 19},
		{"bubble_bullet", 8, 8},
		// the HUD's buttons, as the demo draws them
		{"gui_pause_up", 48, 48},
		{"gui_inventory_up", 48, 48},
		{"gui_map_up", 48, 48},
		{"gui_dismount_up", 48, 48},
		{"gui_ointment_up", 48, 48},
	};
	return cells;
}

// The cells in one column of a 64 x 1024 map.
inline std::string FixtureMapsXml()
{
	std::string xml = "<imagemaps><imagemap name=\"bubblefixture\" width=\"64\" height=\"1024\">";
	int y = 0;
	for (CellSize const& c : FixtureCells()) {
		xml += "<cell name=\"" + std::string(c.name) + "\" x1=\"0\" y1=\"" + std::to_string(y) +
		       "\" x2=\"" + std::to_string(c.w) + "\" y2=\"" + std::to_string(y + c.h) + "\"/>";
		y += c.h;
	}
	return xml + "</imagemap></imagemaps>";
}

class BubbleTest : public chartest::CharactersTest {
protected:
	void SetUp() override
	{
		CharactersTest::SetUp();
		file("graphics/imagemaps.xml", FixtureMapsXml());
		file("sounds/soundeffects.xml",
			"<soundeffects><sound name=\"bubbleout\"><sample filename=\"pop\"/></sound></soundeffects>");
		strings({{"man", "Man"}, {"woman", "Woman"}});
		{
			TExpectLogErrors missing("No valid sound file found", TExpectLogErrors::kAnyNumber);
			SoundEffectSystem::instance();
		}
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float volume, float) {
			plays.emplace_back(effect.c_str(), volume);
		});
		window.setSpriteLeft(0);
		window.setSpriteTop(0);
		window.setSpriteRight(800);
		window.setSpriteBottom(600);
	}
	void TearDown() override
	{
		SoundEffectSystem::setPlayListener({});
		SoundEffectSystem::deleteInstance();
		TSoundHelper::deleteInstance();
		OvGUI::EggTimers::deleteInstance();
		TutorialManager::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::Fonts::deleteInstance();
		CharactersTest::TearDown();
	}

	std::vector<std::pair<std::string, float>> plays;
};

} // namespace bubbletest
