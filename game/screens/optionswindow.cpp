/*
 * Shows the player's settings in a dialog, stores them on OK and hands the screen back to the main
 * menu or the pause window, as fromWindow says. The controls differ in when they take effect: the
 * full-screen box asks the platform at once and the music slider writes its volume as it moves,
 * while the footprint guide and the effect volume are read only by saveOptions. A second, smaller
 * dialog shows a restart notice, and its OK button sends the options dialog back along the same
 * path.
 */
#include "game/screens/optionswindow.h"

#include "app/platform.h"
#include "platform/bundle.h"
#include "game/objects/soundeffectsystem.h"
#include "game/screens/dialoglayout.h"
#include "game/levels/options.h"
#include "game/screens/pausewindow.h"
#include "toolkit/widgets/checkbox.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/widgets/graphic.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/input.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/manager.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/textbox.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/transition.h"

using OvGUI::Window;

namespace {

// A missing cell gives a graphic without a picture, not a null pointer, so the constructor can
// place the four symbols without checking them.
std::unique_ptr<OvGUI::Graphic> volumeSymbol(char const* cellName)
{
	auto graphic = std::make_unique<OvGUI::Graphic>();
	if (OvGUI::ImageMapCellPair* cell = OvGUI::ImageMaps::instance()->getCell(cellName))
		graphic->setGraphic(cell->getImageMap(), cell->getCellIndex());
	return graphic;
}

// The platform's display mode: without a platform the game has no full screen.
bool platformIsFullscreen()
{
	TPlatform* platform = TPlatform::GetInstance();
	return platform && platform->IsFullscreen();
}

} // namespace

// ---- the options dialog ----

