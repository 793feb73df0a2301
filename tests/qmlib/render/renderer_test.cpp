/*
 * Checks the bookkeeping that the renderer does ahead of its back end: which calls are allowed in
 * which state, the clip and viewport stacks, the frame rate, the options, and the comparison of a
 * probed frame with the one last shown. A recording back end of 640 x 480 stands in for a screen.
 * A test drives TRenderer, then looks at two traces: the records of what got through to the back
 * end, and the log lines left by refused calls. Calls have to nest as BeginDraw or BeginProbe,
 * then Begin2d, the draws, End2d, and EndDraw or EndProbe.
 */
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "base/timesource.h"
#include "render/vertexset.h"
#include "base/debug.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "support/logexpect.h"

namespace {

// Installs a fresh recorder for each test and collects the log lines in mDbg. The renderer, the
// log sink and gPostDrawFunc are global, so TearDown puts all three back; otherwise one test's
// state would reach the next.
class RendererTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		mRecorder = TRecordingRenderer::Install(640, 480);
		mRenderer = TRenderer::GetInstance();
		SetDbgSink([this](char const* line) { mDbg.push_back(line); });
	}
	void TearDown() override
	{
		// The sink's lambda holds this, so it has to be gone before the fixture is destroyed. It
		// is dropped before the renderer is deleted, so lines logged during deletion do not reach
		// mDbg.
		SetDbgSink({});
		TRenderer::DeleteInstance();
		gPostDrawFunc = nullptr;
	}

	TRecordingRenderer* mRecorder = nullptr;
	TRenderer* mRenderer = nullptr;
	std::vector<std::string> mDbg;
};

TEST_F(RendererTest, TwoDBracketsRefuseMisuseWithALogLine)
{
	// These two messages count as errors in the log, so each is announced with the number of times
	// it may occur. The two "called when" lines checked below need no such announcement.
	TExpectLogErrors outside("ERROR: Calling Begin2d outside", 1);
	TExpectLogErrors after("ERROR: Calling End2d after EndDraw", 1);
	EXPECT_FALSE(mRenderer->Begin2d());
	EXPECT_EQ(mDbg.back(), "ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!");
	mRenderer->End2d();
	EXPECT_EQ(mDbg.back(), "End2d called when not in Begin2d state");
	// The refused End2d is stopped in the renderer: the back end has no record of it.
	EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kEnd2d), 0u);

	ASSERT_TRUE(mRenderer->BeginDraw(false));
	EXPECT_TRUE(mRenderer->InDraw());
	EXPECT_TRUE(mRenderer->Begin2d());
	// Emptied so that the comparison of the whole vector below proves that the nested Begin2d
	// wrote exactly one line.
	mDbg.clear();
	EXPECT_FALSE(mRenderer->Begin2d());
	EXPECT_EQ(mDbg, (std::vector<std::string>{"Begin2d called when already in Begin2d state"}));
	EXPECT_TRUE(mRenderer->In2d());
	EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kBegin2d), 1u);
	// The frame is ended with 2D mode still open on purpose. That is what makes the next End2d
	// give the "after EndDraw" message instead of the "not in Begin2d state" one seen at the
	// start.
	mRenderer->EndDraw(true);
	EXPECT_FALSE(mRenderer->InDraw());
	// Ending 2D after the frame is tolerated, with a line.
	mRenderer->End2d();
	EXPECT_EQ(mDbg.back(), "ERROR: Calling End2d after EndDraw or EndRenderTarget!");
	EXPECT_FALSE(mRenderer->In2d());
	EXPECT_FALSE(mRenderer->In3d());
}

