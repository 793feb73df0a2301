// The demo story's tutorial boxes in a new game on the demo data: each lies on the 800 x 600
// screen with its whole text inside its frame and above its OK button, and a box whose loop
// marks something of the game screen is seen only while that screen is, its buttons with it.
#include "game/session/session_testutil.h"

#include "game/screens/inventorywindow.h"
#include "game/story/tutorialdialogue.h"
#include "game/story/tutorialmanager.h"
#include "render/recordingrenderer.h"
#include "text/textgraphic.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/core/manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class DemoTutorialsTest : public sessiontest::DemoSessionTest {
protected:
	void SetUp() override
	{
		DemoSessionTest::SetUp();
		if (HasFatalFailure())
			return;
		inventory = Add(std::make_unique<InventoryWindow>());
		game->init(kProfile, "");
		game->setAlwaysActive(true);
		game->setVisible(true);
		ASSERT_TRUE(game->isInitialized());
		// The first mission opens the welcome box once the hero stands in the level.
		for (int f = 0; f < 600 && !T()->getDialogue(); ++f)
			Frame();
		ASSERT_NE(T()->getDialogue(), nullptr) << "the welcome box of a new game";
	}

	TutorialManager* T() { return TutorialManager::instance(); }
	InventoryWindow* inventory = nullptr;

	// A frame with the tutorial's update, which the game's hooks give it (the fixture's hooks
	// only record).
	void Step()
	{
		Frame();
		T()->update();
	}
	void ClickAt(int x, int y)
	{
		LeftClick(x, y, [this] { Step(); });
	}

	// How many draw calls the tutorial makes in a frame.
	size_t tutorialDrawCalls()
	{
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		T()->draw();
		size_t calls = 0;
		for (TRecordingRenderer::TRecord const& r : mRecorder->GetRecords())
			calls += r.mKind == TRecordingRenderer::kDrawVertices ? 1 : 0;
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
		return calls;
	}
};

TEST_F(DemoTutorialsTest, EveryBoxShowsItsWholeTextOnTheScreen)
{
	// The welcome box of the new game, then every other tutorial of the demo that opens a box.
	for (char const* name : {"", "levelup", "levelupb", "multimarker",
	                         "useointmentnohealth", "buyitems", "fullinventoryininventory",
	                         "sellitemskey"}) {
		SCOPED_TRACE(*name ? name : "demowelcome");
		if (*name) {
			T()->clear();
			T()->setDialogueScript(name, 0);
		}
		Layout(); // the box's button takes its place
		TutorialDialogue* box = T()->getDialogue();
		ASSERT_NE(box, nullptr) << "the tutorial opened its box";
		EXPECT_GE(box->getX(), 0);
		EXPECT_GE(box->getY(), 0);
		EXPECT_LE(box->getRight(), 800);
		EXPECT_LE(box->getBottom(), 600);

		TTextGraphic* text = box->getTextGraphic();
		ASSERT_NE(text, nullptr);
		TRect lines;
		text->GetTextBounds(&lines, 1.0f);
		int const top = box->getTextY() + int(lines.top);
		int const bottom = box->getTextY() + int(lines.bottom);
		EXPECT_GT(text->GetLineCount(), 0);
		EXPECT_GE(top, box->getY()) << "the text starts inside the frame";
		EXPECT_GE(box->getTextX() + int(lines.left), box->getX());
		EXPECT_LE(box->getTextX() + int(lines.right), box->getRight());
		OvGUI::Button* ok = M()->getOkButton();
		if (ok && ok->isVisible()) {
			EXPECT_LE(bottom, ok->getTop()) << "the text ends above the OK button";
			EXPECT_GE(ok->getLeft(), box->getX());
			EXPECT_LE(ok->getBottom(), box->getBottom());
		} else {
			EXPECT_LE(bottom, box->getBottom()) << "the text ends inside the frame";
		}
	}
	T()->clear();
}

// The fine flintlock's box asks yes or no: both buttons lie inside its frame below the text,
// side by side without touching, each wide enough for its whole label.
TEST_F(DemoTutorialsTest, TheYesNoBoxShowsBothButtonsWhole)
{
	T()->clear();
	T()->setDialogueScript("finepistol", 0);
	Layout();
	TutorialDialogue* box = T()->getDialogue();
	ASSERT_NE(box, nullptr);
	OvGUI::TextButton* yes = M()->getYesButton();
	OvGUI::TextButton* no = M()->getNoButton();
	ASSERT_TRUE(yes && no);
	ASSERT_TRUE(yes->isVisible() && no->isVisible());
	EXPECT_LT(yes->getRight(), no->getLeft()) << "side by side, apart";
	OvGUI::Font* font = OvGUI::Fonts::instance()->getFont(5);
	ASSERT_NE(font, nullptr);
	TTextGraphic* text = box->getTextGraphic();
	ASSERT_NE(text, nullptr);
	TRect lines;
	text->GetTextBounds(&lines, 1.0f);
	for (OvGUI::TextButton* b : {yes, no}) {
		SCOPED_TRACE(b->getText().c_str());
		EXPECT_GE(b->getLeft(), box->getX());
		EXPECT_LE(b->getRight(), box->getRight());
		EXPECT_LE(b->getBottom(), box->getBottom());
		EXPECT_LE(box->getTextY() + int(lines.bottom), b->getTop()) << "the text above";
		// The label between the button's end caps, 12 pixels each.
		EXPECT_LE(font->getStringWidth(b->getText()) + 24, b->getPixWidth()) << "the whole label";
	}
	T()->clear();
}

