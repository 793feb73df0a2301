/*
 * Keeps a scroll offset into content that may be larger than the window, and shows a bar for each
 * direction that needs one. Wheel, arrow buttons, thumb drags and track presses all end in
 * setContentX or setContentY, which clamp the offset. Each update recomputes view size, thumbs and
 * arrow positions from it; the mouse handlers and draw read those stored numbers, so they see the
 * layout of the last update. A press sets a mode flag that drags act on until a release clears it.
 */
#include "toolkit/widgets/scrollable.h"

#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

#include <algorithm>

namespace OvGUI {

namespace {

ImageMapCellPair* findCell(char const* name)
{
	return ImageMaps::instance()->getCell(name);
}

} // namespace

Scrollable::Scrollable()
{
	// Bar sizes follow the arrows' up pictures.
	ImageMapCellPair* up = findCell("gui_up_scroll_up");
	ImageMapCellPair* down = findCell("gui_down_scroll_up");
	ImageMapCellPair* left = findCell("gui_left_scroll_up");
	ImageMapCellPair* right = findCell("gui_right_scroll_up");
	upArrowHeight = cellHeight(up);
	downArrowHeight = cellHeight(down);
	leftArrowWidth = cellWidth(left);
	rightArrowWidth = cellWidth(right);
	vertBarWidth = cellWidth(up);
	horBarHeight = cellHeight(left);

	upArrow = makeArrow("gui_up_scroll_up", "gui_up_scroll_down");
	downArrow = makeArrow("gui_down_scroll_up", "gui_down_scroll_down");
	leftArrow = makeArrow("gui_left_scroll_up", "gui_left_scroll_down");
	rightArrow = makeArrow("gui_right_scroll_up", "gui_right_scroll_down");
}

Scrollable::~Scrollable()
{
	// The arrows are destroyed with the members, after this body but before the base class, so
	// they leave the child list first; otherwise it would hold dangling pointers.
	for (GraphicButton* arrow : {upArrow.get(), downArrow.get(), leftArrow.get(), rightArrow.get()})
		removeWindow(arrow);
}

int Scrollable::cellWidth(ImageMapCellPair* cell)
{
	if (!cell || !cell->getImageMap())
		return 0;
	// The map reports the size of its selected cell, so the pair's cell has to be selected first.
	cell->setCell();
	return cell->getImageMap()->getCellWidth();
}

int Scrollable::cellHeight(ImageMapCellPair* cell)
{
	if (!cell || !cell->getImageMap())
		return 0;
	cell->setCell();
	return cell->getImageMap()->getCellHeight();
}

// The returned unique_ptr owns the arrow, while the window list gets a plain pointer. The arrow
// starts hidden until an update decides which bars are needed; over and disabled reuse the up
// picture.
std::unique_ptr<GraphicButton> Scrollable::makeArrow(char const* up, char const* down)
{
	auto arrow = std::make_unique<GraphicButton>();
	arrow->setUseVirtCoordPos(false, false);
	arrow->setUseVirtCoordDim(false, false);
	arrow->setGraphic(up, down, up, up);
	arrow->setListener(this);
	arrow->setVisible(false);
	addWindow(arrow.get());
	return arrow;
}

void Scrollable::setContentX(int x)
{
	// With content 500 and view 200 wide the offset stays in 0..300. The max keeps the upper bound
	// from going negative when the content is narrower than the view.
	boundInt(x, 0, std::max(0, contentWidth - viewWidth));
	contentX = x;
}

void Scrollable::setContentY(int y)
{
	boundInt(y, 0, std::max(0, contentHeight - viewHeight));
	contentY = y;
}

void Scrollable::setBackColour(float r, float g, float b, float a)
{
	backR = r;
	backG = g;
	backB = b;
	backA = a;
}

void Scrollable::buttonPressed(Button* b)
{
	if (b == upArrow.get())
		setContentY(contentY - arrowStep);
	else if (b == downArrow.get())
		setContentY(contentY + arrowStep);
	else if (b == leftArrow.get())
		setContentX(contentX - arrowStep);
	else if (b == rightArrow.get())
		setContentX(contentX + arrowStep);
}

void Scrollable::buttonRepeat(Button* b)
{
	buttonPressed(b);
}

void Scrollable::updateSelf()
{
	Window::updateSelf();
	updateScrollable();
}

void Scrollable::updateScrollable()
{
	pageTimer += Timer::instance()->getDeltaT();

	int w = getPixWidth();
	int h = getPixHeight();
	viewWidth = w;
	viewHeight = h;
	// Each bar takes room from the other direction, so the vertical test is repeated once the
	// horizontal bar is in. In a 100 x 100 window with bars of 10, content 150 wide and 100 high
	// needs no vertical bar at first; the horizontal bar cuts the view height to 90, and then it
	// does.
	vertBarShown = h < contentHeight;
	if (vertBarShown)
		viewWidth = w - vertBarWidth;
	horBarShown = viewWidth < contentWidth;
	if (horBarShown) {
		viewHeight = h - horBarHeight;
		vertBarShown = viewHeight < contentHeight;
		viewWidth = vertBarShown ? w - vertBarWidth : w;
	}

	if (vertBarShown) {
		vTrackStart = upArrowHeight;
		vTrackEnd = viewHeight - downArrowHeight;
		int track = viewHeight - upArrowHeight - downArrowHeight;
		// Shown only when the content is taller than the view, so the height is positive.
		double ch = double(contentHeight);
		// Thumb and offset are scaled by track over content. With view 200, content 800 and arrows
		// of 10 the track is 180 and the thumb 45; offset 400 puts it at 100..145, and the largest
		// offset, 600, at 145..190, the track's end.
		int thumb = roundToInt(viewHeight / ch * track);
		vThumbStart = upArrowHeight + roundToInt(contentY / ch * track);
		vThumbEnd = vThumbStart + thumb;
	}
	if (horBarShown) {
		hTrackStart = leftArrowWidth;
		hTrackEnd = viewWidth - rightArrowWidth;
		int track = viewWidth - leftArrowWidth - rightArrowWidth;
		double cw = double(contentWidth);
		int thumb = roundToInt(viewWidth / cw * track);
		hThumbStart = leftArrowWidth + roundToInt(contentX / cw * track);
		hThumbEnd = hThumbStart + thumb;
	}

	upArrow->setVisible(vertBarShown);
	downArrow->setVisible(vertBarShown);
	leftArrow->setVisible(horBarShown);
	rightArrow->setVisible(horBarShown);
	if (vertBarShown) {
		upArrow->setPixAlPos(viewWidth, 0);
		downArrow->setPixAlPos(viewWidth, viewHeight - downArrowHeight);
	}
	if (horBarShown) {
		leftArrow->setPixAlPos(0, viewHeight);
		rightArrow->setPixAlPos(viewWidth - rightArrowWidth, viewHeight);
	}
}

void Scrollable::messageCallback(OvEvent& e)
{
	switch (e.type) {
	case OvEvent::kWheelUp: setContentY(contentY - wheelStep); break;
	case OvEvent::kWheelDown: setContentY(contentY + wheelStep); break;
	case OvEvent::kWheelLeft: setContentX(contentX - wheelStep); break;
	case OvEvent::kWheelRight: setContentX(contentX + wheelStep); break;
	default: break;
	}
	Window::messageCallback(e);
}

void Scrollable::messageMousePressed(int x, int y, int button)
{
	int lx = pixParToCurX(x);
	int ly = pixParToCurY(y);
	pressX = lx;
	pressY = ly;
	int w = getPixWidth();
	int h = getPixHeight();
	if (vertBarShown && lx > viewWidth && lx < w) {
		// On the thumb, the press records the offset a drag starts from; on the track beside it,
		// it moves one view at once and sets the flag that lets a held button repeat.
		if (ly > vThumbStart && ly < vThumbEnd) {
			vertThumbDrag = true;
			contentYAtPress = contentY;
		} else if (ly >= vTrackStart && ly <= vThumbStart) {
			pageUp = true;
			setContentY(contentY - viewHeight);
		} else if (ly >= vThumbEnd && ly <= vTrackEnd) {
			pageDown = true;
			setContentY(contentY + viewHeight);
		}
	}
	if (horBarShown && ly > viewHeight && ly < h) {
		if (lx > hThumbStart && lx < hThumbEnd) {
			horThumbDrag = true;
			contentXAtPress = contentX;
		} else if (lx >= hTrackStart && lx <= hThumbStart) {
			pageLeft = true;
			setContentX(contentX - viewWidth);
		} else if (lx >= hThumbEnd && lx <= hTrackEnd) {
			pageRight = true;
			setContentX(contentX + viewWidth);
		}
	}
	Window::messageMousePressed(x, y, button);
}

void Scrollable::messageMouseDrag(int x, int y, int button, bool moved)
{
	int lx = pixParToCurX(x);
	int ly = pixParToCurY(y);
	if (vertThumbDrag) {
		int barX = viewWidth;
		int track = vTrackEnd - vTrackStart;
		// The offset is worked out from the press, not from the last drag, so rounding does not
		// add up. With track 180 and content 800, 45 pixels move it by 200. Straying too far
		// sideways from the bar puts the offset back to where the press found it, and so does an
		// empty track, which also avoids dividing by zero.
		if (lx > barX - kThumbDragReach && lx < barX + kThumbDragReach && track > 0)
			setContentY(contentYAtPress +
				roundToInt((ly - pressY) / (double(track) / contentHeight)));
		else
			setContentY(contentYAtPress);
	}
	if (horThumbDrag) {
		int barTop = viewHeight;
		int barBottom = getPixHeight();
		int track = hTrackEnd - hTrackStart;
		if (ly > barTop - kThumbDragReach && ly < barBottom + kThumbDragReach && track > 0)
			setContentX(contentXAtPress +
				roundToInt((lx - pressX) / (double(track) / contentWidth)));
		else
			setContentX(contentXAtPress);
	}
	// The timer grows with each update and restarts at each repeat, which spaces the pages out.
	// Paging goes on only while the pointer is still beyond the thumb on the pressed side, so it
	// stops once the thumb reaches the pointer.
	bool repeatDue = getHeldTime() > kPageRepeatDelay && pageTimer > kPageRepeatInterval;
	if (repeatDue) {
		if (pageUp && ly < vThumbStart) {
			pageTimer = 0.0;
			setContentY(contentY - viewHeight);
		} else if (pageDown && ly >= vThumbEnd) {
			pageTimer = 0.0;
			setContentY(contentY + viewHeight);
		} else if (pageLeft && lx < hThumbStart) {
			pageTimer = 0.0;
			setContentX(contentX - viewWidth);
		} else if (pageRight && lx >= hThumbEnd) {
			pageTimer = 0.0;
			setContentX(contentX + viewWidth);
		}
	}
	Window::messageMouseDrag(x, y, button, moved);
}

// Called for releases inside and outside the window alike; a flag left set would make later drags
// go on scrolling.
void Scrollable::clearPressModes()
{
	vertThumbDrag = pageUp = pageDown = false;
	horThumbDrag = pageLeft = pageRight = false;
}

void Scrollable::messageMouseReleased(int x, int y, int button)
{
	clearPressModes();
	Window::messageMouseReleased(x, y, button);
}

void Scrollable::messageMouseReleasedOut(int x, int y, int button)
{
	clearPressModes();
	Window::messageMouseReleasedOut(x, y, button);
}

void Scrollable::draw()
{
	double a = getOpacity();
	int left = getLeft();
	int top = getTop();
	Shapes* shapes = Shapes::instance();
	if (backA > 0.01f)
		shapes->drawFillRect(left, top, getRight(), getBottom(), backR, backG, backB, backA * a);
	if (vertBarShown) {
		int x1 = left + viewWidth;
		int x2 = left + getPixWidth();
		shapes->drawFillRect(x1, top + vTrackStart, x2, top + vTrackEnd, 0.8, 0.8, 0.8, a);
		drawBar(x1, top + vThumbStart, x2, top + vThumbEnd);
	}
	if (horBarShown) {
		int y1 = top + viewHeight;
		int y2 = top + getPixHeight();
		shapes->drawFillRect(left + hTrackStart, y1, left + hTrackEnd, y2, 0.8, 0.8, 0.8, a);
		drawBar(left + hThumbStart, y1, left + hThumbEnd, y2);
	}
	// Children come last, so the arrows lie on top of the background and bars.
	Window::draw();
}

void Scrollable::drawBar(int x1, int y1, int x2, int y2)
{
	double a = getOpacity();
	Shapes* s = Shapes::instance();
	// x2 and y2 are exclusive, so the outer lines end at x2 - 1 and y2 - 1. The raised edge is two
	// lines thick, light at top and left; the dark lines come second and win at the corners they
	// share with light ones.
	s->drawFillRect(x1, y1, x2, y2, 0.75, 0.75, 0.75, a);
	double const light = 0.9;
	s->drawLine(x1 + 1, y1 + 1, x2 - 2, y1 + 1, light, light, light, a);
	s->drawLine(x1, y1, x2 - 1, y1, light, light, light, a);
	s->drawLine(x1 + 1, y1 + 1, x1 + 1, y2 - 2, light, light, light, a);
	s->drawLine(x1, y1, x1, y2 - 1, light, light, light, a);
	double const dark = 0.2;
	s->drawLine(x1 + 1, y2 - 2, x2 - 2, y2 - 2, dark, dark, dark, a);
	s->drawLine(x1, y2 - 1, x2 - 1, y2 - 1, dark, dark, dark, a);
	s->drawLine(x2 - 2, y1 + 1, x2 - 2, y2 - 2, dark, dark, dark, a);
	s->drawLine(x2 - 1, y1, x2 - 1, y2 - 1, dark, dark, dark, a);
}

} // namespace OvGUI