TEST_F(RendererTest, VerticesAreDrawnOnlyIn2dAndRecordedWithTheBlendMode)
{
	TTransformedLitVert quad[4];
	for (int i = 0; i < 4; ++i) {
		// Each vertex gets its own position, so a record shows which one it holds: vertex 2 is at
		// (2, 4, 0.1), as checked at the end.
		quad[i].mPos = TVec3(float(i), float(2 * i), 0.1f);
		quad[i].mDiffuse = TColor32(255, 0, 0, 128);
	}
	TVertexSet set(quad, 4);
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	// Inside a frame but before Begin2d: being in a frame is not enough, and the draw is dropped
	// with a line.
	mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
	EXPECT_EQ(mDbg.back(), "DrawVertices called when not in Begin2d or Begin3d state");
	EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kDrawVertices), 0u);

	ASSERT_TRUE(mRenderer->Begin2d());
	mRenderer->SetBlendMode(TRenderer::kBlendAdditive);
	// Lowers the count from 4 to 3 after construction. The record must then hold three vertices,
	// which shows that the draw goes by the set's current count.
	set.SetCount(3);
	mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
	mRenderer->End2d();
	mRenderer->EndDraw(true);
	auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0].mValue, TRenderer::kTriangleFan);
	EXPECT_EQ(draws[0].mBlend, TRenderer::kBlendAdditive);
	EXPECT_EQ(draws[0].mVertexKind, TVertexSet::kTransformedLit);
	ASSERT_EQ(draws[0].mVertices.size(), 3u);
	EXPECT_EQ(draws[0].mVertices[2].mPos, TVec3(2, 4, 0.1f));
	EXPECT_EQ(draws[0].mVertices[2].mDiffuse, TColor32(255, 0, 0, 128));
}

TEST_F(RendererTest, FailedBeginDrawOpensNoFrame)
{
	mRecorder->SetBeginDrawResult(false);
	EXPECT_FALSE(mRenderer->BeginDraw(true));
	EXPECT_FALSE(mRenderer->InDraw());
	TExpectLogErrors outside("ERROR: Calling Begin2d outside", 1);
	EXPECT_FALSE(mRenderer->Begin2d());
	// The failed attempt did reach the back end and is recorded with the flag given to BeginDraw.
	// The renderer still must not count itself as being in a frame.
	auto begins = mRecorder->GetRecords(TRecordingRenderer::kBeginDraw);
	ASSERT_EQ(begins.size(), 1u);
	EXPECT_TRUE(begins[0].mFlag);
	EXPECT_EQ(begins[0].mValue, 0);
}

// A push replaces the visible clip rather than narrowing it, so a caller who wants nested clipping
// has to intersect the rectangles before pushing.
TEST_F(RendererTest, ClipStackKeepsItsBottomAndDoesNotIntersect)
{
	EXPECT_EQ(mRenderer->GetClippingRectangle(), TURect(0, 0, 640, 480));
	mRenderer->PopClippingRectangle();
	EXPECT_EQ(mRenderer->GetClippingRectangle(), TURect(0, 0, 640, 480)) << "bottom stays";
	mRenderer->PushClippingRectangle(TURect(10, 10, 20, 20));
	mRenderer->PushClippingRectangle(TURect(0, 0, 100, 100));
	EXPECT_EQ(mRenderer->GetClippingRectangle(), TURect(0, 0, 100, 100)) << "a wider one wins";
	mRenderer->PopClippingRectangle();
	EXPECT_EQ(mRenderer->GetClippingRectangle(), TURect(10, 10, 20, 20));
	mRenderer->SetClippingRectangle(TURect(1, 2, 3, 4));
	// SetClippingRectangle overwrites the top entry instead of adding one: the bottom and the
	// first push make a depth of 2.
	EXPECT_EQ(mRenderer->GetClipDepth(), 2u);
	auto clips = mRecorder->GetRecords(TRecordingRenderer::kClipRect);
	// The two pushes, the one pop that worked and the set make four.
	ASSERT_EQ(clips.size(), 4u) << "the refused pop applies nothing";
	EXPECT_EQ(clips.back().mURect, TURect(1, 2, 3, 4));

	// GetInstance makes a new renderer after the deletion, and this one has not been given a
	// display size, so its clip stack has no bottom entry. TearDown then deletes this new
	// instance.
	TRenderer::DeleteInstance();
	EXPECT_EQ(TRenderer::GetInstance()->GetClippingRectangle(), TURect()) << "empty stack";
	mRecorder = nullptr;
}

