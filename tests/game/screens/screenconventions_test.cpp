// The rules every screen shares, on a small dialog of the test's own over a logging window:
// the modal point test keeps the mouse from the windows below, a deferred action waits for
// the frame that shows the loading message, the dimming uses the toolkit's overlay colour at
// the dialog's opacity, and a transition never lasts less than 0.05 s.
#include "toolkit/core/manager_testutil.h"

#include "game/screens/loadingdisplay.h"
#include "game/levels/options.h"
#include "game/screens/screenconventions.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/transition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A 200 x 100 dialog at (300, 200) that asks for its action on every release and carries
// it out behind the loading message.
class ConventionsDialog : public screens::ModalDialog<OvGUI::Window> {
public:
	ConventionsDialog()
	{
		setName("conventionsdialog");
		setPixAlPos(300, 200);
		setPixSize(200, 100);
	}

	// The base class handles the release first. request() returns false while an earlier request
	// is still waiting, and those releases are counted in refused.
	void messageMouseReleased(int x, int y, int button) override
	{
		ModalDialog::messageMouseReleased(x, y, button);
		++releases;
		refused += action.request() ? 0 : 1;
	}
	// due() is polled once in each update and is true in just one of them, the first after the
	// message was drawn, so carriedOut counts real runs of the action.
	void updateSelf() override
	{
		ModalDialog::updateSelf();
		if (action.due())
			++carriedOut;
	}
	// The dialog is drawn first so that the loading message lies over it. Drawing the action is
	// also what allows due() to become true in the next update; without this call the action would
	// wait forever.
	void draw() override
	{
		ModalDialog::draw();
		action.draw();
	}

	screens::DeferredAction action;
	int releases = 0;
	int refused = 0;
	int carriedOut = 0;
};

class ScreenConventionsTest : public tktest::ToolkitTest {
protected:
	// The logging window fills the screen and is added before the dialog, so it lies beneath it
	// and would get every click the dialog lets through. The manager takes the windows over; the
	// fixture keeps plain pointers to them.
	void SetUp() override
	{
		ToolkitTest::SetUp();
		MakeManager();
		below = Add(std::make_unique<tktest::LogWindow>(mLog, "below", 0, 0, 800, 600));
		dialog = Add(std::make_unique<ConventionsDialog>());
		Layout();
	}

	// These singletons may have been created while a test ran, and are dropped before the toolkit
	// fixture takes down what is under them.
	void TearDown() override
	{
		LoadingDisplay::deleteInstance();
		Options::deleteInstance();
		OvGUI::Fonts::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		ToolkitTest::TearDown();
	}

	// The move comes first so that the press finds the pointer in place. Press and release are
	// handled in separate frames, so one click also runs two updates, which matters when counting
	// frames for a deferred action.
	void clickAt(int x, int y)
	{
		Event(TEvent::kMouseMove, x, y);
		Event(TEvent::kMouseDown, x, y);
		Frame();
		Event(TEvent::kMouseUp, x, y);
		Frame();
	}

	// Frame() does not draw the windows, so a test calls this where it needs a drawn frame and can
	// tell updating from drawing.
	void draw()
	{
		TRenderer::GetInstance()->BeginDraw(false);
		TRenderer::GetInstance()->Begin2d();
		M()->draw();
		TRenderer::GetInstance()->End2d();
		TRenderer::GetInstance()->EndDraw(true);
	}

	bool belowGotAPress() const
	{
		// rfind with position 0 is a starts-with test. Only presses and releases count; a logged
		// mouse move does not.
		for (std::string const& line : mLog)
			if (line.rfind("below:press", 0) == 0 || line.rfind("below:release", 0) == 0)
				return true;
		return false;
	}

	tktest::LogWindow* below = nullptr;
	ConventionsDialog* dialog = nullptr;
};

TEST_F(ScreenConventionsTest, AnOpenDialogKeepsEveryPointFromTheWindowsBelow)
{
	struct Case {
		char const* state;
		bool alwaysActive;
		bool visible;
		bool moving;
		bool outsideTaken; // a point outside its rectangle
	};
	// A visible dialog takes outside points while it is active or standing still. Only one that is
	// both inactive and moving, on its way out, lets them through.
	Case const cases[] = {
		{"active", true, true, false, true},
		{"active while it slides in", true, true, true, true},
		{"shown but inactive", false, true, false, true},
		{"inactive and sliding away", false, true, true, false},
		{"hidden", false, false, false, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.state);
		dialog->setVisible(c.visible);
		dialog->setAlwaysActive(c.alwaysActive);
		if (c.moving)
			dialog->setTransition(screens::makeTransition(8, 9, 90, 0.3));
		EXPECT_EQ(dialog->contains(10, 10), c.outsideTaken);
		// The whole-number and floating-point overloads must agree.
		EXPECT_EQ(dialog->contains(10.0, 10.0), c.outsideTaken);
		// Removes the transition so that the next row does not start out moving.
		dialog->setTransition(nullptr);
	}

	// Clicks far from the dialog reach it, not the window below; once it is gone they do.
	dialog->setVisible(true);
	// The last row left the dialog hidden and inactive, so both states are set again before the
	// clicks.
	dialog->setAlwaysActive(true);
	Layout();
	clickAt(20, 20);
	EXPECT_FALSE(belowGotAPress());
	EXPECT_EQ(dialog->releases, 1);
	screens::closeDialog(dialog, below);
	// Closing is a transition and not immediate, so it gets frames to finish before visibility is
	// checked.
	for (int i = 0; i < 30; ++i)
		Frame();
	ASSERT_FALSE(dialog->isVisible());
	EXPECT_TRUE(below->isAlwaysActive()) << "the window returned to is active again";
	// Forgets what was logged so far, so that only the second click can satisfy the check.
	mLog.clear();
	clickAt(20, 20);
	EXPECT_TRUE(belowGotAPress());
}

