// The tutorial box on the fake clock in a running toolkit manager (for the shared OK, Yes and
// No buttons): what each kind of box lets through, the delays before the allowed element and
// the box's own buttons react, the reminder arrow, the loop's animation and its place on the
// screen, the candidate places round the loop at every screen edge, and the layout of the
// buttons.
#include "game/levels/testelement_testutil.h"
#include "qmlib/files/file_testutil.h"
#include "toolkit/pictures/sprites_testutil.h"
#include "game/levels/options.h"
#include "game/story/tutorialdialogue.h"
#include "game/story/tutorialmanager.h"
#include "text/textgraphic.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/manager_testutil.h"
#include "toolkit/widgets/textbutton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

class TutorialDialogueTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		ToolkitTest::SetUp();
		MakeManager();
		Frame();
	}
	void TearDown() override
	{
		TutorialManager::deleteInstance();
		Options::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		ToolkitTest::TearDown();
	}

	// Frames of the fake clock (0.04 s, the longest frame the toolkit's timer hands out)
	// until the box has been shown for that long.
	void ShowFor(TutorialDialogue& d, double seconds)
	{
		while (d.getShownTime() < seconds - 1e-6) {
			Frame(40);
			d.update();
		}
	}

	OvGUI::Button* Ok() { return M()->getOkButton(); }
	OvGUI::Button* Yes() { return M()->getYesButton(); }
	OvGUI::Button* No() { return M()->getNoButton(); }
};

// Each kind of box against each question, asked with counting on; shown for 1 s so that the
// allowed element is past its delay. 'y' allowed, '.' refused.
TEST_F(TutorialDialogueTest, EachKindOfBoxLetsThroughOnlyWhatItAsksFor)
{
	lvtest::TestElement target(1, 0, 0, 10, 10);
	lvtest::TestElement other(2, 0, 0, 10, 10);
	OvGUI::TextButton hudButton;
	OvGUI::TextButton otherButton;
	// Questions, in this order: the HUD button, another button, OK, Yes, the target element,
	// another element, bubble 3, bubble 4, inventory cell (1, 2), cell (0, 0), a walk, the
	// level-up window, a general action.
	struct Row {
		char const* box;
		void (*configure)(TutorialDialogue&, Element*, OvGUI::Button*);
		char const* answers;
	};
	Row const rows[] = {
		{"information only", [](TutorialDialogue&, Element*, OvGUI::Button*) {}, "yyyyyyyyyyyyy"},
		{"OK button", [](TutorialDialogue& d, Element*, OvGUI::Button*) { d.setHasOkButton(true); },
			"..y.........."},
		{"Yes and No", [](TutorialDialogue& d, Element*, OvGUI::Button*) { d.setHasYesNoButton(true); },
			"...y........."},
		{"a button", [](TutorialDialogue& d, Element*, OvGUI::Button* b) { d.setAllowButton(b); },
			"y............"},
		{"an element", [](TutorialDialogue& d, Element* e, OvGUI::Button*) { d.setAllowElementClick(e); },
			"....y........"},
		{"a bubble", [](TutorialDialogue& d, Element*, OvGUI::Button*) { d.setAllowBubbleClick(3); },
			"......y......"},
		{"an inventory cell",
			[](TutorialDialogue& d, Element*, OvGUI::Button*) { d.setAllowInvItemClick(1, 2); },
			"........y...."},
		{"a walk anywhere",
			[](TutorialDialogue& d, Element*, OvGUI::Button*) { d.setAllowWalkToAnyPoint(); },
			"..........y.."},
	};
	for (Row const& row : rows) {
		SCOPED_TRACE(row.box);
		TutorialDialogue d;
		row.configure(d, &target, &hudButton);
		ShowFor(d, 1.0);
		bool const answers[] = {d.allowButtonUse(&hudButton, true),
			d.allowButtonUse(&otherButton, true), d.allowButtonUse(Ok(), true),
			d.allowButtonUse(Yes(), true), d.allowElementClick(&target, true),
			d.allowElementClick(&other, true), d.allowBubbleClick(3, true),
			d.allowBubbleClick(4, true), d.allowInvItemClick(1, 2, true),
			d.allowInvItemClick(0, 0, true), d.allowWalkToPoint(5, 5, true),
			d.allowLevelUpWindow(true), d.allowGeneralAction(true)};
		std::string got;
		int refused = 0;
		for (bool a : answers) {
			got += a ? 'y' : '.';
			refused += a ? 0 : 1;
		}
		EXPECT_EQ(got, row.answers);
		EXPECT_EQ(d.getRefusedCount(), refused) << "every refusal asked with counting counts";
		d.allowGeneralAction(false);
		EXPECT_EQ(d.getRefusedCount(), refused) << "asked without counting, nothing counts";
	}
}

