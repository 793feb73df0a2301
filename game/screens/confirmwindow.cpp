/*
 * Builds two dialogs that record clicks in flags and leave everything else to their owner.
 * Becoming visible clears the flags, a button release sets one, and the owner polls them; no click
 * hides a dialog. Both share the frame and text box helpers below.
 */
#include "game/screens/confirmwindow.h"

#include "game/screens/dialoglayout.h"
#include "game/screens/screenconventions.h"
#include "toolkit/widgets/textbox.h"
#include "toolkit/widgets/textbutton.h"

namespace {

char const* const kNoText = "no text";

// The common frame: 280 x 120, centred, always on top, hidden, the whole screen its own for
// the mouse.
void setUpOwnedDialog(OvGUI::Window* dialog, str name)
{
	screens::setUpDialog(dialog, name, 280, 120);
	dialog->setAlwaysOnTop(true);
	dialog->setFullScreenContains(true);
}

std::unique_ptr<OvGUI::TextBox> makeTextBox(OvGUI::Window* dialog)
{
	// The dialog's child list gets a plain pointer while the caller keeps the ownership. Returning
	// the unique_ptr moves only the pointer, so the address given to placeChild stays valid.
	auto box = std::make_unique<OvGUI::TextBox>(OvGUI::Window::kAlignCentre,
		OvGUI::Window::kAlignMiddle);
	// Zero alpha keeps the box's background from covering the dialog's frame.
	box->setBackColour(1, 1, 1, 0);
	box->setText(kNoText);
	screens::placeChild(dialog, box.get(), 250, 60, 0, 5, OvGUI::Window::kAlignCentre,
		OvGUI::Window::kAlignTop);
	return box;
}

} // namespace

// ---- ConfirmWindow ----

ConfirmWindow::ConfirmWindow()
	: FancyWindow(false, str()), yesButton(std::make_unique<OvGUI::TextButton>()),
	  noButton(std::make_unique<OvGUI::TextButton>())
{
	setUpOwnedDialog(this, "confirmwindow");
	yesButton->setText(screens::text("yes"));
	yesButton->setListener(this);
	screens::placeChild(this, yesButton.get(), 100, 30, 20, 20, kAlignLeft, kAlignBottom);
	noButton->setText(screens::text("no"));
	noButton->setListener(this);
	screens::placeChild(this, noButton.get(), 100, 30, 20, 20, kAlignRight, kAlignBottom);
	questionText = makeTextBox(this);
}

ConfirmWindow::~ConfirmWindow()
{
	// The buttons and text box are freed before the base class is destroyed, so they must leave
	// the child list first.
	removeWindow(yesButton.get());
	removeWindow(noButton.get());
	removeWindow(questionText.get());
}

void ConfirmWindow::setLabelText(str t)
{
	questionText->setText(t);
}

str ConfirmWindow::getLabelText() const
{
	return questionText->getText();
}

void ConfirmWindow::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	screens::dimScreen(getOpacity());
	FancyWindow::draw();
}

void ConfirmWindow::messageBecomeVisible()
{
	// Clears the previous answer; otherwise an owner polling after a second showing would at once
	// read the old one. Changing the text does not clear it.
	yesPressed = false;
	noPressed = false;
}

void ConfirmWindow::buttonReleased(OvGUI::Button* b)
{
	// Each answer blocks the other, so both flags are never true together. If yes and then no are
	// clicked before the owner polls, yes stands.
	if (b == yesButton.get() && !noPressed)
		yesPressed = true;
	else if (b == noButton.get() && !yesPressed)
		noPressed = true;
}

// ---- WarningWindow ----

WarningWindow::WarningWindow()
	: FancyWindow(false, str()), okButton(std::make_unique<OvGUI::TextButton>())
{
	setUpOwnedDialog(this, "warningwindow");
	okButton->setText(screens::text("ok"));
	okButton->setListener(this);
	screens::placeChild(this, okButton.get(), 100, 30, 0, 20, kAlignCentre, kAlignBottom);
	messageText = makeTextBox(this);
}

WarningWindow::~WarningWindow()
{
	removeWindow(okButton.get());
	removeWindow(messageText.get());
}

void WarningWindow::setLabelText(str t)
{
	messageText->setText(t);
}

str WarningWindow::getLabelText() const
{
	return messageText->getText();
}

void WarningWindow::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	screens::dimScreen(getOpacity());
	FancyWindow::draw();
}

void WarningWindow::messageBecomeVisible()
{
	// A new showing needs its own click on OK, even when the message is the same.
	okPressed = false;
}

void WarningWindow::buttonReleased(OvGUI::Button* b)
{
	if (b == okButton.get())
		okPressed = true;
}
