/*
 * Draws laid-out text through a vector rasteriser and keeps finished results as textures for
 * reuse. Draw works out the origin; for the screen it first tries DrawPicture, which finds a
 * stored picture by its key or builds one by running RasteriseLines into a span capture. Other
 * targets, and screen draws that DrawPicture declines, go to RasteriseLines directly. The setters
 * for text, font, line height, colour and size call RenderText only when the value changes.
 * Rasteriser, viewport scale, capture and quad buffer are shared by all graphics and unlocked, so
 * two draws must not run at the same time.
 */
#include "text/textgraphic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "text/fontdata.h"
#include "text/minivecrenderersink.h"
#include "text/mvec.h"
#include "app/platform.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "render/vertexset.h"
#include "text/textline.h"
#include "text/textstate.h"

bool TTextGraphic::mLegacyLineWrap = false;

namespace {

// Both pointers are borrowed: nothing here deletes them, so whoever installs a service must keep
// it alive until it is replaced. Null selects the fallback in OwnServices.
TFontData* gFontData = nullptr;
TQmMiniVecDraw* gRasteriser = nullptr;
float gViewportScale = 1.0f;

// What the graphics use when nobody installed the platform's services.
struct TOwnServices {
	std::unique_ptr<TFontData> mFonts;
	std::unique_ptr<TMiniVecRendererSink> mSink;
	// Declared after mSink so that it is destroyed first, since it was given a raw pointer to that
	// sink.
	std::unique_ptr<TQmMiniVecDraw> mRasteriser;
};

TOwnServices& OwnServices()
{
	static TOwnServices services;
	return services;
}

// Only NaN differs from itself, so the test catches it. The clamp keeps the cast within int32_t,
// where a value out of range would be undefined behaviour. Halves go away from zero: 2.5 gives 3
// and -2.5 gives -3.
int32_t RoundHalf(double v)
{
	if (!(v == v))
		return 0;
	return int32_t(std::round(std::clamp(v, -2.0e9, 2.0e9)));
}

// Guarded like RoundHalf, but the cast drops the fraction towards zero: 2.7 gives 2 and -2.7 gives
// -2.
int32_t Trunc(double v)
{
	if (!(v == v))
		return 0;
	return int32_t(std::clamp(v, -2.0e9, 2.0e9));
}

// Values above INT32_MAX saturate instead of turning negative.
int32_t ToSize(unsigned int v) { return int32_t(std::min<unsigned int>(v, INT32_MAX)); }

// Pictures kept per graphic (a toolkit font draws the labels and buttons of a whole screen
// through one graphic), and the largest side one may have (larger text is drawn span by
// span as it comes from the rasteriser).
constexpr size_t kPictureCount = 32;
constexpr int32_t kMaxPictureSide = 4096;
// Pictures are rasterised this many whole pixels right of and below the origin, so that no
// glyph of a line near the box's corner reaches negative coordinates.
constexpr int32_t kPictureBias = 1024;

// Keeps the screen spans of one rasterisation instead of drawing them.
class TSpanCapture : public TQmMiniVecDraw::TLineSink {
public:
	void BeginUntextured() override {}
	void DrawLines(TQmMiniVecDraw::TLineVertex const* vertices, int32_t count) override
	{
		// Two vertices make one span, so an unpaired last vertex is dropped: a count of 7 keeps 6.
		if (count > 0)
			mVertices.insert(mVertices.end(), vertices, vertices + (count & ~1));
	}
	void InvalidateScreen() override { TRenderer::InvalidateScreen(); }

