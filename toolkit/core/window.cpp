/*
 * Keeps a tree of rectangles, each placed relative to its parent, and updates and draws it once
 * per frame. An update copies the parent's position, size and opacity, places the window, runs its
 * transition and then goes down to the children, so values flow from the root outwards. Positions
 * and sizes are held both in pixels and as fractions of the parent, and flags choose which form is
 * kept when the parent changes. Drawing relies on the results of the last update. The front of the
 * child list is the top of the stack.
 */
#include "toolkit/core/window.h"

#include "app/platform.h"
#include "toolkit/core/gamehooks.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/shapes.h"
#include "toolkit/core/timer.h"
#include "toolkit/core/transition.h"
#include "toolkit/files/utils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace OvGUI {

namespace {

// A window or parent of size 0 would make the conversions divide by zero: they give 0.
double ratio(int p, int size)
{
	return size == 0 ? 0.0 : double(p) / double(size);
}

} // namespace

Window::Window()
{
	GameHooks& hooks = gameHooks();
	int w = hooks.screenWidth();
	int h = hooks.screenHeight();
	// Sprite (0, 0) starts at the middle of the screen: a width of 1280 gives -640 to 640 and an
	// origin of 640.
	spriteLeft = -w / 2;
	spriteRight = w / 2;
	spriteTop = -h / 2;
	spriteBottom = h / 2;
	// The window sits at the screen's top-left until its first update.
	spriteOriginX = -spriteLeft;
	spriteOriginY = -spriteTop;
}

Window::~Window()
{
	// Deleting a transition can hand its chained one to the manager, so it happens here while the
	// window's other members still exist. The children are not deleted.
	transition.reset();
}

// ---- conversions ----

int Window::virtToPixX(double v) { return roundToInt(parentWidth * v); }
// The virt forms are fractions of the parent: 0.25 in a parent 800 pixels high is 200.
int Window::virtToPixY(double v) { return roundToInt(parentHeight * v); }
int Window::virtToPixWidth(double v) { return roundToInt(parentWidth * v); }
int Window::virtToPixHeight(double v) { return roundToInt(parentHeight * v); }
double Window::pixToVirtX(int p) { return ratio(p, parentWidth); }
double Window::pixToVirtY(int p) { return ratio(p, parentHeight); }
double Window::pixToVirtWidth(int p) { return ratio(p, parentWidth); }
double Window::pixToVirtHeight(int p) { return ratio(p, parentHeight); }
// The cur forms are fractions of this window's own size instead.
int Window::curVirtToPixX(double v) { return roundToInt(pixWidth * v); }
int Window::curVirtToPixY(double v) { return roundToInt(pixHeight * v); }
int Window::curVirtToPixWidth(double v) { return roundToInt(pixWidth * v); }
int Window::curVirtToPixHeight(double v) { return roundToInt(pixHeight * v); }
double Window::curPixToVirtX(int p) { return ratio(p, pixWidth); }
double Window::curPixToVirtY(int p) { return ratio(p, pixHeight); }
double Window::curPixToVirtWidth(int p) { return ratio(p, pixWidth); }
double Window::curPixToVirtHeight(int p) { return ratio(p, pixHeight); }
// Moves the origin between the parent's corner and this window's corner; the scale stays the same.
int Window::pixParToCurX(int x) { return x - pixX; }
int Window::pixParToCurY(int y) { return y - pixY; }
int Window::pixCurToParX(int x) { return x + pixX; }
int Window::pixCurToParY(int y) { return y + pixY; }
// Uses the parent position copied at the last update, so a parent that has moved since shows up
// only after the next one.
int Window::relToAbsX(int x) { return x + parentAbsX; }
int Window::relToAbsY(int y) { return y + parentAbsY; }
int Window::getAbsPixPosX() { return relToAbsX(pixX); }
int Window::getAbsPixPosY() { return relToAbsY(pixY); }
int Window::getLeft() { return getAbsPixPosX(); }
int Window::getTop() { return getAbsPixPosY(); }
int Window::getRight() { return getLeft() + pixWidth; }
int Window::getBottom() { return getTop() + pixHeight; }

// ---- placement ----

void Window::setVirtPos(double x, double y)
{
	// Both forms are set together so they agree at once. With an alignment in force,
	// calcAlignCoord replaces the position at the next update; the setVirtAlPos and setPixAlPos
	// values are the ones that last.
	virtX = x;
	virtY = y;
	pixX = virtToPixX(x);
	pixY = virtToPixY(y);
}

void Window::setPixPosX(int x)
{
	pixX = x;
	virtX = pixToVirtX(x);
}

