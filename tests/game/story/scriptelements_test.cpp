// Script elements and scriptable widgets through their script functions: element ids and
// their reuse, the picture's size and radius, placing in and moving between levels, the
// drawing angle; widget ids, positions, alignment words and the release polling.
#include "game/characters/characters_testutil.h"

#include "game/levels/options.h"
#include "game/session/gamewindow.h"
#include "game/story/scriptablewidgets.h"
#include "game/story/scriptelement.h"
#include "game/story/scriptelementmanager.h"
#include "qmlib/script/script_testutil.h"
#include "support/logexpect.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/widgets/label.h"
#include "toolkit/pictures/sprites_testutil.h"
#include "toolkit/widgets/textbutton.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
struct TestFileTag;
} // namespace
template <>
struct GameWindowLevelsTestAccessFor<TestFileTag> {
	static Level* adopt(GameWindow& w, str name, std::unique_ptr<Level> level)
	{
		Level* const raw = level.get();
		w.levels[name] = std::move(level);
		return raw;
	}
};
using GameWindowLevelsTestAccess = GameWindowLevelsTestAccessFor<TestFileTag>;

namespace {

using OvGUI::Vector2d;

char const kCells[] = R"(<imagemaps>
  <imagemap name="props" width="64" height="64">
    <cell name="lantern" x1="0" y1="0" x2="30" y2="40"/>
  </imagemap>
</imagemaps>
)";

class ScriptElementsTest : public chartest::CharactersTest {
protected:
	void SetUp() override
	{
		CharactersTest::SetUp();
		recording = std::make_unique<spritetest::Recording>();
		file("graphics/imagemaps.xml", kCells);
		OvGUI::ImageMaps::instance()->get("props")->setPictureTexture(
			TTexture::Create(64, 64, true));
		scripts("-- nothing\n");
		game = std::make_unique<GameWindow>();
		town = GameWindowLevelsTestAccess::adopt(*game, "town", level());
		inn = GameWindowLevelsTestAccess::adopt(*game, "inn", level());
		elements = std::make_unique<ScriptElementManager>(game.get());
		widgets = std::make_unique<ScriptableWidgets>(game.get());
		ScriptManager::instance()->setScriptElementManager(elements.get());
		ScriptManager::instance()->setScriptableWidgets(widgets.get());
	}
	void TearDown() override
	{
		widgets.reset();
		elements.reset();
		game.reset();
		OvGUI::ImageMaps::deleteInstance();
		Options::deleteInstance();
		recording.reset();
		CharactersTest::TearDown();
	}
	void run(std::string const& text)
	{
		ScriptManager::instance()->getCharacterScript()->DoLuaString(text.c_str());
	}
	std::string g(char const* name)
	{
		return LuaGlobalText(ScriptManager::instance()->getState(), name);
	}
	// The script elements filed in a level's layer.
	static std::vector<Element*> in(Level* l, int layer)
	{
		std::vector<Element*> out;
		l->getElementEngine()->getLayer(layer)->getQuadtree(kIntersectNone)->getUnsortedElements(
			-32768, -32768, 32767, 32767, out);
		return out;
	}

	std::unique_ptr<spritetest::Recording> recording;
	std::unique_ptr<GameWindow> game;
	Level* town = nullptr; // owned by the game
	Level* inn = nullptr;
	std::unique_ptr<ScriptElementManager> elements;
	std::unique_ptr<ScriptableWidgets> widgets;
};

TEST_F(ScriptElementsTest, IdsAreSlotsAndAFreedOneIsTakenFirst)
{
	run("a = createScriptElement() b = createScriptElement() c = createScriptElement()");
	EXPECT_EQ(g("a") + g("b") + g("c"), "012");
	run("deleteScriptElement(1.4) deleteScriptElement(0) d = createScriptElement()");
	EXPECT_EQ(g("d"), "0");
	EXPECT_EQ(elements->getScriptElement(1), nullptr);
	// Ids that name nothing are ignored.
	run("deleteScriptElement(-1) deleteScriptElement(1) deleteScriptElement(99) "
		"setScriptElementAngle(7, 1) placeScriptElement(-3, 1, 1) "
		"placeScriptElementInLevel(50, 'town', 6, 1, 1) e = createScriptElement()");
	EXPECT_EQ(g("e"), "1");
}

