// The lock that keeps a player folder to one running game.
#include "platform/folderlock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using EResult = TFolderLock::EResult;

// A file its own user made unreadable is still opened by root: while one lives, a test run as
// root takes the folder as "nobody" (only this thread's file accesses change: the process stays
// root), to whom the folder is handed and the folder above it made passable. An empty path
// changes nothing.
class TFileUserWithoutPrivileges {
public:
	explicit TFileUserWithoutPrivileges(fs::path const& folder)
	{
		if (folder.empty() || geteuid() != 0)
			return;
		// The group's bit too: the thread keeps root's groups.
		fs::permissions(folder.parent_path(), fs::perms::group_exec | fs::perms::others_exec,
			fs::perm_options::add);
		EXPECT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
		setfsuid(kNobody);
		mChanged = true;
	}
	~TFileUserWithoutPrivileges()
	{
		if (mChanged)
			setfsuid(0);
	}
	TFileUserWithoutPrivileges(TFileUserWithoutPrivileges const&) = delete;
	TFileUserWithoutPrivileges& operator=(TFileUserWithoutPrivileges const&) = delete;

private:
	static constexpr uid_t kNobody = 65534;
	bool mChanged = false;
};

class FolderLockTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (fs::temp_directory_path() / "folderlock-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		mFolder = pattern;
	}
	void TearDown() override
	{
		std::error_code ignored;
		fs::remove_all(mFolder, ignored);
	}

	static std::string Read(fs::path const& file)
	{
		std::ifstream in(file, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}

	fs::path mFolder;
};

TEST_F(FolderLockTest, OneHolderAtATime)
{
	TFolderLock first;
	ASSERT_EQ(first.Acquire(mFolder.c_str()), EResult::kHeld);
	EXPECT_EQ(std::string(first.GetPath().c_str()), (mFolder / "instance.lock").string());

	// A second open of the file is another holder, in this process as in another.
	auto second = std::make_unique<TFolderLock>();
	EXPECT_EQ(second->Acquire(mFolder.c_str()), EResult::kInUse);
	first.Release();
	EXPECT_EQ(second->Acquire(mFolder.c_str()), EResult::kHeld);
	{
		TFolderLock third;
		EXPECT_EQ(third.Acquire(mFolder.c_str()), EResult::kInUse);
	}
	// The end of a holder lets the lock go.
	second.reset();
	EXPECT_EQ(first.Acquire(mFolder.c_str()), EResult::kHeld);
}

TEST_F(FolderLockTest, FoldersThatCannotBeLocked)
{
	// A lock file that is there already keeps what it holds.
	std::ofstream(mFolder / "elsewhere") << "keep";
	fs::create_directories(mFolder / "blocked" / "instance.lock");
	fs::create_directories(mFolder / "old");
	std::ofstream(mFolder / "old" / "instance.lock") << "left by an older game";

	struct Case {
		char const* name;
		std::string folder;
		EResult result;
	} const cases[] = {
		{"no folder", "", EResult::kUnavailable},
		{"a relative folder", "relative/folder", EResult::kUnavailable},
		{"a missing folder", (mFolder / "missing").string(), EResult::kUnavailable},
		{"a file, not a folder", (mFolder / "elsewhere").string(), EResult::kUnavailable},
		// Told apart from the others: the game must not run without its lock there.
		{"a folder in place of the lock file", (mFolder / "blocked").string(),
			EResult::kFolderInPlace},
		{"a lock file left behind", (mFolder / "old").string(), EResult::kHeld},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		TFolderLock lock;
		EXPECT_EQ(lock.Acquire(c.folder.c_str()), c.result);
	}
	EXPECT_EQ(Read(mFolder / "old" / "instance.lock"), "left by an older game");
	EXPECT_FALSE(fs::exists(mFolder / "missing"));
}

// The modes of the player folders the lock is taken in: the usual one, and one its player may
// write but not list (the kernel locks no folder it may not read).
constexpr fs::perms kFolderModes[] = {fs::perms::owner_all,
	fs::perms::owner_write | fs::perms::owner_exec};

fs::perms ModeOf(fs::path const& folder)
{
	return fs::status(folder).permissions() & fs::perms::mask;
}

