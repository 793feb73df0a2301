// Comics: the pages scripts build, the hot spots under the mouse, and the comic window's
// paging and its ways back (at once, through a fade, or to the main menu) on the fake clock.
#include "game/session/session_testutil.h"
#include "story_testutil.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/story/comic.h"
#include "game/story/tutorialdialogue.h"
#include "toolkit/pictures/chunkedimage.h"
#include "game/story/comicmanager.h"
#include "game/screens/comicwindow.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/manager_testutil.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/transition.h"

#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

class ComicScriptTest : public StoryScriptTest {
protected:
	void TearDown() override
	{
		// The image maps are a singleton, so without this they would carry over into the next
		// test. They go before the base fixture takes down what it set up.
		OvGUI::ImageMaps::deleteInstance();
		StoryScriptTest::TearDown();
	}
};

TEST_F(ComicScriptTest, ScriptsBuildPagesThatShowUntilTheyAreCleared)
{
	// The comic manager lives on this test's stack and the scripts reach it through the story
	// manager's pointer, so it has to be set before the first Run that makes a page.
	ComicManager comics(nullptr);
	SM()->setComicManager(&comics);
	Run("a = createComic('comic_demo_1'); b = createComic('nothing'); c = createComic('x')");
	// createComic hands back the new page's index, counting from 0. G gives text, so the three
	// results join to "012" instead of adding up to 3.
	EXPECT_EQ(G("a") + G("b") + G("c"), "012");
	EXPECT_TRUE(comics.showingComic());
	Run("addText(1, 'words', 10, 20, 110, 60)");
	Run("addMouseOver(1, 'a seal', 1, 2, 3, 4, 5, 6)");
	// With three pages, 3 is one past the last index and -1 lies before the first. Both calls have
	// to be ignored without stopping the script; the counts below would show a box that landed on
	// a wrong page.
	Run("addText(3, 'nowhere', 0, 0, 1, 1); addMouseOver(-1, 'nowhere', 0, 0, 1, 1, 0, 0)");
	EXPECT_EQ(comics.getComicByIndex(1)->getTextCount(), 1u);
	EXPECT_EQ(comics.getComicByIndex(1)->getMouseOverCount(), 1u);
	// The script passes 1 to 6 in order, so finding 6 in tagY shows that the box takes the first
	// four numbers and the caption's place the last two.
	EXPECT_EQ(comics.getComicByIndex(1)->getMouseOver(0)->tagY, 6);
	EXPECT_EQ(comics.getComicByIndex(0)->getTextCount() + comics.getComicByIndex(2)->getTextCount(),
		0u);

	// Paging: the front page goes; the last one stays, finished, until the pages are cleared.
	Comic* second = comics.getComicByIndex(1);
	comics.nextComic();
	EXPECT_EQ(comics.getActiveComic(), second);
	// The first call has moved from page 0 to page 1, this one moves to page 2, and the next finds
	// no page after it and marks the comic finished.
	comics.nextComic();
	comics.nextComic();
	EXPECT_FALSE(comics.showingComic());
	EXPECT_NE(comics.getActiveComic(), nullptr) << "the last page is still drawn";
	Run("showing = isComicShowing()");
	// The script function and showingComic() answer differently here: the finished last page still
	// counts as showing for a script, until clearComics() drops it.
	EXPECT_EQ(G("showing"), "true");
	comics.clearComics();
	Run("showing = isComicShowing()");
	EXPECT_EQ(G("showing"), "false");
	EXPECT_EQ(comics.getActiveComic(), nullptr);
	// Paging with no pages left has to do nothing. No check follows; the test passes this point if
	// the call returns.
	comics.nextComic();

	Run("setComicFadeTo(1, 1, 1)");
	// One script call both raises the fade-to flag and stores the colour. The fade-from flag is
	// separate and stays down.
	EXPECT_TRUE(comics.getFadeTo());
	EXPECT_EQ(comics.getFadeToR(), 1.0f);
	EXPECT_FALSE(comics.getFadeFrom());
}

