// File handles over disk files and memory blocks, the stream-style functions and atomic
// replacement of whole files.

#include "qmlib/files/file_testutil.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <utility>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "base/debug.h"
#include "support/logexpect.h"
#include "support/readonlyfolder.h"

using filetest::BuildArchive;
using filetest::TFileLayerTest;

namespace {

using FileHandleTest = TFileLayerTest;

TEST(FileHandleEmptyTest, AnEmptyHandleAnswersWithoutAFile)
{
	filetest::ResetFileLayer();
	TFile file;
	EXPECT_FALSE(file.Open("nothing/at/all.xml", kFileReadBinary));
	EXPECT_FALSE(file.IsValid());
	EXPECT_EQ(file.Tell(), -1);
	EXPECT_EQ(file.Size(), 0);
	EXPECT_TRUE(file.AtEOF());
	char byte;
	EXPECT_EQ(file.Read(&byte, 1), 0u);
	EXPECT_EQ(file.Write("x", 1), 0u);
	file.Seek(3, kSeekStart);
	file.Unget();

	EXPECT_EQ(qm_open("nothing/at/all.xml", kFileReadBinary), nullptr);
	EXPECT_EQ(qm_open(nullptr, kFileReadBinary), nullptr);
	EXPECT_EQ(qm_read(nullptr, &byte, 1), 0u);
	EXPECT_EQ(qm_write(nullptr, "x", 1), 0u);
	EXPECT_EQ(qm_tell(nullptr), -1);
	EXPECT_TRUE(qm_eof(nullptr));
	EXPECT_EQ(qm_getc(nullptr), -1);
	EXPECT_TRUE(qm_error(nullptr));
	qm_seek(nullptr, 0, kSeekStart);
	qm_ungetc(nullptr);
}

TEST(MemoryFileTest, TextModeDropsCarriageReturns)
{
	filetest::ResetFileLayer();
	static unsigned char const kBytes[] = {0x61, 0x0D, 0x0A, 0x62};
	TFile::AddMemoryFile("m.txt", kBytes, 4);
	unsigned char out[8] = {};

	TFile text;
	ASSERT_TRUE(text.Open("M.TXT", kFileRead));
	EXPECT_EQ(text.Read(out, sizeof out), 3u);
	EXPECT_EQ(std::vector<unsigned char>(out, out + 3), (std::vector<unsigned char>{0x61, 0x0A, 0x62}));
	EXPECT_TRUE(text.AtEOF());

	TFile binary;
	ASSERT_TRUE(binary.Open("m.txt", kFileReadBinary));
	EXPECT_EQ(binary.Size(), 4);
	EXPECT_EQ(binary.Read(out, sizeof out), 4u);
	EXPECT_EQ(out[1], 0x0D);

	// Memory files are read-only.
	for (eFileMode mode : {kFileWriteBinary, kFileWrite, kFileAppendBinary, kFileAppend})
		EXPECT_FALSE(TFile().Open("m.txt", mode));
	filetest::ResetFileLayer();
}

TEST(MemoryFileTest, SeekPastEitherEndStopsAtTheEnd)
{
	filetest::ResetFileLayer();
	static char const kBytes[] = "0123456789";
	TFile::AddMemoryFile("m", kBytes, 10);
	TFile file;
	ASSERT_TRUE(file.Open("m", kFileReadBinary));
	file.Seek(100, kSeekEnd);
	EXPECT_EQ(file.Tell(), 10);
	EXPECT_TRUE(file.AtEOF());
	file.Seek(-3, kSeekEnd);
	EXPECT_EQ(qm_getc(&file), '7');
	file.Seek(1, kSeekCurrent);
	EXPECT_EQ(qm_getc(&file), '9');
	file.Seek(-20, kSeekCurrent);
	EXPECT_EQ(file.Tell(), 10);
	file.Seek(2, kSeekStart);
	EXPECT_EQ(qm_getc(&file), '2');

	// Nothing was read before the start: stepping back there stays there.
	file.Seek(0, kSeekStart);
	file.Unget();
	EXPECT_EQ(file.Tell(), 0);
	filetest::ResetFileLayer();
}

// qm_getc and qm_ungetc behave alike on every kind of file.
TEST_F(FileHandleTest, GetcUngetcAtTheEndOnEveryKindOfFile)
{
	static char const kBytes[] = "xyz";
	TFile::AddMemoryFile("memory.txt", kBytes, 3);
	Put("assets/disk.txt", "xyz");
	Put("assets/pack.qmp", BuildArchive({{"packed.txt", "xyz"}}));
	TFile::ScanForResources();

	for (char const* name : {"memory.txt", "disk.txt", "packed.txt"}) {
		SCOPED_TRACE(name);
		TFileHandle handle = qm_open(name, kFileReadBinary);
		ASSERT_NE(handle, nullptr);
		TFile* file = handle.get();
		EXPECT_FALSE(qm_error(file));
		EXPECT_EQ(qm_getc(file), 'x');
		EXPECT_EQ(qm_getc(file), 'y');
		qm_ungetc(file);
		EXPECT_EQ(qm_getc(file), 'y');
		EXPECT_EQ(qm_getc(file), 'z');
		EXPECT_EQ(qm_tell(file), 3);
		EXPECT_EQ(qm_getc(file), -1);
		EXPECT_TRUE(qm_eof(file));
		qm_ungetc(file);
		EXPECT_EQ(qm_getc(file), 'z');
		qm_seek(file, 0, kSeekStart);
		char buffer[8] = {};
		EXPECT_EQ(qm_read(file, buffer, sizeof buffer), 3u);
		EXPECT_STREQ(buffer, "xyz");
		EXPECT_EQ(qm_write(file, "q", 1), 0u);
	}
}

TEST_F(FileHandleTest, WriteThenAppendInPlace)
{
	TFile file;
	ASSERT_TRUE(file.Open("user:log.txt", kFileWrite));
	EXPECT_EQ(file.Write("one\n", 4), 4u);
	EXPECT_EQ(file.Tell(), 4);
	file.Close();
	ASSERT_TRUE(file.Open("user:log.txt", kFileAppend));
	EXPECT_EQ(file.Write("two\n", 4), 4u);
	// Appends go straight to the file.
	EXPECT_EQ(Entries("user"), std::vector<std::string>{"log.txt"});
	file.Close();
	EXPECT_EQ(Disk("user/log.txt"), "one\ntwo\n");
	EXPECT_EQ(Slurp("user:log.txt"), "one\ntwo\n");

	TFile sized;
	ASSERT_TRUE(sized.Open("user:log.txt", kFileReadBinary));
	EXPECT_EQ(sized.Size(), 8);
	EXPECT_EQ(sized.Tell(), 0);
}

TEST_F(FileHandleTest, UnknownModesAreRefused)
{
	Put("user/a.txt", "a");
	EXPECT_FALSE(TFile().Open("user:a.txt", static_cast<eFileMode>(6)));
	EXPECT_FALSE(TFile().Open("user:a.txt", static_cast<eFileMode>(-1)));
	EXPECT_EQ(qm_open("user:a.txt", static_cast<eFileMode>(99)), nullptr);
}

TEST_F(FileHandleTest, WholeFileWritesReplaceTheTargetOnlyWhenClosed)
{
	Put("user/options.xml", "old");
	chmod((mRoot / "user/options.xml").c_str(), 0600);
	TFile::ScanForResources();

	TFile file;
	ASSERT_TRUE(file.Open("user:options.xml", kFileWriteBinary));
	EXPECT_EQ(file.Write("new content", 11), 11u);
	EXPECT_EQ(Disk("user/options.xml"), "old");
	std::vector<std::string> writing = Entries("user");
	ASSERT_EQ(writing.size(), 2u);
	EXPECT_EQ(writing[0], "options.xml");
	// The handle's own temporary file: "<name>.XXXXXX.tmp".
	EXPECT_TRUE(writing[1].rfind("options.xml.", 0) == 0 && writing[1].size() == 22 &&
		writing[1].substr(18) == ".tmp") << writing[1];
	EXPECT_TRUE(file.Close());
	EXPECT_EQ(Disk("user/options.xml"), "new content");
	EXPECT_EQ(Entries("user"), std::vector<std::string>{"options.xml"});
	struct stat info;
	ASSERT_EQ(stat((mRoot / "user/options.xml").c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 0777, 0600u);

	// Destroying an open handle closes it, which completes the file.
	{
		TFile other;
		ASSERT_TRUE(other.Open("user:options.xml", kFileWrite));
		other.Write("third", 5);
	}
	EXPECT_EQ(Disk("user/options.xml"), "third");

	// A file the user made read-only is not replaced behind their back.
	chmod((mRoot / "user/options.xml").c_str(), 0400);
	if (geteuid() != 0) {
		EXPECT_FALSE(WriteLogical("user:options.xml", "x"));
		EXPECT_EQ(Disk("user/options.xml"), "third");
	}
}

TEST_F(FileHandleTest, AStreamHandleCompletesItsFileWhenItGoes)
{
	Put("user/scores.dat", "old");
	TFile::ScanForResources();
	{
		TFileHandle file = qm_open("user:scores.dat", kFileWriteBinary);
		ASSERT_NE(file, nullptr);
		EXPECT_EQ(qm_write(file.get(), "new", 3), 3u);
		EXPECT_EQ(Disk("user/scores.dat"), "old");
	}
	EXPECT_EQ(Disk("user/scores.dat"), "new");
	EXPECT_EQ(Entries("user"), std::vector<std::string>{"scores.dat"});

	// A handle moved on keeps the file open until its last owner goes.
	TFileHandle kept;
	{
		TFileHandle file = qm_open("user:scores.dat", kFileWriteBinary);
		ASSERT_NE(file, nullptr);
		qm_write(file.get(), "newer", 5);
		kept = std::move(file);
	}
	EXPECT_EQ(Disk("user/scores.dat"), "new");
	kept.reset();
	EXPECT_EQ(Disk("user/scores.dat"), "newer");
}

TEST_F(FileHandleTest, WriterKilledBeforeCloseLeavesTheOldFileIntact)
{
	Put("user/progress.bin", "old progress");
	TFile::ScanForResources();

	int ready[2];
	ASSERT_EQ(pipe(ready), 0);
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		close(ready[0]);
		TFileHandle file = qm_open("user:progress.bin", kFileWriteBinary);
		char result = 'n';
		if (file) {
			std::string big(100000, 'N');
			if (qm_write(file.get(), big.data(), big.size()) == big.size())
				result = 'y';
		}
		if (write(ready[1], &result, 1) != 1)
			_exit(2);
		for (;;)
			pause(); // killed here, between the writes and the close
	}
	close(ready[1]);
	char result = 0;
	ASSERT_EQ(read(ready[0], &result, 1), 1);
	close(ready[0]);
	kill(child, SIGKILL);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFSIGNALED(status));
	EXPECT_EQ(result, 'y');

