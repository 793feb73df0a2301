// Drawing image-map cells: placement and clipping (getCoords), the blits through the
// recording renderer, the generated mip levels and the level a scaled blit picks, tiling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "toolkit/core/recording_testutil.h"
#include "texture_testutil.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/geometry/vector2d.h"

using namespace OvGUI;
using Rec = TRecordingRenderer;

namespace {

// What one sprite draw covered: the destination box, the source rectangle in texture pixels,
// the source column and row shown at the destination's left and top edges, and the colour.
struct Drawn {
	float left, top, right, bottom;
	float srcLeft, srcTop, srcRight, srcBottom;
	float srcAtLeft, srcAtTop;
	TColor32 colour;
	TTexture const* texture;
};

class ImageMapDrawTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		rec = tktest::OpenRecording();
	}
	void TearDown() override
	{
		tktest::CloseRecording();
	}

	// A resident map of a blank 64 x 64 picture with the given cell as cell 0.
	static void makeResident(ImageMap& m, int levels = 0)
	{
		m.setAutoMipMapLevels(levels);
		m.setPictureTexture(TTexture::Create(64, 64, true));
		ASSERT_TRUE(m.isResident());
	}

	std::vector<Drawn> draws() const
	{
		std::vector<Drawn> out;
		for (Rec::TRecord const& r : rec->GetRecords(Rec::kDrawVertices)) {
			EXPECT_EQ(r.mVertices.size(), 4u);
			if (r.mVertices.size() != 4)
				continue;
			TTextureData const* data = r.mTexture ? r.mTexture->GetData() : nullptr;
			float sw = data ? float(data->mSurfaceWidth) : 1.0f;
			float sh = data ? float(data->mSurfaceHeight) : 1.0f;
			Drawn d{1e9f, 1e9f, -1e9f, -1e9f, 1e9f, 1e9f, -1e9f, -1e9f, 0, 0, {}, r.mTexture};
			for (TTransformedLitVert const& v : r.mVertices) {
				d.left = std::min(d.left, v.mPos.x);
				d.top = std::min(d.top, v.mPos.y);
				d.right = std::max(d.right, v.mPos.x);
				d.bottom = std::max(d.bottom, v.mPos.y);
				d.srcLeft = std::min(d.srcLeft, v.mUV.x * sw);
				d.srcTop = std::min(d.srcTop, v.mUV.y * sh);
				d.srcRight = std::max(d.srcRight, v.mUV.x * sw);
				d.srcBottom = std::max(d.srcBottom, v.mUV.y * sh);
			}
			for (TTransformedLitVert const& v : r.mVertices) {
				if (v.mPos.x == d.left)
					d.srcAtLeft = v.mUV.x * sw;
				if (v.mPos.y == d.top)
					d.srcAtTop = v.mUV.y * sh;
			}
			d.colour = r.mVertices[0].mDiffuse;
			out.push_back(d);
		}
		return out;
	}

	Rec* rec = nullptr;
};

// ---- placement and clipping ----

