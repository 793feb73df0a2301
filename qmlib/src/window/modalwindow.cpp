/*
 * Handles a modal window's keys, focus, tasks and closing. Key presses are matched against the
 * hotkey table, while Enter and Escape characters go to the default-button hook and, if it
 * declines, out as a message. Both button paths rely on functions installed through SetButtonHooks
 * and shared by all modal windows. A close message pops the modal stack, and the destructor posts
 * the news of the closure.
 */
#include "window/modalwindow.h"

#include "base/event.h"
#include "window/message.h"
#include "base/task.h"
#include "window/windowmanager.h"
#include "base/debug.h"

#include <cctype>

TModalWindow::TModalWindow() : mTasks(std::make_unique<TTaskList>())
{
	mFlags |= kModalFlag | kTakesFocusFlag;
}

TModalWindow::~TModalWindow()
{
	if (TWindowManager* manager = TWindowManager::GetInstance())
		manager->PostWindowMessage(new TMessage(TMessage::kModalClosed, GetIdText()));
	// Ends the tasks while the other members still exist; mTasks is declared before them and would
	// otherwise be destroyed after them.
	mTasks.reset();
}

TModalWindow::TPressFunction& TModalWindow::PressHook()
{
	static TPressFunction sPress = nullptr;
	return sPress;
}

TModalWindow::TDefaultButtonFunction& TModalWindow::DefaultHook()
{
	static TDefaultButtonFunction sDefault = nullptr;
	return sDefault;
}

void TModalWindow::SetButtonHooks(TPressFunction press, TDefaultButtonFunction defaultButton)
{
	PressHook() = press;
	DefaultHook() = defaultButton;
}

bool TModalWindow::OnNewParent()
{
	mClock.Start();
	return true;
}

void TModalWindow::PostChildrenInit(TStyleReader& style)
{
	// A modal window always grows to hold its children.
	FitToChildren();
	TWindow::PostChildrenInit(style);
}

bool TModalWindow::OnMessage(TMessage* message)
{
	if (message->GetType() != TMessage::kCloseWindow)
		return false;
	// A close request without a name pops nothing, yet still counts as handled.
	if (message->GetName().length() != 0)
		if (TWindowManager* manager = TWindowManager::GetInstance())
			manager->PopModal(message->GetName());
	return true;
}

void TModalWindow::AdoptTask(TTask* task)
{
	mTasks->AdoptTask(task);
}

void TModalWindow::DestroyTasks()
{
	mTasks->DestroyAll();
}

void TModalWindow::DoModalProcess(TTask::ETaskContext context)
{
	mTasks->DoAll(context);
}

void TModalWindow::SetDefaultFocus(TWindow* window)
{
	mDefaultFocus = window;
	TWindowManager* manager = TWindowManager::GetInstance();
	// Focus moves at once only if this window holds it itself; otherwise the new default waits for
	// the next OnSetFocus.
	if (!manager || manager->GetFocus() != this)
		return;
	TWindow* previous = manager->GetFocus();
	manager->SetFocus(window);
	if (window)
		window->OnSetFocus(previous);
}

void TModalWindow::OnSetFocus(TWindow* /*previous*/)
{
	TWindowManager* manager = TWindowManager::GetInstance();
	if (!mDefaultFocus || !manager)
		return;
	TWindow* current = manager->GetFocus();
	// The manager is updated before the callback, so a default focus that is itself modal can read
	// the current focus and pass it on in turn.
	manager->SetFocus(mDefaultFocus);
	mDefaultFocus->OnSetFocus(current);
}

void TModalWindow::SetOpaqueChild(TWindow* child, bool covers)
{
	// A set rather than a counter, so a repeated report changes nothing; with two covering
	// children the flag stays until both are erased.
	if (covers)
		mOpaqueChildren.insert(child);
	else
		mOpaqueChildren.erase(child);
	uint32_t flags = mOpaqueChildren.empty() ? (mFlags & ~kOpaqueFlag) : (mFlags | kOpaqueFlag);
	// Through SetFlags, so that the modal window below hears about the change in turn.
	SetFlags(flags);
}

str TModalWindow::NormalizeKeyString(str key)
{
	str lower = key;
	lower.downcase();
	if (lower.length() == 0)
		return str();
	str result;
	// A lone "@" is the key itself, hence the length test; "@s" gives "@S".
	if (lower.length() > 1 && lower[0] == '@') {
		result = "@";
	} else {
		if (lower.find(str("shift-")) != str::kNotFound)
			result += str("shift-");
		if (lower.find(str("ctrl-")) != str::kNotFound ||
		    lower.find(str("control-")) != str::kNotFound)
			result += str("ctrl-");
		if (lower.find(str("alt-")) != str::kNotFound)
			result += str("alt-");
	}
	// The key is the last character, whatever precedes it. The cast keeps toupper defined for
	// negative char values.
	result += char(std::toupper(static_cast<unsigned char>(lower[lower.length() - 1])));
	return result;
}

void TModalWindow::AddHotkey(str key, str button)
{
	str normal = NormalizeKeyString(key);
	// An empty key string names no key.
	if (normal.length() == 0)
		return;
	if (button.length() != 0)
		mHotkeys[normal] = button;
	else
		mHotkeys.erase(normal);
}

void TModalWindow::PressButton(str name)
{
	// Windows that can be pressed register their class under "TButton".
	TWindow* window = GetChildWindow(name, -1);
	TClassId button = FindClass("TButton");
	if (window && button && window->IsKindOf(button) && PressHook())
		PressHook()(window);
	else
		WriteDbgError("ERROR: Hot key button not found. Button:'%s'", name.c_str());
}

bool TModalWindow::OnKeyDown(char key, uint32_t modifiers)
{
	str typed;
	if (modifiers & TEvent::kShiftModifier)
		typed += str("shift-");
	if (modifiers & TEvent::kControlModifier)
		typed += str("ctrl-");
	if (modifiers & TEvent::kOptionModifier)
		typed += str("alt-");
	typed += key;
	auto it = mHotkeys.find(NormalizeKeyString(typed));
	// An exact combination wins over an "@" entry for the same key.
	if (it == mHotkeys.end())
		it = mHotkeys.find(str("@") + key);
	if (it == mHotkeys.end())
		return false;
	// Copied because pressing can run code that changes mHotkeys and would invalidate the
	// iterator.
	str button = it->second;
	PressButton(button);
	// The character event of the same key press is swallowed.
	gIgnoreNextChar = true;
	return true;
}

bool TModalWindow::OnChar(char character)
{
	if (character != TEvent::kEnter && character != TEvent::kEscape)
		return false;
	// The hook gets the key first; without one, or when it declines, the focus window, else this
	// one, is sent kDefaultAction. The key counts as handled either way.
	if (DefaultHook() && DefaultHook()(this, character == TEvent::kEnter))
		return true;
	TWindowManager* manager = TWindowManager::GetInstance();
	TWindow* receiver = manager && manager->GetFocus() ? manager->GetFocus() : this;
	receiver->SendWindowMessage(new TMessage(TMessage::kDefaultAction, str()));
	return true;
}
