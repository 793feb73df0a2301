// Where the program's folders are found, with the environment pointed at temporary folders.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/folders.h"
#include "support/logexpect.h"

namespace {

// Sets (or, with null, unsets) one environment variable for the life of the object.
class TScopedEnv {
public:
	TScopedEnv(char const* name, char const* value) : mName(name)
	{
		// getenv's pointer may go stale once the variable is set again, so the old value is copied
		// before setenv or unsetenv runs.
		char const* old = getenv(name);
		mHad = old != nullptr;
		if (old)
			mOld = old;
		if (value)
			setenv(name, value, 1);
		else
			unsetenv(name);
	}
	// Objects for the same variable must end in the reverse order of their making, as nested
	// scopes do: each puts back what it found, so the outermost restores the value from before the
	// test.
	~TScopedEnv()
	{
		if (mHad)
			setenv(mName.c_str(), mOld.c_str(), 1);
		else
			unsetenv(mName.c_str());
	}

private:
	std::string mName;
	std::string mOld;
	// Tells a variable that was unset from one set to an empty value; mOld is empty in both cases.
	bool mHad = false;
};

class FoldersTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (std::filesystem::temp_directory_path() / "qmfolders-XXXXXX").string();
		// mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer with
		// its own terminating zero.
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back(0);
		ASSERT_NE(mkdtemp(buffer.data()), nullptr);
		// Resolves links in the temporary path, so that the string comparisons in the tests start
		// from a link-free root.
		mRoot = std::filesystem::canonical(buffer.data());
	}
	void TearDown() override
	{
		std::error_code ignored;
		std::filesystem::remove_all(mRoot, ignored);
	}

	// The permission bits with the file type masked off, following links; 0 if the path cannot be
	// read.
	static unsigned Mode(std::filesystem::path const& path)
	{
		struct stat info;
		if (stat(path.c_str(), &info) != 0)
			return 0;
		return info.st_mode & 07777;
	}

	std::filesystem::path mRoot;
};

TEST_F(FoldersTest, UserAndCommonFoldersLieUnderTheDataHomeAndAreCreated)
{
	std::string data = (mRoot / "data").string();
	TScopedEnv env("XDG_DATA_HOME", data.c_str());
	// A fixed mask keeps the modes checked below independent of the one the run began with: 022
	// takes nothing from 0755, where 077 would leave 0700.
	mode_t before = umask(022);

	str user = TFolders::User("Quillmoor", "Orvane");
	EXPECT_EQ(std::string(user.c_str()), data + "/Quillmoor/Orvane");
	EXPECT_TRUE(std::filesystem::is_directory(user.c_str()));
	EXPECT_EQ(Mode(user.c_str()), 0700u);

	str common = TFolders::Common("Quillmoor", "Orvane");
	EXPECT_EQ(std::string(common.c_str()), data + "/Quillmoor/common/Orvane");
	EXPECT_TRUE(std::filesystem::is_directory(common.c_str()));
	EXPECT_EQ(Mode(common.c_str()), 0755u);

	// Asking again finds the same folders; the umask is left alone.
	EXPECT_EQ(TFolders::User("Quillmoor", "Orvane"), user);
	// One call does both: it restores the earlier mask and returns the one in force until then.
	EXPECT_EQ(umask(before), 022u);
}

TEST_F(FoldersTest, NamesThatAreNotPlainFolderNamesGiveNoFolder)
{
	std::string data = (mRoot / "data").string();
	TScopedEnv env("XDG_DATA_HOME", data.c_str());
	// Six bad names, each tried in four calls, make 24.
	TExpectLogErrors unusable("unusable publisher or game name", 24);
	for (char const* bad : {"", ".", "..", "a/b", "../x", "tab\there"}) {
		SCOPED_TRACE(bad);
		EXPECT_EQ(TFolders::User(bad, "Game").length(), 0u);
		EXPECT_EQ(TFolders::User("Quillmoor", bad).length(), 0u);
		EXPECT_EQ(TFolders::Common(bad, "Game").length(), 0u);
		EXPECT_EQ(TFolders::Common("Quillmoor", bad).length(), 0u);
	}
	// "../x" as publisher would climb from data to this folder.
	EXPECT_FALSE(std::filesystem::exists(mRoot / "x"));
	// Not even the data home is made when a name is refused.
	EXPECT_FALSE(std::filesystem::exists(mRoot / "data"));
}

TEST_F(FoldersTest, DataHomeAndDesktopFallBackToTheHomeFolder)
{
	std::string home = mRoot.string();
	TScopedEnv homeEnv("HOME", home.c_str());
	TScopedEnv dataEnv("XDG_DATA_HOME", "relative/ignored");
	// Unset, so that a value from the session running the tests cannot win over HOME.
	TScopedEnv desktopEnv("XDG_DESKTOP_DIR", nullptr);

	EXPECT_EQ(std::string(TFolders::User("P", "G").c_str()), home + "/.local/share/P/G");
	EXPECT_EQ(std::string(TFolders::Desktop().c_str()), home + "/Desktop");
	{
		TScopedEnv desktop("XDG_DESKTOP_DIR", "/somewhere/Desk/");
		// The trailing slash is dropped.
		EXPECT_STREQ(TFolders::Desktop().c_str(), "/somewhere/Desk");
	}
}

TEST_F(FoldersTest, ResourcesComeFromTheEnvironmentFirst)
{
	std::filesystem::create_directory(mRoot / "res");
	{
		TScopedEnv env("VELLUMKIT_RESOURCES", (mRoot / "res").c_str());
		EXPECT_EQ(std::string(TFolders::Resources().c_str()), (mRoot / "res").string());
	}
	{
		// A value that is not a folder falls through to the other choices.
		TScopedEnv env("VELLUMKIT_RESOURCES", (mRoot / "missing").c_str());
		TExpectLogErrors notAFolder("missing is not a folder", 1);
		str found = TFolders::Resources();
		// Stops the test here on an empty result, before its first character is read. Which folder
		// is found depends on the machine, so only its form is checked.
		ASSERT_GT(found.length(), 0u);
		EXPECT_EQ(found[0], '/');
		EXPECT_TRUE(std::filesystem::is_directory(found.c_str()));
	}
}

TEST_F(FoldersTest, MakeFoldersCreatesTheWholePath)
{
	std::filesystem::path deep = mRoot / "a/b/c";
	EXPECT_TRUE(TFolders::MakeFolders(deep.c_str(), 0700));
	EXPECT_TRUE(std::filesystem::is_directory(deep));
	// A path that already exists counts as success.
	EXPECT_TRUE(TFolders::MakeFolders(deep.c_str(), 0700));
	EXPECT_FALSE(TFolders::MakeFolders("relative/path", 0700));
	std::filesystem::path file = mRoot / "file";
	FILE* f = fopen(file.c_str(), "w");
	ASSERT_NE(f, nullptr);
	fclose(f);
	// A regular file stands where a parent folder is needed, so nothing can be made below it.
	TExpectLogErrors notCreated("file/sub", 1);
	EXPECT_FALSE(TFolders::MakeFolders((file / "sub").c_str(), 0700));
}

} // namespace
