// The two medal submission windows, driven through a running toolkit manager on the fake
// clock. No server address is set, so a submission fails at once without leaving the machine.

#include <gtest/gtest.h>

#include "../../toolkit/core/manager_testutil.h"
#include "game/screens/medalsubmitwindow.h"
#include "online/hiscores.h"
#include "toolkit/widgets/checkbox.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/widgets/textbutton.h"
#include "toolkit/widgets/textinput.h"

namespace {

// Drives the entry window and the result window beside a plain window that takes the place of the
// options screen. Input arrives as key messages and direct button calls, and frames let the
// submission and the texts move on. The path runs from filled entries through Enter to the waiting
// result, then to its message, and by OK or Cancel to the options. SetUp builds all three windows
// anew for each test, so no test depends on what another left behind.
class MedalWindowsTest : public tktest::ToolkitTest {
protected:
	void SetUp() override
	{
		ToolkitTest::SetUp();
		MakeManager();
		options = Add(std::make_unique<OvGUI::Window>());
		options->setName("optionswindow");
		submitWindow = Add(std::make_unique<MedalSubmitWindow>());
		result = Add(std::make_unique<MedalSubmitResult>());
		submitWindow->setAlwaysActive(true);
		Layout();
	}

	// The event goes straight to the entry window's callback, past the manager's own routing, so
	// it arrives whichever window or entry has the focus.
	void Key(int key)
	{
		OvGUI::OvEvent e{TEvent{TEvent::kIdle, 0, 0, 0, 0}};
		e.type = OvGUI::OvEvent::kKeyPressed;
		e.key = key;
		submitWindow->messageCallback(e);
	}

	OvGUI::Window* options = nullptr;
	MedalSubmitWindow* submitWindow = nullptr;
	MedalSubmitResult* result = nullptr;
};

TEST_F(MedalWindowsTest, SubmitShowsOnlyWithBothEntriesFilled)
{
	struct Case {
		char const* name;
		char const* password;
		bool shown;
	} const cases[] = {{"", "", false}, {"ann", "", false}, {"", "pw", false}, {"ann", "pw", true}};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.name) + "/" + c.password);
		submitWindow->getNameEntry()->setText(c.name);
		submitWindow->getPasswordEntry()->setText(c.password);
		Frame();
		EXPECT_EQ(submitWindow->getSubmitButton()->isVisible(), c.shown);
		// Enter has to obey the same condition as the button: with "ann" and no password it must
		// start nothing. The filled case sends no Enter, since that would begin a submission.
		if (!c.shown) {
			Key(OvGUI::Key::kEnter);
			EXPECT_FALSE(result->isWaiting());
			EXPECT_FALSE(result->isAlwaysActive());
		}
	}
	EXPECT_TRUE(submitWindow->getPasswordEntry()->isSecret());
}

TEST_F(MedalWindowsTest, TabMovesTheFocusBetweenTheEntries)
{
	OvGUI::TextInput* name = submitWindow->getNameEntry();
	OvGUI::TextInput* password = submitWindow->getPasswordEntry();
	// With neither entry active there is no focus to move, so the first Tab must leave both
	// inactive.
	name->setActive(false);
	password->setActive(false);
	Key(OvGUI::Key::kTab);
	EXPECT_FALSE(name->isActive());
	EXPECT_FALSE(password->isActive());
	name->setActive(true);
	Key(OvGUI::Key::kTab);
	EXPECT_FALSE(name->isActive());
	EXPECT_TRUE(password->isActive());
	Key(OvGUI::Key::kTab);
	EXPECT_TRUE(name->isActive());
	EXPECT_FALSE(password->isActive());
}

TEST_F(MedalWindowsTest, FailedSubmissionShowsTheClientsMessageAndOkLeadsToTheOptions)
{
	submitWindow->getNameEntry()->setText("ann");
	submitWindow->getPasswordEntry()->setText("pw");
	Frame();
	Key(OvGUI::Key::kEnter);
	EXPECT_FALSE(submitWindow->isAlwaysActive());
	EXPECT_TRUE(result->isAlwaysActive());
	EXPECT_TRUE(result->isWaiting());
	EXPECT_FALSE(result->getOkButton()->isVisible());
	// The limit of 30 frames makes a submission that never ends fail the check below instead of
	// hanging the test.
	for (int i = 0; i < 30 && result->isWaiting(); ++i)
		Frame();
	EXPECT_FALSE(result->isWaiting());
	EXPECT_EQ(std::string(result->getMessage().c_str()), TQmHiscores::kNoConnection);
	for (int i = 0; i < 30; ++i)
		Frame();
	EXPECT_TRUE(result->getOkButton()->isVisible());

	result->buttonReleased(result->getOkButton());
	EXPECT_FALSE(result->isAlwaysActive());
	EXPECT_TRUE(options->isAlwaysActive());
}

TEST_F(MedalWindowsTest, WaitingCyclesTheDotsAndNeverShowsOk)
{
	// Waiting without a client means no answer can end it, so the dots can be watched for 80
	// frames of 50 ms, 4 s in all.
	result->initFields(nullptr, true);
	str const base = screens::text("submittingmedals");
	EXPECT_EQ(result->getMessage(), base);
	std::vector<std::string> seen;
	for (int frame = 0; frame < 80; ++frame) {
		Frame(50);
		std::string const text = result->getMessage().c_str();
		// Only changes are recorded, so the list does not depend on how many frames each text
		// stays.
		if (seen.empty() || seen.back() != text)
			seen.push_back(text);
		EXPECT_FALSE(result->getOkButton()->isVisible());
	}
	ASSERT_GE(seen.size(), 7u);
	// The dots run from none to five and start over: entry 5 has five dots, entry 6 has 6 % 6 = 0.
	// Seven entries are therefore needed to see the wrap.
	for (size_t i = 0; i < 7; ++i)
		EXPECT_EQ(seen[i], std::string(base.c_str()) + std::string(i % 6, '.')) << i;
	EXPECT_TRUE(result->isWaiting());
}

TEST_F(MedalWindowsTest, RefusedSubmissionShowsTheFailureAtOnce)
{
	result->initFields(submitWindow->getClient(), false);
	EXPECT_FALSE(result->isWaiting());
	EXPECT_EQ(result->getMessage(), screens::text("medalsubmitfailed"));
	submitWindow->buttonReleased(submitWindow->getCancelButton());
	EXPECT_FALSE(submitWindow->isAlwaysActive());
	EXPECT_TRUE(options->isAlwaysActive());
}

} // namespace
