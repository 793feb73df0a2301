#pragma once

#include "base/str.h"
#include "toolkit/widgets/button.h"

#include <memory>

class TTextGraphic;

namespace OvGUI {

class Font;
class ImageMapCellPair;

// A clickable piece of marked-up text: a button whose label is laid out by a framework text
// graphic with markup put around it per button state (up, down, over; a disabled link shows
// the bare label), with an optional bullet picture in front, a background rectangle while
// hovered or pressed, and a shift while pressed. Its size follows the wrapped text unless a
// width is forced.
//
// Configure it, then call varsAreSet(); every state change lays the text out again.
class TextLink : public Button {
public:
	TextLink();
	~TextLink() override;

	void setText(str t) { text = t; }
	str getText() const { return text; }
	void setMaxWidth(int w) { maxWidth = w; }
	void setDownOffset(int x, int y)
	{
		downOffsetX = x;
		downOffsetY = y;
	}
	void setDefaultTextColour(float r, float g, float b, float a);
	void setOverBackgroundColour(float r, float g, float b, float a);
	void setDownBackgroundColour(float r, float g, float b, float a);
	void setUpFormatting(str before, str after);
	void setOverFormatting(str before, str after);
	void setDownFormatting(str before, str after);
	void setPadText(int left, int top, int right, int bottom);
	// Cell name, the indent kept for it left of the text, its position in the link.
	void setBulletPoint(str cell, int indent, int x, int y);
	void setForcePixWidth(int w);
	// Lays the text out for the first time.
	void varsAreSet();

	// The markup of the current state around the label.
	str getMarkup() const;
	TTextGraphic* getTextGraphic() { return textGraphic.get(); }

	// ---- Window, Button ----
	void draw() override;
	void buttonStateChanged() override;

private:
	struct Colour4 {
		float r, g, b, a;
	};

	Font* linkFont();
	void generateTextGraphic();

	str text;
	str upBefore, upAfter;
	str overBefore, overAfter;
	str downBefore, downAfter;
	str disabledBefore, disabledAfter;
	bool bulletPoint = false;
	int bulletIndent = 0;
	int bulletX = 0;
	int bulletY = 0;
	ImageMapCellPair* bulletCell = nullptr; // not owned: the image map registry's
	int downOffsetX = 0;
	int downOffsetY = 0;
	Colour4 defaultTextColour{0, 0, 0, 1};
	Colour4 overBackground{0, 0, 0, 0};
	Colour4 downBackground{0, 0, 0, 0};
	int maxWidth = 100;
	int forcedPixWidth = -1;
	int forcedPixHeight = -1;
	int padTop = 0;
	int padBottom = 0;
	int padLeft = 0;
	int padRight = 0;
	std::unique_ptr<TTextGraphic> textGraphic;
};

} // namespace OvGUI
