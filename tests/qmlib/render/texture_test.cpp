// Textures without OpenGL: cache keys, name options and extension search, the decoders over
// the sample pictures (tests/data/images, made by tools/mkimages), surface sizes, masks,
// size limits, and sprite quads through the recording renderer.
#include "files/assetmanager.h"
#include "files/file.h"
#include "render/imagefile.h"
#include "render/memorytexturedata.h"
#include "text/minivecrenderersink.h"
#include "app/platform.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "qmlib/files/file_testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include "support/logexpect.h"
#include "support/sourcedir.h"

// Lets gtest messages show a colour by its channels. It stands in the global namespace with
// TColor32, outside the unnamed one, so that gtest's templates find it by the argument's type. The
// casts to int print numbers where a byte would come out as a character.
static std::ostream& operator<<(std::ostream& out, TColor32 const& c)
{
	return out << "(r" << int(c.Red()) << " g" << int(c.Green()) << " b" << int(c.Blue()) << " a"
	           << int(c.Alpha()) << ")";
}

namespace {

::testing::AssertionResult Near(TColor32 got, TColor32 want, int tol)
{
	// The tolerance applies to each channel by itself and is inclusive: with 4, a wanted 128
	// accepts 124 to 132. The channels are taken as int so that the difference can go below zero.
	auto off = [tol](int a, int b) { return std::abs(a - b) > tol; };
	if (off(got.Red(), want.Red()) || off(got.Green(), want.Green()) ||
	    off(got.Blue(), want.Blue()) || off(got.Alpha(), want.Alpha()))
		return ::testing::AssertionFailure() << "got " << got << ", want " << want;
	return ::testing::AssertionSuccess();
}

// Gives each test the sample pictures under "img/", an asset manager of its own as the texture
// cache, and a recording renderer of 800 x 600. File layer, asset manager, renderer and settings
// are all global, so TearDown undoes each of them.
class TextureTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		filetest::ResetFileLayer();
		TFile::ScanFolderForResources((std::string(QM_SOURCE_DIR) + "/tests/data/images").c_str(), "img/");
		TAssetManager::SetInstance(&mAssets);
		mRecorder = TRecordingRenderer::Install(800, 600);
		// Both settings change how textures load or draw. They are cleared here as well as in
		// TearDown, so a test starts from the defaults whatever ran before it.
		TPlatform::SetConfig(TPlatform::kAutoMergeMask, str());
		TPlatform::SetConfig(TPlatform::kSoftwareTextureCulling, str());
	}
	void TearDown() override
	{
		TPlatform::SetConfig(TPlatform::kAutoMergeMask, str());
		TPlatform::SetConfig(TPlatform::kSoftwareTextureCulling, str());
		TRenderer::DeleteInstance();
		// mAssets is a member of the fixture, so the global pointer to it has to be withdrawn
		// before the fixture is destroyed.
		TAssetManager::SetInstance(nullptr);
		filetest::ResetFileLayer();
	}

	// Reads one texel of the surface. The pitch counts texels, not bytes, and may be wider than
	// the image. When Lock gives no pixels, the failure is recorded and a default colour returned,
	// so the test goes on without reading through null.
	static TColor32 Texel(std::shared_ptr<TTexture> const& texture, uint32_t x, uint32_t y)
	{
		TColor32* pixels = nullptr;
		uint32_t pitch = 0;
		EXPECT_TRUE(texture->Lock(&pixels, &pitch));
		return pixels ? pixels[size_t(y) * pitch + x] : TColor32();
	}

	TAssetManager mAssets;
	TRecordingRenderer* mRecorder = nullptr;
};

// ---- cache keys, options, surface sizes ----

TEST(TextureKeyTest, KeysFromNamesAndFlags)
{
	// The three flags stand for alpha, mipmap and simple, and add ":a", ":m" and ":s" in that
	// order. Backslashes become slashes, so both spellings of a path share one cache entry.
	EXPECT_EQ(TTextureData::TextureHandle(str("gfx\\logo"), true, true, false), str("gfx/logo:a:m:tex"));
	EXPECT_EQ(TTextureData::TextureHandle(str("cursor.png"), false, false, true), str("cursor.png:s:tex"));
	EXPECT_EQ(TTextureData::TextureHandle(str("a.png"), false, false, false), str("a.png:tex"));
	// The merged form keeps backslashes.
	EXPECT_EQ(TTextureData::TextureHandle(str("a.jpg"), str("a_mask.png"), false, false),
	          str("a.jpg:a_mask.png:tex"));
	// With a mask, the two flags are mipmap and simple; this form of the key has no ":a".
	EXPECT_EQ(TTextureData::TextureHandle(str("x\\a.jpg"), str("m.png"), true, true),
	          str("x\\a.jpg:m.png:m:s:tex"));
}

TEST(TextureKeyTest, RenderTargetKeyIsTheWholePointerInLowerCaseHex)
{
	// The key is made from the pointer's value and the texture is not read, so an invented address
	// will do. All 16 digits are used, including the upper half.
	auto const* fake = reinterpret_cast<TTexture const*>(uintptr_t(0x7fABCDEF12345678ull));
	EXPECT_EQ(TTexture::RenderTargetKey(fake), str("7fabcdef12345678:tex:r"));
}

