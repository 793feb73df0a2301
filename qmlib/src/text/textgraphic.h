#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/color.h"
#include "text/minivecdraw.h"
#include "base/rect.h"
#include "base/str.h"
#include "base/vec.h"

class TFontData;
class TMvecFont;
class TTextLine;
class TTextState;

// A block of marked-up UTF-8 text (see textstate.h for the markup) in a font, line height
// and colour, laid out into lines within a box whenever one of these changes, and drawn
// with the glyph rasteriser onto the screen or into a pixel target.
//
// On the screen the rasterised text is kept in a texture (coverage as alpha, one texel per
// screen pixel) and drawn as one quad at whole pixels; it is rasterised again only when
// something that changes its pixels changed (text, font, sizes, colours, the hovered link,
// scroll, scale, alpha, the position within a pixel). A graphic keeps a few such pictures,
// so that one graphic drawing many strings a frame does not rasterise every time.
//
// Flags: 1 centres each line, 2 right-aligns it, 4 centres the text vertically in the box,
// 8 puts it at the bottom; none = left and top.
//
// The font cache and the rasteriser are the platform's: it installs its font registry when
// it is made and its rasteriser at the first display set-up, and takes both back before it
// deletes them. Without them (tests, tools) the graphics make their own on first use.
//
// Main thread only.
class TTextGraphic {
public:
	static constexpr uint32_t kCenter = 1;
	static constexpr uint32_t kRight = 2;
	static constexpr uint32_t kVCenter = 4;
	static constexpr uint32_t kBottom = 8;

	using TTarget = std::shared_ptr<TQmMiniVecDraw::TPixelTarget>;

	// Breaks inside an over-long word after the overflowing character instead of before it;
	// switched on by any value of the configuration key "legacylinewrap".
	static bool mLegacyLineWrap;

	// ---- services ----
	// Not owned; null goes back to the graphics' own.
	static void SetFontData(TFontData* fonts);
	static TFontData* GetFontData();
	static void SetRasteriser(TQmMiniVecDraw* rasteriser);
	static TQmMiniVecDraw* GetRasteriser();
	// What was installed (null when nothing is), without making the graphics' own.
	static TFontData* GetInstalledFontData();
	static TQmMiniVecDraw* GetInstalledRasteriser();
	// The platform's viewport scale for screen drawing; 1 (the default) means none.
	static void SetViewportScale(float scale);
	// Lends the renderer's statistics overlay its text: a 512 by 512 graphic of the default
	// font, 16 pixels a line, in red, drawn at the top left corner.
	static void InstallRendererOverlay();

	static std::unique_ptr<TTextGraphic> Create(str text, unsigned int width, unsigned int height,
	                                            unsigned int flags, char const* font,
	                                            unsigned int lineHeight, TColor const& colour);

	TTextGraphic();
	~TTextGraphic();
	TTextGraphic(TTextGraphic const&) = delete;
	TTextGraphic& operator=(TTextGraphic const&) = delete;

	// Each lays the text out again only when the value changes (SetRotation always does).
	void SetText(str text);
	// Null or empty selects the built-in font "__DEFAULT".
	void SetFont(char const* font);
	void SetLineHeight(unsigned int lineHeight);
	void SetColor(TColor const& colour);
	void SetTextRect(unsigned int width, unsigned int height);
	void SetRotation(float degrees, unsigned int originX, unsigned int originY);
	void SetFlags(unsigned int flags) { mFlags = flags; }

	str GetText() const { return mText; }
	str GetFont() const { return mFontName; }
	unsigned int GetFlags() const { return mFlags; }
	bool GetSpriteRender() const { return mSpriteRender; }

	// Draws the box's top-left corner at position (pixels, relative to the viewport on the
	// screen). Lines whose bottom lies below heightLimit are not drawn; scale multiplies sizes
	// and positions, extraSpacing is added after every line, alpha multiplies every alpha.
	// An empty target draws to the screen.
	void Draw(TVec2 const& position, unsigned int heightLimit, float scale, int extraSpacing,
	          float alpha, TTarget target = nullptr);
	void Draw(TRect const& rect, float scale, int extraSpacing, float alpha,
	          TTarget target = nullptr);

	// ---- layout and queries ----
	void RenderText();
	int GetLineCount() const { return int(mLines.size()); }
	// The largest first line from which the rest fits the box height.
	int GetMaxScroll(float scale, int extraSpacing) const;
	void GetTextBounds(TRect* rect, float scale);
	// The link id under a point (box pixels), or "".
	str Pick(TPoint const& point, int extraSpacing);
	// Remembers the link under the point (none for null); true when it changed.
	bool Rollover(TPoint const* point, int extraSpacing);
	str GetRolloverId() const { return mRolloverId; }

	std::vector<std::shared_ptr<TTextLine>> const& GetLines() const { return mLines; }
	int32_t GetTextTop() const { return mTextTop; }
	int32_t GetTotalHeight() const { return mTotalHeight; }
	float GetVerticalOffset() const { return mVerticalOffset; }
	// How often the text was laid out (lets callers see that a setter changed nothing).
	uint32_t GetLayoutCount() const { return mLayoutCount; }

	// Index of the first line shown, with a fraction that moves the text up by that part
	// of a line height. Written directly by text windows.
	float mScroll = 0.0f;

private:
	// The first line shown: the scroll clamped to the lines and truncated.
	size_t FirstVisibleLine() const;
	struct TPicture;
	struct TPictureKey;
	// Rasterises the visible lines onto the screen (an empty target) or into the target, the
	// box's top-left corner at (originX, originY) in the rasteriser's pixels (the viewport
	// scale applied), the scroll included.
	void RasteriseLines(float originX, float originY, unsigned int heightLimit, float scale,
	                    int extraSpacing, float alpha, TTarget const& target);
	// Draws onto the screen through a kept picture; false when none can be made.
	bool DrawPicture(float originX, float originY, unsigned int heightLimit, float scale,
	                 int extraSpacing, float alpha);
	// Lays out one line starting at *p of the text's `length` bytes (measured once for the
	// whole text, so that the layout takes time in proportion to the text).
	void LayoutLine(TTextLine& line, int32_t* p, int32_t length, TMvecFont* fallback,
	                int32_t* pendingAlign, bool* useFallback);

	str mText;
	std::unique_ptr<TTextState> mState;
	int32_t mTextTop = 0;
	int32_t mTotalHeight = 0;
	int32_t mWidth = 0;
	int32_t mHeight = 0;
	float mCos = 1.0f;
	float mSin = 0.0f;
	int32_t mOriginX = 0;
	int32_t mOriginY = 0;
	std::vector<std::shared_ptr<TTextLine>> mLines;
	str mFontName;
	int32_t mLineHeight = 0;
	TColor mColor;
	float mVerticalOffset = 0.0f;
	str mRolloverId;
	unsigned int mFlags = 0;
	bool mSpriteRender = false;
	uint32_t mLayoutCount = 0;
	// Most recently drawn first.
	std::vector<std::unique_ptr<TPicture>> mPictures;
};