TEST_F(RendererTest, FillRectIsMovedIntoTheViewportAndCutToIt)
{
	mRenderer->PushViewport(TRect(100, 50, 200, 150));
	// Moved by the viewport's corner (100, 50), the rectangle becomes (150, 100)-(400, 350). Cut
	// to the viewport's far corner (200, 150), it leaves the 50 x 50 fill expected below.
	mRenderer->FillRect(TURect(50, 50, 300, 300), TColor(1, 0, 0, 1));
	// Moved, this one starts at x = 300, past the viewport's right edge at 200, so nothing is left
	// and no fill is recorded.
	mRenderer->FillRect(TURect(200, 0, 300, 10), TColor(1, 0, 0, 1)); // wholly outside
	mRenderer->PopViewport();
	mRenderer->PopViewport(); // the whole display is never popped
	TRect viewport;
	mRenderer->GetViewport(&viewport);
	EXPECT_EQ(viewport, TRect(0, 0, 640, 480));
	auto fills = mRecorder->GetRecords(TRecordingRenderer::kFillRect);
	ASSERT_EQ(fills.size(), 1u);
	EXPECT_EQ(fills[0].mURect, TURect(150, 100, 200, 150));
	EXPECT_EQ(fills[0].mColor, TColor(1, 0, 0, 1));
}

TEST_F(RendererTest, FrameRateIsRefreshedEvery15thFrame)
{
	TManualTimeSource time;
	// The manual clock takes the place of the real one while scoped lives, so the rate comes out
	// the same on each run.
	TScopedTimeSource scoped(time);
	// Well past wherever the timer's origin was left.
	time.SetMicroseconds(100000000000ull);
	// Static because the hook's lambda captures nothing. It is set to zero separately, as a static
	// keeps its value when the test is repeated in one process.
	static int postDraws;
	postDraws = 0;
	gPostDrawFunc = [] { ++postDraws; };
	for (int i = 0; i < 14; ++i) {
		time.AdvanceMs(10);
		mRenderer->BeginDraw(false);
		mRenderer->EndDraw(false);
	}
	// Fourteen frames are one short of a refresh, so the rate still has its starting value.
	EXPECT_EQ(mRenderer->GetFrameRate(), 0.0f);
	time.AdvanceMs(10);
	mRenderer->BeginDraw(false);
	mRenderer->EndDraw(false);
	// Fifteen frames over the 140 ms between the first and the last end.
	EXPECT_FLOAT_EQ(mRenderer->GetFrameRate(), 15000.0f / 140.0f);
	EXPECT_EQ(postDraws, 15);
	auto ends = mRecorder->GetRecords(TRecordingRenderer::kPostEndDraw);
	ASSERT_EQ(ends.size(), 15u);
	EXPECT_FALSE(ends[0].mFlag);
}

TEST_F(RendererTest, OptionsAreKeptAndForwarded)
{
	EXPECT_TRUE(mRenderer->GetFpsOption());
	mRenderer->SetOption("fps", "0");
	// The renderer acts on "fps" itself and also passes it on: the back end ends up with two
	// option records, and "texture_rectangle" is the second.
	EXPECT_FALSE(mRenderer->GetFpsOption());
	mRenderer->SetOption("texture_rectangle", "1");
	auto options = mRecorder->GetRecords(TRecordingRenderer::kOption);
	ASSERT_EQ(options.size(), 2u);
	EXPECT_EQ(options[1].mName, str("texture_rectangle"));
	EXPECT_EQ(options[1].mText, str("1"));
	mRenderer->SetBlendMode(TRenderer::kBlendAdditive);
	EXPECT_EQ(mRecorder->GetRecords(TRecordingRenderer::kBlendMode).back().mValue,
	          TRenderer::kBlendAdditive);
	EXPECT_FALSE(mRenderer->IsHUDOn());
	mRenderer->ToggleHUD();
	EXPECT_TRUE(mRenderer->IsHUDOn());
}

} // namespace