TEST_F(ScreenConventionsTest, ADeferredActionRunsInTheUpdateAfterTheLoadingMessageWasDrawn)
{
	dialog->setAlwaysActive(true);
	// The release is followed by an update within clickAt, and the request must survive it because
	// nothing has been drawn yet.
	clickAt(400, 250);
	ASSERT_EQ(dialog->releases, 1);
	EXPECT_TRUE(dialog->action.isRequested());
	Frame();
	EXPECT_EQ(dialog->carriedOut, 0) << "not before the message was drawn";
	// Runs two more updates without a draw, so the first request is still waiting when this
	// release asks again.
	clickAt(400, 250);
	EXPECT_EQ(dialog->refused, 1) << "a second click while waiting is refused";
	draw();
	EXPECT_EQ(dialog->carriedOut, 0) << "not in the frame that draws the message";
	Frame();
	EXPECT_EQ(dialog->carriedOut, 1);
	EXPECT_FALSE(dialog->action.isRequested());
	// Another draw and update must not repeat the action, since carrying it out cleared the
	// request.
	draw();
	Frame();
	EXPECT_EQ(dialog->carriedOut, 1) << "once";
}

TEST_F(ScreenConventionsTest, DimmingUsesTheOverlayColourAtTheDialogsOpacity)
{
	// The overlay colour is static and shared by all tests, so it is saved here and put back
	// before the ASSERT lines, which could leave the test early.
	double const saved[3] = {OvGUI::Manager::defaultOverlayR, OvGUI::Manager::defaultOverlayG,
		OvGUI::Manager::defaultOverlayB};
	EXPECT_EQ(saved[0], OvGUI::Manager::defaultBackR) << "taken from the background colour";
	OvGUI::Manager::defaultOverlayR = 0.2;
	OvGUI::Manager::defaultOverlayG = 0.4;
	OvGUI::Manager::defaultOverlayB = 0.6;
	TRenderer::GetInstance()->BeginDraw(false);
	TRenderer::GetInstance()->Begin2d();
	mRecorder->Clear();
	// The one-argument call dims at 0.75 of the opacity: 0.75 x 0.5 x 255 is about 96. The second
	// call gives its own strength: 0.5 x 1.0 x 255 is about 128.
	screens::dimScreen(0.5);
	screens::dimScreen(1.0, 0.5);
	TRenderer::GetInstance()->End2d();
	TRenderer::GetInstance()->EndDraw(true);
	OvGUI::Manager::defaultOverlayR = saved[0];
	OvGUI::Manager::defaultOverlayG = saved[1];
	OvGUI::Manager::defaultOverlayB = saved[2];
	auto const drawn = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
	ASSERT_EQ(drawn.size(), 2u);
	int const alphas[2] = {96, 128}; // 0.75 x 0.5 and 0.5 x 1
	for (size_t i = 0; i < drawn.size(); ++i) {
		ASSERT_FALSE(drawn[i].mVertices.empty());
		// The colours are the overlay's 0.2, 0.4 and 0.6 times 255, so 51, 102 and 153; the
		// tolerance of 1 allows for rounding to bytes.
		TColor32 c = drawn[i].mVertices[0].mDiffuse;
		EXPECT_NEAR(c.Red(), 51, 1);
		EXPECT_NEAR(c.Green(), 102, 1);
		EXPECT_NEAR(c.Blue(), 153, 1);
		EXPECT_NEAR(c.Alpha(), alphas[i], 1);
		float right = 0, bottom = 0;
		for (auto const& v : drawn[i].mVertices) {
			right = std::max(right, v.mPos.x);
			bottom = std::max(bottom, v.mPos.y);
		}
		EXPECT_EQ(right, 800.0f);
		EXPECT_EQ(bottom, 600.0f);
	}
}

TEST_F(ScreenConventionsTest, ATransitionOfNoTimeLastsAFrameOfFiftyMilliseconds)
{
	// makeTransition returns a plain pointer. No window takes it over here, so the test has to own
	// it.
	std::unique_ptr<OvGUI::Transition> t(screens::makeTransition(10, 7, 90, 0));
	EXPECT_DOUBLE_EQ(t->getTotalTime(), 0.05);
	EXPECT_EQ(t->getType(), 10);
	EXPECT_EQ(t->getType2(), 7);
}

} // namespace
