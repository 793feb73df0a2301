#pragma once

#include "base/str.h"

class TLuaFunction;
class TLuaTable;

// The typed getters a window reads its configuration through (its window table in Lua, with
// the default styles behind it). Each getter answers the default when the key is missing.
// The window script's style implements it over Lua; tests use a plain map.
class TStyleReader {
public:
	virtual ~TStyleReader() = default;

	virtual double GetNumber(str key, double defaultValue) const = 0;
	virtual str GetString(str key, str defaultValue) const = 0;
	virtual bool GetBool(str key, bool defaultValue) const = 0;
	// New handles the caller owns; null when the key is missing.
	virtual TLuaFunction* GetFunction(str key) const = 0;
	virtual TLuaTable* GetTable(str key) = 0;
};