	std::vector<TQmMiniVecDraw::TLineVertex> mVertices;
};

// One buffer for all graphics, so its allocation is reused from draw to draw; the contents hold
// only until the next picture is drawn.
std::vector<TPreScaledTransformedLitVert>& PlacedQuads()
{
	static std::vector<TPreScaledTransformedLitVert> quads;
	return quads;
}

TSpanCapture& SpanCapture()
{
	static TSpanCapture capture;
	return capture;
}

// Hands captured spans to a sink as the rasteriser would have.
void ForwardSpans(std::vector<TQmMiniVecDraw::TLineVertex> const& vertices,
                  TQmMiniVecDraw::TLineSink* sink)
{
	if (!sink)
		return;
	sink->BeginUntextured();
	size_t const total = vertices.size();
	// Pieces stay within kBatchSize because the renderer sink cuts anything longer. Spans stay
	// whole across pieces only while kBatchSize is even.
	for (size_t i = 0; i < total; i += size_t(TQmMiniVecDraw::kBatchSize)) {
		size_t const n = std::min(total - i, size_t(TQmMiniVecDraw::kBatchSize));
		sink->DrawLines(vertices.data() + i, int32_t(n));
	}
}

// The whole pixel a span end or row stands for: spans run from pixel centre to pixel centre
// of a calibrated rasteriser; false for any other position.
bool PixelOf(float v, int32_t* pixel)
{
	// Position 12.5 is pixel 12, while 12.25 leaves 11.75 and is refused. The negated comparison
	// refuses NaN too, and the bound keeps the cast in range.
	double const p = double(v) - 0.5;
	if (!(p == std::floor(p)) || std::fabs(p) > 1.0e8)
		return false;
	*pixel = int32_t(p);
	return true;
}

} // namespace

// Everything besides the position in whole pixels that decides a picture's pixels.
struct TTextGraphic::TPictureKey {
	str text;
	str font;
	int32_t lineHeight = 0;
	TColor colour;
	int32_t width = 0;
	int32_t height = 0;
	float cos = 1.0f;
	float sin = 0.0f;
	int32_t originX = 0;
	int32_t originY = 0;
	unsigned int flags = 0;
	bool legacyWrap = false;
	str rollover;
	size_t firstLine = 0;
	unsigned int heightLimit = 0;
	float scale = 1.0f;
	int extraSpacing = 0;
	float alpha = 1.0f;
	float viewportScale = 1.0f;
	// How far the origin lies past its whole pixel, from 0 up to but not including 1. Since only
	// this part is in the key, text moved by whole pixels finds its old picture again.
	double phaseX = 0.0;
	double phaseY = 0.0;

	// Whatever else comes to influence RasteriseLines has to be added here and where DrawPicture
	// fills the key; otherwise a picture made with the old value is reused.
	bool operator==(TPictureKey const& o) const
	{
		return text == o.text && font == o.font && lineHeight == o.lineHeight &&
		       colour == o.colour && width == o.width && height == o.height && cos == o.cos &&
		       sin == o.sin && originX == o.originX && originY == o.originY && flags == o.flags &&
		       legacyWrap == o.legacyWrap && rollover == o.rollover &&
		       firstLine == o.firstLine && heightLimit == o.heightLimit && scale == o.scale &&
		       extraSpacing == o.extraSpacing && alpha == o.alpha &&
		       viewportScale == o.viewportScale && phaseX == o.phaseX && phaseY == o.phaseY;
	}
};

// Rasterised text in a texture. Where spans overlap, the screen blends each over the one
// before; so the picture is kept in layers: layer k holds the k-th span to reach each pixel,
// and drawing the layers in order blends every pixel exactly as the spans did. The layers
// lie one below the other in the texture, each width x height texels, texel (0, 0) of a
// layer being the pixel (left, top) from the whole-pixel origin the text was drawn at; the
// quads cover only the part of each layer that holds spans. No quads: nothing to draw.
struct TTextGraphic::TPicture {
	TPictureKey key;
	// Stays with the picture when it is recycled for other text, so a surface that is large enough
	// is refilled instead of created anew.
	std::shared_ptr<TTexture> texture;
	std::vector<TPreScaledTransformedLitVert> quads; // two triangles a layer, origin (0, 0)
};

void TTextGraphic::SetFontData(TFontData* fonts) { gFontData = fonts; }

TFontData* TTextGraphic::GetFontData()
{
	if (gFontData)
		return gFontData;
	TOwnServices& own = OwnServices();
	if (!own.mFonts)
		own.mFonts = std::make_unique<TFontData>();
	return own.mFonts.get();
}

void TTextGraphic::SetRasteriser(TQmMiniVecDraw* rasteriser) { gRasteriser = rasteriser; }

TQmMiniVecDraw* TTextGraphic::GetRasteriser()
{
	if (gRasteriser)
		return gRasteriser;
	TOwnServices& own = OwnServices();
	if (!own.mRasteriser) {
		own.mSink = std::make_unique<TMiniVecRendererSink>();
		own.mRasteriser = std::make_unique<TQmMiniVecDraw>();
		// PixelOf expects the span positions of a calibrated rasteriser; spans off the pixel
		// centres cannot become a picture.
		own.mRasteriser->Calibrate();
		own.mRasteriser->SetLineSink(own.mSink.get());
	}
	return own.mRasteriser.get();
}

