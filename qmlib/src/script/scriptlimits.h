#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct lua_Debug;
struct lua_State;

// The limits of one Lua state, so that no script can freeze the program: a ceiling on the
// memory the state holds, and a budget of instructions for each run, a run being an
// outermost call or resume that the host makes into the state (calls the state makes back
// into the host, and the host's calls from there, belong to the same run).
//
// The ceiling is kept by the state's allocator, which refuses to grow past it only where a
// memory error is caught by the host's own protected call: while the Lua code of one of the
// host's calls or resumes runs (TLuaCode), Lua's library functions included, as they keep no
// C++ object in their frames. Everywhere else it counts what it gives and refuses nothing:
// host code between protected calls (a refusal there would be raised outside every protected
// call: Lua's panic, and the program's end) and the host functions that scripts call (Lua
// unwinds a memory error with longjmp, which would skip their C++ destructors: leaks, and
// guards left raised). Their trampoline (LuaBind::PushFunction) marks host code as running;
// a protected call they make into Lua enforces the ceiling again inside it. What they make
// unrefused is bounded by what one call hands back (each kind of thing that scripts make
// through the host is bounded on its own), and counts all the same: a state left over its
// ceiling fails at its script's next growth, inside a protected call, and that script is
// stopped as any other. The marks are values saved and given back at the protected-call
// boundaries, never destructors in a frame that a longjmp may skip: the only way out of a
// host function other than its return is a yield (a host function raises no error), and every
// resumer gives its own mark back, the host's and coroutine.resume alike.
//
// The budget is kept by a count hook on each thread of the state. A script stopped by either
// is reported once, when the outermost run ends, with one error line naming the script and the
// limit it passed; the host ends the call or the coroutine as it ends a failed one and the
// state stays usable. While a stopped run unwinds, every Lua instruction it still reaches
// raises again, so that no protected call inside the script can keep it going. The stop is
// raised as a memory error, which Lua hands to no message handler: a handler runs where the
// error is raised, and the stop is raised inside the hook, where hooks are off and no budget
// would reach the handler. (For the same reason the host gives no table of a script a
// finalizer, and leaves a coroutine that a stop ended unclosed: see TScript.) The hook runs
// before a function's body, never inside a host function's frame, and raises the stop with
// the ceiling enforced, whatever mark is in force where it looks.
// Each look of the budget that finds the run within it says that the program is still
// working (TActivity::StillWorking), for the close watch: a long frame of Lua finishes before
// a close is acted on, unless it is still running TCloseRequest::kScriptGraceMs after the
// request. Then it is stopped as a script past a limit is (one line for the request, naming
// the script), and so is every run into the state while the request waits, at its first look,
// so that the program comes back to answer. While a request waits every call a script makes
// is a look too (the hook is called at each; it returns at once while none waits): a loop
// over C calls that each take long is looked at between two of them, not only every
// kHookInterval instructions.
//
// Both limits are settings, read when the state opens and again at the start of each run;
// a missing, zero or unreadable value gives the default, and a value past the range below its
// nearest end (a budget so large that a looping script would freeze the game for minutes, a
// ceiling above what the machine can give), each told once.
//
// Main thread only.
class TScriptLimits {
public:
	static constexpr char const kInstructionBudgetKey[] = "scriptinstructionbudget";
	static constexpr char const kMemoryLimitKey[] = "scriptmemorylimit";
	static constexpr uint64_t kDefaultInstructionBudget = 100000000;
	static constexpr uint64_t kDefaultMemoryLimit = uint64_t(256) << 20;
	static constexpr uint64_t kMinInstructionBudget = 10000;
	static constexpr uint64_t kMaxInstructionBudget = 1000000000;
	static constexpr uint64_t kMinMemoryLimit = uint64_t(1) << 20;
	static constexpr uint64_t kMaxMemoryLimit = uint64_t(4) << 30;
	// Instructions between two looks at the budget: it is kept to within this many.
	static constexpr int kHookInterval = 1000;

	TScriptLimits();
	TScriptLimits(TScriptLimits const&) = delete;
	TScriptLimits& operator=(TScriptLimits const&) = delete;

