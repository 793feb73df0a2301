#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "base/config.h"
#include "text/minivecdraw.h"
#include "text/minivecrenderersink.h"
#include "app/platform.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "text/textgraphic.h"
#include "render/texture.h"
#include "qmlib/text/text_testutil.h"
#include "support/recordedtext.h"

using namespace texttest;

namespace {

// One span as the renderer received it: pixel columns [x0, x1) on row y.
struct Span {
	float x0, x1;
	int y;
	TColor32 color;
};

struct Extent {
	float left = 1e9f, right = -1e9f;
	int top = 1 << 30, bottom = -(1 << 30);
	int count = 0;
};

TColor32 const kRed(255, 0, 0, 0);
constexpr uint32_t kRgb = 0x00FFFFFF;

class TextGraphicTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		mRecorder = TRecordingRenderer::Install(400, 300);
		mRasteriser.Calibrate();
		mRasteriser.SetLineSink(&mSink);
		TTextGraphic::SetRasteriser(&mRasteriser);
	}
	void TearDown() override
	{
		TTextGraphic::SetRasteriser(nullptr);
		TRenderer::DeleteInstance();
	}

	using Graphic = std::unique_ptr<TTextGraphic>;

	Graphic Make(char const* text, unsigned flags = 0)
	{
		return TTextGraphic::Create(text, 100, 100, flags, "fonts/t.mvec", 20, TColor(1, 0, 0, 1));
	}

	// Draws in a frame and returns the spans drawn.
	std::vector<Span> DrawSpans(TTextGraphic& g, TVec2 at, unsigned limit = 1000,
	                            float scale = 1.0f, int extra = 0)
	{
		mRecorder->Clear();
		TRenderer* renderer = TRenderer::GetInstance();
		EXPECT_TRUE(renderer->BeginDraw(false));
		EXPECT_TRUE(renderer->Begin2d());
		g.Draw(at, limit, scale, extra, 1.0f);
		renderer->End2d();
		renderer->EndDraw(false);
		std::vector<Span> spans;
		for (auto const& record : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices)) {
			EXPECT_TRUE(recordedtext::IsTextDraw(record));
			std::vector<TTransformedLitVert> const vertices = recordedtext::TextSpanVertices(record);
			for (size_t i = 0; i + 1 < vertices.size(); i += 2) {
				auto const& a = vertices[i];
				auto const& b = vertices[i + 1];
				spans.push_back({a.mPos.x, b.mPos.x, int(std::floor(a.mPos.y)), a.mDiffuse});
			}
		}
		return spans;
	}

	// Where the spans of one colour (alpha ignored) lie.
	static Extent Of(std::vector<Span> const& spans, TColor32 color)
	{
		Extent e;
		for (Span const& s : spans) {
			if ((s.color.Value() & kRgb) != (color.Value() & kRgb))
				continue;
			e.left = std::min(e.left, s.x0);
			e.right = std::max(e.right, s.x1);
			e.top = std::min(e.top, s.y);
			e.bottom = std::max(e.bottom, s.y);
			++e.count;
		}
		return e;
	}

	TTextFonts mFonts;
	TRecordingRenderer* mRecorder = nullptr;
	TMiniVecRendererSink mSink;
	TQmMiniVecDraw mRasteriser;
};

// Three lines in red, green and blue.
char const kThreeLines[] = "<font color='#ff0000'>a</font><br><font color='#00ff00'>b</font><br>"
                           "<font color='#0000ff'>c</font>";
TColor32 const kGreen(0, 255, 0, 0);
TColor32 const kBlue(0, 0, 255, 0);

