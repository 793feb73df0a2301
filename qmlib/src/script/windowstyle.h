#pragma once

#include "base/str.h"
#include "window/stylereader.h"

struct lua_State;
class TLuaFunction;
class TLuaTable;

// The view of a window table that a window class reads in Init and PostChildrenInit: typed
// getters by key name, each with a default. A key missing from the window's own table is
// looked up in the current default style (the Lua global "gCurrentDefaultStyle") and then in
// that style's chain of "parent" tables; the own table's "parent" is not followed. A key is
// found as soon as its value is not nil, so a false value is found.
//
// The chain is followed for at most kMaxChainDepth tables and stops at a table seen before,
// so a style whose "parent" leads back to itself ends the search instead of recursing
// forever. Tables are read raw (no metamethods), so a getter never raises a Lua error. Every
// getter leaves the stack as it found it.
//
// A short-lived view: the table handle is not owned.
class TWindowStyle : public TStyleReader {
public:
	// The most tables a lookup visits: the own table, the default style and its parents.
	static constexpr int32_t kMaxChainDepth = 32;

	explicit TWindowStyle(TLuaTable* table) : mTable(table) {}

	double GetNumber(str key, double defaultValue) const override;
	str GetString(str key, str defaultValue) const override;
	// Booleans as they are; numbers true unless 0 (NaN is true); strings and other types
	// are false and logged.
	bool GetBool(str key, bool defaultValue) const override;
	// New handles (caller owns) on whatever value is found; null when not found.
	TLuaFunction* GetFunction(str key) const override;
	TLuaTable* GetTable(str key) override;

	// The lookup with the table to search on top of the stack: true with the value pushed
	// above it, false with nothing pushed. With useDefault the current default style chain
	// follows the table; without it the table's own "parent" chain does.
	bool _GetTag(char const* key, bool useDefault) const;

private:
	// Pushes the own table and runs the lookup; on success the value is on top and the
	// table below it. Returns the state to read on, null when the key was not found (the
	// stack is then as before).
	lua_State* Find(str const& key) const;

	TLuaTable* mTable; // not owned
};
