/*
 * Collects a name and a password in one dialog, hands them to the online client, then lets a
 * second dialog poll that client on each update until the request has failed or succeeded. The
 * dialogs and the options window are found by name through the window manager, so the names set in
 * the constructors must match the lookup strings. The first dialog owns the client and the second
 * only borrows it through initFields, so the first has to outlive the polling. Control moves on by
 * giving one window a closing transition and making the next one active.
 */
#include "game/screens/medalsubmitwindow.h"

#include "game/screens/dialoglayout.h"
#include "online/hiscores.h"
#include "toolkit/widgets/checkbox.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/widgets/textbox.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/widgets/textinput.h"
#include "toolkit/core/timer.h"

namespace {

constexpr int kEntryCharacterLimit = 26;
constexpr double kDotInterval = 0.2;
constexpr int kDotCycle = 6;
constexpr unsigned kMessageSize = 512;

// Gives both dialogs the same start: centred, and inactive until another window switches them on.
// The name is also the key by which Manager::getChild finds them.
void prepareDialog(OvGUI::Window* w, char const* name, int width, int height)
{
	w->setName(name);
	w->setPixSize(width, height);
	w->setAlign(OvGUI::Window::kAlignCentre, OvGUI::Window::kAlignMiddle);
	w->setPixAlPos(0, 0);
	w->setAlwaysActive(false);
	w->setMouseMoveToTop(false);
}

} // namespace

MedalSubmitWindow::MedalSubmitWindow()
	: ModalDialog(true, "submitmedalsnotext")
{
	prepareDialog(this, "medalsubmitwindow", 350, 370);
	using W = OvGUI::Window;

	submitButton = std::make_unique<OvGUI::TextButton>();
	submitButton->setText("submitnotext");
	submitButton->setPixSize(100, 30);
	submitButton->setListener(this);
	screens::placeChild(this, submitButton.get(), 0, 0, 140, 30, W::kAlignRight, W::kAlignBottom);

	cancelButton = std::make_unique<OvGUI::TextButton>();
	cancelButton->setText(screens::text("cancel"));
	cancelButton->setPixSize(100, 30);
	cancelButton->setListener(this);
	// Both buttons are 100 wide and placed from the right edge. This one covers 30 to 130, which
	// leaves a gap of 10 before the submit button at 140.
	screens::placeChild(this, cancelButton.get(), 0, 0, 30, 30, W::kAlignRight, W::kAlignBottom);

	description = std::make_unique<OvGUI::TextBox>(W::kAlignLeft, W::kAlignTop);
	description->setText("medalsdescriptionnotext");
	description->setPixSize(300, 140);
	description->setBackColour(1, 1, 1, 0);
	screens::placeChild(this, description.get(), 0, 0, 30, 40, W::kAlignLeft, W::kAlignTop);

	nameLabel = std::make_unique<OvGUI::Label>();
	nameLabel->setText("medalsnamenotext");
	screens::placeChild(this, nameLabel.get(), 0, 0, 30, 180, W::kAlignLeft, W::kAlignTop);

	nameEntry = std::make_unique<OvGUI::TextInput>();
	nameEntry->setPixSize(150, 30);
	nameEntry->setQuillmoorNameOnly(true);
	nameEntry->setCharacterLimit(kEntryCharacterLimit);
	nameEntry->setListener(this);
	screens::placeChild(this, nameEntry.get(), 0, 0, 110, 180, W::kAlignLeft, W::kAlignTop);

	passwordLabel = std::make_unique<OvGUI::Label>();
	passwordLabel->setText(screens::text("medalspassword"));
	screens::placeChild(this, passwordLabel.get(), 0, 0, 30, 220, W::kAlignLeft, W::kAlignTop);

	passwordEntry = std::make_unique<OvGUI::TextInput>();
	passwordEntry->setPixSize(150, 30);
	passwordEntry->setQuillmoorPasswordOnly(true);
	passwordEntry->setPasswordBox(true);
	passwordEntry->setCharacterLimit(kEntryCharacterLimit);
	passwordEntry->setListener(this);
	screens::placeChild(this, passwordEntry.get(), 0, 0, 110, 220, W::kAlignLeft, W::kAlignTop);

	rememberBox = std::make_unique<OvGUI::CheckBox>();
	rememberBox->setText("medalsremembernotext");
	screens::placeChild(this, rememberBox.get(), 0, 0, 30, 260, W::kAlignLeft, W::kAlignTop);

	client = std::make_unique<TQmHiscores>(true);
}