TEST_F(ScriptElementsTest, ACellGivesTheSizeAndRadiusAndTheElementMovesBetweenLevels)
{
	run("id = createScriptElement()");
	ScriptElement* e = elements->getScriptElement(0);
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->getElementType(), 11);
	EXPECT_EQ(e->getIntersectionType(), kIntersectNone);
	// Without a cell: 10 x 10, radius 10; placed in a level it shows nothing.
	run("placeScriptElementInLevel(id, 'town', 6, 100, 200)");
	EXPECT_EQ(e->getLevel(), town);
	EXPECT_EQ(in(town, 6), std::vector<Element*>{e});
	EXPECT_EQ(e->getRadius(), 10);
	recording->rec->Clear();
	town->getElementEngine()->draw();
	EXPECT_TRUE(recording->quads().empty());

	// A 30 x 40 cell: radius 25, extents 25 each way, diameter 50.
	run("setScriptElementImageMapCell(id, 'lantern')");
	EXPECT_EQ(e->getWidth(), 30);
	EXPECT_EQ(e->getHeight(), 40);
	EXPECT_EQ(e->getRadius(), 25);
	EXPECT_EQ(e->getDiameter(), 50);
	EXPECT_EQ(e->getBiggerDim(), 40);
	EXPECT_EQ(e->getExtentX1(), 75);
	EXPECT_EQ(e->getExtentX2(), 125);
	EXPECT_EQ(e->getExtentY1(), 175);
	EXPECT_EQ(e->getExtentY2(), 225);
	// An unknown cell keeps the size and shows nothing.
	run("setScriptElementImageMapCell(id, 'nosuchcell')");
	EXPECT_EQ(e->getRadius(), 25);
	e->update();
	recording->rec->Clear();
	town->getElementEngine()->draw();
	EXPECT_TRUE(recording->quads().empty());

	// Turned: the picture turns, the element's angle stays 0; the draw point is offset.
	run("setScriptElementImageMapCell(id, 'lantern') setScriptElementAngle(id, 30) "
		"setScriptElementDrawPointY(id, -15.5)");
	EXPECT_EQ(e->getAngle(), 0);
	EXPECT_EQ(e->getDrawPointY(), 184.5);
	e->update();
	recording->rec->Clear();
	town->getElementEngine()->draw();
	auto quads = recording->quads();
	ASSERT_EQ(quads.size(), 1u);
	EXPECT_NEAR(quads[0].xAngle, 30, 1e-3);
	EXPECT_NEAR(quads[0].cx, game->spriteToScreenXDouble(100), 1e-3);
	EXPECT_NEAR(quads[0].cy, game->spriteToScreenYDouble(200), 1e-3);
	EXPECT_NEAR(quads[0].width, 30, 1e-3);

	// Moved within its level, then into another, then out of every level by an unknown name.
	run("placeScriptElement(id, 300.6, 40)");
	EXPECT_EQ(e->getPos(), Vector2d(301, 40));
	EXPECT_EQ(in(town, 6), std::vector<Element*>{e});
	run("placeScriptElementInLevel(id, 'inn', 2, 5, 6)");
	EXPECT_EQ(e->getLevel(), inn);
	EXPECT_TRUE(in(town, 6).empty());
	EXPECT_EQ(in(inn, 2), std::vector<Element*>{e});
	run("placeScriptElementInLevel(id, 'nowhere', 2, 5, 6)");
	EXPECT_EQ(e->getLevel(), nullptr);
	EXPECT_TRUE(in(inn, 2).empty());
	// A layer the level lacks refuses it: it stays in no level, the manager's to delete.
	{
		TExpectLogErrors refused("addElement", TExpectLogErrors::kAnyNumber);
		run("placeScriptElementInLevel(id, 'town', 40, 5, 6)");
	}
	EXPECT_EQ(e->getLevel(), nullptr);
	// Back in a level and deleted there: the level no longer holds it.
	run("placeScriptElementInLevel(id, 'town', 6, 1, 1) deleteScriptElement(id)");
	EXPECT_TRUE(in(town, 6).empty());
	// A level that goes deletes the elements in it and their ids are free again.
	{
		auto cellar = level();
		run("f = createScriptElement()");
		ScriptElement* f = elements->getScriptElement(0);
		ASSERT_NE(f, nullptr);
		elements->placeScriptElementInLevel(f, cellar.get(), 6, 10, 10);
		ASSERT_EQ(f->getLevel(), cellar.get());
	}
	EXPECT_EQ(elements->getScriptElement(0), nullptr);
	run("setScriptElementAngle(f, 3) deleteScriptElement(f)");
	// One left in a level at the end goes with the level, one in none with the manager.
	run("placeScriptElementInLevel(createScriptElement(), 'town', 6, 1, 1) createScriptElement()");
}