	EXPECT_EQ(Disk("user/progress.bin"), "old progress");
	EXPECT_EQ(Slurp("user:progress.bin"), "old progress");

	// The killed writer's temporary file stays behind, and the next writer uses its own.
	std::vector<std::string> left = Entries("user");
	ASSERT_EQ(left.size(), 2u);
	ASSERT_TRUE(WriteLogical("user:progress.bin", "new progress"));
	EXPECT_EQ(Disk("user/progress.bin"), "new progress");
	EXPECT_EQ(Entries("user"), left);
}

// Two handles writing one name (a save started while another is still open) must not share
// a temporary file: that tore the saved file and logged a failure that did not happen.
// Each close puts one whole version in place, the last one wins and says it replaced the
// other, and no temporary file is left.
TEST_F(FileHandleTest, TwoWritersOfOneNameEachPutAWholeVersionInPlace)
{
	// Long contents are compared by their size and ends, so a failure stays readable.
	auto summary = [](std::string const& bytes) {
		if (bytes.size() <= 40)
			return bytes;
		return std::to_string(bytes.size()) + " bytes: " + bytes.substr(0, 16) + "..." +
		       bytes.substr(bytes.size() - 16);
	};
	std::string const longer(100000, 'L');
	std::string const shorter = "short version";
	Put("user/profile.dat", "old");
	TFile::ScanForResources();
	for (bool longerClosesLast : {false, true}) {
		SCOPED_TRACE(longerClosesLast ? "the longer version closes last" : "the shorter closes last");
		std::string const before = Disk("user/profile.dat");
		std::vector<std::pair<EDbgLevel, std::string>> lines;
		SetDbgSink([&lines](EDbgLevel level, char const* line) { lines.emplace_back(level, line); });
		{
			TFile longWriter;
			TFile shortWriter;
			ASSERT_TRUE(longWriter.Open("user:profile.dat", kFileWriteBinary));
			ASSERT_TRUE(shortWriter.Open("User:Profile.dat", kFileWrite));
			EXPECT_EQ(longWriter.Write(longer.data(), longer.size()), longer.size());
			EXPECT_EQ(shortWriter.Write(shorter.data(), shorter.size()), shorter.size());
			EXPECT_EQ(summary(Disk("user/profile.dat")), summary(before));
			TFile& first = longerClosesLast ? shortWriter : longWriter;
			TFile& last = longerClosesLast ? longWriter : shortWriter;
			EXPECT_TRUE(first.Close());
			EXPECT_EQ(summary(Disk("user/profile.dat")), summary(longerClosesLast ? shorter : longer));
			EXPECT_TRUE(last.Close());
		}
		SetDbgSink(nullptr);
		EXPECT_EQ(summary(Disk("user/profile.dat")), summary(longerClosesLast ? longer : shorter));
		EXPECT_EQ(Entries("user"), std::vector<std::string>{"profile.dat"});
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_EQ(lines[0].first, EDbgLevel::kWarning);
		EXPECT_NE(lines[0].second.find("profile.dat was replaced by another write"), std::string::npos)
			<< lines[0].second;
	}
}