void Window::setPixPosY(int y)
{
	pixY = y;
	virtY = pixToVirtY(y);
}

void Window::setVirtSize(double w, double h)
{
	setVirtWidth(w);
	setVirtHeight(h);
}

void Window::setVirtWidth(double w)
{
	// Each of the width and height setters clears naturalSize, whichever unit it takes.
	naturalSize = false;
	virtWidth = w;
	pixWidth = virtToPixWidth(w);
}

void Window::setVirtHeight(double h)
{
	naturalSize = false;
	virtHeight = h;
	pixHeight = virtToPixHeight(h);
}

void Window::setPixSize(int w, int h)
{
	setPixWidth(w);
	setPixHeight(h);
}

void Window::setPixWidth(int w)
{
	naturalSize = false;
	pixWidth = w;
	virtWidth = pixToVirtWidth(w);
}

void Window::setPixHeight(int h)
{
	naturalSize = false;
	pixHeight = h;
	virtHeight = pixToVirtHeight(h);
}

void Window::setVirtAlPos(double x, double y)
{
	setVirtAlPosX(x);
	setVirtAlPosY(y);
}

// The offset that calcAlignCoord works from: measured from the left edge, or inwards from the
// right edge for kAlignRight. Centring does not use it.
void Window::setVirtAlPosX(double x)
{
	virtAlX = x;
	pixAlX = virtToPixX(x);
}

void Window::setVirtAlPosY(double y)
{
	virtAlY = y;
	pixAlY = virtToPixY(y);
}

void Window::setPixAlPos(int x, int y)
{
	setPixAlPosX(x);
	setPixAlPosY(y);
}

void Window::setPixAlPosX(int x)
{
	pixAlX = x;
	virtAlX = pixToVirtX(x);
}

void Window::setPixAlPosY(int y)
{
	pixAlY = y;
	virtAlY = pixToVirtY(y);
}

// Worked out once from the present width and the screen: 200 pixels on a screen of 800 give 300. A
// later change of size needs another call.
void Window::setCenterX()
{
	setPixAlPosX((Manager::screenWidth() - pixWidth) / 2);
}

void Window::setCenterY()
{
	setPixAlPosY((Manager::screenHeight() - pixHeight) / 2);
}

// Lasts only for a window without a parent, as updateSelf copies the parent's values over these.
// The same goes for setParentPixSize.
void Window::setParentPixPos(int x, int y)
{
	parentAbsX = x;
	parentAbsY = y;
}

void Window::setParentPixSize(int w, int h)
{
	parentWidth = w;
	parentHeight = h;
}

// True keeps the fraction and recomputes the pixels when the parent's size changes; false keeps
// the pixels.
void Window::setUseVirtCoordPos(bool x, bool y)
{
	useVirtPosX = x;
	useVirtPosY = y;
}

void Window::setUseVirtCoordDim(bool x, bool y)
{
	useVirtDimX = x;
	useVirtDimY = y;
}

void Window::setAlign(int h, int v)
{
	alignH = h;
	alignV = v;
}

void Window::setMouseMoveToTop(bool m) { mouseMoveToTop = m; }
void Window::setFullScreenContains(bool f) { fullScreenContains = f; }
void Window::setFillOutside(bool f) { fillOutside = f; }
void Window::setDrawInNormalHierarchy(bool d) { drawInNormalHierarchy = d; }
void Window::setAlwaysOnTop(bool a) { alwaysOnTop = a; }
void Window::setName(str n) { name = n; }
void Window::setFont(Font* f) { font = f; }

// ---- sprite space ----

void Window::setSpriteLeft(int v)
{
	spriteLeft = v;
	// The origin is derived from spriteLeft, so it is renewed here rather than at the next update.
	// The right and bottom limits do not enter into it.
	updateSpriteLeftTop();
}

void Window::setSpriteTop(int v)
{
	spriteTop = v;
	updateSpriteLeftTop();
}

void Window::setSpriteRight(int v) { spriteRight = v; }
void Window::setSpriteBottom(int v) { spriteBottom = v; }

namespace {

// Sprite coordinates come from scripts and level data as well as from the screen: a sum of
// them gives the end of the int range rather than overflowing.
int saturatedSum(int64_t a, int64_t b, int64_t c = 0)
{
	// The sum is made in 64 bits, where three values of int size cannot overflow, and only then
	// cut to the int range.
	return int(std::clamp<int64_t>(a + b + c, INT_MIN, INT_MAX));
}

// The same with a coordinate that is not whole: rounded down, as a sprite's pixel is; NaN
// counts as 0.
int saturatedPixel(int origin, double v)
{
	return roundDownToInt(origin + (std::isnan(v) ? 0.0 : v));
}

} // namespace

