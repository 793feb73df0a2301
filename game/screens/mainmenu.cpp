/*
 * Builds the title screen and routes its buttons to the other screens. updateSelf keeps the
 * welcome line and the change-player button in step with the active profile, and buttonReleased
 * passes each click to one action. An action looks up its target by name, prepares and activates
 * it, makes the menu inactive and starts a transition. The title music request is held in
 * titleMusicId from the first showing until play is chosen. Play and achievements also need a
 * running session, which ensureGameWindowInitialized provides.
 */
#include "game/screens/mainmenu.h"

#include "game/objects/prioritymusicplayer.h"
#include "game/screens/achievementswindow.h"
#include "game/screens/changeplayerwindow.h"
#include "game/screens/optionswindow.h"
#include "game/screens/profiles.h"
#include "game/screens/screenconventions.h"
#include "game/session/gamewindow.h"
#include "toolkit/pictures/chunkedimage.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/widgets/label.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/transition.h"

using OvGUI::Window;

namespace {

OvGUI::Manager* menuManager()
{
	return OvGUI::Manager::getInstanceIfAny();
}


// The leaving screen's fade to the background colour, chained to the arriving screen's
// entrance.
OvGUI::Transition* fadeOutThen(OvGUI::Transition* next, Window* nextWindow)
{
	OvGUI::Transition* out = screens::makeTransition(5, 0, 0, 0.3);
	out->setNextTransition(next);
	out->setNextWindow(nextWindow);
	return out;
}

} // namespace

// The child windows are owned by the unique_ptr members, while addWindow links them into the
// window tree; the destructor has to undo those links.
MainMenu::MainMenu()
	: playButton(std::make_unique<OvGUI::TextButton>()),
	  optionsButton(std::make_unique<OvGUI::TextButton>()),
	  achievementsButton(std::make_unique<OvGUI::TextButton>()),
	  exitButton(std::make_unique<OvGUI::TextButton>()),
	  changePlayerButton(std::make_unique<OvGUI::TextButton>()),
	  welcomeLabel(std::make_unique<OvGUI::Label>()),
	  noticeLabel(std::make_unique<OvGUI::Label>()),
	  welcomeBox(std::make_unique<Window>())
{
	setName("mainmenu");
	setAlwaysActive(false);
	setMouseMoveToTop(false);
	setUseVirtCoordPos(false, false);
	setUseVirtCoordDim(false, false);
	setPixSize(800, 600);
	setAlign(kAlignCentre, kAlignMiddle);
	setFillOutside(true);
	setSpriteLeft(-400);
	setSpriteRight(400);
	setSpriteTop(-300);
	setSpriteBottom(300);

	struct ButtonRow {
		OvGUI::TextButton* button;
		char const* textKey;
		char const* tipKey;
		int y;
	};
	// The rows are 33 pixels apart and each button is 30 high, which leaves a gap of 3. A sixth
	// row at 575 would end at 605, below the menu's 600 pixels.
	ButtonRow const rows[] = {
		{playButton.get(), "playgame", "playgametip", 410},
		{optionsButton.get(), "options", "optionstip", 443},
		{achievementsButton.get(), "achievements", "achievementstip", 476},
		{changePlayerButton.get(), "changeplayer", "changeplayertip", 509},
		{exitButton.get(), "exit", "exittipmac", 542},
	};
	for (ButtonRow const& row : rows) {
		row.button->setText(screens::text(row.textKey));
		row.button->setTooltip(true, screens::text(row.tipKey));
		row.button->setListener(this);
		row.button->setUseVirtCoordPos(false, false);
		row.button->setUseVirtCoordDim(false, false);
		row.button->setPixSize(170, 30);
		row.button->setAlign(kAlignLeft, kAlignTop);
		row.button->setPixAlPos(30, row.y);
		addWindow(row.button);
	}
	// Hidden until updateSelf finds an active profile, as is the welcome box below.
	changePlayerButton->setVisible(false);

	welcomeBox->setUseVirtCoordPos(false, false);
	welcomeBox->setUseVirtCoordDim(false, false);
	welcomeBox->setPixSize(350, 38);
	welcomeBox->setAlign(kAlignLeft, kAlignTop);
	welcomeBox->setPixAlPos(142, 152);
	welcomeBox->setAlwaysOnTop(true);
	welcomeLabel->setFont(OvGUI::Fonts::instance()->getFont(0));
	welcomeLabel->setColour(0, 0, 0, 1);
	// The name here is only a filler: the box stays hidden until updateSelf has put the active
	// profile's name in.
	welcomeLabel->setText(screens::text("profilewelcome", "Jorrel"));
	welcomeLabel->setAlign(kAlignCentre, kAlignMiddle);
	welcomeBox->addWindow(welcomeLabel.get());
	addWindow(welcomeBox.get());
	welcomeBox->setVisible(false);

	noticeLabel->setFont(OvGUI::Fonts::instance()->getFont(1));
	noticeLabel->setColour(1, 1, 1, 1);
	noticeLabel->setAlwaysOnTop(true);
	noticeLabel->setText(screens::text("copyrightnotice"));
	noticeLabel->setAlign(kAlignRight, kAlignBottom);
	noticeLabel->setPixAlPos(80, 15);
	addWindow(noticeLabel.get());

	str const graphics = OvGUI::Pathnames::instance()->getGraphics();
	titleScreenImage = std::make_unique<OvGUI::ChunkedImage>(graphics, "titlescreen");
	titleImage = std::make_unique<OvGUI::ChunkedImage>(graphics, "sabrenautstitle");
}

