// The main menu, the options dialog and the credits in a running manager over the demo data,
// driven by synthetic pointer events on the fake clock, with the other screens the menu leads
// to beside them: the choices and their transitions, "options.xml" written only by OK, the
// way back to where the dialog came from, the session started once, the title music kept,
// and the credits rolling by and returning to the menu.
#include "game/session/session_testutil.h"

#include "game/objects/prioritymusicplayer.h"
#include "game/screens/achievementswindow.h"
#include "game/screens/changeplayerwindow.h"
#include "game/screens/confirmexitwindow.h"
#include "game/screens/creditswindow.h"
#include "game/screens/enternamewindow.h"
#include "game/screens/mainmenu.h"
#include "game/screens/optionswindow.h"
#include "game/screens/pausewindow.h"
#include "game/screens/screenconventions.h"
#include "base/rect.h"
#include "text/textgraphic.h"
#include "toolkit/widgets/checkbox.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/slider.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/transition.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// Puts the game window and eight screens into one manager with only the menu visible and active,
// then clicks its way through them. Each step is checked twice: right after the click for what
// changes at once, such as active flags, settings and the transitions set up, and after run() for
// what is left when the transitions have played out. Options, Profiles and the music player are
// shared singletons, and "options.xml" lies in the test's user directory. Steps within a test
// build on each other, since each begins with the windows as the previous one left them.
class MenusTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		sessiontest::DemoSessionTest::SetUp();
		// A fatal assertion in the base SetUp only returns from that function, so without this
		// test the code below would go on with a session that was not set up.
		if (HasFatalFailure())
			return;
		Options::instance()->setFootprintGuideVisible(true);
		// The tests run in a window, as a windowed "options.xml" would have it.
		Options::instance()->setWindowed(true);
		// Hidden and inactive, as the start-up leaves every screen.
		game->setVisible(false);
		game->setAlwaysActive(false);
		pause = Add(std::make_unique<PauseWindow>());
		achievements = Add(std::make_unique<AchievementsWindow>());
		changePlayer = Add(std::make_unique<ChangePlayerWindow>());
		confirmExit = Add(std::make_unique<ConfirmExitWindow>());
		enterName = Add(std::make_unique<EnterNameWindow>());
		credits = Add(std::make_unique<CreditsWindow>());
		options = Add(std::make_unique<OptionsWindow>());
		menu = Add(std::make_unique<MainMenu>());
		for (OvGUI::Window* w : mAdded) {
			w->setVisible(false);
			w->setAlwaysActive(false);
		}
		// The logos hand over to the menu.
		menu->setVisible(true);
		menu->setAlwaysActive(true);
		Layout();
	}

	void run(double seconds)
	{
		// The extra frame rounds the time up: 0.5 s gives 31 + 1 = 32 frames of 16 ms, or 512 ms,
		// enough for a transition of 0.3 s.
		for (int i = 0; i < int(seconds / 0.016) + 1; ++i)
			Frame();
	}

	// A press and a release in the middle of the window, as the player clicks it.
	void click(OvGUI::Window* w, int dx = -1)
	{
		// A negative dx means the middle; otherwise it counts pixels from the left edge, which
		// lets a test pick a place on a slider.
		int x = dx >= 0 ? w->getLeft() + dx : (w->getLeft() + w->getRight()) / 2;
		int y = (w->getTop() + w->getBottom()) / 2;
		LeftClick(x, y, [this] { Frame(); });
	}

	// Both flags are needed: a window that is about to arrive is already active while still
	// invisible.
	bool shown(OvGUI::Window* w) { return w->isVisible() && w->isAlwaysActive(); }

	// Counts the requests for the title music now held by the player, so 0 means it was let go and
	// 2 would mean it was asked for twice.
	int titleRequests()
	{
		int n = 0;
		PriorityMusicPlayer* player = PriorityMusicPlayer::instance();
		for (auto const& request : player->getRequests())
			n += player->idToString(request.getSongID()) == "title" ? 1 : 0;
		return n;
	}

	std::string optionsFile()
	{
		// A file that cannot be opened yields an empty string, which is why callers check that the
		// first reading is not empty.
		std::ifstream in(userDir / "options.xml", std::ios::binary);
		std::stringstream bytes;
		bytes << in.rdbuf();
		return bytes.str();
	}

	static void expectTransition(OvGUI::Transition* t, int type, int type2, double angle,
		double seconds)
	{
		// Returns here on null, so the getters below are not called without a transition.
		ASSERT_NE(t, nullptr);
		EXPECT_EQ(t->getType(), type);
		EXPECT_EQ(t->getType2(), type2);
		EXPECT_DOUBLE_EQ(t->getAngle(), angle);
		EXPECT_DOUBLE_EQ(t->getTotalTime(), seconds);
	}

	// SetUp gave the windows themselves to Add, so these pointers own nothing and must not be
	// deleted.
	MainMenu* menu = nullptr;
	OptionsWindow* options = nullptr;
	PauseWindow* pause = nullptr;
	AchievementsWindow* achievements = nullptr;
	ChangePlayerWindow* changePlayer = nullptr;
	ConfirmExitWindow* confirmExit = nullptr;
	EnterNameWindow* enterName = nullptr;
	CreditsWindow* credits = nullptr;
};

