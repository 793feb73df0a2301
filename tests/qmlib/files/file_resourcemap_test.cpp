// The resource map: the scan, the ignore list, precedence, translation, enumeration,
// deletion and the rules that keep logical names inside their folders.

#include "qmlib/files/file_testutil.h"

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include "base/debug.h"
#include "support/logexpect.h"
#include "support/poll.h"

using filetest::BuildArchive;
using filetest::TFileLayerTest;

namespace {

using ResourceMapTest = TFileLayerTest;

TEST_F(ResourceMapTest, ScanKeysAreLowerCaseAndPathsKeepTheirCase)
{
	Put("assets/GFX/Hero.PNG", "hero");
	Put("assets/strings.xml", "strings");
	Put("assets/.svn/entries", "svn");
	Put("assets/Fonts/.svn/x", "svn");
	TFile::ScanForResources();

	ASSERT_EQ(TFile::mResourceMap.count("gfx/hero.png"), 1u);
	EXPECT_STREQ(TFile::mResourceMap["gfx/hero.png"].mPath.c_str(), "assets/GFX/Hero.PNG");
	EXPECT_EQ(Slurp("GFX/Hero.PNG"), "hero");
	EXPECT_EQ(Slurp("gfx/hero.png"), "hero");
	EXPECT_EQ(Slurp("assets/gfx/HERO.png"), "hero");
	EXPECT_EQ(Slurp("assets\\gfx/hero.png"), "hero");
	EXPECT_EQ(Slurp("strings.xml"), "strings");
	// "::" bypasses the map and is matched against the disk without regard to case.
	EXPECT_EQ(Slurp("::assets/strings.xml"), "strings");
	EXPECT_EQ(Slurp("::Assets/gfx/hero.png"), "hero");
	EXPECT_EQ(TFile::mResourceMap.count(".svn/entries"), 0u);
	EXPECT_EQ(TFile::mResourceMap.count("fonts/.svn/x"), 0u);
	// Folders are not keys.
	EXPECT_EQ(TFile::mResourceMap.count("gfx"), 0u);
}

// A file a reader needs but cannot read is told in words: missing, a folder in its place, or
// empty, in the assets tree and the preference folders alike.
TEST_F(ResourceMapTest, WhyAFileCannotBeReadIsToldInWords)
{
	Put("assets/empty.xml", "");
	Put("assets/whole.xml", "<r/>");
	Put("assets/Graphics/Maps.xml/inside", "x");
	Put("user/options.xml/inside", "x");
	Put("user/progress.xml", "");
	Put("assets/dropped.xml", "<r/>");
	TFile::ScanForResources();
	// Taken out of the map, a file still on disk is missing to the game.
	TFile::AddMemoryFile("dropped.xml", nullptr, 0);
	struct Case {
		char const* name;
		char const* why;
	} const cases[] = {
		{"missing.xml", "missing"},
		{"graphics/none/x.xml", "missing"},
		{"empty.xml", "empty"},
		{"graphics/maps.xml", "a folder stands in its place"},
		{"::assets/graphics/maps.xml", "a folder stands in its place"},
		{"user:options.xml", "a folder stands in its place"},
		{"user:progress.xml", "empty"},
		{"user:none.xml", "missing"},
		{"../outside.xml", "missing"},
		{"dropped.xml", "missing"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_STREQ(TFile::WhyUnreadable(c.name).c_str(), c.why);
	}

	std::vector<std::string> lines;
	SetDbgSink([&](char const* line) { lines.push_back(line); });
	{
		TExpectLogErrors expected("could not be read", 1);
		TFile::ReportUnreadable("Item types", "missing.xml");
	}
	SetDbgSink(nullptr);
	EXPECT_EQ(lines, std::vector<std::string>{"Item types could not be read: missing.xml: missing"});
}

// A FIFO (or a device, or a socket) in a data or player file's place is no file: opening a
// FIFO to read would wait for a writer, and the program with it. Each name is refused at once,
// and a reader is told why; so is a FIFO put in the place of a file after the scan. Should an
// open wait all the same, the test opens the other ends of the FIFOs, so that it ends and
// fails.
TEST_F(ResourceMapTest, AFifoInAFilesPlaceIsRefusedWithoutWaitingOnIt)
{
	Put("assets/swapped.xml", "<r/>");
	for (char const* fifo : {"assets/strings.xml", "user/options.xml", "user/profiles.bin"})
		ASSERT_EQ(mkfifo((mRoot / fifo).c_str(), 0600), 0) << fifo;
	TFile::ScanForResources();
	std::filesystem::remove(mRoot / "assets/swapped.xml");
	ASSERT_EQ(mkfifo((mRoot / "assets/swapped.xml").c_str(), 0600), 0);

	struct Case {
		char const* name;
		eFileMode mode;
		char const* why; // null: the name is taken, the open alone refuses it
	} const cases[] = {
		{"strings.xml", kFileReadBinary, "not a regular file"},
		{"::assets/strings.xml", kFileRead, "not a regular file"},
		{"user:options.xml", kFileRead, "not a regular file"},
		{"user:options.xml", kFileAppend, "not a regular file"},
		{"user:profiles.bin", kFileWriteBinary, "not a regular file"},
		{"swapped.xml", kFileReadBinary, nullptr},
	};
	std::atomic<size_t> done{0};
	std::vector<std::string> opened;
	std::vector<std::string> reasons(std::size(cases));
	std::thread reader([&] {
		for (Case const& c : cases) {
			TFile file;
			if (file.Open(c.name, c.mode))
				opened.push_back(c.name);
			reasons[done] = TFile::WhyUnreadable(c.name).c_str();
			++done;
		}
	});
	bool const returned = testpoll::Poll([&] { return done == std::size(cases); });
	// Each open that waits is let go by the other end of its FIFO, as often as it takes.
	while (done < std::size(cases)) {
		for (char const* fifo : {"assets/strings.xml", "user/options.xml", "user/profiles.bin",
			     "assets/swapped.xml"}) {
			int ends[2] = {open((mRoot / fifo).c_str(), O_RDONLY | O_NONBLOCK),
				open((mRoot / fifo).c_str(), O_WRONLY | O_NONBLOCK)};
			for (int end : ends)
				if (end >= 0)
					close(end);
		}
		testpoll::PollUntil(testpoll::Clock::now() + std::chrono::milliseconds(100),
			[&] { return done == std::size(cases); });
	}
	reader.join();
	EXPECT_TRUE(returned) << "an open waited on a FIFO";
	EXPECT_EQ(opened, std::vector<std::string>{});
	for (size_t i = 0; i < std::size(cases); ++i) {
		SCOPED_TRACE(cases[i].name);
		if (cases[i].why) {
			EXPECT_FALSE(TFile::Exists(cases[i].name));
			EXPECT_EQ(reasons[i], cases[i].why);
		}
	}
}

TEST_F(ResourceMapTest, UserAndCommonFoldersAreScannedWithTheirPrefixes)
{
	Put("user/Profiles/Player.XML", "p1");
	Put("common/shared.txt", "c");
	TFile::ScanForResources();

	ASSERT_EQ(TFile::mResourceMap.count("user:profiles/player.xml"), 1u);
	EXPECT_EQ(Slurp("user:profiles/player.xml"), "p1");
	EXPECT_EQ(Slurp("USER:Profiles/PLAYER.xml"), "p1");
	EXPECT_EQ(Slurp("common:shared.txt"), "c");
}

TEST_F(ResourceMapTest, ActiveXLeavesThePreferenceFoldersOutButUserNamesStillTranslate)
{
	Put("user/options.xml", "o");
	TPlatform::SetConfig("activex", "1");
	TFile::ScanForResources();
	EXPECT_EQ(TFile::mResourceMap.count("user:options.xml"), 0u);
	EXPECT_EQ(Slurp("user:options.xml"), "o");
}

TEST_F(ResourceMapTest, IgnoreListDropsNamesAndFoldersUntilCleared)
{
	Put("assets/strings.xml", "s");
	Put("assets/levels/debug/a.xml", "a");
	Put("assets/levels/b.xml", "b");
	Put("final.txt", "Strings.XML\r\n\tlevels/debug  \n");
	TFile::ScanForResources();
	EXPECT_EQ(TFile::mResourceMap.count("strings.xml"), 0u);
	EXPECT_EQ(TFile::mResourceMap.count("levels/debug/a.xml"), 0u);
	EXPECT_EQ(TFile::mResourceMap.count("levels/b.xml"), 1u);
	EXPECT_FALSE(TFile::Exists("strings.xml"));

	TFile::ShutDownFileSystem();
	TFile::mIgnoredFiles.clear();
	Put("final.txt", "strings.xml -*");
	TFile::ScanForResources();
	EXPECT_TRUE(TFile::mIgnoredFiles.empty());
	EXPECT_EQ(TFile::mResourceMap.count("strings.xml"), 1u);
}

TEST_F(ResourceMapTest, PreviskSelectsItsOwnIgnoreListAndOversizedListsAreSkipped)
{
	Put("assets/a.txt", "a");
	Put("assets/b.txt", "b");
	Put("final.txt", "a.txt");
	Put("previsk.txt", "b.txt");
	TFile::mPrevisk = true;
	TFile::ScanForResources();
	EXPECT_EQ(TFile::mResourceMap.count("a.txt"), 1u);
	EXPECT_EQ(TFile::mResourceMap.count("b.txt"), 0u);

	filetest::ResetFileLayer();
	Put("final.txt", "a.txt" + std::string(100000, ' '));
	TFile::ScanForResources();
	EXPECT_EQ(TFile::mResourceMap.count("a.txt"), 1u);
}

TEST(FileMaskTest, WordsAreAddedRemovedAndClearedWholesale)
{
	filetest::ResetFileLayer();
	EXPECT_FALSE(TFile::InternalAddFileMask("A.png b.PNG\nc", true));
	EXPECT_EQ(TFile::mIgnoredFiles, (std::set<str>{"a.png", "b.png", "c"}));
	EXPECT_FALSE(TFile::InternalAddFileMask("B.png", false));
	EXPECT_EQ(TFile::mIgnoredFiles, (std::set<str>{"a.png", "c"}));
	EXPECT_TRUE(TFile::InternalAddFileMask("x -* y", true));
	EXPECT_EQ(TFile::mIgnoredFiles, (std::set<str>{"y"}));
	filetest::ResetFileLayer();
}

TEST_F(ResourceMapTest, LooseFileBeatsTheLaterArchiveWhichBeatsTheEarlierOne)
{
	Put("assets/a.qmp", BuildArchive({{"Both.txt", "from a"}, {"only-a.txt", "A"}, {"loose.txt", "a"}}));
	Put("assets/b.qmp", BuildArchive({{"both.TXT", "from b"}, {"loose.txt", "b"}}));
	Put("assets/loose.txt", "loose");
	TFile::ScanForResources();
	EXPECT_EQ(Slurp("both.txt"), "from b");
	EXPECT_EQ(Slurp("only-a.txt"), "A");
	EXPECT_EQ(Slurp("loose.txt"), "loose");

	// Start-up scans twice; the second scan gives the same answers.
	TFile::ScanForResources();
	EXPECT_EQ(Slurp("both.txt"), "from b");
	EXPECT_EQ(Slurp("loose.txt"), "loose");
}

TEST_F(ResourceMapTest, EnumerationWithAndWithoutRecursionInKeyOrder)
{
	Put("assets/levels/c.xml", "");
	Put("assets/levels/A.xml", "");
	Put("assets/levels/old/b.xml", "");
	Put("assets/levelsx.xml", "");
	Put("assets/other.xml", "");
	TFile::ScanForResources();

	std::vector<std::string> flat = {"levels/a.xml", "levels/c.xml"};
	EXPECT_EQ(Keys("levels/", false), flat);
	EXPECT_EQ(Keys("LEVELS/", false), flat);
	EXPECT_EQ(Keys("levels/", true),
		(std::vector<std::string>{"levels/a.xml", "levels/c.xml", "levels/old/b.xml"}));

	// Names made by translation and memory files are listed too.
	ASSERT_TRUE(WriteLogical("user:Save1.xml", "x"));
	static char const kBlock[] = "mem";
	TFile::AddMemoryFile("user:zz.bin", kBlock, 3);
	EXPECT_EQ(Keys("user:", false), (std::vector<std::string>{"user:save1.xml", "user:zz.bin"}));
}

TEST_F(ResourceMapTest, TranslationOfPreferenceNames)
{
	EXPECT_FALSE(TFile::TranslateResource("user:missing.xml", true).IsValid());
	EXPECT_EQ(TFile::mResourceMap.count("user:missing.xml"), 0u);

	TResourceEntry forWriting = TFile::TranslateResource("user:Missing.xml", false);
	ASSERT_TRUE(forWriting.IsValid());
	EXPECT_EQ(std::string(forWriting.mPath.c_str()), (mRoot / "user/Missing.xml").string());
	EXPECT_EQ(TFile::mResourceMap.count("user:missing.xml"), 1u);
	// Registered for writing, but nothing was written: the name does not exist.
	EXPECT_FALSE(TFile::Exists("user:missing.xml"));
	Put("user/Missing.xml", "now");
	EXPECT_TRUE(TFile::Exists("USER:missing.xml"));
	std::filesystem::remove(mRoot / "user/Missing.xml");
	EXPECT_FALSE(TFile::Exists("user:missing.xml"));

	// A "::" name of a file that does not exist cannot be opened, not even for writing.
	EXPECT_FALSE(TFile::TranslateResource("::assets/new.xml", false).IsValid());
}

TEST_F(ResourceMapTest, NamesOfUnsetFoldersTranslateToNothing)
{
	TFile::mUserDir = str();
	TFile::mDesktopDir = str();
	EXPECT_FALSE(TFile::TranslateResource("user:etc/passwd", false).IsValid());
	EXPECT_FALSE(WriteLogical("desktop:x.txt", "x"));
}

// Every mode, every escaping form: nothing opens, nothing is written, no folder appears
// outside the user, common and desktop folders.
TEST_F(ResourceMapTest, TraversalNamesAreRefusedInEveryMode)
{
	Put("outside.txt", "keep");
	Put("assets/inside.txt", "in");
	char const* const kNames[] = {
		"user:../outside.txt",
		"user:sub/../../outside.txt",
		"user:..",
		"user:/etc/passwd",
		"user:",
		"user:sub/",
		"common:../outside.txt",
		"desktop:../outside.txt",
		"desktop:../../outside.txt",
		"::../outside.txt",
		"::/etc/passwd",
		"::assets/../outside.txt",
		"assets/../outside.txt",
		"assets/user:../outside.txt",
		"user:bad\x01name",
		"user:new\nline.txt",
		"::assets/inside.txt\x7f",
	};
	for (char const* name : kNames) {
		SCOPED_TRACE(name);
		EXPECT_FALSE(TFile::Exists(name));
		EXPECT_FALSE(TFile::TranslateResource(name, false).IsValid());
		for (int32_t mode = kFileReadBinary; mode <= kFileAppend; ++mode) {
			TFile file;
			EXPECT_FALSE(file.Open(name, static_cast<eFileMode>(mode))) << "mode " << mode;
			EXPECT_FALSE(file.IsValid());
		}
		EXPECT_FALSE(TFile::DeleteFile(name));
	}
	EXPECT_EQ(Disk("outside.txt"), "keep");
	EXPECT_EQ(Disk("assets/inside.txt"), "in");
	EXPECT_FALSE(OnDisk("sub"));
	EXPECT_FALSE(OnDisk("user/sub"));
	EXPECT_EQ(Entries("."), (std::vector<std::string>{"assets", "common", "desktop", "outside.txt",
		"user"}));
	EXPECT_TRUE(TFile::mResourceMap.empty());
}

// Symbolic links are followed only while they stay inside the folder of the name: a link in
// the assets or the user folder to a folder or file elsewhere must not make what is there
// readable or writable, through "::" or "user:" names or through the scans. Links that stay
// inside keep working.
TEST_F(ResourceMapTest, LinksLeadingOutOfTheirFolderAreRefused)
{
	std::string pattern = (std::filesystem::temp_directory_path() / "qmelsewhere-XXXXXX").string();
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);
	std::filesystem::path const elsewhere = pattern;
	std::ofstream(elsewhere / "secret.txt") << "secret";
	Put("assets/real/a.txt", "a");
	Put("user/real/b.txt", "b");
	Put("common/real/c.txt", "c");
	namespace fs = std::filesystem;
	fs::create_directory_symlink(elsewhere, mRoot / "assets/out");
	fs::create_symlink(elsewhere / "secret.txt", mRoot / "assets/file-out");
	fs::create_directory_symlink("real", mRoot / "assets/in");
	fs::create_symlink(mRoot / "assets/real/a.txt", mRoot / "assets/file-in");
	for (char const* folder : {"user", "common"}) {
		fs::create_directory_symlink(elsewhere, mRoot / folder / "out");
		fs::create_symlink(elsewhere / "secret.txt", mRoot / folder / "secret.txt");
		fs::create_directory_symlink(mRoot / folder / "real", mRoot / folder / "in");
		fs::create_symlink(elsewhere / "new.txt", mRoot / folder / "dangling.txt");
	}
	TFile::ScanForResources();

	struct TCase {
		char const* mName;
		char const* mExpected; // "<fail>" when refused
	};
	for (TCase c : {TCase{"::assets/out/secret.txt", "<fail>"}, TCase{"::assets/file-out", "<fail>"},
		     TCase{"::Assets/OUT/secret.txt", "<fail>"}, TCase{"::assets/in/a.txt", "a"},
		     TCase{"::assets/file-in", "a"}, TCase{"out/secret.txt", "<fail>"},
		     TCase{"file-out", "<fail>"}, TCase{"in/a.txt", "a"}, TCase{"file-in", "a"},
		     TCase{"real/a.txt", "a"}, TCase{"user:out/secret.txt", "<fail>"},
		     TCase{"user:secret.txt", "<fail>"}, TCase{"user:in/b.txt", "b"},
		     TCase{"common:out/secret.txt", "<fail>"}, TCase{"common:secret.txt", "<fail>"},
		     TCase{"common:in/c.txt", "c"}}) {
		SCOPED_TRACE(c.mName);
		EXPECT_EQ(Slurp(c.mName), c.mExpected);
		EXPECT_EQ(TFile::Exists(c.mName), std::string(c.mExpected) != "<fail>");
	}
	// The scans registered nothing behind a link that leaves the tree.
	for (auto const& entry : TFile::mResourceMap) {
		std::string key = entry.first.c_str();
		for (char const* word : {"out", "secret", "dangling"})
			EXPECT_EQ(key.find(word), std::string::npos) << key;
	}
	EXPECT_EQ(TFile::mResourceMap.count("user:in/b.txt"), 1u);

	// Nothing is written, appended or made outside, through a folder link, a file link or a
	// link to a file that does not exist yet.
	for (char const* name : {"user:out/new.txt", "user:secret.txt", "user:dangling.txt",
		     "common:out/deeper/new.txt", "common:secret.txt", "common:dangling.txt"}) {
		SCOPED_TRACE(name);
		for (eFileMode mode : {kFileWriteBinary, kFileAppend})
			EXPECT_FALSE(WriteLogical(name, "x", mode)) << "mode " << mode;
	}
	EXPECT_EQ(Entries(elsewhere.lexically_relative(mRoot).string()),
		std::vector<std::string>{"secret.txt"});
	std::ifstream secret(elsewhere / "secret.txt");
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "secret");