TEST(TextureKeyTest, NameOptions)
{
	// The values are bits: 2 asks for alpha, 4 refuses it, 8 is mipmap, 16 simple and 32 slow.
	// "?alpha" on 4 gives 2, so it clears the refusal as well as setting its own bit, and "?slow"
	// brings the simple bit with it.
	struct Case {
		char const* options;
		uint8_t before, after;
	} const cases[] = {
	    {"?slow", 0, 16 | 32},
	    {"?simple", 0, 16},
	    {"?alpha", 4, 2},
	    {"?mipmap", 0, 8},
	    {"?mipmapalpha", 4, 8 | 2},   // no separator needed
	    {"?SLOW", 0, 0},              // case-sensitive
	    {"?nothing", 4, 4},
	};
	for (Case const& c : cases)
		EXPECT_EQ(TTextureData::ApplyOptions(str(c.options), c.before), c.after) << c.options;
}

TEST(TextureKeyTest, SurfaceSizes)
{
	// Each side is rounded up to a power of two, and a square surface takes the larger result for
	// both: 100 x 60 becomes 128 x 64, or 128 x 128. A side that is a power already stays, and 0
	// stays 0 unless the square form raises it, as 0 x 5 becoming 8 x 8 shows.
	struct Case {
		uint32_t w, h;
		bool square;
		uint32_t sw, sh;
	} const cases[] = {
	    {100, 60, false, 128, 64}, {100, 60, true, 128, 128}, {64, 64, true, 64, 64},
	    {64, 64, false, 64, 64},   {1, 1, true, 1, 1},        {0, 0, false, 0, 0},
	    {0, 5, true, 8, 8},        {300, 200, false, 512, 256}, {3, 1025, false, 4, 2048},
	};
	for (Case const& c : cases) {
		uint32_t sw = 0, sh = 0;
		TTextureData::SurfaceSize(c.w, c.h, c.square, &sw, &sh);
		EXPECT_EQ(sw, c.sw) << c.w << "x" << c.h << " square " << c.square;
		EXPECT_EQ(sh, c.sh) << c.w << "x" << c.h << " square " << c.square;
	}
}

// ---- decoders ----

enum EKind { kPng, kJpeg, kJp2 };

// One picture and what its decoder must return. The side is that of the padded square buffer, a
// power of two that holds the larger dimension: 512 for 300 x 200. Sample points may lie in the
// padding.
struct DecodeCase {
	char const* name;
	EKind kind;
	int w, h, side, alpha;
	struct {
		int x, y;
		TColor32 color; // expected red, green, blue, alpha
	} samples[3];
	int tolerance;
};

