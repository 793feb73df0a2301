/*
 * Answers the toolkit's hook calls by passing each one to the game object that owns the matter:
 * screen settings to the options, frame and input calls to the tutorial, music and loading
 * objects. The one thing held here is the particle engine, which lives from managerStarting to
 * managerStopping. The frame hooks therefore test it before use, while the other objects are
 * fetched through their singletons at each call.
 */
#include "game/levels/debugoverlays.h"
#include "game/screens/sabrgamehooks.h"

#include "game/objects/particleengine.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/tsoundhelper.h"
#include "game/screens/initialloadinggraphic.h"
#include "game/screens/logoscreens.h"
#include "game/levels/options.h"
#include "game/screens/optionswindow.h"
#include "game/screens/ovguicallback.h"
#include "game/screens/sabrtooltip.h"
#include "game/story/debugfile.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/core/shapes.h"

SabrGameHooks::SabrGameHooks() = default;
SabrGameHooks::~SabrGameHooks() = default;

ParticleEngine* SabrGameHooks::installedParticleEngine()
{
	// The pointer form of the cast gives null instead of throwing when hooks of another class are
	// installed. The hooks keep ownership of the engine, so a caller must not hold the result past
	// managerStopping.
	auto* hooks = dynamic_cast<SabrGameHooks*>(&OvGUI::gameHooks());
	return hooks ? hooks->getParticleEngine() : nullptr;
}

// ---- the screen ----

int SabrGameHooks::screenWidth()
{
	return Options::instance()->getWidth();
}

int SabrGameHooks::screenHeight()
{
	return Options::instance()->getHeight();
}

int SabrGameHooks::colourDepth()
{
	return Options::instance()->getUseDepth();
}

bool SabrGameHooks::windowed()
{
	return Options::instance()->getWindowed();
}

str SabrGameHooks::windowTitle()
{
	return Options::instance()->getWindowTitle();
}

void SabrGameHooks::setWindowed(bool windowed)
{
	Options::instance()->setWindowed(windowed);
}

// ---- the manager's life ----

std::unique_ptr<OvGUI::Tooltip> SabrGameHooks::makeTooltip()
{
	return std::make_unique<SabrTooltip>();
}

void SabrGameHooks::managerStarting(OvGUI::Window* root)
{
	// On a repeated start the new engine is built before the old one is deleted.
	particleEngine = std::make_unique<ParticleEngine>(root, 150);
}

void SabrGameHooks::managerStopping()
{
	// From here on getParticleEngine returns null and the frame hooks skip the particles.
	particleEngine.reset();
	// The manager's shut-down takes the developer's debug file and the sound-group counter
	// with its own singletons.
	DebugFile::deleteInstance();
	TSoundHelper::deleteInstance();
}

// ---- frames ----

void SabrGameHooks::updateBeforeMouse()
{
	if (particleEngine)
		particleEngine->update();
}

void SabrGameHooks::updateBeforeWindows()
{
	TutorialManager::instance()->update();
}

void SabrGameHooks::updateAfterWindows()
{
	PriorityMusicPlayer::instance()->update();
}

void SabrGameHooks::drawOverWindows()
{
	// The tutorial is drawn first, so the particles lie over it.
	TutorialManager::instance()->draw();
	if (particleEngine)
		particleEngine->draw();
}

void SabrGameHooks::drawOverPointer(int width, int height)
{
	int overlay = DebugOverlays::instance()->getDraw800By600Overlay();
	if (overlay == 0)
		return;
	// Zero has already returned, so every setting other than 2 gives the translucent frame.
	double alpha = overlay == 2 ? 1.0 : 0.75;
	// Margins that centre the hole: at 1024 x 768 they are 112 and 84, so the clear part runs from
	// (112, 84) to (912, 684). At exactly 800 x 600 both are 0 and the hole covers the whole
	// screen.
	int dx = (width - 800) / 2;
	int dy = (height - 600) / 2;
	OvGUI::Shapes::instance()->drawRectCutOut(0, 0, width, height, dx, dy, width - dx,
		height - dy, 0, 0, 0, alpha);
}

// ---- start-up ----

void SabrGameHooks::drawLoadingGraphic(float r, float g, float b)
{
	InitialLoadingGraphic::instance()->draw(r, g, b);
}

void SabrGameHooks::loadingFinished()
{
	InitialLoadingGraphic::deleteInstance();
}

// ---- input ----

bool SabrGameHooks::allowButtonUse(OvGUI::Button* button, bool countRefusal)
{
	return TutorialManager::instance()->allowButtonUse(button, countRefusal);
}

void SabrGameHooks::buttonUsed(OvGUI::Button* button)
{
	TutorialManager::instance()->buttonUsed(button);
}

void SabrGameHooks::globalEvent(OvGUI::OvEvent& e)
{
	OvGUICallback(e);
}

void SabrGameHooks::logoScreensMouseReleased(OvGUI::Window* logoScreens)
{
	// A null pointer or a window of another class fails the cast and the notice is dropped.
	if (auto* logos = dynamic_cast<LogoScreens*>(logoScreens))
		logos->setMouseReleased();
}

void SabrGameHooks::optionsWindowDisplaySwitched(OvGUI::Window* optionsWindow)
{
	if (auto* options = dynamic_cast<OptionsWindow*>(optionsWindow))
		options->setFullScreenCheckBox();
}