// Unlike GetFontData this can return null and does not create the fallback.
TFontData* TTextGraphic::GetInstalledFontData() { return gFontData; }

TQmMiniVecDraw* TTextGraphic::GetInstalledRasteriser() { return gRasteriser; }

void TTextGraphic::SetViewportScale(float scale)
{
	// Zero, negative values and NaN all fail the comparison and give 1.
	gViewportScale = scale > 0.0f ? scale : 1.0f;
}

std::unique_ptr<TTextGraphic> TTextGraphic::Create(str text, unsigned int width,
                                                   unsigned int height, unsigned int flags,
                                                   char const* font, unsigned int lineHeight,
                                                   TColor const& colour)
{
	auto graphic = std::make_unique<TTextGraphic>();
	graphic->mFlags = flags;
	graphic->SetFont(font);
	graphic->mLineHeight = ToSize(lineHeight);
	graphic->mColor = colour;
	graphic->mWidth = ToSize(width);
	graphic->mHeight = ToSize(height);
	// Set last, so that RenderText runs with flags, font, line height, colour and size already in
	// place.
	if (text.length() > 0)
		graphic->SetText(text);
	return graphic;
}

TTextGraphic::TTextGraphic() : mState(std::make_unique<TTextState>())
{
	mSpriteRender = TPlatform::GetConfig(TPlatform::kTextGraphicSpriteRender, "0").to_int() > 0;
}

TTextGraphic::~TTextGraphic() = default;

void TTextGraphic::SetText(str text)
{
	if (text == mText)
		return;
	mText = text;
	RenderText();
}

void TTextGraphic::SetFont(char const* font)
{
	// Null and "" both become the default name before the comparison, so switching between them
	// does not render again.
	str const name = font && font[0] ? str(font) : str(TFontData::kDefaultName);
	if (name == mFontName)
		return;
	mFontName = name;
	RenderText();
}

void TTextGraphic::SetLineHeight(unsigned int lineHeight)
{
	int32_t const value = ToSize(lineHeight);
	if (value == mLineHeight)
		return;
	mLineHeight = value;
	RenderText();
}

void TTextGraphic::SetColor(TColor const& colour)
{
	if (colour == mColor)
		return;
	mColor = colour;
	RenderText();
}

void TTextGraphic::SetTextRect(unsigned int width, unsigned int height)
{
	int32_t const w = ToSize(width);
	int32_t const h = ToSize(height);
	if (w == mWidth && h == mHeight)
		return;
	mWidth = w;
	mHeight = h;
	RenderText();
}

void TTextGraphic::SetRotation(float degrees, unsigned int originX, unsigned int originY)
{
	double const radians = double(degrees) * std::numbers::pi / 180.0;
	mCos = float(std::cos(radians));
	mSin = float(std::sin(radians));
	// Angles such as 360 degrees give a sine that is only nearly 0. Snapping makes mSin exactly 0,
	// which RasteriseLines tests to skip the rotation; angles under about 0.0057 degrees count as
	// none.
	if (std::fabs(mCos - 1.0f) < 0.0001f && std::fabs(mSin) < 0.0001f) {
		mCos = 1.0f;
		mSin = 0.0f;
	}
	mOriginX = ToSize(originX);
	mOriginY = ToSize(originY);
	RenderText();
}

void TTextGraphic::Draw(TRect const& rect, float scale, int extraSpacing, float alpha,
                        TTarget target)
{
	// Subtracting in 64 bits avoids overflow for far apart edges, and a rectangle whose bottom
	// lies above its top gets a limit of 0.
	int64_t const limit = std::max<int64_t>(int64_t(rect.bottom) - rect.top, 0);
	Draw(TVec2(float(rect.left), float(rect.top)),
	     unsigned(std::min<int64_t>(limit, UINT32_MAX)), scale, extraSpacing, alpha,
	     std::move(target));
}