// Members are destroyed before the Window base class, so the children are unlinked first;
// otherwise the base would be left with links to destroyed windows. The label is taken out of
// welcomeBox, its actual parent, and not out of the menu.
MainMenu::~MainMenu()
{
	welcomeBox->removeWindow(welcomeLabel.get());
	for (Window* child : {static_cast<Window*>(playButton.get()), static_cast<Window*>(optionsButton.get()),
			 static_cast<Window*>(achievementsButton.get()), static_cast<Window*>(exitButton.get()),
			 static_cast<Window*>(changePlayerButton.get()), static_cast<Window*>(noticeLabel.get()),
			 welcomeBox.get()})
		removeWindow(child);
}

// The profile is polled on every update, so creating, switching or losing one shows up here
// without any notice from Profiles.
void MainMenu::updateSelf()
{
	Window::updateSelf();
	Profiles* profiles = Profiles::instance();
	if (!profiles->hasActiveProfile()) {
		welcomeBox->setVisible(false);
		changePlayerButton->setVisible(false);
		return;
	}
	welcomeBox->setVisible(true);
	changePlayerButton->setVisible(true);
	welcomeLabel->setText(screens::text("profilewelcome", profiles->getActiveProfile()));
}

void MainMenu::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	float const alpha = float(getOpacity());
	// Both pictures are drawn before the base class draws, so the buttons and labels appear over
	// them. They use the menu's opacity and therefore fade with it.
	titleScreenImage->blitAlphaRectFx(getLeft(), getTop(), alpha);
	titleImage->blitAlphaRectFx(getLeft() - kTitleLeftOffset, getTop() - kTitleUpOffset, alpha);
	Window::draw();
}

void MainMenu::messageMouseMove(int x, int y, int button, bool moved)
{
	Window::messageMouseMove(x, y, button, moved);
}

void MainMenu::messageBecomeVisible()
{
	// The menu becomes visible again after a visit to another screen. A request still held is
	// kept, so the music is not asked for twice.
	if (titleMusicId != -1)
		return;
	titleMusicId = PriorityMusicPlayer::instance()->addMusic("title", kTitleMusicPriority, true);
}

