/*
 * Implements the tree node that other windows build on: placement, hit testing, drawing, event and
 * message routing, and the link to an animation task. A style is applied by Init and again by
 * PostChildrenInit, both through SizeAndPositionFromStyle and FixSize. Rectangles are relative to
 * the parent, so offsets are added or removed as a point moves through the tree. The one child
 * list is drawn from back to front but hit-tested from front to back. Events and messages climb
 * until something handles them or a modal window stops them.
 */
#include "window/window.h"

#include "base/event.h"
#include "base/saturate.h"
#include "window/message.h"
#include "window/modalwindow.h"
#include "render/renderer.h"
#include "window/screen.h"
#include "window/stylereader.h"
#include "window/windowanim.h"
#include "window/windowmanager.h"
#include "window/windowspider.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Every window constructed takes the next id.
uint32_t sWindowId = 0;

// Last position and first size value that are read as plain pixels.
constexpr int64_t kNearMax = 40000;
constexpr int64_t kCentredMax = 106666;
constexpr int64_t kPixelSizeMax = 80000;

// Callers add in 64 bits and clamp here, because overflow of a signed 32-bit sum is undefined:
// 2147483600 + 100 becomes 2147483647.
int32_t Saturate(int64_t value)
{
	return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
	                                   std::numeric_limits<int32_t>::max()));
}

// A window that is flagged modal and really is a modal window.
TModalWindow* AsModal(TWindow* window)
{
	if (window && window->HasFlag(TWindow::kModalFlag) &&
	    window->IsKindOf(TModalWindow::ClassId()))
		return static_cast<TModalWindow*>(window);
	return nullptr;
}

bool IsMouseType(int32_t type)
{
	return type == TEvent::kMouseDown || type == TEvent::kMouseExtended ||
	       type == TEvent::kMouseUp || type == TEvent::kMouseMove || type == TWindowManager::kMouseHoverEvent;
}

// Orphans each child it is given and hands it to the window manager for deletion.
class ChildrenDelete : public TWindowSpider {
public:
	ChildrenDelete(TWindow* parent, TWindowManager* manager) : mParent(parent), mManager(manager)
	{
	}
	bool Process(TWindow* child) override
	{
		// A modal window still on the stack leaves only by being popped.
		if (mManager && !mManager->CanDestroyWindow(child))
			return true;
		mParent->OrphanChild(child);
		if (mManager)
			mManager->SafeDestroyWindow(child);
		else
			delete child;
		return true;
	}

private:
	TWindow* mParent;
	TWindowManager* mManager;
};

// Raises a width and height to each child's right and bottom edge.
class GetLargest : public TWindowSpider {
public:
	GetLargest(int32_t width, int32_t height) : mWidth(width), mHeight(height) {}
	bool Process(TWindow* child) override
	{
		mWidth = std::max(mWidth, child->GetRect().right);
		mHeight = std::max(mHeight, child->GetRect().bottom);
		return true;
	}

	int32_t mWidth;
	int32_t mHeight;
};

} // namespace

TWindow::TWindow() : mId(sWindowId++)
{
}

// Does not take the window out of its parent's list, so whoever deletes a window must orphan it
// first, unless the parent itself is being destroyed and deletes its children.
TWindow::~TWindow()
{
	// The task may outlive the window; with its back pointer cleared, Animate answers false and
	// the task's destructor leaves this window alone.
	if (mAnim)
		mAnim->mWindow = nullptr;
	InvalidateScreen();
	NotifyOpaque(false);
	// Children are deleted in place; they do not take themselves out of this list.
	for (TWindow* child : mChildren)
		delete child;
	if (TWindowManager* manager = TWindowManager::GetInstance())
		manager->OnDestroyWindow(this);
	mChildren.clear();
}

TWindow* TWindow::CreateFromId(TClassId id)
{
	return id ? id->Create<TWindow>() : nullptr;
}