// Pictures that store the same content in different ways share their expected colours: the 16-bit
// PNG matches the 8-bit one, and the 12-bit grey JPEG 2000 matches the plain grey one. The
// tolerance is 0 except for JPEG, whose compression loses a little.
TEST_F(TextureTest, DecoderTable)
{
	DecodeCase const cases[] = {
	    {"img/rgb.png", kPng, 300, 200, 512, 0,
	     {{0, 0, TColor32(0, 0, 0, 255)}, {299, 199, TColor32(255, 255, 242, 255)}, {150, 100, TColor32(127, 128, 250, 255)}}, 0},
	    {"img/rgba.png", kPng, 64, 32, 64, 1,
	     {{0, 0, TColor32(0, 0, 200, 0)}, {10, 3, TColor32(40, 24, 200, 40)}, {63, 31, TColor32(252, 248, 200, 252)}}, 0},
	    {"img/rgba16.png", kPng, 64, 32, 64, 1,
	     {{10, 3, TColor32(40, 24, 200, 40)}, {63, 31, TColor32(252, 248, 200, 252)}, {0, 0, TColor32(0, 0, 200, 0)}}, 0},
	    {"img/palette_trns.png", kPng, 16, 16, 16, 1,
	     {{0, 0, TColor32(255, 0, 0, 0)}, {12, 2, TColor32(0, 255, 0, 255)}, {2, 12, TColor32(0, 0, 255, 128)}}, 0},
	    {"img/palette.png", kPng, 16, 16, 16, 0,
	     {{0, 0, TColor32(255, 0, 0, 255)}, {12, 12, TColor32(255, 255, 0, 255)}, {2, 12, TColor32(0, 0, 255, 255)}}, 0},
	    {"img/greyalpha.png", kPng, 20, 10, 32, 1,
	     {{0, 0, TColor32(0, 0, 0, 0)}, {5, 4, TColor32(60, 60, 60, 100)}, {19, 9, TColor32(228, 228, 228, 225)}}, 0},
	    {"img/photo.jpg", kJpeg, 64, 48, 64, 0,
	     {{0, 0, TColor32(0, 0, 128, 255)}, {32, 20, TColor32(128, 100, 128, 255)}, {63, 47, TColor32(252, 235, 128, 255)}}, 4},
	    {"img/greyphoto.jpg", kJpeg, 64, 48, 64, 0,
	     {{0, 0, TColor32(0, 0, 0, 255)}, {32, 20, TColor32(128, 128, 128, 255)}, {63, 47, TColor32(252, 252, 252, 255)}}, 4},
	    {"img/rgba.jp2", kJp2, 64, 32, 64, 1,
	     {{0, 0, TColor32(0, 0, 200, 0)}, {10, 3, TColor32(40, 24, 200, 40)}, {63, 31, TColor32(252, 248, 200, 252)}}, 0},
	    {"img/grey.jp2", kJp2, 24, 12, 32, 0,
	     {{0, 0, TColor32(0, 0, 0, 255)}, {3, 2, TColor32(32, 32, 32, 255)}, {23, 11, TColor32(241, 241, 241, 255)}}, 0},
	    // 12-bit samples are shifted down to 8 bits.
	    {"img/grey12.jp2", kJp2, 24, 12, 32, 0,
	     {{0, 0, TColor32(0, 0, 0, 255)}, {3, 2, TColor32(32, 32, 32, 255)}, {23, 11, TColor32(241, 241, 241, 255)}}, 0},
	    // A bare codestream; padding repeats the last column and row.
	    {"img/rgb.j2k.jp2", kJp2, 64, 48, 64, 0,
	     {{0, 0, TColor32(0, 0, 128, 255)}, {63, 47, TColor32(252, 235, 128, 255)}, {63, 63, TColor32(252, 235, 128, 255)}}, 0},
	};
	for (DecodeCase const& c : cases) {
		SCOPED_TRACE(c.name);
		unsigned char* pixels = nullptr;
		// Alpha starts at -1, which no case expects, so a decoder that does not write it fails the
		// comparison below.
		int w = 0, h = 0, side = 0, alpha = -1;
		unsigned long background = 0;
		// The kind picks the loader, and the same kind picks the free function at the end of the
		// loop: a buffer goes back to the decoder that made it.
		bool ok = c.kind == kPng    ? EzPngLoadImage(c.name, &pixels, &w, &h, &side, &background, &alpha)
		          : c.kind == kJpeg ? EzJpegLoadImage(c.name, &pixels, &w, &h, &side)
		                            : EzJp2LoadImage(c.name, &pixels, &w, &h, &side, &alpha);
		ASSERT_TRUE(ok);
		ASSERT_NE(pixels, nullptr);
		EXPECT_EQ(w, c.w);
		EXPECT_EQ(h, c.h);
		EXPECT_EQ(side, c.side);
		// The JPEG loader has no alpha result, so there is nothing to compare for it.
		if (c.kind != kJpeg) {
			EXPECT_EQ(alpha, c.alpha);
		}
		// The buffer holds four bytes for each texel, in TColor32's layout. Its rows are side
		// texels long, not w, so that is the step used for indexing.
		auto const* texels = reinterpret_cast<TColor32 const*>(pixels);
		for (auto const& s : c.samples)
			EXPECT_TRUE(Near(texels[size_t(s.y) * size_t(side) + size_t(s.x)], s.color, c.tolerance))
			    << "at " << s.x << "," << s.y;
		(c.kind == kPng ? EzPngFreeImage : c.kind == kJpeg ? EzJpegFreeImage : EzJp2FreeImage)(pixels);
	}
}

TEST_F(TextureTest, DamagedAndMissingFilesFail)
{
	unsigned char* pixels = nullptr;
	int w = 0, h = 0, side = 0, alpha = 0;
	// A JPEG cut short still decodes (its tail reads as an end-of-image marker).
	ASSERT_TRUE(EzJpegLoadImage("img/truncated.jpg", &pixels, &w, &h, &side));
	EXPECT_EQ(w, 64);
	EXPECT_EQ(h, 48);
	EzJpegFreeImage(pixels);
	EXPECT_FALSE(EzJpegLoadImage("img/empty.jpg", &pixels, &w, &h, &side));
	// Before this call pixels still held the address of the buffer freed above. Null shows that a
	// failing load overwrites the pointer, so a caller cannot free the old buffer twice.
	EXPECT_EQ(pixels, nullptr);
	// Wrong decoder for the file, or no file.
	EXPECT_FALSE(EzPngLoadImage("img/photo.jpg", &pixels, &w, &h, &side, nullptr, &alpha));
	EXPECT_FALSE(EzJpegLoadImage("img/rgb.png", &pixels, &w, &h, &side));
	EXPECT_FALSE(EzJp2LoadImage("img/rgb.png", &pixels, &w, &h, &side, &alpha));
	EXPECT_FALSE(EzPngLoadImage("img/nothing.png", &pixels, &w, &h, &side, nullptr, &alpha));
	// Sides above the limit are refused from the header.
	EXPECT_FALSE(EzPngLoadImage("img/wide.png", &pixels, &w, &h, &side, nullptr, &alpha));
	// The last argument raises the limit on the sides. The picture is 1025 wide, too much for the
	// default, and its buffer side becomes 2048.
	ASSERT_TRUE(EzPngLoadImage("img/wide.png", &pixels, &w, &h, &side, nullptr, &alpha, 2048));
	EXPECT_EQ(side, 2048);
	EzPngFreeImage(pixels);
	// The limit of 63 is one below the 64-texel width of both pictures, so the same files that
	// load elsewhere in these tests are refused here.
	EXPECT_FALSE(EzJp2LoadImage("img/rgba.jp2", &pixels, &w, &h, &side, &alpha, 63));
	EXPECT_FALSE(EzJpegLoadImage("img/photo.jpg", &pixels, &w, &h, &side, 63));
}

