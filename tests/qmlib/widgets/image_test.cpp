// Image windows: sizing to the texture, rotation and auto-scaling, the style keys, and the
// quad drawn through the recording renderer.
#include "qmlib/window/window_testutil.h"

#include "files/assetmanager.h"
#include "files/file.h"
#include "widgets/image.h"
#include "render/texture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <memory>
#include "support/sourcedir.h"

namespace {

class ImageWindowTest : public WindowTestBase {
protected:
	void SetUp() override
	{
		WindowTestBase::SetUp();
		// Files in the folder become known under the "img/" prefix, the form the styles below use.
		TFile::ScanFolderForResources((std::string(QM_SOURCE_DIR) + "/tests/data/images").c_str(), "img/");
		// The modal goes to the manager and the image to the modal, so the fixture deletes
		// neither.
		mModal = new TModalWindow;
		mModal->SetWindowSize(800, 600);
		mManager->PushModal(mModal);
		mImage = new TImage;
		mModal->AdoptChild(mImage, true);
	}

	// Draws the window's subtree inside a frame.
	void Draw(TWindow* window)
	{
		TRenderer* renderer = TRenderer::GetInstance();
		// A failed assertion leaves this helper but not the calling test, which would then go on
		// with the old records.
		ASSERT_TRUE(renderer->BeginDraw(false));
		// Cleared after BeginDraw, so the records hold just what the window itself draws.
		mRecorder->Clear();
		window->DoDraw();
		renderer->EndDraw(false);
	}

	std::pair<int32_t, int32_t> Size() const { return {mImage->GetWindowWidth(), mImage->GetWindowHeight()}; }

	TModalWindow* mModal = nullptr;
	TImage* mImage = nullptr;
};

TEST_F(ImageWindowTest, TheWindowTakesTheTextureSizeTimesTheScaleRounded)
{
	struct Case {
		uint32_t w, h;
		float scale;
		bool rotate;
		int32_t wantW, wantH;
	};
	// Halves round up: 7 x 0.5 = 3.5 gives 4 and 3 x 0.5 = 1.5 gives 2. Turning swaps the scaled
	// sides, so 150 x 60 becomes 60 x 150.
	for (Case const& c : {Case{100, 40, 1.5f, false, 150, 60}, Case{100, 40, 1.5f, true, 60, 150},
	                      Case{5, 5, 0.3f, false, 2, 2}, Case{7, 3, 0.5f, false, 4, 2},
	                      Case{64, 32, 1.0f, true, 32, 64}}) {
		mImage->SetRotate(c.rotate);
		mImage->SetTexture(TTexture::Create(c.w, c.h, false), c.scale);
		EXPECT_EQ(Size(), std::make_pair(c.wantW, c.wantH)) << c.w << "x" << c.h << " at " << c.scale;
	}
}

TEST_F(ImageWindowTest, RotatingResizesOnlyOnAChangeAndOnlyWithATexture)
{
	// No texture is set yet, so there is nothing to compute a size from and 11 x 22 must survive
	// the turn.
	mImage->SetWindowSize(11, 22);
	mImage->SetRotate(true);
	EXPECT_EQ(Size(), std::make_pair(11, 22));
	// Back to unturned, so that the next SetRotate(true) is a real change.
	mImage->SetRotate(false);

	mImage->SetTexture(TTexture::Create(100, 40, false), 1.5f);
	mImage->SetRotate(true);
	EXPECT_EQ(Size(), std::make_pair(60, 150));
	// A size set by other code survives a rotation that changes nothing.
	mImage->SetWindowSize(5, 5);
	mImage->SetRotate(true);
	EXPECT_EQ(Size(), std::make_pair(5, 5));
	// A real change computes the size from the texture again, 100 x 40 at 1.5, and not by swapping
	// the 5 x 5 set above.
	mImage->SetRotate(false);
	EXPECT_EQ(Size(), std::make_pair(150, 60));
	// An empty texture leaves the size alone.
	mImage->SetTexture(nullptr, 3.0f);
	EXPECT_EQ(Size(), std::make_pair(150, 60));
}

TEST_F(ImageWindowTest, AutoScaleFitsTheDisplay)
{
	struct Case {
		uint32_t w, h, dw, dh;
		float want;
	};
	// The factor is display size over image size: 1024 / 800 = 768 / 600 = 1.28. A zero side is
	// left out, so 100 x 0 uses the width alone, 1024 / 100 = 10.24, and with both sides zero the
	// scale is 1.
	for (Case const& c : {Case{800, 600, 1024, 768, 1.28f}, Case{1600, 1200, 1024, 768, 0.64f},
	                      Case{1024, 768, 1024, 768, 1.0f}, Case{0, 0, 1024, 768, 1.0f},
	                      Case{100, 0, 1024, 768, 10.24f}})
		EXPECT_FLOAT_EQ(TImage::AutoScale(c.w, c.h, c.dw, c.dh), c.want) << c.w << "x" << c.h;
}

TEST_F(ImageWindowTest, StyleKeysLoadTheImageAndSetFlags)
{
	TMapStyle style;
	style.mStrings = {{"name", "pic"}, {"image", "img/rgba.png"}};
	style.mNumbers = {{"scale", 0.5}};
	style.mBools = {{"hflip", true}, {"vflip", true}, {"rotate", true}, {"autoscale", true}};
	mImage->Init(style);
	ASSERT_TRUE(mImage->GetTexture());
	EXPECT_EQ(mImage->GetName(), str("pic"));
	// Exact equality, so the other style keys must not add draw flags.
	EXPECT_EQ(mImage->GetDrawFlags(), TImage::kMirrorX | TImage::kMirrorY);
	EXPECT_TRUE(mImage->GetRotate());
	// 64 x 32 at 0.5, turned; "autoscale" is not read with a scale other than 1.
	EXPECT_FLOAT_EQ(mImage->GetImageScale(), 0.5f);
	// 64 x 32 halves to 32 x 16, and the turn swaps it.
	EXPECT_EQ(Size(), std::make_pair(16, 32));
	EXPECT_TRUE(mImage->HasFlag(TWindow::kOpaqueFlag));
	EXPECT_TRUE(mImage->HasFlag(TWindow::kClassFlag4));

	// A fresh window, so no flag or scale from the first style carries over.
	auto* withAlpha = new TImage;
	mModal->AdoptChild(withAlpha, true);
	TMapStyle alphaStyle;
	alphaStyle.mStrings = {{"image", "img/rgba.png"}};
	// The scale is left at 1 here, so "autoscale" does get read, unlike above.
	alphaStyle.mBools = {{"alpha", true}, {"autoscale", true}};
	withAlpha->Init(alphaStyle);
	// With alpha the window never counts as covering its modal window.
	EXPECT_FALSE(withAlpha->HasFlag(TWindow::kOpaqueFlag));
	ASSERT_TRUE(withAlpha->GetTexture());
	EXPECT_TRUE(withAlpha->GetTexture()->HasAlpha());
	// Without a display there is nothing to fit to: the scale stays 1.
	EXPECT_FLOAT_EQ(withAlpha->GetImageScale(), 1.0f);
	EXPECT_EQ(withAlpha->GetWindowWidth(), 64);
}

TEST_F(ImageWindowTest, AMissingImageOrAMaskAloneLeavesNoTextureAndTheStyleSize)
{
	// Two ways to end up without a texture: an image file that does not exist, and a mask with no
	// image to apply it to.
	for (auto const& strings : {std::map<std::string, std::string>{{"image", "img/absent.png"}},
	                            std::map<std::string, std::string>{{"mask", "img/photo.mask.png"}}}) {
		auto* image = new TImage;
		mModal->AdoptChild(image, true);
		TMapStyle style;
		style.mStrings = strings;
		style.mNumbers = {{"w", 30}, {"h", 20}};
		image->Init(style);
		EXPECT_FALSE(image->GetTexture());
		// With no texture to impose its size, the width from the style stands.
		EXPECT_EQ(image->GetWindowWidth(), 30);
		Draw(image);
		// Drawing without a texture must be harmless and send no vertices.
		EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kDrawVertices), 0u);
	}
}

