/*
 * Gives each test its own directory and replaces process-wide state around it: the current
 * directory, the user folder, TZ, both clocks and the debug sink. SetUp keeps the old directory
 * and TZ in members so that TearDown can put them back. Keys set through Config and lines caught
 * by the sink collect in members too, the first for the reset, the second for Logged.
 */
#pragma once

// Shared set-up of the online-service tests: a temporary user folder (and resources folder as
// the current folder) for the file layer, settings that are reset afterwards, an injected
// clock and wall clock in UTC, and the debug lines.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/platform.h"
#include "base/debug.h"
#include "base/timesource.h"
#include "files/file.h"
#include "online/metricsdata.h"
#include "online/simplehttp.h"
#include "platform/curlhttp.h"

namespace onlinetest {

// Saturday 2 March 2024, 07:05:09 UTC.
constexpr time_t kWallTime = 1709363109;
inline time_t FixedWallClock() { return kWallTime; }

class OnlineTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "qmonline-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back(0);
		// mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy
		// of the pattern.
		ASSERT_NE(mkdtemp(buffer.data()), nullptr);
		mRoot = buffer.data();
		std::filesystem::create_directories(User());
		std::filesystem::create_directories(Resources());
		mOldCwd = std::filesystem::current_path();
		std::filesystem::current_path(Resources());
		TFile::ShutDownFileSystem();
		TFile::mUserDir = User().string().c_str();
		char const* tz = std::getenv("TZ");
		mOldTz = tz ? tz : "";
		// An unset TZ and an empty one both leave mOldTz empty; this flag lets TearDown choose
		// between unsetenv and setenv.
		mHadTz = tz != nullptr;
		setenv("TZ", "UTC", 1);
		tzset();
		TQmGameData::SetWallClock(FixedWallClock);
		TTimeSource::Install(&mClock);
		RegisterCurlHttpBackEnd();
		SetDbgSink([this](EDbgLevel, char const* line) { mLines.emplace_back(line); });
	}

	void TearDown() override
	{
		// The sink captures this fixture, so it must be gone before mLines is destroyed.
		SetDbgSink(nullptr);
		// Requests given up while running are waited for before the settings and the clock change.
		TSimpleHttp::JoinGivenUp(5000);
		// Keys go back to empty, not to an earlier value, so a key listed twice does no harm.
		for (std::string const& key : mKeys)
			TPlatform::SetConfig(key.c_str(), "");
		TTimeSource::Install(nullptr);
		TQmGameData::SetWallClock(nullptr);
		if (mHadTz)
			setenv("TZ", mOldTz.c_str(), 1);
		else
			unsetenv("TZ");
		tzset();
		TFile::ShutDownFileSystem();
		TFile::mUserDir = str();
		std::error_code ignored;
		// Leaves the directory before it is removed; the error_code overloads keep a failure here
		// from throwing.
		std::filesystem::current_path(mOldCwd, ignored);
		std::filesystem::remove_all(mRoot, ignored);
	}

	void Config(std::string const& key, std::string const& value)
	{
		mKeys.push_back(key);
		TPlatform::SetConfig(key.c_str(), value.c_str());
	}

	// Milliseconds of TPlatform::Timer from now on.
	void AdvanceMs(uint64_t ms) { mClock.AdvanceMs(ms); }

	std::filesystem::path User() const { return mRoot / "user"; }
	std::filesystem::path Resources() const { return mRoot / "resources"; }

	static std::string ReadBytes(std::filesystem::path const& path)
	{
		// A missing file reads as an empty string, just like an empty one.
		std::ifstream in(path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	static void WriteBytes(std::filesystem::path const& path, std::string const& bytes)
	{
		std::filesystem::create_directories(path.parent_path());
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), std::streamsize(bytes.size()));
	}

	bool Logged(std::string const& text) const
	{
		for (std::string const& line : mLines)
			if (line.find(text) != std::string::npos)
				return true;
		return false;
	}

	// Polls until the request ends (within a bound of real time).
	static int WaitForStatus(TSimpleHttp& http)
	{
		// Real time, so AdvanceMs does not shorten the wait. A request still running at the limit
		// returns 0, which fails the caller's comparison.
		auto const limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		int status;
		while ((status = http.GetStatus()) == 0 && std::chrono::steady_clock::now() < limit)
			http.Wait(20);
		return status;
	}

	std::filesystem::path mRoot;
	std::filesystem::path mOldCwd;
	std::string mOldTz;
	bool mHadTz = false;
	TManualTimeSource mClock;
	std::vector<std::string> mKeys;
	std::vector<std::string> mLines;
};

} // namespace onlinetest
