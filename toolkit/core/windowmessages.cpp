// Mouse, key, activity and visibility messages of OvGUI::Window, and its tooltip timer.
#include "toolkit/core/manager.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/core/timer.h"
#include "toolkit/widgets/tooltip.h"
#include "toolkit/core/window.h"

#include <vector>

namespace OvGUI {

namespace {

// Handlers must not change the children of the window that dispatches to them; the walks go
// over a copy all the same, so that a handler that does so cannot invalidate the walk.
std::vector<Window*> topToBottom(std::list<Window*> const& children)
{
	return std::vector<Window*>(children.begin(), children.end());
}

} // namespace

// ---- mouse ----

void Window::messageMouseMove(int x, int y, int button, bool moved)
{
	int lx = pixParToCurX(x);
	int ly = pixParToCurY(y);
	// Stored through curPixToVirtX, in the form that updateTooltip copies and drawTooltip turns
	// back into pixels; all three must keep to the same units.
	lastMouseX = curPixToVirtX(lx);
	lastMouseY = curPixToVirtY(ly);
	std::vector<Window*> list = topToBottom(children);
	Window* found = nullptr;
	for (Window* c : list) {
		if (c->contains(lx, ly)) {
			found = c;
			break;
		}
	}
	if (found) {
		// Read before the move is passed on, so that nothing the child does in its move handler
		// can hide the need for an enter message.
		bool wasInside = found->isMouseInside();
		found->messageMouseMove(lx, ly, button, moved);
		if (!wasInside)
			found->messageMouseEnter(lx, ly, button);
	}
	for (Window* c : list)
		if (c != found && c->isMouseInside())
			c->messageMouseExit(lx, ly, button);
}

// Children that hold the press get the drag wherever the pointer is, while enter and exit go by
// the topmost child under it. Dragging from A onto B sends the drag to A, then enter to B, then
// exit to A.
void Window::messageMouseDrag(int x, int y, int button, bool moved)
{
	int lx = pixParToCurX(x);
	int ly = pixParToCurY(y);
	lastMouseX = curPixToVirtX(lx);
	lastMouseY = curPixToVirtY(ly);
	std::vector<Window*> list = topToBottom(children);
	for (Window* c : list)
		if (c->isMouseDownIn())
			c->messageMouseDrag(lx, ly, button, moved);
	Window* found = nullptr;
	for (Window* c : list) {
		if (c->contains(lx, ly)) {
			found = c;
			break;
		}
	}
	if (found && !found->isMouseInside())
		found->messageMouseEnter(lx, ly, button);
	for (Window* c : list)
		if (c != found && c->isMouseInside())
			c->messageMouseExit(lx, ly, button);
}

void Window::messageMouseEnter(int /*x*/, int /*y*/, int button)
{
	mouseInside = true;
	if (button == 0)
		startTooltipTimer();
}

void Window::messageMouseExit(int x, int y, int button)
{
	mouseInside = false;
	resetTooltipTimer();
	int lx = pixParToCurX(x);
	int ly = pixParToCurY(y);
	for (Window* c : topToBottom(children))
		if (c->isMouseInside())
			c->messageMouseExit(lx, ly, button);
}

void Window::messageMousePressed(int x, int y, int button)
{
	mouseDownIn = true;
	heldTime = 0.0;
	resetTooltipTimer();
	int lx = pixParToCurX(x);
	int ly = pixParToCurY(y);
	Window* pressed = nullptr;
	// The child that is hit handles the press before it is made active, so its handler can still
	// see the old state. A press that hits no child calls setActive(false) on every one.
	for (Window* c : topToBottom(children)) {
		if (!pressed && c->contains(lx, ly)) {
			pressed = c;
			c->messageMousePressed(lx, ly, button);
			c->setActive(true);
		} else {
			c->setActive(false);
		}
	}
	// After the walk, so that the list is not reordered under it.
	if (pressed && pressed->mouseMoveToTop)
		moveChildToTop(pressed);
}

void Window::messageMouseReleased(int x, int y, int button)
{
	mouseDownIn = false;
	heldTime = 0.0;
	releaseIterate(pixParToCurX(x), pixParToCurY(y), button);
}

void Window::messageMouseReleasedOut(int x, int y, int button)
{
	mouseDownIn = false;
	heldTime = 0.0;
	releaseIterate(pixParToCurX(x), pixParToCurY(y), button);
}

// Walks from the top; the first child under the point takes the release and sets handled. If
// unpressed A covers pressed B there, A gets the drop and B, finding handled set, gets
// messageMouseReleasedOut. With B on top, B gets messageMouseReleased and A gets nothing.
void Window::releaseIterate(int lx, int ly, int button)
{
	bool handled = false;
	for (Window* c : topToBottom(children)) {
		if (c->contains(lx, ly)) {
			if (!c->isMouseDownIn() && !handled) {
				c->messageMouseDrop(lx, ly, button);
				handled = true;
			} else if (c->isMouseDownIn()) {
				if (handled)
					c->messageMouseReleasedOut(lx, ly, button);
				else
					c->messageMouseReleased(lx, ly, button);
				handled = true;
			}
		}
		// Reaches pressed children that the point is outside of. One served just above has had
		// mouseDownIn cleared by its release message; an override that leaves the flag set would
		// be told twice.
		if (c->isMouseDownIn())
			c->messageMouseReleasedOut(lx, ly, button);
	}
}

void Window::messageMouseDrop(int x, int y, int button)
{
	startTooltipTimer();
	int lx = pixParToCurX(x);
	int ly = pixParToCurY(y);
	for (Window* c : topToBottom(children)) {
		if (c->contains(lx, ly)) {
			c->messageMouseDrop(lx, ly, button);
			break;
		}
	}
}

// ---- keys ----

void Window::messageCallback(OvEvent& e)
{
	// The activity tested is the one recorded by the last update, so a child newly activated by a
	// press does not get events at once.
	for (Window* c : topToBottom(children))
		if (c->wasActiveLastUpdate() && c->isVisible() && !c->getTransition())
			c->messageCallback(e);
}

// ---- activity and visibility ----

void Window::setActive(bool a)
{
	if (!active && a)
		messageActivate();
	if (active && !a) {
		// An always-active window gets no deactivate message and stays active, yet its children
		// are still told to deactivate.
		if (!alwaysActive)
			messageDeactivate();
		std::vector<Window*> bottomToTop(children.rbegin(), children.rend());
		for (Window* c : bottomToTop)
			c->setActive(false);
	}
	if (alwaysActive && !a)
		return;
	active = a;
}

void Window::setAlwaysActive(bool a)
{
	alwaysActive = a;
	// alwaysActive has to be set first: were it still true, setActive(false) would return before
	// clearing active.
	setActive(a);
}

void Window::setVisible(bool v)
{
	if (v && !visible)
		messageBecomeVisible();
	else if (!v && visible)
		messageBecomeInvisible();
	visible = v;
}

// ---- tooltip ----

void Window::setTooltip(bool enabled, str text)
{
	tooltipEnabled = enabled;
	tooltipText = text;
}

void Window::setTooltipVisibleAfter(double seconds)
{
	tooltipVisibleAfter = seconds;
}

void Window::startTooltipTimer()
{
	tooltipTimerRunning = true;
}

void Window::resetTooltipTimer()
{
	// tooltipShowing is left as it is; the next updateTooltip finds the timer stopped and clears
	// it.
	tooltipTimerRunning = false;
	tooltipTimer = 0.0;
}

void Window::updateTooltip()
{
	if (tooltipEnabled && tooltipTimerRunning) {
		tooltipTimer += Timer::instance()->getDeltaT();
		// The wait must be exceeded: at 0.7 with steps of 0.25, the third update (0.75) shows the
		// tooltip. The position is copied only on that first showing, so the tooltip stays put if
		// the pointer moves on.
		if (tooltipTimer > tooltipVisibleAfter) {
			if (!tooltipShowing) {
				tooltipShowing = true;
				tooltipX = lastMouseX;
				tooltipY = lastMouseY;
			}
			return;
		}
	}
	tooltipShowing = false;
}

void Window::drawTooltip()
{
	if (!tooltipShowing)
		return;
	Manager* manager = Manager::getInstanceIfAny();
	if (!manager || !manager->getTooltip())
		return;
	int x = relToAbsX(pixCurToParX(curVirtToPixX(tooltipX)));
	int y = relToAbsY(pixCurToParY(curVirtToPixY(tooltipY)));
	manager->getTooltip()->setShow(x, y, tooltipText);
}

} // namespace OvGUI