// Whatever stands in the lock file's place gives way to a lock file of the folder's own: a link
// is never followed (what it leads to stays as it was), and a file with another name is left to
// that name. The next start finds the folder taken. So it is in a folder the player may not
// list, which keeps its mode.
TEST_F(FolderLockTest, WhatStandsInTheLockFilesPlaceIsReplaced)
{
	fs::path const outside = mFolder / "elsewhere";
	struct Case {
		char const* what;
		std::function<void(fs::path const& file)> make;
		bool unopenable; // taken by a user who cannot open the file (root opens any)
	} const cases[] = {
		{"a link leading nowhere",
			[&](fs::path const& f) { fs::create_symlink(mFolder / "nothing", f); }, false},
		{"a link to a file outside", [&](fs::path const& f) { fs::create_symlink(outside, f); },
			false},
		{"a pipe", [](fs::path const& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }, false},
		{"a file with another name", [&](fs::path const& f) { fs::create_hard_link(outside, f); },
			false},
		{"a file its user cannot open", [](fs::path const& f) {
			 std::ofstream{f};
			 fs::permissions(f, fs::perms::none);
		 },
			true},
	};
	for (fs::perms const mode : kFolderModes)
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		SCOPED_TRACE(mode == fs::perms::owner_all ? "a folder of mode 0700" : "a folder of mode 0300");
		fs::path const folder = mFolder / "player";
		fs::remove_all(folder);
		fs::create_directories(folder);
		fs::remove(outside);
		std::ofstream(outside) << "keep";
		c.make(folder / "instance.lock");
		fs::permissions(folder, mode);
		TFolderLock lock;
		{
			// The player's own folder as he sees it: root reads any.
			bool const asPlayer = c.unopenable || mode != fs::perms::owner_all;
			TFileUserWithoutPrivileges user(asPlayer ? folder : fs::path());
			EXPECT_EQ(lock.Acquire(folder.c_str()), EResult::kHeld);
			TFolderLock second;
			EXPECT_EQ(second.Acquire(folder.c_str()), EResult::kInUse);
		}
		EXPECT_EQ(ModeOf(folder), mode);
		struct stat info;
		ASSERT_EQ(lstat((folder / "instance.lock").c_str(), &info), 0);
		EXPECT_TRUE(S_ISREG(info.st_mode));
		EXPECT_EQ(info.st_nlink, 1u);
		EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
			<< "nothing beside the lock file";
		EXPECT_FALSE(fs::exists(mFolder / "nothing"));
		ASSERT_EQ(lstat(outside.c_str(), &info), 0);
		EXPECT_EQ(info.st_nlink, 1u);
		EXPECT_EQ(Read(outside), "keep");
	}
}

// The lock file's name changing under a running game lets no second one in, and the second
// start leaves what it finds as it is, in a folder the player may not list too. A holder of
// the lock file alone (an older game) keeps the folder too.
TEST_F(FolderLockTest, TheLockFileGoneUnderAHolderLetsNoSecondIn)
{
	fs::path const file = mFolder / "instance.lock";
	fs::path const outside = mFolder / "elsewhere";
	struct Case {
		char const* what;
		std::function<void()> change; // made while the first holds the folder
		fs::file_type left;
	} const cases[] = {
		{"deleted", [&] { fs::remove(file); }, fs::file_type::not_found},
		{"a link in its place", [&] {
			 fs::remove(file);
			 fs::create_symlink(outside, file);
		 },
			fs::file_type::symlink},
		{"a new file in its place", [&] {
			 fs::remove(file);
			 std::ofstream{file};
		 },
			fs::file_type::regular},
	};
	for (fs::perms const mode : kFolderModes)
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		SCOPED_TRACE(mode == fs::perms::owner_all ? "a folder of mode 0700" : "a folder of mode 0300");
		fs::permissions(mFolder, mode);
		{
			TFileUserWithoutPrivileges user(mode != fs::perms::owner_all ? mFolder : fs::path());
			TFolderLock first;
			ASSERT_EQ(first.Acquire(mFolder.c_str()), EResult::kHeld);
			c.change();
			TFolderLock second;
			EXPECT_EQ(second.Acquire(mFolder.c_str()), EResult::kInUse);
			EXPECT_EQ(fs::symlink_status(file).type(), c.left);
			EXPECT_FALSE(fs::exists(outside));
		}
		EXPECT_EQ(ModeOf(mFolder), mode);
		fs::permissions(mFolder, fs::perms::owner_all);
		std::error_code ignored;
		fs::remove(file, ignored);
	}

	SCOPED_TRACE("the lock file held alone");
	int const holder = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	ASSERT_GE(holder, 0);
	ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
	TFolderLock second;
	EXPECT_EQ(second.Acquire(mFolder.c_str()), EResult::kInUse);
	close(holder);
	EXPECT_EQ(second.Acquire(mFolder.c_str()), EResult::kHeld);
}