// A whole-file write that cannot be put in place says so, leaves the target as it was and
// removes its temporary file.
// The file layer names the write that failed, unless its caller says it will (in one line of
// its own for what it saves); the reason is kept either way.
TEST_F(FileHandleTest, AWriteThatCannotBeCompletedRemovesItsTemporaryFile)
{
	for (bool callerTells : {false, true}) {
		SCOPED_TRACE(callerTells ? "the caller tells" : "the file layer tells");
		std::filesystem::remove_all(mRoot / "user/slot.dat");
		Put("user/slot.dat", "old");
		TFile::ScanForResources();
		TFile::ClearLastWriteError();
		std::optional<TFile::TCallerTellsWriteErrors> quiet;
		if (callerTells)
			quiet.emplace();
		TFile file;
		ASSERT_TRUE(file.Open("user:slot.dat", kFileWriteBinary));
		EXPECT_EQ(file.Write("new", 3), 3u);
		// The target turns into a folder with something in it: the rename cannot replace it.
		std::filesystem::remove(mRoot / "user/slot.dat");
		Put("user/slot.dat/inside.txt", "in");
		{
			TExpectLogErrors failed("could not write", callerTells ? 0 : 1);
			EXPECT_FALSE(file.Close());
		}
		EXPECT_NE(TFile::LastWriteError(), 0);
		EXPECT_EQ(Entries("user"), std::vector<std::string>{"slot.dat"});
		EXPECT_EQ(Disk("user/slot.dat/inside.txt"), "in");
	}
	EXPECT_TRUE(TFile::WriteErrorsLogged()) << "the scope has ended";
}

