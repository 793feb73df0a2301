/*
 * Turns platform events into window calls, deletions and frames. HandleEvent is the way in: the
 * outermost call first deletes the windows waiting on the destroy list, then the event is routed
 * by its type and the message queue is drained; an idle event also runs the top window's tasks and
 * draws. Pushing and popping move the focus, tell the script and mark the screen invalid, which
 * DrawStack reads later. Handlers may push, pop or unhook windows while a walk is under way, so
 * the walks over listeners and the stack check mListenersChanged, the top window or mAbortDraw
 * after a call.
 */
#include "window/windowmanager.h"

#include "base/event.h"
#include "window/message.h"
#include "window/modalwindow.h"
#include "app/platform.h"
#include "render/renderer.h"
#include "window/screen.h"
#include "window/window.h"
#include "window/windowscriptinterface.h"
#include "window/windowspider.h"
#include "base/debug.h"
#include "base/framestats.h"

#include <algorithm>

bool gIgnoreNextChar = false;

TWindowManager* TWindowManager::sInstance = nullptr;
std::vector<TWindowManager*> TWindowManager::sAlive;

namespace {

// Sets each window's flags to its flags AND the mask, through SetFlags, so that every
// window tells its modal window again whether it covers it.
class TWindowClearFlags : public TWindowSpider {
public:
	TWindowClearFlags(uint32_t mask, bool recursive) : mMask(mask), mRecursive(recursive) {}
	bool Process(TWindow* window) override
	{
		window->SetFlags(window->GetFlags() & mMask);
		// The same visitor is handed down, so one Process call on the bottom modal window reaches
		// the whole tree.
		if (mRecursive)
			window->ForEachChild(this, false);
		return true;
	}

private:
	uint32_t mMask;
	bool mRecursive;
};

// Tells every window of a popped modal window's subtree, children before their parent.
class TModalPoppedSpider : public TWindowSpider {
public:
	bool Process(TWindow* window) override
	{
		window->ForEachChild(this, false);
		window->OnParentModalPopped();
		return true;
	}
};

// The right and bottom edges lie outside: with left 10 and right 20, x 19 is a hit and x 20 is
// not, so neighbours sharing an edge never both take a point.
bool Contains(TRect const& rect, int32_t x, int32_t y)
{
	return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

// A window counts as inside itself; a null window is inside nothing.
bool IsInside(TWindow* window, TWindow* ancestor)
{
	for (TWindow* w = window; w; w = w->GetParent())
		if (w == ancestor)
			return true;
	return false;
}

int32_t OverlayMouse()
{
	return TPlatform::GetConfig(TPlatform::kOverlayWindowMouseEvents, "").to_int();
}

// Counts the nesting of HandleEvent for the lifetime of one call.
class TDepthGuard {
public:
	explicit TDepthGuard(int32_t& depth) : mDepth(depth) { ++mDepth; }
	~TDepthGuard() { --mDepth; }
	TDepthGuard(TDepthGuard const&) = delete;
	TDepthGuard& operator=(TDepthGuard const&) = delete;

private:
	int32_t& mDepth;
};

} // namespace

namespace {

// The renderer checks a capture texture against the screen window's size through this.
bool ScreenRectOfInstance(TRect* rect)
{
	TWindowManager* manager = TWindowManager::GetInstance();
	TScreen* screen = manager ? manager->GetScreen() : nullptr;
	if (!screen)
		return false;
	*rect = screen->GetRect();
	return true;
}

} // namespace

TWindowManager::TWindowManager()
{
	sAlive.push_back(this);
	sInstance = this;
	// Both callbacks look the instance up when they are called instead of capturing this one, so
	// they stay usable after this manager is gone.
	TRenderer::SetScreenRectSource(&ScreenRectOfInstance);
	TRenderer::SetScreenInvalidator([] {
		if (TWindowManager* manager = TWindowManager::GetInstance())
			manager->InvalidateScreen();
	});
}

TWindowManager::~TWindowManager()
{
	mMouseListeners.clear();
	while (!mModalStack.empty())
		_PopModal();
	// Windows go before the messages and before this manager leaves sAlive: their destructors
	// report to OnDestroyWindow, which walks the message queue.
	ClearDestroyedWindows();
	for (TMessage* message : mMessageQueue)
		delete message;
	mMessageQueue.clear();
	sAlive.erase(std::remove(sAlive.begin(), sAlive.end(), this), sAlive.end());
	sInstance = sAlive.empty() ? nullptr : sAlive.back();
}

// ---- events ----

void TWindowManager::HandleEvent(TEvent* event)
{
	int32_t type = event->mType;
	if (type == TEvent::kUnused)
		return;
	TDepthGuard depth(mEventDepth);
	// The script hears of the request even with an empty stack; the event itself still goes on to
	// the default case below.
	if (type == TEvent::kCloseRequested && mScript)
		mScript->OnCloseRequested();
	// Only the outermost event is a safe point: a nested one may run inside a handler that
	// still holds a window waiting for deletion.
	if (mEventDepth == 1)
		ClearDestroyedWindows();
	TModalWindow* top = GetTopModalWindow();
	if (!top)
		return;

	switch (type) {
	case TEvent::kIdle: {
		TFrameStats& stats = TFrameStats::Get();
		double const start = stats.mTiming ? TFrameStats::CpuMs() : 0.0;
		top->DoModalProcess(TTask::kUpdateContext);
		if (stats.mTiming)
			stats.mUpdateMs += TFrameStats::CpuMs() - start;
		// Messages posted by the tasks are handled before the frame, so that it shows their
		// effect; the second call takes those posted while drawing.
		DispatchMessages();
		DrawStack();
		DispatchMessages();
		break;
	}
	case TEvent::kMouseDown:
	case TEvent::kMouseExtended:
	case TEvent::kMouseUp:
	case TEvent::kMouseMove:
	case kMouseHoverEvent:
		RouteMouse(event);
		DispatchMessages();
		break;
	case TEvent::kMouseLeave:
		DeliverMouseLeave();
		DispatchMessages();
		break;
	case TEvent::kKeyDown:
	case TEvent::kKeyUp:
	case TEvent::kChar:
	case TEvent::kUnicodeChar:
		(mFocus ? mFocus : top)->HandleEvent(event, false);
		DispatchMessages();
		break;
	case kRedrawEvent:
		// DrawStack still keeps its spacing: a redraw that comes too early leaves the screen
		// invalid, and a later idle event draws it.
		InvalidateScreen();
		DispatchMessages();
		DrawStack();
		DispatchMessages();
		break;
	case TEvent::kActivate:
		break;
	default:
		// Handling the messages may push or pop, so the top window is read again afterwards
		// instead of using the one found above.
		DispatchMessages();
		if (TModalWindow* now = GetTopModalWindow())
			now->HandleEvent(event, false);
		break;
	}
}

// Continues a walk after the list has changed. The saved successor is used only while still
// registered, since a removed one may be gone; otherwise the walk ends. Clearing the flag lets the
// next change be noticed.
TWindow* TWindowManager::NextListener(TWindow* next)
{
	mListenersChanged = false;
	return next && IsMouseListener(next) ? next : nullptr;
}

// While there is a mouse listener, the listeners alone get the event; the window under the pointer
// gets it only when there are none.
void TWindowManager::RouteMouse(TEvent* event)
{
	if (!mMouseListeners.empty()) {
		TModalWindow* top = GetTopModalWindow();
		mListenersChanged = false;
		TWindow* listener = mMouseListeners.front();
		while (listener) {
			// The successor is looked up before any call, because the listener may remove itself
			// and its place in the list would be lost.
			auto it = std::find(mMouseListeners.begin(), mMouseListeners.end(), listener);
			TWindow* next = (it == mMouseListeners.end() || std::next(it) == mMouseListeners.end())
			                    ? nullptr
			                    : *std::next(it);
			TRect rect;
			listener->GetWindowRect(&rect);
			if (!Contains(rect, event->mX, event->mY)) {
				// A listener that stays registered after this call still gets the event, with a
				// position outside its rectangle.
				listener->OnMouseLeave();
				if (!IsMouseListener(listener)) {
					// A different top window means that a handler pushed or popped; the remaining
					// listeners belong to the earlier state and are not called.
					if (GetTopModalWindow() != top)
						return;
					listener = NextListener(next);
					continue;
				}
			}
			// Each listener gets its own copy in its own client coordinates, so the original keeps
			// screen coordinates for the next one.
			TEvent copy = *event;
			TPoint point(event->mX, event->mY);
			listener->ScreenToClient(&point);
			copy.mX = point.x;
			copy.mY = point.y;
			listener->HandleEvent(&copy, false);
			if (GetTopModalWindow() != top)
				return;
			listener = mListenersChanged ? NextListener(next) : next;
		}
		return;
	}

	TModalWindow* top = GetTopModalWindow();
	TPoint point(event->mX, event->mY);
	top->ScreenToClient(&point);
	TWindow* target = top->ChildWindowFromPoint(point, -1);
	TEvent copy = *event;
	// Starts again from the screen position: the point above is already relative to the top
	// window.
	TPoint inTarget(event->mX, event->mY);
	target->ScreenToClient(&inTarget);
	copy.mX = inTarget.x;
	copy.mY = inTarget.y;
	if (target->HandleEvent(&copy, false))
		return;
	// With overlay windows the press-any-key of a mouse-up is posted here, once.
	if (OverlayMouse() != 0 && event->mType == TEvent::kMouseUp)
		PostWindowMessage(new TMessage(TMessage::kPressAnyKey, "mouse:up"));
}

void TWindowManager::DeliverMouseLeave()
{
	TModalWindow* top = GetTopModalWindow();
	mListenersChanged = false;
	TWindow* listener = mMouseListeners.empty() ? nullptr : mMouseListeners.front();
	while (listener) {
		auto it = std::find(mMouseListeners.begin(), mMouseListeners.end(), listener);
		TWindow* next = (it == mMouseListeners.end() || std::next(it) == mMouseListeners.end())
		                    ? nullptr
		                    : *std::next(it);
		listener->OnMouseLeave();
		if (GetTopModalWindow() != top)
			return;
		listener = mListenersChanged ? NextListener(next) : next;
	}
}

// ---- the modal stack ----

TModalWindow* TWindowManager::GetTopModalWindow() const
{
	return mModalStack.empty() ? nullptr : mModalStack.back();
}

void TWindowManager::PushModal(TModalWindow* window)
{
	if (!window)
		return;
	if (std::find(mModalStack.begin(), mModalStack.end(), window) != mModalStack.end()) {
		WriteDbgWarning("PushModal: window '%s' is already on the stack", window->GetName().c_str());
		return;
	}
	if (!mMouseListeners.empty()) {
		std::list<TWindow*> listeners;
		// Emptying the member list first lets a listener call RemoveMouseListener from
		// OnMouseLeave without disturbing this walk. All registrations are dropped; a listener
		// that wants the mouse again has to add itself.
		listeners.swap(mMouseListeners);
		mListenersChanged = true;
		for (TWindow* listener : listeners)
			listener->OnMouseLeave();
	}
	// Read only after the leave calls, which may themselves change the stack.
	TModalWindow* previous = GetTopModalWindow();
	mModalStack.push_back(window);
	if (previous) {
		previous->AdoptChild(window, false);
		// The covered window's clock stands still. PopModal starts the clock of the window it
		// uncovers; _PopModal alone does not.
		previous->GetClock().Pause();
	}
	TWindow* previousFocus = mFocus;
	mFocus = window;
	window->OnSetFocus(previousFocus);
	if (mScript)
		mScript->NewModalWindow(window);
	window->OnNewParent();
	// The width alone decides: a window of width 0 in an 800 by 600 parent becomes 800 by 600,
	// whatever its height was. Negative sizes are raised to 0, as they would wrap to huge unsigned
	// numbers.
	if (window->GetWindowWidth() == 0 && window->GetParent())
		window->SetWindowSize(uint32_t(std::max(window->GetParent()->GetWindowWidth(), 0)),
		                      uint32_t(std::max(window->GetParent()->GetWindowHeight(), 0)));
	InvalidateScreen();
}

void TWindowManager::_PopModal()
{
	TModalWindow* top = GetTopModalWindow();
	if (!top) {
		WriteDbgWarning("_PopModal: the window stack is empty");
		return;
	}
	// Taken out of its parent first, or it would be deleted with the parent and again from the
	// destroy list.
	if (TWindow* parent = top->GetParent())
		parent->OrphanChild(top);
	mModalStack.pop_back();
	// Popping is the one way out for a modal window: no further check.
	if (std::find(mDestroyList.begin(), mDestroyList.end(), top) == mDestroyList.end())
		mDestroyList.push_back(top);
	// Messages for the popped subtree stay queued without a target, so DispatchWindowMessage gives
	// them to the focus or top window.
	for (TMessage* message : mMessageQueue)
		if (message->GetTarget() && IsInside(message->GetTarget(), top))
			message->SetTarget(nullptr);
	mMouseListeners.remove(top);
	mListenersChanged = true;
	// The window lives on until a later outermost event, but its tasks must not run in the
	// meantime.
	top->DestroyTasks();
	if (TModalWindow* now = GetTopModalWindow()) {
		if (mScript)
			mScript->NewModalWindow(now);
		TWindow* previousFocus = mFocus;
		mFocus = now;
		now->OnSetFocus(previousFocus);
	} else if (mScript) {
		mScript->NewModalWindow(nullptr);
	}
	// Sent last, when the stack, the focus and the script already show the new state. The popped
	// window itself is not told, only its descendants.
	TModalPoppedSpider spider;
	top->ForEachChild(&spider, false);
	InvalidateScreen();
	// Stops a DrawLayer walk that is under way; DrawStack clears the flag again.
	mAbortDraw = true;
}

void TWindowManager::PopModal(str name)
{
	auto matches = [&name](TModalWindow* window) {
		return window->GetName() == name || window->GetIdText() == name;
	};
	// Checked beforehand, because the loop below would empty the whole stack for an unknown name.
	if (std::none_of(mModalStack.begin(), mModalStack.end(), matches))
		return;
	// With screen, menu and dialog on the stack, popping the menu removes the dialog, then the
	// menu, and starts only the screen's clock.
	while (!mModalStack.empty()) {
		TModalWindow* popped = GetTopModalWindow();
		_PopModal();
		// Still alive: deletion waits for the next event.
		if (matches(popped))
			break;
	}
	if (TModalWindow* now = GetTopModalWindow())
		now->GetClock().Start();
}

// ---- mouse listeners ----

void TWindowManager::AddMouseListener(TWindow* window)
{
	// A window already listening keeps its place; a new one goes to the front and hears events
	// first.
	if (!IsMouseListener(window))
		mMouseListeners.push_front(window);
}

void TWindowManager::RemoveMouseListener(TWindow* window)
{
	auto it = std::find(mMouseListeners.begin(), mMouseListeners.end(), window);
	if (it == mMouseListeners.end())
		return;
	mMouseListeners.erase(it);
	mListenersChanged = true;
}

bool TWindowManager::IsMouseListener(TWindow* window) const
{
	return std::find(mMouseListeners.begin(), mMouseListeners.end(), window) !=
	       mMouseListeners.end();
}

// ---- deferred destruction ----

bool TWindowManager::CanDestroyWindow(TWindow* window) const
{
	// Searched upwards from each modal window: deleting one of its ancestors would delete it too
	// while it is still on the stack.
	for (TModalWindow* modal : mModalStack)
		if (IsInside(modal, window))
			return false;
	return !(mScript && mScript->HoldsWindow(window));
}

void TWindowManager::SafeDestroyWindow(TWindow* window)
{
	if (!window)
		return;
	if (!CanDestroyWindow(window)) {
		WriteDbgWarning("SafeDestroyWindow: window '%s' is on the window stack or a script's parent "
		         "stack; not destroyed",
		         window->GetName().c_str());
		return;
	}
	if (std::find(mDestroyList.begin(), mDestroyList.end(), window) != mDestroyList.end())
		return;
	// A window still in a tree would be deleted twice: once with its parent.
	if (TWindow* parent = window->GetParent())
		parent->OrphanChild(window);
	mDestroyList.push_back(window);
	for (TMessage* message : mMessageQueue)
		if (message->GetTarget() && IsInside(message->GetTarget(), window))
			message->SetTarget(nullptr);
	mMouseListeners.remove(window);
	mListenersChanged = true;
}

bool TWindowManager::HasSecretInputFocus() const
{
	return !mSecretFields.empty() || (mFocus && mFocus->IsSecretInput());
}

void TWindowManager::SetSecretInputFocus(void const* field, bool focused)
{
	// The pointer serves as a key and is never read. Repeating a call changes nothing, so one
	// release undoes several claims by the same field.
	auto known = std::find(mSecretFields.begin(), mSecretFields.end(), field);
	if (focused && known == mSecretFields.end())
		mSecretFields.push_back(field);
	else if (!focused && known != mSecretFields.end())
		mSecretFields.erase(known);
}

void TWindowManager::OnDestroyWindow(TWindow* window)
{
	if (mFocus == window)
		mFocus = nullptr;
	RemoveMouseListener(window);
	// Climbs from the top window only as long as the parents are modal windows; the two tests also
	// make the cast below valid.
	for (TWindow* w = GetTopModalWindow(); w && w->HasFlag(TWindow::kModalFlag) &&
	                                       w->IsKindOf(TModalWindow::ClassId());
	     w = w->GetParent()) {
		auto* modal = static_cast<TModalWindow*>(w);
		if (modal->GetDefaultFocus() == window)
			modal->SetDefaultFocus(nullptr);
	}
	// Nothing keeps a pointer to a deleted window: a message posted to it after it was
	// handed over goes the default way, and a window deleted with its parent leaves the
	// lists it was put on.
	for (TMessage* message : mMessageQueue)
		if (message->GetTarget() == window)
			message->SetTarget(nullptr);
	mDestroyList.erase(std::remove(mDestroyList.begin(), mDestroyList.end(), window),
	                   mDestroyList.end());
	// Matters for a modal window deleted without _PopModal, which would otherwise leave a dangling
	// entry.
	mModalStack.erase(std::remove(mModalStack.begin(), mModalStack.end(), window),
	                  mModalStack.end());
	if (mScreen == window)
		mScreen = nullptr;
	if (mScript)
		mScript->OnDestroyWindow(window);
}

void TWindowManager::ClearDestroyedWindows()
{
	bool deleted = false;
	// Destructors may hand over further windows; they are deleted in the same call.
	while (!mDestroyList.empty()) {
		std::vector<TWindow*> batch;
		// Destructors add to and erase from mDestroyList, which would invalidate a loop running
		// over that list itself.
		batch.swap(mDestroyList);
		for (TWindow* window : batch) {
			delete window;
			deleted = true;
		}
	}
	if (deleted)
		InvalidateScreen();
}

// ---- the window script ----

void TWindowManager::AttachWindowScript(TWindowScriptInterface* script)
{
	mScript = script;
	if (!script)
		return;
	// A window pushed before the script was attached was never announced to it, so the current top
	// is handed over now.
	if (TModalWindow* top = GetTopModalWindow())
		script->PushWindow(top);
	script->OnAttached(this);
	if (TTask* task = script->GetTask()) {
		if (TPlatform* platform = TPlatform::GetInstance())
			platform->AdoptTask(task);
		else
			WriteDbgError("AttachWindowScript: no platform to run the window script");
	}
}

bool TWindowManager::EnableStringTable(bool enable)
{
	return mScript ? mScript->EnableStringTable(enable) : false;
}

void TWindowManager::AddWindowType(str name, TClassId classId)
{
	// A type added while no script is attached is dropped, not kept for a later one.
	if (mScript)
		mScript->AddWindowType(name, classId);
}

// ---- messages ----

void TWindowManager::PostWindowMessage(TMessage* message)
{
	// The queue owns the message from here on; the destructor deletes those never dispatched.
	if (message)
		mMessageQueue.push_back(message);
}

void TWindowManager::DispatchMessages()
{
	while (!mMessageQueue.empty()) {
		TMessage* message = mMessageQueue.front();
		// Removed before it is handled, so a nested DispatchMessages cannot deliver it twice. A
		// handler that posts a new message every time would keep this loop from ending.
		mMessageQueue.pop_front();
		DispatchWindowMessage(message);
	}
}

void TWindowManager::DispatchWindowMessage(TMessage* message)
{
	// Quitting comes before any target. The message is deleted here only when nobody receives it;
	// after SendWindowMessage it is not touched again.
	if (message->GetType() == TMessage::kQuitNow) {
		delete message;
		if (TPlatform* platform = TPlatform::GetInstance())
			platform->Exit(0);
		return;
	}
	if (TWindow* target = message->GetTarget()) {
		target->SendWindowMessage(message);
		return;
	}
	TWindow* receiver = mFocus ? mFocus : GetTopModalWindow();
	if (!receiver) {
		delete message;
		return;
	}
	receiver->SendWindowMessage(message);
}

void TWindowManager::OnScriptMessage(TMessage* message, TLuaFunction* command)
{
	if (mScript && mScript->OnMessage(message, command))
		return;
	delete message;
}

// ---- drawing ----

void TWindowManager::DrawStack()
{
	mAbortDraw = false;
	// The flags stay set while drawing is suspended, so the frame is made up for afterwards.
	if (mDrawSuspended || (!mInvalid && !mFrameDue))
		return;
	TPlatform* platform = TPlatform::GetInstance();
	uint32_t spacing =
	    platform && !platform->IsForeground() ? kBackgroundSpacing : kForegroundSpacing;
	// With the last draw at 0xFFFFFFFA and the timer now at 6, the difference is 12, just enough
	// in the foreground.
	uint32_t now = TPlatform::Timer();
	// Unsigned difference: pacing survives the wrap of the millisecond timer.
	if (uint32_t(now - mLastDrawTime) < spacing)
		return;
	// Set before it is known whether anything gets drawn, so that probes are paced like frames.
	mLastDrawTime = now;

	if (!mModalStack.empty()) {
		TWindowClearFlags clear(~TWindow::kReservedFlag, true);
		clear.Process(mModalStack.front());
	}
	if (!GetTopModalWindow())
		return;
	TFrameStats& stats = TFrameStats::Get();
	double const start = stats.mTiming ? TFrameStats::CpuMs() : 0.0;
	if (platform)
		platform->GetTaskList()->DoAll(TTask::kDrawContext);
	if (TModalWindow* top = GetTopModalWindow())
		top->DoModalProcess(TTask::kDrawContext);

	TRenderer* renderer = TRenderer::GetInstance();
	// Where the frame differs from the one shown, when a probe could tell.
	std::vector<TRect> changed;
	if (!mInvalid && !renderer->HasFrameExtras()) {
		// Only the game asked for a frame: what it would draw is compared with what is
		// shown, and the same picture is not drawn again.
		renderer->BeginProbe();
		DrawLayer(0);
		// An aborted probe saw only part of the picture and proves nothing; the flag is then
		// cleared so that the real drawing is not cut short.
		bool const unchanged = renderer->EndProbe() && !mAbortDraw;
		mAbortDraw = false;
		if (unchanged) {
			mFrameDue = false;
			++stats.mUnchanged;
			if (stats.mTiming)
				stats.mDrawMs += TFrameStats::CpuMs() - start;
			return;
		}
		if (GetModalCount() == 0)
			return;
		// Without known areas the list stays empty, and the whole frame is drawn below.
		if (!renderer->GetChangedAreas(&changed))
			changed.clear();
	}
	// A frame that cannot start leaves the screen invalid for a later event.
	if (!renderer->BeginDraw(false))
		return;
	// Cleared before drawing, so that an invalidation made by a window while it draws is kept for
	// the next frame.
	mInvalid = false;
	mFrameDue = false;
	// Only the parts that changed are drawn again when the back end keeps the rest: an
	// animation over a still page costs its own area, not the screen's. Each part is a pass
	// over the frame limited to it.
	bool limited = false;
	for (TRect const& area : changed) {
		if (!renderer->SetFrameLimit(&area))
			break;
		limited = true;
		DrawLayer(0);
		if (mAbortDraw)
			break;
	}
	if (limited)
		++stats.mLimited;
	else
		DrawLayer(0);
	renderer->EndDraw(true);
	++stats.mDrawn;
	if (stats.mTiming) {
		stats.mDrawMs += TFrameStats::CpuMs() - start;
		if (stats.mFirstDrawnAt == 0.0)
			stats.mFirstDrawnAt = TFrameStats::MonotonicMs();
	}
}

void TWindowManager::DrawLayer(int32_t mode)
{
	if (mAbortDraw || mModalStack.empty())
		return;
	if (mTopModalOnly) {
		GetTopModalWindow()->DoDraw(mode);
		return;
	}
	// Windows below the topmost opaque one of the screen's size are hidden and skipped: if that is
	// index 2 of four, only 2 and 3 are drawn. Without such a window the drawing starts at the
	// bottom.
	size_t start = 0;
	for (size_t i = mModalStack.size(); i-- > 0;) {
		TModalWindow* modal = mModalStack[i];
		if (mScreen && modal->HasFlag(TWindow::kOpaqueFlag) &&
		    modal->GetWindowWidth() == mScreen->GetWindowWidth() &&
		    modal->GetWindowHeight() == mScreen->GetWindowHeight()) {
			start = i;
			break;
		}
	}
	// Indices, re-reading the size: a window drawn may push or pop.
	for (size_t i = start; i < mModalStack.size(); ++i) {
		mModalStack[i]->DoDraw(mode);
		if (mAbortDraw)
			return;
	}
}

void TWindowManager::SetScreen(TScreen* screen)
{
	// Set ahead of the push, so that code called during it already finds the screen through
	// GetScreen.
	mScreen = screen;
	PushModal(screen);
	TRect viewport;
	TRenderer::GetInstance()->GetViewport(&viewport);
	screen->SetWindowSize(uint32_t(std::max(viewport.right - viewport.left, 0)),
	                      uint32_t(std::max(viewport.bottom - viewport.top, 0)));
	// Called a second time because the call inside PushModal came before the viewport size was
	// set.
	screen->OnNewParent();
}
