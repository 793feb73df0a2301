#pragma once

#include "base/str.h"
#include "toolkit/core/window.h"

namespace OvGUI {

class ImageMapCellPair;

// The framed dialog window: a tiled parchment fill inside the window's rectangle, corner
// pieces (middle-sized or big), tiled edges reaching 2 pixels beyond the rectangle, an
// optional ornament in the middle of the top edge and, when a title is set, the title with a
// decorative line under it. Only the top-left corners and the top and left edges exist as
// pictures; the other corners and sides are those drawn mirrored. Children draw on top.
// The user cannot drag it.
class FancyWindow : public Window {
public:
	// Corner offsets from the window's corner: big and middle-sized pieces.
	static constexpr int kBigCornerDx = -15;
	static constexpr int kBigCornerDy = -21;
	static constexpr int kMidCornerDx = -11;
	static constexpr int kMidCornerDy = -14;
	// The title's line and text, below the window's top.
	static constexpr int kTitleLineY = 54;
	static constexpr int kTitleTextY = 20;
	static constexpr int kTitleFont = 3;

	FancyWindow(bool showTitle, str title);
	~FancyWindow() override;

	// The title shows exactly when it is not empty.
	void setTitle(str t);
	str getTitle() const { return title; }
	bool isTitleShown() const { return showTitle && title.length() > 0; }
	void setUseBigOnTop(bool on) { useBigOnTop = on; }
	void setUseBigOnBottom(bool on) { useBigOnBottom = on; }
	void setUseTopMiddle(bool on) { useTopMiddle = on; }

	// Width of the line under the title for a title text width.
	int titleLineWidth(int textWidth);
	// How far the frame's edges reach into the window, in pixels (0 without the edge
	// pictures): a child that must show whole keeps at least this far inside.
	int getFrameReach() const;

	// ---- Window ----
	void draw() override;
	void messageMouseDrag(int x, int y, int button, bool moved) override;
	void messageMousePressed(int x, int y, int button) override;
	virtual void drawFancyParts();

private:
	// Draws the cell at natural size, or tiled from (x, y) over the spans (0: one row or
	// column) and clipped to (cx1, cy1)-(cx2, cy2).
	void blit(ImageMapCellPair* cell, int x, int y, bool flipX = false, bool flipY = false);
	void tile(ImageMapCellPair* cell, int x, int y, int spanX, int spanY, int cx1, int cy1,
		int cx2, int cy2, bool flipX = false, bool flipY = false);

	bool showTitle;
	str title;
	bool useBigOnTop = false;
	bool useBigOnBottom = false;
	bool useTopMiddle = false;
	// Not owned: cells and maps of the image map registry.
	ImageMapCellPair* bigCorner = nullptr;
	ImageMapCellPair* midCorner = nullptr;
	ImageMapCellPair* topEdge = nullptr;
	ImageMapCellPair* leftEdge = nullptr;
	ImageMapCellPair* topMiddle = nullptr;
	ImageMapCellPair* fill = nullptr;
	ImageMapCellPair* lineBreakEnd = nullptr;
	ImageMapCellPair* lineBreakMiddle = nullptr;
};

} // namespace OvGUI
