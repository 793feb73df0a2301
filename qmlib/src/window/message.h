#pragma once

#include "base/classid.h"
#include "base/str.h"

#include <cstdint>

class TWindow;

// A window message: a type code, a name and an optional target window. Windows and scripts
// post them to the window manager's queue (or send them to a window at once); a message goes
// to its target, else the focus window, else the top modal window, and bubbles up the window
// tree to the first modal window, then to that window's default focus and to the window
// script.
//
// Ownership: a posted or sent message belongs to the dispatch. It is deleted when a window
// handles it or nobody takes it; the window script keeps the messages it takes. Handlers
// never delete the message they are given.
class TMessage {
	QM_ROOT_CLASS(TMessage)

public:
	enum EType : int32_t {
		kGeneric = 0,
		kCloseWindow = 1,      // named with the "%8x" id of the modal window to close
		kDefaultAction = 2,    // Enter or Escape that no default or cancel button took
		kButtonPress = 3,      // named with the button
		kPressAnyKey = 4,      // "mouse:up" or "raw:" and the key of an unhandled input
		kQuitNow = 5,          // ends the program
		kModalClosed = 6,      // named with the "%8x" id of the modal window destroyed
		kTextEditChanged = 7,
		kCommandOnly = 8,
		kSliderValChanged = 9,
		kSliderMouseUp = 10,
		kSliderPageUp = 11,
		kSliderPageDown = 12,
		kUserMessageBase = 1000, // the first code of the game's own types
	};

	TMessage(int32_t type, str name, TWindow* target = nullptr);
	virtual ~TMessage();
	TMessage(TMessage const&) = delete;
	TMessage& operator=(TMessage const&) = delete;

	int32_t GetType() const { return mType; }
	str GetName() const { return mName; }
	TWindow* GetTarget() const { return mTarget; }
	// The window manager clears the target of a queued message whose window is destroyed.
	void SetTarget(TWindow* target) { mTarget = target; }

protected:
	int32_t mType;
	str mName;
	TWindow* mTarget; // not owned
};
