#pragma once

// Temporary folders for everything a platform start-up touches: the resources folder (with
// its "assets" folder), the XDG data home that holds the user and common folders, and the
// desktop. While a TTempFolders lives, the environment points the platform at them; its
// destruction restores the environment and the current folder and removes the folders.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace platformtest {

class TTempFolders {
public:
	TTempFolders()
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "qmplatform-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back(0);
		if (mkdtemp(buffer.data()))
			mRoot = buffer.data();
		std::filesystem::create_directories(Resources() / "assets");
		std::filesystem::create_directories(DataHome());
		mOldCwd = std::filesystem::current_path();
		Set("VELLUMKIT_RESOURCES", Resources().string());
		Set("XDG_DATA_HOME", DataHome().string());
		Set("XDG_DESKTOP_DIR", Desktop().string());
	}

	~TTempFolders()
	{
		for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
			if (it->second)
				setenv(it->first.c_str(), it->second->c_str(), 1);
			else
				unsetenv(it->first.c_str());
		}
		std::error_code ignored;
		std::filesystem::current_path(mOldCwd, ignored);
		if (!mRoot.empty())
			std::filesystem::remove_all(mRoot, ignored);
	}

	TTempFolders(TTempFolders const&) = delete;
	TTempFolders& operator=(TTempFolders const&) = delete;

	std::filesystem::path Root() const { return mRoot; }
	std::filesystem::path Resources() const { return mRoot / "resources"; }
	std::filesystem::path DataHome() const { return mRoot / "xdg"; }
	std::filesystem::path Desktop() const { return mRoot / "desktop"; }

	// Writes a file below the folder, making its folders.
	static void Put(std::filesystem::path const& path, std::string const& bytes)
	{
		std::filesystem::create_directories(path.parent_path());
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), std::streamsize(bytes.size()));
	}

private:
	void Set(char const* name, std::string const& value)
	{
		char const* old = std::getenv(name);
		mSaved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
		setenv(name, value.c_str(), 1);
	}

	std::filesystem::path mRoot;
	std::filesystem::path mOldCwd;
	std::vector<std::pair<std::string, std::optional<std::string>>> mSaved;
};

} // namespace platformtest
