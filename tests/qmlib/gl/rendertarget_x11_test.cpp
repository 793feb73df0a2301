// The renderer's render targets, frame capture and statistics overlay on textures, the
// platform's cursor hand-off (drawn or the system's colour cursor) and the text services the
// platform installs, through OpenGL under Xvfb and Mesa.
#include "qmlib/gl/gl_testutil.h"

#include "text/minivecdraw.h"
#include "text/textgraphic.h"
#include "render/texture.h"
#include "base/debug.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;

class RenderTargetTest : public GLWindowTest {
protected:
	void SetUp() override
	{
		if (!SetUpDisplay(kWidth, kHeight))
			return;
		SetDbgSink([this](char const* line) { mDbg.push_back(line); });
	}

	void TearDown() override
	{
		SetDbgSink({});
		GLWindowTest::TearDown();
	}

	// The texture's texel (x, y), read back from OpenGL.
	static TColor32 Texel(TTexture& texture, uint32_t x, uint32_t y)
	{
		TColor32* pixels = nullptr;
		uint32_t pitch = 0;
		if (!texture.Lock(&pixels, &pitch) || !pixels)
			return TColor32(1, 2, 3, 4);
		TColor32 c = pixels[size_t(y) * pitch + x];
		texture.Unlock();
		return c;
	}

	// One frame filled with the colour, the rest up to the caller.
	void FillFrame(TColor const& color)
	{
		ASSERT_TRUE(mRenderer->BeginDraw(false));
		mRenderer->FillRect(TURect(0, 0, kWidth, kHeight), color);
	}

	void DrawQuad(float left, float top, float right, float bottom, TColor32 color)
	{
		TTransformedLitVert quad[4];
		Quad(quad, left, top, right, bottom, color);
		TVertexSet set(quad, 4);
		mRenderer->DrawVertices(TRenderer::kTriangleFan, set);
	}

	std::vector<std::string> mDbg;
};

TEST_F(RenderTargetTest, TextureDrawnAsARenderTargetHoldsThePictureTheRightWayUp)
{
	// A sprite texture: red top row over blue, drawn into the target's right half; the left
	// half gets an untextured green quad over the top half only.
	std::shared_ptr<TTexture> sprite = TTexture::Create(4, 4, true);
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	ASSERT_TRUE(sprite->Lock(&pixels, &pitch));
	for (uint32_t y = 0; y < 4; ++y)
		for (uint32_t x = 0; x < 4; ++x)
			pixels[y * pitch + x] = y == 0 ? TColor32(255, 0, 0, 255) : TColor32(0, 0, 255, 255);
	sprite->Unlock();

	std::shared_ptr<TTexture> target = TTexture::Create(16, 8, true);
	ASSERT_TRUE(mRenderer->BeginRenderTarget(target, TRenderer::kTargetModifyOpaque));
	EXPECT_TRUE(mRenderer->InDraw());
	EXPECT_TRUE(mRenderer->InRenderTarget());
	ASSERT_TRUE(mRenderer->Begin2d());
	mRenderer->SetBlendMode(TRenderer::kBlendOpaque);
	DrawQuad(0, 0, 8, 4, TColor32(0, 255, 0, 255));
	mRenderer->SetTexture(sprite);
	sprite->DrawSprite(TDrawSpec(TVec2(8, 0), 1.0f, 2.0f, TDrawSpec::kUseOrigin));
	mRenderer->SetTexture(nullptr);
	mRenderer->End2d();
	mRenderer->EndRenderTarget();
	EXPECT_FALSE(mRenderer->InDraw());
	EXPECT_FALSE(mRenderer->InRenderTarget());

	// The cleared texture kept its black where nothing was drawn; opaque mode makes alpha 255.
	EXPECT_TRUE(NearColor(Texel(*target, 1, 1), TColor32(0, 255, 0, 255)));
	EXPECT_TRUE(NearColor(Texel(*target, 1, 6), TColor32(0, 0, 0, 255)));
	EXPECT_TRUE(NearColor(Texel(*target, 12, 0), TColor32(255, 0, 0, 255)));
	EXPECT_TRUE(NearColor(Texel(*target, 12, 7), TColor32(0, 0, 255, 255)));
	EXPECT_TRUE(mDbg.empty()) << mDbg.front();

	// The texture now serves as a sprite on the screen, still the right way up.
	mPlatform->ShowCursor(false);
	FillFrame(TColor(1, 1, 1, 1));
	ASSERT_TRUE(mRenderer->Begin2d());
	mRenderer->SetTexture(target);
	target->DrawSprite(TDrawSpec(TVec2(100, 50), 1.0f, 1.0f, TDrawSpec::kUseOrigin));
	mRenderer->End2d();
	mRenderer->EndDraw(false);
	EXPECT_TRUE(NearColor(Pixel(101, 51), TColor32(0, 255, 0, 255)));
	EXPECT_TRUE(NearColor(Pixel(112, 57), TColor32(0, 0, 255, 255)));
}

