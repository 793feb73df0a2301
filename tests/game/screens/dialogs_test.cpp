// The pause window, the profile dialogs, the exit question, the confirm and warning dialogs
// and the retry window in a real session over the demo data, driven by synthetic events on
// the fake clock in a temporary preferences folder: what each button and key leads to, the
// profile files that follow the dialogs on disk, the actions that wait one frame behind the
// loading message, and the mouse that no window below an open dialog receives.
#include "game/session/session_testutil.h"

#include "game/characters/characterelement.h"
#include "game/objects/soundeffectloop.h"
#include "game/screens/changeplayerwindow.h"
#include "game/screens/confirmexitwindow.h"
#include "game/screens/confirmwindow.h"
#include "game/screens/enternamewindow.h"
#include "game/screens/gameretrywindow.h"
#include "game/screens/mainmenu.h"
#include "game/screens/optionswindow.h"
#include "game/screens/pausewindow.h"
#include "platform/bundle.h"
#include "render/renderer.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/widgets/fancywindow.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/menubutton.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/widgets/textinput.h"
#include "toolkit/widgets/togglebuttongroup.h"
#include "toolkit/core/transition.h"
#include "toolkit/files/utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Holds one demo session with the menu, the options and the dialogs in it. Tests press buttons
// with Click, Key and Type, then let transitions finish with Run. Actions that wait behind the
// loading message need a Draw and then a Frame to happen; Frame alone leaves them pending, and
// many tests check the state on both sides of that step.
class DialogsTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		sessiontest::DemoSessionTest::SetUp();
		// A fatal failure in the base SetUp only returns from that function, so without this check
		// the code below would go on with a session that may not exist.
		if (HasFatalFailure())
			return;
		menu = AddScreen(std::make_unique<MainMenu>());
		options = AddScreen(std::make_unique<OptionsWindow>());
		chooser = AddScreen(std::make_unique<ChangePlayerWindow>());
		deleter = AddScreen(std::make_unique<DeletePlayerWindow>());
		enterName = AddScreen(std::make_unique<EnterNameWindow>());
		exitDialog = AddScreen(std::make_unique<ConfirmExitWindow>());
		retry = AddScreen(std::make_unique<GameRetryWindow>());
		pause = AddScreen(std::make_unique<PauseWindow>());
		// Tests start in the running game, so the menu and the options are neither shown nor given
		// input until a test opens them.
		for (OvGUI::Window* w : {static_cast<OvGUI::Window*>(menu),
			     static_cast<OvGUI::Window*>(options)}) {
			w->setVisible(false);
			w->setAlwaysActive(false);
		}
		game->init(kProfile, "");
		game->setAlwaysActive(true);
		// Click works from the edges of the windows, so they are laid out before a test sends its
		// first click.
		Layout();
	}

	// The screens go before the manager and the framework's window manager, as at shut-down
	// (a text field tells the window manager when it goes).
	void TearDown() override
	{
		// Each window is taken out of the root before it is destroyed, so the root is not left
		// with a pointer to a dead window. The check covers a SetUp that stopped before there was
		// a manager.
		if (M())
			for (auto& w : screens)
				M()->getRoot()->removeWindow(w.get());
		screens.clear();
		sessiontest::DemoSessionTest::TearDown();
	}

	// The manager is given the bare pointer while screens takes the ownership. The pointer is read
	// before the move empties w, and the returned one keeps the concrete type and stays valid
	// until TearDown clears screens.
	template <class T>
	T* AddScreen(std::unique_ptr<T> w)
	{
		T* raw = w.get();
		M()->addWindow(raw);
		screens.push_back(std::move(w));
		return raw;
	}

	// Frames of 16 ms for the given time, each one drawn.
	void Run(double seconds)
	{
		// The extra frame makes up for the rounding down: 0.5 s is 31.25 steps, cut to 31, plus 1
		// gives 32 frames or 512 ms. As each frame is also drawn, actions waiting for the loading
		// message go through during a Run.
		for (int i = 0; i < int(seconds / 0.016) + 1; ++i) {
			Frame();
			Draw();
		}
	}

	// Draws the manager's windows without moving the clock. Tests call it by itself to get the
	// loading message drawn, so that the next Frame carries out the waiting action.
	void Draw()
	{
		TRenderer* r = TRenderer::GetInstance();
		r->BeginDraw(false);
		r->Begin2d();
		M()->draw();
		r->End2d();
		r->EndDraw(false);
	}

	// A click in the middle of the window, the press and the release a frame apart.
	void Click(OvGUI::Window* w)
	{
		// A failed check leaves only this helper, so no click is sent to a hidden window but the
		// calling test goes on.
		ASSERT_TRUE(w->isVisible()) << w->getName().c_str();
		ClickAt((w->getLeft() + w->getRight()) / 2, (w->getTop() + w->getBottom()) / 2);
	}
	void ClickAt(int x, int y)
	{
		LeftClick(x, y, [this] { Frame(); });
	}
	// Sends the press and the release before a single frame. No character event goes with them, so
	// this exercises key handling and puts no text in a field; Type does that.
	void Key(int32_t code)
	{
		Event(TEvent::kKeyDown, 0, 0, code);
		Event(TEvent::kKeyUp, 0, 0, code);
		Frame();
	}
	void Type(std::string const& text)
	{
		// Going through int8_t gives the same code whether char is signed or not: the byte 0xE9
		// arrives as -23, not 233.
		for (char c : text)
			Event(TEvent::kChar, 0, 0, int32_t(int8_t(c)));
		Frame();
	}
	void ClearField()
	{
		// Backspace goes to the field as a character, not as a key press. Forty are more than
		// enough for names such as "Player 1" with its 8 letters, and the surplus falls on an
		// empty field.
		for (int i = 0; i < 40; ++i)
			Event(TEvent::kChar, 0, 0, TEvent::kBackspace);
		Frame();
	}

	// Shown and taking input.
	static bool Up(OvGUI::Window* w) { return w->isVisible() && w->isAlwaysActive(); }

	// The change-player window as the main menu opens it, arrived.
	void OpenChooser()
	{
		// The buttons are built from the profile list first, because the selection is one of them.
		chooser->loadPlayerButtons();
		chooser->setSelectedToActive();
		screens::changeScreen(menu, chooser);
		game->setAlwaysActive(false);
		game->setVisible(false);
		// Waits out the change of screens, which needs longer than the 0.5 s used for dialogs;
		// only then is the chooser checked and clicked.
		Run(0.8);
		ASSERT_TRUE(Up(chooser));
	}

	// The names of the profile list, in order.
	static std::vector<std::string> Names()
	{
		std::vector<std::string> names;
		for (str const& n : Profiles::instance()->getProfiles())
			names.push_back(n.c_str());
		return names;
	}
	// Reads the names off the chooser's buttons, while Names reads the profile list itself;
	// comparing the two shows whether the window has kept up with the list.
	std::vector<std::string> Buttons()
	{
		std::vector<std::string> names;
		OvGUI::ToggleButtonGroup* group = chooser->getPlayerButtons();
		for (int i = 0; i < group->getNumButtons(); ++i)
			names.push_back(
				dynamic_cast<OvGUI::MenuButton*>(group->getButton(i))->getText().c_str());
		return names;
	}
	std::string Selected() { return chooser->getSelectedName().c_str(); }

	// The files of the preferences folder (progress, statistics and profiles files).
	std::set<std::string> Files()
	{
		std::set<std::string> files;
		for (auto const& entry : fs::directory_iterator(userDir))
			if (entry.is_regular_file())
				files.insert(entry.path().filename().string());
		return files;
	}
	std::string ProgressXml(char const* name)
	{
		return std::string(Profiles::instance()->getProgressFilename(name).c_str()) + ".xml";
	}
	// True only if all four files are there: progress and statistics, each as .xml and .bin. A
	// false result can still mean that some are left, so tests for removal use HasAnyFileOf.
	bool HasSave(char const* name)
	{
		Profiles* p = Profiles::instance();
		for (str stem : {p->getProgressFilename(name), p->getPersistentStatsFilename(name)})
			for (char const* ending : {".xml", ".bin"})
				if (!fs::exists(userDir / (std::string(stem.c_str()) + ending)))
					return false;
		return true;
	}
	// Counts a single leftover as a hit: rfind with position 0 matches only at the start of the
	// file name, so this asks whether a name begins with the player's prefix.
	bool HasAnyFileOf(char const* name)
	{
		std::string prefix = Profiles::instance()->getFilenamePrefix(name).c_str();
		for (std::string const& f : Files())
			if (f.rfind(prefix, 0) == 0)
				return true;
		return false;
	}
	std::string ProfilesFile()
	{
		// "user:" and the file's name.
		std::string path = Profiles::instance()->getPathname().c_str();
		// For a path of the form "user:name" the colon is at 4 and the rest starts at 5. Without a
		// colon, npos + 1 wraps to 0 and the whole string is kept.
		return path.substr(path.find(':') + 1);
	}

	// Adds a player through the dialogs.
	void AddPlayer(std::string const& name)
	{
		// The chooser must be open with fewer than seven players listed, since the button is
		// hidden at seven. The name must be free as well: a refused one keeps the name dialog open
		// and the last check here fails.
		Click(chooser->getNewPlayerButton());
		Run(0.5);
		ASSERT_TRUE(Up(enterName));
		Type(name);
		Click(enterName->getOkButton());
		Run(0.5);
		ASSERT_TRUE(Up(chooser));
	}

	// Owns the windows that AddScreen made; the pointers below only borrow them and dangle once
	// this is cleared.
	std::vector<std::unique_ptr<OvGUI::Window>> screens;
	MainMenu* menu = nullptr;
	OptionsWindow* options = nullptr;
	ChangePlayerWindow* chooser = nullptr;
	DeletePlayerWindow* deleter = nullptr;
	EnterNameWindow* enterName = nullptr;
	ConfirmExitWindow* exitDialog = nullptr;
	GameRetryWindow* retry = nullptr;
	PauseWindow* pause = nullptr;
};

