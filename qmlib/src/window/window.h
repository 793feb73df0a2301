#pragma once

#include "base/classid.h"
#include "app/platform.h"
#include "base/rect.h"
#include "base/str.h"

#include <cstdint>
#include <list>

struct TEvent;
class TMessage;
class TModalWindow;
class TStyleReader;
class TWindowAnim;
class TWindowSpider;

// The base of every window: a node of the one window tree whose root is the screen. A
// window owns its children (topmost first), keeps its rectangle in its parent's client
// coordinates, a name, an id and a flags word, and offers virtual handlers for drawing,
// input, focus, messages and animation.
//
// Destruction is deferred: whoever removes a window orphans it and hands it to
// TWindowManager::SafeDestroyWindow, which deletes it when the next event begins, so that no
// handler still on the call stack loses its window.
class TWindow {
	QM_CREATABLE_ROOT_CLASS(TWindow)

public:
	using TChildList = std::list<TWindow*>;
	using TChildPos = TChildList::const_iterator;
	// GetWindowWidth or GetWindowHeight, applied to the parent by FixSize.
	using TExtentGetter = int32_t (TWindow::*)() const;

	// Flag bits. SetFlags changes only the second byte; the low byte belongs to the classes.
	static constexpr uint32_t kModalFlag = 0x1;      // input and messages stop here
	static constexpr uint32_t kTakesFocusFlag = 0x2; // a press inside makes it the focus
	static constexpr uint32_t kClassFlag4 = 0x4;     // screen and image windows
	static constexpr uint32_t kClassFlag8 = 0x8;     // buttons: group begin
	static constexpr uint32_t kVisibleFlag = 0x100;
	static constexpr uint32_t kReservedFlag = 0x400; // cleared before each frame
	static constexpr uint32_t kOpaqueFlag = 0x800;

	// Encoded positions and sizes of window styles (see FixSize).
	static constexpr int32_t kCenter = 80000;
	static constexpr int32_t kMax = 160000;

	TWindow();
	virtual ~TWindow();
	TWindow(TWindow const&) = delete;
	TWindow& operator=(TWindow const&) = delete;

	// A new window of the class with that id, or null for a class that is not created by
	// type name (or a null id). Ids are looked up, never called.
	static TWindow* CreateFromId(TClassId id);
	// An id as text: "%8x" (eight characters, blank-padded lower-case hexadecimal).
	static str FormatId(uint32_t id);

	// ---- virtual operations ----
	// True: the window accepts its new parent.
	virtual bool OnNewParent();
	// Name and placement from the style.
	virtual void Init(TStyleReader& style);
	// After the children were made from the style: "fit", then placement again.
	virtual void PostChildrenInit(TStyleReader& style);
	virtual void Draw();
	// Draws over the children.
	virtual void PostDraw();
	virtual bool AdoptChild(TWindow* child, bool notify);
	virtual void OrphanChild(TWindow* child);
	virtual void OnParentModalPopped();
	virtual void SetScroll(float x, float y);
	virtual bool OnMessage(TMessage* message);
	virtual bool OnTaskAnimate();
	virtual bool OnMouseDown(TPoint const& point);
	virtual bool OnExtendedMouseEvent(TPoint const& point, TPlatform::ExtendedMouseEvents event);
	virtual bool OnMouseUp(TPoint const& point);
	virtual bool OnMouseMove(TPoint const& point);
	virtual bool OnMouseLeave();
	virtual bool CanAcceptFocus();
	virtual bool OnChar(char character);
	virtual bool OnUTF8Char(str character);
	virtual bool OnKeyDown(char key, uint32_t modifiers);
	virtual bool OnKeyUp(char key);
	virtual bool OnMouseHover(TPoint const& point);
	virtual void OnSetFocus(TWindow* previous);
	virtual void OnKillFocus(TWindow* next);
	// Whether what is typed into this window is secret (a password): while it has the focus
	// nothing may record the keys (TWindowManager::HasSecretInputFocus).
	virtual bool IsSecretInput() const;
	virtual bool Init();

