#include "text/textgraphic.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "text/fontdata.h"
#include "text/minivecrenderersink.h"
#include "text/mvec.h"
#include "app/platform.h"
#include "render/renderer.h"
#include "text/textline.h"
#include "text/textstate.h"

bool TTextGraphic::mLegacyLineWrap = false;

namespace {

TFontData* gFontData = nullptr;
TQmMiniVecDraw* gRasteriser = nullptr;
float gViewportScale = 1.0f;

// What the graphics use when nobody installed the platform's services.
struct TOwnServices {
	std::unique_ptr<TFontData> mFonts;
	std::unique_ptr<TMiniVecRendererSink> mSink;
	std::unique_ptr<TQmMiniVecDraw> mRasteriser;
};

TOwnServices& OwnServices()
{
	static TOwnServices services;
	return services;
}

int32_t RoundHalf(double v)
{
	if (!(v == v))
		return 0;
	return int32_t(std::round(std::clamp(v, -2.0e9, 2.0e9)));
}

int32_t Trunc(double v)
{
	if (!(v == v))
		return 0;
	return int32_t(std::clamp(v, -2.0e9, 2.0e9));
}

int32_t ToSize(unsigned int v) { return int32_t(std::min<unsigned int>(v, INT32_MAX)); }

} // namespace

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
		own.mRasteriser->Calibrate();
		own.mRasteriser->SetLineSink(own.mSink.get());
	}
	return own.mRasteriser.get();
}

TFontData* TTextGraphic::GetInstalledFontData() { return gFontData; }

TQmMiniVecDraw* TTextGraphic::GetInstalledRasteriser() { return gRasteriser; }

void TTextGraphic::SetViewportScale(float scale)
{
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
	int64_t const limit = std::max<int64_t>(int64_t(rect.bottom) - rect.top, 0);
	Draw(TVec2(float(rect.left), float(rect.top)),
	     unsigned(std::min<int64_t>(limit, UINT32_MAX)), scale, extraSpacing, alpha,
	     std::move(target));
}

void TTextGraphic::Draw(TVec2 const& position, unsigned int heightLimit, float scale,
                        int extraSpacing, float alpha, TTarget target)
{
	if (!(scale >= 0.0f))
		return;
	float px = position.x;
	float py = position.y;
	bool const screen = !target;
	if (screen) {
		if (TRenderer* renderer = TRenderer::GetInstance()) {
			TRect viewport;
			renderer->GetViewport(&viewport);
			px += float(viewport.left);
			py += float(viewport.top);
		}
	}
	TQmMiniVecDraw* const r = GetRasteriser();
	r->mCos = mCos;
	r->mSin = mSin;
	bool const viewportScaling = screen && gViewportScale != 1.0f;
	float const v = viewportScaling ? gViewportScale : 1.0f;
	float const e = scale * v;

	float y0 = mSpriteRender ? float(mTextTop) / scale + mVerticalOffset
	                         : float(mTextTop) + scale * mVerticalOffset;
	size_t const firstLine = FirstVisibleLine();
	float const scroll = mScroll > 0.0f ? mScroll : 0.0f;
	float const startY = py - (scroll - float(firstLine)) * float(mLineHeight) * scale;
	bool started = false;

	for (size_t i = firstLine; i < mLines.size(); ++i) {
		TTextLine const& line = *mLines[i];
		float const bottom = mSpriteRender ? (y0 + float(mLineHeight)) * scale
		                                   : float(mLineHeight) * scale + y0;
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
			bool const hovered = run.mLinkId.length() > 0 && run.mLinkId == mRolloverId;
			TColor const& colour = hovered ? run.mLinkColor : run.mColor;
			r->mItalic = run.mItalic;
			r->mOutlineWidth[0] = r->mOutlineWidth[1] = 0.0f;
			int k = 0;
			if (run.mOutlineSize != 0.0f) {
				r->mOutlineWidth[0] = run.mOutlineSize;
				r->SetColor(255, run.mOutlineColor, alpha);
				k = 1;
			}
			if (run.mBold || font->GetForceBold()) {
				r->mOutlineWidth[k] = float(run.mSize) * scale * 0.0125f * font->GetBoldScale();
				r->SetColor(255 - k, colour, alpha);
				if (k == 1)
					r->mOutlineWidth[0] += r->mOutlineWidth[1]; // around the emboldened glyph
			}
			if (viewportScaling) {
				r->mOutlineWidth[0] *= v;
				r->mOutlineWidth[1] *= v;
			}

			float bx = scale * line.mXAdjust + float(line.mX);
			float by = (float(line.mBaseline) * 0.25f + y0) * scale;
			if (mSin != 0.0f) {
				float const dx = bx - float(mOriginX);
				float const dy = by - float(mOriginY);
				bx = dx * mCos - mSin * dy + float(mOriginX);
				by = mSin * dx + dy * mCos + float(mOriginY);
			}
			float X, Y;
			if (viewportScaling) {
				X = bx * v + float(Trunc(px * v + 0.5f));
				Y = by * v + float(Trunc(startY * v + 0.5f));
			} else {
				X = bx + px;
				Y = by + startY;
			}
			r->Start(X, Y, target);
			started = true;
			r->SetColor(1, colour, alpha);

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
			char const* const text = mText.c_str();
			int32_t const end = std::min<int32_t>(run.mLast + 1, int32_t(mText.length()));
			for (int32_t p = std::max(run.mFirst, 0); p < end;) {
				uint32_t code = 0;
				p = TTextState::NextChar(text, end, p, &code);
				int glyph = font->GetGlyphIndex(code);
				if (glyph < 0 && code == 0xAD)
					glyph = font->GetGlyphIndex('-'); // a soft hyphen at a break shows as one
				if (glyph < 0)
					continue;
				r->mScaleX = e * run.mScale;
				r->mScaleY = r->mScaleX * font->GetGlyphScaleY(glyph);
				r->Draw(font->GetGlyphData(glyph), RoundHalf(penX), Trunc(penY),
				        font->GetDataEnd());
				float const a = font->GetGlyphAdvance(glyph) * run.mScale * e;
				penX += a * mCos;
				penY += a * mSin;
				advanceSum += font->GetGlyphAdvance(glyph);
			}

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
				r->mScaleX = e * run.mScale * advanceSum;
				r->mScaleY = 1.0f;
				r->mOutlineWidth[0] = r->mOutlineWidth[1] = 0.0f;
				r->mItalic = false;
				DrawBox(r, 0, 8, 1, 11, RoundHalf(runStartX), Trunc(runStartY));
			}
		}
		y0 += float(extraSpacing + mLineHeight);
	}
	if (started)
		r->Stop();
}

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
