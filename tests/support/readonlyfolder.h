#pragma once

// A folder the calling thread cannot write in while a TReadOnlyFolder lives, as a player's
// folder whose write permissions were taken away. Its write bits go; when the test runs as
// root, whose writes pass any permission, the thread's file-system user also becomes
// "nobody" for the while (only this thread's file accesses: the process stays root), and the
// folder and those above it are made readable and passable for that user (who keeps root's
// groups). The destruction puts all of it back.

#include <sys/fsuid.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace testsupport {

class TReadOnlyFolder {
public:
	explicit TReadOnlyFolder(std::filesystem::path const& folder)
	{
		namespace fs = std::filesystem;
		Change(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
			fs::perm_options::remove);
		if (geteuid() != 0)
			return;
		// The group's bits too: the thread keeps root's groups.
		Change(folder, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
		for (fs::path p = folder;; p = p.parent_path()) {
			Change(p, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);
			if (p == p.parent_path())
				break;
		}
		setfsuid(kNobody);
		mUserChanged = true;
	}

	~TReadOnlyFolder()
	{
		if (mUserChanged)
			setfsuid(0);
		std::error_code ignored;
		for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
			std::filesystem::permissions(it->first, it->second, ignored);
	}

	TReadOnlyFolder(TReadOnlyFolder const&) = delete;
	TReadOnlyFolder& operator=(TReadOnlyFolder const&) = delete;

private:
	static constexpr uid_t kNobody = 65534;

	// Changes the permissions when that changes anything, keeping what they were.
	void Change(std::filesystem::path const& path, std::filesystem::perms perms,
		std::filesystem::perm_options how)
	{
		namespace fs = std::filesystem;
		std::error_code error;
		fs::perms const old = fs::status(path, error).permissions();
		if (error)
			return;
		bool const has = (old & perms) == perms;
		bool const hasNone = (old & perms) == fs::perms::none;
		if ((how == fs::perm_options::add && has) || (how == fs::perm_options::remove && hasNone))
			return;
		mSaved.emplace_back(path, old);
		fs::permissions(path, perms, how, error);
	}

	std::vector<std::pair<std::filesystem::path, std::filesystem::perms>> mSaved;
	bool mUserChanged = false;
};

} // namespace testsupport
