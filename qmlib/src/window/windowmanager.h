#pragma once

#include "base/classid.h"
#include "base/str.h"

#include <cstdint>
#include <deque>
#include <list>
#include <vector>

struct TEvent;
class TLuaFunction;
class TMessage;
class TModalWindow;
class TScreen;
class TWindow;
class TWindowScriptInterface;

// Set by a modal window that turned a key press into a hotkey: the next character event is
// swallowed.
extern bool gIgnoreNextChar;

// Owns the stack of modal windows (the screen at the bottom, each pushed window a child of
// the one below) and routes every event into the window tree; idle events run the top
// window's tasks, dispatch the message queue and draw the stack.
//
// Windows leave through SafeDestroyWindow, which unhooks them at once and deletes them when
// the next outermost event begins, so that handlers on the call stack keep their windows.
//
// The platform makes one and keeps it; GetInstance answers the newest one alive. Main
// thread only.
class TWindowManager {
public:
	TWindowManager();
	virtual ~TWindowManager();
	TWindowManager(TWindowManager const&) = delete;
	TWindowManager& operator=(TWindowManager const&) = delete;

	static TWindowManager* GetInstance() { return sInstance; }

	// ---- events ----
	void HandleEvent(TEvent* event);

	// ---- the modal stack ----
	void PushModal(TModalWindow* window);
	// Pops down to and including the window of that name or "%8x" id; nothing happens when
	// no window on the stack matches.
	void PopModal(str name);
	// Pops the top window (the stack must not be empty).
	void _PopModal();
	TModalWindow* GetTopModalWindow() const;
	size_t GetModalCount() const { return mModalStack.size(); }
	// Bottom first.
	std::vector<TModalWindow*> const& GetModalStack() const { return mModalStack; }

	// ---- focus and mouse listeners ----
	TWindow* GetFocus() const { return mFocus; }
	// Only records the focus window; callers tell the window.
	void SetFocus(TWindow* window) { mFocus = window; }
	void AddMouseListener(TWindow* window);
	void RemoveMouseListener(TWindow* window);
	bool IsMouseListener(TWindow* window) const;

	// ---- secret input ----
	// Whether the keys typed now go to a secret field (a password), so that nothing may
	// record them: the focus window is one (TWindow::IsSecretInput), or a field outside the
	// window tree (a toolkit text input) has said that it holds the keyboard.
	bool HasSecretInputFocus() const;
	// Such a field says so as it takes the keyboard, and takes it back as it loses the
	// keyboard or goes away. Kept per field, so that one field's leaving leaves another's
	// word standing whatever the order of the two.
	void SetSecretInputFocus(void const* field, bool focused);

	// ---- deferred destruction ----
	// The caller has orphaned the window. Refused, with a debug line, for a window that is
	// or holds a modal window on the stack, or that the script holds as a parent.
	void SafeDestroyWindow(TWindow* window);
	// Whether SafeDestroyWindow would accept the window.
	bool CanDestroyWindow(TWindow* window) const;
	// Every window's destructor reports here; the manager forgets the window.
	void OnDestroyWindow(TWindow* window);
	void ClearDestroyedWindows();
	size_t GetDestroyCount() const { return mDestroyList.size(); }

	// ---- the window script ----
	// Not owned: the task it hands over goes to the platform's task list.
	void AttachWindowScript(TWindowScriptInterface* script);
	TWindowScriptInterface* GetScript() const { return mScript; }
	bool EnableStringTable(bool enable);
	void AddWindowType(str name, TClassId classId);

	// ---- messages ----
	// Queued; dispatched at the next DispatchMessages.
	void PostWindowMessage(TMessage* message);
	// Until the queue is empty, messages posted meanwhile included.
	void DispatchMessages();
	void DispatchWindowMessage(TMessage* message);
	// The script keeps what it takes; the rest is deleted here.
	void OnScriptMessage(TMessage* message, TLuaFunction* command);
	size_t GetQueuedMessageCount() const { return mMessageQueue.size(); }

	// ---- drawing ----
	void InvalidateScreen() { mInvalid = true; }
	bool IsInvalid() const { return mInvalid; }
	// A frame is due that may show the same picture as the one on screen (a game update ran,
	// but whether anything it draws moved is not known). DrawStack first runs the frame's
	// drawing as a renderer probe and draws and presents it only when the probe differs
	// from the frame presented last; an invalidated screen is drawn in any case.
	void RequestFrame() { mFrameDue = true; }
	bool IsFrameDue() const { return mFrameDue; }
	void SetTopModalOnly(bool topOnly) { mTopModalOnly = topOnly; }
	// A movie plays while drawing is suspended.
	void SetDrawSuspended(bool suspended) { mDrawSuspended = suspended; }
	// Draws a frame when the screen is invalid (or a frame is due and differs from the one
	// shown) and the spacing has passed: 12 ms in the foreground, 200 ms in the background.
	void DrawStack();
	void DrawLayer(int32_t mode = 0);
	// Pushes the screen at the bottom and gives it the size of the current viewport.
	void SetScreen(TScreen* screen);
	TScreen* GetScreen() const { return mScreen; }

	// Event types of the window stack itself.
	static constexpr int32_t kMouseHoverEvent = 10;
	static constexpr int32_t kRedrawEvent = 15;

	static constexpr uint32_t kForegroundSpacing = 12;
	static constexpr uint32_t kBackgroundSpacing = 200;

private:
	void RouteMouse(TEvent* event);
	void DeliverMouseLeave();
	TWindow* NextListener(TWindow* next);

	static TWindowManager* sInstance; // not owned: the platform owns its manager
	// Every manager alive, oldest first (not owned): when the newest goes, the newest of the
	// others becomes the instance, whatever order they go in.
	static std::vector<TWindowManager*> sAlive;

	TScreen* mScreen = nullptr;
	// Bottom first; the top is the back.
	std::vector<TModalWindow*> mModalStack;
	std::vector<TWindow*> mDestroyList;
	bool mListenersChanged = false;
	// Newest first.
	std::list<TWindow*> mMouseListeners;
	TWindow* mFocus = nullptr;
	// The fields outside the window tree that hold the keyboard for secret input; not owned.
	std::vector<void const*> mSecretFields;
	TWindowScriptInterface* mScript = nullptr;
	// Oldest first.
	std::deque<TMessage*> mMessageQueue;
	bool mAbortDraw = false;
	uint32_t mLastDrawTime = 0;
	bool mDrawSuspended = false;
	bool mTopModalOnly = false;
	bool mInvalid = true;
	bool mFrameDue = false;
	// Nesting of HandleEvent; windows are deleted only outside every handler.
	int32_t mEventDepth = 0;
};