TEST_F(RenderTargetTest, RenderTargetsAreRefusedWhereTheyCannotBeDrawn)
{
	std::shared_ptr<TTexture> target = TTexture::Create(8, 8, true);
	std::shared_ptr<TTexture> other = TTexture::Create(8, 8, true);
	std::shared_ptr<TTexture> simple = TTexture::GetSimple("__systemcursor__.png");
	std::shared_ptr<TTexture> tooWide = TTexture::Create(kWidth + 1, 8, true);
	ASSERT_TRUE(simple && simple->IsSimple());

	EXPECT_FALSE(mRenderer->BeginRenderTarget(nullptr, TRenderer::kTargetReplace));
	EXPECT_FALSE(mRenderer->BeginRenderTarget(simple, TRenderer::kTargetReplace));
	EXPECT_FALSE(mRenderer->BeginRenderTarget(tooWide, TRenderer::kTargetReplace));
	EXPECT_FALSE(mRenderer->InDraw());

	ASSERT_TRUE(mRenderer->BeginDraw(false));
	EXPECT_FALSE(mRenderer->BeginRenderTarget(target, TRenderer::kTargetReplace));
	EXPECT_TRUE(mHandler->RenderTargetIsScreen());
	mRenderer->EndDraw(false);

	ASSERT_TRUE(mRenderer->BeginRenderTarget(target, TRenderer::kTargetReplace));
	EXPECT_FALSE(mRenderer->BeginRenderTarget(other, TRenderer::kTargetReplace));
	mRenderer->EndRenderTarget();
	EXPECT_TRUE(mHandler->RenderTargetIsScreen());
	EXPECT_EQ(mHandler->GetViewportDepth(), 1u);
	// A second end without a target changes nothing.
	mRenderer->EndRenderTarget();
	EXPECT_EQ(mHandler->GetViewportDepth(), 1u);
}

TEST_F(RenderTargetTest, CaptureCopiesTheNextFinishedFrameOnce)
{
	mPlatform->ShowCursor(false);
	std::shared_ptr<TTexture> capture = TTexture::Create(kWidth, kHeight, true);
	std::shared_ptr<TTexture> narrow = TTexture::Create(kWidth - 1, kHeight, true);

	// A texture of another size than the screen is ignored; the arming stays as it was.
	mRenderer->SetCaptureTexture(narrow);
	EXPECT_EQ(mRenderer->GetCaptureTexture(), nullptr);
	mRenderer->SetCaptureTexture(capture);
	mRenderer->SetCaptureTexture(narrow);
	EXPECT_EQ(mRenderer->GetCaptureTexture(), capture);

	// Red over the top rows, blue at the bottom-right corner, alpha 0 in the middle.
	FillFrame(TColor(0, 1, 0, 0));
	mRenderer->FillRect(TURect(0, 0, kWidth, 10), TColor(1, 0, 0, 1));
	mRenderer->FillRect(TURect(kWidth - 10, kHeight - 10, kWidth, kHeight), TColor(0, 0, 1, 1));
	mRenderer->EndDraw(true);
	EXPECT_EQ(mRenderer->GetCaptureTexture(), nullptr);
	EXPECT_EQ(mHandler->GetCaptureSurface(), nullptr);
	EXPECT_TRUE(NearColor(Texel(*capture, 0, 0), TColor32(255, 0, 0, 255)));
	EXPECT_TRUE(NearColor(Texel(*capture, 5, 9), TColor32(255, 0, 0, 255)));
	EXPECT_TRUE(NearColor(Texel(*capture, 5, 10), TColor32(0, 255, 0, 255)));
	EXPECT_TRUE(NearColor(Texel(*capture, kWidth - 1, kHeight - 1), TColor32(0, 0, 255, 255)));
	EXPECT_TRUE(NearColor(Texel(*capture, 0, kHeight - 1), TColor32(0, 255, 0, 255)));

	// Once per arming: the next frame leaves the texture alone.
	FillFrame(TColor(1, 1, 1, 1));
	mRenderer->EndDraw(true);
	EXPECT_TRUE(NearColor(Texel(*capture, 0, 0), TColor32(255, 0, 0, 255)));
	// Disarming with an empty texture.
	mRenderer->SetCaptureTexture(capture);
	mRenderer->SetCaptureTexture(nullptr);
	FillFrame(TColor(1, 1, 1, 1));
	mRenderer->EndDraw(true);
	EXPECT_TRUE(NearColor(Texel(*capture, 0, 0), TColor32(255, 0, 0, 255)));
}