TEST_F(MenusTest, OptionsChangeTheSettingsAtOnceButOnlyOkWritesThemAndReturnsToTheMenu)
{
	// Writes the file once so that there are bytes to compare with after the settings have been
	// changed but not confirmed.
	Options::instance()->writeXML();
	std::string const before = optionsFile();
	ASSERT_FALSE(before.empty());
	EXPECT_EQ(titleRequests(), 1);

	click(menu->getOptionsButton());
	expectTransition(menu->getTransition(), 5, 0, 0, 0.3);
	// The arrival is chained behind the fade, so the two take 0.3 + 0.3 = 0.6 s and the run of 0.8
	// s covers both.
	expectTransition(menu->getTransition()->getNextTransition(), 8, 6, 90, 0.3);
	run(0.8);
	ASSERT_TRUE(shown(options));
	EXPECT_FALSE(menu->isVisible());
	// 1 stands for the menu as the place to return to; the pause window's test sets 0.
	EXPECT_EQ(options->getFromWindow(), 1);
	EXPECT_TRUE(options->getFootprintGuideCheckBox()->getSelected());
	EXPECT_FALSE(options->getFullScreenCheckBox()->getSelected()) << "windowed";

	// The music follows its slider at once, the effect volume waits; the file is untouched.
	click(options->getFootprintGuideCheckBox());
	click(options->getMusicVolumeSlider(), 20);
	click(options->getEffectVolumeSlider(), 180);
	Frame();
	double const music = options->getMusicVolumeSlider()->getSliderValue();
	double const effects = options->getEffectVolumeSlider()->getSliderValue();
	EXPECT_LT(music, 0.3);
	EXPECT_GT(effects, 0.8);
	EXPECT_DOUBLE_EQ(Options::instance()->getMusicVolume(), music);
	// Still the value from before the click, because the effect volume is taken over only by OK.
	EXPECT_DOUBLE_EQ(Options::instance()->getSoundEffectVolume(), 0.65);
	EXPECT_TRUE(Options::instance()->getFootprintGuideVisible());
	EXPECT_EQ(optionsFile(), before) << "nothing is written before OK";

	click(options->getOkButton());
	EXPECT_DOUBLE_EQ(Options::instance()->getSoundEffectVolume(), effects);
	EXPECT_FALSE(Options::instance()->getFootprintGuideVisible());
	OvGUI::XmlDocument doc("user:options.xml", false);
	ASSERT_TRUE(doc.isLoadOkay());
	OvGUI::XmlElement root = doc.getRoot();
	// Each starting value differs from the one expected, so an attribute that is not read fails
	// its check instead of passing by chance.
	double musicRead = -1, effectRead = -1;
	bool footprintRead = true, windowedRead = false;
	// Restarting before each lookup makes every search begin at the first child, whatever the
	// order of the elements in the file.
	root.resetIterateChildren();
	root.iterateChildren("sound").queryDoubleAttribute("musicvolume", musicRead);
	root.resetIterateChildren();
	root.iterateChildren("sound").queryDoubleAttribute("effectvolume", effectRead);
	root.resetIterateChildren();
	root.iterateChildren("footprint").queryBoolAttribute("on", footprintRead);
	root.resetIterateChildren();
	root.iterateChildren("display").queryBoolAttribute("windowed", windowedRead);
	// The volumes have been through text, so they are compared with a tolerance, not exactly.
	EXPECT_NEAR(musicRead, music, 1e-6);
	EXPECT_NEAR(effectRead, effects, 1e-6);
	EXPECT_FALSE(footprintRead);
	EXPECT_TRUE(windowedRead);

	// Up and out while fading to black, then the menu fades in, its music still held.
	expectTransition(options->getTransition(), 7, 5, 90, 0.3);
	expectTransition(options->getTransition()->getNextTransition(), 6, 0, 0, 0.3);
	EXPECT_EQ(options->getTransition()->getNextWindow(), menu);
	run(0.8);
	EXPECT_TRUE(shown(menu));
	EXPECT_FALSE(options->isVisible());
	EXPECT_EQ(titleRequests(), 1) << "coming back starts no second request";

	// Opened again, the sliders are where they were left even if a script moved the music.
	Options::instance()->setMusicVolume(0.9);
	click(menu->getOptionsButton());
	run(0.8);
	// The dialog shows the slider's own value and not the 0.9 just set in the options.
	EXPECT_DOUBLE_EQ(options->getMusicVolumeSlider()->getSliderValue(), music);
	EXPECT_FALSE(options->getFootprintGuideCheckBox()->getSelected());

	// The boxes show the settings of each opening, a setting switched off meanwhile too.
	click(options->getFootprintGuideCheckBox());
	click(options->getOkButton());
	run(0.8);
	ASSERT_TRUE(Options::instance()->getFootprintGuideVisible());
	Options::instance()->setFootprintGuideVisible(false);
	click(menu->getOptionsButton());
	run(0.8);
	EXPECT_FALSE(options->getFootprintGuideCheckBox()->getSelected());
}

