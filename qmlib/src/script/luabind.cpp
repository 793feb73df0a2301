/*
 * Moves values between C++ and the Lua stack for host functions. The readers turn a stack value
 * into a plain number, text or flag, with wide numbers saturated. PushFunction wraps a host
 * function in a closure over one of four trampolines, which lifts the memory ceiling around the
 * call, and ToFunction undoes the wrapping by recognising the trampoline. Window messages cross in
 * userdata boxes: Push makes one, Get and IndexMessage read it, and the collector's call of
 * CollectMessage deletes the message.
 */
#include "script/luabind.h"

#include "script/scriptlimits.h"
#include "window/message.h"
#include "base/debug.h"
#include "base/saturate.h"

#include <lua.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace LuaBind {

double GetNumber(lua_State* L, int index)
{
	return lua_tonumberx(L, index, nullptr);
}

int32_t GetInt(lua_State* L, int index)
{
	// Integers are clamped without passing through a double: 5000000000 gives 2147483647. A
	// numeric string such as "12" does not count as an integer here and goes through GetNumber.
	if (lua_isinteger(L, index)) {
		lua_Integer value = lua_tointeger(L, index);
		if (value > INT32_MAX)
			return INT32_MAX;
		if (value < INT32_MIN)
			return INT32_MIN;
		return int32_t(value);
	}
	return ToInt32(GetNumber(L, index));
}

str GetString(lua_State* L, int index)
{
	return ToText(L, index);
}

bool GetBool(lua_State* L, int index)
{
	// Lua's idea of truth: 0 and the empty text are true; nil, false and a missing argument are
	// false.
	return lua_toboolean(L, index) != 0;
}

str NumberText(double value)
{
	return str::getFormatted("%.14g", value);
}

str NumberText(lua_State* L, int index)
{
	if (lua_isinteger(L, index)) {
		// Through "%.14g" the integer 9007199254740993 would read 9.007199254741e+15. A 64-bit
		// integer takes at most 20 characters, so the buffer suffices; to_chars writes no
		// terminator, hence the explicit length.
		char buffer[32];
		auto result = std::to_chars(buffer, buffer + sizeof buffer, int64_t(lua_tointeger(L, index)));
		return str(buffer, uint32_t(result.ptr - buffer));
	}
	return NumberText(double(lua_tonumber(L, index)));
}

str ToText(lua_State* L, int index, bool* isText)
{
	int type = lua_type(L, index);
	if (isText)
		*isText = type == LUA_TSTRING || type == LUA_TNUMBER;
	if (type == LUA_TNUMBER)
		return NumberText(L, index);
	if (type == LUA_TSTRING)
		return str(lua_tostring(L, index));
	return str();
}

int32_t ToInt32(double value)
{
	return SaturateToInt32(value);
}

uint32_t ToUInt32(double value)
{
	return SaturateToUInt32(value);
}

int GetGlobal(lua_State* L, char const* name)
{
	lua_checkstack(L, 2);
	lua_pushglobaltable(L);
	lua_pushstring(L, name);
	int const type = lua_rawget(L, -2);
	lua_remove(L, -2);
	return type;
}

void SetGlobal(lua_State* L, char const* name)
{
	lua_checkstack(L, 2);
	// The stack goes from (value, table) to (table, value), (table, value, name) and (table, name,
	// value), the order lua_rawset needs.
	lua_pushglobaltable(L);
	lua_insert(L, -2);
	lua_pushstring(L, name);
	lua_insert(L, -2);
	lua_rawset(L, -3);
	lua_pop(L, 1);
}

void SetGlobalFunction(lua_State* L, char const* name, int (*function)(lua_State*))
{
	PushFunction(L, function);
	SetGlobal(L, name);
}

namespace {

// The function is the last upvalue, after the host function's own. A longjmp out of the host
// function (a yield) skips giving the mark back; its resumer gives back its own.
template <int Upvalues>
int CallHostFunction(lua_State* L)
{
	auto const function = lua_tocfunction(L, lua_upvalueindex(Upvalues + 1));
	TScriptLimits* const limits = TScriptLimits::Of(L);
	if (!limits)
		return function(L);
	bool const enforced = limits->EnforceCeiling(false);
	int const results = function(L);
	limits->EnforceCeiling(enforced);
	// Only done once the host function has returned: a longjmp from here skips none of the
	// destructors in its frame.
	if (limits->Stopped())
		limits->StopOnReturn(L);
	return results;
}

constexpr lua_CFunction kTrampolines[kMaxUpvalues + 1] = {CallHostFunction<0>,
	CallHostFunction<1>, CallHostFunction<2>, CallHostFunction<3>};

} // namespace

