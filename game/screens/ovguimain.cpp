// STAND-IN until the game's screens are built: creates the options and the toolkit manager,
// counts the loading steps of the start-up, shows one screen ("gamewindow") with a few
// coloured panels and the demo pictures, plays the title music, runs the main loop and
// deletes everything again.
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

#include "core/platform.h"
#include "core/sound.h"
#include "core/soundinstance.h"
#include "core/texture.h"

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

// The demo pictures (a PNG with alpha, a JPEG with its mask, a JPEG-2000 picture), loaded on
// first draw when the OpenGL context exists.
class PicturePanel : public OvGUI::Window {
public:
	void draw() override
	{
		if (!isVisible() || !wasVisibleLastUpdate())
			return;
		if (!loaded) {
			loaded = true;
			logo = TTexture::Get("gfx/logo", 0);
			sky = TTexture::Get("gfx/sky", 0);
			gem = TTexture::Get("gfx/gem", 0);
		}
		float const x = float(getLeft());
		float const y = float(getTop());
		if (sky)
			sky->DrawSprite(x + 60, y + 60, 1.0f, 1.5f, 0.0f, 0);
		if (logo)
			logo->DrawSprite(x + 160, y + 60, 1.0f, 1.0f, 0.0f, 0);
		if (gem)
			gem->DrawSprite(x + 250, y + 60, 1.0f, 1.5f, 0.0f, 0);
		OvGUI::Window::draw();
	}

private:
	bool loaded = false;
	std::shared_ptr<TTexture> logo;
	std::shared_ptr<TTexture> sky;
	std::shared_ptr<TTexture> gem;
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
	auto pictures = std::make_unique<PicturePanel>();
	pictures->setPixSize(300, 120);
	pictures->setPixAlPos(40, 40);
	pictures->setAlign(OvGUI::Window::kAlignLeft, OvGUI::Window::kAlignBottom);
	screen->addWindow(pictures.get());
	windows.push_back(std::move(pictures));
	windows.insert(windows.begin(), std::move(screen));

	// The title music loops while the stand-in screen is shown.
	TPlatform::SetConfig(TPlatform::kAutoMergeMask, "1");
	std::shared_ptr<TSound> music = TSound::Get("sounds/title", false, 0);
	std::shared_ptr<TSoundInstance> playing = music ? music->Play(true) : nullptr;

	manager->run();

	if (playing)
		playing->Kill();
	playing.reset();
	music.reset();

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