	// Through a link that stays inside, writing works and lands inside.
	EXPECT_TRUE(WriteLogical("user:in/new.txt", "new"));
	EXPECT_EQ(Disk("user/real/new.txt"), "new");

	// A file replaced by a link after it was registered is refused from then on.
	Put("user/later.txt", "later");
	EXPECT_EQ(Slurp("user:later.txt"), "later");
	fs::remove(mRoot / "user/later.txt");
	fs::create_symlink(elsewhere / "secret.txt", mRoot / "user/later.txt");
	EXPECT_EQ(Slurp("user:later.txt"), "<fail>");
	EXPECT_FALSE(WriteLogical("user:later.txt", "x", kFileAppend));

	std::error_code ignored;
	fs::remove_all(elsewhere, ignored);
}

TEST_F(ResourceMapTest, OnlyPreferenceNamesCanBeWritten)
{
	Put("assets/strings.xml", "s");
	TFile::ScanForResources();
	char const* const kRefused[] = {"strings.xml", "::assets/strings.xml", "assets/strings.xml",
		"newfile.txt", "assets/new.txt", "::new.txt"};
	for (char const* name : kRefused) {
		SCOPED_TRACE(name);
		for (eFileMode mode : {kFileWriteBinary, kFileWrite, kFileAppendBinary, kFileAppend})
			EXPECT_FALSE(WriteLogical(name, "x", mode));
	}
	EXPECT_EQ(Disk("assets/strings.xml"), "s");
	EXPECT_FALSE(OnDisk("assets/new.txt"));
	EXPECT_FALSE(OnDisk("new.txt"));

	EXPECT_TRUE(WriteLogical("user:u.txt", "u"));
	EXPECT_TRUE(WriteLogical("common:c.txt", "c"));
	EXPECT_TRUE(WriteLogical("desktop:d.txt", "d"));
	EXPECT_EQ(Disk("user/u.txt"), "u");
	EXPECT_EQ(Disk("common/c.txt"), "c");
	EXPECT_EQ(Disk("desktop/d.txt"), "d");
}