TEST_F(TutorialDialogueTest, TheAllowedElementWaitsSevenTenthsOfASecondWithoutCounting)
{
	lvtest::TestElement target(1, 0, 0, 10, 10);
	TutorialDialogue d;
	d.setAllowElementClick(&target);
	ShowFor(d, 0.5);
	EXPECT_FALSE(d.allowElementClick(&target, true));
	EXPECT_EQ(d.getRefusedCount(), 0) << "too early is no refusal";
	ShowFor(d, 0.8);
	EXPECT_TRUE(d.allowElementClick(&target, true));
	EXPECT_FALSE(d.didTutorialAllowedAction()) << "allowed is not done";
	d.elementClicked(&target);
	EXPECT_TRUE(d.didTutorialAllowedAction());
}

TEST_F(TutorialDialogueTest, TheBoxsButtonsAnswerOnlyAfterHalfASecond)
{
	TutorialDialogue ok;
	ok.setHasOkButton(true);
	ok.manualPlacement(100, 100);
	ShowFor(ok, 0.4);
	ok.buttonReleased(Ok());
	EXPECT_FALSE(ok.didTutorialAllowedAction()) << "too early";
	ShowFor(ok, 0.6);
	ok.buttonReleased(Ok());
	EXPECT_TRUE(ok.didTutorialAllowedAction());

	TutorialDialogue question;
	question.setHasYesNoButton(true);
	question.manualPlacement(100, 100);
	ShowFor(question, 0.6);
	question.buttonReleased(Yes());
	EXPECT_TRUE(question.getYesClicked());
	question.buttonReleased(No());
	EXPECT_TRUE(question.getNoClicked());
	EXPECT_FALSE(question.getYesClicked()) << "the later answer replaces the earlier";
	question.buttonReleased(Ok());
	EXPECT_TRUE(question.getNoClicked()) << "the OK button is not this box's";
}

TEST_F(TutorialDialogueTest, TheReminderArrowBlinksAfterFourRefusalsOrFortySeconds)
{
	lvtest::TestElement someone(1, 0, 0, 10, 10);
	TutorialDialogue info;
	for (int i = 0; i < 10; ++i)
		info.allowElementClick(&someone, true);
	ShowFor(info, 41);
	EXPECT_FALSE(info.isArrowBlinking()) << "a box without buttons never reminds";

	TutorialDialogue ok;
	ok.setHasOkButton(true);
	ok.manualPlacement(100, 100);
	for (int i = 0; i < 3; ++i)
		ok.allowElementClick(&someone, true);
	ShowFor(ok, 1);
	EXPECT_FALSE(ok.isArrowBlinking()) << "three refusals are not enough";
	ok.allowElementClick(&someone, true);
	// Rising over 0.4 s, then falling over 0.4 s.
	std::vector<double> amounts;
	for (int i = 0; i < 20; ++i) {
		Frame(40);
		ok.update();
		amounts.push_back(ok.getArrowBlinkAmount());
	}
	EXPECT_TRUE(ok.isArrowBlinking());
	EXPECT_NEAR(amounts[0], 0.1, 1e-6);
	EXPECT_NEAR(amounts[4], 0.5, 1e-6);
	size_t const peak = size_t(std::max_element(amounts.begin(), amounts.end()) - amounts.begin());
	EXPECT_GE(peak, 8u);
	EXPECT_LE(peak, 10u);
	EXPECT_GT(amounts[peak], 0.9);
	EXPECT_LT(amounts[peak + 5], amounts[peak + 4]) << "falling after the turn";

	TutorialDialogue late;
	late.setHasOkButton(true);
	ShowFor(late, 39.9);
	EXPECT_FALSE(late.isArrowBlinking()) << "at 40 s";
	ShowFor(late, 40.1);
	EXPECT_TRUE(late.isArrowBlinking());
}

