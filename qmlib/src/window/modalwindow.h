#pragma once

#include "base/clock.h"
#include "base/str.h"
#include "base/task.h"
#include "window/window.h"

#include <map>
#include <memory>
#include <set>

class TTaskList;

// A window that lives on the window manager's modal stack: a dialog, a screen of the game,
// the toolkit's host window, or the screen at the bottom. Input and messages do not bubble
// past it; it has its own tasks and clock (running only while it is on top), keyboard
// shortcuts that press its buttons, a default-focus window, Enter and Escape handling, and a
// record of the children that cover it completely.
class TModalWindow : public TWindow {
	QM_CLASS(TModalWindow, TWindow)

public:
	TModalWindow();
	~TModalWindow() override;

	bool OnNewParent() override;
	void PostChildrenInit(TStyleReader& style) override;
	bool OnMessage(TMessage* message) override;
	bool OnChar(char character) override;
	bool OnKeyDown(char key, uint32_t modifiers) override;
	void OnSetFocus(TWindow* previous) override;
	// Makes key (a key string, normalised here) press the named button; an empty button name
	// removes the key's entry.
	virtual void AddHotkey(str key, str button);

	// Key strings: "shift-", "ctrl-", "alt-" in this order, then one upper-case character;
	// or "@" and one upper-case character, which matches the key with any modifiers.
	// "Ctrl-Shift-s" and "shift-control-S" give "shift-ctrl-S"; "" gives "".
	static str NormalizeKeyString(str key);

	// The list owns the task; it runs while this window is on top.
	void AdoptTask(TTask* task);
	void DestroyTasks();
	// One pass over the tasks: context 0 on idle events, 1 before each frame.
	void DoModalProcess(TTask::ETaskContext context);
	TTaskList* GetTaskList() { return mTasks.get(); }
	TClock& GetClock() { return mClock; }

	void SetDefaultFocus(TWindow* window);
	TWindow* GetDefaultFocus() const { return mDefaultFocus; }
	// Records whether the child covers this window; the window is opaque while any does.
	void SetOpaqueChild(TWindow* child, bool covers);
	bool HasOpaqueChild(TWindow* child) const { return mOpaqueChildren.count(child) != 0; }
	// Presses the button of that name inside this window.
	void PressButton(str name);
	// Normalised key string -> button name.
	std::map<str, str> const& GetHotkeys() const { return mHotkeys; }

	// The button class plugs in here: how a button found by a hotkey is pressed, and how
	// Enter (enter true) or Escape runs the showing default or cancel button of a modal
	// window (true when a button took the key). Without them hotkeys find no button and
	// Enter and Escape always send kDefaultAction.
	using TPressFunction = void (*)(TWindow* button);
	using TDefaultButtonFunction = bool (*)(TModalWindow* modal, bool enter);
	static void SetButtonHooks(TPressFunction press, TDefaultButtonFunction defaultButton);

private:
	static TPressFunction& PressHook();
	static TDefaultButtonFunction& DefaultHook();

	std::unique_ptr<TTaskList> mTasks;
	TWindow* mDefaultFocus = nullptr; // not owned: one of the tree's windows
	std::set<TWindow*> mOpaqueChildren;
	TClock mClock;
	std::map<str, str> mHotkeys;
};