TEST_F(TextGraphicTest, LinesAreDrawnInPlaceWithinTheHeightLimit)
{
	Graphic g = Make(kThreeLines);
	std::vector<Span> spans = DrawSpans(*g, TVec2(10, 30));
	// A glyph is 3.2 x 10 pixels standing on the baseline, 15.75 pixels below the line top;
	// the line starts 1.5 pixels in.
	Extent const red = Of(spans, kRed);
	ASSERT_GT(red.count, 0);
	EXPECT_NEAR(red.left, 11.5f, 1.0f);
	EXPECT_NEAR(red.right, 14.7f, 1.0f);
	EXPECT_NEAR(red.top, 30 + 5.75f, 1.0f);
	EXPECT_NEAR(red.bottom, 30 + 15.75f, 1.0f);
	EXPECT_EQ(Of(spans, kGreen).top, red.top + 20);
	EXPECT_EQ(Of(spans, kBlue).top, red.top + 40);

	// Line bottoms are 20, 40 and 60: a limit of 45 stops before the third, 39 before the
	// second.
	spans = DrawSpans(*g, TVec2(10, 30), 45);
	EXPECT_GT(Of(spans, kGreen).count, 0);
	EXPECT_EQ(Of(spans, kBlue).count, 0);
	spans = DrawSpans(*g, TVec2(10, 30), 39);
	EXPECT_GT(Of(spans, kRed).count, 0);
	EXPECT_EQ(Of(spans, kGreen).count, 0);

	// Extra spacing after every line.
	spans = DrawSpans(*g, TVec2(10, 30), 1000, 1.0f, 7);
	EXPECT_EQ(Of(spans, kGreen).top, red.top + 27);

	// The viewport's corner is added on the screen.
	TRenderer::GetInstance()->PushViewport(TRect(50, 60, 400, 300));
	spans = DrawSpans(*g, TVec2(10, 30));
	TRenderer::GetInstance()->PopViewport();
	EXPECT_EQ(Of(spans, kRed).top, red.top + 60);
	EXPECT_NEAR(Of(spans, kRed).left, red.left + 50, 0.01f);
}

TEST_F(TextGraphicTest, ScrollAndScale)
{
	Graphic g = Make(kThreeLines);
	Extent const red = Of(DrawSpans(*g, TVec2(10, 30)), kRed);

	// A scroll of 1.5 starts with the second line, half a line higher.
	g->mScroll = 1.5f;
	std::vector<Span> spans = DrawSpans(*g, TVec2(10, 30));
	EXPECT_EQ(Of(spans, kRed).count, 0);
	EXPECT_EQ(Of(spans, kGreen).top, red.top - 10);
	EXPECT_EQ(Of(spans, kBlue).top, red.top + 10);
	g->mScroll = 0.0f;

	// Scale 2 doubles glyphs and line spacing.
	spans = DrawSpans(*g, TVec2(10, 30), 1000, 2.0f);
	Extent const big = Of(spans, kRed);
	EXPECT_NEAR(big.right - big.left, 2 * (red.right - red.left), 1.0f);
	EXPECT_NEAR(Of(spans, kGreen).top - big.top, 40, 1);

	EXPECT_TRUE(DrawSpans(*g, TVec2(10, 30), 1000, -1.0f).empty());
}

TEST_F(TextGraphicTest, CursorBarAndUnderline)
{
	Graphic plain = Make("ab");
	Extent const text = Of(DrawSpans(*plain, TVec2(0, 0)), kRed);
	float const baseline = 15.75f;

	// The bar stands at the pen after "ab" (1.5 + 8 pixels), three quarter pixels wide,
	// from the ascent (12.8 pixels up) to the descent (3.2 down).
	Graphic cursor = Make("ab<cursor>");
	std::vector<Span> spans = DrawSpans(*cursor, TVec2(0, 0));
	Extent bar;
	for (Span const& s : spans) {
		if (s.x0 >= 9.0f) {
			bar.left = std::min(bar.left, s.x0);
			bar.right = std::max(bar.right, s.x1);
			bar.top = std::min(bar.top, s.y);
			bar.bottom = std::max(bar.bottom, s.y);
			++bar.count;
		}
	}
	ASSERT_GT(bar.count, 0);
	EXPECT_NEAR(bar.left, 9.5f, 1.0f);
	EXPECT_LE(bar.right - bar.left, 2.0f);
	EXPECT_NEAR(bar.top, baseline - 12.8f, 1.0f);
	EXPECT_NEAR(bar.bottom, baseline + 3.2f, 1.0f);

	// The underline runs under both characters, 2 to 2.75 pixels below the baseline.
	Graphic underlined = Make("<u>ab</u>");
	Extent const u = Of(DrawSpans(*underlined, TVec2(0, 0)), kRed);
	EXPECT_EQ(u.top, text.top);
	EXPECT_EQ(u.bottom, int(std::floor(baseline + 2.75f)));
	Extent row;
	for (Span const& s : DrawSpans(*underlined, TVec2(0, 0))) {
		if (s.y == u.bottom) {
			row.left = std::min(row.left, s.x0);
			row.right = std::max(row.right, s.x1);
			++row.count;
		}
	}
	ASSERT_GT(row.count, 0);
	EXPECT_NEAR(row.left, 1.5f, 1.0f);
	EXPECT_NEAR(row.right, 9.5f, 1.0f);
}