str TWindow::FormatId(uint32_t id)
{
	return str::getFormatted("%8x", id);
}

void TWindow::InvalidateScreen()
{
	if (TWindowManager* manager = TWindowManager::GetInstance())
		manager->InvalidateScreen();
}

// ---- virtual operations: the base does nothing and handles nothing ----

bool TWindow::OnNewParent()
{
	return true;
}

void TWindow::Init(TStyleReader& style)
{
	mName = style.GetString("name", str());
	SizeAndPositionFromStyle(style);
}

void TWindow::PostChildrenInit(TStyleReader& style)
{
	// Fitting comes first because a centred or far-edge position needs a size. A window without w
	// at x 80000 is not placed by Init; once its children have stretched it to 200, the second
	// placement in a parent of 800 puts it at 400 - 100 = 300.
	if (style.GetBool("fit", false))
		FitToChildren();
	SizeAndPositionFromStyle(style);
}

void TWindow::Draw() {}
void TWindow::PostDraw() {}
void TWindow::OnParentModalPopped() {}
void TWindow::SetScroll(float /*x*/, float /*y*/) {}
bool TWindow::OnMessage(TMessage* /*message*/) { return false; }
bool TWindow::OnTaskAnimate() { return false; }
bool TWindow::OnMouseDown(TPoint const& /*point*/) { return false; }
bool TWindow::OnExtendedMouseEvent(TPoint const& /*point*/, TPlatform::ExtendedMouseEvents /*event*/)
{
	return false;
}
bool TWindow::OnMouseUp(TPoint const& /*point*/) { return false; }
bool TWindow::OnMouseMove(TPoint const& /*point*/) { return false; }
bool TWindow::OnMouseLeave() { return false; }
bool TWindow::CanAcceptFocus() { return false; }
bool TWindow::OnChar(char /*character*/) { return false; }
bool TWindow::OnUTF8Char(str /*character*/) { return false; }
bool TWindow::OnKeyDown(char /*key*/, uint32_t /*modifiers*/) { return false; }
bool TWindow::OnKeyUp(char /*key*/) { return false; }
bool TWindow::OnMouseHover(TPoint const& /*point*/) { return false; }
void TWindow::OnSetFocus(TWindow* /*previous*/) {}
void TWindow::OnKillFocus(TWindow* /*next*/) {}
bool TWindow::IsSecretInput() const { return false; }
bool TWindow::Init() { return false; }

// ---- tree ----

bool TWindow::AdoptChild(TWindow* child, bool notify)
{
	// A new child goes to the front of the list and so lies on top; one already in the list keeps
	// its place, though with notify it is asked again. The child is not taken out of an earlier
	// parent's list, so it must be orphaned there first.
	if (std::find(mChildren.begin(), mChildren.end(), child) == mChildren.end()) {
		mChildren.push_front(child);
		// Set before OnNewParent runs, so that the child can look at its new ancestors while it
		// decides.
		child->mParent = this;
	}
	if (!notify || child->OnNewParent())
		return true;
	// A refused child is left without a parent and is not deleted, so it still belongs to the
	// caller.
	child->mParent = nullptr;
	mChildren.remove(child);
	InvalidateScreen();
	return false;
}

void TWindow::OrphanChild(TWindow* child)
{
	auto it = std::find(mChildren.begin(), mChildren.end(), child);
	if (it != mChildren.end()) {
		InvalidateScreen();
		mChildren.erase(it);
	}
	// Must come before mParent is cleared, since the modal ancestor is found through it. The child
	// is not deleted; the caller now has to keep it or hand it on.
	child->NotifyOpaque(false);
	child->mParent = nullptr;
}

void TWindow::DestroyAllChildren()
{
	ChildrenDelete spider(this, TWindowManager::GetInstance());
	ForEachChild(&spider, false);
}