TEST(ImageMapCoordsTest, PlacementCropFlipAndClip)
{
	struct Case {
		char const* what;
		bool flipX, flipY;
		bool clip;
		int cx1, cy1, cx2, cy2;
		bool draws;
		int src[4];
		int dst[4];
	} const cases[] = {
	    {"plain", false, false, false, 0, 0, 0, 0, true, {0, 0, 20, 10}, {105, 103, 125, 113}},
	    {"flipped x", true, false, false, 0, 0, 0, 0, true, {0, 0, 20, 10}, {115, 103, 135, 113}},
	    {"flipped y", false, true, false, 0, 0, 0, 0, true, {0, 0, 20, 10}, {105, 117, 125, 127}},
	    {"clip right", false, false, true, 0, 0, 110, 200, true, {0, 0, 5, 10}, {105, 103, 110, 113}},
	    {"clip away", false, false, true, 200, 0, 300, 200, false, {}, {}},
	    {"clip left", false, false, true, 110, 0, 300, 200, true, {5, 0, 20, 10}, {110, 103, 125, 113}},
	    {"clip top and bottom", false, false, true, 0, 105, 300, 110, true, {0, 2, 20, 7},
	     {105, 105, 125, 110}},
	    // A flipped axis shows the source backwards: the clipped side of the destination
	    // trims the opposite side of the source.
	    {"flipped x, clip right", true, false, true, 0, 0, 120, 200, true, {15, 0, 20, 10},
	     {115, 103, 120, 113}},
	    {"flipped x, clip left", true, false, true, 130, 0, 300, 200, true, {0, 0, 5, 10},
	     {130, 103, 135, 113}},
	    {"flipped y, clip bottom", false, true, true, 0, 0, 300, 120, true, {0, 7, 20, 10},
	     {105, 117, 125, 120}},
	    {"flipped y, clip top", false, true, true, 0, 125, 300, 300, true, {0, 0, 20, 2},
	     {105, 125, 125, 127}},
	};
	for (Case const& c : cases) {
		ImageMap m("t");
		m.addCell(0, 0, 20, 10, 5, 3, 40, 30);
		m.setCell(0);
		m.setClip(c.clip, c.cx1, c.cy1, c.cx2, c.cy2);
		int s[4], d[4];
		bool drawn = m.getCoords(100, 100, s[0], s[1], s[2], s[3], d[0], d[1], d[2], d[3], c.flipX,
		                         c.flipY);
		EXPECT_EQ(drawn, c.draws) << c.what;
		if (!c.draws || !drawn)
			continue;
		for (int i = 0; i < 4; ++i) {
			EXPECT_EQ(s[i], c.src[i]) << c.what << " src " << i;
			EXPECT_EQ(d[i], c.dst[i]) << c.what << " dst " << i;
		}
	}

	ImageMap none("t");
	int s[4], d[4];
	EXPECT_FALSE(none.getCoords(0, 0, s[0], s[1], s[2], s[3], d[0], d[1], d[2], d[3], false, false));
	none.addCell(0, 0, 4, 4, 0, 0, -1, -1);
	none.setCell(1);
	EXPECT_FALSE(none.getCoords(0, 0, s[0], s[1], s[2], s[3], d[0], d[1], d[2], d[3], false, false));
	EXPECT_EQ(none.getCellWidth(), 0);
}

// ---- blits ----

TEST_F(ImageMapDrawTest, PlainBlitsDrawTheSourceAtTheCroppedPlace)
{
	ImageMap m("t");
	makeResident(m);
	m.addCell(8, 4, 28, 14, 5, 3, 40, 30);
	m.setCell(0);
	m.blitAlphaRect(100, 100);
	m.blitAlphaRect(100, 100, true, false);
	m.setClip(true, 0, 0, 120, 200);
	m.blitAlphaRect(100, 100, true, false);
	m.setClip(false, 0, 0, 0, 0);
	m.blitAlphaPlain(0, 0, 0.5f);

	std::vector<Drawn> d = draws();
	ASSERT_EQ(d.size(), 4u);
	EXPECT_EQ(d[0].left, 105);
	EXPECT_EQ(d[0].top, 103);
	EXPECT_EQ(d[0].right, 125);
	EXPECT_EQ(d[0].bottom, 113);
	EXPECT_EQ(d[0].srcLeft, 8);
	EXPECT_EQ(d[0].srcRight, 28);
	EXPECT_EQ(d[0].srcAtLeft, 8);
	EXPECT_EQ(d[0].colour.Alpha(), 255);
	// Flipped: mirrored inside the frame, the source's right column on the left.
	EXPECT_EQ(d[1].left, 115);
	EXPECT_EQ(d[1].right, 135);
	EXPECT_EQ(d[1].srcAtLeft, 28);
	// Flipped and clipped on the right: the visible part is the source's right end.
	EXPECT_EQ(d[2].left, 115);
	EXPECT_EQ(d[2].right, 120);
	EXPECT_EQ(d[2].srcLeft, 23);
	EXPECT_EQ(d[2].srcRight, 28);
	EXPECT_EQ(d[2].srcAtLeft, 28);
	EXPECT_EQ(d[3].colour.Alpha(), 127);
}