TEST_F(RenderTargetTest, StatisticsOverlayDrawsRedTextOverABlackCorner)
{
	mPlatform->ShowCursor(false);
	auto frame = [this] {
		FillFrame(TColor(1, 1, 1, 1));
		mRenderer->EndDraw(false);
	};
	frame();
	EXPECT_EQ(mRenderer->GetOverlayText(), nullptr);
	EXPECT_TRUE(NearColor(Pixel(10, 10), TColor32(255, 255, 255, 255)));

	mRenderer->ToggleHUD();
	frame();
	TTextGraphic* text = mRenderer->GetOverlayText();
	ASSERT_NE(text, nullptr);
	EXPECT_EQ(text->GetFont(), str("__DEFAULT"));
	EXPECT_EQ(std::string(text->GetText().c_str()).rfind("Vellumkit Version 4.0.24.2<br>", 0), 0u)
		<< text->GetText().c_str();
	// The corner is black, alpha 0 included, with red ink in it; outside it stays white.
	EXPECT_TRUE(NearColor(Pixel(299, 63), TColor32(0, 0, 0, 0)));
	EXPECT_TRUE(NearColor(Pixel(300, 10), TColor32(255, 255, 255, 255)));
	EXPECT_TRUE(NearColor(Pixel(10, 64), TColor32(255, 255, 255, 255)));
	std::vector<TColor32> corner(300 * 64);
	mHandler->ReadPixels(0, 0, 300, 64, corner.data());
	int red = 0;
	for (TColor32 c : corner)
		red += c.Red() > 128 && c.Green() < 64 && c.Blue() < 64;
	EXPECT_GT(red, 200) << "the four lines of statistics in red";

	// Later frames reuse the text; switching off leaves the picture alone.
	frame();
	EXPECT_EQ(mRenderer->GetOverlayText(), text);
	mRenderer->ToggleHUD();
	frame();
	EXPECT_TRUE(NearColor(Pixel(10, 10), TColor32(255, 255, 255, 255)));
	EXPECT_TRUE(mDbg.empty()) << mDbg.front();
}

TEST_F(RenderTargetTest, PlatformOwnsTheFontRegistryAndTheRasteriser)
{
	TPlatformData* data = mPlatform->GetPlatformData();
	EXPECT_EQ(TTextGraphic::GetInstalledFontData(), &data->mFonts);
	ASSERT_NE(data->mGlyphRasteriser, nullptr);
	EXPECT_EQ(TTextGraphic::GetInstalledRasteriser(), data->mGlyphRasteriser);
	EXPECT_EQ(TTextGraphic::GetRasteriser(), data->mGlyphRasteriser);
	// A second display set-up keeps it.
	TQmMiniVecDraw* first = data->mGlyphRasteriser;
	mPlatform->SetDisplay(kWidth, kHeight, false);
	EXPECT_EQ(data->mGlyphRasteriser, first);

	mPlatform.reset();
	EXPECT_EQ(TTextGraphic::GetInstalledFontData(), nullptr);
	EXPECT_EQ(TTextGraphic::GetInstalledRasteriser(), nullptr);
}

TEST_F(RenderTargetTest, HardwareCursorOptionSwitchesToTheSystemsColourCursor)
{
	TPlatformData* data = mPlatform->GetPlatformData();
	// The first display set-up gave the drawn cursor: with the mouse at the window's centre,
	// a frame shows the arrow's tip there.
	ASSERT_FALSE(data->HasHardwareCursor());
	std::shared_ptr<TGLSurface> drawn = mHandler->GetCursor();
	ASSERT_NE(drawn, nullptr);
	ASSERT_TRUE(data->IsMouseInContent());
	TPoint mouse = data->GetMouse();
	auto frameAtMouse = [&] {
		FillFrame(TColor(1, 1, 0, 1));
		mRenderer->EndDraw(true);
		return Pixel(mouse.x, mouse.y);
	};
	EXPECT_FALSE(NearColor(frameAtMouse(), TColor32(255, 255, 0, 255)));

	// A hardware request is refused while the option is off.
	data->SetCursor(TGLDisplayHandler::MakeBuiltInCursor(), TPoint(3, 3), true);
	EXPECT_EQ(mHandler->GetCursor(), drawn);

	mRenderer->SetOption("mac_use_hw_cursors", "1");
	ASSERT_TRUE(data->HasHardwareCursor()) << (mDbg.empty() ? "" : mDbg.back());
	EXPECT_NE(SDL_GetCursor(), SDL_GetDefaultCursor());
	EXPECT_EQ(mHandler->GetCursor(), nullptr);
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
	EXPECT_TRUE(NearColor(frameAtMouse(), TColor32(255, 255, 0, 255))) << "nothing drawn";
	mPlatform->ShowCursor(false);
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
	mPlatform->ShowCursor(true);
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
	// A new picture, hardware asked for, becomes the system's cursor too.
	SDL_Cursor* before = SDL_GetCursor();
	data->SetCursor(TGLDisplayHandler::MakeBuiltInCursor(), TPoint(1, 1), true);
	EXPECT_TRUE(data->HasHardwareCursor());
	EXPECT_NE(SDL_GetCursor(), before);

	// Back to the drawn cursor.
	mRenderer->SetOption("mac_use_hw_cursors", "0");
	EXPECT_FALSE(data->HasHardwareCursor());
	EXPECT_EQ(SDL_GetCursor(), SDL_GetDefaultCursor());
	EXPECT_NE(mHandler->GetCursor(), nullptr);
	EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "hidden over the picture";
	EXPECT_FALSE(NearColor(frameAtMouse(), TColor32(255, 255, 0, 255)));
	EXPECT_TRUE(mDbg.empty()) << mDbg.front();
}

} // namespace
