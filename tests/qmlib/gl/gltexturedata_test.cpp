// Textures on the OpenGL back end under Xvfb and Mesa: sprites drawn with each draw flag,
// uploads and read-backs, the colour key, copies between surfaces and fills, read back with
// glReadPixels and through Lock.
#include "qmlib/gl/gl_testutil.h"

#include "files/assetmanager.h"
#include "files/file.h"
#include "render/texture.h"
#include "gl/glinclude.h"
#include "gl/gltexturedata.h"

#include <cstdio>
#include <cstdlib>
#include "support/sourcedir.h"

namespace {

TColor32 const kRed(255, 0, 0, 255);
TColor32 const kGreen(0, 255, 0, 255);
TColor32 const kBlue(0, 0, 255, 255);
TColor32 const kWhite(255, 255, 255, 255);
TColor32 const kGrey(40, 40, 40, 255);

// Fixture for textures on a 128 x 96 display. Tests build or load a texture, draw or copy it, then
// check the screen through Pixel or the texture's own storage through Texel. Pictures are found
// under the prefix "img/", which SetUp registers, so SetUp must finish before a test loads one.
class GLTextureTest : public GLWindowTest {
protected:
	void SetUp() override
	{
		GLWindowTest::SetUp();
		// A skip in the base SetUp only returns from that function, so it has to be checked here
		// before the display is used.
		if (IsSkipped())
			return;
		OpenDisplay(128, 96);
		// Keeps a drawn cursor out of the pixels that the tests read.
		mPlatform->ShowCursor(false);
		TFile::ScanFolderForResources((std::string(QM_SOURCE_DIR) + "/tests/data/images").c_str(), "img/");
	}
	void TearDown() override
	{
		// The list and the answer derived from it are static and would carry over into the next
		// test. TearDown also runs after a skipped SetUp, so only static calls come before the
		// base class's.
		TPlatform::SetConfig("fillrect_buggy_renderers", str());
		TGLTextureData::ResetFillRectIsBuggy();
		GLWindowTest::TearDown();
	}

	// A 16 x 16 opaque texture: red, green / blue, white quadrants.
	std::shared_ptr<TTexture> Quadrants()
	{
		auto texture = TTexture::Create(16, 16, false);
		EXPECT_TRUE(texture);
		TTextureData* data = texture->GetData();
		// Right and bottom are exclusive: this fills texels 0..7 each way, and the next quadrant
		// starts at 8.
		data->FillRect(0, 0, 8, 8, TColor(1, 0, 0, 1), false);
		data->FillRect(8, 0, 16, 8, TColor(0, 1, 0, 1), false);
		data->FillRect(0, 8, 8, 16, TColor(0, 0, 1, 1), false);
		data->FillRect(8, 8, 16, 16, TColor(1, 1, 1, 1), false);
		return texture;
	}

	// Fills the screen with kGrey in a frame of its own. Callers then open a second frame with
	// BeginDraw(false) and rely on the grey still being there.
	void Background()
	{
		ASSERT_TRUE(mRenderer->BeginDraw(false));
		mRenderer->FillRect(TURect(0, 0, 128, 96), TColor(40 / 255.0f, 40 / 255.0f, 40 / 255.0f, 1));
		mRenderer->EndDraw(false);
	}