void TWindow::ForEachChild(TWindowSpider* spider, bool backwards)
{
	if (!backwards) {
		for (auto it = mChildren.begin(); it != mChildren.end();) {
			TWindow* child = *it;
			// Advanced before the visitor runs, because orphaning the child erases its list node.
			// The visitor must leave the next sibling in place, as the iterator already points at
			// it.
			++it;
			if (!spider->Process(child))
				return;
		}
		return;
	}
	for (auto it = mChildren.end(); it != mChildren.begin();) {
		--it;
		TWindow* child = *it;
		// Step off the child before the visitor sees it, so that it may orphan it.
		bool first = it == mChildren.begin();
		// With A, B, C in the list and C being visited, this holds B. The loop resumes just past B
		// and steps back onto it, whether C is still there or not.
		auto previous = first ? it : std::prev(it);
		if (!spider->Process(child) || first)
			return;
		it = std::next(previous);
	}
}

TWindow* TWindow::GetChildWindow(str name, int32_t depth)
{
	if (mName == name)
		return this;
	if (depth == 0)
		return nullptr;
	for (TWindow* child : mChildren)
		if (TWindow* found = child->GetChildWindow(name, depth - 1))
			return found;
	return nullptr;
}

TModalWindow* TWindow::FindParentModal() const
{
	for (TWindow* w = mParent; w; w = w->mParent)
		if (w->HasFlag(kModalFlag))
			return AsModal(w);
	return nullptr;
}

TModalWindow* TWindow::GetOwningModal()
{
	if (IsKindOf(TModalWindow::ClassId()))
		return static_cast<TModalWindow*>(this);
	return FindParentModal();
}

bool TWindow::IsShowing() const
{
	for (TWindow const* w = this; w; w = w->mParent) {
		if (!w->HasFlag(kVisibleFlag))
			return false;
		if (w != this && w->HasFlag(kModalFlag))
			return true;
	}
	return true;
}

void TWindow::SetFlags(uint32_t flags)
{
	uint32_t before = mFlags;
	// Flags 0x102 with an argument of 0x800 become 0x802: the class bit 0x2 stays, the visible bit
	// goes and the opaque bit comes.
	mFlags = (mFlags & 0xFFu) | (flags & 0xFF00u);
	if ((before ^ mFlags) & kVisibleFlag)
		InvalidateScreen();
	if (TModalWindow* modal = FindParentModal()) {
		bool covers = HasFlag(kOpaqueFlag) && GetWindowWidth() == modal->GetWindowWidth() &&
		              GetWindowHeight() == modal->GetWindowHeight();
		modal->SetOpaqueChild(this, covers);
	}
}

void TWindow::NotifyOpaque(bool covers)
{
	if (TModalWindow* modal = FindParentModal())
		modal->SetOpaqueChild(this, covers);
}

// ---- geometry ----

void TWindow::GetWindowRect(TRect* rect) const
{
	*rect = mRect;
	if (!mParent)
		return;
	TRect parent;
	mParent->GetWindowRect(&parent);
	rect->left += parent.left;
	rect->right += parent.left;
	rect->top += parent.top;
	rect->bottom += parent.top;
}

void TWindow::GetClientRect(TRect* rect) const
{
	*rect = TRect(0, 0, GetWindowWidth(), GetWindowHeight());
}

void TWindow::SetWindowPos(int32_t x, int32_t y)
{
	int32_t width = GetWindowWidth();
	int32_t height = GetWindowHeight();
	mRect = TRect(x, y, Saturate(int64_t(x) + width), Saturate(int64_t(y) + height));
	InvalidateScreen();
}

void TWindow::SetWindowSize(uint32_t width, uint32_t height)
{
	mRect.right = Saturate(int64_t(mRect.left) + width);
	mRect.bottom = Saturate(int64_t(mRect.top) + height);
	InvalidateScreen();
	if (TModalWindow* modal = FindParentModal()) {
		TWindowManager* manager = TWindowManager::GetInstance();
		TScreen* screen = manager ? manager->GetScreen() : nullptr;
		bool covers = HasFlag(kOpaqueFlag) && screen &&
		              GetWindowWidth() == screen->GetWindowWidth() &&
		              GetWindowHeight() == screen->GetWindowHeight();
		modal->SetOpaqueChild(this, covers);
	}
}