TEST_F(MenusTest, OptionsOpenedFromThePauseWindowGoBackThere)
{
	menu->setVisible(false);
	menu->setAlwaysActive(false);
	pause->setVisible(true);
	// Set before the dialog opens, as this is what OK goes by when it chooses between the pause
	// window and the menu.
	options->setFromWindow(0);
	screens::openDialog(pause, options);
	run(0.5);
	ASSERT_TRUE(shown(options));
	EXPECT_FALSE(pause->isAlwaysActive());

	click(options->getOkButton());
	expectTransition(options->getTransition(), 7, 10, 90, 0.3);
	EXPECT_EQ(options->getTransition()->getNextTransition(), nullptr);
	EXPECT_TRUE(pause->isAlwaysActive());
	// Unlike the way back to the menu, nothing is chained here: the pause window has its own
	// transition, running beside that of the leaving dialog, so 0.5 s is enough for both.
	expectTransition(pause->getTransition(), 1, 0, 0, 0.3);
	run(0.5);
	EXPECT_TRUE(shown(pause));
	EXPECT_FALSE(options->isVisible());
	EXPECT_FALSE(menu->isVisible()) << "the main menu is not involved";
}

TEST_F(MenusTest, PlayWithoutAProfileMakesPlayerOneAndStartsTheSessionOnce)
{
	// All profiles gone: no welcome line, no change-player button.
	Profiles::deleteInstance();
	// Asking for the instance after deleting it makes a new, empty one, and the session must then
	// be startable without any profile.
	ASSERT_FALSE(Profiles::instance()->hasActiveProfile());
	Frame();
	EXPECT_FALSE(menu->getWelcomeBox()->isVisible());
	EXPECT_FALSE(menu->getChangePlayerButton()->isVisible());

	click(menu->getPlayButton());
	// The session is started within the click itself, before the menu has begun to give way to the
	// game window.
	ASSERT_TRUE(game->isInitialized());
	EXPECT_EQ(std::string(Profiles::instance()->getActiveProfile().c_str()), "Player 1");
	EXPECT_EQ(titleRequests(), 0) << "only play stops the title music";
	// -1 means that the menu holds no music request.
	EXPECT_EQ(menu->getTitleMusicId(), -1);
	expectTransition(menu->getTransition(), 5, 0, 0, 0.3);
	EXPECT_EQ(menu->getTransition()->getNextWindow(), game);
	run(0.8);
	EXPECT_TRUE(shown(game));
	EXPECT_FALSE(menu->isVisible());

	// Back to the menu and into the game again: the session goes on where it was.
	CharacterManager* characters = game->getCharacterManager();
	// Kept to compare after the second Play: a session started anew would have put another manager
	// in its place.
	ASSERT_NE(characters, nullptr);
	game->goToMainMenu();
	run(0.8);
	ASSERT_TRUE(shown(menu));
	EXPECT_EQ(titleRequests(), 1) << "asked for again when the menu reappears";
	EXPECT_TRUE(menu->getChangePlayerButton()->isVisible());
	EXPECT_EQ(std::string(menu->getWelcomeLabel()->getText().c_str()), "Welcome, Player 1!");
	click(menu->getPlayButton());
	run(0.8);
	EXPECT_TRUE(shown(game));
	EXPECT_EQ(game->getCharacterManager(), characters) << "not started a second time";
}

