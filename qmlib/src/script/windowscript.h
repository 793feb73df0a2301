#pragma once

#include "base/classid.h"
#include "script/script.h"
#include "base/str.h"
#include "window/windowscriptinterface.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TFlashHost;
class TLuaTable;
class TMessage;
class TWindow;

// The window system's Lua host: the script the platform creates on a fresh state and attaches
// to the window manager, which runs it as a platform task. Its Lua globals build windows from
// window tables (the type name of a table picks the window class), find windows by name in
// the top modal window and change them, push and pop modal windows, post messages and wait
// for messages inside the script's coroutine. The built-in window-script library, written on
// top of them, runs once at construction.
//
// Messages that no window handled and button commands arrive through OnMessage: they resume
// the coroutine when it waits in "HandleGetMessage", else go to the library's queues.
//
// The bindings never raise Lua errors: missing numbers read 0, strings empty, booleans false.
// They find this script through the registry, so a binding called after the script is gone
// does nothing.
class TWindowScript : public TScript, public TWindowScriptInterface {
public:
	// mWaitState value while the coroutine waits in "HandleGetMessage".
	static constexpr int32_t kWaitingForMessage = 3;
	// The longest wait in "HandleGetMessage", in milliseconds; longer ones (math.huge
	// included) wait this long. Task times are compared through their signed 32-bit
	// difference, so a wait of 2^31 ms or more would read as due at once.
	static constexpr uint32_t kMaxWaitMs = 0x7FFFFFFFu;

	// Null: a new state. Registers the bindings, the window types and the message
	// metatable, then runs the built-in library.
	explicit TWindowScript(lua_State* state);
	// Collects every message box still alive (deleting its message) before the state goes.
	~TWindowScript() override;

	// ---- what the window manager calls ----
	bool OnMessage(TMessage* message, TLuaFunction* command) override;
	// Resumes the coroutine with no values.
	void OnCloseRequested() override;
	void NewModalWindow(TModalWindow* window) override;
	void PushWindow(TWindow* window) override;
	// Defines the Lua constructor of the type and maps the name to the class.
	void AddWindowType(str name, TClassId classId) override;
	bool EnableStringTable(bool enable) override;
	// Registers "XSellWindow" and the global "SetTopModalOnly".
	void OnAttached(TWindowManager* manager) override;
	bool HoldsWindow(TWindow* window) const override;
	void OnDestroyWindow(TWindow* window) override;
	TTask* GetTask() override { return this; }

	// Resumes the waiting coroutine with nil and the function on top of the stack, which the
	// library runs as a command; true when the resume succeeded.
	bool InjectFunction() override;
	// Stops and deletes a movie that is kept.
	void CloseRequested() override;
	// The movie started by "StartMovie" and not yet stopped; null when none.
	TFlashHost* GetMovie() const { return mMovie.get(); }

	// ---- helpers that the bindings use and others may call ----
	// Removes the first "&" of a label; *key gets "@" and the byte after it (empty at the
	// end of the text or before a multi-byte character).
	static str StripKeyFromLabel(str label, str* key);
	// The label with the first occurrence (ignoring case) of the hotkey's last byte put
	// between "<u>" and "</u>".
	static str TagHotKey(str hotkey, str label);
	// "#word" gives "word"; any other key goes to the string lookup with its parameters.
	str LookupString(str key, str const (&params)[5]) const;
	void UpdateWindow();
	// Stores the name of the button whose command runs now; the command reads it with the
	// Lua global "GetButtonName", a host function that returns the stored name.
	void SetButtonName(str name);
	str GetButtonName() const { return mButtonName; }

	// The window the next created window is adopted into; null when there is none.
	TWindow* GetCurrentParent() const;
	int32_t GetWaitState() const { return mWaitState; }
	bool IsStringTableEnabled() const { return mUseStringTable; }
	// Type name to class; a null class creates nothing.
	std::map<str, TClassId> const& GetWindowTypes() const { return mWindowTypes; }

	// The string table plugs in here: the text of a key with its five parameters. Without
	// a lookup every key reads as itself.
	using TStringLookup = std::function<str(str key, str const (&params)[5])>;
	static void SetStringLookup(TStringLookup lookup);

	// The window script whose bindings live in the state; null when it is gone.
	static TWindowScript* FromState(lua_State* L);

private:
	friend struct TWindowScriptBindings;

	void RegisterBindings();
	// Pushes the message for Lua: a script-posted message as the box the script posted (the
	// wrapper is freed), any other in a new box that owns it.
	void PushMessage(TMessage* message);
	// Appends the value on top of the stack to the list in the global name (popped).
	void AppendToQueue(char const* name);
	// Creates one window from the table at index of L ("GenericCreate").
	void CreateCustomWindow(lua_State* L, int index);
	void InitWindow(TWindow* window, TLuaTable* table);
	// The child named name of the top modal window or of the first ancestor of it that has
	// one.
	TWindow* FindInModalChain(str name) const;
	void PostWindowMessage(lua_State* L, bool toParent);

	// The current-parent stack: the last entry adopts the next created window.
	std::vector<TWindow*> mParentStack;
	std::map<str, TClassId> mWindowTypes;
	int32_t mWaitState = 1;
	bool mUseStringTable = false;
	str mButtonName;
	std::unique_ptr<TFlashHost> mMovie;
};