// A reader gives the bound of its kind: a file up to it opens; a larger one (on disk, a sparse
// one of gigabytes, a memory block) is not opened, by its size before a byte is read, and is
// named in one line, once for a file of that size.
TEST_F(FileHandleTest, AFileLargerThanItsReadersBoundIsRefusedByItsSizeInOneLine)
{
	Put("user/at.dat", std::string(100, 'a'));
	Put("user/over.dat", std::string(101, 'o'));
	{
		std::ofstream(mRoot / "user/sparse.dat");
		std::filesystem::resize_file(mRoot / "user/sparse.dat", uint64_t(4) << 30);
	}
	static char const kBlock[10] = {};
	TFile::AddMemoryFile("block.dat", kBlock, sizeof kBlock);
	struct Case {
		char const* name;
		int64_t bound;
		char const* line; // null: opened (or missing) without a word
	} const cases[] = {
		{"user:at.dat", 100, nullptr},
		{"user:over.dat", 100, "Test data could not be read: user:over.dat: too large (101 bytes, "
			"more than 100)"},
		{"user:sparse.dat", int64_t(1) << 30, "Test data could not be read: user:sparse.dat: too "
			"large (4294967296 bytes, more than 1073741824)"},
		{"block.dat", 9, "Test data could not be read: block.dat: too large (10 bytes, more "
			"than 9)"},
		{"block.dat", 10, nullptr},
		{"user:missing.dat", 100, nullptr},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.bound));
		bool const exists = std::string(c.name) != "user:missing.dat";
		for (int ask = 0; ask < 2; ++ask) {
			TExpectLogErrors told(c.line ? c.line : "", c.line && ask == 0 ? 1 : 0);
			TFile file;
			EXPECT_EQ(file.OpenToRead(c.name, kFileReadBinary, c.bound, "Test data"),
				exists && !c.line);
			EXPECT_EQ(file.RefusedAsTooLarge(), c.line != nullptr);
			EXPECT_EQ(file.IsValid(), exists && !c.line);
		}
	}
	TFile file;
	EXPECT_FALSE(file.OpenToRead("user:at.dat", kFileWriteBinary, 100, "Test data"))
		<< "reading only";
	EXPECT_EQ(Disk("user/at.dat"), std::string(100, 'a'));
	TFile::AddMemoryFile("block.dat", nullptr, 0);
}

