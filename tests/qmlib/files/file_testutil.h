#pragma once

// A temporary resources folder for file-layer tests: the current folder is moved into it,
// the user, common and desktop folders lie inside it, and the file layer's static state is
// reset before and after each test. A platform started during the test finds its resources
// folder and its XDG folders ("xdg", "desktop") inside the temporary folder too.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/byteorder.h"
#include "files/file.h"
#include "files/flatfile.h"
#include "app/platform.h"

namespace filetest {

inline void ResetFileLayer()
{
	TFile::ShutDownFileSystem();
	TFile::mIgnoredFiles.clear();
	TFlatFile::mFlatFiles.clear();
	TFile::mUserDir = str();
	TFile::mCommonDir = str();
	TFile::mDesktopDir = str();
	TFile::mPrevisk = false;
	TFile::SetRegisterFilesHook(nullptr);
	TFile::HoldUserFolder(str(), -1);
}

struct TArchiveEntry {
	std::string mName;
	std::string mData;
};

// A well-formed archive: the table, then the data in table order.
inline std::string BuildArchive(std::vector<TArchiveEntry> const& entries)
{
	size_t tableEnd = 8;
	for (auto const& e : entries)
		tableEnd += 1 + e.mName.size() + 8;
	std::string out = "QMPK";
	AppendLE32(out, static_cast<uint32_t>(entries.size()));
	size_t offset = tableEnd;
	for (auto const& e : entries) {
		out += static_cast<char>(e.mName.size());
		out += e.mName;
		AppendLE32(out, static_cast<uint32_t>(offset));
		AppendLE32(out, static_cast<uint32_t>(e.mData.size()));
		offset += e.mData.size();
	}
	for (auto const& e : entries)
		out += e.mData;
	return out;
}

class TFileLayerTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "qmfiles-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back(0);
		ASSERT_NE(mkdtemp(buffer.data()), nullptr);
		mRoot = buffer.data();
		mOldCwd = std::filesystem::current_path();
		std::filesystem::current_path(mRoot);
		for (char const* folder : {"assets", "user", "common", "desktop"})
			std::filesystem::create_directory(mRoot / folder);
		ResetFileLayer();
		TFile::mUserDir = (mRoot / "user").c_str();
		TFile::mCommonDir = (mRoot / "common").c_str();
		TFile::mDesktopDir = (mRoot / "desktop").c_str();
		SetEnv("VELLUMKIT_RESOURCES", mRoot.string());
		SetEnv("XDG_DATA_HOME", (mRoot / "xdg").string());
		SetEnv("XDG_DESKTOP_DIR", (mRoot / "desktop").string());
	}

	void TearDown() override
	{
		ResetFileLayer();
		TPlatform::SetConfig("activex", str());
		for (auto it = mSavedEnv.rbegin(); it != mSavedEnv.rend(); ++it) {
			if (it->second)
				setenv(it->first.c_str(), it->second->c_str(), 1);
			else
				unsetenv(it->first.c_str());
		}
		mSavedEnv.clear();
		std::filesystem::current_path(mOldCwd);
		std::error_code ignored;
		std::filesystem::remove_all(mRoot, ignored);
	}

	// Writes a file below the temporary resources folder, making its folders.
	void Put(std::string const& relative, std::string const& bytes)
	{
		std::filesystem::path path = mRoot / relative;
		std::filesystem::create_directories(path.parent_path());
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	}

	// The bytes of a file below the resources folder; "<missing>" when it does not exist.
	std::string Disk(std::string const& relative) const
	{
		std::ifstream in(mRoot / relative, std::ios::binary);
		if (!in)
			return "<missing>";
		std::ostringstream text;
		text << in.rdbuf();
		return text.str();
	}

	bool OnDisk(std::string const& relative) const
	{
		return std::filesystem::exists(std::filesystem::symlink_status(mRoot / relative));
	}

	// The names in a folder below the resources folder, sorted: what a save left behind,
	// temporary files included.
	std::vector<std::string> Entries(std::string const& relative) const
	{
		std::vector<std::string> names;
		std::error_code ignored;
		for (auto const& entry : std::filesystem::directory_iterator(mRoot / relative, ignored))
			names.push_back(entry.path().filename().string());
		std::sort(names.begin(), names.end());
		return names;
	}

	// The whole content of a logical file; "<fail>" when it does not open.
	static std::string Slurp(char const* name, eFileMode mode = kFileReadBinary)
	{
		TFile file;
		if (!file.Open(name, mode))
			return "<fail>";
		std::string out;
		char buffer[7]; // small, so that reads cross buffer boundaries
		for (;;) {
			size_t got = file.Read(buffer, sizeof buffer);
			if (got == 0)
				break;
			out.append(buffer, got);
		}
		return out;
	}

	static bool WriteLogical(char const* name, std::string const& bytes,
		eFileMode mode = kFileWriteBinary)
	{
		TFile file;
		if (!file.Open(name, mode))
			return false;
		return file.Write(bytes.data(), bytes.size()) == bytes.size();
	}

	static std::vector<std::string> Keys(char const* prefix, bool recurse)
	{
		std::vector<std::string> keys;
		str cursor;
		while (TFile::GetNextFile(prefix, &cursor, recurse))
			keys.push_back(cursor.c_str());
		return keys;
	}

	std::filesystem::path mRoot;
	std::filesystem::path mOldCwd;

private:
	void SetEnv(char const* name, std::string const& value)
	{
		char const* old = std::getenv(name);
		mSavedEnv.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
		setenv(name, value.c_str(), 1);
	}

	std::vector<std::pair<std::string, std::optional<std::string>>> mSavedEnv;
};

} // namespace filetest
