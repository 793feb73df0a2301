#include "base/debug.h"
#include "base/dbgfilereport.h"

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include "support/logexpect.h"
#include "support/poll.h"
#include "support/stalledstream.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

TEST(WriteDbg, LongMessageIsWrittenWholeOnOneLine)
{
	std::string message(10000, 'x');
	message[0] = '<';
	message[9999] = '>';
	testing::internal::CaptureStderr();
	WriteDbg("%s", message.c_str());
	EXPECT_EQ(testing::internal::GetCapturedStderr(), message + "\n");
}

TEST(WriteDbg, TextIsWrittenOnceWithOneLineEnd)
{
	testing::internal::CaptureStderr();
	WriteDbg("no arguments");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "no arguments\n");

	// The text is written as it is: a format that already ends in a line feed gives an
	// empty line after it.
	testing::internal::CaptureStderr();
	WriteDbg("ends\n");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "ends\n\n");
}

// A name from a file or a script may hold anything: it must neither split the line nor send
// the terminal a command. Its control characters are written out; the format's own line
// feed at the end stays.
TEST(WriteDbg, ControlCharactersOfTheTextAreWrittenOut)
{
	struct TCase {
		char const* format;
		char const* name;
		char const* written;
	} const cases[] = {
		{"save \"%s\"", "a\nb\x1b[31m", "save \"a\\nb\\x1b[31m\"\n"},
		{"%s", "tab\there\rdel\x7f", "tab\\there\\rdel\\x7f\n"},
		{"%s", "bell\a", "bell\\x07\n"},
		// The control characters of the second set, as UTF-8; other text is left as it is.
		{"%s", "csi \xc2\x9b" "31m", "csi \\xc2\\x9b31m\n"},
		{"%s", "caf\xc3\xa9 20\xc2\xb0", "caf\xc3\xa9 20\xc2\xb0\n"},
		{"%s", "ends\n", "ends\\n\n"},
		{"%s\n", "a\n", "a\\n\n\n"},
	};
	for (TCase const& c : cases) {
		SCOPED_TRACE(c.written);
		testing::internal::CaptureStderr();
		WriteDbg(c.format, c.name);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written);
	}

	// A sink gets the line as it is written, and so does the level word's line.
	std::vector<std::string> lines;
	SetDbgSink([&](char const* line) { lines.push_back(line); });
	WriteDbgWarning("level %s", "x\ny");
	SetDbgSink(nullptr);
	EXPECT_EQ(lines, (std::vector<std::string>{"level x\\ny"}));
}

// Standard error on a pipe of one page that nobody reads for a while (a stalled terminal or
// log collector): the log goes on without waiting and drops the lines the stream cannot take;
// once it takes lines again, one line says how many were dropped before the next goes. A line
// the stream took only in part is finished first, so that every line arrives whole.
TEST(WriteDbg, AStreamThatTakesNothingDropsLinesAndThenSaysHowMany)
{
	teststream::TStalledStream error(STDERR_FILENO);
	ASSERT_TRUE(error.Ready());
	int const capacity = error.Capacity();
	auto const drain = [&] { return error.Drain(); };
	auto const dropped = [](size_t count) {
		return "warning: Debug log: " + std::to_string(count) +
		       " lines were left out: the standard error stream took no more\n";
	};

	// Far more than the pipe holds.
	int const kLines = 200;
	std::string const filler(50, 'x');
	std::future<void> writing = std::async(std::launch::async, [&] {
		for (int i = 0; i < kLines; ++i)
			WriteDbg("line %03d %s", i, filler.c_str());
	});
	bool returned = false;
	std::string const taken = error.DrainAfter(writing, returned);
	EXPECT_TRUE(returned) << "the log waited for a stream that took nothing";
	std::string expected;
	size_t written = 0;
	while (expected.size() < taken.size() && written < size_t(kLines)) {
		char line[80];
		std::snprintf(line, sizeof line, "line %03zu %s\n", written++, filler.c_str());
		expected += line;
	}
	EXPECT_EQ(taken, expected);
	ASSERT_LT(written, size_t(kLines));
	WriteDbg("after");
	EXPECT_EQ(drain(), dropped(size_t(kLines) - written) + "after\n");

	// A line two and a half pipes long goes in three parts; a line that comes while the second
	// part waits is dropped, and told of after the third.
	std::string const longLine(size_t(capacity) * 5 / 2, 'l');
	WriteDbg("%s", longLine.c_str());
	std::string arrived = drain();
	WriteDbg("dropped, as the long line is not out yet");
	arrived += drain();
	WriteDbg("last");
	arrived += drain();
	EXPECT_EQ(arrived, longLine + "\n" + dropped(1) + "last\n");
}

// A pipe whose reader has gone (the end of "game | head", a log collector that quit) takes
// nothing ever again: its lines are dropped, and the program goes on.
TEST(WriteDbgDeathTest, AStreamWhoseReaderHasGoneDoesNotEndTheProgram)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			int ends[2];
			if (pipe(ends) != 0)
				std::_Exit(2);
			close(ends[0]);
			dup2(ends[1], STDERR_FILENO);
			WriteDbg("nobody reads this");
			WriteDbg("nor this");
			std::_Exit(0);
		},
		::testing::ExitedWithCode(0), "");
}

