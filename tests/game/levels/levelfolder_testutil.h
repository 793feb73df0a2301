#pragma once

// A temporary player's folder whose "levels" folder the game reads its levels from, with the
// demo data as the working folder for everything else (definitions, pictures, strings).
#include "qmlib/files/file_testutil.h"
#include "support/sourcedir.h"
#include "files/file.h"
#include "toolkit/files/pathnames.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace leveltest {

class LevelFolder {
public:
	// name: the start of the temporary folder's name.
	void open(char const* name)
	{
		namespace fs = std::filesystem;
		std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		user = pattern;
		oldCwd = fs::current_path();
		fs::current_path(fs::path(QM_SOURCE_DIR) / "data");
		filetest::ResetFileLayer();
		TFile::ScanForResources();
		TFile::mUserDir = user.c_str();
		fs::create_directories(user / "levels");
		OvGUI::Pathnames::instance()->setLevels("user:levels/");
	}
	// After the tables that read from it are gone.
	void close()
	{
		filetest::ResetFileLayer();
		std::filesystem::current_path(oldCwd);
		std::error_code ignored;
		std::filesystem::remove_all(user, ignored);
	}

	std::filesystem::path user;

private:
	std::filesystem::path oldCwd;
};

} // namespace leveltest
