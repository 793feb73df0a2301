// File handles over disk files and memory blocks, the stream-style functions and atomic
// replacement of whole files.

#include "qmlib/files/file_testutil.h"

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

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
	EXPECT_FALSE(OnDisk("user/log.txt.tmp"));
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
	EXPECT_TRUE(OnDisk("user/options.xml.tmp"));
	file.Close();
	EXPECT_EQ(Disk("user/options.xml"), "new content");
	EXPECT_FALSE(OnDisk("user/options.xml.tmp"));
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
	EXPECT_FALSE(OnDisk("user/scores.dat.tmp"));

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

	// The next writer starts its own temporary file over the stale one.
	ASSERT_TRUE(WriteLogical("user:progress.bin", "new progress"));
	EXPECT_EQ(Disk("user/progress.bin"), "new progress");
	EXPECT_FALSE(OnDisk("user/progress.bin.tmp"));
}

} // namespace