TEST_F(ImageMapDrawTest, ColourAlphaAndBlendingStayOnTheMap)
{
	ImageMap m("t");
	makeResident(m);
	m.addCell(0, 0, 16, 16, 0, 0, -1, -1);
	m.setCell(0);
	m.setBlitColour(1, 0, 0, 0.5f);
	m.setAdditiveBlending();
	m.blitAlphaRect(0, 0);
	m.blitAlphaRectFx(0, 0, 0, 1, 0.5f);
	std::vector<Drawn> d = draws();
	ASSERT_EQ(d.size(), 2u);
	for (Drawn const& x : d) {
		EXPECT_EQ(x.colour.Red(), 255);
		EXPECT_EQ(x.colour.Green(), 0);
		EXPECT_EQ(x.colour.Blue(), 0);
	}
	EXPECT_EQ(d[0].colour.Alpha(), 127);
	EXPECT_EQ(d[1].colour.Alpha(), 63);
	std::vector<Rec::TRecord> blends = rec->GetRecords(Rec::kDrawVertices);
	EXPECT_EQ(blends[0].mBlend, int(TRenderer::kBlendAdditive));
	m.setNormalBlending();
	m.blitAlphaRect(0, 0);
	EXPECT_EQ(rec->GetRecords(Rec::kDrawVertices).back().mBlend, int(TRenderer::kBlendNormal));
}

TEST_F(ImageMapDrawTest, RotatedAndScaledBlitsTurnAboutTheCentre)
{
	ImageMap m("t");
	makeResident(m);
	m.addCell(0, 0, 20, 10, 5, 3, 40, 30);
	m.setCell(0);
	m.blitAlphaRect(100, 100);
	m.blitAlphaRectFx(100, 100, 0.0f, 1.0f, 1.0f);
	m.blitAlphaRectFx(100, 100, 0.0005f, 1.0f, 1.0f);
	m.blitAlphaRectFx(100, 100, 0.0f, 2.0f, 1.0f);
	m.blitAlphaRectFx(100, 100, 90.0f, 1.0f, 1.0f);
	std::vector<Rec::TRecord> r = rec->GetRecords(Rec::kDrawVertices);
	ASSERT_EQ(r.size(), 5u);
	// Angle 0 draws exactly the plain blit; a turn of under 0.001 degrees draws it unrotated.
	for (size_t v = 0; v < 4; ++v) {
		EXPECT_EQ(r[1].mVertices[v].mPos.x, r[0].mVertices[v].mPos.x);
		EXPECT_EQ(r[1].mVertices[v].mPos.y, r[0].mVertices[v].mPos.y);
		EXPECT_NEAR(r[2].mVertices[v].mPos.x, r[0].mVertices[v].mPos.x, 1e-3);
		EXPECT_NEAR(r[2].mVertices[v].mPos.y, r[0].mVertices[v].mPos.y, 1e-3);
	}
	std::vector<Drawn> d = draws();
	// Scale 2 about the centre (115, 108).
	EXPECT_FLOAT_EQ(d[3].left, 95);
	EXPECT_FLOAT_EQ(d[3].right, 135);
	EXPECT_FLOAT_EQ(d[3].top, 98);
	EXPECT_FLOAT_EQ(d[3].bottom, 118);
	// A quarter turn counter-clockwise on screen about (115, 108): 10 wide, 20 tall, and the
	// source's top-left corner (first vertex) ends bottom left.
	EXPECT_NEAR(d[4].left, 110, 1e-3);
	EXPECT_NEAR(d[4].right, 120, 1e-3);
	EXPECT_NEAR(d[4].top, 98, 1e-3);
	EXPECT_NEAR(d[4].bottom, 118, 1e-3);
	EXPECT_NEAR(r[4].mVertices[0].mPos.x, 110, 1e-3);
	EXPECT_NEAR(r[4].mVertices[0].mPos.y, 118, 1e-3);
}