TEST_F(TutorialDialogueTest, TheLoopDrawsItselfInHalfASecondFadesAtTwoAndRestartsAtThree)
{
	TutorialDialogue d;
	d.setCustomCircle(300, 300, 340, 340);
	d.autoPlacement();
	struct Step {
		double at, grow, fade;
	};
	Step const steps[] = {{0.24, 0.48, 1.0}, {0.52, 1.0, 1.0}, {1.96, 1.0, 1.0}, {2.24, 1.0, 0.52},
		{2.52, 1.0, 0.0}, {2.96, 1.0, 0.0}};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.at);
		ShowFor(d, s.at);
		EXPECT_NEAR(d.getCircleGrow(), s.grow, 1e-6);
		EXPECT_NEAR(d.getCircleFade(), s.fade, 1e-6);
	}
	// Drawing itself again from 3 s.
	ShowFor(d, 3.2);
	EXPECT_GT(d.getCircleGrow(), 0.3);
	EXPECT_LT(d.getCircleGrow(), 0.5);
	EXPECT_NEAR(d.getCircleFade(), 1.0, 1e-6);
}

// A loop round a button against the screen's edges (the weapon toggle's ranged button in the
// bottom-right corner, or one in the top-left corner) is drawn whole on the screen, still round
// the button; one with room round it bulges out on every side.
TEST_F(TutorialDialogueTest, ALoopRoundAButtonInAScreenCornerStaysOnTheScreen)
{
	// The stroke starts and ends at the open corner: 0 top left, 1 bottom left, 2 bottom
	// right, 3 top right.
	struct Case {
		char const* where;
		int x1, y1, x2, y2;
		int openCorner;
		bool room; // room round the button for the loop's whole bulge
	} const cases[] = {
		{"bottom right", 752, 553, 796, 597, 1, false},
		{"bottom right", 752, 553, 796, 597, 2, false},
		{"top left", 3, 3, 47, 47, 0, false},
		{"top left", 3, 3, 47, 47, 3, false},
		{"in the middle", 380, 280, 424, 324, 1, true},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.where) + ", open at corner " + std::to_string(c.openCorner));
		TutorialDialogue d;
		d.setCustomCircle(c.x1, c.y1, c.x2, c.y2);
		d.setCircleOpenCorner(c.openCorner);
		d.autoPlacement();
		ShowFor(d, 1.0);
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		mRecorder->Clear();
		d.draw();
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
		// The loop's strokes, in its default colour (0.6, 0.2, 0.1).
		float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
		for (auto const& r : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices)) {
			if (r.mVertices.empty() || r.mVertices[0].mDiffuse.Red() != 153 ||
				r.mVertices[0].mDiffuse.Green() != 51)
				continue;
			for (TTransformedLitVert const& v : r.mVertices) {
				left = std::min(left, v.mPos.x);
				top = std::min(top, v.mPos.y);
				right = std::max(right, v.mPos.x);
				bottom = std::max(bottom, v.mPos.y);
			}
		}
		ASSERT_LT(left, right) << "no loop drawn";
		EXPECT_GE(left, 0);
		EXPECT_GE(top, 0);
		EXPECT_LE(right, 800);
		EXPECT_LE(bottom, 600);
		// Round the button, outside it by the bulge where there is room.
		int const out = c.room ? 5 : -6;
		EXPECT_LT(left, c.x1 - out);
		EXPECT_LT(top, c.y1 - out);
		EXPECT_GT(right, c.x2 + out);
		EXPECT_GT(bottom, c.y2 + out);
	}
}

