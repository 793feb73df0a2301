// The OpenGL back end's pure rules, without a context: enumeration values, how viewports and
// clipping rectangles become OpenGL boxes, options, colour arrays.
#include "render/renderer.h"
#include "gl/gldisplayhandler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TBox = TGLDisplayHandler::TGLBox;

// Pins each enumerator to a literal number, so inserting or reordering one fails here even though
// code using the names would still compile. Zero is a real blend mode and target mode, but none of
// the primitive or cull values listed.
TEST(RendererEnumsTest, ValuesAreFixed)
{
	EXPECT_EQ(TRenderer::kPointList, 1);
	EXPECT_EQ(TRenderer::kLineList, 2);
	EXPECT_EQ(TRenderer::kLineStrip, 3);
	EXPECT_EQ(TRenderer::kTriangleList, 4);
	EXPECT_EQ(TRenderer::kTriangleStrip, 5);
	EXPECT_EQ(TRenderer::kTriangleFan, 6);
	EXPECT_EQ(TRenderer::kBlendNormal, 0);
	EXPECT_EQ(TRenderer::kBlendOpaque, 1);
	EXPECT_EQ(TRenderer::kBlendAdditive, 2);
	EXPECT_EQ(TRenderer::kBlendSubtractive, 3);
	EXPECT_EQ(TRenderer::kBlendMultiply, 4);
	EXPECT_EQ(TRenderer::kCullNone, 1);
	EXPECT_EQ(TRenderer::kCullClockwise, 2);
	EXPECT_EQ(TRenderer::kCullCounterClockwise, 3);
	EXPECT_EQ(TRenderer::kTargetReplaceOpaque, 0);
	EXPECT_EQ(TRenderer::kTargetReplace, 1);
	EXPECT_EQ(TRenderer::kTargetModifyOpaque, 2);
	EXPECT_EQ(TRenderer::kTargetModify, 3);
	EXPECT_EQ(TRenderer::kTargetAlphaOnly, 4);
}

// For the screen, the OpenGL row is the display height minus the clamped bottom edge: the top
// strip ends at 100, so its box starts at 600 - 100 = 500. Clamping comes before the size is
// taken, so -10 to 90 gives a width of 90, not 100.
TEST(GLDisplayHandlerMappingTest, ViewportsAreClampedAndMirroredToOpenGLRows)
{
	struct Case {
		char const* what;
		int32_t left, top, right, bottom;
		// Zero means drawing to the screen. With a target height the rows are offset but not
		// mirrored: the inner target row gives 600 - 64 + 4 = 540, counting from its top edge.
		int32_t targetHeight;
		bool applied;
		TBox box;
	};
	// Display 800 x 600.
	Case const cases[] = {
		{"whole display", 0, 0, 800, 600, 0, true, {0, 0, 800, 600}},
		{"top strip", 0, 0, 800, 100, 0, true, {0, 500, 800, 100}},
		{"inner box", 100, 50, 300, 250, 0, true, {100, 350, 200, 200}},
		{"negative left and top are clamped", -10, -20, 90, 80, 0, true, {0, 520, 90, 80}},
		{"past the right and bottom edges", 700, 500, 900, 700, 0, true, {700, 0, 100, 100}},
		{"right of the display", 800, 0, 900, 100, 0, false, {}},
		{"below the display", 0, 600, 100, 700, 0, false, {}},
		{"empty", 10, 10, 10, 20, 0, false, {}},
		{"render target 64 high: top-left corner", 0, 0, 64, 64, 64, true, {0, 536, 64, 64}},
		{"render target, inner", 8, 4, 24, 20, 64, true, {8, 540, 16, 16}},
	};
	for (Case const& c : cases) {
		// No expected box holds -1, so a call that reports success without filling the box fails
		// the comparison.
		TBox box{-1, -1, -1, -1};
		bool applied = TGLDisplayHandler::MapViewport(c.left, c.top, c.right, c.bottom, 800, 600,
		                                              c.targetHeight, &box);
		EXPECT_EQ(applied, c.applied) << c.what;
		// A viewport with nothing left after clamping is reported by the false result alone; what
		// the box then holds is left open.
		if (c.applied) {
			EXPECT_EQ(box, c.box) << c.what;
		}
	}
}

// Unlike a viewport, a scissor rectangle has no rejected state, so an empty one must still give a
// usable box. The inverted row keeps its left edge, takes its row from the bottom edge (600 - 10 =
// 590) and has its size held at zero instead of -40.
TEST(GLDisplayHandlerMappingTest, ScissorRectanglesAreMirroredToOpenGLRows)
{
	struct Case {
		char const* what;
		TURect rect;
		int32_t targetHeight;
		TBox box;
	};
	Case const cases[] = {
		{"whole display", TURect(0, 0, 800, 600), 0, {0, 0, 800, 600}},
		{"top-left", TURect(0, 0, 100, 50), 0, {0, 550, 100, 50}},
		{"bottom-right", TURect(700, 500, 800, 600), 0, {700, 0, 100, 100}},
		{"render target 32 high", TURect(0, 0, 32, 32), 32, {0, 568, 32, 32}},
		{"render target, inner", TURect(4, 8, 12, 16), 32, {4, 576, 8, 8}},
		{"inverted is empty, never negative", TURect(50, 50, 10, 10), 0, {50, 590, 0, 0}},
		{"all zeros", TURect(), 0, {0, 600, 0, 0}},
	};
	for (Case const& c : cases)
		EXPECT_EQ(TGLDisplayHandler::MapScissor(c.rect, 600, c.targetHeight), c.box) << c.what;
}

