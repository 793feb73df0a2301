// Layered windows: which children join which layer, and what selecting a layer shows.
#include "qmlib/window/window_testutil.h"

#include "widgets/layeredwindow.h"
#include "window/screen.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class LayeredWindowTest : public WindowTestBase {
protected:
	void SetUp() override
	{
		WindowTestBase::SetUp();
		auto* screen = new TScreen;
		screen->SetWindowSize(800, 600);
		mManager->SetScreen(screen);
		mModal = new TModalWindow;
		mModal->SetWindowSize(800, 600);
		mManager->PushModal(mModal);
		mLayered = new TLayeredWindow(3);
		mModal->AdoptChild(mLayered, true);
	}

	// Adopts a new child named name while the current layer is layer.
	TWindow* Add(char const* name, int32_t layer)
	{
		// Selecting a layer hides and shows children; the adoption itself must not.
		mLayered->SetCurrentLayer(layer);
		auto* child = new TWindow;
		child->SetName(name);
		EXPECT_TRUE(mLayered->AdoptChild(child, true));
		return child;
	}

	// The names of the visible direct children, in adoption order.
	std::string Shown() const
	{
		std::string out;
		for (auto it = mLayered->GetChildren().rbegin(); it != mLayered->GetChildren().rend(); ++it)
			if ((*it)->HasFlag(TWindow::kVisibleFlag))
				out += (*it)->GetName().c_str();
		return out;
	}

	TModalWindow* mModal = nullptr;
	TLayeredWindow* mLayered = nullptr;
};

TEST_F(LayeredWindowTest, SelectingALayerShowsOnlyItsChildrenAndAllLayersChildren)
{
	EXPECT_EQ(mLayered->GetLayerCount(), 3u);
	EXPECT_EQ(mLayered->GetCurrentLayer(), 0);
	Add("a", 0);
	Add("b", 1);
	Add("c", 2);
	Add("*", TLayeredWindow::kAllLayers);
	ASSERT_EQ(mLayered->GetLayer(1).size(), 2u);

	struct Case {
		int32_t layer;
		char const* shown;
	};
	// -1 shows layer 0's children; a layer outside the array shows nothing.
	for (Case const& c : {Case{0, "a*"}, Case{1, "b*"}, Case{2, "c*"}, Case{-1, "a*"}, Case{7, ""},
	                      Case{-5, ""}, Case{1, "b*"}}) {
		mLayered->SetCurrentLayer(c.layer);
		EXPECT_EQ(Shown(), c.shown) << "layer " << c.layer;
		EXPECT_EQ(mLayered->GetCurrentLayer(), c.layer);
	}
}

TEST_F(LayeredWindowTest, ReselectingTheCurrentLayerTouchesNoFlagAndInvalidatesNothing)
{
	TWindow* a = Add("a", 0);
	TWindow* b = Add("b", 1);
	mLayered->SetCurrentLayer(0);
	// Another piece of code shows a child of a hidden layer.
	b->SetFlags(b->GetFlags() | TWindow::kVisibleFlag);
	a->SetFlags(a->GetFlags() & ~TWindow::kVisibleFlag);
	mTimeSource.SetMicroseconds(5000000);
	mManager->DrawStack();
	ASSERT_FALSE(mManager->IsInvalid());

	mLayered->SetCurrentLayer(0);
	EXPECT_EQ(Shown(), "b");
	EXPECT_FALSE(mManager->IsInvalid());

	mLayered->SetCurrentLayer(1);
	EXPECT_EQ(Shown(), "b");
	EXPECT_TRUE(mManager->IsInvalid());
	mLayered->SetCurrentLayer(0);
	EXPECT_EQ(Shown(), "a");
}

TEST_F(LayeredWindowTest, AdoptionJoinsTheCurrentLayerOnlyAndOrphaningLeavesEveryLayer)
{
	TWindow* all = Add("*", TLayeredWindow::kAllLayers);
	TWindow* one = Add("1", 1);
	// Adopted again: still listed once.
	mLayered->AdoptChild(one, true);
	EXPECT_EQ(mLayered->GetLayer(1), (std::vector<TWindow*>{all, one}));
	EXPECT_EQ(mLayered->GetLayer(0), (std::vector<TWindow*>{all}));

	// Adoptions under a layer outside the array are kept by the window tree, in no layer.
	TWindow* stray = Add("x", 9);
	EXPECT_EQ(stray->GetParent(), mLayered);
	for (int32_t layer = 0; layer < 3; ++layer)
		EXPECT_EQ(std::count(mLayered->GetLayer(layer).begin(), mLayered->GetLayer(layer).end(), stray), 0);

	mLayered->OrphanChild(all);
	for (int32_t layer = 0; layer < 3; ++layer)
		EXPECT_EQ(std::count(mLayered->GetLayer(layer).begin(), mLayered->GetLayer(layer).end(), all), 0);
	EXPECT_EQ(all->GetParent(), nullptr);
	delete all;
	// A destroyed child is gone from the lists before any later layer change reaches it.
	mLayered->SetCurrentLayer(1);
	EXPECT_EQ(Shown(), "1");
}

TEST_F(LayeredWindowTest, ARefusedChildJoinsNoLayer)
{
	class TRefusing : public TWindow {
	public:
		bool OnNewParent() override { return false; }
	};
	auto* child = new TRefusing;
	EXPECT_FALSE(mLayered->AdoptChild(child, true));
	EXPECT_TRUE(mLayered->GetLayer(0).empty());
	delete child;
}

} // namespace