void TTextGraphic::Draw(TVec2 const& position, unsigned int heightLimit, float scale,
                        int extraSpacing, float alpha, TTarget target)
{
	// Written as a negation so that NaN is turned away together with negative scales.
	if (!(scale >= 0.0f))
		return;
	float px = position.x;
	float py = position.y;
	// An empty target means the screen; only then do the viewport offset, the viewport scale and
	// the stored pictures apply.
	bool const screen = !target;
	if (screen) {
		if (TRenderer* renderer = TRenderer::GetInstance()) {
			TRect viewport;
			renderer->GetViewport(&viewport);
			px += float(viewport.left);
			py += float(viewport.top);
		}
	}
	size_t const firstLine = FirstVisibleLine();
	float const scroll = mScroll > 0.0f ? mScroll : 0.0f;
	float const startY = py - (scroll - float(firstLine)) * float(mLineHeight) * scale;
	// With the viewport scale the box's corner goes to a whole pixel of the scaled surface.
	bool const viewportScaling = screen && gViewportScale != 1.0f;
	float const v = gViewportScale;
	// Adding 0.5 before truncating rounds positions that are not negative: 10 at viewport scale
	// 1.25 is 12.5 and becomes 13.
	float const originX = viewportScaling ? float(Trunc(px * v + 0.5f)) : px;
	float const originY = viewportScaling ? float(Trunc(startY * v + 0.5f)) : startY;
	if (screen && DrawPicture(originX, originY, heightLimit, scale, extraSpacing, alpha))
		return;
	RasteriseLines(originX, originY, heightLimit, scale, extraSpacing, alpha, target);
}

