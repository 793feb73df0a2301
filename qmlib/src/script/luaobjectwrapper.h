#pragma once

struct lua_State;

// A handle that keeps one Lua value alive beyond the call that produced it: the value is
// anchored in the registry under the handle's own address (a light userdata key), so it can
// be pushed again at any time and cannot be collected while the handle lives. Deleting the
// handle removes the anchor.
//
// The handle keeps the main thread of the state, never the thread it was made on: the
// registry is shared by every thread of a state, and a coroutine thread may be collected
// while the handle still lives. A handle must be deleted before its state is closed.
class TLuaObjectWrapper {
public:
	// Takes the value on top of the stack of state (any thread of the state), pops it and
	// anchors it.
	explicit TLuaObjectWrapper(lua_State* state);
	virtual ~TLuaObjectWrapper();
	TLuaObjectWrapper(TLuaObjectWrapper const&) = delete;
	TLuaObjectWrapper& operator=(TLuaObjectWrapper const&) = delete;

	// Pushes the anchored value on the main thread of the state.
	void Push() const;
	// Pushes the anchored value on the given thread of the same state.
	void Push(lua_State* thread) const;
	// The main thread of the state the value lives in.
	lua_State* GetState() const { return mLuaState; }

protected:
	lua_State* mLuaState;
};