// A 90 x 90 box beside a loop, the candidates tried in their order: left of the loop at its
// height, above it, above left, below, below left, then the three on the right.
TEST_F(TutorialDialogueTest, AutoPlacementTakesTheFirstCandidateThatFitsAtEachScreenEdge)
{
	struct Case {
		char const* where;
		int loop[4];
		int x, y; // the box's place
	};
	Case const cases[] = {
		{"middle: left of it", {400, 300, 440, 340}, 295, 275},
		{"left edge: above it", {20, 300, 120, 340}, 25, 195},
		{"narrow at the left edge: right of it", {5, 300, 45, 340}, 60, 275},
		{"top edge: below it", {400, 5, 440, 45}, 375, 60},
		{"right edge: still left of it", {700, 300, 790, 340}, 595, 275},
		{"bottom edge: above it", {400, 550, 440, 595}, 375, 445},
		{"top-left corner: below right", {5, 5, 45, 45}, 60, 60},
		{"bottom-left corner: above right", {5, 555, 45, 595}, 60, 450},
	};
	int const noArea[4] = {0, 0, 0, 0};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.where);
		TutorialDialogue d;
		d.setMinSize(90, 90);
		d.setCustomCircle(c.loop[0], c.loop[1], c.loop[2], c.loop[3]);
		d.initCircle();
		EXPECT_TRUE(d.findAutoPos(false, noArea));
		EXPECT_EQ(d.getX(), c.x);
		EXPECT_EQ(d.getY(), c.y);
	}

	// An area to avoid over the first candidate: the next one; a box too big for the screen
	// fits nowhere and stands at the last candidate.
	TutorialDialogue d;
	d.setMinSize(90, 90);
	d.setCustomCircle(400, 300, 440, 340);
	d.initCircle();
	int const player[4] = {290, 270, 300, 280};
	EXPECT_TRUE(d.findAutoPos(true, player));
	EXPECT_EQ(d.getX(), 375);
	EXPECT_EQ(d.getY(), 195);
	d.setMinSize(900, 90);
	EXPECT_FALSE(d.findAutoPos(false, noArea));
	EXPECT_EQ(d.getX(), 455);
	EXPECT_EQ(d.getY(), 355);
	d.autoPlacement();
	EXPECT_EQ(d.getX(), 0) << "nowhere fits: top-left";
	EXPECT_EQ(d.getY(), 0);
}