// Walks the visible lines, sets the rasteriser up afresh for each run and draws its glyphs along a
// pen. Start receives the line's position in the target, and the pen is an offset from there that
// carries on from run to run. The rasteriser is shared, so rotation, slant and outline widths are
// written here and never assumed from an earlier draw.
void TTextGraphic::RasteriseLines(float originX, float originY, unsigned int heightLimit,
                                  float scale, int extraSpacing, float alpha,
                                  TTarget const& target)
{
	TQmMiniVecDraw* const r = GetRasteriser();
	r->mCos = mCos;
	r->mSin = mSin;
	bool const viewportScaling = !target && gViewportScale != 1.0f;
	float const v = viewportScaling ? gViewportScale : 1.0f;
	float const e = scale * v;

	// In sprite mode y0 is multiplied by scale later, so the top is divided first: 20 at scale 2
	// is held as 10 and comes out as 20 again.
	float y0 = mSpriteRender ? float(mTextTop) / scale + mVerticalOffset
	                         : float(mTextTop) + scale * mVerticalOffset;
	size_t const firstLine = FirstVisibleLine();
	bool started = false;
	char const* const text = mText.c_str();
	int32_t const textLength = int32_t(mText.length());

	for (size_t i = firstLine; i < mLines.size(); ++i) {
		TTextLine const& line = *mLines[i];
		float const bottom = mSpriteRender ? (y0 + float(mLineHeight)) * scale
		                                   : float(mLineHeight) * scale + y0;
		// The limit is measured from the text's own origin and before rotation. A line that would
		// end beyond it is left out whole, together with the lines after it.
		if (bottom > float(heightLimit))
			break;
		if (bottom < 0.0f) {
			y0 += float(extraSpacing + mLineHeight);
			continue;
		}
		float penX = 0.0f;
		float penY = 0.0f;
		bool previousItalic = false;
		for (TTextRun const& run : line.mRuns) {
			TMvecFont* const font = run.mFont;
			// Runs are matched by link id, so a link split over several runs changes colour as
			// one. The length test keeps ordinary runs out while mRolloverId is empty.
			bool const hovered = run.mLinkId.length() > 0 && run.mLinkId == mRolloverId;
			TColor const& colour = hovered ? run.mLinkColor : run.mColor;
			r->mItalic = run.mItalic;
			r->mOutlineWidth[0] = r->mOutlineWidth[1] = 0.0f;
			// k is the slot for emboldening: 0 normally, 1 when an outline already took slot 0.
			// Colour numbers run downwards with the slots, 255 for slot 0 and 254 for slot 1.
			int k = 0;
			if (run.mOutlineSize != 0.0f) {
				r->mOutlineWidth[0] = run.mOutlineSize;
				r->SetColor(255, run.mOutlineColor, alpha);
				k = 1;
			}
			if (run.mBold || font->GetForceBold()) {
				// Size 16 with scale and bold scale 1 gives a width of 0.2.
				r->mOutlineWidth[k] = float(run.mSize) * scale * 0.0125f * font->GetBoldScale();
				r->SetColor(255 - k, colour, alpha);
				if (k == 1)
					r->mOutlineWidth[0] += r->mOutlineWidth[1]; // around the emboldened glyph
			}
			// Up to here the widths lack the viewport scale, so it is applied once, after the two
			// have been added together.
			if (viewportScaling) {
				r->mOutlineWidth[0] *= v;
				r->mOutlineWidth[1] *= v;
			}

			float bx = scale * line.mXAdjust + float(line.mX);
			// mBaseline counts quarters, so 50 stands for 12.5.
			float by = (float(line.mBaseline) * 0.25f + y0) * scale;
			// Turns the line's start around (mOriginX, mOriginY), still relative to the text's own
			// origin. With y pointing down, 90 degrees about (0, 0) takes (10, 0) to (0, 10). The
			// pen steps below use the same cosine and sine, so the glyphs follow the turned
			// baseline.
			if (mSin != 0.0f) {
				float const dx = bx - float(mOriginX);
				float const dy = by - float(mOriginY);
				bx = dx * mCos - mSin * dy + float(mOriginX);
				by = mSin * dx + dy * mCos + float(mOriginY);
			}
			float X, Y;
			if (viewportScaling) {
				X = bx * v + originX;
				Y = by * v + originY;
			} else {
				X = bx + originX;
				Y = by + originY;
			}
			r->Start(X, Y, target);
			started = true;
			r->SetColor(1, colour, alpha);

			// Going into italics moves the pen on by a third of the descent, going back by a third
			// of the ascent. Neighbouring runs of equal slant add nothing, and each line starts as
			// upright.
			if (run.mItalic != previousItalic) {
				float const d = scale * run.mScale / 3.0f *
					(run.mItalic ? font->GetDescent() : font->GetAscent());
				penX += d * mCos;
				penY += d * mSin;
				previousItalic = run.mItalic;
			}

			float const runStartX = penX;
			float const runStartY = penY;
			float advanceSum = 0.0f;
			// mLast is inclusive, hence the + 1. The clamp stops a run whose range passes the end
			// of the text from reading beyond it.
			int32_t const end = std::min<int32_t>(run.mLast + 1, textLength);
			// The header has no step because NextChar returns the next position; it must move past
			// p or the loop would not end.
			for (int32_t p = std::max(run.mFirst, 0); p < end;) {
				uint32_t code = 0;
				p = TTextState::NextChar(text, end, p, &code);
				int glyph = font->GetGlyphIndex(code);
				if (glyph < 0 && code == 0xAD)
					glyph = font->GetGlyphIndex('-'); // a soft hyphen at a break shows as one
				// A character the font lacks draws nothing and leaves the pen where it is.
				if (glyph < 0)
					continue;
				r->mScaleX = e * run.mScale;
				// The fit factor changes the height alone, so widths and advances stay as they
				// are.
				r->mScaleY = r->mScaleX * font->GetGlyphScaleY(glyph);
				// Only the drawn position is rounded while the pen keeps its fraction, so errors
				// do not build up: advances of 5.4 place glyphs at 0, 5 and 11.
				r->Draw(font->GetGlyphData(glyph), RoundHalf(penX), Trunc(penY),
				        font->GetDataEnd());
				float const a = font->GetGlyphAdvance(glyph) * run.mScale * e;
				penX += a * mCos;
				penY += a * mSin;
				advanceSum += font->GetGlyphAdvance(glyph);
			}

			// A tab puts the pen at a fixed distance from the line's start, whatever the glyphs
			// before it added up to.
			if (run.mTab != 0) {
				penX = float(run.mTab) * mCos;
				penY = float(run.mTab) * mSin;
			}
			if (run.mCursor) {
				r->mScaleX = 1.0f;
				r->mScaleY = e * run.mScale;
				DrawBox(r, 0, RoundHalf(font->GetDescent()), 3, -RoundHalf(font->GetAscent()),
				        RoundHalf(penX), Trunc(penY));
			}
			if (run.mUnderline) {
				// advanceSum is in font units, so the scales are applied here: a sum of 4 with e 1
				// and run scale 16 gives 64. The outline and slant of the run are cleared so that
				// they do not shape the underline.
				r->mScaleX = e * run.mScale * advanceSum;
				r->mScaleY = 1.0f;
				r->mOutlineWidth[0] = r->mOutlineWidth[1] = 0.0f;
				r->mItalic = false;
				DrawBox(r, 0, 8, 1, 11, RoundHalf(runStartX), Trunc(runStartY));
			}
		}
		y0 += float(extraSpacing + mLineHeight);
	}
	// One Stop closes all the Starts above; if no run was reached, neither is called.
	if (started)
		r->Stop();
}