	// ---- tree ----
	// Orphans every child and hands it to the window manager for deferred deletion.
	void DestroyAllChildren();
	// Front to back (back to front with backwards) until Process answers false. The visitor
	// may orphan the window it is given.
	void ForEachChild(TWindowSpider* spider, bool backwards = false);
	// Preorder search: this window, then the children front to back; depth -1 is unlimited.
	TWindow* GetChildWindow(str name, int32_t depth = -1);
	// The nearest ancestor that carries the modal flag, when it is a TModalWindow.
	TModalWindow* FindParentModal() const;
	// The window itself when it is a modal window, else its nearest modal ancestor.
	TModalWindow* GetOwningModal();
	TWindow* GetParent() const { return mParent; }
	TChildList const& GetChildren() const { return mChildren; }
	// Visible, and so is every ancestor up to and including the nearest modal one.
	bool IsShowing() const;

	// ---- identity and flags ----
	str GetName() const { return mName; }
	void SetName(str name) { mName = name; }
	uint32_t GetId() const { return mId; }
	str GetIdText() const { return FormatId(mId); }
	uint32_t GetFlags() const { return mFlags; }
	bool HasFlag(uint32_t flag) const { return (mFlags & flag) != 0; }
	// The second byte of flags replaces the window's; the low byte stays, the rest clears.
	void SetFlags(uint32_t flags);

	// ---- geometry ----
	TRect const& GetRect() const { return mRect; }
	void GetWindowRect(TRect* rect) const;
	void GetClientRect(TRect* rect) const;
	int32_t GetWindowWidth() const { return mRect.right - mRect.left; }
	int32_t GetWindowHeight() const { return mRect.bottom - mRect.top; }
	void SetWindowPos(int32_t x, int32_t y);
	void SetWindowSize(uint32_t width, uint32_t height);
	// Grows (never shrinks) to hold every direct child.
	void FitToChildren();
	void ClientToParent(TPoint* point) const;
	void ScreenToClient(TPoint* point) const;

	// ---- hit testing ----
	// The first hit-visible child from position from towards the back whose rectangle holds
	// the point (in this window's client coordinates); this window when there is none.
	TWindow* NextChildWindowFromPoint(TPoint const& point, TChildPos from) const;
	// The deepest hit-visible window under the point, or this window; null at depth 0.
	TWindow* ChildWindowFromPoint(TPoint const& point, int32_t depth);

	// ---- drawing, events, messages ----
	// Draws the window and its subtree, except modal children; false when not visible.
	bool DoDraw(int32_t mode = 0);
	// The window-level dispatch of one event, with focus on press and bubbling to the
	// window beneath, then the parent.
	bool HandleEvent(TEvent const* event, bool focusDone);
	// Offers the message to this window and its ancestors up to the first modal window,
	// then to that window's default focus, then to the window script.
	void SendWindowMessage(TMessage* message);

	// ---- animation ----
	// Created on first use in the owning modal window's task list; null without one.
	TWindowAnim* GetWindowAnim();
	void StartWindowAnimation(int32_t delay, bool repeat, bool fromNow, bool catchUp);
	void StopWindowAnimation();

	// ---- placement from a style ----
	void SizeAndPositionFromStyle(TStyleReader& style);
	// Resolves one axis of an encoded position and size against the parent's extent:
	//   position 0..40000 pixels from the near edge; 40001..106666 centred, offset
	//   p - kCenter; above 106666 from the far edge (kMax - d is d before it); below 0 from
	//   the far edge unless alignment was given.
	//   size 0..80000 pixels; above 80000 relative to the parent (kMax is its full extent);
	//   below 0 the window ends at the position.
	void FixSize(int32_t* position, int32_t* size, TExtentGetter extent, bool centre, bool far,
	             bool alignGiven) const;

protected:
	friend class TWindowAnim;

	static void InvalidateScreen();
	// Tells the nearest modal ancestor whether this window covers it completely.
	void NotifyOpaque(bool covers);
	bool IsHitVisible() const;

	TWindow* mParent = nullptr; // not owned: the window tree's parent link
	TChildList mChildren;
	TRect mRect;
	str mName;
	uint32_t mFlags = kVisibleFlag;
	uint32_t mId;
	TWindowAnim* mAnim = nullptr; // not owned: the modal window's task list runs and owns it
};
