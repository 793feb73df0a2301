/*
 * Checks how windows place themselves, form a tree, find the window under a point, draw, pass on
 * opacity and animate. The tests mostly build small trees by hand, without the manager's modal
 * stack, and give parents their size before a child's style is applied. A child made with new
 * belongs to its parent once adopted; after OrphanChild the test has to delete it or hand it on.
 * Order of calls is read from the shared CallLog, drawing state from the recording renderer, and
 * time moves only when mTimeSource is advanced.
 */
#include "window/screen.h"
#include "window/windowanim.h"
#include "window/windowspider.h"

#include "qmlib/window/window_testutil.h"

namespace {

class WindowTest : public WindowTestBase {};

// A window whose low flag byte the test can set directly.
class TFlagWindow : public TWindow {
public:
	// SetFlags cannot touch the low byte, so the test writes the field itself to give that byte a
	// known value.
	void SetRawFlags(uint32_t flags) { mFlags = flags; }
};

class TRefusingWindow : public TWindow {
public:
	// The answer counts only when AdoptChild is called with notify set; otherwise this is not
	// called.
	bool OnNewParent() override { return false; }
};

// One row of the horizontal placement table: the style's numbers and the left edge and width
// expected in a parent 800 wide.
struct TPlacementCase {
	char const* what;
	// A key left out differs from a key set to 0: x = -20 counts from the far edge without align,
	// but is taken literally with align 0.
	std::map<std::string, double> numbers;
	bool withParent;
	int32_t left;
	int32_t width;
};

// ---- placement from a style ----

TEST_F(WindowTest, StylePlacementResolvesEncodedPositionsAndSizes)
{
	// Positions and sizes can carry an offset on top of these encoded values, so kCenter + 10
	// means ten pixels right of centre.
	constexpr double kCenter = TWindow::kCenter;
	constexpr double kMax = TWindow::kMax;
	// Centring 200 in 800 gives (800 - 200) / 2 = 300. As a width kMax reaches from x to the far
	// edge, 800 - 10 = 790; as a position kMax - 10 is 790 itself, and align 2 then ends a width
	// of 100 there, at left 690. Relative width around a centre moved by 10 is twice the 390 left
	// on the shorter side, 780, so the window runs from 20 to 800.
	std::vector<TPlacementCase> const cases = {
		{"plain pixels", {{"x", 10}, {"w", 100}}, true, 10, 100},
		{"centred", {{"x", kCenter}, {"w", 200}}, true, 300, 200},
		{"centred with an offset", {{"x", kCenter + 10}, {"w", 200}}, true, 310, 200},
		{"full extent", {{"x", 10}, {"w", kMax}}, true, 10, 790},
		{"extent less 20", {{"x", 10}, {"w", kMax - 20}}, true, 10, 770},
		{"negative from the far edge", {{"x", -20}, {"w", 100}}, true, 780, 100},
		{"negative with alignment 0", {{"x", -20}, {"w", 100}, {"align", 0}}, true, -20, 100},
		{"negative size ends at x", {{"x", 100}, {"w", -50}}, true, 50, 50},
		{"align 1 centres on x", {{"x", 400}, {"w", 100}, {"align", 1}}, true, 350, 100},
		{"align 2 ends at x", {{"x", 400}, {"w", 100}, {"align", 2}}, true, 300, 100},
		{"kMax - d from the far edge", {{"x", kMax - 10}, {"w", 100}}, true, 790, 100},
		{"kMax - d right-aligned", {{"x", kMax - 10}, {"w", 100}, {"align", 2}}, true, 690, 100},
		{"centred relative size", {{"x", kCenter}, {"w", kMax}}, true, 0, 800},
		{"centred relative size, offset", {{"x", kCenter + 10}, {"w", kMax}}, true, 20, 780},
		{"no parent keeps the raw position", {{"x", -20}, {"w", 100}}, false, -20, 100},
	};
	for (TPlacementCase const& c : cases) {
		SCOPED_TRACE(c.what);
		TWindow parent;
		// The size must be set before Init, because relative values are worked out from the
		// parent's size at that moment.
		parent.SetWindowSize(800, 600);
		auto* child = new TWindow;
		if (c.withParent)
			parent.AdoptChild(child, false);
		TMapStyle style;
		style.mNumbers = c.numbers;
		child->Init(style);
		EXPECT_EQ(child->GetRect().left, c.left);
		EXPECT_EQ(child->GetWindowWidth(), c.width);
		// Without a parent nobody else owns the window.
		if (!c.withParent)
			delete child;
	}
}

// The two axes do not disturb each other: x = 10 stays the left edge while 4 moves the top to 300
// - 100 / 2 = 250. With 8 the top is 300 - 100 = 200.
TEST_F(WindowTest, VerticalAxisUsesItsOwnAlignmentBits)
{
	TWindow parent;
	parent.SetWindowSize(800, 600);
	auto* child = new TWindow;
	parent.AdoptChild(child, false);
	// 4 centres vertically; 8 would put the bottom edge at y.
	TMapStyle style{{"x", 10}, {"y", 300}, {"w", 50}, {"h", 100}, {"align", 4}};
	child->Init(style);
	EXPECT_EQ(child->GetRect(), TRect(10, 250, 60, 350));
	auto* other = new TWindow;
	parent.AdoptChild(other, false);
	TMapStyle bottom{{"y", 300}, {"w", 50}, {"h", 100}, {"align", 8}};
	other->Init(bottom);
	EXPECT_EQ(other->GetRect().top, 200);
}

TEST_F(WindowTest, CentredWindowWithoutSizeIsPlacedOnceFitGivesItOne)
{
	TWindow parent;
	parent.SetWindowSize(800, 600);
	auto* box = new TWindow;
	parent.AdoptChild(box, false);
	// The style has no width or height, so the centre cannot be resolved yet; fit promises a size
	// later.
	TMapStyle style{{"x", TWindow::kCenter}, {"y", 20}};
	style.mBools["fit"] = true;
	style.mStrings["name"] = "box";
	// Even the plain y = 20 is held back: placement is applied as a whole or not at all.
	box->Init(style);
	EXPECT_EQ(box->GetName(), str("box"));
	EXPECT_EQ(box->GetRect(), TRect()) << "no size yet: nothing changes";

	auto* inner = new TWindow;
	inner->SetWindowPos(0, 0);
	inner->SetWindowSize(200, 50);
	box->AdoptChild(inner, false);
	// This must follow the adoption of the children and get the same style again. Fit takes the
	// inner 200 x 50, and only then does centring give (800 - 200) / 2 = 300.
	box->PostChildrenInit(style);
	EXPECT_EQ(box->GetRect(), TRect(300, 20, 500, 70));
}

TEST_F(WindowTest, ValuesSetBeforeTheStyleWin)
{
	TWindow parent;
	parent.SetWindowSize(800, 600);
	auto* w = new TWindow;
	parent.AdoptChild(w, false);
	// Position and size given in code before Init outrank the style, here 5 + 30 = 35 and 7 + 40 =
	// 47 for the far corner.
	w->SetWindowPos(5, 7);
	w->SetWindowSize(30, 40);
	TMapStyle style{{"x", 100}, {"y", 100}, {"w", 10}, {"h", 10}};
	w->Init(style);
	EXPECT_EQ(w->GetRect(), TRect(5, 7, 35, 47));
}

TEST_F(WindowTest, RelativeValuesAgainstAParentWithoutSizeChangeNothing)
{
	TWindow parent;
	auto* w = new TWindow;
	parent.AdoptChild(w, false);
	// The relative width cannot be resolved against a parent of width 0, and that also keeps the
	// plain x = 10 from being applied.
	TMapStyle style{{"x", 10}, {"w", TWindow::kMax}};
	w->Init(style);
	EXPECT_EQ(w->GetRect(), TRect());
}

TEST_F(WindowTest, FitToChildrenGrowsButNeverShrinks)
{
	TWindow w;
	w.SetWindowSize(100, 100);
	auto* child = new TWindow;
	child->SetWindowPos(50, 10);
	child->SetWindowSize(100, 70); // ends at 150, 80
	w.AdoptChild(child, false);
	// The width grows to the child's far edge at 150; the height stays 100 although the child ends
	// at 80.
	w.FitToChildren();
	EXPECT_EQ(w.GetWindowWidth(), 150);
	EXPECT_EQ(w.GetWindowHeight(), 100);
}

// ---- identity, ids and flags ----

TEST_F(WindowTest, IdsCountUpAndFormatAsEightBlankPaddedHexDigits)
{
	TWindow a;
	TWindow b;
	// Ids come from one running count, so this holds only while no other window is created between
	// a and b.
	EXPECT_EQ(b.GetId(), a.GetId() + 1);
	// 26 is 1a in hexadecimal, two digits after six blanks; a full 32-bit value leaves no room for
	// padding.
	EXPECT_EQ(TWindow::FormatId(26), str("      1a"));
	EXPECT_EQ(TWindow::FormatId(0xdeadbeef), str("deadbeef"));
	EXPECT_EQ(a.GetIdText(), TWindow::FormatId(a.GetId()));
}

TEST_F(WindowTest, SetFlagsChangesOnlyTheSecondByte)
{
	TFlagWindow w;
	w.SetRawFlags(3);
	// Bit 0x10000 is dropped, FF00 is taken and the low 3 survives, giving FF03.
	w.SetFlags(0x1FF00);
	EXPECT_EQ(w.GetFlags(), 0xFF03u);
	// 0x12 lies wholly in the protected byte, so the call merely clears the second byte.
	w.SetFlags(0x12);
	EXPECT_EQ(w.GetFlags(), 0x03u);
	EXPECT_EQ(TWindow().GetFlags(), TWindow::kVisibleFlag);
}

TEST_F(WindowTest, ClassIdentityAndCreationById)
{
	// The caller owns the created window.
	std::unique_ptr<TWindow> made(TWindow::CreateFromId(TWindow::ClassId()));
	ASSERT_NE(made, nullptr);
	EXPECT_STREQ(made->GetTypeName(), "TWindow");
	// TWindow does not create its derived classes by id; those ids give null, as a null id does.
	EXPECT_EQ(TWindow::CreateFromId(TModalWindow::ClassId()), nullptr);
	EXPECT_EQ(TWindow::CreateFromId(TScreen::ClassId()), nullptr);
	EXPECT_EQ(TWindow::CreateFromId(nullptr), nullptr);

	TScreen screen;
	EXPECT_STREQ(screen.GetTypeName(), "TScreen");
	EXPECT_TRUE(screen.IsKindOf(TScreen::ClassId()));
	// The kind test climbs from TScreen through TModalWindow to TWindow, but never down: a plain
	// modal window is no TScreen.
	EXPECT_TRUE(screen.IsKindOf(TModalWindow::ClassId()));
	EXPECT_TRUE(screen.IsKindOf(TWindow::ClassId()));
	EXPECT_FALSE(made->IsKindOf(TModalWindow::ClassId()));
	TModalWindow modal;
	EXPECT_STREQ(modal.GetTypeName(), "TModalWindow");
	EXPECT_FALSE(modal.IsKindOf(TScreen::ClassId()));
	EXPECT_EQ(modal.GetFlags(), TWindow::kVisibleFlag | TWindow::kModalFlag | TWindow::kTakesFocusFlag);
	EXPECT_EQ(screen.GetName(), str("_screen_"));
	EXPECT_TRUE(screen.HasFlag(TWindow::kOpaqueFlag | TWindow::kClassFlag4));
	// Looking a class up by name yields the same id that ClassId returns, so the two can be
	// compared directly.
	EXPECT_EQ(FindClass("TWindow"), TWindow::ClassId());
}

// ---- tree and hit testing ----

TEST_F(WindowTest, LaterChildLiesOnTopForDrawingAndHitTesting)
{
	TLogWindow root("root", TRect(0, 0, 200, 200));
	auto* a = new TLogWindow("A", TRect(10, 10, 110, 110));
	auto* b = new TLogWindow("B", TRect(50, 50, 150, 150));
	root.AdoptChild(a, false);
	root.AdoptChild(b, false);
	// Adoption puts the new child at the front of the list. Hit testing reads from the front,
	// drawing from the back, so the last one adopted is on top in both.
	EXPECT_EQ(root.GetChildren().front(), b);
	EXPECT_EQ(root.ChildWindowFromPoint(TPoint(60, 60), -1), b);
	EXPECT_EQ(root.ChildWindowFromPoint(TPoint(20, 20), -1), a);
	// Depth 0 looks at no children and gives null, while a full search that misses every child
	// answers with the root itself.
	EXPECT_EQ(root.ChildWindowFromPoint(TPoint(60, 60), 0), nullptr);
	// Right and bottom edges lie outside.
	EXPECT_EQ(root.ChildWindowFromPoint(TPoint(150, 60), -1), &root);
	EXPECT_EQ(root.ChildWindowFromPoint(TPoint(60, 150), -1), &root);

	EXPECT_TRUE(root.DoDraw());
	// PostDraw of a window comes after all its children are done, so root closes the list.
	EXPECT_EQ(CallLog(), (std::vector<std::string>{"root:Draw", "A:Draw", "A:PostDraw", "B:Draw",
	                                              "B:PostDraw", "root:PostDraw"}));
}

TEST_F(WindowTest, HiddenWindowsAreNeitherDrawnNorHit)
{
	TLogModal modal("modal", TRect(0, 0, 200, 200));
	auto* panel = new TLogWindow("panel", TRect(0, 0, 100, 100));
	auto* button = new TLogWindow("button", TRect(10, 10, 50, 50));
	modal.AdoptChild(panel, false);
	panel->AdoptChild(button, false);
	EXPECT_EQ(modal.ChildWindowFromPoint(TPoint(20, 20), -1), button);

	// Clearing the visible flag of the panel takes the button with it, although the button's own
	// flag is still set.
	panel->SetFlags(0);
	EXPECT_EQ(modal.ChildWindowFromPoint(TPoint(20, 20), -1), &modal);
	// False means hidden; a visible window that lies outside the clip returns true instead.
	EXPECT_FALSE(panel->DoDraw());
	modal.DoDraw();
	EXPECT_EQ(CallLog(), (std::vector<std::string>{"modal:Draw", "modal:PostDraw"}));
	panel->SetFlags(TWindow::kVisibleFlag);

	// A window whose nearest modal ancestor is hidden is not hit either.
	TWindow root;
	root.SetWindowSize(300, 300);
	auto* inner = new TLogModal("inner", TRect(0, 0, 100, 100));
	auto* leaf = new TLogWindow("leaf", TRect(0, 0, 50, 50));
	root.AdoptChild(inner, false);
	inner->AdoptChild(leaf, false);
	// The second argument is where in the child list the search starts; begin() covers all
	// children.
	EXPECT_EQ(inner->NextChildWindowFromPoint(TPoint(5, 5), inner->GetChildren().begin()), leaf);
	inner->SetFlags(0);
	// With its modal window hidden the leaf is passed over and the answer falls back to the window
	// that was asked.
	EXPECT_EQ(inner->NextChildWindowFromPoint(TPoint(5, 5), inner->GetChildren().begin()), inner);
	EXPECT_EQ(root.ChildWindowFromPoint(TPoint(5, 5), -1), &root);
}

TEST_F(WindowTest, AdoptionRefusedByTheChildLeavesItWithoutParent)
{
	TWindow parent;
	TRefusingWindow child;
	EXPECT_FALSE(parent.AdoptChild(&child, true));
	EXPECT_EQ(child.GetParent(), nullptr);
	EXPECT_TRUE(parent.GetChildren().empty());
	EXPECT_TRUE(parent.AdoptChild(&child, false)) << "without notify nobody is asked";
	// The child lives on the stack, so it has to leave the parent before either goes out of scope.
	parent.OrphanChild(&child);
	EXPECT_EQ(child.GetParent(), nullptr);
	EXPECT_TRUE(parent.GetChildren().empty());
}

TEST_F(WindowTest, GetChildWindowSearchesPreorderFrontToBack)
{
	TWindow root;
	root.SetName("x");
	auto* first = new TWindow;
	auto* second = new TWindow;
	auto* deep = new TWindow;
	first->SetName("a");
	second->SetName("b");
	deep->SetName("b");
	root.AdoptChild(first, false);  // back
	root.AdoptChild(second, false); // front
	first->AdoptChild(deep, false);
	EXPECT_EQ(root.GetChildWindow("x"), &root);
	// Two windows are called b. The front child is visited before the back child and its
	// descendants, so second wins over deep.
	EXPECT_EQ(root.GetChildWindow("b"), second);
	EXPECT_EQ(first->GetChildWindow("b"), deep);
	// Depth 0 compares only the window itself and does not descend.
	EXPECT_EQ(root.GetChildWindow("b", 0), nullptr);
	EXPECT_EQ(root.GetChildWindow("nothing"), nullptr);
	TRect rect;
	deep->SetWindowPos(3, 4);
	first->SetWindowPos(10, 20);
	// Offsets add up along the parents: 10 + 3 and 20 + 4. The window has no size, so both corners
	// coincide.
	deep->GetWindowRect(&rect);
	EXPECT_EQ(rect, TRect(13, 24, 13, 24));
	TPoint p(15, 30);
	// The way back subtracts the same sum: 15 - 13 = 2 and 30 - 24 = 6.
	deep->ScreenToClient(&p);
	EXPECT_EQ(p, TPoint(2, 6));
}

TEST_F(WindowTest, ForEachChildLetsTheVisitorOrphanWhatItIsGiven)
{
	// Removes each window from the list while ForEachChild is walking it, so the walk must not
	// depend on the current entry staying in place.
	class TOrphaning : public TWindowSpider {
	public:
		bool Process(TWindow* w) override
		{
			mSeen.push_back(Name(w));
			w->GetParent()->OrphanChild(w);
			// The orphan has no parent to delete it any more, so the spider takes ownership.
			mOrphans.emplace_back(w);
			// Turns false on the visit that reaches the limit: with mLimit at 1 the very first
			// answer ends the walk.
			return mSeen.size() < mLimit;
		}
		std::vector<std::string> mSeen;
		std::vector<std::unique_ptr<TWindow>> mOrphans;
		size_t mLimit = 10;
	};
	for (bool backwards : {false, true}) {
		TWindow root;
		for (char const* name : {"a", "b", "c"}) {
			auto* w = new TWindow;
			w->SetName(name);
			root.AdoptChild(w, false); // front: c, b, a
		}
		TOrphaning spider;
		root.ForEachChild(&spider, backwards);
		// Forwards means front to back, so the window adopted last comes first.
		EXPECT_EQ(spider.mSeen, backwards ? (std::vector<std::string>{"a", "b", "c"})
		                                  : (std::vector<std::string>{"c", "b", "a"}));
		EXPECT_TRUE(root.GetChildren().empty());

		auto* w = new TWindow;
		root.AdoptChild(w, false);
		root.AdoptChild(new TWindow, false);
		TOrphaning stopper;
		stopper.mLimit = 1;
		root.ForEachChild(&stopper, backwards);
		EXPECT_EQ(stopper.mSeen.size(), 1u) << "a false answer ends the walk";
		// Only the visited window was orphaned; the other still belongs to root.
		EXPECT_EQ(root.GetChildren().size(), 1u);
	}
}

TEST_F(WindowTest, EventsWithAnEmptyStackOnlyDeleteScheduledWindows)
{
	auto* w = new TLogWindow("w");
	// This only schedules w. The mouse event below then deletes it, even though no modal window is
	// there to receive the event.
	mManager->SafeDestroyWindow(w);
	mManager->PostWindowMessage(new TMessage(TMessage::kGeneric, "kept"));
	Event(TEvent::kMouseDown, 5, 5);
	EXPECT_EQ(mManager->GetDestroyCount(), 0u);
	EXPECT_EQ(mManager->GetQueuedMessageCount(), 1u) << "nothing is dispatched";
	// Idle would normally draw; with an empty stack no frame is started.
	Event(TEvent::kIdle);
	EXPECT_EQ(mRecorder->GetFrameCount(), 0u);
	EXPECT_EQ(mManager->GetTopModalWindow(), nullptr);
}

// ---- drawing ----

TEST_F(WindowTest, DoDrawPushesViewportAndClipAndLeavesModalChildrenToTheStack)
{
	TLogWindow root("root", TRect(0, 0, 800, 600));
	// Reaches 100 pixels past an 800 x 600 display on both axes, so viewport and clip must come
	// out different.
	auto* panel = new TLogWindow("panel", TRect(700, 500, 900, 700));
	// DoDraw skips a modal child, hence no dialog entry in the log.
	auto* dialog = new TLogModal("dialog", TRect(0, 0, 100, 100));
	root.AdoptChild(panel, false);
	root.AdoptChild(dialog, false);
	EXPECT_TRUE(root.DoDraw());
	EXPECT_EQ(CallLog(), (std::vector<std::string>{"root:Draw", "panel:Draw", "panel:PostDraw",
	                                              "root:PostDraw"}));

	auto pushes = mRecorder->GetRecords(TRecordingRenderer::kPushViewport);
	ASSERT_EQ(pushes.size(), 2u);
	// The viewport keeps the full rectangle, so the panel's own coordinates stay unchanged; only
	// the clip is cut to the display.
	EXPECT_EQ(pushes[1].mRect, TRect(700, 500, 900, 700));
	auto clips = mRecorder->GetRecords(TRecordingRenderer::kClipRect);
	// root push, panel push (cut to the display), then the two pops.
	ASSERT_EQ(clips.size(), 4u);
	EXPECT_EQ(clips[1].mURect, TURect(700, 500, 800, 600));
	EXPECT_EQ(clips[2].mURect, TURect(0, 0, 800, 600));
	EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kPopViewport), 2u);
	// One level remains because it was there before root was drawn; every push made by the drawing
	// has been popped.
	EXPECT_EQ(TRenderer::GetInstance()->GetClipDepth(), 1u);
	EXPECT_EQ(mRecorder->GetViewportDepth(), 1u);

	// Entirely outside the clip: true, without drawing.
	CallLog().clear();
	// Its left edge at 900 lies beyond the 800 wide clip.
	panel->SetWindowPos(900, 0);
	EXPECT_TRUE(panel->DoDraw());
	EXPECT_TRUE(CallLog().empty());
}

