#include "base/debug.h"

#include <gtest/gtest.h>

#include <string>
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

} // namespace