// ---- TTexture ----

TEST_F(TextureTest, SurfaceOfA300x200Png)
{
	// Without the square rule each side is rounded up by itself, so 300 x 200 gets a surface of
	// 512 x 256.
	mRecorder->SetSquareOnly(false);
	auto texture = TTexture::Get("img/rgb.png", 0);
	ASSERT_TRUE(texture);
	TTextureData* data = texture->GetData();
	EXPECT_EQ(texture->GetWidth(), 300u);
	EXPECT_EQ(texture->GetHeight(), 200u);
	EXPECT_EQ(data->mSurfaceWidth, 512u);
	EXPECT_EQ(data->mSurfaceHeight, 256u);
	// The pads are half of the unused surface: (512 - 300) / 2 = 106 and (256 - 200) / 2 = 28.
	EXPECT_EQ(data->mPadX, 106);
	EXPECT_EQ(data->mPadY, 28);
	EXPECT_EQ(texture->GetInternalSize(), std::make_pair(512u, 256u));
	EXPECT_FALSE(texture->HasAlpha()); // taken from the file
	EXPECT_EQ(data->mName, str("img/rgb.png"));
	// Rows were moved together for the narrower surface pitch: texel (299, 199) is in place.
	EXPECT_TRUE(Near(Texel(texture, 299, 199), TColor32(255, 255, 242, 255), 0));

	mRecorder->SetSquareOnly(true);
	// Flag 2 gives this request a key of its own. With flag 0 it would find the texture still held
	// above in the cache, with its 512 x 256 surface.
	auto square = TTexture::Get("img/rgb.png", 2);
	ASSERT_TRUE(square);
	EXPECT_EQ(square->GetData()->mSurfaceWidth, 512u);
	EXPECT_EQ(square->GetData()->mSurfaceHeight, 512u);
	EXPECT_TRUE(square->HasAlpha()); // request flag 2
}

TEST_F(TextureTest, CachingByKey)
{
	auto a = TTexture::Get("img/rgba.png", 0);
	auto b = TTexture::Get("img/rgba.png", 0);
	ASSERT_TRUE(a);
	// The same name and flags give the same object, not an equal copy, so a change made through
	// one pointer shows through the other.
	EXPECT_EQ(a, b);
	auto withAlpha = TTexture::Get("img/rgba.png", 2);
	EXPECT_NE(a, withAlpha);
	EXPECT_TRUE(mAssets.GetAsset("img/rgba.png:tex"));
	EXPECT_TRUE(mAssets.GetAsset("img/rgba.png:a:tex"));
	// Keys are case-sensitive even where the files are not.
	auto upper = TTexture::Get("IMG/RGBA.png", 0);
	ASSERT_TRUE(upper);
	EXPECT_NE(upper, a);
	// Options stay in the key but not in the file name.
	auto mip = TTexture::Get("img/rgba.png?mipmap", 0);
	ASSERT_TRUE(mip);
	EXPECT_TRUE(mAssets.GetAsset("img/rgba.png?mipmap:tex"));
	EXPECT_EQ(mip->GetData()->mName, str("img/rgba.png?mipmap"));
	EXPECT_TRUE(mip->GetData()->mFlags & TTextureData::kMipMap);
	// A freed texture's entry expires and the next request loads again.
	TTexture* old = a.get();
	// The cache does not keep a texture alive. Both a and b share this one, so both have to let go
	// before its entry expires; the variants held below other keys do not count.
	a.reset();
	b.reset();
	EXPECT_FALSE(mAssets.GetAsset("img/rgba.png:tex"));
	auto again = TTexture::Get("img/rgba.png", 0);
	ASSERT_TRUE(again);
	(void)old;
}

TEST_F(TextureTest, FlagsFromRequestsAndFiles)
{
	auto fromFile = TTexture::Get("img/rgba.png", 0);
	ASSERT_TRUE(fromFile);
	EXPECT_TRUE(fromFile->HasAlpha());
	// Masked to these two bits, the flags show that alpha was taken from the file and that no
	// mipmaps were asked for.
	EXPECT_EQ(fromFile->GetData()->mFlags & (TTextureData::kAlphaFromFile | TTextureData::kMipMap),
	          TTextureData::kAlphaFromFile);
	// Request flag 4 refuses the alpha that the file has, and flag 1 asks for mipmaps.
	auto opaque = TTexture::Get("img/rgba.png", 4 | 1);
	ASSERT_TRUE(opaque);
	EXPECT_FALSE(opaque->HasAlpha());
	EXPECT_TRUE(opaque->GetData()->mFlags & TTextureData::kMipMap);
	// "alpha" overrides request flag 4.
	auto forced = TTexture::Get("img/rgb.png?alpha", 4);
	ASSERT_TRUE(forced);
	EXPECT_TRUE(forced->HasAlpha());
	auto simple = TTexture::GetSimple("img/palette.png");
	ASSERT_TRUE(simple);
	EXPECT_TRUE(simple->IsSimple());
	EXPECT_FALSE(simple->HasAlpha());
	EXPECT_TRUE(mAssets.GetAsset("img/palette.png:s:tex"));
	// A palette picture has alpha only when its file carries transparency entries: palette.png
	// above has none, this one does.
	EXPECT_TRUE(TTexture::GetSimple("img/palette_trns.png")->HasAlpha());
	EXPECT_TRUE(TTexture::Get("img/greyalpha.png", 0)->HasAlpha());
	EXPECT_FALSE(TTexture::Get("img/grey.jp2", 0)->HasAlpha());
}

