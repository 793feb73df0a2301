/*
 * Shows the profiles as a group of toggle buttons and opens the dialogs that rename, add or delete
 * one. The buttons mirror the list in Profiles: loadPlayerButtons rebuilds them, and the text of
 * the selected button is the only record here of the chosen name, read through getSelectedName.
 * The button handlers do not do the final work themselves; okAction and the removal of a profile
 * both run from updateSelf. After a removal the delete dialog rebuilds the chooser's buttons and
 * makes the chooser active again.
 */
#include "game/screens/changeplayerwindow.h"

#include "game/screens/dialoglayout.h"
#include "game/screens/enternamewindow.h"
#include "game/screens/profiles.h"
#include "game/session/gamewindow.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/manager.h"
#include "toolkit/widgets/menubutton.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/widgets/togglebuttongroup.h"
#include "toolkit/core/transition.h"

namespace {

constexpr int kWidth = 360;
constexpr int kHeight = 400;
constexpr int kPlayerButtonWidth = 200;
constexpr int kPlayerButtonHeight = 30;
constexpr int kPlayerButtonTop = 70;
constexpr double kChangePlayerTime = 0.3;

// The change-player window of the start-up, which the dialogs over it return to.
ChangePlayerWindow* changePlayerWindow()
{
	return screens::findScreen<ChangePlayerWindow>("changeplayerwindow");
}

} // namespace

// ---- ChangePlayerWindow ----

ChangePlayerWindow::ChangePlayerWindow()
	: ModalDialog(true, screens::text("changeplayertitle")),
	  editNameButton(std::make_unique<OvGUI::TextButton>()),
	  deletePlayerButton(std::make_unique<OvGUI::TextButton>()),
	  newPlayerButton(std::make_unique<OvGUI::TextButton>()),
	  okButton(std::make_unique<OvGUI::TextButton>()),
	  playerButtons(std::make_unique<OvGUI::ToggleButtonGroup>())
{
	screens::setUpDialog(this, "changeplayerwindow", kWidth, kHeight);
	// x counts from the side named by alignH and y from the bottom edge, so the pair with y 80
	// sits above the pair with y 30.
	struct Row {
		OvGUI::TextButton* button;
		char const* text;
		char const* tip;
		int x, y;
		int alignH;
	};
	Row const rows[] = {
		{editNameButton.get(), "editname", "editnametip", 30, 80, kAlignLeft},
		{deletePlayerButton.get(), "deleteplayer", "deleteplayertip", 30, 80, kAlignRight},
		{newPlayerButton.get(), "newplayer", "newplayertip", 30, 30, kAlignLeft},
		{okButton.get(), "ok", "mainmenutip", 30, 30, kAlignRight},
	};
	for (Row const& row : rows) {
		row.button->setText(screens::text(row.text));
		row.button->setTooltip(true, screens::text(row.tip));
		row.button->setListener(this);
		// The player button group placed below spans the whole window and so overlaps these four
		// buttons; this keeps them above it.
		row.button->setAlwaysOnTop(true);
		screens::placeChild(this, row.button, 140, 30, row.x, row.y, row.alignH, kAlignBottom);
	}
	screens::placeChild(this, playerButtons.get(), kWidth, kHeight, 0, 0, kAlignLeft, kAlignTop);
}

ChangePlayerWindow::~ChangePlayerWindow()
{
	// The children are members and are destroyed before the base window, so they are detached here
	// first.
	removeWindow(editNameButton.get());
	removeWindow(deletePlayerButton.get());
	removeWindow(newPlayerButton.get());
	removeWindow(okButton.get());
	removeWindow(playerButtons.get());
}

void ChangePlayerWindow::loadPlayerButtons()
{
	// The selection is remembered by position, because clear discards the buttons along with their
	// names.
	int const selected = playerButtons->getSelectedIndex();
	playerButtons->clear();
	for (str const& name : Profiles::instance()->getProfiles())
		addButton(name);
	// Keeps the same row selected, or the last one if the list became shorter: with row 2 selected
	// and two names left, row 1 is chosen. An emptied list gives -1. If nothing was selected
	// before, nothing is selected here.
	if (selected >= 0) {
		int const count = playerButtons->getNumButtons();
		playerButtons->setSelectedIndex(selected < count ? selected : count - 1);
	}
	checkPlayerListSize();
}