	static TColor32 Texel(std::shared_ptr<TTexture> const& texture, uint32_t x, uint32_t y)
	{
		TColor32* pixels = nullptr;
		uint32_t pitch = 0;
		// ASSERT_TRUE cannot be used in a function that returns a value, so a failed Lock is only
		// recorded here.
		EXPECT_TRUE(texture->Lock(&pixels, &pitch));
		// The pitch counts texels, not bytes, so it serves directly as the index step between
		// rows.
		return pixels ? pixels[size_t(y) * pitch + x] : TColor32();
	}
};

TEST_F(GLTextureTest, SpriteFlagsAsPixels)
{
	auto texture = Quadrants();
	ASSERT_TRUE(texture);
	// Expected colours by screen corner. Bit 1 swaps left and right, bit 2 swaps top and bottom,
	// and 3 does both, which puts white at the top left.
	struct Case {
		uint32_t flags;
		TColor32 topLeft, topRight, bottomLeft, bottomRight;
	} const cases[] = {
	    {0, kRed, kGreen, kBlue, kWhite},
	    {1, kGreen, kRed, kWhite, kBlue},
	    {2, kBlue, kWhite, kRed, kGreen},
	    {3, kWhite, kBlue, kGreen, kRed},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.flags);
		Background();
		ASSERT_TRUE(mRenderer->BeginDraw(false));
		ASSERT_TRUE(mRenderer->Begin2d());
		texture->DrawSprite(40, 40, 1.0f, 1.0f, 0.0f, c.flags); // covers 32..47
		mRenderer->End2d();
		mRenderer->EndDraw(false);
		// The probes at 34 and 45 sit two pixels inside the sprite's edges at 32 and 47, clear of
		// any edge rounding.
		EXPECT_TRUE(NearColor(Pixel(34, 34), c.topLeft));
		EXPECT_TRUE(NearColor(Pixel(45, 34), c.topRight));
		EXPECT_TRUE(NearColor(Pixel(34, 45), c.bottomLeft));
		EXPECT_TRUE(NearColor(Pixel(45, 45), c.bottomRight));
		// Two pixels outside the sprite on either side; a shifted or enlarged sprite would cover
		// one of them.
		EXPECT_TRUE(NearColor(Pixel(30, 30), kGrey));
		EXPECT_TRUE(NearColor(Pixel(49, 49), kGrey));
	}
	// Flag 8: the top-left corner at the position.
	Background();
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	ASSERT_TRUE(mRenderer->Begin2d());
	texture->DrawSprite(40, 40, 1.0f, 1.0f, 0.0f, TDrawSpec::kUseOrigin);
	mRenderer->End2d();
	mRenderer->EndDraw(false);
	// The sprite now covers 40..55, so 41 and 54 lie inside it while 38 and 57 still show the
	// background.
	EXPECT_TRUE(NearColor(Pixel(41, 41), kRed));
	EXPECT_TRUE(NearColor(Pixel(54, 54), kWhite));
	EXPECT_TRUE(NearColor(Pixel(38, 38), kGrey));
	EXPECT_TRUE(NearColor(Pixel(57, 57), kGrey));
}

TEST_F(GLTextureTest, LoadedImagesUploadAndReadBack)
{
	auto rgb = TTexture::Get("img/rgb.png", 0);
	ASSERT_TRUE(rgb);
	auto* data = dynamic_cast<TGLTextureData*>(rgb->GetData());
	ASSERT_NE(data, nullptr);
	EXPECT_FALSE(data->IsSlow());
	EXPECT_EQ(data->mSurfaceWidth, 512u); // square only by default
	EXPECT_EQ(data->mSurfaceHeight, 512u);
	// Tolerance 0: the texels must come back from OpenGL exactly as loaded.
	EXPECT_TRUE(NearColor(Texel(rgb, 299, 199), TColor32(255, 255, 242, 255), 0));
	EXPECT_TRUE(NearColor(Texel(rgb, 150, 100), TColor32(127, 128, 250, 255), 0));

	// With the option on, each side rounds up to its own power of two: 100 becomes 128 and 60
	// becomes 64. With it off, the shorter side is raised to the longer, so the same request gives
	// 128 x 128.
	mRenderer->SetOption("texture_rectangle", "1");
	auto created = TTexture::Create(100, 60, true);
	ASSERT_TRUE(created);
	EXPECT_EQ(created->GetData()->mSurfaceWidth, 128u);
	EXPECT_EQ(created->GetData()->mSurfaceHeight, 64u);
	mRenderer->SetOption("texture_rectangle", "0");
	auto square = TTexture::Create(100, 60, true);
	EXPECT_EQ(square->GetData()->mSurfaceHeight, 128u);

	// Mip-mapped images are built through GLU and draw.
	auto mip = TTexture::Get("img/rgba.png?mipmap", 2);
	ASSERT_TRUE(mip);
	EXPECT_TRUE(dynamic_cast<TGLTextureData*>(mip->GetData())->HasMipMaps());
	Background();
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	ASSERT_TRUE(mRenderer->Begin2d());
	mip->DrawSprite(0, 0, 1.0f, 1.0f, 0.0f, TDrawSpec::kUseOrigin);
	mRenderer->End2d();
	mRenderer->EndDraw(false);
	// Texel (60, 10): colour (240, 80, 200), alpha 240 over the grey (alpha blends too).
	double a = 240 / 255.0;
	// Works out to about (228, 78, 191, 241). Alpha blends against the background's 255, not
	// against 40.
	TColor32 want(uint8_t(std::lround(240 * a + 40 * (1 - a))), uint8_t(std::lround(80 * a + 40 * (1 - a))),
	              uint8_t(std::lround(200 * a + 40 * (1 - a))),
	              uint8_t(std::lround(240 * a + 255 * (1 - a))));
	EXPECT_TRUE(NearColor(Pixel(60, 10), want, 2));
}

