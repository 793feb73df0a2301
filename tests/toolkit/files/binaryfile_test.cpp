#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <sys/stat.h>

#include "qmlib/files/file_testutil.h"
#include "support/logexpect.h"
#include "support/poll.h"
#include "toolkit/files/binaryfile.h"

using namespace OvGUI;

namespace {

class BinaryFileTest : public filetest::TFileLayerTest {
protected:
	// Reads a logical file through a fresh reader.
	void openBytes(BinaryFile& f, std::string const& bytes)
	{
		mMemory = bytes;
		TFile::AddMemoryFile("mem.bin", mMemory.data(), static_cast<uint32_t>(mMemory.size()));
		ASSERT_TRUE(f.openReadFile("mem.bin"));
	}

	std::string mMemory;
};

std::string bytes(std::initializer_list<int> list)
{
	std::string out;
	for (int b : list)
		out += static_cast<char>(b);
	return out;
}

TEST_F(BinaryFileTest, GoldenBytes)
{
	BinaryFile f;
	ASSERT_TRUE(f.openWriteFile("user:golden.bin"));
	f.writeInt(-2);
	f.writeUnsignedLong(0xDEADBEEFu);
	f.writeFloat(1.0f);
	f.writeDouble(-2.5);
	f.writeBoolean(true);
	f.writeBoolean(false);
	f.writeString("abc");
	f.writeString("");
	f.writeChar('z');
	f.writeUnsignedChar(0xFF);
	unsigned char raw[3] = {1, 2, 3};
	f.writeUCharArray(raw, 3);
	EXPECT_TRUE(f.close());

	std::string want = bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xBE, 0xAD, 0xDE, 0x00, 0x00, 0x80,
		0x3F, 0, 0, 0, 0, 0, 0, 0x04, 0xC0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 'a', 'b', 'c', 0,
		1, 0, 0, 0, 0, 'z', 0xFF, 1, 2, 3});
	EXPECT_EQ(Disk("user/golden.bin"), want);
	EXPECT_EQ(Entries("user"), std::vector<std::string>{"golden.bin"});

	BinaryFile r;
	ASSERT_TRUE(r.openReadFile("user:golden.bin"));
	EXPECT_EQ(r.bytesLeft(), static_cast<int64_t>(want.size()));
	EXPECT_EQ(r.readInt(), -2);
	EXPECT_EQ(static_cast<uint32_t>(r.readInt()), 0xDEADBEEFu);
	EXPECT_EQ(r.readFloat(), 1.0f);
	EXPECT_EQ(r.readDouble(), -2.5);
	EXPECT_TRUE(r.readBoolean());
	EXPECT_FALSE(r.readBoolean());
	EXPECT_EQ(r.readString(), str("abc"));
	EXPECT_EQ(r.readString(), str(""));
	EXPECT_EQ(r.readUnsignedChar(), 'z');
	EXPECT_EQ(r.readUnsignedChar(), 0xFF);
	unsigned char back[3] = {};
	r.readUCharArray(back, 3);
	EXPECT_EQ(std::memcmp(back, raw, 3), 0);
	EXPECT_FALSE(r.isDamaged());
	EXPECT_EQ(r.bytesLeft(), 0);
	EXPECT_EQ(r.readInt(), 0); // past the end
	EXPECT_TRUE(r.isDamaged());
}

TEST_F(BinaryFileTest, BooleanIsTrueOnlyForOne)
{
	BinaryFile f;
	openBytes(f, bytes({2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}));
	EXPECT_FALSE(f.readBoolean());
	EXPECT_TRUE(f.readBoolean());
	EXPECT_FALSE(f.readBoolean());
	EXPECT_FALSE(f.isDamaged());
}