TEST_F(MenusTest, EachChoiceLeavesThroughItsTransitionAndTheExitDialogOpensOverTheMenu)
{
	struct Case {
		char const* name;
		std::function<OvGUI::Button*()> button;
		OvGUI::Window* target;
		int type, type2; // the arriving window's transition
		double angle;
	};
	Case const cases[] = {
		{"options", [this] { return menu->getOptionsButton(); }, options, 8, 6, 90},
		{"achievements", [this] { return menu->getAchievementsButton(); }, achievements, 6, 0, 0},
		{"change player", [this] { return menu->getChangePlayerButton(); }, changePlayer, 8, 6, 90},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		click(c.button());
		expectTransition(menu->getTransition(), 5, 0, 0, 0.3);
		expectTransition(menu->getTransition()->getNextTransition(), c.type, c.type2, c.angle, 0.3);
		EXPECT_EQ(menu->getTransition()->getNextWindow(), c.target);
		// The active flag changes hands at once while visibility follows later, so the fading menu
		// takes no second choice.
		EXPECT_FALSE(menu->isAlwaysActive());
		EXPECT_TRUE(c.target->isAlwaysActive());
		EXPECT_FALSE(c.target->isVisible()) << "arrives once the menu has faded";
		run(0.8);
		EXPECT_TRUE(c.target->isVisible());
		EXPECT_FALSE(menu->isVisible());
		// Back to the menu as the dialogs do.
		c.target->setVisible(false);
		// Set by hand without transitions, so that the next case starts from a menu at rest.
		c.target->setAlwaysActive(false);
		menu->setVisible(true);
		menu->setAlwaysActive(true);
		Frame();
	}
	EXPECT_TRUE(game->isInitialized()) << "the achievements need a session";

	click(menu->getExitButton());
	// This transition belongs to the dialog, not to the menu as with the other choices, because
	// the menu stays visible behind it.
	expectTransition(confirmExit->getTransition(), 8, 9, 90, 0.3);
	EXPECT_TRUE(confirmExit->isVisible()) << "at once";
	EXPECT_TRUE(confirmExit->isAlwaysActive());
	EXPECT_EQ(menu->getTransition(), nullptr) << "no fade behind the dialog";
	EXPECT_FALSE(menu->isAlwaysActive());
	Frame();
	// The children are taken from the topmost down; those that are always on top are passed over,
	// as no ordinary window can rise above them.
	OvGUI::Window* top = nullptr;
	for (OvGUI::Window* w : M()->getRoot()->getChildren())
		if (!top && !w->isAlwaysOnTop())
			top = w;
	EXPECT_EQ(top, confirmExit) << "moved to the top";
	run(0.5);
	EXPECT_TRUE(menu->isVisible());
	EXPECT_EQ(titleRequests(), 1);
}