void ChangePlayerWindow::setSelectedToActive()
{
	str const active = Profiles::instance()->getActiveProfile();
	for (int i = 0; i < playerButtons->getNumButtons(); ++i) {
		auto* button = dynamic_cast<OvGUI::MenuButton*>(playerButtons->getButton(i));
		// If no button carries the active name, the loop runs out and the selection stays as it
		// was.
		if (button && button->getText() == active) {
			playerButtons->setSelectedIndex(i);
			return;
		}
	}
}

void ChangePlayerWindow::setSelectedToEnd()
{
	if (playerButtons->getNumButtons() > 0)
		playerButtons->setSelectedIndex(playerButtons->getNumButtons() - 1);
}

void ChangePlayerWindow::addButton(str name)
{
	auto button = std::make_unique<OvGUI::MenuButton>();
	button->setAutoSize(false);
	button->setLeftAlign(false);
	button->setText(name);
	button->setUpTextColour(0, 0, 0, 1);
	button->setDownTextColour(0, 0, 0, 1);
	button->setOverTextColour(0, 0, 0, 1);
	// Only the down state has a filled background, so the selected name stands out as a white box,
	// while pointing at another name merely outlines it.
	button->setUpBackColour(0, 0, 0, 0);
	button->setOverBackColour(0, 0, 0, 0);
	button->setDownBackColour(1, 1, 1, 1);
	button->setUpEdgeColour(0, 0, 0, 0);
	button->setDownEdgeColour(0, 0, 0.3f, 1);
	button->setOverEdgeColour(0, 0, 0.3f, 1);
	button->setUseVirtCoordPos(false, false);
	button->setUseVirtCoordDim(false, false);
	button->setPixSize(kPlayerButtonWidth, kPlayerButtonHeight);
	// The count is read before this button joins the group, so it equals the new button's row. The
	// first button lands at 70 and the third at 70 + 30 * 2 = 130.
	button->setPixAlPos(0, kPlayerButtonTop + kPlayerButtonHeight * playerButtons->getNumButtons());
	button->setAlign(kAlignCentre, kAlignTop);
	// Ownership passes to the group, so the local pointer is empty from here on.
	playerButtons->addButton(std::move(button));
}

void ChangePlayerWindow::checkPlayerListSize()
{
	int const count = playerButtons->getNumButtons();
	// Renaming, deleting and confirming all need a name to act on, so an empty list hides their
	// buttons. The new-player button goes away once the list reaches the maximum.
	bool const any = count > 0;
	editNameButton->setVisible(any);
	deletePlayerButton->setVisible(any);
	okButton->setVisible(any);
	newPlayerButton->setVisible(count < Profiles::instance()->getMaxProfiles());
}

str ChangePlayerWindow::getSelectedName()
{
	auto* button = dynamic_cast<OvGUI::MenuButton*>(playerButtons->getSelectedButton());
	// With nothing selected the result is an empty string, which okAction takes to mean that the
	// active profile stays as it is.
	return button ? button->getText() : str();
}

void ChangePlayerWindow::buttonReleased(OvGUI::Button* b)
{
	if (ok.isRequested())
		return;
	if (b == okButton.get()) {
		ok.request();
		return;
	}
	OvGUI::Window* dialog = nullptr;
	// Both buttons open the same window, told apart by the mode set here: an edit starts from the
	// selected name, an addition from an empty one. If the window is not found, dialog stays null
	// and nothing opens.
	if (b == editNameButton.get() || b == newPlayerButton.get()) {
		auto* enterName = screens::findScreen<EnterNameWindow>("enternamewindow");
		if (enterName && b == editNameButton.get()) {
			enterName->setFromButton(EnterNameWindow::kModeEdit);
			enterName->setEditingName(getSelectedName());
			enterName->setPlayerName(getSelectedName());
		} else if (enterName) {
			enterName->setFromButton(EnterNameWindow::kModeAdd);
			enterName->setPlayerName(str());
		}
		dialog = enterName;
	} else if (b == deletePlayerButton.get()) {
		auto* deletePlayer = screens::findScreen<DeletePlayerWindow>("deleteplayerwindow");
		if (deletePlayer)
			deletePlayer->setPlayerName(getSelectedName());
		dialog = deletePlayer;
	}
	if (dialog)
		screens::openDialog(this, dialog);
}

void ChangePlayerWindow::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	FancyWindow::draw();
	ok.draw();
}

void ChangePlayerWindow::updateSelf()
{
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
		manager->setFillBack();
	// Runs before the base update, so the transition set by okAction is already in place when that
	// update happens.
	if (ok.due())
		okAction();
	FancyWindow::updateSelf();
}

