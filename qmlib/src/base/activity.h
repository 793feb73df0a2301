#pragma once

#include <cstddef>
#include <string>

// What the main thread is busy with, in a few words ("start-up", "the main loop", "script
// assets/scripts/story.lua, function execute_ride"), for a watcher on another thread that has
// to say why the program did not answer. A scope names what runs inside it and gives the words
// of the scope around it back when it ends; scopes nest, and are opened and closed on the main
// thread only. The words are read under a lock, so any thread may read them at any time.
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

private:
	char mOuter[kMaxLength + 1];
};
