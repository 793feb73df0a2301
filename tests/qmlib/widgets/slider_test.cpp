/*
 * Exercises TSlider through a real dialog and window manager: how it picks its direction, places
 * its thumb, takes its thickness, answers the mouse and draws its rail. A test builds a slider
 * from a map style, then gives it textures, since thumb and rail sizes come from these. Input goes
 * in as screen events or direct mouse calls, and results are read from the slider's value and from
 * Dispatch, whose strings hold a message number and the slider's name. The last two tests check
 * vertices instead, first as recorded from drawing and then straight from MakeQuad2d.
 */
#include "widgets/slider.h"

#include "widgets/image.h"
#include "render/texture.h"
#include "render/vertexset.h"
#include "qmlib/widgets/widget_testutil.h"

#include <limits>

namespace {

class SliderTest : public WidgetTestBase {
protected:
	// A slider placed at (100, 100) in the dialog, initialised from a map style.
	TSlider* Make(TMapStyle style)
	{
		// The dialog adopts the slider before Init runs, and the tests use the returned pointer
		// without deleting it.
		auto* slider = new TSlider;
		mDialog->AdoptChild(slider, true);
		style.mStrings["name"] = "s";
		// emplace adds a key only when it is absent, so a style that brings its own x or y keeps
		// it, while the name is overwritten and messages can be matched against "s".
		style.mNumbers.emplace("x", 100);
		style.mNumbers.emplace("y", 100);
		slider->Init(style);
		return slider;
	}

