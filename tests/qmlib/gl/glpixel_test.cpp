// Pixels drawn by the OpenGL back end under Xvfb and Mesa, read back with glReadPixels.
#include "qmlib/gl/gl_testutil.h"
#include "gl/glinclude.h"
#include "gl/glsurface.h"

#include <algorithm>
#include <cmath>

namespace {

class GLPixelTest : public GLWindowTest {
protected:
	void SetUp() override
	{
		GLWindowTest::SetUp();
		if (IsSkipped())
			return;
		OpenDisplay(128, 96);
		// Keep the drawn cursor out of the pictures.
		mPlatform->ShowCursor(false);
	}

	// Fills the whole display with the colour (no blending), inside a frame.
	void Clear(TColor const& color)
	{
		ASSERT_TRUE(mRenderer->BeginDraw(false));
		mRenderer->FillRect(TURect(0, 0, 128, 96), color);
		mRenderer->EndDraw(false);
	}

	// A quad drawn as a fan, inside Begin2d.
	void DrawFan(float left, float top, float right, float bottom, TColor32 color)
	{
		TTransformedLitVert quad[4];
		Quad(quad, left, top, right, bottom, color);
		TVertexSet set(quad, 4);
		mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
	}

	void DrawQuad(TRenderer::EBlendMode mode, float left, float top, float right, float bottom,
	              TColor32 color)
	{
		ASSERT_TRUE(mRenderer->BeginDraw(false));
		ASSERT_TRUE(mRenderer->Begin2d());
		mRenderer->SetBlendMode(mode);
		TTransformedLitVert quad[4];
		Quad(quad, left, top, right, bottom, color);
		TVertexSet set(quad, 4);
		mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
		mRenderer->End2d();
		mRenderer->EndDraw(false);
	}
};

uint8_t Byte(double v)
{
	return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

TEST_F(GLPixelTest, EachBlendModeOnTheScreen)
{
	// Destination and source as fractions of 255.
	double const D[4] = {200 / 255.0, 100 / 255.0, 50 / 255.0, 1.0};
	TColor32 const source(100, 200, 150, 128);
	double const S[4] = {100 / 255.0, 200 / 255.0, 150 / 255.0, 128 / 255.0};
	double const a = S[3];
	struct Case {
		char const* what;
		TRenderer::EBlendMode mode;
		TColor32 expected;
	};
	auto mix = [&](auto f) {
		return TColor32(Byte(f(S[0], D[0])), Byte(f(S[1], D[1])), Byte(f(S[2], D[2])),
		                Byte(f(S[3], D[3])));
	};
	Case const cases[] = {
		{"normal", TRenderer::kBlendNormal, mix([&](double s, double d) { return s * a + d * (1 - a); })},
		{"opaque", TRenderer::kBlendOpaque, source},
		{"additive", TRenderer::kBlendAdditive, mix([&](double s, double d) { return s * a + d; })},
		{"subtractive", TRenderer::kBlendSubtractive, mix([&](double s, double d) { return d * (1 - s); })},
		{"multiply", TRenderer::kBlendMultiply, mix([&](double s, double d) { return d * s; })},
	};
	for (Case const& c : cases) {
		Clear(TColor(float(D[0]), float(D[1]), float(D[2]), float(D[3])));
		DrawQuad(c.mode, 10, 10, 30, 30, source);
		EXPECT_TRUE(NearColor(Pixel(20, 20), c.expected)) << c.what;
		// Outside the quad the destination stays.
		EXPECT_TRUE(NearColor(Pixel(40, 40), TColor32(200, 100, 50, 255))) << c.what;
	}
}

TEST_F(GLPixelTest, FillRectReplacesColourAndAlphaAndIsCutToTheViewport)
{
	Clear(TColor(1, 1, 1, 1));
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	mRenderer->FillRect(TURect(0, 0, 20, 20), TColor(0.2f, 0.4f, 0.6f, 0.0f));
	// Relative to a viewport at (50, 40): only its inside is filled.
	mRenderer->PushViewport(TRect(50, 40, 60, 50));
	mRenderer->FillRect(TURect(5, 5, 100, 100), TColor(1, 0, 0, 1));
	mRenderer->PopViewport();
	mRenderer->EndDraw(false);
	EXPECT_TRUE(NearColor(Pixel(10, 10), TColor32(51, 102, 153, 0)));
	EXPECT_TRUE(NearColor(Pixel(19, 19), TColor32(51, 102, 153, 0)));
	EXPECT_TRUE(NearColor(Pixel(20, 20), TColor32(255, 255, 255, 255)));
	EXPECT_TRUE(NearColor(Pixel(55, 45), TColor32(255, 0, 0, 255)));
	EXPECT_TRUE(NearColor(Pixel(59, 49), TColor32(255, 0, 0, 255)));
	EXPECT_TRUE(NearColor(Pixel(54, 44), TColor32(255, 255, 255, 255)));
	EXPECT_TRUE(NearColor(Pixel(60, 50), TColor32(255, 255, 255, 255)));
}

TEST_F(GLPixelTest, ClippingRectangleCutsDrawing)
{
	Clear(TColor(0, 0, 0, 1));
	mRenderer->PushClippingRectangle(TURect(0, 0, 20, 96));
	DrawQuad(TRenderer::kBlendOpaque, 0, 0, 40, 40, TColor32(0, 255, 0, 255));
	mRenderer->PopClippingRectangle();
	EXPECT_TRUE(NearColor(Pixel(19, 10), TColor32(0, 255, 0, 255)));
	EXPECT_TRUE(NearColor(Pixel(20, 10), TColor32(0, 0, 0, 255)));
}

TEST_F(GLPixelTest, ViewportWithNegativeLeftEdgeShiftsTheDrawing)
{
	Clear(TColor(0, 0, 0, 1));
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	mRenderer->PushViewport(TRect(-10, 0, 54, 64));
	ASSERT_TRUE(mRenderer->Begin2d());
	mRenderer->SetBlendMode(TRenderer::kBlendOpaque);
	TTransformedLitVert quad[4];
	// Pixels 10..20 of the viewport are surface columns 0..10.
	Quad(quad, 10, 5, 20, 15, TColor32(255, 255, 0, 255));
	TVertexSet set(quad, 4);
	mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
	mRenderer->End2d();
	mRenderer->PopViewport();
	mRenderer->EndDraw(false);
	EXPECT_TRUE(NearColor(Pixel(0, 10), TColor32(255, 255, 0, 255)));
	EXPECT_TRUE(NearColor(Pixel(9, 10), TColor32(255, 255, 0, 255)));
	EXPECT_TRUE(NearColor(Pixel(10, 10), TColor32(0, 0, 0, 255)));
	EXPECT_TRUE(NearColor(Pixel(19, 10), TColor32(0, 0, 0, 255)));
}

TEST_F(GLPixelTest, PreScaledVerticesIgnoreTheViewportButAreClippedToIt)
{
	Clear(TColor(0, 0, 0, 1));
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	mRenderer->PushViewport(TRect(40, 0, 80, 96));
	ASSERT_TRUE(mRenderer->Begin2d());
	mRenderer->SetBlendMode(TRenderer::kBlendOpaque);
	TPreScaledTransformedLitVert quad[4];
	Quad(quad, 30, 10, 60, 20, TColor32(0, 0, 255, 255));
	TVertexSet set(quad, 4);
	mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
	mRenderer->End2d();
	mRenderer->PopViewport();
	mRenderer->EndDraw(false);
	EXPECT_TRUE(NearColor(Pixel(35, 15), TColor32(0, 0, 0, 255)));   // left of the viewport
	EXPECT_TRUE(NearColor(Pixel(40, 15), TColor32(0, 0, 255, 255))); // absolute position
	EXPECT_TRUE(NearColor(Pixel(59, 15), TColor32(0, 0, 255, 255)));
	EXPECT_TRUE(NearColor(Pixel(60, 15), TColor32(0, 0, 0, 255)));
	// Viewport and scissor are back: a fill at the viewport's origin lands at (40, 0).
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	mRenderer->PushViewport(TRect(40, 0, 80, 96));
	mRenderer->FillRect(TURect(0, 0, 2, 2), TColor(1, 0, 0, 1));
	mRenderer->PopViewport();
	mRenderer->EndDraw(false);
	EXPECT_TRUE(NearColor(Pixel(40, 0), TColor32(255, 0, 0, 255)));
}

// Render targets: an 8 x 8 texture holding (10, 20, 30, 40), the screen's top-left corner
// holding (200, 0, 0, 100); the target is drawn with an opaque quad of (0, 255, 0, 50) over
// its left half.
TEST_F(GLPixelTest, EachRenderTargetMode)
{
	struct Case {
		char const* what;
		TRenderer::ERenderTargetMode mode;
		TColor32 left;  // texel (1, 4)
		TColor32 right; // texel (6, 4)
	};
	Case const cases[] = {
		{"replace opaque", TRenderer::kTargetReplaceOpaque, TColor32(0, 255, 0, 255), TColor32(200, 0, 0, 255)},
		{"replace", TRenderer::kTargetReplace, TColor32(0, 255, 0, 50), TColor32(200, 0, 0, 100)},
		{"modify opaque", TRenderer::kTargetModifyOpaque, TColor32(0, 255, 0, 255), TColor32(10, 20, 30, 255)},
		{"modify", TRenderer::kTargetModify, TColor32(0, 255, 0, 50), TColor32(10, 20, 30, 40)},
		// Only alpha changes, to the coverage: the blue channel of the grey drawn.
		{"alpha only", TRenderer::kTargetAlphaOnly, TColor32(10, 20, 30, 50), TColor32(10, 20, 30, 0)},
	};
	for (Case const& c : cases) {
		std::vector<TColor32> content(64, TColor32(10, 20, 30, 40));
		auto surface = std::make_shared<TGLPlainSurface>(8, 8, true, content.data());
		Clear(TColor(0, 0, 0, 1));
		ASSERT_TRUE(mRenderer->BeginDraw(false));
		mRenderer->FillRect(TURect(0, 0, 8, 8), TColor(200 / 255.0f, 0, 0, 100 / 255.0f));
		mRenderer->EndDraw(false);

		ASSERT_TRUE(mHandler->BeginRenderTarget(surface, c.mode)) << c.what;
		mHandler->Begin2d();
		mHandler->SetBlendMode(TRenderer::kBlendOpaque);
		TTransformedLitVert quad[4];
		Quad(quad, 0, 0, 4, 8, TColor32(0, 255, 0, 50));
		TVertexSet set(quad, 4);
		mHandler->DrawVertices(TRenderer::kTriangleFan, set);
		mHandler->End2d();
		mHandler->EndRenderTarget();
		EXPECT_TRUE(mHandler->RenderTargetIsScreen());

		std::vector<TColor32> texels = surface->ReadImage();
		EXPECT_TRUE(NearColor(texels[4 * 8 + 1], c.left)) << c.what;
		EXPECT_TRUE(NearColor(texels[4 * 8 + 6], c.right)) << c.what;
		EXPECT_TRUE(NearColor(texels[0], c.left)) << c.what << " top-left";
		EXPECT_TRUE(NearColor(texels[63], c.right)) << c.what << " bottom-right";
	}
}

TEST_F(GLPixelTest, AlphaOnlyPassAddsCoverage)
{
	struct Case {
		char const* what;
		TRenderer::EBlendMode mode;
		int draws;
		uint8_t alpha;
	};
	Case const cases[] = {
		{"normal adds", TRenderer::kBlendNormal, 1, 128},
		{"normal twice saturates", TRenderer::kBlendNormal, 2, 255},
		{"additive", TRenderer::kBlendAdditive, 1, 128},
		{"subtractive adds too", TRenderer::kBlendSubtractive, 2, 255},
		{"multiply keeps the cleared zero", TRenderer::kBlendMultiply, 1, 0},
		{"opaque writes", TRenderer::kBlendOpaque, 2, 128},
	};
	for (Case const& c : cases) {
		auto surface = std::make_shared<TGLPlainSurface>(8, 8, true);
		ASSERT_TRUE(mHandler->BeginRenderTarget(surface, TRenderer::kTargetAlphaOnly));
		mHandler->Begin2d();
		for (int i = 0; i < c.draws; ++i) {
			mHandler->SetBlendMode(c.mode);
			TTransformedLitVert quad[4];
			Quad(quad, 0, 0, 8, 8, TColor32(255, 0, 0, 128));
			TVertexSet set(quad, 4);
			mHandler->DrawVertices(TRenderer::kTriangleFan, set);
		}
		mHandler->End2d();
		mHandler->EndRenderTarget();
		EXPECT_TRUE(NearColor(surface->ReadImage()[9], TColor32(0, 0, 0, c.alpha))) << c.what;
	}

	// A fill in the pass adds its alpha as coverage; a textured draw multiplies the texture's
	// alpha in.
	std::vector<TColor32> half(64, TColor32(255, 255, 255, 128));
	auto source = std::make_shared<TGLPlainSurface>(8, 8, true, half.data());
	auto surface = std::make_shared<TGLPlainSurface>(8, 8, true);
	ASSERT_TRUE(mHandler->BeginRenderTarget(surface, TRenderer::kTargetAlphaOnly));
	mHandler->Begin2d();
	mHandler->FillRect(0, 0, 4, 8, TColor(1, 1, 1, 0.25f), nullptr);
	mHandler->SetTexture(source.get());
	mHandler->SetBlendMode(TRenderer::kBlendNormal);
	TTransformedLitVert quad[4];
	Quad(quad, 4, 0, 8, 8, TColor32(255, 255, 255, 255));
	for (int i = 0; i < 4; ++i)
		quad[i].mUV = TVec2(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f);
	TVertexSet set(quad, 4);
	mHandler->DrawVertices(TRenderer::kTriangleFan, set);
	mHandler->SetTexture(nullptr);
	mHandler->End2d();
	mHandler->EndRenderTarget();
	std::vector<TColor32> texels = surface->ReadImage();
	EXPECT_TRUE(NearColor(texels[1], TColor32(0, 0, 0, 64)));
	EXPECT_TRUE(NearColor(texels[6], TColor32(0, 0, 0, 128)));
}

TEST_F(GLPixelTest, RenderTargetLargerThanTheDisplayIsRefused)
{
	auto surface = std::make_shared<TGLPlainSurface>(256, 8, true);
	EXPECT_FALSE(mHandler->BeginRenderTarget(surface, TRenderer::kTargetReplace));
	EXPECT_TRUE(mHandler->RenderTargetIsScreen());
	EXPECT_EQ(mHandler->GetViewportDepth(), 1u);
}

TEST_F(GLPixelTest, CaptureIsTheRightWayUp)
{
	Clear(TColor(0, 0, 0, 1));
	// Red in the top-left quarter of an 8 x 8 corner, blue in its bottom-right quarter.
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	mRenderer->FillRect(TURect(0, 0, 4, 4), TColor(1, 0, 0, 0.5f));
	mRenderer->FillRect(TURect(4, 4, 8, 8), TColor(0, 0, 1, 1));
	auto capture = std::make_shared<TGLPlainSurface>(8, 8, true);
	mHandler->SetCaptureSurface(capture);
	mRenderer->EndDraw(true);
	EXPECT_EQ(mHandler->GetCaptureSurface(), nullptr); // once per arming
	std::vector<TColor32> texels = capture->ReadImage();
	EXPECT_TRUE(NearColor(texels[0], TColor32(255, 0, 0, 255)));
	EXPECT_TRUE(NearColor(texels[3 * 8 + 3], TColor32(255, 0, 0, 255)));
	EXPECT_TRUE(NearColor(texels[7 * 8 + 7], TColor32(0, 0, 255, 255)));
	EXPECT_TRUE(NearColor(texels[7 * 8 + 0], TColor32(0, 0, 0, 255)));
	EXPECT_TRUE(NearColor(texels[0 * 8 + 7], TColor32(0, 0, 0, 255)));
}

// A pixel of the window's own drawing buffer (not the offscreen picture), y downwards.
TColor32 WindowPixel(int32_t x, int32_t y, int32_t windowHeight)
{
	glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
	glReadBuffer(GL_BACK);
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	TColor32 c;
	glReadPixels(x, windowHeight - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &c);
	return c;
}

TEST_F(GLPixelTest, PresentShowsThePictureTheRightWayUpAndBlacksTheBars)
{
	// White, with red in the top-left 4 x 4 corner and blue in the bottom-right one.
	Clear(TColor(1, 1, 1, 1));
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	mRenderer->FillRect(TURect(0, 0, 4, 4), TColor(1, 0, 0, 1));
	mRenderer->FillRect(TURect(124, 92, 128, 96), TColor(0, 0, 1, 1));
	mRenderer->EndDraw(false);
	TColor32 const white(255, 255, 255, 255);
	TColor32 const red(255, 0, 0, 255);
	TColor32 const blue(0, 0, 255, 255);
	TColor32 const black(0, 0, 0, 255);
	struct Spot {
		int32_t x, y;
		TColor32 want;
	};
	// The window's size: the picture one to one, the whole window covered.
	EXPECT_EQ(mHandler->Present(128, 96), (TGLDisplayHandler::TGLBox{0, 0, 128, 96}));
	for (Spot const& s : {Spot{0, 0, red}, Spot{3, 3, red}, Spot{4, 4, white},
	                      Spot{127, 95, blue}, Spot{124, 92, blue}, Spot{123, 91, white},
	                      Spot{127, 0, white}, Spot{0, 95, white}})
		EXPECT_TRUE(NearColor(WindowPixel(s.x, s.y, 96), s.want)) << s.x << "," << s.y;
	// A drawable half as wide: the picture at half size in its middle, black above and
	// below it where the white picture was before.
	EXPECT_EQ(mHandler->Present(64, 96), (TGLDisplayHandler::TGLBox{0, 24, 64, 48}));
	for (Spot const& s : {Spot{0, 24, red}, Spot{63, 71, blue}, Spot{32, 48, white},
	                      Spot{10, 10, black}, Spot{50, 23, black}, Spot{10, 72, black},
	                      Spot{50, 90, black}})
		EXPECT_TRUE(NearColor(WindowPixel(s.x, s.y, 96), s.want)) << s.x << "," << s.y;
}

} // namespace

namespace {

// A frame limited to the part that changed leaves the screen as a whole frame would.
TEST_F(GLPixelTest, AFrameLimitedToWhatChangedShowsWhatAWholeFrameShows)
{
	// A background, a blended quad under the moving one, the moving one, a quad over it.
	auto draw = [&](float movingX) {
		mRenderer->FillRect(TURect(0, 0, 128, 96), TColor(0.2f, 0.3f, 0.4f, 1.0f));
		ASSERT_TRUE(mRenderer->Begin2d());
		mRenderer->SetBlendMode(TRenderer::kBlendNormal);
		TTransformedLitVert quad[4];
		Quad(quad, 10, 10, 100, 40, TColor32(250, 40, 40, 160));
		{
			TVertexSet set(quad, 4);
			mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
		}
		Quad(quad, movingX, 20, movingX + 16.5f, 36.5f, TColor32(40, 250, 40, 200));
		{
			TVertexSet set(quad, 4);
			mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
		}
		// Far below, the other way.
		Quad(quad, 120 - movingX, 80, 128 - movingX, 90, TColor32(250, 250, 40, 255));
		{
			TVertexSet set(quad, 4);
			mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
		}
		Quad(quad, 30, 30, 70, 80, TColor32(40, 40, 250, 120));
		{
			TVertexSet set(quad, 4);
			mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
		}
		mRenderer->End2d();
	};
	// One pass per area, as the window manager draws a frame that changed in a few places.
	auto frame = [&](float movingX, std::vector<TRect> const& areas) {
		ASSERT_TRUE(mRenderer->BeginDraw(false));
		for (TRect const& area : areas) {
			ASSERT_TRUE(mRenderer->SetFrameLimit(&area));
			draw(movingX);
		}
		if (areas.empty())
			draw(movingX);
		mRenderer->EndDraw(true);
	};
	auto screen = [&] {
		std::vector<TColor32> pixels(128 * 96);
		mHandler->ReadPixels(0, 0, 128, 96, pixels.data());
		return pixels;
	};

	frame(20, {});
	mRenderer->BeginProbe();
	draw(55);
	ASSERT_FALSE(mRenderer->EndProbe());
	std::vector<TRect> areas;
	ASSERT_TRUE(mRenderer->GetChangedAreas(&areas));
	// The moving quads where they were and where they are: the lower one has moved further
	// than the gap that joins two areas.
	EXPECT_EQ(areas, (std::vector<TRect>{TRect(17, 17, 75, 40), TRect(97, 77, 111, 93),
	                                     TRect(62, 77, 76, 93)}));
	frame(55, areas);
	std::vector<TColor32> const limited = screen();
	frame(55, {});
	std::vector<TColor32> const whole = screen();
	for (int32_t y = 0; y < 96; ++y)
		for (int32_t x = 0; x < 128; ++x)
			ASSERT_EQ(limited[size_t(y) * 128 + size_t(x)].Value(), whole[size_t(y) * 128 + size_t(x)].Value())
				<< "at " << x << ", " << y;

	// Outside the limit nothing is drawn, whatever the frame draws.
	TRect const corner(100, 60, 120, 90);
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	ASSERT_TRUE(mRenderer->SetFrameLimit(&corner));
	mRenderer->FillRect(TURect(0, 0, 128, 96), TColor(1, 1, 1, 1));
	mRenderer->EndDraw(true);
	EXPECT_TRUE(NearColor(Pixel(110, 70), TColor32(255, 255, 255, 255)));
	EXPECT_TRUE(NearColor(Pixel(5, 5), whole[5 * 128 + 5]));
	EXPECT_TRUE(NearColor(Pixel(99, 70), whole[70 * 128 + 99]));
	// The limit ends with its frame.
	frame(55, {});
	EXPECT_TRUE(NearColor(Pixel(110, 70), whole[70 * 128 + 110]));
}

} // namespace

namespace {

// A solid fill on whole pixels is written by clearing those pixels rather than by drawing it:
// the pixels must be the ones drawing gives, inside and outside, under a clip and a frame
// limit. A triangle strip over the same rectangle is always drawn, so it is the yardstick.
TEST_F(GLPixelTest, OpaqueSolidFillsLeaveThePixelsDrawingLeaves)
{
	struct TCase {
		char const* name;
		float left, top, right, bottom;
		TColor32 color;
		bool triangleList;
		TURect clip;
		TRect const* limit;
	};
	TRect const limit(30, 20, 90, 70);
	TURect const whole(0, 0, 128, 96);
	TCase const cases[] = {
		{"fan", 10, 12, 100, 80, TColor32(200, 30, 90, 255), false, whole, nullptr},
		{"triangle list, reaching off the screen", -20, -5, 60, 200, TColor32(10, 220, 40, 255),
		 true, whole, nullptr},
		{"clipped", 0, 0, 128, 96, TColor32(5, 6, 7, 255), false, TURect(20, 10, 70, 50), nullptr},
		{"limited and clipped", 0, 0, 128, 96, TColor32(250, 251, 252, 255), true,
		 TURect(0, 30, 128, 96), &limit},
		{"half pixels (drawn)", 10.5f, 12, 99.5f, 80, TColor32(200, 30, 90, 255), false, whole,
		 nullptr},
		{"translucent (drawn)", 10, 12, 100, 80, TColor32(200, 30, 90, 254), true, whole, nullptr},
	};
	auto background = [&] {
		mRenderer->FillRect(TURect(0, 0, 128, 96), TColor(0.2f, 0.3f, 0.4f, 1.0f));
		ASSERT_TRUE(mRenderer->Begin2d());
		mRenderer->SetBlendMode(TRenderer::kBlendNormal);
		DrawFan(5, 5, 120, 60, TColor32(250, 40, 40, 160));
		mRenderer->End2d();
	};
	auto frame = [&](TCase const& c, bool strip) {
		// A whole frame first, so a limited one keeps the same pixels outside its limit.
		EXPECT_TRUE(mRenderer->BeginDraw(false));
		background();
		mRenderer->EndDraw(true);
		EXPECT_TRUE(mRenderer->BeginDraw(false));
		if (c.limit)
			EXPECT_TRUE(mRenderer->SetFrameLimit(c.limit));
		background();
		EXPECT_TRUE(mRenderer->Begin2d());
		mRenderer->SetBlendMode(TRenderer::kBlendNormal);
		mRenderer->PushClippingRectangle(c.clip);
		TTransformedLitVert q[4];
		Quad(q, c.left, c.top, c.right, c.bottom, c.color);
		if (strip) {
			// Top left, top right, bottom left, bottom right.
			TTransformedLitVert v[4] = {q[0], q[1], q[3], q[2]};
			TVertexSet set(v, 4);
			mRenderer->DrawVertices(TRenderer::kTriangleStrip, set);
		} else if (c.triangleList) {
			TTransformedLitVert v[6] = {q[0], q[1], q[3], q[1], q[2], q[3]};
			TVertexSet set(v, 6);
			mRenderer->DrawVertices(TRenderer::kTriangleList, set);
		} else {
			DrawFan(c.left, c.top, c.right, c.bottom, c.color);
		}
		mRenderer->PopClippingRectangle();
		mRenderer->End2d();
		mRenderer->EndDraw(true);
		std::vector<TColor32> pixels(128 * 96);
		mHandler->ReadPixels(0, 0, 128, 96, pixels.data());
		return pixels;
	};
	for (TCase const& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<TColor32> const filled = frame(c, false);
		std::vector<TColor32> const drawn = frame(c, true);
		for (int32_t y = 0; y < 96; ++y)
			for (int32_t x = 0; x < 128; ++x)
				ASSERT_EQ(filled[size_t(y) * 128 + size_t(x)].Value(),
				          drawn[size_t(y) * 128 + size_t(x)].Value())
					<< "at " << x << ", " << y;
	}
	// The fill did reach the screen where nothing cut it.
	EXPECT_EQ(frame(cases[0], false)[40 * 128 + 50].Value(), TColor32(200, 30, 90, 255).Value());
}

} // namespace
