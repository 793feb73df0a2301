/*
 * Turns button releases and resume keys into one of three ways out of the pause. Each action looks
 * up its target screen by name at that moment, starts the transitions and hands over the
 * always-active flag, so no pointer to another screen is kept between calls.
 */
#include "game/screens/pausewindow.h"

#include "game/objects/soundeffectsystem.h"
#include "game/screens/dialoglayout.h"
#include "game/screens/optionswindow.h"
#include "game/story/tutorialmanager.h"
#include "toolkit/core/manager.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/transition.h"

namespace {

constexpr int kPauseWidth = 250;
constexpr int kPauseHeight = 260;
constexpr int kPauseButtonWidth = 130;
constexpr int kPauseButtonHeight = 30;
constexpr double kPauseTime = 0.3;

} // namespace

PauseWindow::PauseWindow()
	: ModalDialog(true, screens::text("gamepausedtitle")),
	  resumeButton(std::make_unique<OvGUI::TextButton>()),
	  optionsButton(std::make_unique<OvGUI::TextButton>()),
	  mainMenuButton(std::make_unique<OvGUI::TextButton>())
{
	screens::setUpDialog(this, "pausewindow", kPauseWidth, kPauseHeight);
	struct Row {
		OvGUI::TextButton* button;
		char const* text;
		char const* tip;
		int top;
	};
	// Tops are 50 apart and a button is 30 high, which leaves gaps of 20; the last row ends at 180
	// + 30 = 210 of the 260 height.
	Row const rows[] = {
		{resumeButton.get(), "resume", "resumetip", 80},
		{optionsButton.get(), "options", "optionstip", 130},
		{mainMenuButton.get(), "mainmenu", "mainmenutip", 180},
	};
	for (Row const& row : rows) {
		row.button->setText(screens::text(row.text));
		row.button->setTooltip(true, screens::text(row.tip));
		row.button->setListener(this);
		screens::placeChild(this, row.button, kPauseButtonWidth, kPauseButtonHeight, 0, row.top,
			kAlignCentre, kAlignTop);
	}
}

PauseWindow::~PauseWindow()
{
	// The unique_ptr members are destroyed before the base window, so the buttons leave its child
	// list first; otherwise it would still point at deleted buttons.
	removeWindow(resumeButton.get());
	removeWindow(optionsButton.get());
	removeWindow(mainMenuButton.get());
}

void PauseWindow::resumeAction()
{
	if (OvGUI::Window* game = screens::findScreen("gamewindow")) {
		game->setAlwaysActive(true);
		game->setTransition(screens::makeTransition(1, 0, 0, kPauseTime));
	}
	setTransition(screens::makeTransition(7, 10, 90, kPauseTime));
	setAlwaysActive(false);
}

void PauseWindow::optionsAction()
{
	OvGUI::Window* options = screens::findScreen("optionswindow");
	// Without an options window to take over, the pause stays in charge.
	if (!options)
		return;
	setAlwaysActive(false);
	// The options window keeps this value between openings, so it is set each time: 0 makes its OK
	// lead back here and not to the main menu.
	if (auto* window = dynamic_cast<OptionsWindow*>(options))
		window->setFromWindow(0);
	options->setTransition(screens::makeTransition(8, 9, 90, kPauseTime));
	options->setAlwaysActive(true);
	options->setAlwaysOnTop(true);
	OvGUI::Manager::getInstanceIfAny()->moveChildToTopMes(options);
}

void PauseWindow::quitAction()
{
	OvGUI::Window* menu = screens::findScreen("mainmenu");
	OvGUI::Transition* out = screens::makeTransition(7, 5, 90, kPauseTime);
	out->setColour(0, 0, 0);
	OvGUI::Transition* in = screens::makeTransition(6, 0, 0, kPauseTime);
	in->setColour(0, 0, 0);
	OvGUI::Transition* hideGame = screens::makeTransition(2, 0, 0, kPauseTime);
	// The menu's fade-in hangs on this window's way out, as its next transition, while the game
	// window gets its own separately.
	out->setNextTransition(in);
	out->setNextWindow(menu);
	if (menu)
		menu->setAlwaysActive(true);
	setTransition(out);
	setAlwaysActive(false);
	if (OvGUI::Window* game = screens::findScreen("gamewindow"))
		game->setTransition(hideGame);
	else
		delete hideGame;
}

void PauseWindow::updateSelf()
{
	if (OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny())
		manager->setFillBack(0, 0, 0);
	SoundEffectSystem::instance()->stopLoopSounds();
	FancyWindow::updateSelf();
}

void PauseWindow::draw()
{
	// A window shown since the last update waits for its first update before it is drawn.
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	screens::dimScreen(getOpacity());
	if (!coveredInFront)
		FancyWindow::draw();
}

void PauseWindow::messageCallback(OvGUI::OvEvent& e)
{
	bool const resumeKey = screens::isKeyDown(e, OvGUI::Key::kEscape) ||
		screens::isKeyDown(e, OvGUI::Key::kP) || screens::isKeyDown(e, OvGUI::Key::kSpace);
	// The tutorial is asked only when a resume key went down. The event goes on to the base class
	// either way.
	if (resumeKey && TutorialManager::instance()->allowGeneralAction(false))
		resumeAction();
	FancyWindow::messageCallback(e);
}

void PauseWindow::buttonReleased(OvGUI::Button* b)
{
	if (b == resumeButton.get())
		resumeAction();
	else if (b == optionsButton.get())
		optionsAction();
	else if (b == mainMenuButton.get())
		quitAction();
}
