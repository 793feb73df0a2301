// STAND-IN until the game's screens are built: creates the options and the toolkit manager,
// counts the loading steps of the start-up, shows one screen ("gamewindow") with a few
// coloured panels, runs the main loop and deletes everything again.
#include "game/screens/ovguimain.h"

#include "game/objects/prioritymusicplayer.h"
#include "game/screens/options.h"
#include "game/story/cheats.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/manager.h"
#include "toolkit/ovgame.h"
#include "toolkit/random.h"
#include "toolkit/savereplay.h"
#include "toolkit/shapes.h"
#include "toolkit/window.h"

#include <memory>
#include <vector>

namespace {

// A window that fills itself in one colour at its opacity.
class ColourPanel : public OvGUI::Window {
public:
	ColourPanel(double r, double g, double b) : r(r), g(g), b(b) {}

	void draw() override
	{
		if (!isVisible() || !wasVisibleLastUpdate())
			return;
		OvGUI::Shapes::instance()->drawFillRect(getLeft(), getTop(), getRight(), getBottom(), r,
			g, b, getOpacity());
		OvGUI::Window::draw();
	}

private:
	double r;
	double g;
	double b;
};

} // namespace

void OvGUImain()
{
	Options::instance();
	OvGUI::Manager* manager = OvGUI::Manager::instance();

	// The real start-up loads its screens in groups between these steps.
	while (OvGUI::Manager::loadedChunks < OvGUI::OvGame::kLoadingSteps)
		OvGUI::Manager::drawLoadBar();

	std::vector<std::unique_ptr<OvGUI::Window>> windows;
	auto screen = std::make_unique<ColourPanel>(0.90, 0.81, 0.62);
	screen->setName("gamewindow");
	screen->setUseVirtCoordPos(true, true);
	screen->setUseVirtCoordDim(true, true);
	screen->setVirtSize(1, 1);
	manager->addWindow(screen.get());

	struct PanelSpec {
		double r, g, b;
		int x, y, w, h;
		int alignH, alignV;
	};
	PanelSpec const specs[] = {
		{0.59, 0.46, 0.20, 40, 40, 300, 200, OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignTop},
		{0.25, 0.19, 0.05, 40, 40, 200, 300, OvGUI::Window::kAlignRight, OvGUI::Window::kAlignBottom},
		{0.20, 0.40, 0.60, 0, 0, 160, 120, OvGUI::Window::kAlignCentre, OvGUI::Window::kAlignMiddle},
	};
	for (PanelSpec const& s : specs) {
		auto panel = std::make_unique<ColourPanel>(s.r, s.g, s.b);
		panel->setPixSize(s.w, s.h);
		panel->setPixAlPos(s.x, s.y);
		panel->setAlign(s.alignH, s.alignV);
		screen->addWindow(panel.get());
		windows.push_back(std::move(panel));
	}
	windows.insert(windows.begin(), std::move(screen));

	manager->run();

	// Children first, then the screen; the manager goes last.
	for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
		if (OvGUI::Window* parent = (*it)->getParent())
			parent->removeWindow(it->get());
		it->reset();
	}
	OvGUI::SaveReplay::deleteInstance();
	OvGUI::Random::deleteInstance();
	TutorialManager::deleteInstance();
	Cheats::deleteInstance();
	PriorityMusicPlayer::deleteInstance();
	Options::deleteInstance();
	OvGUI::Manager::deleteInstance();
}
