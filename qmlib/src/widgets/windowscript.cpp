// The window script, declared in the script layer (so that widgets and the platform can reach
// it), is implemented here, on top of the widgets: its library binds each widget class.
#include "script/windowscript.h"

#include "script/luabind.h"
#include "script/luafunction.h"
#include "script/luamessagewrapper.h"
#include "script/luatable.h"
#include "widgets/button.h"
#include "widgets/image.h"
#include "widgets/layeredwindow.h"
#include "window/message.h"
#include "window/modalwindow.h"
#include "widgets/moviepanel.h"
#include "app/platform.h"
#include "base/config.h"
#include "base/rect.h"
#include "render/renderer.h"
#include "window/screen.h"
#include "widgets/slider.h"
#include "widgets/text.h"
#include "widgets/textedit.h"
#include "render/texture.h"
#include "window/window.h"
#include "window/windowmanager.h"
#include "script/windowstyle.h"
#include "widgets/xsellwindow.h"
#include "base/debug.h"

#include <lua.hpp>

#include <algorithm>
#include <memory>

// The built-in window-script library (Lua source, embedded at build time).
extern char const gScreenInit[];
extern uint32_t const gScreenInitSize;

namespace {

// Only the address matters: it is a registry key that no other code can collide with. The value is
// not read.
char kWindowScriptKey;

// One lookup for all scripts, created on first use, so it can be set before a script exists.
TWindowScript::TStringLookup& StringLookup()
{
	static TWindowScript::TStringLookup lookup;
	return lookup;
}

// Builds a type's constructor from the type name, passed in as a value: the constructor
// takes a window table, calls the library's Creating hook, stores the type name in the
// table and returns a child that creates the window when its parent's children run.
char const kConstructorSource[] = R"lua(
local name = ...
return function(t)
  Creating(name, t)
  t.typename = name
  return function() DoWindow(t) end
end
)lua";

// A script's wait in milliseconds, saturated to 0 .. kMaxWaitMs (NaN and negative: 0).
uint32_t WaitMilliseconds(double delay)
{
	return std::min(LuaBind::ToUInt32(delay), TWindowScript::kMaxWaitMs);
}

// A class name that is not registered gives no id and so the answer false, like a null window.
bool IsKindOf(TWindow* window, char const* className)
{
	TClassId id = FindClass(className);
	return window && id && window->IsKindOf(id);
}

TWindowManager* ScriptWindowManager()
{
	return TWindowManager::GetInstance();
}

TModalWindow* TopModal()
{
	TWindowManager* manager = ScriptWindowManager();
	return manager ? manager->GetTopModalWindow() : nullptr;
}

// Whether the window is still part of the window tree (below the bottom of the modal
// stack). A message a script kept may name a window that has been destroyed since.
bool IsInTree(TWindow const* root, TWindow const* window)
{
	// Compares addresses and never dereferences the searched window, so the pointer may belong to
	// a window that is already destroyed.
	if (root == window)
		return true;
	for (TWindow const* child : root->GetChildren())
		if (IsInTree(child, window))
			return true;
	return false;
}

bool IsLiveWindow(TWindow const* window)
{
	TWindowManager* manager = ScriptWindowManager();
	if (!window || !manager)
		return false;
	// Only modals without a parent serve as roots; the walk relies on the others hanging below
	// them.
	for (TModalWindow* modal : manager->GetModalStack())
		if (!modal->GetParent() && IsInTree(modal, window))
			return true;
	return false;
}

// Searches the top modal window only. Windows behind it are out of reach here, unlike with
// FindInModalChain.
TWindow* ChildOfTop(str const& name)
{
	TModalWindow* top = TopModal();
	return top ? top->GetChildWindow(name, -1) : nullptr;
}

} // namespace

// The Lua globals. Each finds its script through the registry and reads its arguments with
// the non-raising readers.
struct TWindowScriptBindings {
	using B = TWindowScriptBindings;

	// Null once the script's destructor has cleared the registry entry, so the callers test it
	// before use.
	static TWindowScript* Self(lua_State* L) { return TWindowScript::FromState(L); }

	static int PostCreate(lua_State* L)
	{
		// Acts on the window on top of the parent stack, so a Lua caller has to run it before
		// PopWindow takes that window off.
		TWindowScript* self = Self(L);
		TWindow* parent = self ? self->GetCurrentParent() : nullptr;
		if (!parent)
			return 0;
		lua_pushvalue(L, 1);
		auto table = std::make_unique<TLuaTable>(L);
		TWindowStyle style(table.get());
		parent->PostChildrenInit(style);
		// Kept until the script's next call, in case the window held on to it.
		TLuaTable::DeferDelete(std::move(table));
		return 0;
	}

