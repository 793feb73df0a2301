// The close watch: when a close request waits, how long the program is given to answer it,
// and a program that never answers (its main thread held by something that does not return)
// ended after that time with one line saying what held it.
#include "base/activity.h"
#include "platform/closewatchdog.h"
#include "platform/exec.h"
#include "support/poll.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <unistd.h>

namespace {

constexpr uint64_t kPatience = TCloseWatchdog::kPatienceMs;

TEST(CloseWatchdogTest, ARequestIsOverdueOncePatienceHasPassedWithoutATurnOfThePump)
{
	struct Case {
		char const* name;
		uint64_t now, requested, pumped;
		bool overdue;
	} const cases[] = {
		{"no request", 100000, 0, 0, false},
		{"request, pump never turned, just in time", 100000, 100000 - kPatience + 1, 0, false},
		{"request, pump never turned, too late", 100000, 100000 - kPatience, 0, true},
		{"pump last turned before the request", 100000, 100000 - kPatience, 1000, true},
		// A loading that goes on pumping acts on the request when it is done.
		{"pump still turning", 100000, 1000, 100000 - 10, false},
		{"pump stopped after the request", 100000, 1000, 100000 - kPatience, true},
		{"clock read before the pump's last turn", 1000, 500, 2000, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(TCloseWatchdog::Overdue(c.now, c.requested, c.pumped), c.overdue);
	}
}

// Stands for a main thread held by C code a script called: it asks to be closed and then
// never comes back to the event pump (a program that was not ended comes back after the
// test's patience, and the test fails).
void StuckEntry(TPlatform*, char const*)
{
	TActivity stuck("a stuck entry");
	kill(getpid(), SIGTERM);
	testpoll::Poll([] { return false; }, std::chrono::milliseconds(100));
}

TEST(CloseWatchdogDeathTest, AProgramThatDoesNotAnswerASignalEndsWithOneLine)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			char const* args[] = {"game"};
			QuillmoorExec(1, args, StuckEntry, false);
			std::_Exit(0);
		},
		::testing::ExitedWithCode(1),
		"did not answer a request to close within 5 seconds \\(busy with a stuck entry\\); it "
		"ends now");
}

} // namespace