// Places and loops that scripts give at the ends of the number range stand at the edge of a
// square far larger than the screen, where the layout round them cannot overflow.
TEST_F(TutorialDialogueTest, PlacesAndLoopsAtTheEndsOfTheRangeStayWithinTheLimit)
{
	int const limit = TutorialDialogue::kCoordinateLimit;
	struct Case {
		char const* what;
		int place[2];
		int loop[4];
		int x, y;       // the box's place after the manual placement
		int circle[4];  // the loop as the box keeps it
	};
	Case const cases[] = {
		{"largest", {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, limit,
			limit, {limit, limit, limit, limit}},
		{"smallest", {INT32_MIN, INT32_MIN}, {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
			-limit, -limit, {-limit, -limit, -limit, -limit}},
		{"ordinary", {100, 50}, {400, 300, 440, 340}, 100, 50, {400, 300, 440, 340}},
	};
	int const noArea[4] = {0, 0, 0, 0};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		TutorialDialogue d;
		d.setMinSize(INT32_MAX, INT32_MAX);
		d.manualPlacement(c.place[0], c.place[1]);
		EXPECT_EQ(d.getX(), c.x);
		EXPECT_EQ(d.getY(), c.y);
		EXPECT_EQ(d.getRight(), c.x + d.getWidth());
		d.setCustomCircle(c.loop[0], c.loop[1], c.loop[2], c.loop[3]);
		d.setCustomSpriteCircle(NAN, -INFINITY, INFINITY, 1e300);
		d.initCircle();
		int circle[4];
		d.getCircleRect(circle);
		EXPECT_EQ(std::vector<int>(circle, circle + 4), std::vector<int>(c.circle, c.circle + 4));
		d.findAutoPos(false, noArea);
		d.autoPlacement();
	}
}

TEST_F(TutorialDialogueTest, SizesAreWholeTilesAndTheButtonsSitInTheBottomCorners)
{
	struct Size {
		int w, h, width, height;
	};
	// At most 10,000 tiles a side, also for the largest int (a saturated script argument).
	for (Size const s : {Size{100, 40, 120, 90}, Size{0, -5, 90, 90}, Size{91, 301, 120, 330},
			 Size{2147483647, 300001, 300000, 300000}, Size{INT32_MAX, INT32_MAX, 300000, 300000}}) {
		TutorialDialogue d;
		d.setMinSize(s.w, s.h);
		EXPECT_EQ(d.getWidth(), s.width);
		EXPECT_EQ(d.getHeight(), s.height);
	}

	TutorialDialogue d;
	d.setText("Press OK.");
	d.setMinSize(300, 150);
	d.setHasOkButton(true);
	d.setHasYesNoButton(true);
	d.manualPlacement(100, 50);
	EXPECT_EQ(d.getRight(), 400);
	EXPECT_EQ(d.getBottom(), 200);
	EXPECT_NE(d.getTextGraphic(), nullptr);
	EXPECT_TRUE(Ok()->isVisible());
	EXPECT_EQ(Ok()->getListener(), &d);
	EXPECT_EQ(Ok()->getPixAlPosX(), 400 - Ok()->getPixWidth() - 25);
	EXPECT_EQ(Ok()->getPixAlPosY(), 200 - Ok()->getPixHeight() - 25);
	EXPECT_EQ(Yes()->getPixAlPosX(), 130);
	EXPECT_EQ(No()->getPixAlPosX(), 400 - No()->getPixWidth() - 30);
	EXPECT_EQ(No()->getPixAlPosY(), 200 - No()->getPixHeight() - 25);
}

// A box placed by hand before it was given a size is laid out as the smallest box, its text
// 40 pixels wide between the insets: never at a width of one pixel, a letter to a line, which
// took minutes for a long text.
TEST_F(TutorialDialogueTest, ABoxPlacedWithoutASizeLaysItsTextOutAtTheSmallestBoxsWidth)
{
	std::string text;
	for (int i = 0; i < 200; ++i)
		text += "ab ";
	TutorialDialogue d;
	d.setText(text.c_str());
	d.manualPlacement(100, 100);
	TTextGraphic* graphic = d.getTextGraphic();
	ASSERT_NE(graphic, nullptr);
	EXPECT_LE(graphic->GetLineCount(), 200) << "a word was broken up";
	TRect bounds;
	graphic->GetTextBounds(&bounds, 1.0f);
	EXPECT_GT(bounds.right - bounds.left, 8);
	EXPECT_LE(bounds.right - bounds.left, 40);
}

} // namespace

namespace {

// A box opened over another: the old one gives the shared buttons back (hidden, no listener)
// before the new one is laid out, so no button keeps a deleted box as its listener.
TEST_F(TutorialDialogueTest, ANewBoxClosesTheOldOneFirst)
{
	TutorialManager* tutorials = TutorialManager::instance();
	tutorials->addDialogue();
	TutorialDialogue* first = tutorials->getDialogue();
	first->setHasOkButton(true);
	first->manualPlacement(100, 100);
	ASSERT_TRUE(Ok()->isVisible());
	ASSERT_EQ(Ok()->getListener(), first);
	tutorials->addDialogue();
	EXPECT_NE(tutorials->getDialogue(), nullptr);
	EXPECT_FALSE(Ok()->isVisible());
	EXPECT_EQ(Ok()->getListener(), nullptr);
	tutorials->removeDialogue();
	EXPECT_FALSE(tutorials->hasActiveTutorialDialogue());
}

} // namespace