	static int GetLabel(lua_State* L)
	{
		str name = LuaBind::GetString(L, 1);
		TModalWindow* top = TopModal();
		if (!top) {
			lua_pushliteral(L, "");
			return 1;
		}
		// Failures are answered as text: for a missing "ok" the script reads "ok_is_not_found".
		// GetText is virtual, so an edit answers the text it holds and not the stars it displays.
		TWindow* child = top->GetChildWindow(name, -1);
		str text;
		if (!child)
			text = name + "_is_not_found";
		else if (child->IsKindOf(TText::ClassId()))
			text = static_cast<TText*>(child)->GetText();
		else if (child->IsKindOf(TButton::ClassId()))
			text = static_cast<TButton*>(child)->GetLabel();
		else
			text = name + "_is_not_a_TText_window_or_TButton";
		lua_pushstring(L, text.c_str());
		return 1;
	}

	static int RegisterHotkey(lua_State* L)
	{
		str hotkey = LuaBind::GetString(L, 1);
		str button = LuaBind::GetString(L, 2);
		TModalWindow* top = TopModal();
		// The hotkey belongs to the top modal window at the time of the call; an empty one is
		// ignored.
		if (top && hotkey.length())
			top->AddHotkey(hotkey, button);
		return 0;
	}

	static int SetLabel(lua_State* L)
	{
		// Only text windows and buttons carry labels; other windows are left alone.
		TWindow* child = ChildOfTop(LuaBind::GetString(L, 1));
		// SetText is virtual: for an edit it also moves the cursor to the end, and it posts no
		// change message.
		if (child && child->IsKindOf(TText::ClassId()))
			static_cast<TText*>(child)->SetText(LuaBind::GetString(L, 2));
		else if (child && child->IsKindOf(TButton::ClassId()))
			static_cast<TButton*>(child)->SetLabel(LuaBind::GetString(L, 2));
		return 0;
	}

	static int TagHotKey(lua_State* L)
	{
		str result = TWindowScript::TagHotKey(LuaBind::GetString(L, 1), LuaBind::GetString(L, 2));
		lua_pushstring(L, result.c_str());
		return 1;
	}

	static int SetBitmap(lua_State* L)
	{
		// Only image windows take a bitmap.
		TWindow* child = ChildOfTop(LuaBind::GetString(L, 1));
		if (child && child->IsKindOf(TImage::ClassId()))
			static_cast<TImage*>(child)->SetTexture(TTexture::Get(LuaBind::GetString(L, 2), 0),
			                                        float(LuaBind::GetNumber(L, 3)));
		return 0;
	}

	static int SetPosition(lua_State* L)
	{
		TWindow* child = ChildOfTop(LuaBind::GetString(L, 1));
		if (!child)
			return 0;
		int32_t x = LuaBind::GetInt(L, 2);
		int32_t y = LuaBind::GetInt(L, 3);
		// Width and height are working values for FixSize; only the position is applied, so the
		// window keeps its size.
		int32_t width = child->GetWindowWidth();
		int32_t height = child->GetWindowHeight();
		child->FixSize(&x, &width, &TWindow::GetWindowWidth, false, false, false);
		child->FixSize(&y, &height, &TWindow::GetWindowHeight, false, false, false);
		child->SetWindowPos(x, y);
		return 0;
	}

	static int SetCommand(lua_State* L)
	{
		// Cuts or pads the stack to two values, so that the second argument is on top when the
		// function handle is built. A missing one becomes nil.
		lua_settop(L, 2);
		// Only buttons run commands; the handle is dropped for any other window.
		auto command = std::make_unique<TLuaFunction>(L);
		TWindow* child = ChildOfTop(LuaBind::GetString(L, 1));
		if (child && child->IsKindOf(TButton::ClassId()))
			static_cast<TButton*>(child)->SetCommand(
			    std::make_unique<TButton::LuaAction>(std::move(command)));
		return 0;
	}

	static int StripKeyFromLabel(lua_State* L)
	{
		// Gives the script two results: the label without its marker, then the key.
		str key;
		str label = TWindowScript::StripKeyFromLabel(LuaBind::GetString(L, 1), &key);
		lua_pushstring(L, label.c_str());
		lua_pushstring(L, key.c_str());
		return 2;
	}

	static int SetWindowName(lua_State* L)
	{
		TWindowScript* self = Self(L);
		TWindow* parent = self ? self->GetCurrentParent() : nullptr;
		if (parent)
			parent->SetName(LuaBind::GetString(L, 1));
		return 0;
	}