TEST_F(MenusTest, ClicksAreIgnoredWhileTheEnterNameWindowMoves)
{
	// Given by hand to put the window in motion; while this transition exists the menu must drop
	// the click entirely.
	enterName->setTransition(screens::makeTransition(8, 9, 90, 0.3));
	click(menu->getOptionsButton());
	EXPECT_EQ(menu->getTransition(), nullptr);
	EXPECT_TRUE(menu->isAlwaysActive());
	EXPECT_FALSE(options->isAlwaysActive());
	run(0.5);
	ASSERT_EQ(enterName->getTransition(), nullptr);
	// Hidden so that it does not lie over the menu and catch the next click.
	enterName->setVisible(false);
	click(menu->getOptionsButton());
	EXPECT_NE(menu->getTransition(), nullptr) << "taken once it has arrived";
}

TEST_F(MenusTest, TheCreditsRollUpFromTheBottomAndGiveWayToTheMenu)
{
	menu->setVisible(false);
	menu->setAlwaysActive(false);
	ASSERT_NE(credits->getTextGraphic(), nullptr);
	EXPECT_NE(std::string(credits->getText().c_str()).find("TOOLS AND LIBRARIES"), std::string::npos);
	credits->setVisible(true);
	credits->setAlwaysActive(true);
	EXPECT_TRUE(credits->hasBackdrop());
	EXPECT_DOUBLE_EQ(credits->getScrollOffset(), 600.0) << "starts just below the window";
	Frame(20);
	// 20 ms at 50 pixels a second is one pixel, so 600 becomes 599.
	EXPECT_NEAR(credits->getScrollOffset(), 599.0, 1e-9) << "50 pixels a second";

	TRect bounds;
	// The bottom of the text gives the offset at which it has left the window. With a bottom of
	// 1000 the loop below stops at -1000, where the credits must still be there, and the next
	// frame, at -1001, makes them leave. The half pixel keeps rounding errors from adding or
	// losing a frame.
	credits->getTextGraphic()->GetTextBounds(&bounds, 1.0f);
	ASSERT_GT(bounds.bottom, 0);
	// Frames of 20 ms move the text one pixel each: it leaves in the first frame in which it
	// is wholly above the window.
	while (credits->getScrollOffset() > -double(bounds.bottom) + 0.5) {
		Frame(20);
		// Also ends the loop if the credits leave too early.
		ASSERT_FALSE(credits->isLeaving()) << credits->getScrollOffset();
	}
	Frame(20);
	EXPECT_TRUE(credits->isLeaving());
	expectTransition(credits->getTransition(), 5, 0, 0, 1.0);
	EXPECT_FALSE(credits->isAlwaysActive());
	run(1.5);
	EXPECT_FALSE(credits->isVisible());
	EXPECT_FALSE(credits->hasBackdrop()) << "let go while hidden";
	EXPECT_TRUE(shown(menu));
}

TEST_F(MenusTest, TheCreditsKeepAtMostTheFirstPlainBytesOfTheirFile)
{
	// The literal is split because a hex escape takes every hex digit that follows, and the "d" of
	// "dits" is one. Both bytes of the accented letter are above 127, so "Crdits" remains.
	std::string const accented = "Cr\xC3\xA9" "dits";
	// Longer than the limit of 4999. The case that uses it puts a dropped byte in front, which
	// shows that only kept bytes count towards the limit.
	std::string const longText(6000, 'a');
	struct Case {
		char const* what;
		std::string bytes;
		std::string kept;
	};
	Case const cases[] = {
		{"plain", "Thanks\nto all", "Thanks\nto all"},
		{"bytes of 128 and up dropped", accented, "Crdits"},
		{"cut after 4999 kept bytes", "\xFF" + longText, std::string(4999, 'a')},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// The temporary stream is closed at the end of this statement, so the bytes are in the
		// file before it is read back.
		std::ofstream(userDir / "c.txt", std::ios::binary | std::ios::trunc) << c.bytes;
		EXPECT_EQ(std::string(CreditsWindow::readCreditsText("user:c.txt").c_str()), c.kept);
	}
	// A file that does not exist gives an empty text, not a failure.
	EXPECT_EQ(std::string(CreditsWindow::readCreditsText("user:none.txt").c_str()), "");
}

} // namespace
