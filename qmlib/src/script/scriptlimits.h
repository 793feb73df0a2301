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
// The ceiling is kept by the state's allocator, which during a run refuses to grow past it,
// so that Lua raises a memory error where the script asked for the memory (outside runs the
// host's own allocations could not catch that error, so they are only counted). The budget is kept by a count
// hook on each thread of the state. A script stopped by either is reported once, when the
// outermost run ends, with one error line naming the script and the limit it passed; the host
// ends the call or the coroutine as it ends a failed one and the state stays usable. While a
// stopped run unwinds, every Lua instruction it still reaches raises again, so that no
// protected call inside the script can keep it going. The stop is raised as a memory error,
// which Lua hands to no message handler: a handler runs where the error is raised, and the
// stop is raised inside the hook, where hooks are off and no budget would reach the handler.
// (For the same reason the host gives no table of a script a finalizer, and leaves a
// coroutine that a stop ended unclosed: see TScript.)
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
	EStop mStop = EStop::kNone;
	bool mReported = false;
	// Set when the allocator refused something during the current run.
	bool mRefused = false;
	std::string mStopName;
	// The close request that stopped the run (when it came, TCloseRequest::Time).
	uint64_t mCloseRequest = 0;
};
