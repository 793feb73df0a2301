/*
 * Checks a typed profile name and carries out the add or rename some time after it is confirmed.
 * okAction, reached from the OK button or the Enter key, compares the name with the stored
 * profiles, then either shows the notice or marks one of two deferred actions as requested. draw
 * lets both actions draw themselves, and updateSelf does the work once an action is due: it closes
 * the dialog, changes the profiles and reloads the change-player window's buttons if that window
 * is found. While a request is pending, buttonReleased ignores both buttons.
 */
#include "game/screens/enternamewindow.h"

#include "game/screens/changeplayerwindow.h"
#include "game/screens/dialoglayout.h"
#include "game/screens/profiles.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/manager.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/widgets/textinput.h"

namespace {

ChangePlayerWindow* shownChangePlayerWindow()
{
	return screens::findScreen<ChangePlayerWindow>("changeplayerwindow");
}

} // namespace

EnterNameWindow::EnterNameWindow()
	: ModalDialog(false, str()), okButton(std::make_unique<OvGUI::TextButton>()),
	  cancelButton(std::make_unique<OvGUI::TextButton>()),
	  nameField(std::make_unique<OvGUI::TextInput>()),
	  promptLabel(std::make_unique<OvGUI::Label>()),
	  nameTakenLabel(std::make_unique<OvGUI::Label>())
{
	screens::setUpDialog(this, "enternamewindow", 280, 160);
	okButton->setText(screens::text("ok"));
	okButton->setListener(this);
	screens::placeChild(this, okButton.get(), 100, 30, 30, 30, kAlignLeft, kAlignBottom);
	cancelButton->setText(screens::text("cancel"));
	cancelButton->setListener(this);
	screens::placeChild(this, cancelButton.get(), 100, 30, 30, 30, kAlignRight, kAlignBottom);
	nameField->setLettersOrNumbersOnly(true);
	nameField->setListener(this);
	nameField->setAlwaysActive(true);
	screens::placeChild(this, nameField.get(), 150, 30, 0, 50, kAlignCentre, kAlignTop);
	promptLabel->setText(screens::text("enternamelabel"));
	screens::placeChild(this, promptLabel.get(), 200, 30, 0, 30, kAlignCentre, kAlignTop);
	nameTakenLabel->setText(screens::text("namealreadyexists"));
	nameTakenLabel->setVisible(false);
	screens::placeChild(this, nameTakenLabel.get(), 200, 30, 0, 80, kAlignCentre, kAlignTop);
}

EnterNameWindow::~EnterNameWindow()
{
	// The unique_ptr members delete the widgets before the base class's destructor runs, so the
	// children are detached from the window here, while they still exist.
	removeWindow(okButton.get());
	removeWindow(cancelButton.get());
	removeWindow(nameField.get());
	removeWindow(promptLabel.get());
	removeWindow(nameTakenLabel.get());
}

void EnterNameWindow::setPlayerName(str name)
{
	nameField->setText(name);
	nameField->moveCursorToEnd();
	nameTakenLabel->setVisible(false);
}

bool EnterNameWindow::okAvailable() const
{
	return nameField->getText().length() > 0;
}

void EnterNameWindow::okAction()
{
	Profiles* profiles = Profiles::instance();
	str const name = nameField->getText();
	bool const taken = profiles->profileExists(name);
	bool const filesTaken = profiles->profileNameFilesExist(name);
	// A profile's own name is found among the existing ones, so without this case confirming an
	// edit that left "Anna" as "Anna" would bring up the notice. The comparison needs editingName
	// to be set before the dialog is used in edit mode.
	bool const unchanged = mode == kModeEdit && name == editingName;
	if ((!taken && !filesTaken) || unchanged) {
		if (mode == kModeEdit)
			rename.request();
		else if (mode == kModeAdd)
			add.request();
		return;
	}
	nameTakenLabel->setVisible(true);
}

void EnterNameWindow::close()
{
	screens::closeDialog(this, shownChangePlayerWindow());
}

void EnterNameWindow::messageCallback(OvGUI::OvEvent& e)
{
	if (screens::isKeyDown(e, OvGUI::Key::kEnter) && okAvailable() &&
		TutorialManager::instance()->allowGeneralAction(false))
		okAction();
	FancyWindow::messageCallback(e);
}

void EnterNameWindow::textChanged(OvGUI::TextInput* input)
{
	if (input == nameField.get())
		nameTakenLabel->setVisible(false);
}

void EnterNameWindow::buttonReleased(OvGUI::Button* b)
{
	if (rename.isRequested() || add.isRequested())
		return;
	if (b == okButton.get())
		okAction();
	else if (b == cancelButton.get() && (mode == kModeAdd || mode == kModeEdit))
		close();
}

void EnterNameWindow::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	screens::dimScreen(getOpacity());
	FancyWindow::draw();
	rename.draw();
	add.draw();
}

void EnterNameWindow::updateSelf()
{
	// Evaluated again at each update, so the button comes and goes with the text; buttonReleased
	// itself does not test for an empty name.
	okButton->setVisible(okAvailable());
	if (rename.due()) {
		close();
		Profiles::instance()->changeProfileName(editingName, nameField->getText());
		if (ChangePlayerWindow* chooser = shownChangePlayerWindow())
			chooser->loadPlayerButtons();
	}
	if (add.due()) {
		close();
		Profiles::instance()->addProfile(nameField->getText());
		if (ChangePlayerWindow* chooser = shownChangePlayerWindow()) {
			// The buttons are reloaded before the end is selected, so that the new profile is
			// already in the list by then.
			chooser->loadPlayerButtons();
			chooser->setSelectedToEnd();
		}
	}
	FancyWindow::updateSelf();
}