	static int FillRect(lua_State* L)
	{
		TRenderer* renderer = TRenderer::GetInstance();
		TWindowManager* manager = ScriptWindowManager();
		if (!renderer || !manager || !manager->GetScreen())
			return 0;
		// Entries stay 0 when the argument is not a table, so a missing rectangle becomes an empty
		// one.
		double rect[4] = {};
		double color[4] = {};
		for (int i = 0; i < 4; ++i) {
			if (lua_istable(L, 1)) {
				// Lua arrays start at 1, hence i + 1. Each value is popped at once, which keeps
				// the stack level through the loop.
				lua_rawgeti(L, 1, i + 1);
				rect[i] = LuaBind::GetNumber(L, -1);
				lua_pop(L, 1);
			}
			if (lua_istable(L, 2)) {
				lua_rawgeti(L, 2, i + 1);
				color[i] = LuaBind::GetNumber(L, -1);
				lua_pop(L, 1);
			}
		}
		TRect const& screen = manager->GetScreen()->GetRect();
		// A negative screen edge is raised to 0 before the cast, as it would otherwise turn into a
		// huge unsigned number. On a screen from 0 to 800, a rectangle from 100 to 900 is cut to
		// 100..800.
		uint32_t left = std::max(LuaBind::ToUInt32(rect[0]), uint32_t(std::max(screen.left, 0)));
		uint32_t top = std::max(LuaBind::ToUInt32(rect[1]), uint32_t(std::max(screen.top, 0)));
		uint32_t right = std::min(LuaBind::ToUInt32(rect[2]), uint32_t(std::max(screen.right, 0)));
		uint32_t bottom = std::min(LuaBind::ToUInt32(rect[3]), uint32_t(std::max(screen.bottom, 0)));
		// A rectangle outside the screen must become empty, not inverted: from 900 to 1000 on a
		// width of 800, right is first cut to 800 and then raised to 900, which gives width 0.
		if (right < left)
			right = left;
		if (bottom < top)
			bottom = top;
		TURect area(left, top, right, bottom);
		// The push and the pop have to stay paired, or the clipping would carry over to later
		// drawing.
		renderer->PushClippingRectangle(area);
		renderer->FillRect(area, TColor(float(color[0]), float(color[1]), float(color[2]), float(color[3])));
		renderer->PopClippingRectangle();
		return 0;
	}

	static int GetTimer(lua_State* L)
	{
		lua_pushinteger(L, lua_Integer(TPlatform::Timer()));
		return 1;
	}

	static int GetConfig(lua_State* L)
	{
		str key = LuaBind::GetString(L, 1);
		str fallback = LuaBind::GetString(L, 2);
		str lower = key;
		// Only the comparison uses the lower-case copy, so it ignores how the script spells the
		// key; the lookup receives the key as written.
		lower.downcase();
		// The encryption key and the cheat access code stay inside the program.
		bool secret = lower == str(TPlatform::kEncryptionKey) || lower == str(kCheatAccessCode);
		str value = secret ? fallback : TPlatform::GetConfig(key, fallback);
		lua_pushstring(L, value.c_str());
		return 1;
	}

	static int IsEnabled(lua_State* L)
	{
		lua_pushboolean(L, TPlatform::IsEnabled(LuaBind::GetString(L, 1)));
		return 1;
	}

	static int DoSelectLayer(lua_State* L)
	{
		// Only layered windows have layers.
		TWindowScript* self = Self(L);
		TWindow* parent = self ? self->GetCurrentParent() : nullptr;
		if (parent && parent->IsKindOf(TLayeredWindow::ClassId()))
			static_cast<TLayeredWindow*>(parent)->SetCurrentLayer(LuaBind::GetInt(L, 1));
		return 0;
	}

	static int EnableWindow(lua_State* L)
	{
		TWindowScript* self = Self(L);
		// The nearest match wins: the search starts at the top modal window and climbs through its
		// parents. The boolean result tells the script whether a window was found.
		TWindow* window = self ? self->FindInModalChain(LuaBind::GetString(L, 1)) : nullptr;
		if (!window) {
			lua_pushboolean(L, 0);
			return 1;
		}
		// What is switched is the visible flag; the other flags keep their values.
		if (LuaBind::GetBool(L, 2)) {
			window->SetFlags(window->GetFlags() | TWindow::kVisibleFlag);
		} else {
			window->SetFlags(window->GetFlags() & ~TWindow::kVisibleFlag);
			// A button that disappears is told that the mouse has left, whether or not it was over
			// it, because no mouse movement need follow.
			if (IsKindOf(window, "TButton"))
				window->OnMouseLeave();
		}
		if (TWindowManager* manager = ScriptWindowManager())
			manager->InvalidateScreen();
		lua_pushboolean(L, 1);
		return 1;
	}

	static int GetButtonToggleState(lua_State* L)
	{
		// Only buttons have an on state.
		TWindowScript* self = Self(L);
		TWindow* window = self ? self->FindInModalChain(LuaBind::GetString(L, 1)) : nullptr;
		// A missing window and one that is not a button both read as off, so the script cannot
		// tell them from a button that is off.
		bool on = window && window->IsKindOf(TButton::ClassId()) && static_cast<TButton*>(window)->IsOn();
		lua_pushboolean(L, on);
		return 1;
	}

	static int SetButtonToggleState(lua_State* L)
	{
		str name = LuaBind::GetString(L, 1);
		bool on = LuaBind::GetBool(L, 2);
		// Does not stop at the first match: each level from the top modal window upwards is asked
		// for the name, and every button found that way is set.
		for (TWindow* window = TopModal(); window; window = window->GetParent()) {
			TWindow* child = window->GetChildWindow(name, -1);
			if (child && child->IsKindOf(TButton::ClassId()))
				static_cast<TButton*>(child)->SetOn(on);
		}
		return 0;
	}

	static int PopWindow(lua_State* L)
	{
		TWindowScript* self = Self(L);
		// The bottom entry stays, so surplus calls cannot empty the stack. After NewModalWindow
		// that entry is the modal window itself.
		if (self && self->mParentStack.size() > 1)
			self->mParentStack.pop_back();
		return 0;
	}

