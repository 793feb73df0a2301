#pragma once

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

#include <list>
#include <memory>
#include <vector>

namespace OvGUI {

class Font;
class OvEvent;
class Transition;

// The base of every screen and widget: a node of the toolkit's window tree, rooted in the
// manager's root window, which covers the screen.
//
// Geometry exists per axis in two forms: pixels relative to the parent's top-left corner,
// and virtual values in parent sizes (x 0.5 is the middle of the parent). For position and
// size, per axis, one form is the master and every update derives the other. The position
// itself is recomputed from the aligned position (an offset from the aligned edge) in every
// update, so the aligned position is the lasting way to place a window.
//
// Children are not owned: whoever created a window deletes it. The front of the children
// list is the top. A window owns its running transition only.
//
// Main thread only.
class Window {
public:
	enum AlignH { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 4 };
	enum AlignV { kAlignTop = 2, kAlignBottom = 3, kAlignMiddle = 4 };

	Window();
	virtual ~Window();
	Window(Window const&) = delete;
	Window& operator=(Window const&) = delete;

	// ---- conversions (a size of 0 converts to 0) ----
	virtual int virtToPixX(double v);
	virtual int virtToPixY(double v);
	virtual int virtToPixWidth(double v);
	virtual int virtToPixHeight(double v);
	virtual double pixToVirtX(int p);
	virtual double pixToVirtY(int p);
	virtual double pixToVirtWidth(int p);
	virtual double pixToVirtHeight(int p);
	virtual int curVirtToPixX(double v);
	virtual int curVirtToPixY(double v);
	virtual int curVirtToPixWidth(double v);
	virtual int curVirtToPixHeight(double v);
	virtual double curPixToVirtX(int p);
	virtual double curPixToVirtY(int p);
	virtual double curPixToVirtWidth(int p);
	virtual double curPixToVirtHeight(int p);
	virtual int pixParToCurX(int x);
	virtual int pixParToCurY(int y);
	virtual int pixCurToParX(int x);
	virtual int pixCurToParY(int y);
	virtual int relToAbsX(int x);
	virtual int relToAbsY(int y);
	virtual int getAbsPixPosX();
	virtual int getAbsPixPosY();

	// ---- placement ----
	virtual void setVirtPos(double x, double y);
	virtual void setPixPosX(int x);
	virtual void setPixPosY(int y);
	virtual void setParent(Window* p);
	virtual void addToTop(Window* c);
	virtual void addToBottom(Window* c);
	virtual void setFillOutside(bool f);

	// ---- contains tests (point in the parent's coordinates) ----
	virtual bool contains(double x, double y);
	virtual bool contains(int x, int y);
	virtual bool dontCheckContains();
	virtual bool someChildContains(int x, int y);
	virtual bool someChildIsActive();
	virtual void transitionFinished(bool /*in*/) {}
	virtual void moveChildToTop(Window* c);
	virtual void moveChildToBottom(Window* c);
	virtual void copyPointerPosToClipboard(int x, int y);
	virtual void updateSpriteLeftTop();
	virtual void updateSelf();
	virtual void updateChildren();

	virtual void setParentPixPos(int x, int y);
	virtual void setParentPixSize(int w, int h);
	virtual void setVirtSize(double w, double h);
	virtual void setVirtWidth(double w);
	virtual void setVirtHeight(double h);
	virtual void setPixSize(int w, int h);
	virtual void setPixWidth(int w);
	virtual void setPixHeight(int h);
	virtual void setVirtAlPos(double x, double y);
	virtual void setVirtAlPosX(double x);
	virtual void setVirtAlPosY(double y);
	virtual void setPixAlPos(int x, int y);
	virtual void setPixAlPosX(int x);
	virtual void setPixAlPosY(int y);
	// Centre against the screen (not the parent) through the aligned pixel position.
	virtual void setCenterX();
	virtual void setCenterY();
	virtual int getPixPosX() { return pixX; }
	virtual int getPixPosY() { return pixY; }
	virtual int getPixWidth() { return pixWidth; }
	virtual int getPixHeight() { return pixHeight; }
	virtual int getParentPixPosX() { return parentAbsX; }
	virtual int getParentPixPosY() { return parentAbsY; }
	virtual int getParentPixWidth() { return parentWidth; }
	virtual int getParentPixHeight() { return parentHeight; }
	virtual double getVirtPosX() { return virtX; }
	virtual double getVirtPosY() { return virtY; }
	virtual double getVirtWidth() { return virtWidth; }
	virtual double getVirtHeight() { return virtHeight; }
	virtual int getLeft();
	virtual int getRight();
	virtual int getTop();
	virtual int getBottom();