TEST_F(ImageMapDrawTest, PivotBlitPutsThePivotOnThePoint)
{
	ImageMap m("t");
	makeResident(m);
	m.addCell(4, 4, 24, 14, 5, 3, 40, 30); // crop offsets are not used here
	m.setCell(0);
	m.blitAlphaFloatWithCenter(200.0, 100.0, 10.0, 5.0, 0.0f, 1.0f, 1.0f);
	m.blitAlphaFloatWithCenter(200.0, 100.0, 0.0, 0.0, 0.0f, 2.0f, 1.0f);
	m.blitAlphaFloatWithCenter(200.0, 100.0, 0.0, 0.0, 90.0f, 1.0f, 1.0f);
	std::vector<Drawn> d = draws();
	ASSERT_EQ(d.size(), 3u);
	EXPECT_EQ(d[0].left, 190);
	EXPECT_EQ(d[0].top, 95);
	EXPECT_EQ(d[0].right, 210);
	EXPECT_EQ(d[0].srcLeft, 4);
	EXPECT_EQ(d[1].right, 240);
	EXPECT_EQ(d[1].bottom, 120);
	// A quarter turn counter-clockwise about the top-left corner: the cell goes up.
	EXPECT_NEAR(d[2].left, 200, 1e-3);
	EXPECT_NEAR(d[2].right, 210, 1e-3);
	EXPECT_NEAR(d[2].top, 80, 1e-3);
	EXPECT_NEAR(d[2].bottom, 100, 1e-3);
}

TEST_F(ImageMapDrawTest, NothingIsDrawnWithoutSomethingToDraw)
{
	ImageMap notResident("t");
	notResident.addCell(0, 0, 8, 8, 0, 0, -1, -1);
	notResident.setCell(0);

	ImageMap null("0null");
	null.setNullPiece(true);
	null.addCell(0, 0, 10, 10, 0, 0, -1, -1);
	null.setPictureTexture(TTexture::Create(16, 16, true));
	null.setCell(0);

	ImageMap m("t");
	makeResident(m);
	m.addCell(0, 0, 8, 8, 0, 0, -1, -1);
	m.addCell(0, 0, 0, 8, 0, 0, -1, -1); // empty

	auto all = [](ImageMap& map) {
		map.blitAlphaRect(10, 10);
		map.blitAlphaPlain(10, 10, 1.0f);
		map.blitAlphaRectFx(10, 10, 30.0f, 2.0f, 1.0f);
		map.blitAlphaRectFxFMip(10.0f, 10.0f, 0.0f, 0.2f, 1.0f);
		map.blitAlphaFloatWithCenter(10, 10, 2, 2, 0.0f, 1.0f, 1.0f);
		map.blitTiledFx(0, 0, 100, 100, 1.0f);
	};
	all(notResident);
	all(null);
	for (int cell : {-1, 1, 2, 99}) { // none selected, empty, missing
		m.setCell(cell);
		all(m);
	}
	// A clip that leaves nothing (the pivot blit ignores the clip, so it is left out).
	m.setCell(0);
	m.setClip(true, 200, 0, 300, 200);
	m.blitAlphaRect(10, 10);
	m.blitAlphaPlain(10, 10, 1.0f);
	m.blitAlphaRectFx(10, 10, 30.0f, 2.0f, 1.0f);
	m.blitAlphaRectFxFMip(10.0f, 10.0f, 0.0f, 0.2f, 1.0f);
	m.blitTiledFx(0, 0, 100, 100, 1.0f);
	m.setClip(false, 0, 0, 0, 0);
	m.stretchAlphaRect(0, 0, 100, 100, 0, 1, false, false);
	EXPECT_EQ(rec->Count(Rec::kDrawVertices), 0u);
	// A map whose picture went away again draws nothing either.
	m.blitAlphaRect(0, 0);
	EXPECT_EQ(rec->Count(Rec::kDrawVertices), 1u);
	m.unloadUneeded();
	m.blitAlphaRect(0, 0);
	EXPECT_EQ(rec->Count(Rec::kDrawVertices), 1u);
}

// ---- tiling ----