	static int RealSetFocus(lua_State* L)
	{
		TWindowScript* self = Self(L);
		TWindow* parent = self ? self->GetCurrentParent() : nullptr;
		TWindowManager* manager = ScriptWindowManager();
		if (!parent || !manager)
			return 0;
		TWindow* window = parent->GetChildWindow(LuaBind::GetString(L, 1), -1);
		// Read before SetFocus changes it, because the new window is told which one had the focus.
		// An unknown name passes null to SetFocus and notifies nobody.
		TWindow* previous = manager->GetFocus();
		manager->SetFocus(window);
		if (window)
			window->OnSetFocus(previous);
		return 0;
	}

	static int StringToClipboard(lua_State* L)
	{
		TPlatform* platform = TPlatform::GetInstance();
		lua_pushboolean(L, platform && platform->StringToClipboard(LuaBind::GetString(L, 1)));
		return 1;
	}

	static int UpdateWindow(lua_State* L)
	{
		if (TWindowScript* self = Self(L))
			self->UpdateWindow();
		return 0;
	}

	static int PushModal(lua_State* L)
	{
		TWindowManager* manager = ScriptWindowManager();
		if (!manager) {
			lua_pushliteral(L, "");
			return 1;
		}
		auto* window = new TModalWindow;
		window->SetName(LuaBind::GetString(L, 1));
		// The id is read before the window is handed to the manager, and it is what the script
		// receives to refer to the window later. Without a manager the answer is an empty string.
		str id = window->GetIdText();
		manager->PushModal(window);
		lua_pushstring(L, id.c_str());
		return 1;
	}

	static int ClearModalChildren(lua_State*)
	{
		TModalWindow* top = TopModal();
		if (!top)
			return 0;
		// Empties the top modal window for new content. The window itself stays on the stack, with
		// size and position set to zero.
		top->DestroyTasks();
		top->DestroyAllChildren();
		top->SetWindowSize(0, 0);
		top->SetWindowPos(0, 0);
		return 0;
	}

	static int GetWindowDepth(lua_State* L)
	{
		lua_Integer depth = 0;
		// Counts the top modal window and its ancestors: one with a single parent above it gives
		// 2, and no modal window gives 0.
		for (TWindow* window = TopModal(); window; window = window->GetParent())
			++depth;
		lua_pushinteger(L, depth);
		return 1;
	}

	static int DoPopModal(lua_State* L)
	{
		if (TWindowManager* manager = ScriptWindowManager())
			manager->PopModal(LuaBind::GetString(L, 1));
		return 0;
	}

	static int HandleGetMessage(lua_State* L)
	{
		TWindowScript* self = Self(L);
		if (!self)
			return 0;
		// Yielding outside a coroutine would raise a Lua error, so this case ends with a warning
		// and no result.
		if (!lua_isyieldable(L)) {
			WriteDbgWarning("HandleGetMessage: %s", "called outside the window script's coroutine");
			return 0;
		}
		// Exactly one argument is taken as a delay, where a value that is not a number counts as
		// 0. With any other number of arguments the script is paused instead.
		if (lua_gettop(L) == 1) {
			double delay = lua_type(L, 1) == LUA_TNUMBER ? lua_tonumber(L, 1) : 0.0;
			self->SetDelay(WaitMilliseconds(delay), true, true, false);
		} else {
			self->Pause();
		}
		// Has to be set before the yield, because lua_yield does not come back to this function.
		// OnMessage tests it to decide whether a message may resume the coroutine.
		self->mWaitState = TWindowScript::kWaitingForMessage;
		LuaBind::GetGlobal(L, "gYieldResult");
		// The values passed on resuming become the results of this call in the script: the message
		// and, if there is one, the command.
		return lua_yield(L, 1);
	}

	static int GenericCreate(lua_State* L)
	{
		if (TWindowScript* self = Self(L))
			self->CreateCustomWindow(L, 1);
		return 0;
	}

	static int CreateNamedMessage(lua_State* L)
	{
		LuaBind::Push(L, LuaBind::CreateNamedMessage(LuaBind::GetInt(L, 1), LuaBind::GetString(L, 2)));
		return 1;
	}

	static int CreateCloseMessage(lua_State* L)
	{
		TWindowScript* self = Self(L);
		TWindow* parent = self ? self->GetCurrentParent() : nullptr;
		if (!parent)
			return 0;
		// Addresses the window on top of the parent stack by its id text, so the message keeps no
		// pointer to it.
		LuaBind::Push(L, new TMessage(TMessage::kCloseWindow, parent->GetIdText(), nullptr));
		return 1;
	}

	static int PostMessage(lua_State* L)
	{
		if (TWindowScript* self = Self(L))
			self->PostWindowMessage(L, false);
		return 0;
	}

	static int PostMessageToParent(lua_State* L)
	{
		if (TWindowScript* self = Self(L))
			self->PostWindowMessage(L, true);
		return 0;
	}