void PushFunction(lua_State* L, int (*function)(lua_State*), int upvalues)
{
	if (upvalues < 0 || upvalues > kMaxUpvalues) {
		WriteDbgError("LuaBind::PushFunction: %d upvalues, at most %d", upvalues, kMaxUpvalues);
		std::abort();
	}
	lua_checkstack(L, 1);
	lua_pushcfunction(L, function);
	// The host function lies above the caller's upvalues and so becomes the last one: with 2
	// upvalues it is number 3, and it still finds its own at 1 and 2.
	lua_pushcclosure(L, kTrampolines[upvalues], upvalues + 1);
}

int (*ToFunction(lua_State* L, int index))(lua_State*)
{
	lua_CFunction const trampoline = lua_tocfunction(L, index);
	for (int upvalues = 0; upvalues <= kMaxUpvalues; ++upvalues) {
		if (trampoline != kTrampolines[upvalues])
			continue;
		lua_checkstack(L, 1);
		if (!lua_getupvalue(L, index, upvalues + 1))
			return nullptr;
		lua_CFunction const function = lua_tocfunction(L, -1);
		lua_pop(L, 1);
		return function;
	}
	return nullptr;
}

namespace {

// The box is a full userdata holding one pointer; the metatable check keeps foreign
// userdata from being taken for a message.
TMessage** Box(lua_State* L, int index)
{
	return static_cast<TMessage**>(luaL_testudata(L, index, kMessageMetatable));
}

int CollectMessage(lua_State* L)
{
	TMessage** box = Box(L, 1);
	if (box) {
		// Cleared first, so that a second call finds nothing to delete.
		TMessage* message = *box;
		*box = nullptr;
		DeleteMessage(message);
	}
	return 0;
}

} // namespace

void DeleteMessage(TMessage* message)
{
	delete message;
}

int IndexMessage(lua_State* L)
{
	TMessage** box = Box(L, 1);
	// A number as key is turned away here, before lua_tostring could change it into a string in
	// place.
	if (!box || !*box || lua_type(L, 2) != LUA_TSTRING)
		return 0;
	char const* key = lua_tostring(L, 2);
	if (std::strcmp(key, "type") == 0) {
		lua_pushinteger(L, (*box)->GetType());
		return 1;
	}
	if (std::strcmp(key, "name") == 0) {
		lua_pushstring(L, (*box)->GetName().c_str());
		return 1;
	}
	return 0;
}

void RegisterMessageMetatable(lua_State* L)
{
	lua_checkstack(L, 3);
	if (luaL_newmetatable(L, kMessageMetatable)) {
		PushFunction(L, CollectMessage);
		lua_setfield(L, -2, "__gc");
		PushFunction(L, IndexMessage);
		lua_setfield(L, -2, "__index");
		// Hidden from scripts (getmetatable gives false): a script that put a function of
		// its own in __gc would have it run by the collector, outside every budget.
		lua_pushboolean(L, 0);
		lua_setfield(L, -2, "__metatable");
	}
	lua_pop(L, 1);
}

void Push(lua_State* L, TMessage* message)
{
	lua_checkstack(L, 2);
	if (!message) {
		lua_pushnil(L);
		return;
	}
	// Has to come before the box gets its metatable: Lua marks a userdata for finalization only if
	// "__gc" is already in the metatable at that moment.
	RegisterMessageMetatable(L);
	auto** box = static_cast<TMessage**>(lua_newuserdatauv(L, sizeof(TMessage*), 0));
	*box = message;
	luaL_setmetatable(L, kMessageMetatable);
}

TMessage* Get(TypeWrapper<TMessage*>, lua_State* L, int index)
{
	TMessage** box = Box(L, index);
	return box ? *box : nullptr;
}

TMessage* CreateNamedMessage(int32_t type, str name)
{
	return new TMessage(type, name, nullptr);
}

} // namespace LuaBind