// ---- opaque children ----

TEST_F(WindowTest, OpaqueFullSizeChildMakesItsModalWindowOpaque)
{
	TModalWindow dialog;
	dialog.SetWindowSize(300, 200);
	auto* image = new TWindow;
	dialog.AdoptChild(image, false);
	// Now the size matches, but without the opaque flag on the child the dialog stays as it is.
	image->SetWindowSize(300, 200);
	EXPECT_FALSE(dialog.HasFlag(TWindow::kOpaqueFlag));
	// The dialog's flag is brought up to date at once by SetFlags, SetWindowSize and OrphanChild
	// on the child; nothing has to be called on the dialog.
	image->SetFlags(image->GetFlags() | TWindow::kOpaqueFlag);
	EXPECT_TRUE(dialog.HasFlag(TWindow::kOpaqueFlag));

	// Hiding does not count; only the opaque flag and the size do.
	image->SetFlags(TWindow::kOpaqueFlag);
	EXPECT_TRUE(dialog.HasFlag(TWindow::kOpaqueFlag));
	// 100 x 100 no longer covers the 300 x 200 dialog, so the flag goes away again.
	image->SetWindowSize(100, 100);
	EXPECT_FALSE(dialog.HasFlag(TWindow::kOpaqueFlag));

	image->SetWindowSize(300, 200);
	image->SetFlags(TWindow::kOpaqueFlag | TWindow::kVisibleFlag);
	EXPECT_TRUE(dialog.HasFlag(TWindow::kOpaqueFlag));
	dialog.OrphanChild(image);
	EXPECT_FALSE(dialog.HasFlag(TWindow::kOpaqueFlag));
	delete image;
}