void TWindow::FitToChildren()
{
	GetLargest spider(GetWindowWidth(), GetWindowHeight());
	ForEachChild(&spider, false);
	SetWindowSize(uint32_t(std::max(spider.mWidth, 0)), uint32_t(std::max(spider.mHeight, 0)));
}

void TWindow::ClientToParent(TPoint* point) const
{
	point->x += mRect.left;
	point->y += mRect.top;
}

void TWindow::ScreenToClient(TPoint* point) const
{
	TRect rect;
	GetWindowRect(&rect);
	point->x -= rect.left;
	point->y -= rect.top;
}

// ---- hit testing ----

bool TWindow::IsHitVisible() const
{
	// A modal window is hit on its own flag alone; any other window also needs its ancestors
	// visible, up to the nearest modal one.
	if (HasFlag(kModalFlag))
		return HasFlag(kVisibleFlag);
	if (!HasFlag(kVisibleFlag))
		return false;
	for (TWindow const* w = mParent; w; w = w->mParent) {
		if (!w->HasFlag(kVisibleFlag))
			return false;
		if (w->HasFlag(kModalFlag))
			break;
	}
	return true;
}

TWindow* TWindow::NextChildWindowFromPoint(TPoint const& point, TChildPos from) const
{
	for (auto it = from; it != mChildren.end(); ++it) {
		TWindow* child = *it;
		TRect const& r = child->mRect;
		// Right and bottom edges are exclusive, so two windows that merely touch are not both hit:
		// with edges 10 and 20, an x of 19 is inside and 20 is not.
		if (child->IsHitVisible() && point.x >= r.left && point.x < r.right && point.y >= r.top &&
		    point.y < r.bottom)
			return child;
	}
	return const_cast<TWindow*>(this);
}

TWindow* TWindow::ChildWindowFromPoint(TPoint const& point, int32_t depth)
{
	if (depth == 0)
		return nullptr;
	TWindow* child = NextChildWindowFromPoint(point, mChildren.begin());
	if (child == this)
		return this;
	TPoint inner(point.x - child->mRect.left, point.y - child->mRect.top);
	return child->ChildWindowFromPoint(inner, depth - 1);
}

// ---- drawing ----

bool TWindow::DoDraw(int32_t mode)
{
	if (!HasFlag(kVisibleFlag))
		return false;
	TRenderer* renderer = TRenderer::GetInstance();
	TURect clip = renderer->GetClippingRectangle();
	TRect window;
	GetWindowRect(&window);
	TRect visible;
	// The clip is unsigned and the window may start left of or above the origin, so the overlap is
	// taken in clamped signed values and cut at 0 when it goes back to unsigned.
	visible.Intersect(TRect(Saturate(clip.left), Saturate(clip.top), Saturate(clip.right),
	                        Saturate(clip.bottom)),
	                  window);
	if (visible.IsEmpty())
		return true;
	renderer->PushViewport(window);
	renderer->PushClippingRectangle(TURect(uint32_t(std::max(visible.left, 0)),
	                                       uint32_t(std::max(visible.top, 0)),
	                                       uint32_t(std::max(visible.right, 0)),
	                                       uint32_t(std::max(visible.bottom, 0))));
	Draw();
	// A snapshot: a window that leaves the tree while drawing is still alive (deletion
	// waits for the next event), but the list may change under the walk.
	std::vector<TWindow*> children(mChildren.rbegin(), mChildren.rend());
	for (TWindow* child : children)
		if (!child->HasFlag(kModalFlag))
			child->DoDraw(mode);
	PostDraw();
	renderer->PopViewport();
	renderer->PopClippingRectangle();
	return true;
}

