#pragma once

// What every screen and dialog of the game shares: screens are found by window name, shown and
// hidden only through transitions, dialogs open over a screen and keep the mouse to themselves,
// dim what lies under them, and put actions that rebuild the session one frame behind the
// loading message.

#include "base/str.h"
#include "toolkit/core/ovevent.h"
#include "toolkit/core/window.h"

namespace OvGUI {
class Transition;
} // namespace OvGUI

namespace screens {

// The top-level screen of that window name; null when there is none (or no manager yet).
OvGUI::Window* findScreen(char const* name);
template <class T>
T* findScreen(char const* name)
{
	return dynamic_cast<T*>(findScreen(name));
}

// A new transition of the type and second type (0 for none), at the angle in degrees (90 moves
// upwards), over the time in seconds (the toolkit keeps at least 0.05 s).
OvGUI::Transition* makeTransition(int type, int type2, double angle, double seconds);

// The usual screen change: from fades out to black over 0.3 s, then to fades in from black
// over 0.3 s. from is deactivated, to activated.
void changeScreen(OvGUI::Window* from, OvGUI::Window* to);

// Opens dialog over opener: opener is deactivated, dialog moves to the top of the root's
// children, slides in upwards while fading in over 0.3 s and is activated. The caller prepares
// the dialog's texts or mode first. opener stays visible.
void openDialog(OvGUI::Window* opener, OvGUI::Window* dialog);
// Closes dialog: it fades out while sliding away upwards over 0.3 s and is deactivated, and
// returnTo (when given) is activated again.
void closeDialog(OvGUI::Window* dialog, OvGUI::Window* returnTo);

// Covers the whole logical screen with the toolkit's overlay colour at alpha times opacity
// (a dialog passes its own current opacity, so that the dimming fades with it).
void dimScreen(double opacity, double alpha = 0.75);

// Whether the event is the key-down of the toolkit key (OvGUI::Key).
bool isKeyDown(OvGUI::OvEvent const& e, int key);
// Whether the tutorial lets a screen's key carry out a general action now (a refusal is not
// counted: the key is simply ignored).
bool generalActionAllowed();

// The string-table text of the key with up to five substitutions.
str text(str key, str p1 = str(), str p2 = str(), str p3 = str(), str p4 = str(),
	str p5 = str());

// A dialog that keeps the mouse to itself: while it is always active, or visible and not in a
// transition, every point is its own, so no window below it receives mouse messages.
template <class Base>
class ModalDialog : public Base {
public:
	using Base::Base;

	bool contains(double x, double y) override
	{
		if (this->isAlwaysActive())
			return true;
		if (this->dontCheckContains())
			return false;
		if (this->isVisible())
			return true;
		return Base::contains(x, y);
	}
	bool contains(int x, int y) override
	{
		if (this->isAlwaysActive())
			return true;
		if (this->dontCheckContains())
			return false;
		if (this->isVisible())
			return true;
		return Base::contains(x, y);
	}
};

// An action that starts or ends a game session, or writes the profile files, waits one frame
// so that the player sees the loading message first: request() from the button (further
// requests are refused until it has run), draw() from the screen's draw (draws the message and
// notes that it was drawn), due() from the screen's updateSelf (true once, in the update after
// the message was drawn: the caller then carries the action out).
class DeferredAction {
public:
	// False when an action is already waiting.
	bool request();
	bool isRequested() const { return requested; }
	void draw();
	bool due();
	void cancel() { requested = drawn = false; }

private:
	bool requested = false;
	bool drawn = false;
};

} // namespace screens