TEST_F(TextureTest, ExtensionSearch)
{
	// PNG, then JPEG, then JPEG-2000.
	auto both = TTexture::Get("img/both", 0);
	// There is no both.png, so the search moves on to the JPEG and stops there, although a JPEG
	// 2000 file of that name exists too. The different widths tell which one was loaded.
	ASSERT_TRUE(both);
	EXPECT_EQ(both->GetWidth(), 64u); // the JPEG, not the 24-wide JPEG-2000 picture
	EXPECT_EQ(both->GetData()->mName, str("img/both.jpg"));
	auto only = TTexture::Get("img/only", 0);
	ASSERT_TRUE(only);
	EXPECT_EQ(only->GetWidth(), 24u);
	auto optioned = TTexture::Get("img/only?mipmap", 0);
	ASSERT_TRUE(optioned);
	// The extension that was found goes in front of the options, so the stored name still works as
	// a request.
	EXPECT_EQ(optioned->GetData()->mName, str("img/only.jp2?mipmap"));
	// An explicit extension is not searched further.
	EXPECT_FALSE(TTexture::Get("img/both.png", 0));
	EXPECT_FALSE(TTexture::Get("img/nothing", 0));
}

TEST_F(TextureTest, MasksMerge)
{
	auto merged = TTexture::GetMerged("img/photo.jpg", "img/photo.mask.png", 0);
	ASSERT_TRUE(merged);
	EXPECT_TRUE(merged->HasAlpha());
	EXPECT_TRUE(mAssets.GetAsset("img/photo.jpg:img/photo.mask.png:tex"));
	// The photo alone is opaque here, with alpha 255, so 160 and 0 can only come from the mask.
	EXPECT_EQ(Texel(merged, 40, 10).Alpha(), 160);
	EXPECT_EQ(Texel(merged, 0, 10).Alpha(), 0);
	EXPECT_EQ(merged->GetData()->mMaskName, str("img/photo.mask.png"));
	// A mask named without extension tries ".jpg", then ".png".
	auto searched = TTexture::GetMerged("img/photo.jpg", "img/photo.mask", 0);
	ASSERT_TRUE(searched);
	EXPECT_EQ(searched->GetData()->mMaskName, str("img/photo.mask.png"));
	// A missing mask with an extension fails the load.
	EXPECT_FALSE(TTexture::GetMerged("img/photo.jpg", "img/nomask.png", 0));
	// A mask of another side is ignored: the picture keeps its alpha.
	auto ignored = TTexture::GetMerged("img/rgb.png", "img/mask256.png", 0);
	// The mask has to match the side of the picture's padded buffer, which is 512 for rgb.png. A
	// mismatch is not a failure: the texture is still made, just without the mask.
	ASSERT_TRUE(ignored);
	EXPECT_EQ(Texel(ignored, 10, 10).Alpha(), 255);
}

TEST_F(TextureTest, AutoMergeMask)
{
	auto plain = TTexture::Get("img/photo.jpg", 0);
	ASSERT_TRUE(plain);
	EXPECT_FALSE(plain->HasAlpha());
	EXPECT_EQ(Texel(plain, 40, 10).Alpha(), 255);
	// Let go of the plain texture so that its cache entry expires. The next request must load the
	// picture again, as the setting has no effect on a texture that is already made.
	plain.reset();
	TPlatform::SetConfig(TPlatform::kAutoMergeMask, "1");
	auto masked = TTexture::Get("img/photo.jpg", 0);
	ASSERT_TRUE(masked);
	EXPECT_TRUE(masked->HasAlpha());
	EXPECT_EQ(Texel(masked, 40, 10).Alpha(), 160);
	// The mask's name is worked out from the picture's: photo.jpg leads to photo.mask.png.
	EXPECT_EQ(masked->GetData()->mMaskName, str("img/photo.mask.png"));
}

TEST_F(TextureTest, SizeLimitUnlessSlow)
{
	{
		// In a block of its own, so that the expected error covers this one load and not the slow
		// one after it.
		TExpectLogErrors tooLarge("Image img/wide.png could not be read", 1);
		EXPECT_FALSE(TTexture::Get("img/wide.png", 0));
	}
	auto slow = TTexture::Get("img/wide.png?slow", 0);
	ASSERT_TRUE(slow);
	EXPECT_EQ(slow->GetWidth(), 1025u);
	EXPECT_TRUE(slow->IsSimple());
	// The width of 1025 just misses 1024 and takes the next power of two. The height is rounded
	// separately, so the surface stays a strip of 2048 x 16.
	EXPECT_EQ(slow->GetData()->mSurfaceWidth, 2048u);
	EXPECT_EQ(slow->GetData()->mSurfaceHeight, 16u);
	// Red in this picture is the column modulo 256. Columns near the right end therefore show
	// whether the rows are still in place on the wide surface.
	EXPECT_EQ(Texel(slow, 1024, 9).Red(), 0);   // 1024 & 255
	EXPECT_EQ(Texel(slow, 1000, 9).Red(), 232); // 1000 & 255
}