TEST(WriteDbg, ArgumentsAreFormatted)
{
	testing::internal::CaptureStderr();
	WriteDbg("%s, version %s. %d%%", "Game", "1.0", 42);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Game, version 1.0. 42%\n");
}

TEST(WriteDbg, SinkReceivesLinesAndClearingRestoresStderr)
{
	std::vector<std::string> lines;
	SetDbgSink([&](char const* line) { lines.push_back(line); });
	testing::internal::CaptureStderr();
	WriteDbg("first %d", 1);
	WriteDbg("%s", "second");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
	EXPECT_EQ(lines, (std::vector<std::string>{"first 1", "second"}));

	SetDbgSink(nullptr);
	testing::internal::CaptureStderr();
	WriteDbg("back");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "back\n");
	EXPECT_EQ(lines.size(), 2u);
}

TEST(WriteDbg, SinkMayLogItself)
{
	std::vector<std::string> lines;
	SetDbgSink([&](char const* line) {
		lines.push_back(line);
		if (lines.size() == 1)
			WriteDbg("nested after %s", line);
	});
	WriteDbg("outer");
	SetDbgSink(nullptr);
	EXPECT_EQ(lines, (std::vector<std::string>{"outer", "nested after outer"}));
}

// The level word goes in front of warnings and errors on standard error; information lines
// stay exactly as formatted. A sink gets the level apart from the message.
TEST(WriteDbg, LevelsAreWrittenInFrontAndHandedToTheSinkApart)
{
	struct TCase {
		void (*write)(char const*, ...);
		EDbgLevel level;
		char const* written;
	};
	TCase const cases[] = {
		{&WriteDbg, EDbgLevel::kInfo, "file %s: 3\n"},
		{&WriteDbgWarning, EDbgLevel::kWarning, "warning: file %s: 3\n"},
		{&WriteDbgError, EDbgLevel::kError, "error: file %s: 3\n"},
	};
	TExpectLogErrors expected("file %s: 3", 2);
	for (TCase const& c : cases) {
		SCOPED_TRACE(c.written);
		testing::internal::CaptureStderr();
		c.write("file %s: %d", "%s", 3);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.written);

		std::vector<std::pair<EDbgLevel, std::string>> seen;
		SetDbgSink([&](EDbgLevel level, char const* line) { seen.emplace_back(level, line); });
		c.write("file %s: %d", "%s", 3);
		SetDbgSink(nullptr);
		EXPECT_EQ(seen, (std::vector<std::pair<EDbgLevel, std::string>>{{c.level, "file %s: 3"}}));
	}
}

TEST(WriteDbg, WatcherSeesEveryLineWhateverTheSink)
{
	std::vector<std::pair<EDbgLevel, std::string>> watched;
	std::vector<std::string> sunk;
	SetDbgSink([&](char const* line) { sunk.push_back(line); });
	SetDbgWatcher([&](EDbgLevel level, char const* line) { watched.emplace_back(level, line); });
	WriteDbg("one");
	WriteDbgWarning("two");
	SetDbgWatcher({});
	WatchLogErrors(); // the test program's own watcher, for the tests after this one
	SetDbgSink(nullptr);
	EXPECT_EQ(sunk, (std::vector<std::string>{"one", "two"}));
	EXPECT_EQ(watched, (std::vector<std::pair<EDbgLevel, std::string>>{
		{EDbgLevel::kInfo, "one"}, {EDbgLevel::kWarning, "two"}}));
}

// The expectation helper: what it takes, what it lets through, and the failures it reports.
// A fault that recurs every frame is named once: the same level and text again is only
// counted, and the count is told in one line at the end.
TEST(WriteDbgOnce, RepeatsAreCountedNotWritten)
{
	std::vector<std::pair<EDbgLevel, std::string>> lines;
	SetDbgSink([&](EDbgLevel level, char const* line) { lines.emplace_back(level, line); });
	TExpectLogErrors expected("no function", 2);
	for (int frame = 0; frame < 500; ++frame) {
		WriteDbgErrorOnce("lua_resume ERROR: %s: no function", "execute_ride");
		WriteDbgWarningOnce("cell %s missing", "hat_9");
	}
	WriteDbgErrorOnce("lua_resume ERROR: %s: no function", "execute_sail");
	// The same text at another level, and ordinary lines, are lines of their own.
	WriteDbgWarningOnce("lua_resume ERROR: %s: no function", "execute_ride");
	WriteDbg("cell %s missing", "hat_9");
	EXPECT_EQ(DbgRepeatCount(), 998u);
	WriteDbgRepeatSummary();
	SetDbgSink(nullptr);
	std::vector<std::pair<EDbgLevel, std::string>> const expectedLines = {
		{EDbgLevel::kError, "lua_resume ERROR: execute_ride: no function"},
		{EDbgLevel::kWarning, "cell hat_9 missing"},
		{EDbgLevel::kError, "lua_resume ERROR: execute_sail: no function"},
		{EDbgLevel::kWarning, "lua_resume ERROR: execute_ride: no function"},
		{EDbgLevel::kInfo, "cell hat_9 missing"},
		{EDbgLevel::kInfo, "Debug log: 998 repeats of the faults above were left out"},
	};
	EXPECT_EQ(lines, expectedLines);

	// After a reset the text is new again; without repeats the summary says nothing.
	ResetDbgRepeats();
	lines.clear();
	SetDbgSink([&](EDbgLevel level, char const* line) { lines.emplace_back(level, line); });
	WriteDbgWarningOnce("cell %s missing", "hat_9");
	WriteDbgRepeatSummary();
	SetDbgSink(nullptr);
	EXPECT_EQ(lines.size(), 1u);
}