	static int GetString(lua_State* L)
	{
		TWindowScript* self = Self(L);
		str key = LuaBind::GetString(L, 1);
		// The five parameters are the Lua arguments 2 to 6, after the key at 1.
		str params[5];
		for (int i = 0; i < 5; ++i)
			params[i] = LuaBind::GetString(L, i + 2);
		str text = self ? self->LookupString(key, params) : key;
		lua_pushstring(L, text.c_str());
		return 1;
	}

	// A movie that cannot start (on this platform none can: see movieservice.h) answers
	// false, and callers take their image fallback.
	static int StartMovie(lua_State* L)
	{
		TWindowScript* self = Self(L);
		str file = LuaBind::GetString(L, 1);
		if (!self || file.length() == 0) {
			lua_pushboolean(L, 0);
			return 1;
		}
		// Stops and drops a movie that is still there, so that one script has at most one.
		self->CloseRequested();
		self->mMovie = std::make_unique<TFlashHost>(file.c_str());
		// A host that failed to start is dropped, which makes a non-null mMovie mean a started
		// movie here; the result below relies on that.
		if (!self->mMovie->Start(false, LuaBind::GetBool(L, 2), LuaBind::GetBool(L, 3)))
			self->mMovie.reset();
		lua_pushboolean(L, self->mMovie != nullptr);
		return 1;
	}

	static int IsMoviePlaying(lua_State* L)
	{
		TWindowScript* self = Self(L);
		lua_pushboolean(L, self && self->mMovie && self->mMovie->IsPlaying());
		return 1;
	}

	static int StopMovie(lua_State* L)
	{
		if (TWindowScript* self = Self(L))
			self->CloseRequested();
		return 0;
	}

	static int ImageLoaded(lua_State* L)
	{
		// Only image windows hold textures.
		TWindow* child = ChildOfTop(LuaBind::GetString(L, 1));
		bool loaded = child && child->IsKindOf(TImage::ClassId()) &&
		              static_cast<TImage*>(child)->GetTexture() != nullptr;
		lua_pushboolean(L, loaded);
		return 1;
	}

	static int DestroyWindow(lua_State* L)
	{
		TWindowScript* self = Self(L);
		TWindow* parent = self ? self->GetCurrentParent() : nullptr;
		TWindowManager* manager = ScriptWindowManager();
		if (!parent || !manager)
			return 0;
		TWindow* child = parent->GetChildWindow(LuaBind::GetString(L, 1), -1);
		// A window the manager would refuse stays where it is instead of being orphaned and
		// lost.
		if (!child || !child->GetParent() || !manager->CanDestroyWindow(child))
			return 0;
		child->GetParent()->OrphanChild(child);
		manager->SafeDestroyWindow(child);
		return 0;
	}

	static int DoFitToChildren(lua_State* L)
	{
		TWindowScript* self = Self(L);
		if (TWindow* parent = self ? self->GetCurrentParent() : nullptr)
			parent->FitToChildren();
		return 0;
	}

	// Not part of the binding table: SetButtonName registers it, so the global appears only once a
	// name has been set.
	static int GetButtonName(lua_State* L)
	{
		TWindowScript* self = Self(L);
		lua_pushstring(L, self ? self->mButtonName.c_str() : "");
		return 1;
	}

	// Registered in OnAttached rather than through the table, so it exists only after the script
	// is attached to a window manager.
	static int SetTopModalOnly(lua_State* L)
	{
		if (TWindowManager* manager = ScriptWindowManager())
			manager->SetTopModalOnly(LuaBind::GetBool(L, 1));
		return 0;
	}
};

namespace {

// Pairs a Lua global with the function behind it. The two names may differ: "_GetString" leads to
// GetString.
struct TBinding {
	char const* mName;
	lua_CFunction mFunction;
};

using B = TWindowScriptBindings;

// In the order of registration.
TBinding const kBindings[] = {
    {"PostCreate", B::PostCreate},
    {"GetLabel", B::GetLabel},
    {"_RegisterHotkey", B::RegisterHotkey},
    {"SetLabel", B::SetLabel},
    {"TagHotKey", B::TagHotKey},
    {"_SetBitmap", B::SetBitmap},
    {"SetPosition", B::SetPosition},
    {"SetCommand", B::SetCommand},
    {"StripKeyFromLabel", B::StripKeyFromLabel},
    {"SetWindowName", B::SetWindowName},
    {"FillRect", B::FillRect},
    {"GetTimer", B::GetTimer},
    {"GetConfig", B::GetConfig},
    {"IsEnabled", B::IsEnabled},
    {"DoSelectLayer", B::DoSelectLayer},
    {"EnableWindow", B::EnableWindow},
    {"GetButtonToggleState", B::GetButtonToggleState},
    {"SetButtonToggleState", B::SetButtonToggleState},
    {"PopWindow", B::PopWindow},
    {"RealSetFocus", B::RealSetFocus},
    {"StringToClipboard", B::StringToClipboard},
    {"UpdateWindow", B::UpdateWindow},
    {"PushModal", B::PushModal},
    {"ClearModalChildren", B::ClearModalChildren},
    {"GetWindowDepth", B::GetWindowDepth},
    {"DoPopModal", B::DoPopModal},
    {"HandleGetMessage", B::HandleGetMessage},
    {"GenericCreate", B::GenericCreate},
    {"CreateNamedMessage", B::CreateNamedMessage},
    {"CreateCloseMessage", B::CreateCloseMessage},
    {"PostMessage", B::PostMessage},
    {"PostMessageToParent", B::PostMessageToParent},
    {"_GetString", B::GetString},
    {"StartMovie", B::StartMovie},
    {"IsMoviePlaying", B::IsMoviePlaying},
    {"StopMovie", B::StopMovie},
    {"ImageLoaded", B::ImageLoaded},
    {"DestroyWindow", B::DestroyWindow},
    {"DoFitToChildren", B::DoFitToChildren},
};

// The window types registered at construction, in order. Classes that are looked up by name
// take part once their class has registered its identity.
char const* const kWindowTypes[][2] = {
    {"Slider", "TSlider"}, {"Bitmap", "TImage"},       {"Button", "TButton"},
    {"Text", "TText"},     {"TextEdit", "TTextEdit"},
};

} // namespace