OptionsWindow::OptionsWindow()
	: ModalDialog(false, ""),
	  okButton(std::make_unique<OvGUI::TextButton>()),
	  fullScreenCheckBox(std::make_unique<OvGUI::CheckBox>()),
	  footprintGuideCheckBox(std::make_unique<OvGUI::CheckBox>()),
	  effectVolumeSlider(std::make_unique<OvGUI::Slider>()),
	  musicVolumeSlider(std::make_unique<OvGUI::Slider>()),
	  effectQuietGraphic(volumeSymbol("gui_volume_quiet")),
	  effectLoudGraphic(volumeSymbol("gui_volume_loud")),
	  musicQuietGraphic(volumeSymbol("gui_volume_quiet")),
	  musicLoudGraphic(volumeSymbol("gui_volume_loud")),
	  effectVolumeLabel(std::make_unique<OvGUI::Label>()),
	  musicVolumeLabel(std::make_unique<OvGUI::Label>()),
	  versionLabel(std::make_unique<OvGUI::Label>())
{
	setTitle(screens::text("options"));
	setUseBigOnTop(true);
	setUseBigOnBottom(false);
	setUseTopMiddle(true);
	setName("optionswindow");
	setAlwaysActive(false);
	setMouseMoveToTop(false);
	setUseVirtCoordPos(false, false);
	setUseVirtCoordDim(false, false);
	setPixSize(280, 330);
	setAlign(kAlignCentre, kAlignMiddle);

	okButton->setText(screens::text("ok"));
	okButton->setListener(this);
	okButton->setPixSize(100, 30);
	screens::placeChild(this, okButton.get(), 0, 0, 30, 30, kAlignRight, kAlignBottom);

	fullScreenCheckBox->setText(screens::text("fullscreen"));
	fullScreenCheckBox->setListener(this);
	fullScreenCheckBox->setTooltip(true, screens::text("fullscreentip"));
	screens::placeChild(this, fullScreenCheckBox.get(), 0, 0, 20, 70, kAlignLeft, kAlignTop);

	footprintGuideCheckBox->setText(screens::text("footprintguide"));
	footprintGuideCheckBox->setListener(this);
	footprintGuideCheckBox->setTooltip(true, screens::text("footprintguidetip"));
	screens::placeChild(this, footprintGuideCheckBox.get(), 0, 0, 20, 100, kAlignLeft, kAlignTop);

	Options* options = Options::instance();
	// Both volume rows share one layout, measured from the top of the label. For the effect row, y
	// is 143, so the symbols sit at 162 and the slider at 160; the music row has 203, 222 and 220.
	// The pointers are borrowed from the members for the length of the constructor.
	struct VolumeRow {
		OvGUI::Label* label;
		char const* textKey;
		OvGUI::Graphic* quiet;
		OvGUI::Slider* slider;
		OvGUI::Graphic* loud;
		double value;
		int y;
	};
	VolumeRow const rows[] = {
		{effectVolumeLabel.get(), "soundeffectvolume", effectQuietGraphic.get(),
			effectVolumeSlider.get(), effectLoudGraphic.get(), options->getSoundEffectVolume(),
			143},
		{musicVolumeLabel.get(), "musicvolume", musicQuietGraphic.get(),
			musicVolumeSlider.get(), musicLoudGraphic.get(), options->getMusicVolume(), 203},
	};
	for (VolumeRow const& row : rows) {
		row.label->setText(screens::text(row.textKey));
		screens::placeChild(this, row.label, 0, 0, 19, row.y, kAlignLeft, kAlignTop);
		screens::placeChild(this, row.quiet, 0, 0, 20, row.y + 19, kAlignLeft, kAlignTop);
		// Neither slider has a listener yet, so setting the start value cannot come back through
		// sliderValueChanged.
		row.slider->setSliderValue(row.value);
		screens::placeChild(this, row.slider, 0, 0, 40, row.y + 17, kAlignLeft, kAlignTop);
		// The slider runs from 40 to 240, which leaves 5 pixels before the loud symbol at 245.
		row.slider->setPixWidth(200);
		screens::placeChild(this, row.loud, 0, 0, 245, row.y + 19, kAlignLeft, kAlignTop);
	}
	// Only the music follows its slider at once; the effect volume waits for OK.
	musicVolumeSlider->setListener(this);

	// The program's one version (the build's, which its first log line names too), then the
	// short tag.
	str const version =
		str(GetBundleVersion()) + str(".") + options->getCurrentKeyShortVersion();
	versionLabel->setFont(OvGUI::Fonts::instance()->getFont(1));
	// Half the usual text opacity keeps the version line fainter than the labels above it.
	versionLabel->setColour(OvGUI::Manager::textColourR, OvGUI::Manager::textColourG,
		OvGUI::Manager::textColourB, OvGUI::Manager::textColourA * 0.5);
	// A bundle version of "1.2" would arrive here as "1.2.ov" and be passed to the table text
	// "versionlabel".
	versionLabel->setText(screens::text("versionlabel", version));
	// At the foot of the parchment, clear of the frame's bottom edge and under the OK button.
	screens::placeChild(this, versionLabel.get(), 0, 0, 0, getFrameReach() + 2, kAlignCentre,
		kAlignBottom);
}

OptionsWindow::~OptionsWindow()
{
	// A widget newly placed in the constructor needs an entry here too. The members are freed
	// before the base window is destroyed, which would otherwise be left with a pointer to a
	// deleted child.
	for (Window* child : {static_cast<Window*>(okButton.get()),
			 static_cast<Window*>(fullScreenCheckBox.get()),
			 static_cast<Window*>(footprintGuideCheckBox.get()),
			 static_cast<Window*>(effectVolumeSlider.get()),
			 static_cast<Window*>(musicVolumeSlider.get()),
			 static_cast<Window*>(effectQuietGraphic.get()),
			 static_cast<Window*>(effectLoudGraphic.get()),
			 static_cast<Window*>(musicQuietGraphic.get()),
			 static_cast<Window*>(musicLoudGraphic.get()),
			 static_cast<Window*>(effectVolumeLabel.get()),
			 static_cast<Window*>(musicVolumeLabel.get()),
			 static_cast<Window*>(versionLabel.get())})
		removeWindow(child);
}