// Keeps the pictures in order of use, the latest at the front. It returns false only before
// anything has been rasterised, which tells Draw to go on by itself; a picture with nothing in it
// still counts as done and gives true.
bool TTextGraphic::DrawPicture(float originX, float originY, unsigned int heightLimit,
                               float scale, int extraSpacing, float alpha)
{
	TRenderer* const renderer = TRenderer::GetInstance();
	if (!renderer || !renderer->In2d())
		return false;
	if (!(std::fabs(originX) < 1.0e7f) || !(std::fabs(originY) < 1.0e7f))
		return false;
	// Rounding down, not towards zero, keeps the phase from going negative: -0.25 splits into -1
	// and 0.75.
	double const wholeX = std::floor(double(originX));
	double const wholeY = std::floor(double(originY));
	TPictureKey key;
	key.text = mText;
	key.font = mFontName;
	key.lineHeight = mLineHeight;
	key.colour = mColor;
	key.width = mWidth;
	key.height = mHeight;
	key.cos = mCos;
	key.sin = mSin;
	key.originX = mOriginX;
	key.originY = mOriginY;
	key.flags = mFlags;
	key.legacyWrap = mLegacyLineWrap;
	key.rollover = mRolloverId;
	key.firstLine = FirstVisibleLine();
	key.heightLimit = heightLimit;
	key.scale = scale;
	key.extraSpacing = extraSpacing;
	key.alpha = alpha;
	key.viewportScale = gViewportScale;
	key.phaseX = double(originX) - wholeX;
	key.phaseY = double(originY) - wholeY;

	auto found = std::find_if(mPictures.begin(), mPictures.end(),
		[&key](std::unique_ptr<TPicture> const& p) { return p->key == key; });
	if (found != mPictures.end()) {
		// Moves the hit to the front and keeps the order of the others, so the back remains the
		// picture unused for longest.
		std::rotate(mPictures.begin(), found, found + 1);
	} else {
		TQmMiniVecDraw* const r = GetRasteriser();
		TQmMiniVecDraw::TLineSink* const sink = r->GetLineSink();
		TSpanCapture& capture = SpanCapture();
		capture.mVertices.clear();
		// Until the old sink is put back, all spans land in the capture. A return added in between
		// would leave the shared rasteriser attached to it.
		r->SetLineSink(&capture);
		// The bias is a whole number, so the phase survives: 0.25 is rasterised at 1024.25, and
		// the quads take the 1024 off again.
		RasteriseLines(float(key.phaseX + kPictureBias), float(key.phaseY + kPictureBias),
		               heightLimit, scale, extraSpacing, alpha, nullptr);
		r->SetLineSink(sink);

		std::vector<TQmMiniVecDraw::TLineVertex> const& spans = capture.mVertices;
		// The spans as whole pixels: [first, end) on a row, in drawing order.
		struct TPixelSpan {
			int32_t first, end, row;
			TColor32 color;
		};
		std::vector<TPixelSpan> runs;
		runs.reserve(spans.size() / 2);
		int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
		bool placed = true;
		for (size_t i = 0; i + 1 < spans.size() && placed; i += 2) {
			int32_t first = 0, end = 0, row = 0;
			placed = PixelOf(spans[i].x, &first) && PixelOf(spans[i + 1].x, &end) &&
			         PixelOf(spans[i].y, &row);
			// A span without width is skipped but does not clear placed; one off the pixel centres
			// clears it and ends the loop.
			if (!placed || end <= first)
				continue;
			runs.push_back({first, end, row, spans[i].color});
			left = std::min(left, first);
			right = std::max(right, end);
			top = std::min(top, row);
			bottom = std::max(bottom, row + 1);
		}
		// Without runs, left and right keep their starting values and left exceeds right. Both
		// sizes become 0 and an empty picture is stored, so blank text is not rasterised at each
		// draw.
		bool const empty = left >= right;
		int64_t const w64 = empty ? 0 : int64_t(right) - left;
		int64_t const h64 = empty ? 0 : int64_t(bottom) - top;
		if (!placed || w64 > kMaxPictureSide || h64 > kMaxPictureSide) {
			// Spans off the pixel centres, or too large a picture: drawn as they come.
			ForwardSpans(spans, sink);
			return true;
		}
		int32_t const w = int32_t(w64);
		int32_t const h = int32_t(h64);
		// Each span's pixels go to the first layer still free there.
		std::vector<uint8_t> depth(size_t(w) * size_t(h), 0);
		// Per layer, the rows that hold spans (false: none).
		std::vector<std::vector<bool>> layers;
		for (size_t i = 0; i < runs.size() && placed; ++i) {
			TPixelSpan const& run = runs[i];
			uint8_t* d = depth.data() + size_t(run.row - top) * size_t(w);
			for (int32_t x = run.first - left; x < run.end - left; ++x) {
				// The counter is one byte per pixel, so a 256th span over the same pixel ends the
				// attempt.
				if (d[x] == UINT8_MAX) {
					placed = false;
					break;
				}
				// The count before the increment is the layer. For spans [0, 4) and then [2, 6) on
				// one row, pixels 2 and 3 of the second go to layer 1, 4 and 5 to layer 0. Counts
				// grow by one, so at most one layer is missing at a time.
				size_t const layer = d[x]++;
				if (layer == layers.size())
					layers.emplace_back(size_t(h), false);
				layers[layer][size_t(run.row - top)] = true;
			}
		}
		// The layers are stacked in one texture, so the side limit holds for their total height:
		// at 100 rows each, 40 layers fit and 41 do not.
		if (!placed || int64_t(h) * int64_t(layers.size()) > kMaxPictureSide) {
			ForwardSpans(spans, sink);
			return true;
		}

		auto picture = std::make_unique<TPicture>();
		// At the limit the picture unused for longest is taken over, texture included, so the list
		// never grows past kPictureCount.
		if (mPictures.size() >= kPictureCount) {
			picture = std::move(mPictures.back());
			mPictures.pop_back();
		}
		picture->key = key;
		picture->quads.clear();
		if (!layers.empty()) {
			uint32_t const textureHeight = uint32_t(h) * uint32_t(layers.size());
			std::shared_ptr<TTexture>& texture = picture->texture;
			TTextureData* data = texture ? texture->GetData() : nullptr;
			if (!data || data->mSurfaceWidth < uint32_t(w) || data->mSurfaceHeight < textureHeight) {
				texture = TTexture::Create(uint32_t(w), textureHeight, true);
				data = texture ? texture->GetData() : nullptr;
				// One texel a pixel at whole pixels: filtering would only cost.
				if (data)
					data->mFlags |= TTextureData::kNearest;
			}
			if (!data || data->mSurfaceWidth < uint32_t(w) || data->mSurfaceHeight < textureHeight) {
				ForwardSpans(spans, sink);
				return true;
			}
			// The surface may be larger than asked for or left from bigger text, so rows are
			// addressed by its real width, and the texture coordinates below divide by its real
			// size.
			uint32_t const pitch = data->mSurfaceWidth;
			std::vector<TColor32> texels(size_t(pitch) * data->mSurfaceHeight);
			// Counting starts again in the same span order, so each pixel gets the layer it was
			// given in the first pass.
			std::fill(depth.begin(), depth.end(), uint8_t(0));
			for (TPixelSpan const& run : runs) {
				uint8_t* d = depth.data() + size_t(run.row - top) * size_t(w);
				for (int32_t x = run.first - left; x < run.end - left; ++x) {
					// Row 3 of layer 2 with h 20 lands on texture row 2 * 20 + 3 = 43.
					size_t const y = size_t(d[x]++) * size_t(h) + size_t(run.row - top);
					texels[y * pitch + size_t(x)] = run.color;
				}
			}
			data->FillSurface(pitch, data->mSurfaceHeight, texels.data());
			float const sw = float(data->mSurfaceWidth);
			float const sh = float(data->mSurfaceHeight);
			// A quad over each run of rows of a layer that hold spans, as wide as the text.
			std::vector<TRect> boxes;
			// Going layer by layer puts the quads in the order in which they must blend. Rows 0 to
			// 4 and 8 to 9 of one layer become two boxes, and the blank rows between them are not
			// drawn.
			for (size_t k = 0; k < layers.size(); ++k) {
				std::vector<bool> const& rows = layers[k];
				for (int32_t y = 0; y < h;) {
					if (!rows[size_t(y)]) {
						++y;
						continue;
					}
					int32_t end = y + 1;
					while (end < h && rows[size_t(end)])
						++end;
					boxes.emplace_back(0, int32_t(k) * h + y, w, int32_t(k) * h + end);
					y = end;
				}
			}
			for (TRect const& box : boxes) {
				// Undoes the stacking: texture row 43 with h 20 is layer 2, and taking off k * h
				// leaves row 3. Boxes do not cross layers, so the top alone tells which one it is.
				int32_t const k = box.top / h;
				float const x0 = float(left - kPictureBias + box.left);
				float const x1 = float(left - kPictureBias + box.right);
				float const y0 = float(top - kPictureBias + box.top - k * h);
				float const y1 = float(top - kPictureBias + box.bottom - k * h);
				float const u0 = float(box.left) / sw;
				float const u1 = float(box.right) / sw;
				float const v0 = float(box.top) / sh;
				float const v1 = float(box.bottom) / sh;
				TVec2 const corners[6][2] = {
					{TVec2(x0, y0), TVec2(u0, v0)}, {TVec2(x1, y0), TVec2(u1, v0)},
					{TVec2(x1, y1), TVec2(u1, v1)}, {TVec2(x0, y0), TVec2(u0, v0)},
					{TVec2(x1, y1), TVec2(u1, v1)}, {TVec2(x0, y1), TVec2(u0, v1)}};
				for (auto const& corner : corners) {
					TPreScaledTransformedLitVert vertex;
					vertex.mPos = TVec3(corner[0].x, corner[0].y, 0.1f);
					vertex.mRhw = 0.5f;
					// The text colours are in the texels, so the vertices stay white.
					vertex.mDiffuse = TColor32(255, 255, 255, 255);
					vertex.mSpecular = TColor32(0u);
					vertex.mUV = corner[1];
					picture->quads.push_back(vertex);
				}
			}
		}
		// Put in front like a hit, so front() below is the right picture in both cases.
		mPictures.insert(mPictures.begin(), std::move(picture));
	}

	TPicture& picture = *mPictures.front();
	// A recycled picture may still hold the texture of earlier text, so an empty quad list has to
	// be tested as well.
	if (!picture.texture || picture.quads.empty())
		return true;
	// The quads are kept at origin (0, 0) and moved to the whole-pixel origin for the draw.
	std::vector<TPreScaledTransformedLitVert>& moved = PlacedQuads();
	// Works on a copy, because the stored quads must stay at (0, 0) for the next draw at another
	// place.
	moved = picture.quads;
	for (TPreScaledTransformedLitVert& vertex : moved) {
		vertex.mPos.x = float(double(vertex.mPos.x) + wholeX);
		vertex.mPos.y = float(double(vertex.mPos.y) + wholeY);
	}
	TVertexSet set(moved.data(), uint32_t(moved.size()));
	renderer->SetTexture(picture.texture);
	renderer->DrawVertices(TRenderer::kTriangleList, set);
	// Leaves no texture current for whatever is drawn next.
	renderer->SetTexture(nullptr);
	return true;
}

// Hands the renderer callbacks to create, delete and draw its overlay text. The table is static
// because the renderer is given its address. The create callback releases ownership, so the
// graphic has to come back through the delete callback.
void TTextGraphic::InstallRendererOverlay()
{
	static TRenderer::TOverlayTextOps const ops = {
		[]() { return Create("", 512, 512, 0, nullptr, 16, TColor(1, 0, 0, 1)).release(); },
		[](TTextGraphic* text) { delete text; },
		[](TTextGraphic* text, str const& lines) {
			text->SetText(lines);
			text->Draw(TVec2(0.0f, 0.0f), 512, 1.0f, 0, 1.0f);
		},
	};
	TRenderer::SetOverlayTextOps(&ops);
}