// Past the texts it remembers the log writes lines as usual rather than growing without end.
TEST(WriteDbgOnce, TextsPastTheLimitAreWritten)
{
	size_t written = 0;
	SetDbgSink([&](char const*) { ++written; });
	for (uint32_t i = 0; i < kMaxDbgOnceTexts + 10; ++i)
		WriteDbgWarningOnce("fault %u", unsigned(i));
	for (uint32_t i = 0; i < kMaxDbgOnceTexts + 10; ++i)
		WriteDbgWarningOnce("fault %u", unsigned(i));
	SetDbgSink(nullptr);
	EXPECT_EQ(written, size_t(kMaxDbgOnceTexts) + 20);
	EXPECT_EQ(DbgRepeatCount(), kMaxDbgOnceTexts);
}

// However many faults one file holds, its report is one line: the first fault in full and the
// number of the others; a file without faults gives none.
TEST(DbgFileReport, OneLinePerFileWithTheFirstFaultAndTheCount)
{
	struct Case {
		char const* name;
		int faults;
		char const* line; // none: no line
	} const cases[] = {
		{"whole", 0, nullptr},
		{"one fault", 1, "ItemTypes: itemtypes.xml: itemtype 0: price -5 is below 0; 0 used"},
		{"every entry", 300,
			"ItemTypes: itemtypes.xml: itemtype 0: price -5 is below 0; 0 used (and 299 more "
			"faults in the file)"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> lines;
		SetDbgSink([&](char const* line) { lines.push_back(line); });
		{
			TExpectLogErrors expected("itemtypes.xml", c.line ? 1 : 0);
			TDbgFileReport report("ItemTypes", "itemtypes.xml");
			for (int i = 0; i < c.faults; ++i)
				report.Fault("itemtype %d: price %d is below 0; 0 used", i, -5);
			EXPECT_EQ(report.Faults(), uint32_t(c.faults));
		}
		SetDbgSink(nullptr);
		if (c.line)
			EXPECT_EQ(lines, std::vector<std::string>{c.line});
		else
			EXPECT_TRUE(lines.empty());
	}
}

TEST(ExpectLogErrors, ErrorsAreTakenByTheInnermostMatchingExpectation)
{
	SetDbgSink([](char const*) {});
	TExpectLogErrors outer("damaged", TExpectLogErrors::kAnyNumber);
	{
		TExpectLogErrors inner("level.xml", 1);
		WriteDbgError("XML level.xml: damaged");
		WriteDbgError("XML other.xml: damaged");
		WriteDbgWarning("level.xml: a warning is never counted");
		EXPECT_EQ(inner.Seen(), 1);
	}
	EXPECT_EQ(outer.Seen(), 1);
	SetDbgSink(nullptr);
}

TEST(ExpectLogErrors, UnexpectedErrorFailsTheTest)
{
	SetDbgSink([](char const*) {});
	EXPECT_NONFATAL_FAILURE(WriteDbgError("%s", "nobody expects this"),
		"unexpected error in the debug log: \"nobody expects this\"");
	EXPECT_NONFATAL_FAILURE(
		{
			TExpectLogErrors expected("something else");
			WriteDbgError("nobody expects this either");
			WriteDbgError("something else");
		},
		"nobody expects this either");
	SetDbgSink(nullptr);
}

TEST(ExpectLogErrors, MissingOrSurplusExpectedErrorsFailTheTest)
{
	SetDbgSink([](char const*) {});
	EXPECT_NONFATAL_FAILURE({ TExpectLogErrors expected("never logged"); },
		"expected an error in the debug log containing \"never logged\"");
	EXPECT_NONFATAL_FAILURE(
		{
			TExpectLogErrors expected("twice", 1);
			WriteDbgError("twice");
			WriteDbgError("twice");
		},
		"errors in the debug log containing \"twice\"");
	{
		TExpectLogErrors tolerated("maybe", TExpectLogErrors::kAnyNumber);
	}
	SetDbgSink(nullptr);
}

// Errors from another thread are judged the same way.
TEST(ExpectLogErrors, ErrorsFromOtherThreadsCount)
{
	SetDbgSink([](char const*) {});
	TExpectLogErrors expected("worker", 4);
	std::vector<std::thread> workers;
	for (int i = 0; i < 4; ++i)
		workers.emplace_back([i] { WriteDbgError("worker %d failed", i); });
	for (std::thread& worker : workers)
		worker.join();
	SetDbgSink(nullptr);
}

} // namespace