// Marks the pause window as covered only when the move in has ended, so it is not yet marked while
// this dialog is still arriving. transitionOptionsToPrevious takes the mark away again. Opened
// from elsewhere, the dialog has no pause window to tell.
void OptionsWindow::transitionFinished(bool in)
{
	if (!in || fromWindow != kFromPause)
		return;
	if (auto* pause = screens::findScreen<PauseWindow>("pausewindow"))
		pause->setCoveredInFront(true);
}

void OptionsWindow::updateSelf()
{
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
		manager->setFillBack();
	ModalDialog::updateSelf();
}

void OptionsWindow::draw()
{
	ModalDialog::draw();
}

void OptionsWindow::messageActivate()
{
	ModalDialog::messageActivate();
}

void OptionsWindow::messageDeactivate()
{
	ModalDialog::messageDeactivate();
}

void OptionsWindow::messageBecomeVisible()
{
	// The sliders keep where they were left; the two boxes show the settings as they are now
	// (also when a setting was switched off meanwhile, or OK would store a stale mark).
	Options* options = Options::instance();
	fullScreenCheckBox->setSelected(!options->getWindowed());
	footprintGuideCheckBox->setSelected(options->getFootprintGuideVisible());
}

void OptionsWindow::messageBecomeInvisible()
{
	ModalDialog::messageBecomeInvisible();
}

void OptionsWindow::messageCallback(OvGUI::OvEvent& e)
{
	ModalDialog::messageCallback(e);
}

void OptionsWindow::buttonReleased(OvGUI::Button* button)
{
	if (button == fullScreenCheckBox.get()) {
		// The box has toggled already: ask for that mode, then show the one in force.
		if (TPlatform* platform = TPlatform::GetInstance())
			platform->SetFullscreen(fullScreenCheckBox->getSelected());
		// Without a platform the mark is cleared. saveOptions later takes the window mode from
		// this box, so correcting the mark here also keeps a mode that was not reached from being
		// stored.
		fullScreenCheckBox->setSelected(platformIsFullscreen());
	} else if (button == okButton.get()) {
		// Both steps run within this one call, and saveOptions takes its values from the controls,
		// not from anything the transition sets.
		transitionOptionsToPrevious();
		saveOptions();
	}
}

// The music volume in the options changes before OK is pressed, and nothing here keeps the old
// value. saveOptions later sets the slider's value once more and writes it to the file.
void OptionsWindow::sliderValueChanged(OvGUI::Slider* slider)
{
	if (slider == musicVolumeSlider.get())
		Options::instance()->setMusicVolume(slider->getSliderValue());
}

// Brings the box in line with the stored setting without changing the display mode. The setting
// says windowed and the box says full screen, hence the negation.
void OptionsWindow::setFullScreenCheckBox()
{
	fullScreenCheckBox->setSelected(!Options::instance()->getWindowed());
}

// Copies the controls into the options object, writes the file and then tells the effect system.
// The setters have to come before writeXML, which takes its values from the object and not from
// the controls.
void OptionsWindow::saveOptions()
{
	Options* options = Options::instance();
	options->setWindowed(!fullScreenCheckBox->getSelected());
	options->setFootprintGuideVisible(footprintGuideCheckBox->getSelected());
	options->setSoundEffectVolume(effectVolumeSlider->getSliderValue());
	options->setMusicVolume(musicVolumeSlider->getSliderValue());
	options->writeXML();
	// The effect system works with its own copy of the volume, so it must be told after the new
	// value is set. The music needs no such call, because its volume is read again while a song
	// plays.
	SoundEffectSystem::instance()->setSoundEffectVolumeFromOptions();
	// Runs on each save, whatever the controls show; writeXML likewise writes "joystickon" as
	// false.
	OvGUI::Input::instance()->disableJoystick(0);
}

