// The lock that keeps a player folder to one running game.
#include "platform/folderlock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

using EResult = TFolderLock::EResult;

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
	// A lock file that is a link is never followed (nor is the file it names touched), and a
	// lock file that is there already keeps what it holds.
	fs::create_directories(mFolder / "linked");
	std::ofstream(mFolder / "elsewhere") << "keep";
	fs::create_symlink(mFolder / "elsewhere", mFolder / "linked" / "instance.lock");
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
		{"a link in place of the lock file", (mFolder / "linked").string(), EResult::kUnavailable},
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
	EXPECT_EQ(Read(mFolder / "elsewhere"), "keep");
	EXPECT_EQ(Read(mFolder / "old" / "instance.lock"), "left by an older game");
	EXPECT_FALSE(fs::exists(mFolder / "missing"));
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