MedalSubmitWindow::~MedalSubmitWindow()
{
	// Members are destroyed after this body but before the base window, so the window has to let
	// go of its children here. Otherwise it would still hold pointers to deleted widgets while its
	// own destructor runs.
	for (OvGUI::Window* child : {static_cast<OvGUI::Window*>(submitButton.get()),
			 static_cast<OvGUI::Window*>(cancelButton.get()), static_cast<OvGUI::Window*>(description.get()),
			 static_cast<OvGUI::Window*>(nameLabel.get()), static_cast<OvGUI::Window*>(nameEntry.get()),
			 static_cast<OvGUI::Window*>(passwordLabel.get()), static_cast<OvGUI::Window*>(passwordEntry.get()),
			 static_cast<OvGUI::Window*>(rememberBox.get())})
		removeWindow(child);
}

str MedalSubmitWindow::getFinalMedalString()
{
	return str();
}

void MedalSubmitWindow::updateSelf()
{
	// The button's visibility doubles as the test for complete input: messageCallback checks it
	// before Enter may submit, so emptying either field closes the keyboard route as well, from
	// the next update on.
	submitButton->setVisible(nameEntry->getText().length() > 0 && passwordEntry->getText().length() > 0);
	FancyWindow::updateSelf();
}

void MedalSubmitWindow::draw()
{
	FancyWindow::draw();
}

void MedalSubmitWindow::messageCallback(OvGUI::OvEvent& e)
{
	// Tab swaps the focus between the two entries and does nothing when neither is active. The old
	// entry is switched off before the new one is switched on, so they do not both hold the focus.
	if (e.type == OvGUI::OvEvent::kKeyPressed && e.key == OvGUI::Key::kTab) {
		if (nameEntry->isActive()) {
			nameEntry->setActive(false);
			passwordEntry->setActive(true);
		} else if (passwordEntry->isActive()) {
			passwordEntry->setActive(false);
			nameEntry->setActive(true);
		}
	} else if (e.type == OvGUI::OvEvent::kKeyPressed && e.key == OvGUI::Key::kEnter) {
		if (submitButton->isVisible())
			submit();
	}
	// Reached for each event, including a Tab or Enter that was acted on above.
	FancyWindow::messageCallback(e);
}

void MedalSubmitWindow::buttonReleased(OvGUI::Button* button)
{
	if (button == submitButton.get())
		submit();
	else if (button == cancelButton.get())
		transitionToOptions();
}

void MedalSubmitWindow::submit()
{
	str const entries = getFinalMedalString();
	bool const remember = rememberBox->getSelected();
	str const password = passwordEntry->getText();
	str const name = nameEntry->getText();
	// The result tells only whether the request was started. The server's answer comes later,
	// through the polling in MedalSubmitResult::updateSelf.
	bool const started = client->SubmitMedals(entries.c_str(), name, password, remember);
	transitionToResults(started);
}

void MedalSubmitWindow::transitionToResults(bool started)
{
	setTransition(screens::makeTransition(10, 7, 90, 0.3));
	setAlwaysActive(false);
	OvGUI::Manager* manager = OvGUI::Manager::instance();
	// The cast gives null both when no window has this name and when the window found is of
	// another type.
	auto* result = dynamic_cast<MedalSubmitResult*>(manager->getChild("medalsubmitresult"));
	if (!result)
		return;
	manager->moveChildToTopMes(result);
	// The fields are reset before the window is made active, so a second submission does not open
	// with the message and the OK button of the one before.
	result->initFields(client.get(), started);
	result->setAlwaysActive(true);
	result->setTransition(screens::makeTransition(9, 8, 90, 0.3));
}