TEST_F(ResourceMapTest, WritingUserNamesCreatesTheFoldersOnTheWay)
{
	ASSERT_TRUE(WriteLogical("user:saves/a/b.xml", "deep"));
	EXPECT_TRUE(std::filesystem::is_directory(mRoot / "user/saves"));
	EXPECT_TRUE(std::filesystem::is_directory(mRoot / "user/saves/a"));
	EXPECT_EQ(Disk("user/saves/a/b.xml"), "deep");
	EXPECT_EQ(Slurp("user:SAVES/A/b.xml"), "deep");

	// Existing folders are found whatever the case of the name.
	ASSERT_TRUE(WriteLogical("user:Saves/A/c.xml", "c"));
	EXPECT_EQ(Disk("user/saves/a/c.xml"), "c");
	EXPECT_FALSE(OnDisk("user/Saves"));

	// The user folder itself is never created: it is the platform's to make.
	std::filesystem::remove_all(mRoot / "user");
	TExpectLogErrors notCreated("could not create the folder", 1);
	EXPECT_FALSE(WriteLogical("user:x/y.txt", "y"));
	EXPECT_FALSE(OnDisk("user"));
}

TEST_F(ResourceMapTest, DeleteFileRemovesOnlyUserAndCommonFiles)
{
	Put("assets/assets.xml", "a");
	Put("assets/packed.qmp", BuildArchive({{"packed.txt", "p"}}));
	Put("user/old.xml", "old");
	Put("common/shared.xml", "s");
	Put("desktop/pic.png", "d");
	Put("x", "outside");
	TFile::ScanForResources();
	static char const kBlock[] = "m";
	TFile::AddMemoryFile("user:memory.bin", kBlock, 1);

	char const* const kRefused[] = {"assets.xml", "assets/assets.xml", "packed.txt",
		"user:memory.bin", "desktop:pic.png", "user:../x", "user:missing.xml", "::x"};
	for (char const* name : kRefused) {
		SCOPED_TRACE(name);
		EXPECT_FALSE(TFile::DeleteFile(name));
	}
	EXPECT_EQ(Disk("assets/assets.xml"), "a");
	EXPECT_EQ(Disk("desktop/pic.png"), "d");
	EXPECT_EQ(Disk("x"), "outside");
	EXPECT_TRUE(TFile::Exists("user:memory.bin"));

	EXPECT_TRUE(TFile::DeleteFile("USER:Old.xml"));
	EXPECT_FALSE(OnDisk("user/old.xml"));
	EXPECT_EQ(TFile::mResourceMap.count("user:old.xml"), 0u);
	EXPECT_TRUE(TFile::DeleteFile("common:shared.xml"));
	EXPECT_FALSE(OnDisk("common/shared.xml"));
	EXPECT_FALSE(TFile::DeleteFile("user:old.xml"));
}