	// Opens a state whose memory is kept by these limits and watches its main thread (the
	// threads made from it later inherit the watch). Null when no state could be opened.
	lua_State* NewState();
	// Puts these limits on a state opened elsewhere: its allocator is wrapped, counting what
	// the state holds already.
	void Attach(lua_State* L);
	// Watches a thread that exists already, unless something else hooks it.
	static void Watch(lua_State* thread);
	// The limits of the state the thread belongs to; null for a state without them.
	static TScriptLimits* Get(lua_State* L);

	// One run into the state, for as long as it lives; runs nest.
	class TRun {
	public:
		explicit TRun(TScriptLimits* limits);
		~TRun();
		TRun(TRun const&) = delete;
		TRun& operator=(TRun const&) = delete;

	private:
		TScriptLimits* mLimits;
	};

	// The Lua code of one protected call or resume that the host makes into the state: the
	// ceiling is enforced inside it, and the mark in force before comes back after it (the
	// call catches every error and yield, so this frame is never jumped over).
	class TLuaCode {
	public:
		explicit TLuaCode(TScriptLimits* limits)
			: mLimits(limits), mEnforced(limits && limits->EnforceCeiling(true)) {}
		~TLuaCode()
		{
			if (mLimits)
				mLimits->EnforceCeiling(mEnforced);
		}
		TLuaCode(TLuaCode const&) = delete;
		TLuaCode& operator=(TLuaCode const&) = delete;

	private:
		TScriptLimits* mLimits;
		bool mEnforced;
	};

	// The limits whose allocator the state uses; null for a state without them. Cheap
	// enough for every call of a host function.
	static TScriptLimits* Of(lua_State* L);
	// Enforces the ceiling or stops enforcing it; the answer is whether it was enforced.
	bool EnforceCeiling(bool enforce)
	{
		bool const was = mEnforced;
		mEnforced = enforce;
		return was;
	}
	bool CeilingEnforced() const { return mEnforced; }
	// A host function returns to the thread's Lua code after its own call into Lua was
	// stopped: the stop reaches that code at its first instruction, as it reaches every Lua
	// instruction of a stopped run.
	void StopOnReturn(lua_State* thread);

	// After a call or resume of the current run failed with that status: a memory error
	// that follows a refusal of the ceiling stops the script named there ("short source" of
	// the function that was running).
	void NoteFailure(int status, char const* scriptName);
	// True from the moment a script is stopped until the next run begins: the usual error
	// lines of the failed call are left out then, as the stop line says it all.
	bool Stopped() const { return mStop != EStop::kNone; }

	uint64_t GetInstructionBudget() const { return mInstructionBudget; }
	uint64_t GetMemoryLimit() const { return mMemoryLimit; }
	// Bytes the state holds now.
	uint64_t GetMemoryUsed() const { return mUsed; }

private:
	enum class EStop { kNone, kInstructions, kMemory, kClose };

	static void* Allocate(void* data, void* block, size_t oldSize, size_t newSize);
	static void Hook(lua_State* L, lua_Debug* record);
	void ReadSettings();
	void Begin();
	void End();
	void Stop(EStop stop, char const* scriptName);
	// Ends the stopped run at the instruction or call the hook was called for (the memory
	// error raised there does not return).
	void RaiseStop(lua_State* L);

	// The allocator underneath (lua_Alloc); null for the C library's.
	void* (*mBaseAlloc)(void*, void*, size_t, size_t) = nullptr;
	void* mBaseData = nullptr;
	uint64_t mUsed = 0;
	uint64_t mMemoryLimit = kDefaultMemoryLimit;
	uint64_t mInstructionBudget = kDefaultInstructionBudget;
	// Instructions of the current run, counted by the hook.
	uint64_t mSpent = 0;
	int32_t mDepth = 0;
	// Set while the Lua code of one of the host's protected calls runs, and no host function
	// of it (TLuaCode, LuaBind::PushFunction).
	bool mEnforced = false;
	EStop mStop = EStop::kNone;
	bool mReported = false;
	// Set when the allocator refused something during the current run.
	bool mRefused = false;
	std::string mStopName;
	// The close request that stopped the run (when it came, TCloseRequest::Time).
	uint64_t mCloseRequest = 0;
};
