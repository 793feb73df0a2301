/*
 * Checks a button group that keeps one button selected, through its setters and through mouse
 * clicks. The fixture puts the group under the root window, and Fill hands it buttons that count
 * their own destruction. Selecting by setter is silent, while a click on another button reports
 * once to the listener. The selected index changes at once, but the held-down state is applied
 * when the group updates, so tests run a layout or frame before they expect it.
 */
#include "buttons_testutil.h"

#include "toolkit/widgets/button.h"
#include "toolkit/widgets/togglebuttongroup.h"

#include <gtest/gtest.h>

using OvGUI::Button;
using OvGUI::ToggleButtonGroup;
using Log = std::vector<std::string>;

namespace {

// A button that says when it is destroyed.
class TracedButton : public Button {
public:
	// The counter belongs to the fixture and must outlive the button; y is relative to the group.
	TracedButton(int* destroyed, int y) : destroyed(destroyed)
	{
		setPixAlPos(0, y);
		setPixSize(200, 30);
	}
	~TracedButton() override { ++*destroyed; }

	int* destroyed;
};

// A group at (100, 100) with buttons stacked at y 0, 30, 60 (each 200 x 30).
class ToggleGroupTest : public buttontest::WidgetTest {
protected:
	// Each call starts again at y 0, so buttons from a second call without clear lie over the
	// earlier ones.
	void Fill(int count)
	{
		for (int i = 0; i < count; ++i)
			group->addButton(std::make_unique<TracedButton>(&destroyed, i * 30));
	}

	void SetUp() override
	{
		WidgetTest::SetUp();
		group = new ToggleButtonGroup();
		group->setPixAlPos(100, 100);
		group->setPixSize(200, 90);
		group->setListener(&listener);
		Add(group);
	}

	void TearDown() override
	{
		// The group is null when a test has already deleted it.
		if (group) {
			M()->getRoot()->removeWindow(group);
			delete group;
		}
		// The group is deleted by now, so added is emptied before the base TearDown runs.
		added.clear();
		WidgetTest::TearDown();
	}

	// In the expected lists 0 is a button that is up and 1 one that is held down.
	std::vector<int> States()
	{
		std::vector<int> s;
		for (int i = 0; i < group->getNumButtons(); ++i)
			s.push_back(group->getButton(i)->getState());
		return s;
	}

	ToggleButtonGroup* group = nullptr;
	buttontest::LogListener listener;
	int destroyed = 0;
};

TEST_F(ToggleGroupTest, FirstButtonBecomesTheSelectionSilently)
{
	EXPECT_EQ(group->getSelectedIndex(), -1);
	EXPECT_EQ(group->getSelectedButton(), nullptr);
	Fill(1);
	EXPECT_EQ(group->getSelectedIndex(), 0);
	Fill(1);
	EXPECT_EQ(group->getSelectedIndex(), 0);
	EXPECT_TRUE(listener.log.empty());
	// The group is both listener and parent of its buttons, which is how it learns of their
	// clicks.
	EXPECT_EQ(group->getButton(0)->getListener(), group);
	EXPECT_EQ(group->getButton(1)->getParent(), group);
}

TEST_F(ToggleGroupTest, LookupsOutsideTheGroup)
{
	Fill(3);
	Button stranger;
	EXPECT_EQ(group->getButton(-1), nullptr);
	EXPECT_EQ(group->getButton(3), nullptr);
	EXPECT_EQ(group->getButtonIndex(&stranger), -1);
	EXPECT_EQ(group->getButtonIndex(group->getButton(2)), 2);
	group->setSelectedIndex(1);
	// A button from outside the group leaves the selection at 1; it neither clears nor clamps it.
	group->setSelectedButton(&stranger);
	EXPECT_EQ(group->getSelectedIndex(), 1);
	group->setSelectedButton(group->getButton(2));
	EXPECT_EQ(group->getSelectedIndex(), 2);
}

TEST_F(ToggleGroupTest, SetSelectedIndexClampsAndPutsEveryButtonUp)
{
	struct Case {
		int buttons;
		int index;
		int selected;
	};
	// With three buttons, index 7 clamps to 2 and -1 to 0; an empty group gives -1 for any index
	// tried.
	Case const cases[] = {{3, 7, 2}, {3, -1, 0}, {3, 1, 1}, {0, 5, -1}, {0, -1, -1}};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::to_string(c.buttons) + " buttons, index " + std::to_string(c.index));
		group->clear();
		Fill(c.buttons);
		// Starting from the over state shows that the zeros below come from setSelectedIndex. The
		// selected button reads 0 too until the next update.
		for (int i = 0; i < c.buttons; ++i)
			group->getButton(i)->setState(Button::kStateOver);
		group->setSelectedIndex(c.index);
		EXPECT_EQ(group->getSelectedIndex(), c.selected);
		EXPECT_EQ(States(), std::vector<int>(size_t(c.buttons), 0));
	}
	EXPECT_TRUE(listener.log.empty());
}

TEST_F(ToggleGroupTest, ClickingAnotherButtonSelectsItOnce)
{
	Fill(3);
	Layout();
	EXPECT_EQ(States(), (std::vector<int>{1, 0, 0}));

	Click(150, 145); // button 1 (group y 100 + 30..59)
	EXPECT_EQ(listener.log, (Log{"item 1"}));
	EXPECT_EQ(group->getSelectedIndex(), 1);
	Frame();
	EXPECT_EQ(States(), (std::vector<int>{0, 1, 0}));

	listener.log.clear();
	// A click on the button already selected changes nothing and is not reported.
	Click(150, 145);
	EXPECT_TRUE(listener.log.empty());
	EXPECT_EQ(group->getSelectedIndex(), 1);
}

TEST_F(ToggleGroupTest, UpdateHoldsTheSelectionDown)
{
	Fill(2);
	group->setSelectedIndex(1);
	// The hover state of the selected button is overwritten by the next frame.
	group->getButton(1)->setState(Button::kStateOver);
	Frame();
	EXPECT_EQ(States(), (std::vector<int>{0, 1}));
}

TEST_F(ToggleGroupTest, FitSizeReachesTheFarthestButtonEdges)
{
	Fill(3);
	// The size starts too small, so 200 x 90 must come from the buttons: the third ends at 60 +
	// 30.
	group->setPixSize(5, 5);
	group->setFitSize();
	EXPECT_EQ(group->getPixWidth(), 200);
	EXPECT_EQ(group->getPixHeight(), 90);

	// The moved button ends at 40 + 200 = 240, while the third one still sets the height.
	group->getButton(1)->setPixAlPos(40, 30);
	group->setFitSize();
	EXPECT_EQ(group->getPixWidth(), 240);
	EXPECT_EQ(group->getPixHeight(), 90);
}

TEST_F(ToggleGroupTest, ClearAndDestructionDeleteTheButtons)
{
	Fill(3);
	group->clear();
	EXPECT_EQ(destroyed, 3);
	EXPECT_TRUE(group->getChildren().empty());
	EXPECT_EQ(group->getSelectedIndex(), -1);
	Fill(2);
	// The group leaves the root before it is deleted, so the root keeps no dangling pointer.
	M()->getRoot()->removeWindow(group);
	delete group;
	// Tells TearDown not to delete it again; the count is 3 from clear plus 2 here.
	group = nullptr;
	EXPECT_EQ(destroyed, 5);
}

} // namespace