TEST_F(ResourceMapTest, RenameFileReplacesATargetInTheSameFolderTreeOnly)
{
	Put("user/new.xml.pending", "new");
	Put("user/save.xml", "old");
	Put("user/folder/x", "f");
	Put("common/shared.xml", "s");
	Put("assets/data.xml", "a");
	TFile::ScanForResources();

	struct Refused {
		char const* from;
		char const* to;
	} const kRefused[] = {
		{"user:missing.xml", "user:save.xml"},     // nothing to move
		{"data.xml", "user:save.xml"},             // not a preferences file
		{"user:new.xml.pending", "data.xml"},      // nor a preferences name
		{"user:new.xml.pending", "user:../x.xml"}, // leaves the folder
		{"user:new.xml.pending", "common:x.xml"},  // another folder tree
		{"user:new.xml.pending", "user:folder"},   // a folder is never replaced
	};
	for (Refused const& r : kRefused) {
		SCOPED_TRACE(std::string(r.from) + " -> " + r.to);
		EXPECT_FALSE(TFile::CanRenameFile(r.from, r.to));
		EXPECT_FALSE(TFile::RenameFile(r.from, r.to));
	}
	EXPECT_EQ(Disk("user/new.xml.pending"), "new");
	EXPECT_EQ(Disk("user/save.xml"), "old");
	EXPECT_EQ(Disk("user/folder/x"), "f");

	EXPECT_TRUE(TFile::CanRenameFile("user:new.xml.pending", "USER:Save.xml"));
	EXPECT_EQ(Disk("user/new.xml.pending"), "new") << "asking moves nothing";
	EXPECT_TRUE(TFile::RenameFile("user:new.xml.pending", "USER:Save.xml"));
	EXPECT_EQ(Disk("user/save.xml"), "new");
	EXPECT_FALSE(OnDisk("user/new.xml.pending"));
	EXPECT_FALSE(TFile::Exists("user:new.xml.pending"));
	EXPECT_EQ(TFile::mResourceMap.count("user:new.xml.pending"), 0u);
	EXPECT_EQ(Slurp("user:save.xml"), "new");
	// A new name is made too.
	EXPECT_TRUE(TFile::RenameFile("common:shared.xml", "common:moved.xml"));
	EXPECT_EQ(Slurp("common:moved.xml"), "s");
}

