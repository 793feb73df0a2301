#pragma once

#include "base/str.h"

// The demo dialogs of the framework's widget windows, described in Lua under
// "assets/dialogs/": "buttons" (push, toggle and radio buttons, hotkeys, a click mask),
// "sliders", "edits" (UTF-8, password and filtered text edits), "images" (a rotated and an
// autoscaled image), "text" (markup with a link that presses a button) and "xsell" (the
// cross-sell window with three entries).

// The names above, in that order, ending with a null pointer.
extern char const* const kDemoDialogNames[];

// What RunDemoDialog returns when the program was asked to quit while the dialog was open:
// the quit event is reported only once, so the caller must end the program itself.
extern char const kQuitResult[];

// Opens the named dialog modally on top of the window stack (the window script's DoModal)
// and runs the program's events until it closes. Returns what it closed with: the name of
// the closing button ("ok" for OK or Enter, "close" for the cross or Escape), or kQuitResult
// after a quit. Returns "" for an unknown name, when the window script is missing or busy
// with another wait, or when the program was asked to close meanwhile; the close request is
// handed on (the next GetEvent reports it again to the program's own loop).
// The dialog's end is the modal-closed message that its window posts when it goes: the modal
// window below it (the toolkit's host window in the game) must let that message reach the
// window script, or the script waits for ever and so does this call.
str RunDemoDialog(char const* name);