TEST_F(TextureTest, ColourKeyOnce)
{
	auto cursor = TTexture::GetSimple("img/keyed.png");
	ASSERT_TRUE(cursor);
	TTextureData* data = cursor->GetData();
	// Turns magenta texels into fully transparent black and leaves other colours alone, as texels
	// (1, 0) and (0, 0) show. The texture has alpha from then on.
	data->ProcessColor();
	EXPECT_TRUE(cursor->HasAlpha());
	EXPECT_EQ(Texel(cursor, 1, 0), TColor32(0, 0, 0, 0));
	EXPECT_EQ(Texel(cursor, 0, 0), TColor32(90, 90, 90, 255));
	// A second call changes nothing, even a new magenta texel.
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	ASSERT_TRUE(cursor->Lock(&pixels, &pitch));
	// Magenta is written after the first pass. That it survives the next call proves the work is
	// done once for a texture and not repeated on new contents.
	pixels[0] = TColor32(255, 0, 255, 255);
	cursor->Unlock();
	data->ProcessColor();
	EXPECT_EQ(Texel(cursor, 0, 0), TColor32(255, 0, 255, 255));
}

TEST_F(TextureTest, CreateLockUnlockAndTheRenderTargetKey)
{
	auto opaque = TTexture::Create(10, 6, false);
	ASSERT_TRUE(opaque);
	// The key is made from the address, so it has to be taken while the texture exists; it is
	// needed again after the reset below.
	str key = TTexture::RenderTargetKey(opaque.get());
	EXPECT_TRUE(mAssets.GetAsset(key));
	EXPECT_EQ(opaque->GetData()->mName, str());
	EXPECT_EQ(Texel(opaque, 3, 3), TColor32());
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	// Both results are required: without the pitch a caller could not step from row to row, so
	// Lock refuses when either pointer is null.
	EXPECT_FALSE(opaque->Lock(nullptr, &pitch));
	EXPECT_FALSE(opaque->Lock(&pixels, nullptr));
	ASSERT_TRUE(opaque->Lock(&pixels, &pitch));
	// The width of 10 is rounded up to a surface of 16, and the pitch follows the surface.
	EXPECT_EQ(pitch, 16u);
	pixels[size_t(2) * pitch + 2] = TColor32(1, 2, 3, 0);
	opaque->Unlock();
	EXPECT_EQ(Texel(opaque, 2, 2), TColor32(1, 2, 3, 255)); // no alpha channel: forced opaque
	size_t before = mAssets.GetEntryCount();
	opaque.reset();
	// The entry is removed along with the texture, not just left expired: the count itself goes
	// down by one.
	EXPECT_EQ(mAssets.GetEntryCount(), before - 1);
	EXPECT_FALSE(mAssets.GetAsset(key));
}

TEST_F(TextureTest, CopyPixelsClampsTheSource)
{
	auto source = TTexture::Get("img/rgba.png", 2);
	auto target = TTexture::Create(32, 32, true);
	ASSERT_TRUE(source && target);
	// The part left of the image is cut off without moving the target position: source column 0
	// lands at x = 1, not at x = 6.
	TRect rect(-5, 28, 100, 40); // reaches past the image on three sides
	source->CopyPixels(1, 2, &rect, target);
	// Clamped to (0, 28)-(64, 32): placed at (1, 2), four rows.
	EXPECT_EQ(Texel(target, 1, 2), TColor32(0, 224, 200, 0));
	// Target (11, 5) is source (10, 31), the last row of the image: ten columns right of the start
	// and three rows below it. Row 6 would need source row 32, which does not exist, so it stays
	// empty.
	EXPECT_EQ(Texel(target, 11, 5), TColor32(40, 248, 200, 40));
	EXPECT_EQ(Texel(target, 11, 6), TColor32());
	EXPECT_EQ(Texel(target, 0, 2), TColor32());
	// Not while a frame is being drawn.
	auto other = TTexture::Create(32, 32, true);
	ASSERT_TRUE(TRenderer::GetInstance()->BeginDraw(false));
	// A null rectangle stands for the whole image. Source texel (10, 3) is not blank, so the blank
	// one checked below shows that nothing was copied.
	source->CopyPixels(0, 0, nullptr, other);
	TRenderer::GetInstance()->EndDraw(false);
	EXPECT_EQ(Texel(other, 10, 3), TColor32());
}

TEST_F(TextureTest, FillRectThroughTheRenderer)
{
	auto target = TTexture::Create(8, 8, false);
	ASSERT_TRUE(target);
	// Right and bottom are exclusive: columns 2 and 3 of row 2 are filled, and texel (4, 2) stays
	// as it was.
	TRenderer::GetInstance()->FillRect(TURect(2, 2, 4, 3), TColor(1, 0, 0, 0), target);
	EXPECT_EQ(Texel(target, 2, 2), TColor32(255, 0, 0, 255)); // opaque: alpha forced to 1
	EXPECT_EQ(Texel(target, 4, 2), TColor32());
	// A fill with a target texture writes the texels directly, so the back end has no record of
	// it.
	EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kFillRect), 0u);
}