// ---- events ----

bool TWindow::HandleEvent(TEvent const* event, bool focusDone)
{
	TWindowManager* manager = TWindowManager::GetInstance();
	int32_t type = event->mType;
	if ((type == TEvent::kChar || type == TEvent::kUnicodeChar) && gIgnoreNextChar) {
		gIgnoreNextChar = false;
		return true;
	}

	TPoint point(event->mX, event->mY);
	bool handled = false;
	switch (type) {
	case TEvent::kMouseDown:
		handled = OnMouseDown(point);
		break;
	case TEvent::kMouseExtended:
		handled = OnExtendedMouseEvent(point, TPlatform::ExtendedMouseEvents(event->mData));
		break;
	case TEvent::kMouseUp:
		handled = OnMouseUp(point);
		break;
	case TEvent::kMouseMove:
		handled = OnMouseMove(point);
		break;
	case TWindowManager::kMouseHoverEvent:
		handled = OnMouseHover(point);
		break;
	case TEvent::kKeyDown:
		handled = OnKeyDown(char(event->mData), uint32_t(event->mModifiers));
		break;
	case TEvent::kKeyUp:
		handled = OnKeyUp(char(event->mData));
		break;
	case TEvent::kChar:
		handled = OnChar(char(event->mData));
		break;
	case TEvent::kUnicodeChar: {
		str text = str::from_utf32(uint32_t(event->mData));
		handled = OnUTF8Char(text);
		// A character refused as UTF-8 is tried as a plain char, but only when its text has length
		// 1, since a longer one would not fit that handler.
		if (!handled && text.length() == 1)
			handled = OnChar(char(event->mData & 0xFF));
		break;
	}
	default:
		break;
	}

	// The press moves the focus even if the handler has already taken it. The nearest window with
	// kTakesFocusFlag, starting here, gets the focus; focusDone then travels with the bubbling
	// event so that no ancestor takes it again.
	if (type == TEvent::kMouseDown && !focusDone && manager) {
		for (TWindow* w = this; w; w = w->mParent) {
			if (w->HasFlag(kTakesFocusFlag)) {
				TWindow* previous = manager->GetFocus();
				manager->SetFocus(w);
				w->OnSetFocus(previous);
				focusDone = true;
				break;
			}
		}
	}

	if (handled)
		return true;

	// An unhandled event climbs no further than a modal window. Mouse releases and key presses may
	// still be posted as a kPressAnyKey message: a key with data 65 gives raw:A.
	if (HasFlag(kModalFlag)) {
		if (manager && TPlatform::GetConfig(TPlatform::kOverlayWindowMouseEvents, "").to_int() == 0) {
			str name;
			if (type == TEvent::kMouseUp)
				name = "mouse:up";
			else if (type == TEvent::kKeyDown)
				name = str("raw:") + char(event->mData);
			if (name.length() != 0)
				manager->PostWindowMessage(new TMessage(TMessage::kPressAnyKey, name));
		}
		return false;
	}

	TEvent copy = *event;
	bool mouse = IsMouseType(type);
	if (mouse) {
		copy.mX += mRect.left;
		copy.mY += mRect.top;
	}
	if (!mParent)
		return false;
	TWindow* parent = mParent;
	auto self = std::find(parent->mChildren.begin(), parent->mChildren.end(), this);
	if (self == parent->mChildren.end() || std::next(self) == parent->mChildren.end())
		return parent->HandleEvent(&copy, focusDone);

	// Before the parent, the window lying beneath under the same point.
	TPoint inParent(copy.mX, copy.mY);
	// The search starts behind this window, so the event moves only towards the back or up to the
	// parent and cannot bounce between overlapping siblings.
	TWindow* sibling = parent->NextChildWindowFromPoint(inParent, std::next(self));
	if (sibling == parent)
		return parent->HandleEvent(&copy, focusDone);
	TPoint inSibling(inParent.x - sibling->mRect.left, inParent.y - sibling->mRect.top);
	TWindow* target = sibling->NextChildWindowFromPoint(inSibling, sibling->mChildren.begin());
	if (target != sibling) {
		TPoint inTarget(inSibling.x - target->mRect.left, inSibling.y - target->mRect.top);
		// Counting down from -2 does not meet 0, so the descent is unlimited.
		target = target->ChildWindowFromPoint(inTarget, -2);
	}
	if (mouse) {
		TRect parentRect;
		// The target may lie several levels down, so the point goes through screen coordinates:
		// (50, 60) in a parent at (100, 100) is (150, 160), which is (30, 30) in a target at (120,
		// 130).
		parent->GetWindowRect(&parentRect);
		TPoint screen(inParent.x + parentRect.left, inParent.y + parentRect.top);
		target->ScreenToClient(&screen);
		copy.mX = screen.x;
		copy.mY = screen.y;
	}
	return target->HandleEvent(&copy, focusDone);
}