TEST_F(ScriptElementsTest, WidgetsShareOneIdTableAndKeepTheirKinds)
{
	run("l = addLabel() b = addTextButton() l2 = addLabel()");
	EXPECT_EQ(g("l") + g("b") + g("l2"), "012");
	auto* label = dynamic_cast<OvGUI::Label*>(widgets->getWidget(0));
	auto* button = dynamic_cast<OvGUI::TextButton*>(widgets->getWidget(1));
	ASSERT_NE(label, nullptr);
	ASSERT_NE(button, nullptr);
	EXPECT_EQ(label->getParent(), game.get());
	EXPECT_EQ(button->getParent(), game.get());

	run("setLabelText(l, 'Hello') setTextButtonText(b, 'Go') setLabelText(b, 'no') "
		"setTextButtonText(l, 'no') setLabelColour(l, 0.25, 0.5, 0.75, 1)");
	EXPECT_EQ(label->getText(), str("Hello"));
	EXPECT_EQ(button->getText(), str("Go"));
	EXPECT_EQ(label->getColourG(), 0.5);

	// Positions are for an 800 x 600 frame; sizes are rounded.
	run("setWindowPos(l, 120.5, 79.4) setWindowSize(b, 99.6, 36)");
	EXPECT_EQ(label->getPixAlPosX(), 121);
	EXPECT_EQ(label->getPixAlPosY(), 79);
	EXPECT_EQ(button->getPixWidth(), 100);

	// Alignment words: only the listed words count, and only as written.
	using W = OvGUI::Window;
	struct Case {
		char const* h;
		char const* v;
		int alignH, alignV;
	} const cases[] = {
		{"center", "center", W::kAlignCentre, W::kAlignMiddle},
		{"right", "bottom", W::kAlignRight, W::kAlignBottom},
		{"left", "top", W::kAlignLeft, W::kAlignTop},
		{"RIGHT", "TOP", W::kAlignLeft, W::kAlignTop},
		{"middle", "Bottom", W::kAlignLeft, W::kAlignTop},
		{"", "", W::kAlignLeft, W::kAlignTop},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.h) + "/" + c.v);
		EXPECT_EQ(ScriptableWidgets::alignH(c.h), c.alignH);
		EXPECT_EQ(ScriptableWidgets::alignV(c.v), c.alignV);
	}

	// Removed: out of the game window, the id free again.
	size_t const children = game->getChildren().size();
	run("removeWindow(l) removeWindow(l) removeWindow(-1) removeWindow(40)");
	EXPECT_EQ(game->getChildren().size(), children - 1);
	EXPECT_EQ(widgets->getWidget(0), nullptr);
	run("l3 = addLabel()");
	EXPECT_EQ(g("l3"), "0");
	EXPECT_EQ(game->getChildren().size(), children);
}

TEST_F(ScriptElementsTest, AFullTableRefusesAndFreedSlotsComeBackLowestFirst)
{
	std::vector<OvGUI::Window*> const others(
		game->getChildren().begin(), game->getChildren().end());
	size_t const bound = ScriptableWidgets::kMaxWidgets;
	run("ids = {} for i = 1, " + std::to_string(bound) +
		" do ids[i] = i % 2 == 0 and addLabel() or addTextButton() end "
		"ordered = true for i = 1, #ids do ordered = ordered and ids[i] == i - 1 end");
	EXPECT_EQ(g("ordered"), "true");
	EXPECT_EQ(widgets->getWidgetCount(), bound);
	{
		TExpectLogErrors refused("addLabel refused", 1);
		run("full = addLabel() full2 = addTextButton()");
	}
	EXPECT_EQ(g("full") + " " + g("full2"), "-1 -1");
	EXPECT_EQ(game->getChildren().size(), others.size() + bound);

	// Freed in any order, the slots come back lowest first, then the table is full again.
	run("removeWindow(700) removeWindow(3) removeWindow(500) removeWindow(3) "
		"a = addLabel() b = addTextButton() c = addLabel() d = addLabel()");
	EXPECT_EQ(g("a") + " " + g("b") + " " + g("c") + " " + g("d"), "3 500 700 -1");
	EXPECT_NE(dynamic_cast<OvGUI::TextButton*>(widgets->getWidget(500)), nullptr);

	// The end takes every widget out of the window and leaves its other children as they were.
	widgets.reset();
	EXPECT_EQ(std::vector<OvGUI::Window*>(game->getChildren().begin(), game->getChildren().end()),
		others);
}

TEST_F(ScriptElementsTest, PollingOneReleasedButtonClearsEveryRelease)
{
	run("a = addTextButton() b = addTextButton() l = addLabel()");
	auto* a = dynamic_cast<OvGUI::Button*>(widgets->getWidget(0));
	auto* b = dynamic_cast<OvGUI::Button*>(widgets->getWidget(1));
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	widgets->buttonReleased(a);
	widgets->buttonReleased(b);
	widgets->buttonReleased(a);
	EXPECT_EQ(widgets->getReleasedButtons().size(), 2u) << "each at most once";
	run("ra = getButtonReleased(a) rb = getButtonReleased(b) rl = getButtonReleased(l) "
		"rn = getButtonReleased(9)");
	EXPECT_EQ(g("ra") + " " + g("rb") + " " + g("rl") + " " + g("rn"),
		"true false false false");

	// Not released: false, and the other releases stay.
	widgets->buttonReleased(b);
	run("ra = getButtonReleased(a)");
	EXPECT_EQ(g("ra"), "false");
	EXPECT_EQ(widgets->getReleasedButtons().size(), 1u);

	// A removed button's release goes with it: a new button in its slot is not released.
	run("removeWindow(b) c = addTextButton() rc = getButtonReleased(c)");
	EXPECT_EQ(g("c"), "1");
	EXPECT_EQ(g("rc"), "false");
	EXPECT_TRUE(widgets->getReleasedButtons().empty());
}

} // namespace
