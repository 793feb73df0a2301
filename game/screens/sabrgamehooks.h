#pragma once

#include "toolkit/core/gamehooks.h"

#include <memory>

class ParticleEngine;

// The game's answers to the toolkit: the options' screen size and window mode, the game's
// tooltip, the tutorial's frame and button gate, the screen-level particles, the priority
// music, the cheat keys and their frame overlay, the loading text, and the notices to the
// logo screens and the options window. OvGUImain installs it for the whole run.
class SabrGameHooks final : public OvGUI::GameHooks {
public:
	SabrGameHooks();
	~SabrGameHooks() override;
	SabrGameHooks(SabrGameHooks const&) = delete;
	SabrGameHooks& operator=(SabrGameHooks const&) = delete;

	int screenWidth() override;
	int screenHeight() override;
	int colourDepth() override;
	bool windowed() override;
	str windowTitle() override;
	void setWindowed(bool windowed) override;

	std::unique_ptr<OvGUI::Tooltip> makeTooltip() override;
	// The particle engine of 150 particles over the root window.
	void managerStarting(OvGUI::Window* root) override;
	// Deletes the particles and the debug file.
	void managerStopping() override;

	void updateBeforeMouse() override;
	void updateBeforeWindows() override;
	void updateAfterWindows() override;
	void drawOverWindows() override;
	// The 800 x 600 frame overlay of the cheat keys: the screen outside the centred
	// 800 x 600 rectangle in black, at 0.75 (or opaque for the overlay setting 2).
	void drawOverPointer(int width, int height) override;

	void drawLoadingGraphic(float r, float g, float b) override;
	void loadingFinished() override;

	bool allowButtonUse(OvGUI::Button* button, bool countRefusal) override;
	void buttonUsed(OvGUI::Button* button) override;
	void globalEvent(OvGUI::OvEvent& e) override;
	void logoScreensMouseReleased(OvGUI::Window* logoScreens) override;
	void optionsWindowDisplaySwitched(OvGUI::Window* optionsWindow) override;

	// The particles drawn over every screen, while the manager exists.
	ParticleEngine* getParticleEngine() const { return particleEngine.get(); }
	// The screen-level particles of the installed hooks; null while other hooks (or none)
	// are installed or the manager does not exist.
	static ParticleEngine* installedParticleEngine();

private:
	std::unique_ptr<ParticleEngine> particleEngine;
};