TEST_F(BinaryFileTest, DamagedFiles)
{
	struct Case {
		char const* what;
		std::string data;
		char kind; // i int, d double, s string, c count of 8-byte records
		str text;
	} const cases[] = {
		{"empty file, int", "", 'i', ""},
		{"three bytes of an int", bytes({0x11, 0x22, 0x33}), 'i', ""},
		{"half a double", bytes({0, 0, 0, 0}), 'd', ""},
		{"string longer than the file", bytes({0xFF, 0xFF, 0xFF, 0x7F, 'h', 'i', 0}), 's', "hi"},
		{"string cut before its zero", bytes({6, 0, 0, 0, 'a', 'b', 'c'}), 's', "abc"},
		{"count of a billion records", bytes({0, 0xCA, 0x9A, 0x3B, 1, 2, 3, 4}), 'c', ""},
		{"negative count", bytes({0xFF, 0xFF, 0xFF, 0xFF}), 'c', ""},
	};
	for (Case const& c : cases) {
		BinaryFile f;
		openBytes(f, c.data);
		switch (c.kind) {
		case 'i':
			if (c.data.size() == 3)
				EXPECT_EQ(f.readInt(), 0x332211) << c.what; // missing high bytes are zero
			else
				EXPECT_EQ(f.readInt(), 0) << c.what;
			break;
		case 'd':
			EXPECT_EQ(f.readDouble(), 0.0) << c.what;
			break;
		case 's':
			EXPECT_EQ(f.readString(), c.text) << c.what;
			break;
		case 'c':
			EXPECT_FALSE(f.countFits(f.readInt(), 8)) << c.what;
			break;
		}
		EXPECT_TRUE(f.isDamaged()) << c.what;
	}

	// Counts and strings that fit leave the file sound.
	BinaryFile f;
	openBytes(f, bytes({2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0, 0,
		0, 0}));
	EXPECT_TRUE(f.countFits(f.readInt(), 8));
	f.readDouble();
	f.readDouble();
	EXPECT_EQ(f.readString(), str(""));
	EXPECT_FALSE(f.isDamaged());
}

TEST_F(BinaryFileTest, ReadingAMissingFileFails)
{
	BinaryFile f;
	EXPECT_FALSE(f.openReadFile("user:absent.bin"));
	EXPECT_EQ(f.readInt(), 0);
	EXPECT_TRUE(f.isDamaged());
	EXPECT_EQ(f.readString(), str());
}

TEST_F(BinaryFileTest, WritingKeepsTheOldFileUntilClosed)
{
	Put("user/keep.bin", "old");
	BinaryFile f;
	ASSERT_TRUE(f.openWriteFile("user:keep.bin"));
	f.writeInt(7);
	EXPECT_EQ(Disk("user/keep.bin"), "old");
	EXPECT_TRUE(f.close());
	EXPECT_EQ(Disk("user/keep.bin"), bytes({7, 0, 0, 0}));

	// Only the user, common and desktop folders can be written.
	BinaryFile outside;
	EXPECT_FALSE(outside.openWriteFile("assets/x.bin"));
	outside.writeInt(1); // ignored
	EXPECT_FALSE(OnDisk("assets/x.bin"));
}

// A file's bound holds both ways: the writer writes nothing past it and leaves the old file
// as it was (close() fails, the reason EFBIG, one line), the reader refuses a larger file by
// its size (one line naming it as what the caller reads). A file of exactly the bound is
// written, and read back. The real bound leaves room for the longest string a file can hold.
TEST_F(BinaryFileTest, NoFileAboveItsBoundIsWrittenOrRead)
{
	// An int, then a string of 7 bytes (its length, the bytes, the zero): 16 bytes.
	constexpr int64_t kSize = 16;
	auto write = [](BinaryFile& f) {
		f.writeInt(1);
		f.writeString("seventy");
	};
	for (int64_t bound : {kSize - 1, kSize}) {
		SCOPED_TRACE(bound);
		bool const fits = bound == kSize;
		Put("user/kept.bin", "old");
		TFile::ClearLastWriteError();
		{
			TExpectLogErrors refused("BinaryFile: user:kept.bin would be larger than " +
				std::to_string(bound) + " bytes, more than can be read back; not written",
				fits ? 0 : 1);
			BinaryFile f;
			ASSERT_TRUE(f.openWriteFile("user:kept.bin", bound));
			write(f);
			EXPECT_EQ(f.close(), fits);
		}
		EXPECT_EQ(TFile::LastWriteError(), fits ? 0 : EFBIG);
		EXPECT_EQ(Disk("user/kept.bin").size(), fits ? size_t(kSize) : 3u);
		EXPECT_EQ(Entries("user"), std::vector<std::string>{"kept.bin"});

		Put("user/read.bin", std::string(size_t(kSize), 'r'));
		TExpectLogErrors tooLarge("Test data could not be read: user:read.bin: too large (16 bytes, "
			"more than 15)", fits ? 0 : 1);
		BinaryFile in;
		EXPECT_EQ(in.openReadFile("user:read.bin", bound, "Test data"), fits);
		EXPECT_EQ(in.wasTooLarge(), !fits);
		std::filesystem::remove(mRoot / "user/read.bin");
	}
	static_assert(BinaryFile::kMaxFileSize < INT32_MAX, "a string's stored length");
}