// ---- construction ----

TWindowScript::TWindowScript(lua_State* state) : TScript(state)
{
	lua_State* L = mLuaState;
	// Stored before any Lua code runs, because the bindings find their script through this
	// registry entry.
	lua_pushlightuserdata(L, this);
	lua_rawsetp(L, LUA_REGISTRYINDEX, &kWindowScriptKey);
	RegisterBindings();
	// Classes register their type names when first asked for their ids.
	TImage::ClassId();
	TText::ClassId();
	TButton::Register();
	TSlider::ClassId();
	TTextEdit::ClassId();
	// The constructors can be built before the library below is loaded: they look up Creating and
	// DoWindow only when they are called.
	for (auto const& type : kWindowTypes)
		AddWindowType(type[0], FindClass(type[1]));
	AddWindowType("Window", TWindow::ClassId());
	LuaBind::RegisterMessageMetatable(L);

	int top = lua_gettop(L);
	// A failed load skips the call, and either failure leaves its message on the stack for the
	// report. Mode "t" accepts source text only, not precompiled chunks.
	if (luaL_loadbufferx(L, gScreenInit, gScreenInitSize, "=gScreenInit", "t") != LUA_OK ||
	    CallProtected(0, 0) != LUA_OK) {
		if (lua_isstring(L, -1) && !ScriptStopped())
			WriteDbgError("Lua error: %s", LuaBind::ToText(L, -1).c_str());
	}
	// Restores the level of before the load, whether or not an error message was left behind.
	lua_settop(L, top);
}

TWindowScript::~TWindowScript()
{
	CloseRequested();
	lua_State* L = mLuaState;
	// Cleared only if the entry still names this script; a later script on the same state may have
	// replaced it.
	if (FromState(L) == this) {
		lua_pushnil(L);
		lua_rawsetp(L, LUA_REGISTRYINDEX, &kWindowScriptKey);
	}
	// Runs finalizers while the members still exist. With the entry cleared, one that asks for the
	// script gets null instead of a half-destroyed object.
	lua_gc(L, LUA_GCCOLLECT);
	mWindowTypes.clear();
	mParentStack.clear();
}

TWindowScript* TWindowScript::FromState(lua_State* L)
{
	// The rawgetp pushes one value, so a slot is reserved first. With no entry that value is nil,
	// which lua_touserdata turns into null.
	lua_checkstack(L, 1);
	lua_rawgetp(L, LUA_REGISTRYINDEX, &kWindowScriptKey);
	auto* script = static_cast<TWindowScript*>(lua_touserdata(L, -1));
	lua_pop(L, 1);
	return script;
}

void TWindowScript::RegisterBindings()
{
	for (TBinding const& binding : kBindings)
		LuaBind::SetGlobalFunction(mLuaState, binding.mName, binding.mFunction);
}

void TWindowScript::AddWindowType(str name, TClassId classId)
{
	lua_State* L = mLuaState;
	lua_checkstack(L, 3);
	int top = lua_gettop(L);
	// The size leaves out the terminating zero of the array, which is not part of the Lua source.
	if (luaL_loadbufferx(L, kConstructorSource, sizeof kConstructorSource - 1, "=AddWindowType", "t") ==
	        LUA_OK) {
		// The name goes in as the chunk's argument and need not be quoted into the source. The one
		// result, the constructor, becomes the global of that name.
		lua_pushstring(L, name.c_str());
		if (CallProtected(1, 1) == LUA_OK)
			LuaBind::SetGlobal(L, name.c_str());
	}
	lua_settop(L, top);
	// Recorded even if the constructor could not be built. The id may be null for an unregistered
	// class, which CreateCustomWindow checks.
	mWindowTypes[name] = classId;
}

void TWindowScript::OnAttached(TWindowManager*)
{
	AddWindowType("XSellWindow", TXSellWindow::ClassId());
	LuaBind::SetGlobalFunction(mLuaState, "SetTopModalOnly", TWindowScriptBindings::SetTopModalOnly);
}

bool TWindowScript::EnableStringTable(bool enable)
{
	// The old setting is returned so that a caller can switch for a while and then put it back.
	bool previous = mUseStringTable;
	mUseStringTable = enable;
	return previous;
}