// A script may place boxes and hot spots at the ends of the int range; the page keeps them
// where a box's size and a place on the screen stay in int, and they still cover the page.
TEST_F(ComicScriptTest, PlacesAtTheEndsOfTheIntRangeAreKeptWhereThePageCanBeDrawn)
{
	ComicManager comics(nullptr);
	SM()->setComicManager(&comics);
	Run("createComic('comic_demo_1')");
	// The width asked for is 2147483647 + 2147483648 = 4294967295, which does not fit in an int,
	// so the page has to pull the corners in before anything subtracts them.
	Run("addText(0, 'everywhere', -2147483648, -2147483648, 2147483647, 2147483647)");
	Run("addMouseOver(0, 'everywhere', -2147483648, -2147483648, 2147483647, 2147483647, "
		"2147483647, -2147483648)");
	Comic* page = comics.getComicByIndex(0);
	ASSERT_EQ(page->getTextCount(), 1u);
	ASSERT_EQ(page->getMouseOverCount(), 1u);
	ComicText const* text = page->getText(0);
	ComicMouseOver const* spot = page->getMouseOver(0);
	for (int v : {text->x1, text->y1, text->x2, text->y2, spot->x1, spot->y1, spot->x2, spot->y2,
		     spot->tagX, spot->tagY}) {
		SCOPED_TRACE(v);
		// Widened to 64 bits first, because the absolute value of the lowest int does not fit in
		// an int.
		EXPECT_LE(std::abs(int64_t(v)), Comic::kPlaceLimit);
	}
	// Pulling the corners in must keep their order, or the box would turn empty or inside out.
	EXPECT_LT(text->x1, text->x2);
	EXPECT_TRUE(spot->contains(0, 0) && spot->contains(799, 599));
	page->messageMousePos(400, 300, false);
	EXPECT_EQ(page->getActiveMouseOver(), 0);
}

TEST_F(ComicScriptTest, TheLaterOfTwoOverlappingHotSpotsWins)
{
	Comic page("nothing");
	page.addMouseOver("letter", 100, 100, 200, 200, 0, 0);
	page.addMouseOver("seal", 150, 150, 170, 170, 0, 0);
	struct Case {
		int x, y;
		bool overChild;
		int active;
	};
	// A box includes its left and top edges but not its right and bottom ones: (150, 150) is
	// already on the seal, (170, 160) falls back to the letter, and (200, 150) is off both. Being
	// over a child window gives -1 even at (160, 160), where the seal would win.
	for (Case const c : {Case{120, 120, false, 0}, Case{160, 160, false, 1}, Case{150, 150, false, 1},
			 Case{170, 160, false, 0}, Case{200, 150, false, -1}, Case{160, 160, true, -1},
			 Case{99, 150, false, -1}}) {
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.overChild ? " over a child" : ""));
		page.messageMousePos(c.x, c.y, c.overChild);
		EXPECT_EQ(page.getActiveMouseOver(), c.active);
	}
}

class ComicWindowTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		ToolkitTest::SetUp();
		MakeManager();
		// The comic window is handed neither of these two windows. Their names are what marks one
		// as the game and the other as the menu.
		game = Add(std::make_unique<OvGUI::Window>());
		game->setName("gamewindow");
		menu = Add(std::make_unique<OvGUI::Window>());
		menu->setName("mainmenu");
		menu->setVisible(false);
		window = Add(std::make_unique<ComicWindow>());
		comics = std::make_unique<ComicManager>(nullptr);
		// The pages belong to the manager. The tests use these two pointers only while the pages
		// have not been cleared.
		first = comics->getComicByIndex(comics->createComic("nothing"));
		second = comics->getComicByIndex(comics->createComic("nothing"));
		second->addMouseOver("the corner", 600, 550, 800, 600, 700, 540);
		// Entering, as the game window does.
		window->setComicManager(comics.get());
		window->setAlwaysActive(true);
		game->setAlwaysActive(false);
		game->setVisible(false);
		Layout();
	}
	void TearDown() override
	{
		comics.reset();
		OvGUI::ImageMaps::deleteInstance();
		ToolkitTest::TearDown();
	}
	// Calls the button's handler directly, so paging depends on neither the mouse nor the button's
	// place.
	void Next() { window->buttonReleased(window->getNextButton()); }
	void Frames(int n)
	{
		// Each frame is 40 ms, so 25 frames make one second on the fake clock.
		for (int i = 0; i < n; ++i)
			Frame(40);
	}

	OvGUI::Window* game = nullptr;
	OvGUI::Window* menu = nullptr;
	ComicWindow* window = nullptr;
	std::unique_ptr<ComicManager> comics;
	Comic* first = nullptr;
	Comic* second = nullptr;
};