// ---- pause ----

// The frame's edges reach this far into a framed window (its edge pictures are 14 pixels
// thick and reach 2 pixels past the window's rectangle).
int FrameReach()
{
	// Without the picture the result is 0, which the test below turns into a failure instead of
	// measuring against a frame of no width.
	OvGUI::ImageMapCellPair* edge = OvGUI::ImageMaps::instance()->getCell("gui_window_edge_left");
	if (!edge || !edge->getImageMap())
		return 0;
	edge->setCell();
	// With the 14 pixel picture this gives 12, the part of the edge that lies inside the window.
	return edge->getImageMap()->getCellWidth() - 2;
}

// Every title of a framed dialog, and the options' version line at its foot, show whole on the
// parchment: clear of the frame's edges, with a little parchment round them.
TEST_F(DialogsTest, TitlesAndTheVersionLineStayClearOfTheFrame)
{
	constexpr int kRoom = 12;
	int const reach = FrameReach();
	ASSERT_GT(reach, 0) << "the demo's frame";
	OvGUI::Font* titleFont = OvGUI::Fonts::instance()->getFont(OvGUI::FancyWindow::kTitleFont);
	ASSERT_NE(titleFont, nullptr);
	for (OvGUI::FancyWindow* w : {static_cast<OvGUI::FancyWindow*>(options),
		     static_cast<OvGUI::FancyWindow*>(chooser), static_cast<OvGUI::FancyWindow*>(deleter),
		     static_cast<OvGUI::FancyWindow*>(pause)}) {
		SCOPED_TRACE(w->getName().c_str());
		ASSERT_TRUE(w->isTitleShown());
		int const width = titleFont->getStringWidth(w->getTitle());
		// The title is held to the window's width less frame and spare parchment on both sides:
		// with a reach of 12 that is 2 * (12 + 12) = 48 pixels less.
		EXPECT_LE(width + 2 * (reach + kRoom), w->getPixWidth())
			<< '"' << w->getTitle().c_str() << "\" is " << width << " wide";
	}
	// SetUp hid the options, so they are shown and laid out again before positions are read from
	// them.
	options->setVisible(true);
	Layout();
	OvGUI::Label* version = options->getVersionLabel();
	// A label without height could meet both position checks below while showing nothing.
	ASSERT_GT(version->getPixHeight(), 0);
	int const versionBottom = version->getAbsPixPosY() + version->getPixHeight();
	int const versionTop = version->getAbsPixPosY();
	// With a reach of 12 the line has to end at least 14 pixels above the window's lower edge.
	EXPECT_LE(versionBottom, options->getAbsPixPosY() + options->getPixHeight() - reach - 2);
	OvGUI::TextButton* ok = options->getOkButton();
	EXPECT_GE(versionTop, ok->getAbsPixPosY() + ok->getPixHeight()) << "under the OK button";
}