void MainMenu::ensureGameWindowInitialized()
{
	auto* game = screens::findScreen<GameWindow>("gamewindow");
	if (!game || game->isInitialized())
		return;
	Profiles* profiles = Profiles::instance();
	// A profile has to be active before init, which is given its name. A window that is already
	// initialized returned above, so a running session is never restarted from here.
	if (!profiles->hasActiveProfile()) {
		profiles->createDefaultProfile();
		profiles->forceActiveProfile();
	}
	game->init(profiles->getActiveProfile(), "");
}

// Buttons are told apart by address, and an unknown one is ignored.
void MainMenu::buttonReleased(OvGUI::Button* button)
{
	// The enter-name dialog slides in or out: a click meant for it is not a menu choice.
	if (Window* enterName = screens::findScreen("enternamewindow"); enterName && enterName->getTransition())
		return;
	if (button == playButton.get())
		playAction();
	else if (button == optionsButton.get())
		optionsAction();
	else if (button == achievementsButton.get())
		achievementsAction();
	else if (button == exitButton.get())
		exitAction();
	else if (button == changePlayerButton.get())
		changePlayerAction();
}

void MainMenu::playAction()
{
	// The session is set up before the game screen is activated and the transition to it begins.
	ensureGameWindowInitialized();
	Window* game = screens::findScreen("gamewindow");
	if (!game)
		return;
	menuManager()->moveChildToTopMes("mainmenu");
	game->setAlwaysActive(true);
	setTransition(fadeOutThen(screens::makeTransition(6, 0, 0, 0.3), game));
	setAlwaysActive(false);
	// This is the only way out that gives the music back; the other actions keep the request.
	// Resetting the id to -1 lets messageBecomeVisible ask again when the player returns to the
	// menu.
	if (titleMusicId != -1) {
		PriorityMusicPlayer::instance()->removeMusic(titleMusicId);
		titleMusicId = -1;
	}
}

void MainMenu::optionsAction()
{
	auto* options = screens::findScreen<OptionsWindow>("optionswindow");
	// The lookup is checked before anything changes, so a missing window leaves the menu active
	// and usable.
	if (!options)
		return;
	setAlwaysActive(false);
	menuManager()->moveChildToTopMes("mainmenu");
	options->setFromWindow(1);
	options->setAlwaysActive(true);
	setTransition(fadeOutThen(screens::makeTransition(8, 6, 90, 0.3), options));
}

void MainMenu::achievementsAction()
{
	auto* achievements = screens::findScreen<AchievementsWindow>("achievementswindow");
	auto* game = screens::findScreen<GameWindow>("gamewindow");
	if (!achievements || !game)
		return;
	setAlwaysActive(false);
	// The achievements screen is initialized from the game window, so a session must exist first.
	// Opening it can therefore create the default profile and start a session before play was ever
	// pressed.
	ensureGameWindowInitialized();
	achievements->init(game);
	achievements->setAlwaysActive(true);
	setTransition(fadeOutThen(screens::makeTransition(6, 0, 0, 0.3), achievements));
}

void MainMenu::exitAction()
{
	Window* confirmExit = screens::findScreen("confirmexitwindow");
	if (!confirmExit)
		return;
	// Unlike the other actions, this one gives the transition to the dialog and none to the menu,
	// so the menu is not faded out. The dialog, not the menu, is moved to the top.
	setAlwaysActive(false);
	menuManager()->moveChildToTopMes(confirmExit);
	confirmExit->setTransition(screens::makeTransition(8, 9, 90, 0.3));
	confirmExit->setAlwaysActive(true);
}

void MainMenu::changePlayerAction()
{
	auto* changePlayer = screens::findScreen<ChangePlayerWindow>("changeplayerwindow");
	if (!changePlayer)
		return;
	menuManager()->moveChildToTopMes("mainmenu");
	changePlayer->setAlwaysActive(true);
	// The player buttons are loaded before the selection is set, so that the selection is made
	// among the current ones.
	changePlayer->loadPlayerButtons();
	changePlayer->setSelectedToActive();
	setTransition(fadeOutThen(screens::makeTransition(8, 6, 90, 0.3), changePlayer));
	setAlwaysActive(false);
}