TEST_F(TextureTest, GlyphRasteriserSeams)
{
	// A texture is a pixel target: its image size and surface pitch, the top-left texel.
	auto texture = TTexture::Create(20, 10, true);
	ASSERT_TRUE(texture);
	std::shared_ptr<TQmMiniVecDraw::TPixelTarget> target = texture;
	uint8_t* bytes = nullptr;
	int32_t w = 0, h = 0, pitch = 0;
	ASSERT_TRUE(target->Lock(&bytes, &w, &h, &pitch));
	EXPECT_EQ(w, 20);
	EXPECT_EQ(h, 10);
	EXPECT_EQ(pitch, 32);
	// This interface hands out bytes, while its pitch still counts texels: row 1 starts at texel
	// 32, and red is the third byte of a texel.
	bytes[(1 * 32 + 2) * 4 + 2] = 200; // red of texel (2, 1)
	target->Unlock();
	EXPECT_EQ(Texel(texture, 2, 1).Red(), 200);
	// Spans for the screen are drawn untextured.
	TRenderer* renderer = TRenderer::GetInstance();
	// A texture is set first so that BeginUntextured has one to take away; the change then shows
	// up as a second record with a null texture.
	renderer->SetTexture(texture);
	EXPECT_EQ(renderer->GetTexture(), texture);
	TMiniVecRendererSink sink;
	sink.BeginUntextured();
	EXPECT_FALSE(renderer->GetTexture());
	auto set = mRecorder->GetRecords(TRecordingRenderer::kTexture);
	ASSERT_EQ(set.size(), 2u);
	EXPECT_EQ(set[0].mTexture, texture.get());
	EXPECT_EQ(set[1].mTexture, nullptr);
}

// ---- sprites through the recording renderer ----

class SpriteTest : public TextureTest {
protected:
	void SetUp() override
	{
		// The base part must run first: the picture is loaded through the folder scan and the
		// asset manager that it sets up.
		TextureTest::SetUp();
		mTexture = TTexture::Get("img/rgba.png", 2); // 64 x 32 on a 64 x 64 surface
		ASSERT_TRUE(mTexture);
		mRenderer = TRenderer::GetInstance();
	}

	// Draws spec inside 2D mode and returns the positions and texture coordinates drawn.
	std::vector<TTransformedLitVert> Draw(TDrawSpec const& spec)
	{
		// Drops the records of earlier draws, so the first draw found below belongs to this
		// sprite. An empty result means that the sprite was not drawn.
		mRecorder->Clear();
		EXPECT_TRUE(mRenderer->BeginDraw(false));
		EXPECT_TRUE(mRenderer->Begin2d());
		mTexture->DrawSprite(spec);
		mRenderer->End2d();
		mRenderer->EndDraw(false);
		auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
		if (draws.empty())
			return {};
		EXPECT_EQ(draws[0].mValue, TRenderer::kTriangleFan);
		EXPECT_EQ(draws[0].mTexture, mTexture.get());
		return draws[0].mVertices;
	}

	static void ExpectQuad(std::vector<TTransformedLitVert> const& v, float const (&pos)[4][2],
	                       float const (&uv)[4][2])
	{
		// Stops here when the count is wrong, before the loop would index past the end. The
		// corners are compared in drawing order, since a flip shows only in which corner comes
		// first.
		ASSERT_EQ(v.size(), 4u);
		for (int i = 0; i < 4; ++i) {
			EXPECT_NEAR(v[size_t(i)].mPos.x, pos[i][0], 1e-4) << "corner " << i;
			EXPECT_NEAR(v[size_t(i)].mPos.y, pos[i][1], 1e-4) << "corner " << i;
			EXPECT_NEAR(v[size_t(i)].mUV.x, uv[i][0], 1e-6) << "corner " << i;
			EXPECT_NEAR(v[size_t(i)].mUV.y, uv[i][1], 1e-6) << "corner " << i;
		}
	}

	std::shared_ptr<TTexture> mTexture;
	TRenderer* mRenderer = nullptr;
};

TEST_F(SpriteTest, CornersAndTextureCoordinatesForEachFlag)
{
	// The picture fills the upper half of its 64 x 64 surface, so v ends at 32 / 64 = 0.5. The
	// coordinates are the same for all the flags: a flip moves the corners and leaves the texture
	// coordinates alone.
	float const uv[4][2] = {{0, 0}, {1, 0}, {1, 0.5f}, {0, 0.5f}};
	struct Case {
		uint32_t flags;
		float pos[4][2];
	} const cases[] = {
	    // Centred on (100, 50).
	    {0, {{68, 34}, {132, 34}, {132, 66}, {68, 66}}},
	    {1, {{132, 34}, {68, 34}, {68, 66}, {132, 66}}},
	    {2, {{68, 66}, {132, 66}, {132, 34}, {68, 34}}},
	    // Turned by 180 degrees, in place.
	    {3, {{132, 66}, {68, 66}, {68, 34}, {132, 34}}},
	    // Origin (0, 0) at the position: the top-left corner is there.
	    {8, {{100, 50}, {164, 50}, {164, 82}, {100, 82}}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.flags);
		// Centred, the 64 x 32 picture reaches 32 left and 16 up from (100, 50), so its first
		// corner is at (68, 34). Flag 1 swaps the x values and flag 2 the y values.
		ExpectQuad(Draw(TDrawSpec(TVec2(100, 50), 1.0f, 1.0f, c.flags)), c.pos, uv);
	}
}