void Window::updateSpriteLeftTop()
{
	// The origin is the screen position of sprite 0. A window at x = 100 with spriteLeft -400 has
	// its origin at 500, so sprite -400 falls on the window's left edge.
	spriteOriginX = saturatedSum(getLeft(), -int64_t(spriteLeft));
	spriteOriginY = saturatedSum(getTop(), -int64_t(spriteTop));
}

int Window::spriteToScreenX(int x) { return saturatedSum(spriteOriginX, x); }
int Window::spriteToScreenY(int y) { return saturatedSum(spriteOriginY, y); }
int Window::spriteToScreenX(double x) { return saturatedPixel(spriteOriginX, x); }
int Window::spriteToScreenY(double y) { return saturatedPixel(spriteOriginY, y); }
// Keeps the fraction and is not limited to the int range, unlike the forms that return int.
double Window::spriteToScreenXDouble(double x) { return spriteOriginX + x; }
double Window::spriteToScreenYDouble(double y) { return spriteOriginY + y; }
// The reverse of spriteToScreenX: with left 100 and spriteLeft -400, screen 500 gives -400 + 500 -
// 100 = 0.
int Window::screenToSpriteX(int x) { return saturatedSum(spriteLeft, x, -int64_t(getLeft())); }
int Window::screenToSpriteY(int y) { return saturatedSum(spriteTop, y, -int64_t(getTop())); }
int Window::windowToSpriteX(int x) { return saturatedSum(spriteLeft, x); }
int Window::windowToSpriteY(int y) { return saturatedSum(spriteTop, y); }

Vector2d Window::getMouseSpritePos()
{
	// Without a manager the mouse counts as being at the screen's (0, 0).
	Manager* manager = Manager::getInstanceIfAny();
	int mx = manager ? manager->getMouseX() : 0;
	int my = manager ? manager->getMouseY() : 0;
	return Vector2d(screenToSpriteX(mx), screenToSpriteY(my));
}

void Window::parToSprite(int x, int y, int& sx, int& sy)
{
	// From the parent's coordinates to the window's own, then to the screen, which is what
	// screenToSpriteX takes.
	sx = screenToSpriteX(pixParToCurX(x) + getLeft());
	sy = screenToSpriteY(pixParToCurY(y) + getTop());
}

void Window::copyPointerPosToClipboard(int x, int y)
{
	int sx = 0;
	int sy = 0;
	parToSprite(x, y, sx, sy);
	if (TPlatform* platform = TPlatform::GetInstance())
		platform->StringToClipboard(intToString(sx) + "\n" + intToString(sy));
}

// ---- opacity ----

void Window::setOpacitySelf(double o)
{
	boundDouble(o, 0.0, 1.0);
	opacitySelf = o;
}

// Sets the effective opacity for this frame only, since calcOpacity overwrites it in the next
// update. Use setOpacitySelf for a value that stays.
void Window::setOpacity(double o)
{
	boundDouble(o, 0.0, 1.0);
	opacity = o;
}

void Window::calcOpacity()
{
	double o = parentOpacity * opacitySelf;
	boundDouble(o, 0.0, 1.0);
	opacity = o;
}

// ---- hierarchy ----

void Window::setParent(Window* p)
{
	parent = p;
}

// With A always on top and B, C below it, adding D gives A, D, B, C. A new always-on-top child
// goes to the very front, above the earlier ones. The list is not searched for c, so a child
// already in it must be removed first.
void Window::addToTop(Window* c)
{
	if (!c->isAlwaysOnTop() && !children.empty()) {
		// Below the last always-on-top child: before the first child that is not.
		auto it = std::find_if(children.begin(), children.end(),
			[](Window* w) { return !w->isAlwaysOnTop(); });
		children.insert(it, c);
		return;
	}
	children.push_front(c);
}

void Window::addToBottom(Window* c)
{
	children.push_back(c);
}

void Window::addWindow(Window* c)
{
	if (!c)
		return;
	// The list of a former parent is not touched; the caller takes the child out of it beforehand.
	addToTop(c);
	c->setParent(this);
}

void Window::addWindowToBottom(Window* c)
{
	if (c)
		addToBottom(c);
}

void Window::removeWindow(Window* c)
{
	if (!c)
		return;
	// Only unlinks: the child is not deleted, and it keeps the parent values of its last update.
	children.remove(c);
	c->setParent(nullptr);
}