// A write that fails keeps its reason for whoever tells a person what could not be saved:
// the system's, or the file layer's own where no system error says what stands in the way (a
// FIFO is no folder, a link to itself leads nowhere outside). It stays until it is cleared,
// whatever succeeds after it.
TEST_F(FileHandleTest, AFailedWriteKeepsItsReason)
{
	namespace fs = std::filesystem;
	// Writes user:slot.dat with something else in its place, and takes that away again.
	auto writeOver = [&](std::function<void()> const& place) {
		place();
		bool const written = WriteLogical("user:slot.dat", "new");
		fs::remove(mRoot / "user/slot.dat");
		return written;
	};
	Put("outside.dat", "outside");
	struct Case {
		char const* what;
		std::function<bool()> write; // false when the write failed
		int reason;
	} const cases[] = {
		{"a folder that cannot be written",
			[&] {
				testsupport::TReadOnlyFolder readOnly(mRoot / "user");
				return WriteLogical("user:slot.dat", "new");
			},
			EACCES},
		{"a folder in the file's place",
			[&] {
				std::filesystem::create_directory(mRoot / "user/slot.dat");
				bool const written = WriteLogical("user:slot.dat", "new");
				std::filesystem::remove(mRoot / "user/slot.dat");
				return written;
			},
			EISDIR},
		{"a move onto a folder",
			[&] {
				Put("user/moved.dat", "moved");
				std::filesystem::create_directory(mRoot / "user/slot.dat");
				TFile::ScanForResources();
				bool const moved = TFile::RenameFile("user:moved.dat", "user:slot.dat");
				std::filesystem::remove(mRoot / "user/slot.dat");
				std::filesystem::remove(mRoot / "user/moved.dat");
				return moved;
			},
			EISDIR},
		{"a FIFO in the file's place",
			[&] { return writeOver([&] { mkfifo((mRoot / "user/slot.dat").c_str(), 0600); }); },
			TFile::kNotARegularFile},
		{"a move onto a FIFO",
			[&] {
				Put("user/moved.dat", "moved");
				mkfifo((mRoot / "user/slot.dat").c_str(), 0600);
				TFile::ScanForResources();
				bool const moved = TFile::RenameFile("user:moved.dat", "user:slot.dat");
				fs::remove(mRoot / "user/slot.dat");
				fs::remove(mRoot / "user/moved.dat");
				return moved;
			},
			TFile::kNotARegularFile},
		{"a link to itself in the file's place",
			[&] {
				return writeOver([&] { fs::create_symlink("slot.dat", mRoot / "user/slot.dat"); });
			},
			ELOOP},
		{"a link out of the folder in the file's place",
			[&] {
				return writeOver(
					[&] { fs::create_symlink(mRoot / "outside.dat", mRoot / "user/slot.dat"); });
			},
			TFile::kLinkLeadsOutside},
		{"a link to nothing in the file's place",
			[&] {
				return writeOver([&] {
					fs::create_symlink(mRoot / "user/nothing.dat", mRoot / "user/slot.dat");
				});
			},
			TFile::kLinkLeadsNowhere},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		TFile::ClearLastWriteError();
		EXPECT_TRUE(WriteLogical("user:other.dat", "fine"));
		EXPECT_EQ(TFile::LastWriteError(), 0) << "a write that succeeds has no reason";
		TExpectLogErrors told("", TExpectLogErrors::kAnyNumber);
		EXPECT_FALSE(c.write());
		EXPECT_EQ(TFile::LastWriteError(), c.reason) << std::strerror(TFile::LastWriteError());
		EXPECT_TRUE(WriteLogical("user:other.dat", "fine again"));
		EXPECT_EQ(TFile::LastWriteError(), c.reason) << "kept until cleared";
	}
	EXPECT_EQ(Disk("outside.dat"), "outside");
}