void MedalSubmitWindow::transitionToOptions()
{
	setTransition(screens::makeTransition(10, 7, 90, 0.3));
	setAlwaysActive(false);
	if (OvGUI::Window* options = OvGUI::Manager::instance()->getChild("optionswindow"))
		options->setAlwaysActive(true);
}

MedalSubmitResult::MedalSubmitResult()
	: ModalDialog(true, "submitmedalsresultnotext")
{
	prepareDialog(this, "medalsubmitresult", 250, 230);
	using W = OvGUI::Window;

	okButton = std::make_unique<OvGUI::TextButton>();
	okButton->setText(screens::text("ok"));
	okButton->setPixSize(100, 30);
	okButton->setListener(this);
	screens::placeChild(this, okButton.get(), 0, 0, 0, 30, W::kAlignCentre, W::kAlignBottom);

	message = std::make_unique<OvGUI::TextBox>(W::kAlignLeft, W::kAlignTop);
	message->setPixSize(220, 100);
	message->setBackColour(1, 1, 1, 0);
	screens::placeChild(this, message.get(), 0, 0, 0, 40, W::kAlignCentre, W::kAlignTop);
}

MedalSubmitResult::~MedalSubmitResult()
{
	removeWindow(okButton.get());
	removeWindow(message.get());
}

str MedalSubmitResult::getMessage() const
{
	return message->getText();
}

void MedalSubmitResult::initFields(TQmHiscores* hiscores, bool started)
{
	// The order matters when the start was refused: waiting is set first and setMedalsSubmitted
	// clears it again, so that case goes straight to its message and never polls the client. The
	// button is hidden first for the same reason, as setMedalsSubmitted then gives it its
	// transition.
	okButton->setVisible(false);
	waiting = true;
	client = hiscores;
	dotTimer = 0;
	dotCount = 0;
	if (started) {
		message->setText(screens::text("submittingmedals"));
	} else {
		message->setText(screens::text("medalsubmitfailed"));
		setMedalsSubmitted();
	}
}

void MedalSubmitResult::setMedalsSubmitted()
{
	// The common end of a refused, a failed and a successful submission. Clearing waiting stops
	// both the dots and the polling, so the message set by the caller stays.
	waiting = false;
	okButton->setTransition(screens::makeTransition(9, 0, 0, 0.3));
}

void MedalSubmitResult::transitionToOptions()
{
	setTransition(screens::makeTransition(10, 7, 90, 0.3));
	setAlwaysActive(false);
	if (OvGUI::Window* options = OvGUI::Manager::instance()->getChild("optionswindow"))
		options->setAlwaysActive(true);
}

void MedalSubmitResult::updateSelf()
{
	FancyWindow::updateSelf();
	if (!waiting)
		return;
	// The timer restarts from 0 instead of keeping the remainder, so a long frame adds one dot at
	// most. After a count of 5, (5 + 1) % 6 gives 0 and the text starts again without dots.
	dotTimer += OvGUI::Timer::instance()->getDeltaT();
	if (dotTimer > kDotInterval) {
		dotCount = (dotCount + 1) % kDotCycle;
		dotTimer = 0;
		// The text is built anew from the table entry each time; appending to the shown message
		// would let the dots pile up.
		message->setText(screens::text("submittingmedals") + str(std::string(size_t(dotCount), '.').c_str()));
	}
	if (!client)
		return;
	// Starts as an empty string, so a failure for which the client writes no text shows an empty
	// message and not stray memory.
	char buffer[kMessageSize] = "";
	// Polled after the dots are drawn up, so a final message replaces a dotted text set in the
	// same update.
	switch (client->GetServerRequestStatus(buffer, kMessageSize, nullptr)) {
	case TQmHiscores::kFailed:
		message->setText(buffer);
		setMedalsSubmitted();
		break;
	case TQmHiscores::kDone:
		message->setText(screens::text("medalssubmitsuccess"));
		setMedalsSubmitted();
		break;
	// Any other status leaves waiting set, and the next update asks again.
	default:
		break;
	}
}

void MedalSubmitResult::draw()
{
	FancyWindow::draw();
}

void MedalSubmitResult::buttonReleased(OvGUI::Button* button)
{
	if (button == okButton.get())
		transitionToOptions();
}