// The options' version line names the program's one version, the one its first log line
// names, then the short tag.
TEST_F(DialogsTest, TheVersionLineNamesTheProgramsVersion)
{
	// The number is written out here and in the label's text below, so a new version means
	// changing both.
	EXPECT_STREQ(GetBundleVersion(), "1.1.2.0");
	EXPECT_STREQ(options->getVersionLabel()->getText().c_str(), "Version 1.1.2.0.ov");
}

// Each case starts from the running game and opens the pause window anew. The paused flag, the
// pause window's visibility and the game's input must then agree, so a half-done resume fails too.
TEST_F(DialogsTest, TheResumeButtonAndTheResumeKeysLeadBackIntoTheGame)
{
	struct Case {
		char const* what;
		std::function<void()> act;
		bool resumes;
	};
	Case const cases[] = {
		{"resume button", [this] { Click(pause->getResumeButton()); }, true},
		{"Escape", [this] { Key(TEvent::kEscape); }, true},
		{"P", [this] { Key('P'); }, true},
		{"Space", [this] { Key(' '); }, true},
		{"A", [this] { Key('A'); }, false},
		{"Enter", [this] { Key(TEvent::kEnter); }, false},
		{"release of P alone", [this] {
			 // The press is left out on purpose: resuming hangs on the key going down, so a
			 // release by itself must do nothing.
			 Event(TEvent::kKeyUp, 0, 0, 'P');
			 Frame();
		 },
			false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		game->goToPauseWindow();
		Run(0.5);
		ASSERT_TRUE(Up(pause));
		ASSERT_TRUE(game->getPaused());
		c.act();
		Run(0.5);
		EXPECT_EQ(game->getPaused(), !c.resumes);
		EXPECT_EQ(pause->isVisible(), !c.resumes);
		EXPECT_EQ(game->isAlwaysActive(), c.resumes);
		// A key that does not resume leaves the pause window open; it is closed here so that the
		// next case again begins in the running game.
		if (!c.resumes) {
			pause->resumeAction();
			Run(0.5);
		}
		ASSERT_FALSE(game->getPaused());
	}
}

TEST_F(DialogsTest, TheMainMenuButtonLeavesTheSessionLoadedPausedAndUnsaved)
{
	// The snapshot holds file names, so comparing it at the end shows that leaving for the menu
	// added and removed no file.
	std::set<std::string> const before = Files();
	game->goToPauseWindow();
	Run(0.5);
	Click(pause->getMainMenuButton());
	// The transition is read right after the click, while it is still under way. The menu already
	// takes input at this point, before the pause window has gone.
	OvGUI::Transition* out = pause->getTransition();
	ASSERT_NE(out, nullptr);
	EXPECT_EQ(out->getType(), 7);
	EXPECT_EQ(out->getType2(), 5);
	EXPECT_EQ(out->getNextWindow(), menu);
	EXPECT_TRUE(menu->isAlwaysActive());
	Run(0.8);
	EXPECT_TRUE(Up(menu));
	EXPECT_FALSE(pause->isVisible());
	EXPECT_FALSE(game->isVisible());
	EXPECT_TRUE(game->isInitialized());
	EXPECT_TRUE(game->getPaused());
	EXPECT_EQ(Files(), before) << "nothing written";
}

TEST_F(DialogsTest, TheOptionsButtonOpensTheOptionsOverThePauseWindow)
{
	game->goToPauseWindow();
	Run(0.5);
	Click(pause->getOptionsButton());
	EXPECT_FALSE(pause->isAlwaysActive());
	EXPECT_TRUE(pause->isVisible()) << "stays under the options";
	EXPECT_EQ(pause->getTransition(), nullptr);
	EXPECT_TRUE(options->isAlwaysActive());
	EXPECT_TRUE(options->isAlwaysOnTop());
	ASSERT_NE(options->getTransition(), nullptr);
	EXPECT_EQ(options->getTransition()->getType(), 8);
	Run(0.5);
	EXPECT_EQ(M()->getRoot()->getChildren().front(), options);

	// While covered, only the dimming is drawn: one full-screen rectangle.
	pause->setCoveredInFront(true);
	// Clearing before each draw makes the record count belong to that draw. The first count also
	// takes in whatever BeginDraw and Begin2d record and the second does not, so the demand that
	// uncovered be greater is not helped by them.
	mRecorder->Clear();
	TRenderer* r = TRenderer::GetInstance();
	r->BeginDraw(false);
	r->Begin2d();
	pause->draw();
	size_t const covered = mRecorder->GetRecords().size();
	pause->setCoveredInFront(false);
	mRecorder->Clear();
	pause->draw();
	size_t const uncovered = mRecorder->GetRecords().size();
	r->End2d();
	r->EndDraw(false);
	EXPECT_GT(covered, 0u);
	EXPECT_GT(uncovered, covered);
}

TEST_F(DialogsTest, ALoopStartedUnderThePauseIsStoppedInTheNextFrame)
{
	game->goToPauseWindow();
	Run(0.5);
	SoundEffectLoop* rain = SoundEffectSystem::instance()->getSoundEffectLoop("rain");
	ASSERT_NE(rain, nullptr);
	int const slot = rain->play(1.0f, 0.0f, -1, nullptr);
	ASSERT_GE(slot, 0);
	// Checked before the frame runs, so that the silence afterwards can be put down to the paused
	// game's update and not to a loop that never started.
	EXPECT_TRUE(rain->isSamplePlaying(slot));
	Frame();
	EXPECT_FALSE(rain->isSamplePlaying(slot));
}

TEST_F(DialogsTest, TheDimmingFollowsThePauseWindowsOpacity)
{
	game->goToPauseWindow();
	Run(0.5);
	EXPECT_DOUBLE_EQ(pause->getOpacity(), 1.0);
	pause->resumeAction();
	// Three frames are 48 ms, which must fall inside the fade: the opacity has to lie strictly
	// between 0 and 1, so a much shorter fade would break this test.
	Frame();
	Frame();
	Frame();
	EXPECT_LT(pause->getOpacity(), 1.0) << "fades out";
	EXPECT_GT(pause->getOpacity(), 0.0);
}

// ---- modal dialogs ----

TEST_F(DialogsTest, ClicksUnderAnOpenDialogReachNothingBelowIt)
{
	game->setAlwaysActive(false);
	game->setVisible(false);
	auto* below = Add(std::make_unique<tktest::LogWindow>(mLog, "below", 0, 0, 800, 600));
	// The logging window fills the screen and goes to the bottom, so each dialog opened later lies
	// over it.
	M()->getRoot()->moveChildToBottom(below);
	// Clicks near two opposite corners and in the middle, then counts the presses the lower window
	// logged. Each matching line adds 1, so 3 means that every click came through and 0 that the
	// dialog kept them all, even far from the centre.
	auto pressesBelow = [this] {
		mLog.clear();
		for (auto [x, y] : {std::pair{5, 5}, std::pair{795, 595}, std::pair{400, 300}})
			ClickAt(x, y);
		int presses = 0;
		for (std::string const& line : mLog)
			presses += line.rfind("below:press", 0) == 0;
		return presses;
	};
	// Proves that the clicks do arrive when nothing is open; otherwise the zeros in the loop would
	// mean nothing.
	ASSERT_EQ(pressesBelow(), 3) << "without a dialog every click arrives";
	for (OvGUI::Window* dialog : std::vector<OvGUI::Window*>{pause, exitDialog, chooser, deleter,
		     enterName, retry}) {
		SCOPED_TRACE(dialog->getName().c_str());
		screens::openDialog(nullptr, dialog);
		Run(0.5);
		ASSERT_TRUE(Up(dialog));
		EXPECT_EQ(pressesBelow(), 0);
		// The dialog is put away by hand, not by a button, so none of its answers is acted on and
		// the next one opens alone.
		dialog->setAlwaysActive(false);
		dialog->setVisible(false);
		Frame();
	}
}

// ---- exit ----

TEST_F(DialogsTest, NoReturnsToTheMenuAndYesEndsTheLoopOnlyAfterTheClosingTransition)
{
	menu->setVisible(true);
	screens::openDialog(menu, exitDialog);
	Run(0.5);
	Click(exitDialog->getNoButton());
	Run(0.5);
	EXPECT_TRUE(Up(menu));
	EXPECT_FALSE(exitDialog->isVisible());
	EXPECT_FALSE(M()->isExiting());

	screens::openDialog(menu, exitDialog);
	Run(0.5);
	Click(exitDialog->getYesButton());
	EXPECT_TRUE(exitDialog->getExitFlag());
	EXPECT_FALSE(M()->isExiting()) << "not before the dialog has gone";
	// One step of 100 ms lands within the closing transition, so the loop must still be running;
	// the 0.4 s that follow see it to its end.
	Frame(100);
	EXPECT_FALSE(M()->isExiting());
	Run(0.4);
	EXPECT_FALSE(exitDialog->isVisible());
	EXPECT_TRUE(M()->isExiting());
}

// ---- retry ----

TEST_F(DialogsTest, RetryRestartsTheSessionFromTheSavedProgressBehindTheLoadingMessage)
{
	CharacterElement* player = game->getPlayerCharacter();
	ASSERT_NE(player, nullptr);
	OvGUI::Vector2d const saved = player->getPos();
	game->autosave();
	// The player is moved 64 to the side after the save. A restart that kept the position in
	// memory would show up as x + 64 instead of the saved x.
	OvGUI::Vector2d moved = saved;
	moved.setX(saved.getX() + 64);
	player->setPos(moved);

	game->showRetryWindow("a reason");
	Run(1.2);
	ASSERT_TRUE(Up(retry));
	EXPECT_STREQ(retry->getExplanation().c_str(), "a reason");
	int const music = retry->getMusicRequest();
	EXPECT_NE(music, -1) << "the sad music while shown";
	// Called a second time while the window is already shown: the request number must stay the
	// same, or the first request would be lost track of.
	retry->messageBecomeVisible();
	EXPECT_EQ(retry->getMusicRequest(), music) << "no second request";

	Click(retry->getRetryButton());
	EXPECT_TRUE(retry->isRetryRequested());
	// Another click while the retry is waiting must neither cancel it nor bring it forward. The
	// Frame after it comes without a Draw, so the old player object is still in place.
	Click(retry->getRetryButton());
	Frame();
	EXPECT_TRUE(retry->isRetryRequested()) << "nothing before the loading message is drawn";
	EXPECT_EQ(game->getPlayerCharacter(), player);
	Draw();
	Frame();
	EXPECT_FALSE(retry->isRetryRequested());
	ASSERT_TRUE(game->isInitialized());
	// The player is fetched from the game again, because the restart may have replaced the object
	// that the earlier pointer refers to.
	ASSERT_NE(game->getPlayerCharacter(), nullptr);
	EXPECT_DOUBLE_EQ(game->getPlayerCharacter()->getPos().getX(), saved.getX());
	EXPECT_DOUBLE_EQ(game->getPlayerCharacter()->getPos().getY(), saved.getY());
	Run(1.2);
	EXPECT_FALSE(retry->isVisible());
	EXPECT_EQ(retry->getMusicRequest(), -1);
	EXPECT_TRUE(Up(game));
	EXPECT_FALSE(game->getPaused());
}

TEST_F(DialogsTest, EnterRetriesToo)
{
	game->showRetryWindow("a reason");
	Run(1.2);
	Key(TEvent::kEnter);
	EXPECT_TRUE(retry->isRetryRequested());
	// Run draws each frame, so the waiting retry gets its loading message and goes through without
	// a separate Draw.
	Run(1.2);
	EXPECT_TRUE(Up(game));
}

// ---- change player, enter name, delete player ----

TEST_F(DialogsTest, AddingAPlayerSelectsItAndOkMakesItActive)
{
	OpenChooser();
	EXPECT_EQ(Buttons(), (std::vector<std::string>{"Player 1"}));
	EXPECT_EQ(Selected(), "Player 1");
	AddPlayer("Anna");
	EXPECT_EQ(Names(), (std::vector<std::string>{"Player 1", "Anna"}));
	EXPECT_EQ(Buttons(), Names());
	EXPECT_EQ(Selected(), "Anna");
	EXPECT_STREQ(Profiles::instance()->getActiveProfile().c_str(), "Player 1");
	EXPECT_EQ(Files().count(ProfilesFile()), 0u) << "an addition writes nothing";

	// OK: waits for the loading message, then switches the session and saves the list.
	Click(chooser->getOkButton());
	EXPECT_TRUE(chooser->isOkRequested());
	// A second action during the wait could change the list under the pending switch, so the
	// delete button must not open its dialog now.
	Click(chooser->getDeletePlayerButton());
	EXPECT_FALSE(deleter->isVisible()) << "nothing while OK waits";
	EXPECT_STREQ(Profiles::instance()->getActiveProfile().c_str(), "Player 1");
	Draw();
	Frame();
	EXPECT_FALSE(chooser->isOkRequested());
	EXPECT_STREQ(Profiles::instance()->getActiveProfile().c_str(), "Anna");
	EXPECT_TRUE(game->isInitialized());
	// Nothing was saved earlier in this test, so these files can only come from the switch to
	// Anna.
	EXPECT_TRUE(HasSave("Player 1")) << "the old session was saved";
	EXPECT_EQ(Files().count(ProfilesFile()), 1u);
	Run(0.8);
	EXPECT_TRUE(Up(menu));
	EXPECT_FALSE(chooser->isVisible());
}

TEST_F(DialogsTest, OkOnTheActivePlayerKeepsTheRunningSession)
{
	OpenChooser();
	// Kept to compare after OK: the same object shows that the session was not restarted, although
	// the profile list is still written.
	CharacterElement* player = game->getPlayerCharacter();
	Click(chooser->getOkButton());
	Draw();
	Frame();
	EXPECT_EQ(game->getPlayerCharacter(), player) << "not started again";
	EXPECT_EQ(Files().count(ProfilesFile()), 1u);
}

TEST_F(DialogsTest, RenamingAPlayerMovesItsFiles)
{
	// Gives the player files on disk, so that there is something for the rename to move.
	game->autosave();
	ASSERT_TRUE(HasSave("Player 1"));
	OpenChooser();
	Click(chooser->getEditNameButton());
	Run(0.5);
	ASSERT_TRUE(Up(enterName));
	EXPECT_EQ(enterName->getMode(), EnterNameWindow::kModeEdit);
	EXPECT_STREQ(enterName->getNameField()->getText().c_str(), "Player 1");
	// In edit mode the field opens with the old name in it, and typing would add to that.
	ClearField();
	Type("Bob");
	Click(enterName->getOkButton());
	EXPECT_TRUE(enterName->isRenameRequested());
	EXPECT_EQ(Names(), (std::vector<std::string>{"Player 1"})) << "not in the click's frame";
	Draw();
	Frame();
	EXPECT_EQ(Names(), (std::vector<std::string>{"Bob"}));
	EXPECT_STREQ(Profiles::instance()->getActiveProfile().c_str(), "Bob");
	EXPECT_TRUE(HasSave("Bob"));
	EXPECT_FALSE(HasAnyFileOf("Player 1"));
	EXPECT_EQ(Files().count(ProfilesFile()), 1u);
	Run(0.5);
	EXPECT_TRUE(Up(chooser));
	EXPECT_EQ(Buttons(), (std::vector<std::string>{"Bob"}));
	EXPECT_EQ(Selected(), "Bob");
}

TEST_F(DialogsTest, DeletingAPlayerRemovesItsFilesAndKeepsTheSelectionInTheList)
{
	OpenChooser();
	AddPlayer("Anna");
	AddPlayer("Carl");
	// Saved games for both, as a session of each would leave them.
	for (char const* name : {"Anna", "Carl"}) {
		// Writes the running session under the other players' file names, which is enough to give
		// each of them a full set of files to delete.
		game->saveProgress(Profiles::instance()->getProgressFilename(name));
		game->savePersistentStats(Profiles::instance()->getPersistentStatsFilename(name));
		ASSERT_TRUE(HasSave(name));
	}
	CharacterElement* player = game->getPlayerCharacter();

	// No: nothing changes.
	chooser->getPlayerButtons()->setSelectedIndex(1);
	Click(chooser->getDeletePlayerButton());
	Run(0.5);
	ASSERT_TRUE(Up(deleter));
	EXPECT_STREQ(deleter->getPlayerName().c_str(), "Anna");
	Click(deleter->getNoButton());
	Run(0.5);
	EXPECT_TRUE(Up(chooser));
	EXPECT_EQ(Names(), (std::vector<std::string>{"Player 1", "Anna", "Carl"}));
	EXPECT_EQ(Selected(), "Anna");
	EXPECT_TRUE(HasSave("Anna"));

	// The last one, not active: the session goes on; the selection moves to the new last.
	chooser->getPlayerButtons()->setSelectedIndex(2);
	Click(chooser->getDeletePlayerButton());
	Run(0.5);
	Click(deleter->getYesButton());
	EXPECT_TRUE(deleter->isDeletionRequested());
	// The deletion is still waiting for its message, so Carl's files exist and a late No must not
	// call it off.
	Click(deleter->getNoButton());
	EXPECT_TRUE(deleter->isDeletionRequested()) << "no answer changes a deletion under way";
	EXPECT_TRUE(HasSave("Carl"));
	Draw();
	Frame();
	EXPECT_EQ(Names(), (std::vector<std::string>{"Player 1", "Anna"}));
	EXPECT_FALSE(HasAnyFileOf("Carl"));
	// Deleting a player who is not active must leave the running session alone, down to the same
	// player object.
	EXPECT_EQ(game->getPlayerCharacter(), player);
	Run(0.5);
	EXPECT_TRUE(Up(chooser));
	// Carl was at index 2, which no longer exists with two players left, so the selection falls
	// back to index 1.
	EXPECT_EQ(Selected(), "Anna");

	// The active one, first in the list: the session ends and no player is active.
	chooser->getPlayerButtons()->setSelectedIndex(0);
	Click(chooser->getDeletePlayerButton());
	Run(0.5);
	Click(deleter->getYesButton());
	Run(0.5);
	EXPECT_EQ(Names(), (std::vector<std::string>{"Anna"}));
	EXPECT_FALSE(Profiles::instance()->hasActiveProfile());
	EXPECT_FALSE(game->isInitialized());
	EXPECT_FALSE(HasAnyFileOf("Player 1")) << "saved at the end, then deleted";
	EXPECT_EQ(Selected(), "Anna");

	// OK starts the selected player's session.
	Click(chooser->getOkButton());
	// 0.1 s makes 7 drawn frames, enough for the loading message and the start of the session
	// behind it.
	Run(0.1);
	EXPECT_STREQ(Profiles::instance()->getActiveProfile().c_str(), "Anna");
	EXPECT_TRUE(game->isInitialized());
}

TEST_F(DialogsTest, TheButtonsFollowTheNumberOfPlayers)
{
	struct Case {
		int players;
		bool edit, del, add, ok;
	};
	// The counts sit at the edges of the rules: an empty list offers only the new-player button,
	// one player brings the others, six still leave room and seven fill the list.
	Case const cases[] = {
		{0, false, false, true, false},
		{1, true, true, true, true},
		{6, true, true, true, true},
		{7, true, true, false, true},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.players);
		// Walks over a copy, since removeProfile changes the list that would otherwise be
		// iterated.
		for (str const& name : std::vector<str>(Profiles::instance()->getProfiles().begin(),
			     Profiles::instance()->getProfiles().end()))
			Profiles::instance()->removeProfile(name);
		for (int i = 0; i < c.players; ++i)
			Profiles::instance()->addProfile(str("P") + OvGUI::intToString(i));
		chooser->loadPlayerButtons();
		EXPECT_EQ(chooser->getPlayerButtons()->getNumButtons(), c.players);
		EXPECT_EQ(chooser->getEditNameButton()->isVisible(), c.edit);
		EXPECT_EQ(chooser->getDeletePlayerButton()->isVisible(), c.del);
		EXPECT_EQ(chooser->getNewPlayerButton()->isVisible(), c.add);
		EXPECT_EQ(chooser->getOkButton()->isVisible(), c.ok);
	}
}