void ChangePlayerWindow::okAction()
{
	Profiles* profiles = Profiles::instance();
	str const selected = getSelectedName();
	if (selected.length() > 0)
		profiles->setActiveProfile(selected);
	auto* game = screens::findScreen<GameWindow>("gamewindow");
	// The active profile has to be set before this, because init is given its name. A game window
	// that is already initialised is not initialised again here.
	if (game && !game->isInitialized())
		game->init(profiles->getActiveProfile(), "");
	// Written after the choice above has been applied, so that it is not the previous active
	// profile that gets saved.
	profiles->writeXML();

	OvGUI::Window* menu = screens::findScreen("mainmenu");
	OvGUI::Transition* out = screens::makeTransition(7, 5, 90, kChangePlayerTime);
	out->setNextTransition(screens::makeTransition(6, 0, 0, kChangePlayerTime));
	out->setNextWindow(menu);
	if (menu) {
		menu->setAlwaysActive(true);
		OvGUI::Manager::getInstanceIfAny()->moveChildToTopMes(menu);
	}
	// The transition is set on this window and names the menu as the next one, which was activated
	// and raised just before. This window then stops being always active.
	setTransition(out);
	setAlwaysActive(false);
}

// ---- DeletePlayerWindow ----

DeletePlayerWindow::DeletePlayerWindow()
	: ModalDialog(true, screens::text("deleteplayer")),
	  yesButton(std::make_unique<OvGUI::TextButton>()),
	  noButton(std::make_unique<OvGUI::TextButton>()),
	  questionLabel(std::make_unique<OvGUI::Label>())
{
	screens::setUpDialog(this, "deleteplayerwindow", 400, 180);
	// This button gets no tooltip yet: its tip and the question both contain the player's name, so
	// setPlayerName fills them in.
	yesButton->setText(screens::text("yes"));
	yesButton->setListener(this);
	screens::placeChild(this, yesButton.get(), 100, 30, 140, 30, kAlignRight, kAlignBottom);
	noButton->setText(screens::text("no"));
	noButton->setTooltip(true, screens::text("deleteplayernotip"));
	noButton->setListener(this);
	screens::placeChild(this, noButton.get(), 100, 30, 30, 30, kAlignRight, kAlignBottom);
	screens::placeChild(this, questionLabel.get(), 0, 0, 0, 70, kAlignCentre, kAlignTop);
}

DeletePlayerWindow::~DeletePlayerWindow()
{
	removeWindow(yesButton.get());
	removeWindow(noButton.get());
	removeWindow(questionLabel.get());
}

void DeletePlayerWindow::setPlayerName(str name)
{
	// The name is stored when the dialog is prepared, and updateSelf removes exactly this one
	// without looking at the chooser's selection again. It therefore has to be set before the
	// dialog opens.
	playerName = name;
	questionLabel->setText(screens::text("deleteplayerlabel", name));
	yesButton->setTooltip(true, screens::text("deleteplayeryestip", name));
}

void DeletePlayerWindow::close()
{
	screens::closeDialog(this, changePlayerWindow());
}

void DeletePlayerWindow::buttonReleased(OvGUI::Button* b)
{
	// Once a deletion has been requested, both buttons are ignored, so No cannot close the dialog
	// while the removal is pending.
	if (deletion.isRequested())
		return;
	if (b == yesButton.get())
		deletion.request();
	else if (b == noButton.get())
		close();
}

void DeletePlayerWindow::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	// Drawn before the panel, so that only what lies behind it is darkened, and with the dialog's
	// own opacity, so the dimming follows it as it fades.
	screens::dimScreen(getOpacity());
	FancyWindow::draw();
	deletion.draw();
}

void DeletePlayerWindow::updateSelf()
{
	if (deletion.due()) {
		// No window is named to return to, unlike in close, because the chooser is made active by
		// hand below once its list is up to date.
		screens::closeDialog(this, nullptr);
		// Must come before loadPlayerButtons, which reads the names from Profiles and would
		// otherwise list the deleted player again. The removal happens even if the chooser is not
		// found.
		Profiles::instance()->removeProfile(playerName);
		if (ChangePlayerWindow* chooser = changePlayerWindow()) {
			chooser->loadPlayerButtons();
			chooser->setAlwaysActive(true);
		}
	}
	FancyWindow::updateSelf();
}