void Window::removeWindows(std::vector<Window*> const& gone)
{
	// The set lets one pass over the children remove the whole group, instead of one pass for each
	// window. Null entries are skipped below.
	std::unordered_set<Window*> const set(gone.begin(), gone.end());
	children.remove_if([&set](Window* c) { return set.count(c) != 0; });
	for (Window* c : gone)
		if (c)
			c->setParent(nullptr);
}

void Window::moveChildToTop(Window* c)
{
	if (!c)
		return;
	// Taken out first so that it is listed once; addToTop then still keeps it below the
	// always-on-top children.
	children.remove(c);
	addToTop(c);
}

void Window::moveChildToBottom(Window* c)
{
	if (!c)
		return;
	children.remove(c);
	addToBottom(c);
}

// Queued until the end of this window's update, so the child must live until then. An unknown name
// queues a null, which the move ignores.
void Window::moveChildToTopMes(Window* c) { moveToTopRequests.push_back(c); }
void Window::moveChildToTopMes(str n) { moveToTopRequests.push_back(getChild(n)); }
void Window::moveChildToBottomMes(Window* c) { moveToBottomRequests.push_back(c); }
void Window::moveChildToBottomMes(str n) { moveToBottomRequests.push_back(getChild(n)); }

void Window::processMoveChildMes()
{
	std::list<Window*> toTop;
	std::list<Window*> toBottom;
	// The lists are emptied before the moves begin. Of two children sent to the top the later
	// request ends up higher, and a child in both lists ends at the bottom.
	toTop.swap(moveToTopRequests);
	toBottom.swap(moveToBottomRequests);
	for (Window* c : toTop)
		moveChildToTop(c);
	for (Window* c : toBottom)
		moveChildToBottom(c);
}

Window* Window::getChild(str n)
{
	// Direct children only, from the top down, so the topmost of several with one name is found.
	for (Window* c : children)
		if (c->getName() == n)
			return c;
	return nullptr;
}

bool Window::setChildVisible(str n, bool v)
{
	Window* c = getChild(n);
	if (!c)
		return false;
	c->setVisible(v);
	return true;
}

bool Window::someChildContains(int x, int y)
{
	// The point comes in the parent's coordinates, but the children's places are relative to this
	// window.
	int lx = pixParToCurX(x);
	int ly = pixParToCurY(y);
	for (Window* c : children)
		if (c->contains(lx, ly))
			return true;
	return false;
}

bool Window::someChildIsActive()
{
	for (Window* c : children)
		if (c->isActive())
			return true;
	return false;
}

// ---- contains tests ----

bool Window::dontCheckContains()
{
	// Neither a window in transition nor its direct children can be hit, so a click cannot land on
	// something that is still sliding or fading.
	if (parent && parent->getTransition())
		return true;
	return !isVisible() || transition != nullptr;
}

bool Window::contains(int x, int y)
{
	if (fullScreenContains) {
		// An alwaysActive window of this kind contains the point even while hidden or in
		// transition.
		if (alwaysActive)
			return true;
		return !dontCheckContains();
	}
	if (dontCheckContains())
		return false;
	// The right and bottom edges are outside: at x = 10 with width 5 the window holds 10 to 14,
	// and neighbours never share a pixel.
	return pixX <= x && x < pixX + pixWidth && pixY <= y && y < pixY + pixHeight;
}

// Takes fractions of the parent; the argument type alone picks between this and the pixel test.
bool Window::contains(double x, double y)
{
	if (fullScreenContains) {
		if (alwaysActive)
			return true;
		return !dontCheckContains();
	}
	if (dontCheckContains())
		return false;
	return virtX <= x && x < virtX + virtWidth && virtY <= y && y < virtY + virtHeight;
}

// ---- transitions ----

void Window::setTransition(Transition* t)
{
	// Resetting to the object already held would delete it and leave a dangling pointer.
	if (t == transition.get())
		return;
	// The old transition is deleted before the new one is attached, and its destructor may pass on
	// a chained pair. Attaching also makes the window visible.
	transition.reset(t);
	if (t)
		t->setWindow(this);
}

// ---- frame ----

void Window::update()
{
	// Recorded before the visibility check so that hidden windows keep them current. draw skips a
	// window shown only since its last update, as its place may be out of date.
	activeLastUpdate = active;
	visibleLastUpdate = visible;
	if (!isVisible())
		return;
	// The children copy this window's place and opacity, so it goes first, with its transition
	// applied. Moves come last, once the children have made their requests.
	updateSelf();
	updateChildren();
	processMoveChildMes();
}