TEST_F(ComicWindowTest, NextPagesThroughAndTheLastReturnsToTheGameAtOnce)
{
	OvGUI::Button* next = window->getNextButton();
	EXPECT_EQ(next->getRight(), window->getRight() - 10);
	EXPECT_EQ(next->getBottom(), window->getBottom() - 5);
	EXPECT_EQ(comics->getActiveComic(), first);
	Next();
	EXPECT_EQ(comics->getActiveComic(), second);
	EXPECT_TRUE(window->isVisible());

	// The caption shows inside the hot spot, but not where the next button covers it.
	window->messageMouseMove(620, 560, 0, true);
	EXPECT_EQ(second->getActiveMouseOver(), 0);
	window->messageMouseMove(next->getLeft() + 5, next->getTop() + 5, 0, true);
	EXPECT_EQ(second->getActiveMouseOver(), -1);

	// No fade colour is set, so this second press hides the comic and shows the game within the
	// call; no frame runs before the checks.
	Next();
	EXPECT_FALSE(comics->showingComic());
	EXPECT_FALSE(window->isVisible());
	EXPECT_TRUE(game->isVisible());
	EXPECT_TRUE(game->isAlwaysActive());
	EXPECT_EQ(comics->getActiveComic(), nullptr) << "hiding the window clears the pages";
}

TEST_F(ComicWindowTest, AFadeToColourLeavesThroughThatColourInHalfASecond)
{
	comics->setFadeTo(1, 1, 1);
	Next();
	Next();
	OvGUI::Transition* out = window->getTransition();
	ASSERT_NE(out, nullptr);
	EXPECT_EQ(out->getType(), 5);
	EXPECT_DOUBLE_EQ(out->getTotalTime(), 0.5);
	EXPECT_EQ(out->getNextWindow(), game);
	// The active flags change hands as soon as the fade starts, while the comic window is still
	// the visible one.
	EXPECT_TRUE(game->isAlwaysActive());
	EXPECT_FALSE(window->isAlwaysActive());
	// 5 frames are 200 ms, short of the half second; the 20 further down bring the total to 1000
	// ms, well past it.
	Frames(5);
	EXPECT_TRUE(window->isVisible()) << "still fading";
	EXPECT_EQ(comics->getActiveComic(), second) << "the last page stays drawn under the fade";
	Frames(20);
	EXPECT_FALSE(window->isVisible());
	EXPECT_TRUE(game->isVisible());
	EXPECT_EQ(comics->getActiveComic(), nullptr);
}

TEST_F(ComicWindowTest, AskedToTheComicGoesToTheMainMenuThroughBlack)
{
	// This alone redirects the last page: no fade colour is set, yet a transition starts and its
	// next window is the menu, not the game.
	window->setReturnToMainMenu(true);
	Next();
	Next();
	OvGUI::Transition* out = window->getTransition();
	ASSERT_NE(out, nullptr);
	EXPECT_EQ(out->getType(), 5);
	EXPECT_EQ(out->getNextWindow(), menu);
	// The way out is a chain of two: the transition that leaves the comic holds the one that
	// follows it.
	ASSERT_NE(out->getNextTransition(), nullptr);
	EXPECT_EQ(out->getNextTransition()->getType(), 6);
	Frames(25);
	EXPECT_FALSE(window->isVisible());
	EXPECT_TRUE(menu->isVisible());
	EXPECT_FALSE(game->isVisible());
}