// ---- messages ----

void TWindow::SendWindowMessage(TMessage* message)
{
	// Takes ownership of the message, which must be heap-allocated and not used by the caller
	// afterwards. A handler that answers true must not delete it, since that happens here.
	TWindow* w = this;
	for (;;) {
		if (w->OnMessage(message)) {
			delete message;
			return;
		}
		if (w->HasFlag(kModalFlag))
			break;
		w = w->mParent;
		if (!w) {
			delete message;
			return;
		}
	}
	if (TModalWindow* modal = AsModal(w)) {
		if (TWindow* focus = modal->GetDefaultFocus()) {
			if (focus->OnMessage(message)) {
				delete message;
				return;
			}
		}
	}
	if (TWindowManager* manager = TWindowManager::GetInstance())
		manager->OnScriptMessage(message, nullptr);
	else
		delete message;
}

// ---- animation ----

TWindowAnim* TWindow::GetWindowAnim()
{
	if (mAnim)
		return mAnim;
	TModalWindow* modal = GetOwningModal();
	if (!modal)
		return nullptr;
	mAnim = new TWindowAnim(this);
	modal->AdoptTask(mAnim);
	// The animation stands still while another modal window covers its own.
	mAnim->SetClock(&modal->GetClock());
	return mAnim;
}

void TWindow::StartWindowAnimation(int32_t delay, bool repeat, bool fromNow, bool catchUp)
{
	if (TWindowAnim* anim = GetWindowAnim())
		anim->SetDelay(uint32_t(std::max(delay, 0)), repeat, fromNow, catchUp);
}

void TWindow::StopWindowAnimation()
{
	if (!mAnim)
		return;
	// The task is owned by the modal window's task list and so is only detached here: Animate
	// answers false from now on, and the next GetWindowAnim makes a new task.
	mAnim->mWindow = nullptr;
	mAnim = nullptr;
}

// ---- placement from a style ----

