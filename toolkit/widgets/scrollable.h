#pragma once

#include "toolkit/core/listener.h"
#include "toolkit/core/window.h"

#include <memory>

namespace OvGUI {

class GraphicButton;
class ImageMapCellPair;

// A window whose content is larger than itself: it keeps a content size and a scroll
// position (content x, y), and shows a vertical and a horizontal scroll bar only when the
// content does not fit. It scrolls by its four arrow buttons (with their auto-repeat), by
// presses on a bar's track (page steps, repeated while held), by dragging a thumb and by the
// mouse wheel. Subclasses set the content size and draw the content at the scroll position.
//
// All positions are in the window's own pixels, origin at its top-left corner. The bars sit
// on the right and bottom edges; the view (the content's visible area) is the window less the
// bars shown. Arrow sizes and bar widths come from the arrow cells.
//
// The arrow buttons are owned by the scrollable and are its children.
class Scrollable : public Window, public Listener {
public:
	// Seconds a track press must be held before page steps repeat, and their interval.
	static constexpr double kPageRepeatDelay = 0.5;
	static constexpr double kPageRepeatInterval = 0.1;
	// How far the pointer may stray sideways from a thumb before the drag lets go.
	static constexpr int kThumbDragReach = 150;

	Scrollable();
	~Scrollable() override;

	// ---- Window ----
	void updateSelf() override;
	void draw() override;
	void messageMouseDrag(int x, int y, int button, bool moved) override;
	void messageMousePressed(int x, int y, int button) override;
	void messageMouseReleased(int x, int y, int button) override;
	void messageMouseReleasedOut(int x, int y, int button) override;
	void messageCallback(OvEvent& e) override;

	// ---- scrolling ----
	// Clamped to 0..max(0, content - view).
	virtual void setContentX(int x);
	virtual void setContentY(int y);
	void buttonPressed(Button* b) override;
	void buttonRepeat(Button* b) override;
	// Stored only: the arrows always come and go with their bars.
	virtual void setHorArrowScroll(bool on) { horArrowScroll = on; }
	virtual void setVertArrowScroll(bool on) { vertArrowScroll = on; }
	virtual void setBackColour(float r, float g, float b, float a);
	virtual int getContentHeight() { return contentHeight; }
	virtual int getContentWidth() { return contentWidth; }
	// The bar layout; run by updateSelf every frame.
	virtual void updateScrollable();
	// A bevelled thumb over the rectangle (screen pixels).
	virtual void drawBar(int x1, int y1, int x2, int y2);

	// ---- reads for owners and tests ----
	int getContentX() const { return contentX; }
	int getContentY() const { return contentY; }
	int getViewWidth() const { return viewWidth; }
	int getViewHeight() const { return viewHeight; }
	bool isVertBarShown() const { return vertBarShown; }
	bool isHorBarShown() const { return horBarShown; }
	int getVertTrackStart() const { return vTrackStart; }
	int getVertTrackEnd() const { return vTrackEnd; }
	int getVertThumbStart() const { return vThumbStart; }
	int getVertThumbEnd() const { return vThumbEnd; }
	int getHorTrackStart() const { return hTrackStart; }
	int getHorTrackEnd() const { return hTrackEnd; }
	int getHorThumbStart() const { return hThumbStart; }
	int getHorThumbEnd() const { return hThumbEnd; }
	int getVertBarWidth() const { return vertBarWidth; }
	int getHorBarHeight() const { return horBarHeight; }
	void setArrowStep(int s) { arrowStep = s; }
	int getArrowStep() const { return arrowStep; }
	GraphicButton* getUpArrow() const { return upArrow.get(); }
	GraphicButton* getDownArrow() const { return downArrow.get(); }
	GraphicButton* getLeftArrow() const { return leftArrow.get(); }
	GraphicButton* getRightArrow() const { return rightArrow.get(); }

protected:
	void setContentSize(int w, int h)
	{
		contentWidth = w;
		contentHeight = h;
	}

	int contentWidth = 0;
	int contentHeight = 0;
	int viewWidth = 0;
	int viewHeight = 0;
	int contentX = 0;
	int contentY = 0;
	bool vertBarShown = false;
	bool horBarShown = false;
	bool vertThumbDrag = false;
	bool pageUp = false;
	bool pageDown = false;
	bool horThumbDrag = false;
	bool pageLeft = false;
	bool pageRight = false;
	int pressX = 0;
	int pressY = 0;
	double pageTimer = 0.0;
	int contentYAtPress = 0;
	int contentXAtPress = 0;
	int arrowStep = 10;
	int wheelStep = 80;
	bool horArrowScroll = true;
	bool vertArrowScroll = true;

private:
	static int cellWidth(ImageMapCellPair* cell);
	static int cellHeight(ImageMapCellPair* cell);
	std::unique_ptr<GraphicButton> makeArrow(char const* up, char const* down);
	void clearPressModes();

	int upArrowHeight = 0;
	int downArrowHeight = 0;
	int leftArrowWidth = 0;
	int rightArrowWidth = 0;
	int vertBarWidth = 0;
	int horBarHeight = 0;
	// Bar geometry: track and thumb along the bar; the bars span the window across.
	int vTrackStart = 0;
	int vTrackEnd = 0;
	int vThumbStart = 0;
	int vThumbEnd = 0;
	int hTrackStart = 0;
	int hTrackEnd = 0;
	int hThumbStart = 0;
	int hThumbEnd = 0;
	float backR = 1.0f;
	float backG = 1.0f;
	float backB = 1.0f;
	float backA = 1.0f;
	std::unique_ptr<GraphicButton> upArrow;
	std::unique_ptr<GraphicButton> downArrow;
	std::unique_ptr<GraphicButton> leftArrow;
	std::unique_ptr<GraphicButton> rightArrow;
};

} // namespace OvGUI