// The welcome box marks the inn's door, the ointment box the HUD's ointment button: each is
// seen only with the game screen, and not while a dialog pauses the game; a box that marks
// nothing shows over any screen.
TEST_F(DemoTutorialsTest, ABoxIsSeenOnlyWithTheScreenOfWhatItMarks)
{
	struct Case {
		char const* tutorial; // none: the welcome box of the new game
		bool marksTheGame;
	};
	for (Case const& c : {Case{"", true}, Case{"useointmentnohealth", true},
	                      Case{"buyitems", false}}) {
		SCOPED_TRACE(*c.tutorial ? c.tutorial : "demowelcome");
		if (*c.tutorial) {
			T()->clear();
			T()->setDialogueScript(c.tutorial, 0);
		}
		ASSERT_NE(T()->getDialogue(), nullptr);
		EXPECT_GT(tutorialDrawCalls(), 0u) << "over the game";

		// As the pause, level-up and retry windows leave it, under their dimming.
		game->setPaused(true);
		EXPECT_EQ(tutorialDrawCalls() > 0, !c.marksTheGame) << "over the paused game";
		game->setPaused(false);

		game->goToInventory();
		Frame();
		ASSERT_TRUE(inventory->isVisible());
		ASSERT_NE(T()->getDialogue(), nullptr) << "the box waits";
		EXPECT_EQ(tutorialDrawCalls() > 0, !c.marksTheGame) << "over the inventory";

		inventory->setVisible(false);
		inventory->setAlwaysActive(false);
		game->setAlwaysActive(true);
		game->setVisible(true);
		Frame();
		EXPECT_GT(tutorialDrawCalls(), 0u) << "back over the game";
	}
	T()->clear();
}

// The OK, Yes and No buttons are the toolkit's, in the window tree over every screen. While a
// box waits unseen, a click where its button stands presses nothing; once the box shows
// again, the button answers it.
TEST_F(DemoTutorialsTest, AnUnseenBoxsButtonTakesNoClick)
{
	struct Case {
		char const* box; // opens and places the box
		OvGUI::Button* (*button)(OvGUI::Manager*);
		bool (*answered)(TutorialDialogue&);
	} const cases[] = {
		{"setAllowButton('inventory') setTutHasOkButton(true)",
			[](OvGUI::Manager* m) -> OvGUI::Button* { return m->getOkButton(); },
			[](TutorialDialogue& d) { return d.didTutorialAllowedAction(); }},
		{"setCustomSpriteCircle(-9472, 16988, -9408, 17068) setTutHasYesNoButton(true)",
			[](OvGUI::Manager* m) -> OvGUI::Button* { return m->getNoButton(); },
			[](TutorialDialogue& d) { return d.getNoClicked(); }},
	};
	struct Cover {
		char const* what;
		std::function<void()> on, off;
	} const covers[] = {
		{"a dialog pauses the game", [&] { game->setPaused(true); },
			[&] { game->setPaused(false); }},
		{"the inventory covers the game", [&] { game->goToInventory(); },
			[&] {
				inventory->setVisible(false);
				inventory->setAlwaysActive(false);
				game->setAlwaysActive(true);
				game->setVisible(true);
			}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.box);
		T()->clear();
		run(std::string("addDialogue() setTutText('x') setTutMinSize(400, 120) ") + c.box +
			" tutAutoPlacement()");
		TutorialDialogue* box = T()->getDialogue();
		ASSERT_NE(box, nullptr);
		ASSERT_TRUE(box->isCircleOn()) << "it marks something of the game screen";
		OvGUI::Button* button = c.button(M());
		for (int f = 0; f < 40; ++f)
			Step(); // past the half second before the buttons answer
		ASSERT_TRUE(button->isVisible());
		int const x = button->getAbsPixPosX() + button->getPixWidth() / 2;
		int const y = button->getAbsPixPosY() + button->getPixHeight() / 2;
		for (Cover const& cover : covers) {
			SCOPED_TRACE(cover.what);
			cover.on();
			Step();
			EXPECT_FALSE(button->isVisible());
			ClickAt(x, y);
			EXPECT_FALSE(c.answered(*box)) << "pressed unseen";
			cover.off();
			Step();
			EXPECT_TRUE(button->isVisible());
		}
		ClickAt(x, y);
		EXPECT_TRUE(c.answered(*box));
	}
	T()->clear();
}

} // namespace