void TWindow::SizeAndPositionFromStyle(TStyleReader& style)
{
	int32_t x = SaturateToInt32(style.GetNumber("x", 0));
	int32_t y = SaturateToInt32(style.GetNumber("y", 0));
	int32_t w = SaturateToInt32(style.GetNumber("w", GetWindowWidth()));
	int32_t h = SaturateToInt32(style.GetNumber("h", GetWindowHeight()));

	// Relative values cannot be resolved against a parent without size.
	if (mParent) {
		auto relative = [](int32_t pos, int32_t size) {
			return size < 0 || pos < 0 || size > kPixelSizeMax || pos > kNearMax;
		};
		if (relative(x, w) && mParent->GetWindowWidth() == 0)
			return;
		if (relative(y, h) && mParent->GetWindowHeight() == 0)
			return;
	}
	// A window without size cannot take an encoded position yet; the call after its
	// children are made places it.
	if ((x < 0 || x > kNearMax) && w == 0)
		return;
	if ((y < 0 || y > kNearMax) && h == 0)
		return;

	int32_t align = SaturateToInt32(style.GetNumber("align", -1));
	bool alignGiven = align != -1;
	// Bits 1 and 2 align x, bits 4 and 8 align y; the lower of each pair centres, the higher makes
	// the window end at the position. An align of 5 centres on both axes, 10 ends on both.
	uint32_t bits = alignGiven ? uint32_t(align) : 0;
	FixSize(&x, &w, &TWindow::GetWindowWidth, bits & 1, bits & 2, alignGiven);
	FixSize(&y, &h, &TWindow::GetWindowHeight, bits & 4, bits & 8, alignGiven);

	// Values set before the style was applied win over the style's.
	if (mRect.left != 0)
		x = mRect.left;
	if (mRect.top != 0)
		y = mRect.top;
	SetWindowPos(x, y);
	// A size the window already has wins, so the second placement does not undo what fitting
	// produced.
	if (GetWindowWidth() != 0)
		w = GetWindowWidth();
	if (GetWindowHeight() != 0)
		h = GetWindowHeight();
	SetWindowSize(uint32_t(std::max(w, 0)), uint32_t(std::max(h, 0)));
}

void TWindow::FixSize(int32_t* position, int32_t* size, TExtentGetter extent, bool centre,
                      bool far, bool alignGiven) const
{
	int64_t p = *position;
	int64_t s = *size;

	// Alignment against the raw size, for plain and far-edge positions only.
	if (p < kNearMax || p > kCentredMax) {
		// At position 300 with size 100, centring gives 250 and far alignment 200; if both bits
		// are set, centring wins.
		if (centre) {
			if (s == 0)
				return;
			p -= s / 2;
		} else if (far) {
			if (s == 0)
				return;
			p -= s;
		}
	}
	if (!mParent) {
		*position = Saturate(p);
		return;
	}
	int64_t parent = (mParent->*extent)();

	auto resolvePixelSize = [&](int64_t pos, int64_t sz) {
		// For a parent of 800 and a size of 100, position 159990 gives 790, 80000 gives 350, and
		// -10 gives 790, or stays -10 when alignment was given.
		if (pos > kCentredMax)
			return parent + pos - kMax;
		if (pos > kNearMax)
			return pos - kCenter + (parent / 2 - sz / 2);
		if (pos < 0 && !alignGiven)
			return parent + pos;
		return pos;
	};
	// A size relative to the parent's extent.
	auto resolveRelativeSize = [&]() {
		// Position 10 and size 159990 in a parent of 800 give 780 pixels, which leaves 10 free at
		// either side.
		if (p <= kNearMax) {
			if (p < 0 && !alignGiven)
				p = parent + p;
			s = parent + s - kMax - p;
			return;
		}
		p = p > kCentredMax ? parent + p - kMax : p - kCenter;
		// A centred offset costs twice its amount in size, so that the window still touches one
		// parent edge: in 800 with size kMax, offset 10 spans 20 to 800 and offset -10 spans 0 to
		// 780.
		if (p < 0) {
			s = parent + s - kMax + 2 * p;
			p = 0;
		} else {
			s = parent + s - kMax - 2 * p;
			p = 2 * p;
		}
	};

	if (s >= 0 && s <= kPixelSizeMax) {
		p = resolvePixelSize(p, s);
	} else if (s > kPixelSizeMax) {
		resolveRelativeSize();
	} else {
		// Size -100 at position 300 spans 200 to 300. The sign is turned in 64 bits, where even
		// the smallest int32 value has a positive counterpart.
		s = -s;
		if (s <= kPixelSizeMax)
			p = resolvePixelSize(p, s) - s;
		else
			// A relative size that ends at the position has no meaning near the near edge;
			// it is read as a relative size from there.
			resolveRelativeSize();
	}
	*position = Saturate(p);
	*size = Saturate(s);
}