// ---- animation ----

TEST_F(WindowTest, AnimationRunsOnItsModalWindowsClockUntilTheWindowSaysStop)
{
	TLogModal dialog("dialog", TRect(0, 0, 100, 100));
	auto* w = new TLogWindow("w", TRect(0, 0, 10, 10));
	dialog.AdoptChild(w, false);
	// The window asks for a stop at its second animation step.
	w->mAnimations = 2;
	w->StartWindowAnimation(10, true, true, false);
	ASSERT_NE(w->GetWindowAnim(), nullptr);
	// The task is kept in the list of the nearest modal window, so that window's clock drives it.
	EXPECT_EQ(dialog.GetTaskList()->GetTaskCount(), 1u);

	// The dialog's clock is paused until it is pushed: nothing runs.
	mTimeSource.AdvanceMs(50);
	// The 50 ms passed while the clock stood still and are not made up for later.
	dialog.DoModalProcess(TTask::kUpdateContext);
	EXPECT_TRUE(CallLog().empty());

	dialog.OnNewParent(); // starts the clock
	// Ten milliseconds are exactly one period, so one step runs.
	mTimeSource.AdvanceMs(10);
	dialog.DoModalProcess(TTask::kUpdateContext);
	EXPECT_EQ(CallLog(), (std::vector<std::string>{"w:animate"}));
	mTimeSource.AdvanceMs(10);
	dialog.DoModalProcess(TTask::kUpdateContext);
	EXPECT_EQ(CallLog().size(), 2u);
	EXPECT_EQ(dialog.GetTaskList()->GetTaskCount(), 0u) << "the window said stop";
	// After the task has ended, GetWindowAnim makes another one, which is why the stop below is
	// needed.
	EXPECT_EQ(w->GetWindowAnim() != nullptr, true) << "a new task on demand";
	w->StopWindowAnimation();
}

TEST_F(WindowTest, AnimationOutlivesItsWindowSafely)
{
	TModalWindow dialog;
	// Without a running clock the task would never fall due, and the check below would prove
	// nothing.
	dialog.OnNewParent();
	auto* w = new TLogWindow("w");
	dialog.AdoptChild(w, false);
	w->StartWindowAnimation(5, true, true, false);
	// The window goes while its task is still in the dialog's list; when it falls due, the task
	// must notice this, call nothing and leave the list.
	dialog.OrphanChild(w);
	delete w;
	mTimeSource.AdvanceMs(10);
	dialog.DoModalProcess(TTask::kUpdateContext);
	EXPECT_TRUE(CallLog().empty());
	EXPECT_EQ(dialog.GetTaskList()->GetTaskCount(), 0u);

	TWindow loose;
	EXPECT_EQ(loose.GetWindowAnim(), nullptr) << "no modal window to run it";
	// With no modal window above it there is no task list to join, so the start has no effect.
	loose.StartWindowAnimation(5, false, true, false);
}

} // namespace