// Starts at the same moment on a folder whose lock file must first be replaced: one takes the
// folder, every other one finds it in use. So it is in a folder the player may not list, which
// keeps its mode.
TEST_F(FolderLockTest, OfStartsAtTheSameMomentOneTakesTheFolder)
{
	constexpr int kStarts = 8;
	for (fs::perms const mode : kFolderModes) {
		SCOPED_TRACE(mode == fs::perms::owner_all ? "a folder of mode 0700" : "a folder of mode 0300");
		fs::path const folder = mFolder / "player";
		fs::remove_all(folder);
		fs::create_directories(folder);
		fs::create_symlink(mFolder / "nothing", folder / "instance.lock");
		fs::permissions(folder, mode);
		TFileUserWithoutPrivileges user(mode != fs::perms::owner_all ? folder : fs::path());
		int go[2], answers[2], done[2];
		ASSERT_EQ(pipe(go), 0);
		ASSERT_EQ(pipe(answers), 0);
		ASSERT_EQ(pipe(done), 0);
		std::vector<pid_t> children;
		for (int i = 0; i < kStarts; ++i) {
			pid_t child = fork();
			ASSERT_GE(child, 0);
			if (child == 0) {
				close(go[1]);
				close(done[1]);
				char ignored;
				if (read(go[0], &ignored, 1) != 0) // the parent closes it: all go at once
					_exit(2);
				TFolderLock lock;
				EResult const result = lock.Acquire(folder.c_str());
				char const answer =
					result == EResult::kHeld ? 'h' : (result == EResult::kInUse ? 'u' : '?');
				if (write(answers[1], &answer, 1) != 1)
					_exit(2);
				// Holds on until every start has answered.
				(void)!read(done[0], &ignored, 1);
				_exit(0);
			}
			children.push_back(child);
		}
		close(go[0]);
		close(answers[1]);
		close(done[0]);
		close(go[1]);
		// A start that died without answering leaves the others waiting: a generous deadline
		// ends the wait.
		std::string said;
		pollfd answered{answers[0], POLLIN, 0};
		char answer;
		while (said.size() < size_t(kStarts) && poll(&answered, 1, 60000) == 1 &&
			read(answers[0], &answer, 1) == 1)
			said += answer;
		close(answers[0]);
		close(done[1]);
		for (pid_t child : children)
			waitpid(child, nullptr, 0);
		std::sort(said.begin(), said.end());
		EXPECT_EQ(said, "h" + std::string(kStarts - 1, 'u'));
		EXPECT_FALSE(fs::exists(mFolder / "nothing"));
		EXPECT_EQ(ModeOf(folder), mode);
	}
}

// A game that is killed leaves the folder free for the next one.
TEST_F(FolderLockTest, AKilledHolderLetsGo)
{
	int ready[2];
	ASSERT_EQ(pipe(ready), 0);
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		TFolderLock lock;
		char answer = lock.Acquire(mFolder.c_str()) == EResult::kHeld ? 'y' : 'n';
		if (write(ready[1], &answer, 1) != 1)
			_exit(2);
		// Holds the lock until it is killed.
		for (;;)
			pause();
	}
	close(ready[1]);
	char answer = 0;
	ASSERT_EQ(read(ready[0], &answer, 1), 1);
	close(ready[0]);
	EXPECT_EQ(answer, 'y');
	TFolderLock lock;
	EXPECT_EQ(lock.Acquire(mFolder.c_str()), EResult::kInUse);
	kill(child, SIGKILL);
	waitpid(child, nullptr, 0);
	EXPECT_EQ(lock.Acquire(mFolder.c_str()), EResult::kHeld);
}

} // namespace