TEST_F(ImageMapDrawTest, TilingCountsAndZeroSizedCells)
{
	struct Case {
		int span, step, want;
	} const cases[] = {{100, 30, 4}, {90, 30, 4}, {29, 30, 1}, {0, 30, 1}, {-40, 30, 0},
	                   {100, 0, 1},  {100, -5, 1}};
	for (Case const& c : cases)
		EXPECT_EQ(ImageMap::tileCount(c.span, c.step), c.want) << c.span << "/" << c.step;

	ImageMap m("t");
	makeResident(m);
	m.addCell(0, 0, 10, 5, 0, 0, -1, -1);
	m.addCell(0, 0, 0, 0, 0, 0, -1, -1); // zero size: one untiled copy, which is empty
	m.setCell(0);
	m.blitTiledFx(50, 60, 25, 5, 1.0f);
	std::vector<Drawn> d = draws();
	ASSERT_EQ(d.size(), 6u); // 3 columns x 2 rows
	EXPECT_EQ(d[1].left, 60);
	EXPECT_EQ(d[3].top, 65);
	EXPECT_EQ(d[5].left, 70);
	m.setCell(1);
	m.blitTiledFx(0, 0, 1000, 1000, 1.0f);
	EXPECT_EQ(rec->Count(Rec::kDrawVertices), 6u);
}

// ---- mip levels ----

using tktest::Texel;

// A picture whose texel (x, y) has red 10x + y, green 40 + 3x, blue 200 - 7y and alpha
// 255 - 16(x + y), on a side of w x h.
std::shared_ptr<TTexture> Ramp(uint32_t w, uint32_t h)
{
	std::shared_ptr<TTexture> t = TTexture::Create(w, h, true);
	TColor32* px = nullptr;
	uint32_t pitch = 0;
	EXPECT_TRUE(t && t->Lock(&px, &pitch));
	for (uint32_t y = 0; px && y < h; ++y)
		for (uint32_t x = 0; x < w; ++x)
			px[size_t(y) * pitch + x] = TColor32(uint8_t(10 * x + y), uint8_t(40 + 3 * x),
			                                     uint8_t(200 - 7 * y), uint8_t(255 - 16 * (x + y)));
	if (t)
		t->Unlock();
	return t;
}

TEST_F(ImageMapDrawTest, MipLevelsAreTwoByTwoBoxAveragesRoundedDown)
{
	ImageMap m("t");
	m.setAutoMipMapLevels(2);
	std::shared_ptr<TTexture> picture = Ramp(4, 4);
	m.setPictureTexture(picture);
	ASSERT_EQ(m.getNumTextures(), 3);
	std::shared_ptr<TTexture> l1 = m.getTexture(1);
	std::shared_ptr<TTexture> l2 = m.getTexture(2);
	EXPECT_EQ(l1->GetWidth(), 2u);
	EXPECT_EQ(l2->GetHeight(), 1u);
	EXPECT_TRUE(l1->HasAlpha());
	auto box = [](uint32_t x, uint32_t y) {
		// The average of the ramp over (2x..2x+1, 2y..2y+1), each channel rounded down.
		int r = 0, g = 0, b = 0, a = 0;
		for (uint32_t dy = 0; dy < 2; ++dy)
			for (uint32_t dx = 0; dx < 2; ++dx) {
				uint32_t sx = 2 * x + dx, sy = 2 * y + dy;
				r += int(10 * sx + sy);
				g += int(40 + 3 * sx);
				b += int(200 - 7 * sy);
				a += int(255 - 16 * (sx + sy));
			}
		return TColor32(uint8_t(r / 4), uint8_t(g / 4), uint8_t(b / 4), uint8_t(a / 4));
	};
	for (uint32_t y = 0; y < 2; ++y)
		for (uint32_t x = 0; x < 2; ++x)
			EXPECT_EQ(Texel(l1, x, y).Value(), box(x, y).Value()) << x << "," << y;
	// Level 2 averages level 1 (its own rounding included).
	TColor32 a = Texel(l1, 0, 0), b = Texel(l1, 1, 0), c = Texel(l1, 0, 1), d = Texel(l1, 1, 1);
	EXPECT_EQ(Texel(l2, 0, 0).Red(), (a.Red() + b.Red() + c.Red() + d.Red()) / 4);
	EXPECT_EQ(Texel(l2, 0, 0).Alpha(), (a.Alpha() + b.Alpha() + c.Alpha() + d.Alpha()) / 4);
	// The first box's reds are 0, 10, 1 and 11: 22 / 4 rounds down to 5.
	EXPECT_EQ(Texel(l1, 0, 0).Red(), 5);

	// A refresh rebuilds into the same level textures from the picture as it is now.
	TColor32* px = nullptr;
	uint32_t pitch = 0;
	ASSERT_TRUE(picture->Lock(&px, &pitch));
	for (uint32_t y = 0; y < 2; ++y)
		for (uint32_t x = 0; x < 2; ++x)
			px[y * pitch + x] = TColor32(255, 255, 255, 255);
	picture->Unlock();
	m.refreshMipMaps();
	EXPECT_EQ(m.getTexture(1), l1);
	EXPECT_EQ(Texel(l1, 0, 0).Value(), TColor32(255, 255, 255, 255).Value());
	EXPECT_EQ(Texel(l1, 1, 1).Value(), box(1, 1).Value());
}

