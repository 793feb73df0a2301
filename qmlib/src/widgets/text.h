#pragma once

#include "base/classid.h"
#include "base/color.h"
#include "base/str.h"
#include "window/window.h"

#include <cstdint>
#include <memory>

class TTextGraphic;

// The framework's text window: one text graphic filling the client area. Dialog labels,
// captions and paragraphs are text windows made from window tables of type "Text". The text
// can be scrolled, and the links of its markup act as commands: releasing the mouse on the
// link it was pressed on presses the button of the modal window that the link's id names.
//
// Style keys read by Init (the window's own keys, name and placement, follow):
//   "font"        table {face, size, colour}: face "__DEFAULT", size 16 (0 gives 12),
//                 colour opaque green by default
//   "label"       the text; with the string table on, a label is a key unless it starts
//                 with "#" (dropped, the rest used as it is) or is made of digits and points
//   "flags"       text graphic flags (1 centre, 2 right, 4 vertical centre, 8 bottom),
//                 default "defflags", default 0
//   "padding"     extra pixels after every line
//   "rotation"    degrees; "rotationOriginX"/"rotationOriginY" in the window's position
//                 encoding, "rotationAlign" bits 1/2 (x centre/far) and 4/8 (y centre/far)
//   "name"        only for the zero-size error line
//   "password"    only for the zero-size error line: the label of a password field is
//                 never written to the log
// A window whose width or height is zero after Init gets no graphic: it draws nothing and
// ignores text changes and clicks.
class TText : public TWindow {
	QM_CREATABLE_CLASS(TText, TWindow)

public:
	// classFlag also sets window flag 4; every caller in the framework passes false.
	explicit TText(bool classFlag = false);
	~TText() override;

	void Init(TStyleReader& style) override;
	void Draw() override;
	// Scroll = (the graphic's largest first line + scroll bias) x fraction; the second
	// argument is unused.
	void SetScroll(float fraction, float unused) override;
	bool OnMouseDown(TPoint const& point) override;
	bool OnMouseUp(TPoint const& point) override;
	bool OnMouseMove(TPoint const& point) override;
	bool OnMouseLeave() override;

	// Nothing without a graphic or when the text is unchanged.
	virtual void SetText(str text);
	// "" without a graphic.
	virtual str GetText() const;

	// False for a zero width or height. Otherwise makes the graphic, sizes the window to it
	// and sets the text through SetText.
	bool Create(str text, uint32_t width, uint32_t height, uint32_t flags, char const* font,
	            uint32_t lineHeight, TColor const& colour);

	TTextGraphic* GetTextGraphic() const { return mGraphic.get(); }
	float GetScale() const { return mScale; }
	void SetScale(float scale) { mScale = scale; }
	float GetAlpha() const { return mAlpha; }
	void SetAlpha(float alpha) { mAlpha = alpha; }
	int32_t GetExtraLineSpacing() const { return mExtraLineSpacing; }
	void SetExtraLineSpacing(int32_t spacing) { mExtraLineSpacing = spacing; }
	str GetPressedLinkId() const { return mPressedLinkId; }

	// The text a label stands for: with the string table on, "#word" gives "word", a
	// label of digits and points stays, any other label is looked up.
	static str ResolveLabel(str label, bool useStringTable);

protected:
	std::unique_ptr<TTextGraphic> mGraphic;
	float mScale = 1.0f;
	float mAlpha = 1.0f;
	int32_t mExtraLineSpacing = 0;
	float mScrollBias = 0.5f;
	str mPressedLinkId;
};