// ---- the parent stack ----

void TWindowScript::NewModalWindow(TModalWindow* window)
{
	// Starts afresh: entries left from building an earlier window must not become parents of
	// windows in this one.
	mParentStack.clear();
	mParentStack.push_back(window);
}

void TWindowScript::PushWindow(TWindow* window)
{
	mParentStack.push_back(window);
}

TWindow* TWindowScript::GetCurrentParent() const
{
	// Null has two causes: an empty stack, or a top entry whose window was destroyed and blanked
	// by OnDestroyWindow. Callers need to test for it either way.
	return mParentStack.empty() ? nullptr : mParentStack.back();
}

bool TWindowScript::HoldsWindow(TWindow* window) const
{
	for (TWindow* held : mParentStack)
		if (held == window)
			return true;
	return false;
}

void TWindowScript::OnDestroyWindow(TWindow* window)
{
	// Entries are set to null instead of erased, so the depth still matches the PopWindow calls to
	// come. The loop runs to the end because a window may be held more than once.
	for (TWindow*& held : mParentStack)
		if (held == window)
			held = nullptr;
}

TWindow* TWindowScript::FindInModalChain(str name) const
{
	// Inner windows hide outer ones: a name present in the top modal window is not looked up in
	// its parents.
	for (TWindow* window = TopModal(); window; window = window->GetParent())
		if (TWindow* child = window->GetChildWindow(name, -1))
			return child;
	return nullptr;
}

// ---- creating windows ----

void TWindowScript::CreateCustomWindow(lua_State* L, int index)
{
	// Uses the caller's state L and not mLuaState, since the argument lies on the stack of the
	// coroutine that made the call.
	lua_checkstack(L, 1);
	lua_pushvalue(L, index);
	auto table = std::make_unique<TLuaTable>(L);
	TWindowStyle style(table.get());
	// The name was stored in the table by the generated constructor. An unknown name and a null
	// class id both end here without a window.
	str typeName = style.GetString("typename", str());
	auto found = mWindowTypes.find(typeName);
	TClassId id = found == mWindowTypes.end() ? nullptr : found->second;
	if (!id)
		return;
	TWindow* window = TWindow::CreateFromId(id);
	if (window)
		InitWindow(window, table.get());
}

void TWindowScript::InitWindow(TWindow* window, TLuaTable* table)
{
	TWindow* parent = GetCurrentParent();
	// On success the parent has taken the window over. Adoption also comes before Init so that
	// Init can look upwards, as TTextEdit::Init does for its modal window.
	if (!parent || !parent->AdoptChild(window, true)) {
		// Never part of the tree, so nothing else can refer to it.
		delete window;
		return;
	}
	TWindowStyle style(table);
	window->Init(style);
	// From here on this window is the current parent, so windows created next become its children
	// until PopWindow.
	mParentStack.push_back(window);

	lua_State* L = mLuaState;
	lua_checkstack(L, 1);
	// Read after Init, which may have set the size. The globals describe the window initialised
	// last, so each further window overwrites them.
	lua_pushinteger(L, window->GetWindowWidth());
	LuaBind::SetGlobal(L, "gDialogWidth");
	lua_pushinteger(L, window->GetWindowHeight());
	LuaBind::SetGlobal(L, "gDialogHeight");
}

// ---- messages ----

void TWindowScript::PushMessage(TMessage* message)
{
	// Leaves one value on the stack for Resume or AppendToQueue to consume. A wrapper is unpacked
	// here and deleted, so the caller must not touch it afterwards.
	lua_State* L = mLuaState;
	if (message->IsKindOf(TLuaMessageWrapper::ClassId())) {
		auto* wrapper = static_cast<TLuaMessageWrapper*>(message);
		wrapper->PushBox(L);
		// The box now lives on the stack; the wrapper has done its work.
		delete wrapper;
		return;
	}
	LuaBind::Push(L, message);
}

// Expects the value on top of the stack and removes it in every case, also when the global is not
// a table.
void TWindowScript::AppendToQueue(char const* name)
{
	lua_State* L = mLuaState;
	lua_checkstack(L, 2);
	LuaBind::GetGlobal(L, name);
	if (!lua_istable(L, -1)) {
		lua_pop(L, 2);
		return;
	}
	// Moves the table below the value, because lua_rawseti takes the value from the top. The index
	// is the length plus one: the first entry goes to 1, and after three entries the next goes to
	// 4.
	lua_insert(L, -2);
	lua_rawseti(L, -2, lua_Integer(lua_rawlen(L, -2)) + 1);
	lua_pop(L, 1);
}

