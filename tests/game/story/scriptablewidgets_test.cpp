// Scriptable widgets in a running toolkit: a click on a script's text button is recorded
// for the script to poll, and a removed button leaves the window tree and the releases.
#include "toolkit/widgets/buttons_testutil.h"

#include "game/levels/options.h"
#include "game/story/scriptablewidgets.h"
#include "toolkit/widgets/textbutton.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ScriptableWidgetsClickTest : public buttontest::WidgetTest {
protected:
	void SetUp() override
	{
		WidgetTest::SetUp();
		parent = std::make_unique<OvGUI::Window>();
		parent->setPixAlPos(0, 0);
		parent->setPixSize(800, 600);
		Add(parent.get());
		widgets = std::make_unique<ScriptableWidgets>(parent.get());
	}
	void TearDown() override
	{
		widgets.reset();
		Options::deleteInstance();
		WidgetTest::TearDown();
	}
	// A 100 x 36 button at (x, y) of the 800 x 600 frame.
	int button(int x, int y)
	{
		int const id = widgets->addTextButton();
		widgets->setWindowPos(id, x, y);
		widgets->getWidget(id)->setPixSize(100, 36);
		return id;
	}

	std::unique_ptr<OvGUI::Window> parent;
	std::unique_ptr<ScriptableWidgets> widgets;
};

TEST_F(ScriptableWidgetsClickTest, ClicksAreKeptUntilPolledAndPollingTakesThemAll)
{
	int const a = button(100, 100);
	int const b = button(300, 100);
	Frame();
	EXPECT_FALSE(widgets->getButtonReleased(a));
	Click(150, 118);
	Click(350, 118);
	Click(150, 118);
	EXPECT_EQ(widgets->getReleasedButtons().size(), 2u);
	EXPECT_TRUE(widgets->getButtonReleased(b));
	EXPECT_FALSE(widgets->getButtonReleased(a)) << "taken by the poll of the other";
	// A press that leaves the button before the release is no click.
	Down(150, 118);
	Up(500, 400);
	EXPECT_FALSE(widgets->getButtonReleased(a));

	// Removed after a click: out of the window and of the releases; clicks there reach
	// nothing.
	Click(150, 118);
	OvGUI::Window* gone = widgets->getWidget(a);
	widgets->removeWindow(a);
	EXPECT_TRUE(widgets->getReleasedButtons().empty());
	for (OvGUI::Window* w : parent->getChildren())
		EXPECT_NE(w, gone);
	Click(150, 118);
	EXPECT_TRUE(widgets->getReleasedButtons().empty());
}

} // namespace
