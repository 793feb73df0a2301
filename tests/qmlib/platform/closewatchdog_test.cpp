// The close watch: when a close request waits, how long the program is given to answer it,
// a program that never answers (its main thread held by something that does not return, the
// log itself included) ended after that time with one line saying what held it, and each
// close signal taken as a request from the start to the very end of the process.
#include "app/platform.h"
#include "base/activity.h"
#include "base/debug.h"
#include "base/event.h"
#include "platform/closewatchdog.h"
#include "platform/exec.h"
#include "support/poll.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <sys/wait.h>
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

// The main thread that goes from one step of its work to the next (a script's call, even one
// stopped at once; a level's load) is not stuck: each step that begins or ends moves the count
// the watch takes for a sign of work, as the rest of a start after a stopped script does.
TEST(CloseWatchdogTest, EachStepThatBeginsOrEndsIsASignOfWork)
{
	uint64_t work = TActivity::WorkCount();
	{
		TActivity step("loading a level");
		EXPECT_GT(TActivity::WorkCount(), work);
		work = TActivity::WorkCount();
	}
	EXPECT_GT(TActivity::WorkCount(), work);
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

// Stands for a main thread held inside the log by a stream that takes nothing: the line the
// watch writes as it ends the program must not wait for the log.
void StuckInTheLog(TPlatform*, char const*)
{
	TActivity stuck("a line of the log");
	SetDbgSink([](EDbgLevel, char const*) { testpoll::Poll([] { return false; }); });
	kill(getpid(), SIGTERM);
	WriteDbg("a line that never gets out");
}

TEST(CloseWatchdogDeathTest, AProgramHeldInsideTheLogStillEndsWithItsLine)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			// A watch that waited for the log would never end the program: the alarm does,
			// with a status the test does not expect.
			alarm(60);
			char const* args[] = {"game"};
			QuillmoorExec(1, args, StuckInTheLog, false);
			std::_Exit(0);
		},
		::testing::ExitedWithCode(1),
		"error: The program did not answer a request to close within 5 seconds \\(busy with a "
		"line of the log\\); it ends now");
}

// The signal the entry below sends itself.
int gCloseSignal = 0;

// Asks to be closed by the signal, and answers the request as it comes through the pump.
void SignalAndAnswer(TPlatform* platform, char const*)
{
	raise(gCloseSignal);
	TEvent event{};
	testpoll::Poll([&] {
		platform->GetEvent(&event);
		return event.mType == TEvent::kCloseRequested;
	});
	if (event.mType == TEvent::kCloseRequested)
		platform->Exit(0);
}

// A close signal (a kill, the terminal's interrupt, the terminal's hang-up) is a request the
// program answers: it ends as it chose, with status 0, however many more of the signal come
// after, also once the watch has stopped and the program takes its last steps.
TEST(CloseWatchdogDeathTest, EachCloseSignalIsARequestToTheVeryEnd)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
		SCOPED_TRACE(signal);
		gCloseSignal = signal;
		EXPECT_EXIT(
			{
				char const* args[] = {"game"};
				QuillmoorExec(1, args, SignalAndAnswer, false);
				for (int i = 0; i < 20; ++i)
					raise(signal);
				std::exit(0);
			},
			::testing::ExitedWithCode(0), "");
	}
}

// Whether the signal is ignored in this process.
bool Ignored(int signal)
{
	struct sigaction action = {};
	return sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// Finds the hang-up still ignored, in the program and in a process it forks, and then closes as
// SignalAndAnswer does with SIGTERM; exits with 3 when the hang-up is not ignored.
void HangUpIgnored(TPlatform* platform, char const* arguments)
{
	raise(SIGHUP);
	pid_t const child = fork();
	if (child == 0)
		_exit(Ignored(SIGHUP) ? 0 : 1);
	int status = 1;
	bool const ignoredInChild = child > 0 && waitpid(child, &status, 0) == child &&
		WIFEXITED(status) && WEXITSTATUS(status) == 0;
	if (!Ignored(SIGHUP) || !ignoredInChild)
		std::_Exit(3);
	gCloseSignal = SIGTERM;
	SignalAndAnswer(platform, arguments);
}

// A program started with a close signal ignored ("nohup" starts it with the hang-up ignored,
// so that it outlives its terminal) keeps it ignored, in the processes it forks too; the other
// close signals are still requests it answers.
TEST(CloseWatchdogDeathTest, ASignalIgnoredAtTheStartStaysIgnored)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			signal(SIGHUP, SIG_IGN);
			char const* args[] = {"game"};
			QuillmoorExec(1, args, HangUpIgnored, false);
			std::exit(0);
		},
		::testing::ExitedWithCode(0), "");
}

} // namespace
