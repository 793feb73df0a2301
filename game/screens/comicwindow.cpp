/*
 * Shows the comic manager's pages and leaves once it has none left to show. The button leads
 * through continueComic to exitComicWindow, which picks the main menu or the game window. Drawing,
 * updates and pointer positions are passed on to the manager, which may be null at any time; the
 * window then still works, and the button simply leaves.
 */
#include "game/screens/comicwindow.h"

#include "game/screens/dialoglayout.h"
#include "game/screens/screenconventions.h"
#include "game/story/comicmanager.h"
#include "toolkit/core/manager.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/transition.h"

namespace {

constexpr int kComicWidth = 800;
constexpr int kComicHeight = 600;
constexpr double kMenuFadeTime = 0.3;

} // namespace

ComicWindow::ComicWindow() : nextButton(std::make_unique<OvGUI::TextButton>())
{
	screens::setUpCentredWindow(this, "comicwindow", kComicWidth, kComicHeight);
	screens::setPixelSprites(this, kComicWidth, kComicHeight);
	nextButton->setText(screens::text("nextcomic"));
	nextButton->setListener(this);
	screens::placeChild(this, nextButton.get(), 150, 30, 10, 5, kAlignRight, kAlignBottom);
}

ComicWindow::~ComicWindow()
{
	// Members are destroyed before the Window base, so the button is taken out of the child list
	// while it still exists.
	removeWindow(nextButton.get());
}

void ComicWindow::updateSelf()
{
	Window::updateSelf();
	if (comicManager)
		comicManager->update();
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
		manager->setFillBack(0.075, 0.18, 0.408);
}

void ComicWindow::draw()
{
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	// The page is drawn before the window's children, so the button stays on top of it.
	if (comicManager)
		comicManager->draw(getLeft(), getTop());
	Window::draw();
}

void ComicWindow::messageMouseMove(int x, int y, int button, bool moved)
{
	// The manager gets positions relative to the window: with the window's left at 112, a pointer
	// at x = 212 arrives as 100. The last argument tells it whether a child, such as the button,
	// lies under the pointer.
	if (comicManager)
		comicManager->messageMousePos(x - getLeft(), y - getTop(), someChildContains(x, y));
	Window::messageMouseMove(x, y, button, moved);
}

void ComicWindow::messageMouseDrag(int x, int y, int button, bool moved)
{
	if (comicManager)
		comicManager->messageMousePos(x - getLeft(), y - getTop(), someChildContains(x, y));
	Window::messageMouseDrag(x, y, button, moved);
}

void ComicWindow::messageBecomeInvisible()
{
	if (comicManager)
		comicManager->clearComics();
	Window::messageBecomeInvisible();
}

void ComicWindow::buttonReleased(OvGUI::Button* button)
{
	if (button == nextButton.get())
		continueComic();
}

void ComicWindow::continueComic()
{
	if (comicManager) {
		// Advance first, then ask: showingComic is false once the last page has been passed, and
		// only then does the window close.
		comicManager->nextComic();
		if (comicManager->showingComic())
			return;
	}
	exitComicWindow();
}

void ComicWindow::exitComicWindow()
{
	// The main menu takes precedence: the fade set in the manager is read only on the way to the
	// game window.
	if (returnToMainMenu)
		goToMainMenu();
	else
		goToGameWindow();
}

void ComicWindow::goToMainMenu()
{
	OvGUI::Window* menu = screens::findScreen("mainmenu");
	OvGUI::Transition* out = screens::makeTransition(5, 0, 0, kMenuFadeTime);
	out->setColour(0, 0, 0);
	OvGUI::Transition* in = screens::makeTransition(6, 0, 0, kMenuFadeTime);
	in->setColour(0, 0, 0);
	// The two transitions are chained, both black and 0.3 long: the first closes this window, the
	// second brings in the menu.
	out->setNextTransition(in);
	out->setNextWindow(menu);
	if (menu)
		menu->setAlwaysActive(true);
	setTransition(out);
	setAlwaysActive(false);
}

void ComicWindow::goToGameWindow()
{
	OvGUI::Window* game = screens::findScreen("gamewindow");
	// Without a manager or a requested fade no transition runs, so both windows' visibility is
	// switched here directly.
	if (!comicManager || !comicManager->getFadeTo()) {
		if (game) {
			game->setAlwaysActive(true);
			game->setVisible(true);
		}
		setAlwaysActive(false);
		setVisible(false);
		return;
	}
	OvGUI::Transition* out = screens::makeTransition(5, 0, 0, comicManager->getFadeToTime());
	out->setColour(comicManager->getFadeToR(), comicManager->getFadeToG(),
		comicManager->getFadeToB());
	// The fade's colour and time come from the manager; the follow-up transition has zero
	// duration.
	out->setNextTransition(screens::makeTransition(1, 0, 0, 0.0));
	out->setNextWindow(game);
	if (game)
		game->setAlwaysActive(true);
	setTransition(out);
	setAlwaysActive(false);
}