// The comic window outlives every session: the session takes its comic manager back when it
// ends, so the window never reaches a deleted one.
class ComicSessionTest : public sessiontest::DemoSessionTest {};

TEST_F(ComicSessionTest, TheComicWindowForgetsTheSessionsPagesWhenTheSessionEnds)
{
	ComicWindow* window = Add(std::make_unique<ComicWindow>());
	game->init(kProfile, "");
	Frame();
	window->setComicManager(game->getComicManager());
	ASSERT_NE(window->getComicManager(), nullptr);
	game->finish();
	EXPECT_EQ(window->getComicManager(), nullptr);
	// Hiding normally clears the pages and a mouse move looks for a hot spot, so both would use
	// the manager. With none set they have to do nothing, and returning from them is the check.
	window->setVisible(false);
	window->messageMouseMove(10, 10, 0, true);
}

// The demo story: a tutorial box shows once the title has faded and closes when the hero
// leaves the road; the first visit upstairs at the inn brings the two-page comic.
TEST_F(ComicSessionTest, TheDemoStoryShowsItsTutorialThenItsComicUpstairs)
{
	game->init(kProfile, "");
	TutorialManager* tutorials = TutorialManager::instance();
	auto frames = [&](int n) {
		for (int i = 0; i < n; ++i) {
			Frame(40);
			// The tutorial manager is updated by hand after each frame, so its boxes keep step
			// with the fake clock.
			tutorials->update();
		}
	};
	// 120 frames are 4.8 seconds of story time, long enough for the title to fade and the box to
	// open.
	frames(120);
	ASSERT_TRUE(tutorials->hasActiveTutorialDialogue());
	EXPECT_FALSE(tutorials->getDialogue()->restrictsPlayer()) << "it only informs";
	EXPECT_TRUE(tutorials->getDialogue()->isCircleOn()) << "round the inn's door";

	CharacterElement* hero = game->getPlayerCharacter();
	ASSERT_NE(hero, nullptr);
	Level* inn = game->getLevel("tarbesinn");
	Level* upstairs = game->getLevel("tarbesinn_up");
	ASSERT_NE(inn, nullptr);
	ASSERT_NE(upstairs, nullptr);
	// Up to Gurdane, who waits in the inn: the first mission ends there.
	CharacterElement* gurdane = game->getCharacterManager()->getCharacter("gurdane");
	ASSERT_NE(gurdane, nullptr);
	// The hero is put 40 units to Gurdane's side, at the same height, instead of walking there.
	// The 20 frames after it give the story 0.8 seconds to notice.
	game->getCharacterManager()->placeCharacter(hero, inn, int(gurdane->getPos().x) + 40,
		int(gurdane->getPos().y));
	frames(20);
	EXPECT_FALSE(tutorials->hasActiveTutorialDialogue());
	// Checked before the hero goes upstairs, so that the comic found afterwards can be put down to
	// that visit.
	EXPECT_FALSE(game->getComicManager()->showingComic());
	game->getCharacterManager()->placeCharacter(hero, upstairs, 0, 0);
	frames(5);
	ComicManager* comics = game->getComicManager();
	EXPECT_TRUE(comics->showingComic());
	EXPECT_EQ(comics->getComicCount(), 2);
	EXPECT_TRUE(comics->getFadeFrom());
	EXPECT_TRUE(comics->getFadeTo());
	ASSERT_NE(comics->getComicByIndex(1), nullptr);
	EXPECT_EQ(comics->getComicByIndex(1)->getMouseOverCount(), 3u);
	// A page can exist without its picture, so the front page's image is checked on its own.
	EXPECT_TRUE(comics->getActiveComic()->getImage()->isImageLoaded());
}

} // namespace
