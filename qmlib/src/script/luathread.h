#pragma once

#include <memory>

struct lua_State;
class TLuaObjectWrapper;

// Keeps a coroutine thread of a state from being collected while a thread script runs on it.
class TLuaThread {
public:
	// Creates a new thread of state and anchors it.
	explicit TLuaThread(lua_State* state);
	virtual ~TLuaThread();
	TLuaThread(TLuaThread const&) = delete;
	TLuaThread& operator=(TLuaThread const&) = delete;

	lua_State* GetThreadState() const { return mThreadState; }

private:
	// Deleting it releases the thread.
	std::unique_ptr<TLuaObjectWrapper> mAnchor;
	lua_State* mThreadState;
};
