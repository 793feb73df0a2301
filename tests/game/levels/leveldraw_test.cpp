// Debug drawing of the level structures through the recording renderer: the quadtree grid
// and node highlight, and the load-position marker. Each is compared with the same shapes
// drawn directly, so the tests pin which nodes are drawn, in which order and colour.
#include "testelement_testutil.h"

#include "game/levels/loadpositionelement.h"
#include "game/levels/quadtree.h"
#include "render/recordingrenderer.h"
#include "toolkit/core/recording_testutil.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using lvtest::TestElement;
using Rec = TRecordingRenderer;

namespace {

class LevelDrawTest : public ::testing::Test {
protected:
	void SetUp() override { rec = tktest::OpenRecording(); }
	void TearDown() override
	{
		tktest::CloseRecording();
		OvGUI::Shapes::deleteInstance();
	}

	// The drawn vertices with their colours, and forgets them.
	std::vector<std::vector<TTransformedLitVert>> take()
	{
		std::vector<std::vector<TTransformedLitVert>> out;
		for (Rec::TRecord const& r : rec->GetRecords(Rec::kDrawVertices))
			out.push_back(r.mVertices);
		rec->Clear();
		return out;
	}
	static bool Same(std::vector<std::vector<TTransformedLitVert>> const& a,
		std::vector<std::vector<TTransformedLitVert>> const& b)
	{
		if (a.size() != b.size())
			return false;
		for (size_t i = 0; i < a.size(); ++i) {
			if (a[i].size() != b[i].size())
				return false;
			for (size_t k = 0; k < a[i].size(); ++k)
				if (a[i][k].mPos.x != b[i][k].mPos.x || a[i][k].mPos.y != b[i][k].mPos.y
					|| !(a[i][k].mDiffuse == b[i][k].mDiffuse))
					return false;
		}
		return true;
	}

	Rec* rec = nullptr;
	OvGUI::Window window;
};

TEST_F(LevelDrawTest, GridOutlinesTheNodesWhoseLooseBoxMeetsTheRectangleInRedAtThirtyPercent)
{
	std::unique_ptr<Quadtree> tree(lvtest::NewTree(&window));
	tree->addElement(new TestElement(1, -140, -40, 160, 60)); // 512@(0,0)
	tree->addElement(TestElement::square(2, 100, 100, 5));    // 256@(0,0) below it
	tree->addElement(TestElement::square(3, 20000, 20000, 5));
	// The rectangle meets the loose boxes of the path down to (0, 0), and on element 3's branch
	// only that of the 16384 node at (16384, 16384), whose loose box starts at 0.
	tree->drawGrid(-10, -10, 10, 10);
	auto grid = take();

	std::vector<std::array<int, 3>> expected; // corner x, corner y, side
	expected.push_back({-32768, -32768, 65536});
	for (int side = 32768; side >= 256; side /= 2)
		expected.push_back({0, 0, side});
	expected.push_back({16384, 16384, 16384});
	for (auto [x, y, side] : expected)
		OvGUI::Shapes::instance()->drawRectEdge(window.spriteToScreenX(x),
			window.spriteToScreenY(y), window.spriteToScreenX(x + side),
			window.spriteToScreenY(y + side), 1.0, 0.0, 0.0, 0.3);
	EXPECT_TRUE(Same(grid, take()));

	tree->getChild(3)->drawHighlight(0.0f, 1.0f, 0.0f, 0.5f);
	auto highlight = take();
	OvGUI::Shapes::instance()->drawFillRect(window.spriteToScreenX(0), window.spriteToScreenY(0),
		window.spriteToScreenX(32768), window.spriteToScreenY(32768), 0.0, 1.0, 0.0, 0.5);
	EXPECT_TRUE(Same(highlight, take()));
}

TEST_F(LevelDrawTest, LoadPositionIsAMagentaDiscWithABlackRim)
{
	LoadPositionElement lp;
	lp.setPos(OvGUI::Vector2d(30.7, -12.2));
	lp.draw(&window);
	auto marker = take();
	ASSERT_FALSE(marker.empty());
	int cx = window.spriteToScreenX(30.7);
	int cy = window.spriteToScreenY(-12.2);
	OvGUI::Shapes::instance()->drawFillCircle(cx, cy, 7, 1.0, 0.2, 1.0, 1.0);
	OvGUI::Shapes::instance()->drawCircleEdge(cx, cy, 7, 0.0, 0.0, 0.0, 1.0);
	EXPECT_TRUE(Same(marker, take()));
}

} // namespace
