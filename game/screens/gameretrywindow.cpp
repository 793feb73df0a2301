/*
 * Runs the failure dialog. Enter and the button both only file a request with the deferred action;
 * updateSelf later finds it due and calls retryAction, which fades over to the game window and
 * restarts its session. The music request follows visibility: its id is kept from the moment the
 * window is shown until it is hidden.
 */
#include "game/screens/gameretrywindow.h"

#include "game/objects/prioritymusicplayer.h"
#include "game/screens/dialoglayout.h"
#include "game/screens/profiles.h"
#include "game/session/gamewindow.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/shapes.h"
#include "toolkit/widgets/textbox.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/transition.h"

namespace {

constexpr double kRetryTime = 0.5;

} // namespace

GameRetryWindow::GameRetryWindow()
	: ModalDialog(false, str()), retryButton(std::make_unique<OvGUI::TextButton>()),
	  explanation(std::make_unique<OvGUI::TextBox>(kAlignCentre, kAlignMiddle))
{
	screens::setUpDialog(this, "gameretrywindow", 300, 160);
	retryButton->setText(screens::text("retrybutton"));
	retryButton->setListener(this);
	screens::placeChild(this, retryButton.get(), 100, 30, 0, 15, kAlignCentre, kAlignBottom);
	explanation->setText(screens::text("youhavefailed"));
	explanation->setBackColour(1, 1, 1, 0);
	screens::placeChild(this, explanation.get(), 260, 110, 0, 5, kAlignCentre, kAlignTop);
}

GameRetryWindow::~GameRetryWindow()
{
	// The window tree holds plain pointers, and the members are destroyed before the base class,
	// so both children are detached first.
	removeWindow(retryButton.get());
	removeWindow(explanation.get());
}

void GameRetryWindow::setExplanation(str text)
{
	explanation->setText(text);
}

str GameRetryWindow::getExplanation() const
{
	return explanation->getText();
}

void GameRetryWindow::messageBecomeVisible()
{
	// The guard keeps a second visible message from adding another request, whose id would
	// overwrite the first.
	if (musicRequest == -1)
		musicRequest = PriorityMusicPlayer::instance()->addMusic("sad", kMusicPriority, true);
}

void GameRetryWindow::messageBecomeInvisible()
{
	if (musicRequest != -1)
		PriorityMusicPlayer::instance()->removeMusic(musicRequest);
	musicRequest = -1;
}

void GameRetryWindow::messageCallback(OvGUI::OvEvent& e)
{
	// isRequested stops a repeated Enter from filing the retry again.
	if (screens::isKeyDown(e, OvGUI::Key::kEnter) && !retry.isRequested() &&
		TutorialManager::instance()->allowGeneralAction(false))
		retry.request();
	FancyWindow::messageCallback(e);
}

void GameRetryWindow::buttonReleased(OvGUI::Button* b)
{
	if (b == retryButton.get())
		retry.request();
}

void GameRetryWindow::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	if (manager)
		OvGUI::Shapes::instance()->drawFillRect(0, 0, manager->getWidth(), manager->getHeight(),
			0, 0, 0, 1);
	FancyWindow::draw();
	retry.draw();
}

void GameRetryWindow::updateSelf()
{
	if (retry.due())
		retryAction();
	FancyWindow::updateSelf();
}

void GameRetryWindow::retryAction()
{
	auto* game = screens::findScreen<GameWindow>("gamewindow");
	// Two half-second transitions are chained, with the game window as the one shown next.
	OvGUI::Transition* out = screens::makeTransition(7, 10, 90, kRetryTime);
	out->setNextTransition(screens::makeTransition(6, 0, 0, kRetryTime));
	out->setNextWindow(game);
	setTransition(out);
	if (game)
		game->setAlwaysActive(true);
	setAlwaysActive(false);
	if (!game)
		return;
	// The old session ends before init starts the new one.
	game->finish();
	game->init(Profiles::instance()->getActiveProfile(), "");
}
