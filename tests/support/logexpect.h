#pragma once

// Errors in the debug log fail the test that logs them, unless the test says it expects
// them. Every test program watches the log from its entry point (WatchLogErrors); a test
// that drives damaged data or a failing call declares what it expects for as long as a
// TExpectLogErrors lives:
//
//     TExpectLogErrors expected("damaged");   // at least one error containing "damaged"
//     LoadTheDamagedFile();
//
// An error line matches an expectation when its message contains the expectation's text
// (an empty text matches every error); the innermost matching expectation takes it. An
// error that no expectation takes fails the test at once, naming the line. Warnings and
// information lines never fail a test.

#include <string>

class TExpectLogErrors {
public:
	// The count: exactly that many matching errors, or one of these.
	static constexpr int kOneOrMore = -1;
	static constexpr int kAnyNumber = -2; // tolerated, none required

	explicit TExpectLogErrors(std::string text, int count = kOneOrMore);
	// Fails the test when the matching errors seen do not fit the count.
	~TExpectLogErrors();
	TExpectLogErrors(TExpectLogErrors const&) = delete;
	TExpectLogErrors& operator=(TExpectLogErrors const&) = delete;

	// The matching errors taken so far.
	int Seen() const;

private:
	friend class TLogErrorWatch;
	std::string mText;
	int mCount;
	int mSeen = 0;
};

// Installs the watcher on the debug log; the shared test entry point calls it once.
void WatchLogErrors();
