#pragma once

#include <memory>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class ImageMapCellPair;
class Window;
} // namespace OvGUI // namespace OvGUI

class TTextGraphic;

// A floating text label on a parchment back inside an eight-piece border, anchored at a
// level position of its owner window or at a screen position, pushed back inside the
// 800 x 600 screen, drawn with an opacity the caller chooses each frame. A plain object of
// its owner, not a toolkit window.
class MouseOverTag {
public:
	// The owner converts level positions to the screen; it may be null for tags anchored
	// on the screen only.
	explicit MouseOverTag(OvGUI::Window* owner);
	~MouseOverTag();
	MouseOverTag(MouseOverTag const&) = delete;
	MouseOverTag& operator=(MouseOverTag const&) = delete;

	// A changed text is rendered once (400 x 200, font 0, the toolkit text colour) and the
	// size taken from its bounds; an empty text keeps the last size and renders nothing.
	void setText(str text);
	str getText() const { return text; }
	void setDesiredWorldPos(OvGUI::Vector2d p);
	void setDesiredScreenPos(OvGUI::Vector2d p);
	bool usesScreenPos() const { return useScreenPos; }
	OvGUI::Window* getOwner() const { return owner; }
	void setBackOpacityMult(float m) { backOpacityMult = m; }
	void setColour(float r, float g, float b, float a);
	void setVisible(bool v) { visible = v; }
	bool isVisible() const { return visible; }
	int getWidth() const { return textWidth + marginLeft + marginRight; }
	int getHeight() const { return textHeight + marginTop + marginBottom; }
	int getTextWidth() const { return textWidth; }
	int getTextHeight() const { return textHeight; }
	// How many times a text was rendered.
	int getRenderCount() const { return renderCount; }
	void update() {}
	// Border and back at opacity x the back multiplier, the text at 2 x opacity (0..1).
	void draw(float opacity);

	// The placement rule of draw: the twelve edges of the frame round an anchor, in the order
	// text left, text right, text top, text bottom, outer left, inner left, right column,
	// outer right, outer top, inner top, bottom row, outer bottom.
	void computePairs(OvGUI::Vector2d anchor, int leftOffset, int rightOffset, int topOffset,
		int bottomOffset, int topLeftWidth, int bottomRightWidth, int topLeftHeight,
		int bottomRightHeight, int& textLeft, int& textRight, int& textTop, int& textBottom,
		int& outerLeft, int& innerLeft, int& rightColumn, int& outerRight, int& outerTop,
		int& innerTop, int& bottomRow, int& outerBottom) const;

	// The twelve edges as one record.
	struct Pairs {
		int textLeft, textRight, textTop, textBottom;
		int outerLeft, innerLeft, rightColumn, outerRight;
		int outerTop, innerTop, bottomRow, outerBottom;
	};
	// The frame as draw places it, pushed inside the screen, for border cells of the given
	// sizes; false when the anchor needs an owner window and there is none.
	bool placeFrame(int topLeftWidth, int topLeftHeight, int bottomRightWidth,
		int bottomRightHeight, Pairs& out) const;

private:
	enum Piece { kTopLeft, kTop, kTopRight, kRight, kBottomRight, kBottom, kBottomLeft, kLeft };

	OvGUI::Window* owner; // not owned
	OvGUI::Vector2d worldPos{0, 0};
	OvGUI::Vector2d screenPos{0, 0};
	bool useScreenPos = false;
	bool visible = false;
	str text;
	std::unique_ptr<TTextGraphic> rendered;
	int textWidth = 50;
	int textHeight = 20;
	int renderCount = 0;
	float backOpacityMult = 0.8f;
	OvGUI::ImageMapCellPair* cells[8] = {}; // not owned
	int overlapLeft = 7;
	int overlapRight = 5;
	int overlapTop = 6;
	int overlapBottom = 5;
	float backColour[4] = {0.912f, 0.882f, 0.769f, 1.0f};
	float colour[4] = {1, 1, 1, 1};
	int marginLeft = 3;
	int marginRight = 4;
	int marginTop = 1;
	int marginBottom = 1;
};