	// ---- sprite space: one unit per pixel, (spriteLeft, spriteTop) on the top-left ----
	virtual void setSpriteLeft(int v);
	virtual void setSpriteRight(int v);
	virtual void setSpriteTop(int v);
	virtual void setSpriteBottom(int v);
	virtual int getSpriteLeft() { return spriteLeft; }
	virtual int getSpriteRight() { return spriteRight; }
	virtual int getSpriteTop() { return spriteTop; }
	virtual int getSpriteBottom() { return spriteBottom; }
	virtual int spriteToScreenX(int x);
	virtual int spriteToScreenY(int y);
	virtual int spriteToScreenX(double x);
	virtual int spriteToScreenY(double y);
	virtual double spriteToScreenXDouble(double x);
	virtual double spriteToScreenYDouble(double y);
	virtual int screenToSpriteX(int x);
	virtual int screenToSpriteY(int y);
	virtual int windowToSpriteX(int x);
	virtual int windowToSpriteY(int y);
	virtual Vector2d getMouseSpritePos();
	virtual void parToSprite(int x, int y, int& sx, int& sy);

	// ---- opacity (clamped to 0..1) ----
	virtual void setOpacitySelf(double o);
	virtual double getOpacitySelf() { return opacitySelf; }
	// Holds until the next calcOpacity.
	virtual void setOpacity(double o);
	virtual double getOpacity() { return opacity; }

	// ---- tooltip ----
	virtual void startTooltipTimer();
	virtual void resetTooltipTimer();
	virtual void updateTooltip();
	virtual void drawTooltip();
	virtual void setTooltip(bool enabled, str text);
	virtual void setTooltipVisibleAfter(double seconds);

	virtual Font* getFont() { return font; }
	virtual void setFont(Font* f);

	virtual void setUseVirtCoordPos(bool x, bool y);
	virtual void setUseVirtCoordDim(bool x, bool y);
	virtual void setAlign(int h, int v);
	virtual void setMouseMoveToTop(bool m);
	virtual void setFullScreenContains(bool f);

	// ---- hierarchy ----
	virtual void addWindow(Window* c);
	virtual void removeWindow(Window* c);
	// removeWindow for each of them, in one pass over the children: taking many children out
	// one by one would walk the list once for each.
	void removeWindows(std::vector<Window*> const& gone);
	// Adds at the bottom without setting the child's parent.
	virtual void addWindowToBottom(Window* c);
	// Requests applied at the end of this window's update (safe inside a dispatch).
	virtual void moveChildToTopMes(Window* c);
	virtual void moveChildToTopMes(str name);
	virtual void moveChildToBottomMes(Window* c);
	virtual void moveChildToBottomMes(str name);
	virtual void processMoveChildMes();
	// Takes ownership; deletes the running transition.
	virtual void setTransition(Transition* t);
	virtual Transition* getTransition() { return transition.get(); }
	virtual void drawBetweenWindowAndTransition() {}

	// ---- frame ----
	virtual void update();
	virtual void draw();

	// ---- messages (points in the parent's coordinates) ----
	virtual void messageMouseMove(int x, int y, int button, bool moved);
	virtual void messageMouseDrag(int x, int y, int button, bool moved);
	virtual void messageMouseEnter(int x, int y, int button);
	virtual void messageMouseExit(int x, int y, int button);
	virtual void messageMousePressed(int x, int y, int button);
	virtual void messageMouseReleased(int x, int y, int button);
	virtual void messageMouseReleasedOut(int x, int y, int button);
	// The release dispatch to the children; (lx, ly) in this window's own coordinates.
	virtual void releaseIterate(int lx, int ly, int button);
	virtual void messageMouseDrop(int x, int y, int button);
	virtual void messageActivate() {}
	virtual void messageDeactivate() {}
	virtual void messageBecomeVisible() {}
	virtual void messageBecomeInvisible() {}
	virtual void messageCallback(OvEvent& e);
	virtual bool isMouseDownIn() { return mouseDownIn; }