TEST_F(TextGraphicTest, HoveredLinksTakeTheirLinkColour)
{
	Graphic g = Make("<a id='L' color='#00ff00'>ab</a> <a id='M'>cd</a>");
	std::vector<Span> spans = DrawSpans(*g, TVec2(0, 0));
	EXPECT_EQ(Of(spans, kGreen).count, 0);
	Extent const before = Of(spans, kRed);

	TPoint const onL(3, 5);
	ASSERT_TRUE(g->Rollover(&onL, 0));
	spans = DrawSpans(*g, TVec2(0, 0));
	EXPECT_GT(Of(spans, kGreen).count, 0);
	EXPECT_LT(Of(spans, kRed).count, before.count);

	// A link without a colour of its own keeps the text colour when hovered.
	TPoint const onM(20, 5);
	ASSERT_TRUE(g->Rollover(&onM, 0));
	EXPECT_EQ(g->GetRolloverId(), str("M"));
	spans = DrawSpans(*g, TVec2(0, 0));
	EXPECT_EQ(Of(spans, kGreen).count, 0);
	EXPECT_EQ(Of(spans, kRed).count, before.count);
}

TEST_F(TextGraphicTest, BoldAndOutlineBands)
{
	Graphic plain = Make("a");
	Extent const thin = Of(DrawSpans(*plain, TVec2(0, 0)), kRed);
	Graphic bold = Make("<b>a</b>");
	Extent const thick = Of(DrawSpans(*bold, TVec2(0, 0)), kRed);
	EXPECT_GT(thick.right - thick.left, thin.right - thin.left);

	// The outline surrounds the emboldened glyph.
	Graphic outlined = Make("<outline color='#0000ff' size='2'><b>a</b></outline>");
	std::vector<Span> spans = DrawSpans(*outlined, TVec2(0, 0));
	Extent const ring = Of(spans, kBlue);
	ASSERT_GT(ring.count, 0);
	// (An outlined line starts as far in as its outline is wide.)
	EXPECT_GT(ring.right - ring.left, thick.right - thick.left + 2.0f);
	EXPECT_LT(ring.top, thick.top - 1);
	Extent const body = Of(spans, kRed);
	EXPECT_GT(body.left, ring.left + 1.0f);
	EXPECT_LT(body.right, ring.right - 1.0f);
}

TEST_F(TextGraphicTest, Rotation)
{
	Graphic g = Make("aaaa");
	std::vector<Span> const straight = DrawSpans(*g, TVec2(50, 50));
	uint32_t const layouts = g->GetLayoutCount();
	g->SetRotation(360.0f, 7, 9);
	EXPECT_EQ(g->GetLayoutCount(), layouts + 1);
	std::vector<Span> const full = DrawSpans(*g, TVec2(50, 50));
	ASSERT_EQ(full.size(), straight.size());
	for (size_t i = 0; i < full.size(); ++i) {
		EXPECT_EQ(full[i].x0, straight[i].x0);
		EXPECT_EQ(full[i].y, straight[i].y);
	}

	// A quarter turn about the box's corner: the text runs downwards, left of the corner.
	g->SetRotation(90.0f, 0, 0);
	Extent const turned = Of(DrawSpans(*g, TVec2(50, 50)), kRed);
	ASSERT_GT(turned.count, 0);
	EXPECT_GT(turned.bottom - turned.top, 12);
	EXPECT_LT(turned.right - turned.left, 12.0f);
	EXPECT_LT(turned.right, 50.5f);
	EXPECT_GE(turned.top, 50);
}

