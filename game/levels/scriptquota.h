#pragma once

#include <cstddef>

struct lua_State;

// A bound on how many things of one kind the scripts may keep through the host. What a
// script makes with a call (a label, an item on the ground, a bubble, a thread, a request
// waiting for the next frame) lives on after the call, outside the scripts' memory ceiling,
// which counts Lua's own memory only: a script that makes one a frame and never lets go
// would fill the memory, and the session's end, which deletes them all, would take as long
// as the making did. Each bound is far above what a story needs (the demo keeps a handful of
// each kind) and low enough that the session ends at once with every kind full.
//
// The owner asks before it makes one. A refused call makes nothing and returns what it
// returns when it makes nothing; the first refusal of each quota is told in one line naming
// the script and the function (the owners of a session hold their quotas, so that is once a
// session; an owner that outlives sessions calls resetTold when one ends).
//
// Main thread only.
class ScriptQuota {
public:
	// kind: what is counted, as the line names it ("labels and text buttons").
	ScriptQuota(char const* kind, size_t limit) : kind(kind), limit(limit) {}

	// Whether a script may make one more while held are kept; function names the script
	// function in the line of a refusal.
	bool allows(lua_State* L, char const* function, size_t held);
	void resetTold() { told = false; }

private:
	char const* kind;
	size_t limit;
	bool told = false;
};

// The slots of a table that hold something (pointers or owning pointers; null is free).
template <class Slots>
size_t HeldSlots(Slots const& slots)
{
	size_t held = 0;
	for (auto const& slot : slots)
		held += slot ? 1 : 0;
	return held;
}