TEST_F(GLTextureTest, UnlockKeepsOpaqueTexturesOpaque)
{
	auto opaque = TTexture::Create(8, 8, false);
	ASSERT_TRUE(opaque);
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	ASSERT_TRUE(opaque->Lock(&pixels, &pitch));
	// Index 3 is texel (3, 0); in the first row the pitch plays no part.
	pixels[3] = TColor32(10, 20, 30, 0);
	opaque->Unlock();
	EXPECT_EQ(Texel(opaque, 3, 0), TColor32(10, 20, 30, 255));
	auto alpha = TTexture::Create(8, 8, true);
	ASSERT_TRUE(alpha->Lock(&pixels, &pitch));
	// The same write as above, but a texture created with alpha keeps the 0.
	pixels[3] = TColor32(10, 20, 30, 0);
	alpha->Unlock();
	EXPECT_EQ(Texel(alpha, 3, 0), TColor32(10, 20, 30, 0));
}

TEST_F(GLTextureTest, ColourKeyOnce)
{
	auto keyed = TTexture::GetSimple("img/keyed.png");
	ASSERT_TRUE(keyed);
	keyed->GetData()->ProcessColor();
	EXPECT_TRUE(keyed->HasAlpha());
	EXPECT_EQ(Texel(keyed, 1, 0), TColor32(0, 0, 0, 0));
	EXPECT_EQ(Texel(keyed, 0, 0), TColor32(90, 90, 90, 255));
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	ASSERT_TRUE(keyed->Lock(&pixels, &pitch));
	// Puts a strong colour in by hand after the first pass. It must survive the second
	// ProcessColor call, which shows that the keying is not repeated.
	pixels[0] = TColor32(255, 0, 255, 255);
	keyed->Unlock();
	keyed->GetData()->ProcessColor();
	EXPECT_EQ(Texel(keyed, 0, 0), TColor32(255, 0, 255, 255));
}

TEST_F(GLTextureTest, CopiesBetweenSurfaces)
{
	auto source = Quadrants();
	auto target = TTexture::Create(32, 32, true);
	ASSERT_TRUE(source && target);
	// An 8 x 8 piece across the middle of the quadrants. It lands on 20..27 of the target: source
	// texel (4, 4), red, goes to (20, 20) and (11, 11), white, to (27, 27).
	TRect rect(4, 4, 12, 12);
	source->CopyPixels(20, 20, &rect, target); // GPU to GPU, cut at the target's edge
	EXPECT_EQ(Texel(target, 20, 20), kRed);
	EXPECT_EQ(Texel(target, 27, 27), kWhite);
	EXPECT_EQ(Texel(target, 19, 19), TColor32());

	// A simple picture wider than the display lives in memory and copies into GPU textures.
	auto slow = TTexture::GetSimple("img/rgb.png");
	ASSERT_TRUE(slow);
	EXPECT_TRUE(dynamic_cast<TGLTextureData*>(slow->GetData())->IsSlow());
	EXPECT_EQ(slow->GetData()->mFlags & TTextureData::kSlow, TTextureData::kSlow);
	// The last texel of this part, (299, 199), lands on (9, 9) of the target.
	TRect part(290, 190, 300, 200);
	slow->CopyPixels(0, 0, &part, target);
	EXPECT_EQ(Texel(target, 9, 9), TColor32(255, 255, 242, 255));
	// Nothing is copied into memory surfaces.
	source->CopyPixels(0, 0, nullptr, slow);
	// The source's texel (0, 0) is red, so a copy that did go through would show here.
	EXPECT_EQ(Texel(slow, 0, 0), TColor32(0, 0, 0, 255));

	// Onto the screen, from the GPU and from memory.
	Background();
	// A null rectangle takes the whole texture and a null target means the screen, so this covers
	// 10..25. The part copied next covers 60..69 by 10..19, which leaves (71, 21) grey.
	source->CopyPixels(10, 10, nullptr, nullptr);
	slow->CopyPixels(60, 10, &part, nullptr);
	EXPECT_TRUE(NearColor(Pixel(11, 11), kRed));
	EXPECT_TRUE(NearColor(Pixel(24, 24), kWhite));
	EXPECT_TRUE(NearColor(Pixel(69, 19), TColor32(255, 255, 242, 255)));
	EXPECT_TRUE(NearColor(Pixel(71, 21), kGrey));
}

