#pragma once

#include "base/str.h"

#include <cstdint>

struct lua_State;
class TMessage;

// Helpers shared by the script host and its bindings: reading arguments without ever raising
// a Lua error, turning numbers into text the way the scripts expect, and carrying window
// messages across the boundary in message boxes.
//
// Lua unwinds errors and yields with longjmp, which skips C++ destructors: a host function
// that raises (lua_error), calls into Lua unprotected or yields keeps no object with a
// destructor alive in its own frame at that point.
//
// Every host function that scripts can call is pushed through PushFunction (SetGlobalFunction
// does), so that no memory error is ever raised inside it (TScriptLimits). Only wrappers of
// the Lua library's own functions that are written as the library's are (no C++ object in
// their frames, errors raised and Lua called as the library does) are pushed plain, and are
// held to the ceiling as the library is.
namespace LuaBind {

// Picks the Get overload for a parameter type.
template <class T>
struct TypeWrapper {
};

// The registry name of the metatable every message box carries.
inline constexpr char const kMessageMetatable[] = "qmMessageMetatable";

// Argument readers: a missing or unconvertible number gives 0, a missing string the empty
// text, a missing boolean false. Numbers become text as "%.14g" (3.0 reads "3").
double GetNumber(lua_State* L, int index);
// The number saturated to the 32-bit range; NaN gives 0.
int32_t GetInt(lua_State* L, int index);
str GetString(lua_State* L, int index);
bool GetBool(lua_State* L, int index);

// The text of a string or number value (numbers through NumberText); null for any other
// value, which callers turn into the empty text or a placeholder. The value on the stack is
// never changed (unlike lua_tostring, which turns a number into a string in place).
str ToText(lua_State* L, int index, bool* isText = nullptr);
// "%.14g" of the number; whole numbers stored as integers are written exactly.
str NumberText(lua_State* L, int index);
str NumberText(double value);
// Saturating conversions of outside numbers; NaN gives 0.
int32_t ToInt32(double value);
uint32_t ToUInt32(double value);

// The host's reads and writes of globals, raw: a script may give the table of globals a
// metatable, and the host, which reads and writes globals outside every run (a function it is
// about to call, a binding it registers), must never run its "__index" or "__newindex" there,
// where no instruction budget would stop it. GetGlobal pushes the value and returns its type;
// SetGlobal pops the value on top into the global; SetGlobalFunction makes a host function
// the global.
int GetGlobal(lua_State* L, char const* name);
void SetGlobal(lua_State* L, char const* name);
void SetGlobalFunction(lua_State* L, char const* name, int (*function)(lua_State*));

// Pushes a host function as lua_pushcclosure does (the upvalues on top, at most
// kMaxUpvalues, become its upvalues 1 to n), called through a trampoline that marks host code
// as running: the state's memory ceiling is not enforced in it, as a memory error raised there
// would skip its destructors. What it makes is counted; a protected call it makes into Lua
// enforces the ceiling again inside. A cost of a flag saved and given back per call.
inline constexpr int kMaxUpvalues = 3;
void PushFunction(lua_State* L, int (*function)(lua_State*), int upvalues = 0);
// The host function at index, seen through the trampoline; null for any other value.
int (*ToFunction(lua_State* L, int index))(lua_State*);

// Creates the message-box metatable in the registry unless it is there already.
void RegisterMessageMetatable(lua_State* L);
// Pushes a new box for the message; Lua owns the message from now on and deletes it when
// the box is collected. A null message pushes nil.
void Push(lua_State* L, TMessage* message);
// The message in the box at index; null for nil and for anything that is not a box.
TMessage* Get(TypeWrapper<TMessage*>, lua_State* L, int index);

// The metatable's functions. DeleteMessage ignores null.
void DeleteMessage(TMessage* message);
int IndexMessage(lua_State* L);
// A new message with that type and name and no target.
TMessage* CreateNamedMessage(int32_t type, str name);

} // namespace LuaBind