TEST_F(ResourceMapTest, MemoryFilesAndTheRegisterHook)
{
	static int calls = 0;
	static char const kCursor[] = "PNGDATA";
	calls = 0;
	TFile::SetRegisterFilesHook([] {
		++calls;
		if (!TFile::Exists("__systemcursor__.png"))
			TFile::AddMemoryFile("__SystemCursor__.png", kCursor, 7);
	});
	TFile::ScanForResources();
	EXPECT_EQ(calls, 1);
	EXPECT_EQ(Slurp("__systemcursor__.png"), "PNGDATA");
	TResourceEntry entry = TFile::TranslateResource("__systemcursor__.png", true);
	EXPECT_EQ(entry.mKind, TResourceEntry::kMemoryFile);
	EXPECT_EQ(entry.mData, static_cast<void const*>(kCursor));

	// A file among the assets replaces the built-in one on the next scan.
	Put("assets/__systemcursor__.png", "disk");
	TFile::ScanForResources();
	EXPECT_EQ(calls, 2);
	EXPECT_EQ(Slurp("__systemcursor__.png"), "disk");

	TFile::AddMemoryFile("__systemcursor__.png", nullptr, 0);
	EXPECT_FALSE(TFile::Exists("__systemcursor__.png"));

	TFile::ShutDownFileSystem();
	EXPECT_TRUE(TFile::mResourceMap.empty());
}

} // namespace
