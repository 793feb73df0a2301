#pragma once

#include "base/color.h"
#include "script/luaobjectwrapper.h"
#include "base/str.h"

#include <memory>

// A handle on a Lua table (or, when made from another value, that value) that reads list
// entries by position: colour lists, number lists, sub-tables. Named keys are read through
// TWindowStyle. Entries are read raw (no metamethods run), so a getter can never raise a Lua
// error; a handle on a value that is not a table reads every entry as missing. Every getter
// leaves the stack as it found it.
class TLuaTable : public TLuaObjectWrapper {
public:
	// Takes the value on top of the stack, pops it and anchors it.
	explicit TLuaTable(lua_State* state) : TLuaObjectWrapper(state) {}

	// Pushes the entry for key and returns true; pushes nothing and returns false when the
	// entry is nil.
	bool PushValue(double key) const;
	// The entry as a number (a non-number gives 0), or the default when the entry is nil.
	double GetNumber(double key, double defaultValue) const;
	// The entry as text (numbers as "%.14g"; other types give the empty text), or the
	// default when nil.
	str GetString(double key, str defaultValue) const;
	// A new handle on the entry when it is a table, else null.
	std::unique_ptr<TLuaTable> GetTable(double key) const;
	// Reads a list {r, g, b[, a]}; each missing component keeps the default's.
	TColor GetColor(double key, TColor const& defaultValue) const;

	// Hands the handle to the deferred deletion of the script that opened its state: it is
	// deleted at that script's next outermost call or resume, so it stays valid for the
	// rest of the binding that made it. False when the state has no script: the handle is
	// then deleted at once.
	static bool DeferDelete(std::unique_ptr<TLuaTable> table);
};