namespace {

TEST_F(RendererTest, ProbeTellsWhetherAFrameDrawsWhatIsShownAndDrawsNothing)
{
	std::shared_ptr<TTexture> texture = TTexture::Create(8, 8, true);
	ASSERT_TRUE(texture);
	// Declared outside the lambda, so between two frames the only thing that differs is corner 0's
	// x.
	TTransformedLitVert quad[4];
	auto draw = [&](float x) {
		ASSERT_TRUE(mRenderer->Begin2d());
		quad[0].mPos = TVec3(x, 0, 0);
		mRenderer->SetTexture(texture);
		TVertexSet set(quad, 4);
		mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
		mRenderer->End2d();
	};
	auto sameAsShown = [&](float x) {
		// The record count is taken before the probe and compared after it, since a probe has to
		// leave the back end untouched even though it runs the same draw code as a real frame.
		size_t const records = mRecorder->GetRecords().size();
		mRenderer->BeginProbe();
		draw(x);
		bool const same = mRenderer->EndProbe();
		EXPECT_EQ(mRecorder->GetRecords().size(), records) << "a probe reaches no back end";
		EXPECT_FALSE(mRenderer->InDraw());
		return same;
	};
	EXPECT_FALSE(sameAsShown(1)) << "nothing has been shown yet";
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	draw(1);
	mRenderer->EndDraw(true);
	EXPECT_TRUE(sameAsShown(1));
	EXPECT_FALSE(sameAsShown(2));

	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	// Nothing is written between Lock and Unlock. The pair alone marks the contents as changed,
	// because the renderer cannot know what was done through the pointer.
	ASSERT_TRUE(texture->Lock(&pixels, &pitch));
	texture->Unlock();
	EXPECT_FALSE(sameAsShown(1)) << "the texture's contents changed";
}

} // namespace

