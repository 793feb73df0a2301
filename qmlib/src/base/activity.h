#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// What the main thread is busy with, in a few words ("start-up", "the main loop", "script
// assets/scripts/story.lua, function execute_ride"), for a watcher on another thread that has
// to say why the program did not answer. A scope names what runs inside it and gives the words
// of the scope around it back when it ends; scopes nest, and are opened and closed on the main
// thread only. The words are read under a lock, so any thread may read them at any time.
//
// A scope that opens or ends is a sign that the main thread works on (StillWorking): it went
// from one step of its work to the next (a script's call, even one stopped at once, a level's
// load, a save), as a thread held by something that does not return does not.
class TActivity {
public:
	// Longer words are cut to this many bytes.
	static constexpr size_t kMaxLength = 240;

	explicit TActivity(char const* words);
	~TActivity();
	TActivity(TActivity const&) = delete;
	TActivity& operator=(TActivity const&) = delete;

	// The words of the innermost open scope; empty when none is open.
	static std::string Current();

	// The main thread is still working and will finish what it does (a script's Lua code
	// within its instruction budget, each time the budget is looked at; a scope that opens or
	// ends): a watcher takes a count that moves as a sign that the program is not stuck. A
	// load and a store of an atomic, cheap enough for a hook that runs every thousand
	// instructions.
	static void StillWorking()
	{
		sWork.store(sWork.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
	}
	// The count StillWorking moves; any thread.
	static uint64_t WorkCount() { return sWork.load(std::memory_order_relaxed); }

private:
	// Moved by the main thread only: no read-modify-write needed.
	static inline std::atomic<uint64_t> sWork{0};

	char mOuter[kMaxLength + 1];
};
