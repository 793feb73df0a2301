// The user folder held open: the files of "user:" names are read and written in the folder
// the file layer holds, wherever that folder goes meanwhile, and never in another folder put at
// its path; once the folder held is removed, nothing more is written and each write says why.

#include "qmlib/files/file_testutil.h"

#include <fcntl.h>
#include <functional>
#include <map>
#include <unistd.h>

using filetest::TFileLayerTest;

namespace {

namespace fs = std::filesystem;

class HeldUserFolderTest : public TFileLayerTest {
protected:
	void TearDown() override
	{
		LetGo();
		TFileLayerTest::TearDown();
	}

	// A user folder of two files, held, and scanned; nothing else below the temporary folder.
	void HoldAFreshFolder()
	{
		LetGo();
		TFile::ShutDownFileSystem();
		fs::remove_all(mRoot / "user");
		fs::remove_all(mRoot / "moved");
		Put("user/options.xml", "mine");
		Put("user/old/kept.dat", "kept");
		mHeld = open((mRoot / "user").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
		ASSERT_GE(mHeld, 0);
		ASSERT_TRUE(TFile::HoldUserFolder(TFile::mUserDir, mHeld));
		TFile::ScanForResources();
	}

	void LetGo()
	{
		TFile::HoldUserFolder(str(), -1);
		if (mHeld >= 0)
			close(mHeld);
		mHeld = -1;
	}

	// Every file below a folder of the temporary folder (links aside), by its path there,
	// with its bytes.
	std::map<std::string, std::string> Tree(std::string const& relative) const
	{
		std::map<std::string, std::string> files;
		std::error_code ignored;
		for (auto const& entry : fs::recursive_directory_iterator(mRoot / relative, ignored)) {
			if (!entry.is_symlink() && entry.is_regular_file())
				files[fs::relative(entry.path(), mRoot / relative).string()] =
					Disk(fs::relative(entry.path(), mRoot).string());
		}
		return files;
	}

	int mHeld = -1;
};

// A folder moved while it is held keeps its files: they are read there, written there (the
// folders made for them too), moved and deleted there, and the scan lists them; what another
// folder at the old path holds is never read, and that folder is left as it was. A link from
// the folder held to the file at its old path leads out of it.
TEST_F(HeldUserFolderTest, WhereverTheFolderGoesItsFilesGoWithIt)
{
	Put("backup/options.xml", "from the backup");
	Put("backup/old/kept.dat", "kept in the backup");
	struct Case {
		char const* what;
		std::function<void()> change;
	} const cases[] = {
		{"moved away", [&] { fs::rename(mRoot / "user", mRoot / "moved"); }},
		{"moved away, and a new folder made at its path",
			[&] {
				fs::rename(mRoot / "user", mRoot / "moved");
				Put("user/options.xml", "another game's");
			}},
		{"moved away, and a backup copied in its place",
			[&] {
				fs::rename(mRoot / "user", mRoot / "moved");
				fs::copy(mRoot / "backup", mRoot / "user", fs::copy_options::recursive);
			}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		HoldAFreshFolder();
		c.change();
		std::map<std::string, std::string> const atThePath = Tree("user");
		fs::create_symlink(mRoot / "user/options.xml", mRoot / "moved/back.xml");

		EXPECT_EQ(Slurp("user:options.xml"), "mine");
		EXPECT_EQ(Slurp("user:old/kept.dat"), "kept");
		EXPECT_EQ(Slurp("user:back.xml"), "<fail>");
		EXPECT_TRUE(WriteLogical("user:options.xml", "saved"));
		EXPECT_TRUE(WriteLogical("user:saves/deep/game.dat", "deep"));
		EXPECT_TRUE(WriteLogical("user:log.txt", "line", kFileAppend));
		EXPECT_TRUE(TFile::RenameFile("user:options.xml", "user:settings.xml"));
		EXPECT_TRUE(TFile::DeleteFile("user:old/kept.dat"));
		TFile::ClearLastWriteError();
		EXPECT_FALSE(WriteLogical("user:back.xml", "through the link"));
		EXPECT_NE(TFile::LastWriteError(), 0);

		EXPECT_EQ(Tree("moved"), (std::map<std::string, std::string>{{"log.txt", "line"},
									 {"saves/deep/game.dat", "deep"}, {"settings.xml", "saved"}}));
		EXPECT_EQ(Tree("user"), atThePath);
		TFile::ShutDownFileSystem();
		TFile::ScanForResources();
		EXPECT_EQ(Keys("user:", true), (std::vector<std::string>{"user:log.txt",
										   "user:saves/deep/game.dat", "user:settings.xml"}));
	}
}

// Once the folder held is removed, wherever it was, a write below it fails, for that reason,
// and nothing is read or written in another folder at its path.
TEST_F(HeldUserFolderTest, AFolderRemovedTakesNoMoreWrites)
{
	struct Case {
		char const* what;
		std::function<void()> change;
	} const cases[] = {
		{"removed", [&] { fs::remove_all(mRoot / "user"); }},
		{"removed, and a new folder made at its path",
			[&] {
				fs::remove_all(mRoot / "user");
				Put("user/options.xml", "another game's");
			}},
		{"moved away and removed there",
			[&] {
				fs::rename(mRoot / "user", mRoot / "moved");
				fs::remove_all(mRoot / "moved");
			}},
	};
	struct Write {
		char const* what;
		std::function<bool()> write; // false when the write failed
	} const writes[] = {
		{"a whole file", [] { return WriteLogical("user:options.xml", "saved"); }},
		{"a file in a new folder", [] { return WriteLogical("user:saves/game.dat", "new"); }},
		{"an append", [] { return WriteLogical("user:log.txt", "line", kFileAppend); }},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		HoldAFreshFolder();
		c.change();
		std::map<std::string, std::string> const atThePath = Tree("user");
		for (Write const& w : writes) {
			SCOPED_TRACE(w.what);
			TFile::ClearLastWriteError();
			EXPECT_FALSE(w.write());
			EXPECT_EQ(TFile::LastWriteError(), TFile::kUserFolderRemoved);
		}
		EXPECT_EQ(Slurp("user:options.xml"), "<fail>");
		EXPECT_FALSE(TFile::RenameFile("user:old/kept.dat", "user:kept.dat"));
		EXPECT_FALSE(TFile::DeleteFile("user:old/kept.dat"));
		EXPECT_EQ(Tree("user"), atThePath);
		EXPECT_FALSE(OnDisk("moved"));
	}
}

} // namespace
