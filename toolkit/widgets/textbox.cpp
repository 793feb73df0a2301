/*
 * Feeds a text graphic's measured height into the scrolling base and draws the graphic shifted by
 * the resulting scroll position. Changes of text or font only mark the layout as stale; updateSelf
 * redoes it, measures it and then runs the bar layout, and draw relies on the view size and
 * contentY that this leaves behind. The colour is handed over at each draw, so changing it needs
 * no new layout.
 */
#include "toolkit/widgets/textbox.h"

#include "base/color.h"
#include "base/rect.h"
#include "render/renderer.h"
#include "text/textgraphic.h"
#include "base/vec.h"
#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/utils.h"

#include <algorithm>
#include <cstdint>

namespace OvGUI {

namespace {

unsigned int textFlags(int hAlign, int vAlign)
{
	unsigned int flags = 0;
	if (hAlign == Window::kAlignRight)
		flags |= TTextGraphic::kRight;
	else if (hAlign == Window::kAlignCentre)
		flags |= TTextGraphic::kCenter;
	if (vAlign == Window::kAlignBottom)
		flags |= TTextGraphic::kBottom;
	else if (vAlign == Window::kAlignMiddle)
		flags |= TTextGraphic::kVCenter;
	return flags;
}

unsigned int nonNegative(int v)
{
	// A negative size, such as a box narrower than its bar, would become a huge number if cast
	// straight to unsigned.
	return v > 0 ? unsigned(v) : 0u;
}

} // namespace

TextBox::TextBox(int hAlign, int vAlign)
	: hAlign(hAlign), vAlign(vAlign), textR(Manager::textColourR), textG(Manager::textColourG),
	  textB(Manager::textColourB), textA(Manager::textColourA)
{
	Font* f = getFont() ? getFont() : Fonts::instance()->getFont(0);
	lineHeight = f->getHeightPix();
	setArrowStep(lineHeight);
	// The large rectangle is provisional: relayout starts out true, so the first updateSelf sets
	// the real size.
	textGraphic = TTextGraphic::Create("", 10000, 10000, textFlags(hAlign, vAlign),
		f->getFontName().c_str(), nonNegative(lineHeight), TColor(textR, textG, textB, textA));
}

TextBox::~TextBox() = default;

void TextBox::setText(str t)
{
	text = t;
	relayout = true;
	textGraphic->SetText(t);
}

void TextBox::setTextColour(float r, float g, float b, float a)
{
	textR = r;
	textG = g;
	textB = b;
	textA = a;
}

void TextBox::setFont(Font* f)
{
	Window::setFont(f);
	// A null font reaches the window, but the text keeps the font and line height it had.
	if (!f)
		return;
	lineHeight = f->getHeightPix();
	textGraphic->SetFont(f->getFontName().c_str());
	textGraphic->SetLineHeight(nonNegative(lineHeight));
	relayout = true;
}

void TextBox::setFont(int index)
{
	setFont(Fonts::instance()->getFont(index));
}

void TextBox::setContentY(int y)
{
	// With lines of 16 pixels, 45 becomes round(2.81) * 16 = 48. The base clamps afterwards, and
	// the test avoids dividing by zero.
	if (lineHeight > 0)
		y = roundToInt(double(y) / lineHeight) * lineHeight;
	Scrollable::setContentY(y);
}

void TextBox::updateLines(int width)
{
	textGraphic->SetTextRect(nonNegative(width), nonNegative(getPixHeight()));
}

void TextBox::calcContentHeight()
{
	TRect bounds;
	textGraphic->GetTextBounds(&bounds, 1.0f);
	contentHeight = bounds.bottom - bounds.top;
}

void TextBox::updateSelf()
{
	Window::updateSelf();
	if (relayout) {
		updateLines(getPixWidth());
		calcContentHeight();
		// The first pass uses the full width; text that is too tall is wrapped again beside the
		// bar, which can make it taller still.
		if (contentHeight > getPixHeight()) {
			updateLines(getPixWidth() - getVertBarWidth());
			calcContentHeight();
		}
		relayout = false;
	}
	// Zero width never calls for a horizontal bar. The height must be current before
	// updateScrollable, which is why Window::updateSelf is called above instead of Scrollable's.
	contentWidth = 0;
	calcContentHeight();
	updateScrollable();
}

void TextBox::draw()
{
	Scrollable::draw();
	if (!isVisible() || !wasVisibleLastUpdate())
		return;
	textGraphic->SetColor(TColor(textR, textG, textB, float(textA * getOpacity())));

	// Only the view shows text: the lines move up by the scroll position and are cut at the
	// view's edges, so nothing is drawn over the bars or outside the box.
	int left = getLeft();
	int top = getTop();
	TRenderer* renderer = TRenderer::GetInstance();
	// Lines below the view are not drawn at all; the one cut by its bottom edge is.
	unsigned int limit = nonNegative(contentY + viewHeight + lineHeight);
	TVec2 at(float(left), float(top - contentY));
	if (renderer->GetClipDepth() == 0) {
		// No clipping in force to come back to (no display yet): the height limit alone.
		textGraphic->Draw(at, limit, 1.0f, 0, 1.0f);
		return;
	}
	TURect clip = renderer->GetClippingRectangle();
	// Signed 64-bit arithmetic, since left may be negative while the clip is unsigned: left = -20
	// with a view 200 wide gives 0 to 180.
	int64_t x1 = std::max<int64_t>({left, clip.left, 0});
	int64_t y1 = std::max<int64_t>({top, clip.top, 0});
	int64_t x2 = std::min<int64_t>(int64_t(left) + viewWidth, clip.right);
	int64_t y2 = std::min<int64_t>(int64_t(top) + viewHeight, clip.bottom);
	if (x2 <= x1 || y2 <= y1)
		return;
	renderer->PushClippingRectangle(TURect(uint32_t(x1), uint32_t(y1), uint32_t(x2),
		uint32_t(y2)));
	textGraphic->Draw(at, limit, 1.0f, 0, 1.0f);
	renderer->PopClippingRectangle();
}

} // namespace OvGUI