TEST_F(ImageWindowTest, FlippedAndRotatedQuadsStayInsideTheWindow)
{
	// uZero, vZero: the texture corner drawn at the window's top-left.
	struct Case {
		uint32_t flags;
		bool rotate;
		bool uZero, vZero;
	};
	// Turned without flips, the window's top-left shows u = 0 but v not 0, the texture's
	// bottom-left corner: a quarter turn clockwise. Mirroring in x then moves u away from 0 as
	// well.
	for (Case const& c : {Case{0, false, true, true}, Case{TImage::kMirrorX | TImage::kMirrorY, false, false, false},
	                      Case{0, true, true, false}, Case{TImage::kMirrorX, true, false, false}}) {
		mImage->SetRotate(c.rotate);
		mImage->SetDrawFlags(c.flags);
		mImage->SetTexture(TTexture::Create(40, 10, false), 2.0f);
		// Kept away from the origin on purpose for the bounds check: vertices in screen
		// coordinates would start at (100, 50) instead of (0, 0).
		mImage->SetWindowPos(100, 50);
		Draw(mImage);
		auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
		ASSERT_EQ(draws.size(), 1u);
		// Start values beyond any real position, so the first vertex replaces all four.
		float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
		for (TTransformedLitVert const& v : draws[0].mVertices) {
			// Picks the vertex at the window's top-left corner, with a small tolerance for
			// rounding.
			if (std::abs(v.mPos.x) < 0.01f && std::abs(v.mPos.y) < 0.01f) {
				EXPECT_EQ(v.mUV.x == 0.0f, c.uZero) << c.flags << (c.rotate ? " turned" : "");
				EXPECT_EQ(v.mUV.y == 0.0f, c.vZero) << c.flags << (c.rotate ? " turned" : "");
			}
			left = std::min(left, v.mPos.x);
			right = std::max(right, v.mPos.x);
			top = std::min(top, v.mPos.y);
			bottom = std::max(bottom, v.mPos.y);
		}
		// Vertex positions are relative to the window's viewport.
		float wantW = c.rotate ? 20.0f : 80.0f;
		// 40 x 10 at scale 2 is 80 x 20, or 20 x 80 when turned. The quad must fill exactly that,
		// neither spilling out nor falling short.
		float wantH = c.rotate ? 80.0f : 20.0f;
		EXPECT_NEAR(left, 0.0f, 0.01f);
		EXPECT_NEAR(top, 0.0f, 0.01f);
		EXPECT_NEAR(right, wantW, 0.01f);
		EXPECT_NEAR(bottom, wantH, 0.01f);
		EXPECT_EQ(Size(), std::make_pair(int32_t(wantW), int32_t(wantH)));
	}
}

} // namespace