	// A vertical rail 200 high with a thumb 16 x 20.
	TSlider* MakeVertical()
	{
		// With a 20 high thumb on a 200 high rail, the thumb's top can travel 180 pixels.
		TSlider* slider = Make(TMapStyle{{"w", 20}, {"h", 200}});
		slider->SetSliderTexture(TTexture::Create(16, 20, false), TTexture::Create(16, 20, false));
		return slider;
	}
};

TEST_F(SliderTest, OrientationComesFromTheKeyOrTheSides)
{
	// A given hslider decides by being zero or not, so -3 means horizontal; without it the longer
	// side wins and a square is vertical. As -1 marks a missing key here, it cannot itself be
	// tested as a value.
	struct {
		double mW, mH, mHSlider; // hslider -1: not given
		bool mHorizontal;
	} const cases[] = {
	    {20, 200, -1, false}, {200, 20, -1, true}, {50, 50, -1, false},
	    {20, 200, 1, true},   {200, 20, 0, false}, {200, 20, -3, true},
	};
	for (auto const& c : cases) {
		TMapStyle style{{"w", c.mW}, {"h", c.mH}};
		if (c.mHSlider != -1)
			style.mNumbers["hslider"] = c.mHSlider;
		EXPECT_EQ(Make(style)->IsHorizontal(), c.mHorizontal) << c.mW << "x" << c.mH << " " << c.mHSlider;
	}
}

TEST_F(SliderTest, TheThumbFollowsTheValueAndValuesAreClamped)
{
	TSlider* slider = MakeVertical();
	struct {
		float mValue;
		float mStored;
		int32_t mThumbTop;
	} const cases[] = {
	    {0.5f, 0.5f, 90}, {0.0f, 0.0f, 0}, {1.0f, 1.0f, 180}, {-2.0f, 0.0f, 0}, {7.0f, 1.0f, 180},
	    {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0},
	};
	// The thumb's top is the stored value times the 180 pixels of travel, so 0.5 gives 90. NaN
	// must end as 0, because it would pass through plain less-than and greater-than clamping.
	for (auto const& c : cases) {
		slider->SetValue(c.mValue, true);
		EXPECT_EQ(slider->GetValue(), c.mStored) << c.mValue;
		EXPECT_EQ(slider->GetThumb()->GetRect().top, c.mThumbTop) << c.mValue;
	}
	EXPECT_TRUE(Dispatch().empty()) << "silent";
	slider->SetValue(0.25f, false);
	EXPECT_EQ(Dispatch(), (std::vector<std::string>{"9 s"}));
}

TEST_F(SliderTest, ThicknessIsTheWidestRailOrTheThumbWithItsOffset)
{
	struct {
		uint32_t mThumbWidth; // before the scale of 2
		int32_t mThickness;
	} const cases[] = {
	    {12, 32}, // rails 16 x 2 = 32 beat the thumb 24 + 4
	    {15, 34}, // the thumb 30 + 4 beats the rails
	};
	// The offset of -4 counts by its size, adding 4 to the thumb's side. The style asks for a
	// width of 10, which the computed thickness replaces.
	for (auto const& c : cases) {
		TSlider* slider = Make(TMapStyle{{"w", 10}, {"h", 200}, {"scale", 2}, {"yoffset", -4}});
		auto rail = TTexture::Create(16, 10, false);
		slider->SetRailTexture(rail, rail, rail);
		slider->SetSliderTexture(TTexture::Create(c.mThumbWidth, 8, false), nullptr);
		EXPECT_EQ(slider->GetThumb()->GetWindowWidth(), int32_t(c.mThumbWidth * 2));
		EXPECT_EQ(slider->GetThickness(), c.mThickness);
		EXPECT_EQ(slider->GetWindowWidth(), c.mThickness);
		EXPECT_EQ(slider->GetWindowHeight(), 200) << "only the side across the rail changes";
	}
}

TEST_F(SliderTest, DraggingSetsTheValueFromTheWholeRail)
{
	TSlider* slider = MakeVertical();
	// Screen points: the slider's top-left is (100, 100); the thumb covers y 100..119.
	struct {
		int32_t mType;
		int32_t mY;
		float mValue;
		std::vector<std::string> mMessages;
	} const steps[] = {
	    {TEvent::kMouseMove, 105, 0.0f, {}},          // hover only
	    {TEvent::kMouseDown, 105, 0.0f, {}},          // on the thumb: the drag starts
	    {TEvent::kMouseMove, 200, 0.5f, {"9 s"}},     // y 100 of 200
	    {TEvent::kMouseMove, 50, 0.0f, {"9 s"}},      // above the rail, still dragging
	    {TEvent::kMouseMove, 450, 1.0f, {"9 s"}},     // below it
	    {TEvent::kMouseUp, 450, 1.0f, {"10 s"}},      // the drag ends
	    {TEvent::kMouseDown, 150, 1.0f, {"11 s"}},    // on the rail above the thumb
	    {TEvent::kMouseDown, 150, 1.0f, {"11 s"}},
	};
	// The steps build on each other, so their order matters. The value is the pointer's distance
	// along all 200 pixels, not the thumb's 180: y 200 is 100 into the rail, giving 0.5. After the
	// drag the thumb rests at y 280..299, so a press at 150 misses it and only posts a message.
	for (auto const& step : steps) {
		Event(step.mType, 105, step.mY);
		EXPECT_EQ(slider->GetValue(), step.mValue) << step.mType << " at " << step.mY;
		EXPECT_EQ(Dispatch(), step.mMessages) << step.mType << " at " << step.mY;
	}
	EXPECT_FALSE(mManager->IsMouseListener(slider)) << "released outside the slider";
	// Set silently, so the next Dispatch holds just the press. The thumb is back at y 100..119,
	// which puts 250 below it and gives message 12 instead of 11.
	slider->SetValue(0.0f, true);
	Event(TEvent::kMouseDown, 105, 250);
	EXPECT_EQ(Dispatch(), (std::vector<std::string>{"12 s"}));
	EXPECT_EQ(slider->GetValue(), 0.0f) << "a page press leaves the value";
}

TEST_F(SliderTest, TheThumbShowsTheRolloverTextureUnderThePointer)
{
	TSlider* slider = MakeVertical();
	// Both textures have the same size, so only the object's identity tells them apart in the
	// checks below.
	auto normal = TTexture::Create(16, 20, false);
	auto rollover = TTexture::Create(16, 20, false);
	slider->SetSliderTexture(normal, rollover);
	Event(TEvent::kMouseMove, 105, 105);
	EXPECT_EQ(slider->GetThumb()->GetTexture(), rollover);
	Event(TEvent::kMouseMove, 105, 150);
	EXPECT_EQ(slider->GetThumb()->GetTexture(), normal);
	Event(TEvent::kMouseMove, 500, 500);
	EXPECT_FALSE(mManager->IsMouseListener(slider));
}

TEST_F(SliderTest, ARailWithoutLengthDragsToZero)
{
	// hslider is needed because the sides 0 and 20 alone would make the slider vertical.
	TSlider* slider = Make(TMapStyle{{"w", 0}, {"h", 20}, {"hslider", 1}});
	slider->SetSliderTexture(TTexture::Create(8, 8, false), nullptr);
	ASSERT_EQ(slider->GetWindowWidth(), 0);
	// At value 1 the thumb starts at 0 - 8 = -8. Starting from 1 also makes the drop to 0 a change
	// that posts a message.
	slider->SetValue(1.0f, true);
	// The rail is empty but the thumb (at x -8..0) still sticks out from it; drag it.
	ASSERT_TRUE(slider->OnMouseDown(TPoint(-5, 2)));
	ASSERT_TRUE(slider->IsDragging());
	EXPECT_TRUE(slider->OnMouseMove(TPoint(5, 2)));
	EXPECT_EQ(slider->GetValue(), 0.0f);
	EXPECT_EQ(Dispatch(), (std::vector<std::string>{"9 s"}));
}

TEST_F(SliderTest, TheRailIsDrawnFromCapsAndAStretchedMiddle)
{
	struct {
		bool mHorizontal;
		// Along the rail: start and end of each piece.
		float mPieces[3][2];
	} const cases[] = {{false, {{0, 10}, {10, 188}, {188, 200}}}, {true, {{0, 10}, {10, 188}, {188, 200}}}};
	// A texture may be stored larger than asked for. If 16 pixels sit in a width of 32, the used
	// part ends at u = 1 / (32 / 16) = 0.5.
	auto internal = TTexture::Create(16, 10, false)->GetInternalSize();
	float expectedU = internal.first == 16 ? 1.0f : 1.0f / (float(internal.first) / 16.0f);
	for (auto const& c : cases) {
		TMapStyle style = c.mHorizontal ? TMapStyle{{"w", 200}, {"h", 10}} : TMapStyle{{"w", 10}, {"h", 200}};
		TSlider* slider = Make(style);
		// The caps keep their lengths of 10 and 12, so the 4 long middle is stretched from 10 to
		// 200 - 12 = 188. The horizontal case uses the same upright textures, turned to lie along
		// x.
		slider->SetRailTexture(TTexture::Create(16, 10, false), TTexture::Create(16, 4, false),
		                       TTexture::Create(16, 12, false));
		ASSERT_EQ(slider->GetThickness(), 16);
		// Dropping earlier records leaves only this slider's draw calls to count.
		mRecorder->Clear();
		TRenderer* renderer = TRenderer::GetInstance();
		ASSERT_TRUE(renderer->BeginDraw(false));
		slider->Draw();
		renderer->EndDraw(false);
		auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
		// A fatal check, since the loop below indexes three draws; the vertex count is guarded
		// likewise before corner 4 is read.
		ASSERT_EQ(draws.size(), 3u);
		EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kBegin2d), 1u);
		for (size_t i = 0; i < 3; ++i) {
			auto const& v = draws[i].mVertices;
			ASSERT_EQ(v.size(), 6u);
			EXPECT_EQ(draws[i].mValue, TRenderer::kTriangleList);
			// Corners 0 and 4 of the six are the top-left and bottom-right.
			float along0 = c.mHorizontal ? v[0].mPos.x : v[0].mPos.y;
			float along1 = c.mHorizontal ? v[4].mPos.x : v[4].mPos.y;
			float across0 = c.mHorizontal ? v[0].mPos.y : v[0].mPos.x;
			float across1 = c.mHorizontal ? v[4].mPos.y : v[4].mPos.x;
			EXPECT_EQ(along0, c.mPieces[i][0]) << i;
			EXPECT_EQ(along1, c.mPieces[i][1]) << i;
			EXPECT_EQ(across0, 0.0f) << "centred on the 16 wide rail";
			EXPECT_EQ(across1, 16.0f);
			EXPECT_EQ(v[1].mUV.x, expectedU) << "the texture's padding is left out";
			EXPECT_EQ(v[0].mDiffuse, TColor32(255, 255, 255, 255));
			EXPECT_EQ(v[0].mPos.z, 0.1f);
		}
	}
}