// A full disk: a small file system of its own over the user folder, filled to the last
// block, in a child process with a mount namespace of its own (which needs root).
TEST_F(FileHandleTest, AWriteToAFullDiskSaysTheDiskIsFull)
{
	constexpr int kNoNamespace = 77;
	std::string const user = (mRoot / "user").string();
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		// The child's log is not the test's: it says only how the child ended.
		SetDbgSink([](char const*) {});
		TExpectLogErrors told("", TExpectLogErrors::kAnyNumber);
		if (unshare(CLONE_NEWNS) != 0 ||
			mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
			mount("tmpfs", user.c_str(), "tmpfs", 0, "size=64k") != 0)
			_exit(kNoNamespace);
		int filler = open((user + "/filler").c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
		char block[4096] = {};
		while (filler >= 0 && write(filler, block, sizeof block) > 0) {
		}
		if (filler >= 0)
			close(filler);
		TFile::ClearLastWriteError();
		std::string const big(100000, 'b');
		TFile file;
		if (!file.Open("user:full.dat", kFileWriteBinary))
			_exit(TFile::LastWriteError() == ENOSPC ? 0 : 3);
		file.Write(big.data(), big.size());
		bool const closed = file.Close();
		_exit(closed ? 4 : TFile::LastWriteError() == ENOSPC ? 0 : 5);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	if (WEXITSTATUS(status) == kNoNamespace)
		GTEST_SKIP() << "no mount namespace of the test's own here (it needs root)";
	EXPECT_EQ(WEXITSTATUS(status), 0) << "3: the open failed for another reason, 4: the write "
										 "succeeded, 5: it failed for another reason";
}

} // namespace
