#pragma once

#include "base/classid.h"
#include "base/str.h"

class TLuaFunction;
class TMessage;
class TModalWindow;
class TTask;
class TWindow;
class TWindowManager;

// What the window manager asks of the window script attached to it: the Lua side that
// creates windows for dialogs and whose coroutines wait for window messages. The window
// script implements it; TNullWindowScript is the one that takes nothing.
class TWindowScriptInterface {
public:
	virtual ~TWindowScriptInterface() = default;

	// Offers a message, with an optional command, to the script. True: the script has taken
	// the message and owns it. False: the caller deletes it.
	virtual bool OnMessage(TMessage* message, TLuaFunction* command) = 0;
	// The program was asked to close (the platform's event source calls this as it takes
	// the request, before anyone sees the event): a playing movie stops.
	virtual void CloseRequested() = 0;
	// The window stack got the close request: a script waiting for a message resumes.
	virtual void OnCloseRequested() = 0;
	// The modal window now on top (null when the stack became empty); the script's windows
	// are made inside it.
	virtual void NewModalWindow(TModalWindow* window) = 0;
	// Makes the window the parent of the windows the script creates next.
	virtual void PushWindow(TWindow* window) = 0;
	// Offers a class to scripts by type name.
	virtual void AddWindowType(str name, TClassId classId) = 0;
	virtual bool EnableStringTable(bool enable) = 0;
	// Called once when the manager attaches the script; the script binds the manager's
	// script-callable operations (the "SetTopModalOnly" global) here.
	virtual void OnAttached(TWindowManager* manager) = 0;
	// True while the script holds the window as a parent of the windows it makes; such a
	// window is not destroyed.
	virtual bool HoldsWindow(TWindow* window) const = 0;
	// The window is being destroyed: the script forgets every reference to it.
	virtual void OnDestroyWindow(TWindow* window) = 0;
	// The task that runs the script, handed to the platform's task list on attachment (which
	// then owns it); null when the script needs no running.
	virtual TTask* GetTask() = 0;
};