namespace {

// The part of the screen a changed frame differs in: where every draw that changed, appeared
// or went was and is, with the few pixels of margin edges may reach.
TEST_F(RendererTest, AChangedFrameNamesThePartOfTheScreenThatDiffers)
{
	std::shared_ptr<TTexture> texture = TTexture::Create(8, 8, true);
	ASSERT_TRUE(texture);
	struct Quad {
		float x, y;
	};
	// Draws each entry as a 10 x 10 square, either as a shown frame or as a probe. A probe is left
	// open, so the caller must call EndProbe and gets its answer there.
	auto drawFrame = [&](std::vector<Quad> const& quads, bool probe) {
		if (probe)
			mRenderer->BeginProbe();
		else
			ASSERT_TRUE(mRenderer->BeginDraw(false));
		ASSERT_TRUE(mRenderer->Begin2d());
		mRenderer->SetTexture(texture);
		for (Quad const& q : quads) {
			TTransformedLitVert v[4];
			v[0].mPos = TVec3(q.x, q.y, 0);
			v[1].mPos = TVec3(q.x + 10, q.y, 0);
			v[2].mPos = TVec3(q.x + 10, q.y + 10, 0);
			v[3].mPos = TVec3(q.x, q.y + 10, 0);
			TVertexSet set(v, 4);
			mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
		}
		mRenderer->End2d();
		if (!probe)
			mRenderer->EndDraw(true);
	};
	std::vector<Quad> const shown = {{0, 0}, {100, 100}, {200, 50}};
	struct Case {
		char const* what;
		std::vector<Quad> next;
		TRect expected;
	};
	// The expected rectangles include a margin of 3 pixels. In the first case the square goes from
	// x 100-110 to 110-120, so both places together span 100-120 by 100-110, which widens to (97,
	// 97)-(123, 113).
	Case const cases[] = {
		{"one draw moved: where it was and where it is", {{0, 0}, {110, 100}, {200, 50}},
			TRect(97, 97, 123, 113)},
		{"a draw added at the end", {{0, 0}, {100, 100}, {200, 50}, {300, 300}},
			TRect(297, 297, 313, 313)},
		{"the last draw gone", {{0, 0}, {100, 100}}, TRect(197, 47, 213, 63)},
		{"a draw cut to the screen", {{0, 0}, {100, 100}, {635, 475}}, TRect(197, 47, 640, 480)},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		// The shown frame is drawn anew for each case, so each probe is compared with the same
		// three squares.
		drawFrame(shown, false);
		drawFrame(c.next, true);
		EXPECT_FALSE(mRenderer->EndProbe());
		TRect changed;
		ASSERT_TRUE(mRenderer->GetChangedRect(&changed));
		EXPECT_EQ(changed, c.expected);
	}

	// Changes far apart are told apart, so that each is drawn alone.
	drawFrame({{0, 0}, {500, 400}}, false);
	drawFrame({{5, 0}, {505, 400}}, true);
	EXPECT_FALSE(mRenderer->EndProbe());
	std::vector<TRect> areas;
	ASSERT_TRUE(mRenderer->GetChangedAreas(&areas));
	// The first square covers x 0-15 over both frames, the second x 500-515. With the margin that
	// gives 0-18, cut at the screen's edge, and 497-518.
	EXPECT_EQ(areas, (std::vector<TRect>{TRect(0, 0, 18, 13), TRect(497, 397, 518, 413)}));
	// Close together they are one.
	drawFrame({{0, 0}, {30, 0}}, false);
	drawFrame({{5, 0}, {35, 0}}, true);
	EXPECT_FALSE(mRenderer->EndProbe());
	ASSERT_TRUE(mRenderer->GetChangedAreas(&areas));
	// With their margins the two changes span x 0-18 and 27-48. A gap of 9 pixels is small enough
	// to be joined into one area.
	EXPECT_EQ(areas, (std::vector<TRect>{TRect(0, 0, 48, 13)}));

	// The texture a draw is made with belongs to it: new contents change every draw of it.
	drawFrame(shown, false);
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	ASSERT_TRUE(texture->Lock(&pixels, &pitch));
	texture->Unlock();
	drawFrame(shown, true);
	EXPECT_FALSE(mRenderer->EndProbe());
	TRect changed;
	ASSERT_TRUE(mRenderer->GetChangedRect(&changed));
	EXPECT_EQ(changed, TRect(0, 0, 213, 113)) << "cut to the screen";
}

// A false EndProbe does not promise a rectangle. A caller has to check the result of
// GetChangedRect and be ready to draw the whole screen.
TEST_F(RendererTest, WithoutAShownFrameToCompareNoPartIsNamed)
{
	TRect changed;
	mRenderer->BeginProbe();
	ASSERT_TRUE(mRenderer->Begin2d());
	mRenderer->FillRect(TURect(0, 0, 10, 10), TColor(1, 0, 0, 1));
	mRenderer->End2d();
	EXPECT_FALSE(mRenderer->EndProbe());
	EXPECT_FALSE(mRenderer->GetChangedRect(&changed)) << "nothing shown yet";

	// A frame drawn over the previous one leaves no list of what the screen shows.
	ASSERT_TRUE(mRenderer->BeginDraw(true));
	mRenderer->EndDraw(true);
	mRenderer->BeginProbe();
	ASSERT_TRUE(mRenderer->Begin2d());
	mRenderer->FillRect(TURect(0, 0, 10, 10), TColor(1, 0, 0, 1));
	mRenderer->End2d();
	EXPECT_FALSE(mRenderer->EndProbe());
	EXPECT_FALSE(mRenderer->GetChangedRect(&changed));
	// A back end that does not keep its picture refuses a limit.
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	EXPECT_FALSE(mRenderer->SetFrameLimit(&changed));
	mRenderer->EndDraw(true);
}

} // namespace