TEST_F(DialogsTest, TheEnterNameRules)
{
	OpenChooser();
	AddPlayer("Anna");
	// "Dora" is not listed but has saved files for this installation.
	game->saveProgress(Profiles::instance()->getProgressFilename("Dora"));
	// Dora gets files but no entry in the list, so a refusal of that name can only come from
	// looking at the disk.
	game->savePersistentStats(Profiles::instance()->getPersistentStatsFilename("Dora"));
	chooser->getPlayerButtons()->setSelectedIndex(1);

	struct Case {
		char const* what;
		int mode;
		std::string typed;
		bool accepted;
	};
	// Adding refuses listed names and names with saved files. Editing does the same but accepts
	// the player's own name, though it is in the list. Three spaces count as a name like any
	// other.
	Case const cases[] = {
		{"a listed name", EnterNameWindow::kModeAdd, "Player 1", false},
		{"a name with saved files", EnterNameWindow::kModeAdd, "Dora", false},
		{"a new name", EnterNameWindow::kModeAdd, "Eve", true},
		{"spaces only", EnterNameWindow::kModeAdd, "   ", true},
		{"another player's name", EnterNameWindow::kModeEdit, "Player 1", false},
		{"the unchanged name", EnterNameWindow::kModeEdit, "Anna", true},
		{"a name with saved files", EnterNameWindow::kModeEdit, "Dora", false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.what) + (c.mode ? " (edit)" : " (add)"));
		// Sets the mode and the edited name by hand, in place of the chooser's buttons, and
		// empties the field so that it holds just what the case types.
		enterName->setFromButton(c.mode);
		enterName->setEditingName("Anna");
		enterName->setPlayerName("");
		screens::openDialog(chooser, enterName);
		Run(0.5);
		Type(c.typed);
		ASSERT_STREQ(enterName->getNameField()->getText().c_str(), c.typed.c_str());
		Key(TEvent::kEnter);
		// Key runs one frame and draws nothing, so an accepted request is still pending here and
		// its flag can be read; the Run below then carries it out.
		bool const requested = enterName->isAddRequested() || enterName->isRenameRequested();
		EXPECT_EQ(requested, c.accepted);
		EXPECT_EQ(enterName->getNameTakenLabel()->isVisible(), !c.accepted);
		if (!c.accepted) {
			Type("x");
			EXPECT_FALSE(enterName->getNameTakenLabel()->isVisible()) << "typing hides it";
			Click(enterName->getCancelButton());
		}
		Run(0.5);
		EXPECT_TRUE(Up(chooser));
		EXPECT_FALSE(enterName->isVisible());
	}
	// Only the two accepted additions have joined the list, in the order they were made; the
	// refused names and the unchanged edit left no trace.
	EXPECT_EQ(Names(), (std::vector<std::string>{"Player 1", "Anna", "Eve", "   "}));
}

