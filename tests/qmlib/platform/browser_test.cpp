// OpenBrowser starts xdg-open with the address as its one argument, and nothing else.
#include "app/platform.h"
#include "base/debug.h"
#include "platform/platformdata.h"
#include "support/poll.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class BrowserTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		mDir = fs::temp_directory_path() / ("qm_browser_" + std::to_string(getpid()));
		fs::create_directories(mDir);
		mOut = mDir / "args.txt";
		// The fake notes each start in a journal, then records its argument count and each
		// argument on a line of its own.
		fs::path fake = mDir / "xdg-open";
		std::ofstream(fake) << "#!/bin/sh\n"
		                       "echo started >> \"" << (mDir / "starts.txt").string() << "\"\n"
		                       "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
		                    << (mDir / "args.tmp").string() << "\"\nmv \"" << (mDir / "args.tmp").string()
		                    << "\" \"" << mOut.string() << "\"\n";
		fs::permissions(fake, fs::perms::owner_all);
		char const* path = std::getenv("PATH");
		mOldPath = path ? path : "";
		setenv("PATH", (mDir.string() + ":" + mOldPath).c_str(), 1);
		mPlatform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		SetDbgSink([this](char const* line) { mDbg.push_back(line); });
	}

	void TearDown() override
	{
		SetDbgSink({});
		mPlatform.reset();
		setenv("PATH", mOldPath.c_str(), 1);
		fs::remove_all(mDir);
	}

	// The recorded arguments once the fake has written them (it runs beside the test).
	std::vector<std::string> WaitForArguments()
	{
		testpoll::Poll([&] { return fs::exists(mOut); });
		std::ifstream in(mOut);
		std::vector<std::string> lines;
		for (std::string line; std::getline(in, line);)
			lines.push_back(line);
		return lines;
	}

	fs::path mDir;
	fs::path mOut;
	std::string mOldPath;
	std::unique_ptr<TPlatform> mPlatform;
	std::vector<std::string> mDbg;
};

TEST_F(BrowserTest, AddressWithBlanksAndQuotesArrivesAsOneArgument)
{
	std::string const url = "https://example.org/a b?q=\"x\"&y='z';$(touch nope)";
	ASSERT_TRUE(mPlatform->OpenBrowser(url.c_str()));
	EXPECT_EQ(WaitForArguments(), (std::vector<std::string>{"1", url}));
	EXPECT_FALSE(fs::exists("nope"));
}

TEST_F(BrowserTest, PlainHttpIsAccepted)
{
	ASSERT_TRUE(mPlatform->OpenBrowser("http://example.org/"));
	EXPECT_EQ(WaitForArguments(), (std::vector<std::string>{"1", "http://example.org/"}));
}

TEST_F(BrowserTest, AnythingButHttpAndHttpsIsRefused)
{
	std::string const longURL = "https://example.org/" + std::string(4000, 'a');
	char const* const refused[] = {
		"file:///etc/passwd",
		"-https://example.org/",
		"--help",
		"javascript:alert(1)",
		"HTTPS-less",
		"https://",
		"https://example.org/\nsecond line",
		"https://example.org/\x7f",
		"",
		nullptr,
		longURL.c_str(),
	};
	for (char const* url : refused) {
		mDbg.clear();
		EXPECT_FALSE(mPlatform->OpenBrowser(url)) << (url ? url : "(null)");
		EXPECT_EQ(mDbg.size(), 1u) << (url ? url : "(null)");
	}
	// An address accepted afterwards: by the time its start is seen, a browser started for
	// any earlier call would have noted its start too.
	ASSERT_TRUE(mPlatform->OpenBrowser("https://example.org/after"));
	EXPECT_EQ(WaitForArguments(), (std::vector<std::string>{"1", "https://example.org/after"}));
	std::ifstream starts(mDir / "starts.txt");
	std::vector<std::string> lines;
	for (std::string line; std::getline(starts, line);)
		lines.push_back(line);
	EXPECT_EQ(lines.size(), 1u) << "a refused address started the browser";
}

} // namespace