bool TWindowScript::OnMessage(TMessage* message, TLuaFunction* command)
{
	lua_State* L = mLuaState;
	lua_checkstack(L, 3);
	// First of three cases: a coroutine waiting in HandleGetMessage is resumed with the message
	// and, if present, the command.
	if (CoroutineActive() && mWaitState == kWaitingForMessage) {
		if (message)
			PushMessage(message);
		else
			LuaBind::Push(L, new TMessage(TMessage::kCommandOnly, str(), nullptr));
		if (command)
			command->Push(L);
		if (Resume(command ? 2 : 1) != 0)
			mWaitState = 0;
		return true;
	}
	// The coroutine is suspended for some other reason: the command runs at once, the message is
	// not queued, and false reports that it was not taken.
	if (CoroutineActive()) {
		if (command) {
			command->Push(L);
			// One value is left whether the function returned, failed or was not called at all, so
			// the single pop below fits each way.
			if (lua_isfunction(L, -1)) {
				CallProtected(0, 1);
			}
			lua_pop(L, 1);
		}
		return false;
	}
	// With no coroutine there is nobody to resume, so both go into global Lua tables, where script
	// code can fetch them later.
	if (message) {
		PushMessage(message);
		AppendToQueue("gMessageQueue");
	}
	if (command) {
		command->Push(L);
		AppendToQueue("gCommandQueue");
	}
	return true;
}

void TWindowScript::PostWindowMessage(lua_State* L, bool toParent)
{
	// Leaves the message as the only value, and so on top when the wrapper is built. Anything that
	// is not a message is dropped without an error.
	lua_settop(L, 1);
	if (!LuaBind::Get(LuaBind::TypeWrapper<TMessage*>(), L, 1))
		return;
	auto* wrapper = new TLuaMessageWrapper(L);
	TWindowManager* manager = ScriptWindowManager();
	if (!manager) {
		delete wrapper;
		return;
	}
	if (toParent) {
		// The target is the parent of the top modal window, or null when there is no such window
		// or parent.
		TModalWindow* top = manager->GetTopModalWindow();
		wrapper->SetTarget(top ? top->GetParent() : nullptr);
	} else if (wrapper->GetTarget() && !IsLiveWindow(wrapper->GetTarget())) {
		// A message the script kept from an earlier delivery: its window is gone.
		wrapper->SetTarget(nullptr);
	}
	manager->PostWindowMessage(wrapper);
}

void TWindowScript::OnCloseRequested()
{
	// The movie was stopped when the platform took the request (CloseRequested). Only a
	// coroutine suspended in a wait has anything to continue; with none (the usual case:
	// nothing has been started on the state yet) the request concerns no script. Errors of
	// a coroutine that is resumed are still reported by Resume.
	if (CoroutineActive())
		Resume(0);
}

bool TWindowScript::InjectFunction()
{
	lua_State* L = mLuaState;
	lua_checkstack(L, 1);
	// The function is on top of the stack; the nil goes below it, so the coroutine receives (nil,
	// function), the same order as the message and command from OnMessage.
	lua_pushnil(L);
	lua_insert(L, -2);
	return Resume(2) == 0;
}

// ---- labels and strings ----

str TWindowScript::StripKeyFromLabel(str label, str* key)
{
	uint32_t at = label.find('&');
	if (at == str::kNotFound) {
		if (key)
			*key = str();
		return label;
	}
	// "&Play" gives the label "Play" and the key "@P". A marker with nothing after it gives no
	// key, and neither does a byte from 0xC0 up, which is only the start of a longer character.
	unsigned char next = static_cast<unsigned char>(label[at + 1]);
	if (key)
		*key = next != 0 && next < 0xC0 ? str("@") + char(next) : str();
	// Only the first marker is removed; later ones stay in the label.
	return label.erase(at, 1);
}

str TWindowScript::TagHotKey(str hotkey, str label)
{
	if (hotkey.length() == 0)
		return label;
	// The last character of the hotkey is the letter, so the "@P" form from StripKeyFromLabel
	// works. The first match in either case is underlined: "@x" and "Exit" give "E<u>x</u>it".
	char letter = hotkey[hotkey.length() - 1];
	uint32_t at = label.find(letter, str::kIgnoreCase);
	if (at == str::kNotFound)
		return label;
	return label.substr(0, int32_t(at)) + "<u>" + label.substr(at, 1) + "</u>" + label.substr(at + 1);
}

void TWindowScript::SetStringLookup(TStringLookup lookup)
{
	StringLookup() = std::move(lookup);
}

str TWindowScript::LookupString(str key, str const (&params)[5]) const
{
	// A leading "#" marks literal text: "#Play" is answered as "Play" without a lookup. When no
	// lookup is set, the key itself is the answer.
	if (key.length() && key[0] == '#')
		return key.substr(1);
	if (StringLookup())
		return StringLookup()(key, params);
	return key;
}

void TWindowScript::SetButtonName(str name)
{
	mButtonName = name;
	// Each call registers the global again, which just overwrites it; the function reads
	// mButtonName when called, so it answers the latest name.
	LuaBind::SetGlobalFunction(mLuaState, "GetButtonName", TWindowScriptBindings::GetButtonName);
}

void TWindowScript::CloseRequested()
{
	// May be called repeatedly, also without a movie: StartMovie, StopMovie and the destructor all
	// come through here.
	if (!mMovie)
		return;
	mMovie->Stop();
	mMovie.reset();
}

void TWindowScript::UpdateWindow()
{
	// Requests a redraw of the whole screen, not of a single window; without a manager nothing
	// happens.
	if (TWindowManager* manager = ScriptWindowManager())
		manager->InvalidateScreen();
}