TEST_F(DialogsTest, TheNameFieldTakesLettersDigitsAndSpacesAsFarAsTheyFit)
{
	OpenChooser();
	Click(chooser->getNewPlayerButton());
	Run(0.5);
	EXPECT_FALSE(enterName->getOkButton()->isVisible()) << "no OK for an empty name";
	Key(TEvent::kEnter);
	EXPECT_FALSE(enterName->isAddRequested());

	// The punctuation and the byte 0xE9 are dropped one by one while the characters around them
	// stay, which leaves "Alice 7".
	Type("Al!i.c-e 7\xE9");
	EXPECT_STREQ(enterName->getNameField()->getText().c_str(), "Alice 7");
	EXPECT_TRUE(enterName->getOkButton()->isVisible());

	ClearField();
	Type(std::string(60, 'W'));
	std::string const kept = enterName->getNameField()->getText().c_str();
	// How many letters fit depends on the font and the field's width, so the test sets bounds and
	// no exact number.
	EXPECT_GT(kept.size(), 3u);
	EXPECT_LT(kept.size(), 60u) << "only as much as fits the field";
	EXPECT_EQ(kept, std::string(kept.size(), 'W'));

	Click(enterName->getCancelButton());
	Run(0.5);
	EXPECT_TRUE(Up(chooser));
	EXPECT_EQ(Names(), (std::vector<std::string>{"Player 1"}));
}