void Window::updateChildren()
{
	// Bottom to top over a copy: an update may request moves, which wait in the lists.
	std::vector<Window*> order(children.rbegin(), children.rend());
	for (Window* c : order)
		c->update();
}

void Window::updateSelf()
{
	if (mouseDownIn)
		heldTime += Timer::instance()->getDeltaT();
	// Copied before calcAlignCoord and calcOpacity, which work from these values.
	if (parent) {
		parentAbsX = parent->getAbsPixPosX();
		parentAbsY = parent->getAbsPixPosY();
		parentWidth = parent->getPixWidth();
		parentHeight = parent->getPixHeight();
		parentOpacity = parent->getOpacity();
	}
	calcAlignCoord();
	calcOpacity();
	// The form that was not chosen is derived again from the chosen one, after the alignment has
	// set both.
	if (useVirtPosX)
		pixX = virtToPixX(virtX);
	else
		virtX = pixToVirtX(pixX);
	if (useVirtPosY)
		pixY = virtToPixY(virtY);
	else
		virtY = pixToVirtY(pixY);
	updateSpriteLeftTop();
	updateTooltip();
	drawTooltip();

	// Runs after placement and opacity have been computed, as a slide or fade overrides them for
	// this frame.
	if (transition) {
		// The update that reaches the end only marks the transition done. It is finished and
		// removed in the next one, so its last state can still be drawn.
		if (!transition->isDone()) {
			transition->update();
		} else {
			Transition* finished = transition.get();
			finished->finish();
			transitionFinished(finished->isIn());
			// The override may have set a new transition (which deleted this one).
			if (transition.get() == finished)
				transition.reset();
		}
	}
}

void Window::calcAlignCoord()
{
	if (useVirtPosX)
		pixAlX = virtToPixX(virtAlX);
	else
		virtAlX = pixToVirtX(pixAlX);
	if (useVirtPosY)
		pixAlY = virtToPixY(virtAlY);
	else
		virtAlY = pixToVirtY(pixAlY);

	// Sizes are settled before the alignment below, since right, bottom and centred placement
	// subtract them.
	if (useVirtDimX)
		pixWidth = virtToPixWidth(virtWidth);
	else
		virtWidth = pixToVirtWidth(pixWidth);
	if (useVirtDimY)
		pixHeight = virtToPixHeight(virtHeight);
	else
		virtHeight = pixToVirtHeight(pixHeight);

	// For a parent of 800, a width of 200 and an offset of 10, right alignment gives 800 - 200 -
	// 10 = 590 and centring gives 300.
	switch (alignH) {
	case kAlignLeft:
		virtX = virtAlX;
		pixX = pixAlX;
		break;
	case kAlignRight:
		virtX = 1.0 - virtWidth - virtAlX;
		pixX = parentWidth - pixWidth - pixAlX;
		break;
	case kAlignCentre:
		virtX = (1.0 - virtWidth) * 0.5;
		pixX = roundToInt((parentWidth - pixWidth) * 0.5);
		break;
	// Other values leave the position as the position setters put it.
	default:
		break;
	}
	switch (alignV) {
	case kAlignTop:
		virtY = virtAlY;
		pixY = pixAlY;
		break;
	case kAlignBottom:
		virtY = 1.0 - virtHeight - virtAlY;
		pixY = parentHeight - pixHeight - pixAlY;
		break;
	case kAlignMiddle:
		virtY = (1.0 - virtHeight) * 0.5;
		pixY = roundToInt((parentHeight - pixHeight) * 0.5);
		break;
	default:
		break;
	}
}

void Window::draw()
{
	if (!isVisible() || !visibleLastUpdate)
		return;
	// From the back of the list to the front, so the top child is painted last. The copy keeps the
	// loop valid if drawing changes the list.
	std::vector<Window*> order(children.rbegin(), children.rend());
	for (Window* c : order)
		if (c->isVisible() && c->wasVisibleLastUpdate() && c->drawInNormalHierarchy)
			c->draw();
	drawBetweenWindowAndTransition();
	if (fillOutside) {
		int w = Manager::screenWidth();
		int h = Manager::screenHeight();
		// A window as large as the screen leaves no border to fill; otherwise the area around it
		// gets the default back colour at this window's opacity.
		if (getPixWidth() < w || getPixHeight() < h)
			Shapes::instance()->drawRectCutOut(0, 0, w, h, getLeft(), getTop(), getRight(),
				getBottom(), Manager::getDefaultBackR(), Manager::getDefaultBackG(),
				Manager::getDefaultBackB(), getOpacity());
	}
	// Last, so that a colour fade also covers the children.
	if (transition)
		transition->drawOnTop();
}

} // namespace OvGUI
