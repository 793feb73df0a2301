/*
 * Asks whether to quit and carries out the answer in two stages. A click only starts closing the
 * dialog; the exit itself waits for transitionFinished, with exitFlag carrying the answer across.
 */
#include "game/screens/confirmexitwindow.h"

#include "game/screens/dialoglayout.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/manager.h"
#include "toolkit/widgets/textbutton.h"

ConfirmExitWindow::ConfirmExitWindow()
	: ModalDialog(false, str()), yesButton(std::make_unique<OvGUI::TextButton>()),
	  noButton(std::make_unique<OvGUI::TextButton>()),
	  questionLabel(std::make_unique<OvGUI::Label>())
{
	screens::setUpDialog(this, "confirmexitwindow", 280, 120);
	yesButton->setText(screens::text("yes"));
	yesButton->setTooltip(true, screens::text("confirmexityestip"));
	yesButton->setListener(this);
	screens::placeChild(this, yesButton.get(), 100, 30, 30, 30, kAlignLeft, kAlignBottom);
	noButton->setText(screens::text("no"));
	noButton->setTooltip(true, screens::text("confirmexitnotip"));
	noButton->setListener(this);
	screens::placeChild(this, noButton.get(), 100, 30, 30, 30, kAlignRight, kAlignBottom);
	questionLabel->setText(screens::text("confirmexit"));
	screens::placeChild(this, questionLabel.get(), 200, 30, 0, 30, kAlignCentre, kAlignTop);
}

ConfirmExitWindow::~ConfirmExitWindow()
{
	// The base class outlives these members during destruction, so the children are detached
	// before their owners free them.
	removeWindow(yesButton.get());
	removeWindow(noButton.get());
	removeWindow(questionLabel.get());
}

void ConfirmExitWindow::transitionFinished(bool in)
{
	// Also called when the opening transition ends, hence the test of the direction. After "no"
	// the flag is still false, and the closing has no further effect.
	if (!in && exitFlag)
		if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
			manager->exit();
}

void ConfirmExitWindow::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	// Dimming comes first so that the dialog is drawn over it, undimmed.
	screens::dimScreen(getOpacity());
	FancyWindow::draw();
}

void ConfirmExitWindow::buttonReleased(OvGUI::Button* b)
{
	if (b == noButton.get()) {
		screens::closeDialog(this, screens::findScreen("mainmenu"));
	} else if (b == yesButton.get()) {
		// Set before closing starts, because transitionFinished reads it; no next window is named,
		// since the program is about to end.
		exitFlag = true;
		screens::closeDialog(this, nullptr);
	}
}