// ---- confirm and warning ----

TEST_F(DialogsTest, TheFirstAnswerOfAConfirmWindowStandsUntilItIsShownAgain)
{
	auto* confirm = Add(std::make_unique<ConfirmWindow>());
	auto* warning = Add(std::make_unique<WarningWindow>());
	EXPECT_STREQ(confirm->getLabelText().c_str(), "no text");
	EXPECT_STREQ(warning->getLabelText().c_str(), "no text");
	confirm->setLabelText("Sell it?");
	EXPECT_STREQ(confirm->getLabelText().c_str(), "Sell it?");

	confirm->setVisible(true);
	confirm->setAlwaysActive(true);
	Layout();
	// Yes comes first, so the No after it must be ignored. The window stays open because it only
	// records the answer.
	Click(confirm->getYesButton());
	Click(confirm->getNoButton());
	EXPECT_TRUE(confirm->isYesPressed());
	EXPECT_FALSE(confirm->isNoPressed());
	EXPECT_TRUE(confirm->isVisible()) << "the owner hides it";
	// Hiding and showing the window clears the recorded answer, so the same window can be used for
	// the next question; the clicks below then try the opposite order.
	confirm->setVisible(false);
	confirm->setVisible(true);
	EXPECT_FALSE(confirm->isYesPressed());
	Frame();
	Click(confirm->getNoButton());
	Click(confirm->getYesButton());
	EXPECT_TRUE(confirm->isNoPressed());
	EXPECT_FALSE(confirm->isYesPressed());
	confirm->setVisible(false);

	warning->setVisible(true);
	warning->setAlwaysActive(true);
	Layout();
	Click(warning->getOkButton());
	EXPECT_TRUE(warning->isOkPressed());
	// The warning follows the same rule: its one answer lasts until it is shown again.
	warning->setVisible(false);
	warning->setVisible(true);
	EXPECT_FALSE(warning->isOkPressed());
}

} // namespace