TEST_F(TextGraphicTest, SpriteRenderFlagComesFromTheConfiguration)
{
	Graphic normal = Make("a");
	EXPECT_FALSE(normal->GetSpriteRender());
	TPlatform::SetConfig(TPlatform::kTextGraphicSpriteRender, "1");
	Graphic sprite = Make("a", TTextGraphic::kVCenter);
	TConfig::mConfigMap.erase(str(TPlatform::kTextGraphicSpriteRender));
	EXPECT_TRUE(sprite->GetSpriteRender());

	// Vertically centred at scale 2: the text top (50) is divided by the scale and the
	// offset (-10) is not multiplied by it, so the line's top lands at (25 - 10) x 2 = 30.
	Extent const e = Of(DrawSpans(*sprite, TVec2(0, 0), 1000, 2.0f), kRed);
	EXPECT_NEAR(e.top, 30 + 2 * 5.75f, 1.0f);
	Graphic plainCentred = Make("a", TTextGraphic::kVCenter);
	// Without it the line's top is 50 + 2 x (-10) = 30, and the whole of it is scaled again
	// with the baseline: (30 + 15.75) x 2.
	Extent const p = Of(DrawSpans(*plainCentred, TVec2(0, 0), 1000, 2.0f), kRed);
	EXPECT_NEAR(p.top, (50 - 20 + 15.75f) * 2 - 20, 1.0f);
}

// A pixel buffer as the rasteriser's target.
class Pixels : public TQmMiniVecDraw::TPixelTarget {
public:
	bool Lock(uint8_t** pixels, int32_t* width, int32_t* height, int32_t* pitch) override
	{
		*pixels = reinterpret_cast<uint8_t*>(mData.data());
		*width = *height = *pitch = 32;
		++mLocks;
		return true;
	}
	void Unlock() override { ++mUnlocks; }
	std::vector<uint32_t> mData = std::vector<uint32_t>(32 * 32, 0);
	int mLocks = 0;
	int mUnlocks = 0;
};

TEST_F(TextGraphicTest, DrawingIntoATarget)
{
	Graphic g = Make("ab");
	auto target = std::make_shared<Pixels>();
	mRecorder->Clear();
	g->Draw(TVec2(2, 2), 1000, 1.0f, 0, 1.0f, target);
	EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kDrawVertices), 0u);
	EXPECT_EQ(target->mLocks, 1);
	EXPECT_EQ(target->mUnlocks, 1);
	// Inside the first glyph: 2 + 1.5 .. 4.7 across, 2 + 5.75 .. 15.75 down.
	EXPECT_NE(target->mData[12 * 32 + 4], 0u);
	EXPECT_EQ(target->mData[30 * 32 + 30], 0u);
}

} // namespace