// Gives each test a newly created handler and deletes it afterwards, so options set in one test
// cannot reach the next. No window or context is opened, which limits these tests to state the
// handler can report without drawing.
class GLDisplayHandlerOptionTest : public ::testing::Test {
protected:
	void SetUp() override { mHandler = TGLDisplayHandler::CreateInstance(); }
	void TearDown() override { TGLDisplayHandler::DeleteInstance(); }
	// Points at the shared instance, which DeleteInstance ends; the fixture must not delete it
	// itself.
	TGLDisplayHandler* mHandler = nullptr;
};

TEST_F(GLDisplayHandlerOptionTest, StartsWithItsConstructionValues)
{
	EXPECT_EQ(TGLDisplayHandler::GetInstance(), mHandler);
	// Starting from zero makes an output that was never written show up as a mismatch with 320 x
	// 240.
	unsigned w = 0;
	unsigned h = 0;
	mHandler->GetDisplay(&w, &h, nullptr);
	EXPECT_EQ(w, 320u);
	EXPECT_EQ(h, 240u);
	// Left unset, so GetViewport has to write all four edges before they are compared.
	int32_t l, t, r, b;
	mHandler->GetViewport(&l, &t, &r, &b);
	EXPECT_EQ(TRect(l, t, r, b), TRect(0, 0, 320, 240));
	EXPECT_TRUE(mHandler->GetTextureSquareFlag());
	EXPECT_TRUE(mHandler->RenderTargetIsScreen());
	EXPECT_FALSE(mHandler->GetAvoidFillRect());
	EXPECT_FALSE(mHandler->GetUseHardwareCursors());
	EXPECT_EQ(mHandler->GetBlendMode(), TRenderer::kBlendNormal);
}

TEST_F(GLDisplayHandlerOptionTest, OptionsAreParsedByTheirOwnRules)
{
	struct Case {
		char const* name;
		char const* value;
		// The state of all three flags after the option is set, so a row also catches an option
		// that changes a flag other than its own.
		bool square, avoidFill, hardwareCursors;
	};
	// The accepted spellings differ: the square flag comes on for "0" and goes off for "1" or "7",
	// fill avoidance needs "true", and hardware cursors need "1".
	Case const cases[] = {
		{"texture_rectangle", "1", false, false, false},
		{"texture_rectangle", "0", true, false, false},
		{"texture_rectangle", "7", false, false, false},
		{"avoid_fillrect_if_16bit", "true", false, true, false},
		{"avoid_fillrect_if_16bit", "1", false, false, false},
		{"mac_use_hw_cursors", "1", false, false, true},
		{"mac_use_hw_cursors", "true", false, false, false},
		{"unknown", "1", false, false, false},
	};
	// Each case starts from square on, fill and hardware cursors off, then sets "7" so that
	// a case that does not touch the square flag shows it off.
	for (Case const& c : cases) {
		// One handler serves all the rows, so the three options are put back first; otherwise a
		// flag turned on by one row could carry over into a later one.
		mHandler->SetOption("texture_rectangle", "7");
		mHandler->SetOption("avoid_fillrect_if_16bit", "false");
		mHandler->SetOption("mac_use_hw_cursors", "0");
		mHandler->SetOption(c.name, c.value);
		EXPECT_EQ(mHandler->GetTextureSquareFlag(), c.square) << c.name << "=" << c.value;
		EXPECT_EQ(mHandler->IsSquareOnly(), c.square) << c.name << "=" << c.value;
		EXPECT_EQ(mHandler->GetAvoidFillRect(), c.avoidFill) << c.name << "=" << c.value;
		EXPECT_EQ(mHandler->GetUseHardwareCursors(), c.hardwareCursors) << c.name << "=" << c.value;
	}
}

// The stride is in bytes and the output is tightly packed, four bytes per colour in red, green,
// blue, alpha order, whatever lies between the colours in the source.
TEST(GLDisplayHandlerColorTest, ColorArraysAreRGBAFromStridedColours)
{
	struct Vertex {
		float pad[4];
		TColor32 color;
		uint32_t more[3];
	};
	std::vector<Vertex> vertices(3);
	vertices[0].color = TColor32(1, 2, 3, 4);
	vertices[1].color = TColor32(10, 20, 30, 40);
	vertices[2].color = TColor32(255, 0, 128, 7);
	// The stride of 32 is the size of Vertex: 16 bytes of padding, 4 of colour and 12 more.
	// Changing the struct means changing this number too.
	auto bytes = TGLDisplayHandler::MakeColorArray(&vertices[0].color, 32, 3);
	// The returned array carries no length, so the test supplies it: 3 colours of 4 bytes are 12.
	std::vector<uint8_t> got(bytes.get(), bytes.get() + 12);
	EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3, 4, 10, 20, 30, 40, 255, 0, 128, 7}));
	// A stride that is no multiple of 4 is rounded down.
	std::vector<TColor32> packed = {TColor32(9, 8, 7, 6), TColor32(5, 4, 3, 2)};
	// A stride of 7 becomes 4, so the second colour is read from byte 4, where the packed vector
	// holds it.
	auto rounded = TGLDisplayHandler::MakeColorArray(packed.data(), 7, 2);
	EXPECT_EQ(std::vector<uint8_t>(rounded.get(), rounded.get() + 8),
	          (std::vector<uint8_t>{9, 8, 7, 6, 5, 4, 3, 2}));
}

} // namespace