// Two saves of one file open at once each write a whole file: the last one closed is what
// stays, and close() tells the truth about both. A save that cannot be put in place says so.
TEST_F(BinaryFileTest, OverlappingSavesOfOneFileEachWriteAWholeFile)
{
	Put("user/progress.bin", "old");
	BinaryFile first;
	BinaryFile second;
	ASSERT_TRUE(first.openWriteFile("user:progress.bin"));
	ASSERT_TRUE(second.openWriteFile("user:progress.bin"));
	for (int i = 0; i < 5000; ++i)
		first.writeInt(1);
	second.writeInt(2);
	EXPECT_TRUE(first.close());
	EXPECT_TRUE(second.close());
	EXPECT_EQ(Disk("user/progress.bin"), bytes({2, 0, 0, 0}));
	EXPECT_EQ(Entries("user"), std::vector<std::string>{"progress.bin"});

	ASSERT_TRUE(first.openWriteFile("user:progress.bin"));
	first.writeInt(3);
	// The target becomes a folder with a file in it: nothing can replace it.
	std::filesystem::remove(mRoot / "user/progress.bin");
	Put("user/progress.bin/inside", "x");
	{
		TExpectLogErrors failed("could not write", 1);
		EXPECT_FALSE(first.close());
	}
	EXPECT_EQ(Entries("user"), std::vector<std::string>{"progress.bin"});
}

TEST_F(BinaryFileTest, PrivateFilesAreOwnerOnly)
{
	BinaryFile f;
	ASSERT_TRUE(f.openPrivateWriteFile("desktop:secret.bin"));
	f.writeInt(1);
	ASSERT_TRUE(f.close());
	struct stat st;
	ASSERT_EQ(stat((mRoot / "desktop/secret.bin").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
	EXPECT_EQ(Disk("desktop/secret.bin"), bytes({1, 0, 0, 0}));

	// An existing readable file becomes private too.
	Put("desktop/open.bin", "x");
	chmod((mRoot / "desktop/open.bin").c_str(), 0644);
	ASSERT_TRUE(f.openPrivateWriteFile("desktop:open.bin"));
	ASSERT_TRUE(f.close());
	ASSERT_EQ(stat((mRoot / "desktop/open.bin").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A FIFO in the place of a private file (a replay on the desktop) is refused at once: opening
// it to write would wait for a reader. Should the open wait all the same, the test opens the
// FIFO for reading, so that it ends and fails.
TEST_F(BinaryFileTest, APrivateFileWithAFifoInItsPlaceIsRefusedWithoutWaiting)
{
	ASSERT_EQ(mkfifo((mRoot / "desktop/replay.bin").c_str(), 0644), 0);
	ASSERT_EQ(chmod((mRoot / "desktop/replay.bin").c_str(), 0644), 0);
	std::atomic<bool> done{false};
	bool opened = true;
	std::thread writer([&] {
		BinaryFile f;
		opened = f.openPrivateWriteFile("desktop:replay.bin");
		done = true;
	});
	bool const returned = testpoll::Poll([&] { return done.load(); });
	if (!returned) {
		int reader = open((mRoot / "desktop/replay.bin").c_str(), O_RDONLY | O_NONBLOCK);
		if (reader >= 0)
			close(reader);
	}
	writer.join();
	EXPECT_TRUE(returned) << "the open waited on the FIFO";
	EXPECT_FALSE(opened);
	struct stat st;
	ASSERT_EQ(lstat((mRoot / "desktop/replay.bin").c_str(), &st), 0);
	EXPECT_TRUE(S_ISFIFO(st.st_mode));
	EXPECT_EQ(st.st_mode & 0777, 0644u) << "nothing but a regular file is made private";
}

TEST_F(BinaryFileTest, CopyFile)
{
	Put("user/src.bin", bytes({0, 1, 2, 0, 255}));
	EXPECT_TRUE(BinaryFile::copyFile("user:src.bin", "user:sub/dst.bin"));
	EXPECT_EQ(Disk("user/sub/dst.bin"), bytes({0, 1, 2, 0, 255}));

	Put("user/empty.bin", "");
	EXPECT_TRUE(BinaryFile::copyFile("user:empty.bin", "user:empty2.bin"));
	EXPECT_EQ(Disk("user/empty2.bin"), "");

	Put("user/keep.bin", "kept");
	EXPECT_FALSE(BinaryFile::copyFile("user:missing.bin", "user:keep.bin"));
	EXPECT_EQ(Disk("user/keep.bin"), "kept");

	// A destination that cannot be written.
	Put("user/folder/inside.txt", "x");
	EXPECT_FALSE(BinaryFile::copyFile("user:src.bin", "user:folder"));
	EXPECT_FALSE(BinaryFile::copyFile("user:src.bin", "assets/copy.bin"));
}

} // namespace
