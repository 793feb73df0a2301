/*
 * Moves a button between up, down, over and disabled as mouse messages arrive. Press, drag and
 * release ask allowed before they call the listener, and each message then goes on to Window, even
 * for a disabled button. The static cell helpers get their map through selectCell, so a missing
 * cell measures 0 and draws nothing.
 */
#include "toolkit/widgets/button.h"

#include "toolkit/pictures/font.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/core/gamehooks.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/core/listener.h"
#include "toolkit/core/manager.h"
#include "toolkit/pictures/mousecursor.h"
#include "toolkit/core/timer.h"

namespace OvGUI {

Button::~Button() = default;

bool Button::allowed(bool countRefusal)
{
	// The listener test comes first, so callers may use listener without a null check once this
	// returns true. Only a release passes true for countRefusal; presses and the many drag
	// messages of one click pass false.
	return listener && gameHooks().allowButtonUse(this, countRefusal);
}

void Button::requestHandCursor()
{
	Manager* manager = Manager::getInstanceIfAny();
	if (manager && manager->getMouseCursor())
		manager->getMouseCursor()->setCursorType(1);
}

// ---- cells ----

ImageMapCellPair* Button::findCell(str name)
{
	return ImageMaps::instance()->getCell(name);
}

ImageMap* Button::selectCell(ImageMapCellPair* cell)
{
	if (!cell || !cell->getImageMap())
		return nullptr;
	// Size and blit calls work on the map's current cell, so the cell must be chosen before
	// either.
	cell->setCell();
	ImageMap* map = cell->getImageMap();
	map->setBlitColour(1.0f, 1.0f, 1.0f, 1.0f);
	return map;
}

int Button::cellWidth(ImageMapCellPair* cell)
{
	ImageMap* map = selectCell(cell);
	return map ? map->getCellWidth() : 0;
}

int Button::cellHeight(ImageMapCellPair* cell)
{
	ImageMap* map = selectCell(cell);
	return map ? map->getCellHeight() : 0;
}

void Button::blitCell(ImageMapCellPair* cell, int x, int y, float alpha)
{
	if (ImageMap* map = selectCell(cell))
		map->blitAlphaRectFx(x, y, 0.0f, 1.0f, alpha);
}

// ---- text ----

void Button::drawText(Font* font, str text, int x, int y, float r, float g, float b, float a)
{
	if (!font)
		return;
	font->setColour(r, g, b, a);
	font->drawStringFromLeft(text, x, y);
}

Font* Button::textFont()
{
	if (Font* f = getFont())
		return f;
	return Fonts::instance()->getFont(0);
}

// ---- state ----

void Button::setState(int s)
{
	if (s == state)
		return;
	// Stored before the call, so that buttonStateChanged already reads the new state.
	state = s;
	buttonStateChanged();
}

void Button::disable()
{
	setState(kStateDisabled);
}

void Button::enable()
{
	setState(kStateUp);
}

void Button::setDisabled(bool d)
{
	if (d)
		setState(kStateDisabled);
	else if (state == kStateDisabled)
		setState(kStateUp);
}

// ---- frame ----

void Button::updateSelf()
{
	Window::updateSelf();
	// The timer also runs during the initial delay, so the first repeat comes as soon as
	// kRepeatDelay has passed. After that, at 60 frames a second, four frames give 0.067 and the
	// fifth passes 0.07.
	if (isEnabled() && isMouseDownIn())
		repeatTimer += Timer::instance()->getDeltaT();
}

// ---- messages ----

void Button::messageMouseMove(int x, int y, int button, bool moved)
{
	if (isEnabled())
		requestHandCursor();
	Window::messageMouseMove(x, y, button, moved);
}

void Button::messageMouseDrag(int x, int y, int button, bool moved)
{
	if (isEnabled()) {
		if (dragButton || contains(x, y))
			requestHandCursor();
		if (allowed(false))
			listener->buttonDragged(x, y, this);
		if (heldTime > kRepeatDelay && repeatTimer > kRepeatInterval && contains(x, y)) {
			// Reset before asking, so a refused repeat also waits a full interval.
			repeatTimer = 0.0;
			if (allowed(false))
				listener->buttonRepeat(this);
		}
	}
	Window::messageMouseDrag(x, y, button, moved);
}

void Button::messageMouseEnter(int x, int y, int button)
{
	if (isEnabled()) {
		// A pointer that comes in with a button held from elsewhere leaves the state alone.
		if (isMouseDownIn())
			setState(kStateDown);
		else if (button == 0)
			setState(kStateOver);
	}
	Window::messageMouseEnter(x, y, button);
}

void Button::messageMouseExit(int x, int y, int button)
{
	if (isEnabled()) {
		// A held plain button shows over while the pointer is outside and goes down again on
		// return; a drag button stays down.
		if (!isMouseDownIn())
			setState(kStateUp);
		else if (!dragButton)
			setState(kStateOver);
	}
	Window::messageMouseExit(x, y, button);
}

void Button::messageMousePressed(int x, int y, int button)
{
	if (isEnabled()) {
		if (allowed(false))
			listener->buttonPressed(this);
		// A listener that disabled the button meanwhile keeps it disabled, as on release.
		if (isEnabled())
			setState(kStateDown);
	}
	Window::messageMousePressed(x, y, button);
}

void Button::messageMouseReleased(int x, int y, int button)
{
	if (isEnabled()) {
		if (allowed(true)) {
			// The game hook hears of the use before the listener can act on it.
			gameHooks().buttonUsed(this);
			listener->buttonReleased(this);
		}
		if (isEnabled())
			setState(kStateOver);
	}
	Window::messageMouseReleased(x, y, button);
}

void Button::messageMouseReleasedOut(int x, int y, int button)
{
	// The listener is not called: moving off the button before letting go cancels the click.
	if (isEnabled())
		setState(kStateUp);
	Window::messageMouseReleasedOut(x, y, button);
}

void Button::messageMouseDrop(int x, int y, int button)
{
	if (isEnabled())
		setState(kStateOver);
	Window::messageMouseDrop(x, y, button);
}

} // namespace OvGUI
