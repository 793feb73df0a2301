#pragma once

#include "base/str.h"
#include "toolkit/widgets/scrollable.h"

#include <memory>

class TTextGraphic;

namespace OvGUI {

class Font;

// A multi-line, wrapped, marked-up text in a scrollable window. The content height is the
// height of the laid-out text; when it is taller than the window the text is laid out again
// to leave room for the vertical bar. A text box never scrolls sideways, and vertical scrolls
// rest on line boundaries (unless the end of the text clamps them).
//
// The text is drawn moved up by the scroll position and clipped to the view, so the bar, the
// arrows and the visible lines always agree.
class TextBox : public Scrollable {
public:
	// Window alignment codes (left 0, right 1, centre 4; top 2, bottom 3, middle 4) for the
	// text within the box; anything else counts as left or top.
	explicit TextBox(int hAlign = kAlignLeft, int vAlign = kAlignTop);
	~TextBox() override;

	void setText(str t);
	str getText() const { return text; }
	void setTextColour(float r, float g, float b, float a);

	// ---- Window ----
	void updateSelf() override;
	void setFont(Font* f) override;
	void draw() override;

	// ---- Scrollable ----
	void setContentY(int y) override;

	// Lays the text out to that width and the window's height.
	void updateLines(int width);
	void calcContentHeight();
	void setFont(int index);

	TTextGraphic* getTextGraphic() { return textGraphic.get(); }
	int getLineHeight() const { return lineHeight; }

private:
	str text;
	bool relayout = true;
	int hAlign;
	int vAlign;
	float textR;
	float textG;
	float textB;
	float textA;
	int lineHeight = 0;
	std::unique_ptr<TTextGraphic> textGraphic;
};

} // namespace OvGUI
