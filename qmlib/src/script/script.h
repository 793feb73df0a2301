#pragma once

#include "base/animtask.h"
#include "base/str.h"
#include "script/scriptlimits.h"

#include <cstdint>
#include <memory>
#include <vector>

struct lua_State;
class TLuaTable;
class TLuaThread;

// The host of one Lua state (or of one thread of it): opens the state with the base,
// coroutine, string, table and math libraries only, installs the host's globals, runs script
// files and text, calls functions under the error reporter "_ALERT", and keeps one coroutine
// (the state coroutine) that a script started through the host may suspend in a yield. The
// host resumes it as a timed task, or when something is delivered to it.
//
// The state coroutine runs on a dedicated coroutine thread of the state (the main thread of
// a state cannot yield); calls through RunFunction run on the script's own thread, which is
// therefore never suspended. A coroutine that fails is replaced by a fresh thread.
//
// Files load as text through the framework's file layer ("dofile" and "loadfile" included);
// "load" accepts text only. Compiled chunks are loaded only from the host's own cache
// (TScriptCode). "print" writes to the standard output as the base library's does, with the
// control characters of what it prints written out as the debug log writes them.
//
// The state stays open while its opening script or any thread script made from it lives: a
// thread script may outlive the script that opened its state, and the state is closed by
// whichever goes last.
//
// Each state opened here has limits (TScriptLimits): a memory ceiling, and an instruction
// budget for every outermost call or resume. A script that passes one is stopped with one
// log line; the call fails, or the coroutine is replaced as a failed one is. No Lua of a
// script runs where no budget reaches it: no table of a script gets a finalizer
// ("setmetatable" leaves "__gc" out, saying so once for each script), as Lua runs finalizers
// with its hooks off; a coroutine that a stop ended is never closed ("coroutine.close" and the
// functions of "coroutine.wrap" leave it as it is), as its "__close" handlers would run
// where the stop left the hooks off; a script's "_ALERT" runs within the budget of the call it
// reports on, and so does the one told a compile error; and the host reads and writes globals
// raw (LuaBind::GetGlobal), never running a metamethod a script gave the table of globals.
//
// While a script runs, the program is busy with it (TActivity): with the script and the
// function that was called or resumed.
//
// Main thread only.
class TScript : public TAnimTask {
public:
	// With a null state opens a new one, which this script owns; a state opened by another
	// script (one of its threads) is used as it is; any other state is taken over and set up.
	// The task starts paused.
	explicit TScript(lua_State* state);
	~TScript() override;

	// Opens the libraries and defines the host's globals ("_ALERT", "DebugOut", "toparams",
	// "DumpTable" and its helpers, the file loaders, "setmetatable", "print").
	void LuaInit();

	// Runs a script file given by logical name; true when it was found, compiled and ran.
	bool RunScript(str file);
	// Compiles and runs text (length -1: all of it) and leaves exactly results values on the
	// stack (nils when it failed).
	void DoLuaString(str text, int32_t length = -1, int32_t results = 0);
	// Calls the function below the args arguments on top of the stack and leaves results
	// values in their place. 0 on success, else the Lua error code. A single function result
	// is started as the state coroutine (the function stays on the stack as the result).
	// While the coroutine is suspended, a call wanting at most one result is offered to
	// InjectFunction as a closure over the first six arguments.
	int32_t RunFunction(int32_t args, int32_t results);
	// Resumes the suspended coroutine with the top args values as the results of its yield;
	// a coroutine that has not started (or has ended) instead starts the function below the
	// args values with them as its arguments. 0 on success (finished or suspended), else
	// the error code, logged as "lua_resume ERROR: <function>: <message>" (the function
	// started through PushFunction, else the script the error came from). A failure that
	// repeats (a function started again every frame) is logged once.
	int32_t Resume(int32_t args);
	// Pushes the global of that name, to be called by the next RunFunction or started by the
	// next Resume; an error of that call names the function ("Lua error: <function>: ...",
	// "lua_resume ERROR: <function>: ..."), so that a missing or failing function of the
	// scripts is found by its name.
	void PushFunction(str name);
	// True exactly while the coroutine is suspended in a yield.
	bool CoroutineActive(int32_t unused = 0) const;

	// Task step: resumes the coroutine with no values; pauses the task once the coroutine is
	// no longer suspended.
	bool Animate() override;
	// Offered a function (on top of the stack) to run while the coroutine is suspended. This
	// version pops it and declines.
	virtual bool InjectFunction();

	// A new script on a new coroutine thread of this state; the globals are shared.
	std::unique_ptr<TScript> NewThread();

	void SetGlobalString(str name, str value);
	// The top value as text (numbers as "%.14g"), popped.
	str PopString();
	// Keeps a handle until the next outermost call or resume, then deletes it.
	void DeferDeleteTable(std::unique_ptr<TLuaTable> table);
	size_t GetDeferredCount() const { return mDeferredTables.size(); }

	lua_State* GetState() const { return mLuaState; }
	// The thread the state coroutine runs on.
	lua_State* GetCoroutine() const;
	// The script that opened the state the thread belongs to; null when it is gone or the
	// state was not opened by a script.
	static TScript* GetHost(lua_State* L);

	// Loads a script file through the file layer as text and pushes the compiled chunk
	// (LUA_OK) or an error message. The chunk is named "@" + file.
	static int LoadFile(lua_State* L, str file);
	// The largest script file read.
	static constexpr uint32_t kMaxScriptSize = 16u * 1024u * 1024u;

	// The search path set as LUA_PATH before text is compiled.
	static str mLuaPath;

protected:
	// Pushes the error reporter: the global "_ALERT" when it is a function, else the
	// built-in one.
	static void PushAlert(lua_State* L);
	// Calls the function below args arguments under the error reporter; logs the
	// too-many-results line when results is 2 or more and the call fails.
	int32_t CallProtected(int32_t args, int32_t results);
	// True after a call or resume failed because the script passed a limit (until the next
	// one starts): the stop has been logged already, so the caller's own error line is left
	// out.
	bool ScriptStopped() const;

	lua_State* mLuaState;
	// Set only on scripts made by NewThread.
	std::unique_ptr<TLuaThread> mThread;
	// The function PushFunction pushed, until the call or start that takes it; the function
	// the coroutine started, for the error lines of its later resumes.
	str mCallName;
	str mRunName;
	// Deleted at the next outermost call or resume.
	std::vector<std::unique_ptr<TLuaTable>> mDeferredTables;

private:
	// Closes the state when the last script on it goes.
	struct TStateOwner {
		explicit TStateOwner(lua_State* state) : mState(state) {}
		~TStateOwner();
		lua_State* mState;
		// Null for a state that is used as it is.
		std::unique_ptr<TScriptLimits> mLimits;
	};

	// Counts nested calls and resumes on the state; deferred handles are deleted only
	// outside all of them.
	struct TCallGuard {
		explicit TCallGuard(TScript* script);
		~TCallGuard();
		int32_t* mDepth;
	};

	void FlushDeferred();
	int32_t* DepthCounter();
	void NewCoroutine();
	bool CoroutineIdle() const;


	void StartCoroutine();

	std::shared_ptr<TStateOwner> mOwner;
	// The state coroutine's thread, anchored in the registry under this field's address.
	lua_State* mCoroutine = nullptr;
	int32_t mCallDepth = 0;
	// The limits of the state; null when it has none.
	TScriptLimits* mLimits = nullptr;
};
