#pragma once

#include <memory>

namespace OvGUI {
class FrameBenchScenes;
}

// The session scenes of the frame benchmark's measuring run (OVGUI_FRAME_BENCH_SCENES), on
// the demo data: "start" (standing where a new game begins), "walk" (walking east along the
// road, the view following), "fight" (the three brigands west of the start fall on the
// hero), "rain" (England in the storm, with lightning), "inn" (the inn's ground floor with
// its fire), and "memory" (not a picture: ten "Try Again"s and ten loads of a save, printing
// "memory after=<step> rss_kb=<resident kilobytes>" after each). The first scene measured also plays the start-up: the logos are clicked away,
// the main menu's first frame is marked "menu", "Play" is pressed and the game's first frame
// is marked "game" (a player's first start has no menu: the logos lead into the game). Random draws are seeded, so every run plays the same.
std::unique_ptr<OvGUI::FrameBenchScenes> makeSessionBenchScenes();