TEST_F(GLTextureTest, FillsAndClears)
{
	auto opaque = TTexture::Create(16, 16, false);
	ASSERT_TRUE(opaque);
	// Covers columns 2..5 and rows 3..4, so texel (6, 3) just past the right edge stays untouched.
	mRenderer->FillRect(TURect(2, 3, 6, 5), TColor(0, 0, 1, 0), opaque);
	EXPECT_EQ(Texel(opaque, 2, 3), kBlue); // alpha forced to 1
	EXPECT_EQ(Texel(opaque, 6, 3), TColor32());
	opaque->GetData()->Clear();
	EXPECT_EQ(Texel(opaque, 2, 3), TColor32());

	// On a renderer named in the list, clearing goes through the fill: opaque textures
	// become opaque black.
	auto const* name = reinterpret_cast<char const*>(glGetString(GL_RENDERER));
	ASSERT_NE(name, nullptr);
	// The real name comes second in the semicolon-separated list, so matching only the first entry
	// or the whole string would not find it.
	TPlatform::SetConfig("fillrect_buggy_renderers", str("Other Renderer;") + name);
	// Needed after each change of the setting, so that FillRectIsBuggy answers from the new list.
	TGLTextureData::ResetFillRectIsBuggy();
	EXPECT_TRUE(TGLTextureData::FillRectIsBuggy());
	opaque->GetData()->Clear();
	EXPECT_EQ(Texel(opaque, 2, 3), TColor32(0, 0, 0, 255));
	auto alpha = TTexture::Create(16, 16, true);
	// The fill path must not force alpha on a texture that has it: a new one still reads as empty.
	EXPECT_EQ(Texel(alpha, 2, 3), TColor32());
	TPlatform::SetConfig("fillrect_buggy_renderers", str());
	TGLTextureData::ResetFillRectIsBuggy();
	EXPECT_FALSE(TGLTextureData::FillRectIsBuggy());
}

TEST_F(GLTextureTest, DemoPicturesDraw)
{
	TFile::ScanFolderForResources((std::string(QM_SOURCE_DIR) + "/data/assets/gfx").c_str(), "gfx/");
	auto logo = TTexture::Get("gfx/logo", 0);
	auto gem = TTexture::Get("gfx/gem", 0);
	// Set only while the sky loads, so the logo and the gem are loaded without it.
	TPlatform::SetConfig(TPlatform::kAutoMergeMask, "1");
	auto sky = TTexture::Get("gfx/sky", 0);
	TPlatform::SetConfig(TPlatform::kAutoMergeMask, str());
	ASSERT_TRUE(logo && gem && sky);
	EXPECT_TRUE(logo->HasAlpha());
	EXPECT_TRUE(gem->HasAlpha());
	EXPECT_TRUE(sky->HasAlpha());
	Background();
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	ASSERT_TRUE(mRenderer->Begin2d());
	sky->DrawSprite(64, 48, 1.0f, 0.5f, 0.0f, 0);
	logo->DrawSprite(0, 0, 1.0f, 0.5f, 0.0f, TDrawSpec::kUseOrigin);
	gem->DrawSprite(96, 64, 1.0f, 1.0f, 0.0f, 0);
	mRenderer->End2d();
	mRenderer->EndDraw(false);
	// The logo's inside at half size: (40 + 2y, 60, 200 - 2y) around its texel (64, 40).
	EXPECT_TRUE(NearColor(Pixel(32, 20), TColor32(80, 60, 160, 255), 3));
	// The gem's centre: (40, 220, 152).
	EXPECT_TRUE(NearColor(Pixel(96, 64), TColor32(40, 220, 152, 255), 3));
	// Optional: when the variable names a file, the frame is also saved there as a binary PPM,
	// with alpha dropped. A file that cannot be opened is passed over and does not fail the test.
	if (char const* shot = std::getenv("QM_TEXTURE_SHOT")) {
		std::vector<TColor32> pixels(128 * 96);
		mHandler->ReadPixels(0, 0, 128, 96, pixels.data());
		if (FILE* out = std::fopen(shot, "wb")) {
			std::fprintf(out, "P6 128 96 255\n");
			for (TColor32 c : pixels) {
				unsigned char rgb[3] = {c.Red(), c.Green(), c.Blue()};
				std::fwrite(rgb, 1, 3, out);
			}
			std::fclose(out);
		}
	}
}

} // namespace