	// ---- activity and visibility ----
	virtual void setActive(bool a);
	virtual bool isActive() { return active; }
	virtual void setVisible(bool v);
	virtual bool isVisible() { return visible; }
	virtual void setDrawInNormalHierarchy(bool d);
	// Takes effect at the next insertion; the children are not reordered.
	virtual void setAlwaysOnTop(bool a);
	virtual bool isAlwaysOnTop() { return alwaysOnTop; }
	virtual void setAlwaysActive(bool a);
	virtual bool isAlwaysActive() { return alwaysActive; }
	virtual void setName(str n);
	virtual str getName() { return name; }
	// A direct child by name, from the top; null when none.
	virtual Window* getChild(str n);
	virtual bool setChildVisible(str n, bool v);
	virtual void calcAlignCoord();
	virtual void calcOpacity();
	virtual void calcMessage() {}

	// ---- plain reads for the owners and the tests ----
	Window* getParent() const { return parent; }
	std::list<Window*> const& getChildren() const { return children; }
	bool isMouseInside() const { return mouseInside; }
	bool isTooltipShowing() const { return tooltipShowing; }
	double getTooltipTimer() const { return tooltipTimer; }
	double getHeldTime() const { return heldTime; }
	bool getNaturalSize() const { return naturalSize; }
	int getPixAlPosX() const { return pixAlX; }
	int getPixAlPosY() const { return pixAlY; }
	double getVirtAlPosX() const { return virtAlX; }
	double getVirtAlPosY() const { return virtAlY; }
	int getSpriteOriginX() const { return spriteOriginX; }
	int getSpriteOriginY() const { return spriteOriginY; }
	bool wasVisibleLastUpdate() const { return visibleLastUpdate; }
	bool wasActiveLastUpdate() const { return activeLastUpdate; }

protected:
	Window* parent = nullptr; // not owned: the window tree's parent link
	std::unique_ptr<Transition> transition;
	str name;
	int parentAbsX = 0;
	int parentAbsY = 0;
	int parentWidth = 100;
	int parentHeight = 100;
	bool useVirtPosX = false;
	bool useVirtPosY = false;
	bool useVirtDimX = false;
	bool useVirtDimY = false;
	int alignH = kAlignLeft;
	int alignV = kAlignTop;
	bool mouseMoveToTop = false;
	bool fullScreenContains = false;
	bool naturalSize = true;
	bool fillOutside = false;
	double virtX = 0.0;
	double virtY = 0.0;
	double virtWidth = 1.0;
	double virtHeight = 1.0;
	int pixX = 0;
	int pixY = 0;
	int pixWidth = 100;
	int pixHeight = 100;
	double virtAlX = 0.0;
	double virtAlY = 0.0;
	int pixAlX = 0;
	int pixAlY = 0;
	int spriteLeft;
	int spriteRight;
	int spriteTop;
	int spriteBottom;
	int spriteOriginX = 0;
	int spriteOriginY = 0;
	double parentOpacity = 1.0;
	double opacitySelf = 1.0;
	double opacity = 1.0;
	bool tooltipEnabled = false;
	bool tooltipShowing = false;
	bool tooltipTimerRunning = false;
	double tooltipTimer = 0.0;
	double tooltipVisibleAfter = 0.7;
	double tooltipX = 0.0;
	double tooltipY = 0.0;
	str tooltipText = "None";
	Font* font = nullptr; // not owned: the font registry's
	double lastMouseX = 0.0;
	double lastMouseY = 0.0;
	bool mouseInside = false;
	bool mouseDownIn = false;
	bool active = false;
	bool activeLastUpdate = false;
	bool visible = true;
	bool visibleLastUpdate = true;
	bool drawInNormalHierarchy = true;
	double heldTime = 0.0;
	bool alwaysOnTop = false;
	bool alwaysActive = false;
	std::list<Window*> children;
	std::list<Window*> moveToTopRequests;
	std::list<Window*> moveToBottomRequests;
};

} // namespace OvGUI