namespace {

// The nine frame tiles, 30 x 30 each, side by side in one picture in the order the box names
// them: top-left, top, top-right, right, bottom-right, bottom, bottom-left, left, fill.
char const kFrameMapsXml[] = R"(<imagemaps>
  <imagemap name="tutorial" width="512" height="32">
    <cell name="tile_tutorial_top_left" x1="0" y1="0" x2="30" y2="30"/>
    <cell name="tile_tutorial_top" x1="30" y1="0" x2="60" y2="30"/>
    <cell name="tile_tutorial_top_right" x1="60" y1="0" x2="90" y2="30"/>
    <cell name="tile_tutorial_right" x1="90" y1="0" x2="120" y2="30"/>
    <cell name="tile_tutorial_bottom_right" x1="120" y1="0" x2="150" y2="30"/>
    <cell name="tile_tutorial_bottom" x1="150" y1="0" x2="180" y2="30"/>
    <cell name="tile_tutorial_bottom_left" x1="180" y1="0" x2="210" y2="30"/>
    <cell name="tile_tutorial_left" x1="210" y1="0" x2="240" y2="30"/>
    <cell name="tile_tutorial_fill" x1="240" y1="0" x2="270" y2="30"/>
  </imagemap>
</imagemaps>
)";

class TutorialFrameTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		recording = std::make_unique<spritetest::Recording>();
		TFile::AddMemoryFile("graphics/imagemaps.xml", kFrameMapsXml,
			uint32_t(std::strlen(kFrameMapsXml)));
		OvGUI::ImageMaps::instance()->get("tutorial")->setPictureTexture(
			TTexture::Create(512, 32, true));
		recording->rec->Clear();
	}
	void TearDown() override
	{
		Options::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		recording.reset();
		filetest::TFileLayerTest::TearDown();
	}

	// Which frame tile (0..8), and where, each drawn quad shows.
	using Tile = std::tuple<int, int, int>;
	std::multiset<Tile> drawnTiles() const
	{
		std::multiset<Tile> out;
		for (auto const& r : recording->draws()) {
			spritetest::Quad const q = spritetest::ReadQuad(r);
			float u = 1;
			for (auto const& v : r.mVertices)
				u = std::min(u, v.mUV.x);
			out.insert({int(std::lround(u * 512 / 30)), int(std::lround(q.left)),
				int(std::lround(q.top))});
		}
		return out;
	}

	std::unique_ptr<spritetest::Recording> recording;
};

// The box's frame as the tiles of its whole grid that meet the 800 x 600 screen: corners,
// edges between them and the fill inside, each once.
std::multiset<std::tuple<int, int, int>> FrameOnScreen(int x, int y, int columns, int rows)
{
	std::multiset<std::tuple<int, int, int>> out;
	for (int row = 0; row < rows; ++row) {
		for (int column = 0; column < columns; ++column) {
			bool const first = column == 0, last = column == columns - 1;
			int tile = 8;
			if (row == 0)
				tile = first ? 0 : last ? 2 : 1;
			else if (row == rows - 1)
				tile = first ? 6 : last ? 4 : 5;
			else if (first || last)
				tile = first ? 7 : 3;
			int const cx = x + 30 * column;
			int const cy = y + 30 * row;
			if (cx + 30 > 0 && cx < 800 && cy + 30 > 0 && cy < 600)
				out.insert({tile, cx, cy});
		}
	}
	return out;
}

TEST_F(TutorialFrameTest, ALargeBoxDrawsOnlyTheTilesThatMeetTheScreen)
{
	struct Case {
		char const* what;
		int w, h; // the size asked for
		int x, y;
		int columns, rows;
	} const cases[] = {
		{"wholly on the screen", 300, 150, 100, 50, 10, 5},
		{"over the whole screen from far up and left", 3000, 3000, -1015, -1000, 100, 100},
		{"hanging off the bottom right", 3000, 2400, 500, 400, 100, 80},
		{"only its bottom-right corner showing", 3000, 3000, -2990, -2990, 100, 100},
		{"wholly off the screen", 3000, 3000, 900, 0, 100, 100},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		TutorialDialogue d;
		d.setMinSize(c.w, c.h);
		d.manualPlacement(c.x, c.y);
		recording->rec->Clear();
		d.draw();
		EXPECT_EQ(drawnTiles(), FrameOnScreen(c.x, c.y, c.columns, c.rows));
	}
}

} // namespace