namespace {

TEST_F(TextGraphicTest, DrawingIntoATexture)
{
	std::shared_ptr<TTexture> texture = TTexture::Create(32, 32, true);
	ASSERT_TRUE(texture);
	Graphic g = Make("ab");
	mRecorder->Clear();
	g->Draw(TVec2(2, 2), 1000, 1.0f, 0, 1.0f, texture);
	EXPECT_EQ(mRecorder->Count(TRecordingRenderer::kDrawVertices), 0u);
	TColor32* pixels = nullptr;
	uint32_t pitch = 0;
	ASSERT_TRUE(texture->Lock(&pixels, &pitch));
	EXPECT_EQ(pixels[12 * pitch + 4].Red(), 255);
	EXPECT_EQ(pixels[30 * pitch + 30].Alpha(), 0);
	texture->Unlock();
}

// Text reaches the renderer as one textured draw per graphic, kept while nothing that
// changes its pixels changed; every change below must show as a fresh graphic in the same
// state draws it.
TEST_F(TextGraphicTest, KeptPictureIsRedrawnAsIsAndRemadeForEveryChangeOfItsPixels)
{
	auto spansOf = [](std::vector<Span> const& spans) {
		std::vector<std::tuple<float, float, int, uint32_t>> out;
		for (Span const& s : spans)
			out.emplace_back(s.x0, s.x1, s.y, s.color.Value());
		return out;
	};
	char const* const text = "ab <a id='go' color='#0000ff'>cd</a>";
	Graphic g = Make(text);
	std::vector<Span> const first = DrawSpans(*g, TVec2(10, 30));
	ASSERT_FALSE(first.empty());
	auto draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0].mValue, TRenderer::kTriangleList);
	TTexture const* const picture = draws[0].mTexture;
	ASSERT_NE(picture, nullptr);

	// Moved by whole pixels: the same picture, the same spans moved.
	std::vector<Span> moved = DrawSpans(*g, TVec2(13, 25));
	draws = mRecorder->GetRecords(TRecordingRenderer::kDrawVertices);
	ASSERT_EQ(draws.size(), 1u);
	EXPECT_EQ(draws[0].mTexture, picture);
	ASSERT_EQ(moved.size(), first.size());
	for (size_t i = 0; i < moved.size(); ++i) {
		EXPECT_EQ(moved[i].x0, first[i].x0 + 3);
		EXPECT_EQ(moved[i].y, first[i].y - 5);
		EXPECT_EQ(moved[i].color, first[i].color);
	}

	struct Case {
		char const* what;
		TVec2 at;
		float scale;
		float alpha;
		void (*change)(TTextGraphic&);
	};
	Case const cases[] = {
		{"colour", TVec2(10, 30), 1.0f, 1.0f, [](TTextGraphic& t) { t.SetColor(TColor(0, 1, 0, 1)); }},
		{"text", TVec2(10, 30), 1.0f, 1.0f, [](TTextGraphic& t) { t.SetText("ab cd e"); }},
		{"hovered link", TVec2(10, 30), 1.0f, 1.0f, [](TTextGraphic& t) {
			 for (int32_t x = 0; x < 100 && t.GetRolloverId().length() == 0; ++x) {
				 TPoint const p(x, 10);
				 t.Rollover(&p, 0);
			 }
			 EXPECT_EQ(t.GetRolloverId(), str("go"));
		 }},
		{"a quarter pixel", TVec2(10.25f, 30.5f), 1.0f, 1.0f, [](TTextGraphic&) {}},
		{"scale", TVec2(10, 30), 2.0f, 1.0f, [](TTextGraphic&) {}},
		{"alpha", TVec2(10, 30), 1.0f, 0.5f, [](TTextGraphic&) {}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Graphic kept = Make(text);
		DrawSpans(*kept, TVec2(10, 30));
		c.change(*kept);
		Graphic fresh = Make(text);
		c.change(*fresh);
		auto drawSpans = [&](TTextGraphic& t) {
			mRecorder->Clear();
			TRenderer* renderer = TRenderer::GetInstance();
			EXPECT_TRUE(renderer->BeginDraw(false));
			EXPECT_TRUE(renderer->Begin2d());
			t.Draw(c.at, 1000, c.scale, 0, c.alpha);
			renderer->End2d();
			renderer->EndDraw(false);
			std::vector<Span> out;
			for (auto const& record : mRecorder->GetRecords(TRecordingRenderer::kDrawVertices)) {
				std::vector<TTransformedLitVert> const v = recordedtext::TextSpanVertices(record);
				for (size_t i = 0; i + 1 < v.size(); i += 2)
					out.push_back({v[i].mPos.x, v[i + 1].mPos.x, int(std::floor(v[i].mPos.y)),
					               v[i].mDiffuse});
			}
			return out;
		};
		std::vector<Span> const want = drawSpans(*fresh);
		EXPECT_NE(spansOf(want), spansOf(first));
		EXPECT_EQ(spansOf(drawSpans(*kept)), spansOf(want));
	}
}

} // namespace