TEST_F(SpriteTest, SourceRectangleOriginScaleRotationAndColour)
{
	// The 0.5 is the alpha and the 1.0 the scale: the quad below keeps the source's size of 16 x
	// 8.
	TDrawSpec spec(TVec2(10, 20), 0.5f, 1.0f, TDrawSpec::kSourceRect | TDrawSpec::kUseOrigin);
	spec.mSourceRect = TRect(32, 0, 48, 8);
	// The origin is the point of the sprite that is put at the position, so the top-left corner
	// comes to (10 - 4, 20 - 2) = (6, 18).
	spec.mOrigin = TVec2(4, 2);
	spec.mColor = TColor(1.0f, 0.5f, 0.0f, 0.0f);
	spec.mBlendMode = TRenderer::kBlendAdditive;
	float const pos[4][2] = {{6, 18}, {22, 18}, {22, 26}, {6, 26}};
	// The source rectangle is divided by the surface size of 64: 32 to 48 gives 0.5 to 0.75, and 0
	// to 8 gives 0 to 0.125.
	float const uv[4][2] = {{0.5f, 0}, {0.75f, 0}, {0.75f, 0.125f}, {0.5f, 0.125f}};
	auto v = Draw(spec);
	ExpectQuad(v, pos, uv);
	// The alpha is the spec's 0.5, not the 0 in mColor, and 0.5 x 255 = 127.5 is cut down to 127.
	EXPECT_EQ(v[0].mDiffuse, TColor32(255, 127, 0, 127));
	EXPECT_EQ(mRecorder->GetRecords(TRecordingRenderer::kDrawVertices)[0].mBlend,
	          TRenderer::kBlendAdditive);

	// The short form: scale 2 and a quarter turn about the centre.
	mRecorder->Clear();
	ASSERT_TRUE(mRenderer->BeginDraw(false));
	ASSERT_TRUE(mRenderer->Begin2d());
	mTexture->DrawSprite(100, 100, 1.0f, 2.0f, float(M_PI / 2), 0);
	mRenderer->End2d();
	mRenderer->EndDraw(false);
	auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
	ASSERT_EQ(draws.size(), 1u);
	// Corner 0 (-32, -16) scaled (-64, -32), turned a quarter: (32, -64) or (-32, 64) by
	// the sense of rotation; either way the quad is 64 wide and 128 tall about (100, 100).
	float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
	for (auto const& vert : draws[0].mVertices) {
		minX = std::min(minX, vert.mPos.x);
		maxX = std::max(maxX, vert.mPos.x);
		minY = std::min(minY, vert.mPos.y);
		maxY = std::max(maxY, vert.mPos.y);
	}
	// The bounds do not depend on the sense of the turn: 100 less and plus 32 across, and 100 less
	// and plus 64 down. The tolerance is wider than for plain quads because of the rounding in the
	// rotation.
	EXPECT_NEAR(minX, 68, 1e-3);
	EXPECT_NEAR(maxX, 132, 1e-3);
	EXPECT_NEAR(minY, 36, 1e-3);
	EXPECT_NEAR(maxY, 164, 1e-3);
}

TEST_F(SpriteTest, NothingIsDrawnOutside2dOrFromSimpleTextures)
{
	mRecorder->Clear();
	mTexture->DrawSprite(10, 10, 1, 1, 0, 0);
	EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kDrawVertices), 0u);
	mTexture = TTexture::GetSimple("img/rgba.png");
	// Draw does open a frame and 2D mode, so the empty result is due to the texture being simple
	// and not to the state.
	EXPECT_TRUE(Draw(TDrawSpec(TVec2(10, 10), 1, 1, 0)).empty());
	// A simple texture is never the renderer's texture.
	mRenderer->SetTexture(mTexture);
	EXPECT_FALSE(mRenderer->GetTexture());
}

TEST_F(SpriteTest, SoftwareCullingSkipsSpritesOutsideTheClip)
{
	TPlatform::SetConfig(TPlatform::kSoftwareTextureCulling, "1");
	// The clip ends at x = 100, which the three sprites below overlap, miss and touch.
	mRenderer->SetClippingRectangle(TURect(0, 0, 100, 100));
	// Quad 68..132: overlaps. Quad 133..197: wholly outside. Touching edges still draw.
	EXPECT_FALSE(Draw(TDrawSpec(TVec2(100, 50), 1, 1, 0)).empty());
	EXPECT_TRUE(Draw(TDrawSpec(TVec2(165, 50), 1, 1, 0)).empty());
	// With its origin at the position this quad covers x 100 to 164 and shares just the edge at
	// 100 with the clip. The test leaves such sprites in.
	EXPECT_FALSE(Draw(TDrawSpec(TVec2(100, 0), 1, 1, TDrawSpec::kUseOrigin)).empty());
	TPlatform::SetConfig(TPlatform::kSoftwareTextureCulling, "0");
	// The sprite skipped above is passed to the back end once the setting is off, so it was the
	// setting that held it back and not the clip alone.
	EXPECT_FALSE(Draw(TDrawSpec(TVec2(165, 50), 1, 1, 0)).empty());
}

} // namespace