TEST_F(SliderTest, MakeQuad2dLaysOutTwoTriangles)
{
	TTransformedLitVert v[6];
	// Along x the quad runs from 5 to 5 + 20 + 2 = 27, along y from 7 to 7 + 10 + 1 = 18. The
	// texture turns with it: u grows down y to 1 / 2 and v grows along x to 1 / 4. Corners 3 and 5
	// repeat 1 and 2, which joins the triangles along a diagonal.
	MakeQuad2d(v, TVec2(5, 7), TVec2(10, 20), TVec2(1, 2), TVec2(2, 4), true, 0.5f);
	// Transposed: the quad's x extent comes from size.y + grow.y.
	float const expected[6][4] = {{5, 7, 0, 0},     {5, 18, 0.5f, 0},     {27, 7, 0, 0.25f},
	                              {5, 18, 0.5f, 0}, {27, 18, 0.5f, 0.25f}, {27, 7, 0, 0.25f}};
	for (int i = 0; i < 6; ++i) {
		EXPECT_EQ(v[i].mPos.x, expected[i][0]) << i;
		EXPECT_EQ(v[i].mPos.y, expected[i][1]) << i;
		EXPECT_EQ(v[i].mUV.x, expected[i][2]) << i;
		EXPECT_EQ(v[i].mUV.y, expected[i][3]) << i;
		EXPECT_EQ(v[i].mRhw, 0.5f);
		// Half of 255 is 127.5, and the alpha byte drops the fraction.
		EXPECT_EQ(v[i].mDiffuse, TColor32(255, 255, 255, 127));
		EXPECT_EQ(v[i].mSpecular, TColor32(0, 0, 0, 255));
	}
}

} // namespace
