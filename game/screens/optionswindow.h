#pragma once

#include "game/screens/screenconventions.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/core/listener.h"

#include <memory>

namespace OvGUI {
class CheckBox;
class Graphic;
class Label;
class Slider;
class TextBox;
class TextButton;
} // namespace OvGUI

// The options dialog ("optionswindow"): full screen, the footprint guide, the effect and
// music volumes and OK. The display mode switches the moment its box is clicked and the music
// follows its slider at once; OK copies every control into the settings, writes
// "options.xml" and goes back to the window the dialog was opened from. There is no cancel:
// what has taken effect stays, and OK stores what the controls show.
class OptionsWindow : public screens::ModalDialog<OvGUI::FancyWindow>, public OvGUI::Listener {
public:
	// Where OK returns to.
	static constexpr int kFromPause = 0;
	static constexpr int kFromMainMenu = 1;

	OptionsWindow();
	~OptionsWindow() override;

	// ---- Window ----
	void transitionFinished(bool in) override;
	void updateSelf() override;
	void draw() override;
	void messageActivate() override;
	void messageDeactivate() override;
	void messageBecomeVisible() override;
	void messageBecomeInvisible() override;
	void messageCallback(OvGUI::OvEvent& e) override;

	// ---- Listener ----
	void buttonReleased(OvGUI::Button* button) override;
	void sliderValueChanged(OvGUI::Slider* slider) override;

	// The display mode was switched from outside: the full-screen box follows the settings.
	void setFullScreenCheckBox();
	// 1 returns to the main menu, 0 to the pause window; kept between openings.
	void setFromWindow(int from) { fromWindow = from; }
	int getFromWindow() const { return fromWindow; }
	// Copies the controls into the settings, writes them and applies the effect volume.
	void saveOptions();
	// Closes the dialog towards the window it was opened from.
	void transitionOptionsToPrevious();

	OvGUI::TextButton* getOkButton() const { return okButton.get(); }
	OvGUI::CheckBox* getFullScreenCheckBox() const { return fullScreenCheckBox.get(); }
	OvGUI::CheckBox* getFootprintGuideCheckBox() const { return footprintGuideCheckBox.get(); }
	OvGUI::Slider* getEffectVolumeSlider() const { return effectVolumeSlider.get(); }
	OvGUI::Slider* getMusicVolumeSlider() const { return musicVolumeSlider.get(); }
	OvGUI::Label* getVersionLabel() const { return versionLabel.get(); }

private:
	std::unique_ptr<OvGUI::TextButton> okButton;
	std::unique_ptr<OvGUI::CheckBox> fullScreenCheckBox;
	std::unique_ptr<OvGUI::CheckBox> footprintGuideCheckBox;
	std::unique_ptr<OvGUI::Slider> effectVolumeSlider;
	std::unique_ptr<OvGUI::Slider> musicVolumeSlider;
	std::unique_ptr<OvGUI::Graphic> effectQuietGraphic;
	std::unique_ptr<OvGUI::Graphic> effectLoudGraphic;
	std::unique_ptr<OvGUI::Graphic> musicQuietGraphic;
	std::unique_ptr<OvGUI::Graphic> musicLoudGraphic;
	std::unique_ptr<OvGUI::Label> effectVolumeLabel;
	std::unique_ptr<OvGUI::Label> musicVolumeLabel;
	std::unique_ptr<OvGUI::Label> versionLabel;
	int fromWindow = kFromMainMenu;
};

// The notice ("displayconfirmwindow") that display changes need a restart. Nothing in the game
// opens it; once shown, its OK closes it and the options dialog behind it.
class DisplayConfirmWindow : public screens::ModalDialog<OvGUI::FancyWindow>,
							 public OvGUI::Listener {
public:
	DisplayConfirmWindow();
	~DisplayConfirmWindow() override;

	void updateSelf() override;
	void draw() override;
	void messageCallback(OvGUI::OvEvent& e) override;
	void buttonReleased(OvGUI::Button* button) override;

	OvGUI::TextButton* getOkButton() const { return okButton.get(); }
	OvGUI::TextBox* getMessageBox() const { return messageBox.get(); }

private:
	std::unique_ptr<OvGUI::TextButton> okButton;
	std::unique_ptr<OvGUI::TextBox> messageBox;
	bool dimBackground = true;
};