// Closes the dialog towards the window it was opened from. With any other value of fromWindow
// neither branch runs and the dialog stays as it is, so fromWindow has to be set before OK can
// close it.
void OptionsWindow::transitionOptionsToPrevious()
{
	if (fromWindow == kFromMainMenu) {
		OvGUI::Transition* away = screens::makeTransition(7, 5, 90, 0.3);
		Window* mainMenu = screens::findScreen("mainmenu");
		if (mainMenu) {
			// The menu is made active and raised before the transitions begin. Its own transition
			// is chained behind this dialog's as the next one, with the menu as the next window,
			// so the menu follows the dialog. If no main menu is found, the dialog still leaves,
			// with nothing chained.
			mainMenu->setAlwaysActive(true);
			OvGUI::Manager::getInstanceIfAny()->moveChildToTopMes("mainmenu");
			away->setNextTransition(screens::makeTransition(6, 0, 0, 0.3));
			away->setNextWindow(mainMenu);
		}
		setTransition(away);
		setAlwaysActive(false);
	} else if (fromWindow == kFromPause) {
		setTransition(screens::makeTransition(7, 10, 90, 0.3));
		setAlwaysActive(false);
		if (auto* pause = screens::findScreen<PauseWindow>("pausewindow")) {
			// Unlike the main menu, the pause window gets its transition directly, so it does not
			// wait for this dialog's to end.
			pause->setTransition(screens::makeTransition(1, 0, 0, 0.3));
			pause->setAlwaysActive(true);
			// Undoes the mark that transitionFinished set when this dialog had arrived.
			pause->setCoveredInFront(false);
		}
	}
}

// ---- the display-restart notice ----

DisplayConfirmWindow::DisplayConfirmWindow()
	: ModalDialog(false, ""),
	  okButton(std::make_unique<OvGUI::TextButton>()),
	  messageBox(std::make_unique<OvGUI::TextBox>())
{
	setName("displayconfirmwindow");
	setAlwaysActive(false);
	setMouseMoveToTop(false);
	setUseVirtCoordPos(false, false);
	setUseVirtCoordDim(false, false);
	setPixSize(250, 150);
	setAlign(kAlignCentre, kAlignMiddle);

	okButton->setText(screens::text("ok"));
	okButton->setPixSize(100, 30);
	okButton->setListener(this);
	screens::placeChild(this, okButton.get(), 0, 0, 20, 20, kAlignRight, kAlignBottom);

	messageBox->setText("Display changes will not take effect until you restart the game.");
	messageBox->setPixSize(200, 60);
	messageBox->setBackColour(1, 1, 1, 0);
	// Centring the 200 wide box in the 250 wide window leaves 25 pixels on either side.
	screens::placeChild(this, messageBox.get(), 0, 0, 0, 20, kAlignCentre, kAlignTop);
}

DisplayConfirmWindow::~DisplayConfirmWindow()
{
	removeWindow(okButton.get());
	removeWindow(messageBox.get());
}

void DisplayConfirmWindow::updateSelf()
{
	ModalDialog::updateSelf();
}

void DisplayConfirmWindow::draw()
{
	// This check has to come before the dimming, which is drawn here and not by the base class; a
	// hidden notice would otherwise still darken the screen.
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	// Dimming comes before the dialog is drawn, so it darkens what lies behind and not the notice
	// itself.
	if (dimBackground)
		screens::dimScreen(getOpacity(), 0.5);
	ModalDialog::draw();
}

void DisplayConfirmWindow::messageCallback(OvGUI::OvEvent& e)
{
	ModalDialog::messageCallback(e);
}

void DisplayConfirmWindow::buttonReleased(OvGUI::Button* button)
{
	if (button != okButton.get())
		return;
	setTransition(screens::makeTransition(10, 7, 90, 0.5));
	setAlwaysActive(false);
	// Closing the notice also closes the options dialog, whose own fromWindow decides which window
	// comes next. Without an options window only the notice goes.
	if (auto* options = screens::findScreen<OptionsWindow>("optionswindow"))
		options->transitionOptionsToPrevious();
}