TEST_F(ImageMapDrawTest, OddSidesDropTheLastRowAndColumnAndTinyPicturesStop)
{
	ImageMap m("t");
	m.setAutoMipMapLevels(5);
	m.setPictureTexture(Ramp(5, 3));
	// 5 x 3 -> 2 x 1; a further level would be 1 x 0, so none is made.
	ASSERT_EQ(m.getNumTextures(), 2);
	std::shared_ptr<TTexture> l1 = m.getTexture(1);
	EXPECT_EQ(l1->GetWidth(), 2u);
	EXPECT_EQ(l1->GetHeight(), 1u);
	EXPECT_EQ(Texel(l1, 1, 0).Red(), (20 + 30 + 21 + 31) / 4);
}

TEST_F(ImageMapDrawTest, ScaledBlitsPickTheMipLevelThatSuitsTheScale)
{
	ImageMap m("t");
	makeResident(m, 2); // 64, 32 and 16 pixels
	m.addCell(8, 8, 48, 24, 3, 3, 60, 30);
	m.setCell(0);
	struct Case {
		float scale;
		int level;
		float shown; // drawn width: always the cell's 40 pixels times the scale
	} const cases[] = {{1.0f, 0, 40}, {0.5f, 0, 20}, {0.3f, 1, 12}, {0.25f, 1, 10},
	                   {0.1f, 2, 4},  {0.01f, 2, 0.4f}};
	for (Case const& c : cases) {
		rec->Clear();
		m.blitAlphaRectFxFMip(100.4f, 200.0f, 0.0f, c.scale, 1.0f);
		std::vector<Drawn> d = draws();
		ASSERT_EQ(d.size(), 1u) << c.scale;
		EXPECT_EQ(d[0].texture, m.getTexture(c.level).get()) << c.scale;
		int f = 1 << c.level;
		EXPECT_FLOAT_EQ(d[0].srcLeft, float(8 / f)) << c.scale;
		EXPECT_FLOAT_EQ(d[0].srcRight, float(48 / f)) << c.scale;
		EXPECT_NEAR(d[0].right - d[0].left, c.shown, 1e-3) << c.scale;
		// The frame's centre stays at (x + 30, y + 15) at every level; no crop offsets.
		EXPECT_NEAR((d[0].left + d[0].right) / 2, 130.4f, 1e-3) << c.scale;
		EXPECT_NEAR((d[0].top + d[0].bottom) / 2, 215.0f, 1e-3) << c.scale;
	}
	// Without generated levels every scale uses the picture.
	ImageMap flat("t");
	makeResident(flat, 0);
	flat.addCell(0, 0, 16, 16, 0, 0, -1, -1);
	flat.setCell(0);
	rec->Clear();
	flat.blitAlphaRectFxFMip(0, 0, 0, 0.1f, 1.0f);
	ASSERT_EQ(draws().size(), 1u);
	EXPECT_EQ(draws()[0].texture, flat.getTexture(0).get());
}

} // namespace
