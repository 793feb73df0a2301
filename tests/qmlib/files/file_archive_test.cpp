// Packed archives: mounting, damaged tables and reading entries.

#include "qmlib/files/file_testutil.h"

#include <cstring>

#include "base/byteorder.h"
#include "base/debug.h"
#include "support/logexpect.h"

using filetest::BuildArchive;
using filetest::TFileLayerTest;

namespace {

// Catches log lines and builds table bytes by hand, which lets the tests write records and counts
// that do not match the data behind them.
class ArchiveTest : public TFileLayerTest {
protected:
	void SetUp() override
	{
		TFileLayerTest::SetUp();
		// Damaged archives are logged; keep the lines for the checks below.
		SetDbgSink([this](char const* line) { mLog.push_back(line); });
	}
	void TearDown() override
	{
		// The sink captures this, so it has to go before the fixture does; a later log line would
		// otherwise be pushed into a destroyed object.
		SetDbgSink({});
		TFileLayerTest::TearDown();
	}

	// A table record with any name bytes, offset and length.
	static std::string Record(std::string const& name, uint32_t offset, uint32_t length)
	{
		// The name's size is stored in one byte, so a name may have at most 255 bytes. A record
		// takes 9 bytes more than its name: for "good.txt" 1 + 8 + 4 + 4 = 17.
		std::string out(1, static_cast<char>(name.size()));
		out += name;
		AppendLE32(out, offset);
		AppendLE32(out, length);
		return out;
	}
	static std::string Header(int32_t count)
	{
		// Always 8 bytes: the four-byte magic and the count. A negative count is stored as its
		// two's complement bits, so -5 is written as 0xFFFFFFFB.
		std::string out = "QMPK";
		AppendLE32(out, static_cast<uint32_t>(count));
		return out;
	}

	std::vector<std::string> mLog;
};

TEST_F(ArchiveTest, EntriesResolveByLowerCaseNameFromAnyFolderOfTheAssetsTree)
{
	Put("assets/data.qmp", BuildArchive({{"GFX/Hero.PNG", "hero"}, {"empty.txt", ""}}));
	Put("assets/sub/more.QMP", BuildArchive({{"sounds/a.ogg", "ogg"}}));
	Put("assets/notes.qmp.txt", BuildArchive({{"notes.txt", "n"}}));
	Put("assets/plain.qmp", "not an archive at all");
	TFile::ScanForResources();

	EXPECT_EQ(Slurp("gfx/hero.png"), "hero");
	EXPECT_EQ(Slurp("GFX/HERO.png"), "hero");
	EXPECT_EQ(Slurp("empty.txt"), "");
	EXPECT_EQ(Slurp("sounds/a.ogg"), "ogg");
	EXPECT_EQ(Slurp("notes.txt"), "n");
	// plain.qmp is skipped as an archive but stays a loose file.
	EXPECT_EQ(Slurp("plain.qmp"), "not an archive at all");
	EXPECT_EQ(TFlatFile::mFlatFiles,
		(std::vector<str>{"::assets/data.qmp", "::assets/notes.qmp.txt", "::assets/sub/more.QMP"}));
	TResourceEntry entry = TFile::TranslateResource("gfx/hero.png", true);
	EXPECT_EQ(entry.mKind, TResourceEntry::kArchiveEntry);
	// Index 0 matches the place of data.qmp in the mFlatFiles list checked above.
	EXPECT_EQ(entry.mArchive, 0);
	EXPECT_EQ(entry.mLength, 4u);
}

TEST_F(ArchiveTest, ArchivesOutsideTheAssetsTreeAreNeverMounted)
{
	Put("user/evil.qmp", BuildArchive({{"strings.xml", "evil"}}));
	Put("common/evil.qmp", BuildArchive({{"settings.xml", "evil"}}));
	Put("other/evil.qmp", BuildArchive({{"x.txt", "evil"}}));
	TFile::ScanForResources();
	TFile::ScanFolderForResources("other", str());
	EXPECT_FALSE(TFile::Exists("strings.xml"));
	EXPECT_FALSE(TFile::Exists("settings.xml"));
	EXPECT_FALSE(TFile::Exists("x.txt"));
	// Asking for the mount directly is refused as well, so the limit to the assets tree does not
	// depend on which folders a scan visits.
	EXPECT_FALSE(TFlatFile::ReadFlatFile(TFile::mResourceMap, "::other/evil.qmp"));
	EXPECT_FALSE(TFlatFile::ReadFlatFile(TFile::mResourceMap, "user:evil.qmp"));
	EXPECT_TRUE(TFlatFile::mFlatFiles.empty());
	// They are still ordinary files of their folders.
	EXPECT_TRUE(TFile::Exists("user:evil.qmp"));
}

TEST_F(ArchiveTest, EntriesWithUnsafeNamesOrPastTheEndAreDropped)
{
	// The name with a zero byte is given its length of 8, since the plain literal would end at the
	// zero and become the harmless "nul".
	std::vector<std::string> names = {"user:x", "::assets/x", "", "../up.txt", "a/../b.txt",
		"/abs.txt", std::string("nul\0.txt", 8), "ctl\x01.txt", "c:\\x"};
	std::string table;
	uint32_t entries = static_cast<uint32_t>(names.size()) + 4;
	// Offset 0 and length 4 lie inside the archive, so the name alone can be the reason for
	// dropping these records.
	for (auto const& n : names)
		table += Record(n, 0, 4);
	// Filled in below once the size is known.
	std::string data = "good";
	// A record's size does not depend on its offset, so zeros serve for measuring. The nine names
	// take 144 bytes and the four records below 4 * 17 = 68, which puts the data at 8 + 144 + 68 =
	// 220 and the end of the archive at 224.
	size_t headerAndTable = 8 + table.size() + Record("good.txt", 0, 0).size() +
		Record("tail.txt", 0, 0).size() + Record("past.txt", 0, 0).size() +
		Record("wrap.txt", 0, 0).size();
	uint32_t dataAt = static_cast<uint32_t>(headerAndTable);
	table += Record("good.txt", dataAt, 4);
	table += Record("tail.txt", dataAt + 4, 0);    // empty entry right at the end: kept
	table += Record("past.txt", dataAt, 5);        // one byte past the end
	// In 32 bits the end would come out as 0x10, or 16, which looks as if it were inside the 224
	// bytes. The check must therefore not add offset and length in 32 bits.
	table += Record("wrap.txt", 0xFFFFFFF0u, 0x20); // would wrap in 32 bits
	Put("assets/mixed.qmp", Header(static_cast<int32_t>(entries)) + table + data);
	// Eleven of the 13 records go: the nine bad names, past.txt and wrap.txt.
	TExpectLogErrors dropped("11 entries of ::assets/mixed.qmp dropped", 1);
	TFile::ScanForResources();

	EXPECT_EQ(Slurp("good.txt"), "good");
	EXPECT_TRUE(TFile::Exists("tail.txt"));
	EXPECT_FALSE(TFile::Exists("past.txt"));
	EXPECT_FALSE(TFile::Exists("wrap.txt"));
	EXPECT_FALSE(TFile::Exists("user:x"));
	EXPECT_EQ(TFile::mResourceMap.count("user:x"), 0u);
	// good.txt, tail.txt and the archive itself as a loose file.
	EXPECT_EQ(TFile::mResourceMap.size(), 3u);
	EXPECT_FALSE(OnDisk("user/x"));
}

TEST_F(ArchiveTest, TruncatedAndOversizedTablesKeepOnlyCompleteEntries)
{
	struct TCase {
		char const* mName;
		std::string mBytes;
		std::vector<std::string> mRegistered;
	};
	// Both records point at the first four bytes of the file, which are present in each case that
	// has a record, so only damage to the table decides what is registered.
	std::string first = Record("first.txt", 0, 4);
	std::string second = Record("second.txt", 0, 4);
	// The record of second.txt has 19 bytes. The first cut leaves its size byte and four of the
	// ten name characters, the second 18 bytes, one short of a full length field. The last count
	// reads as -16 when signed and is refused like -5, while 0x7FFFFFFF is positive and reading
	// goes on until the table runs out.
	std::vector<TCase> cases = {
		{"no count", "QMPK\x01\x00", {}},
		{"magic only", "QMPK", {}},
		{"short magic", "QMP", {}},
		{"zero", Header(0) + first, {}},
		{"negative", Header(-5) + first, {}},
		{"cut in second name", Header(2) + first + second.substr(0, 5), {"first.txt"}},
		{"cut in second length", Header(2) + first + second.substr(0, second.size() - 1), {"first.txt"}},
		{"count far too large", Header(0x7FFFFFFF) + first + second, {"first.txt", "second.txt"}},
		{"count 0xFFFFFFF0", Header(static_cast<int32_t>(0xFFFFFFF0u)) + first, {}},
	};
	TExpectLogErrors damaged("::assets/damaged.qmp");
	for (auto const& c : cases) {
		SCOPED_TRACE(c.mName);
		// The whole map is compared below, so entries registered by an earlier case must not
		// remain in it.
		filetest::ResetFileLayer();
		Put("assets/damaged.qmp", c.mBytes);
		// Mounts without a full scan, so the map holds archive entries only and not the archive
		// itself as a loose file.
		TFlatFile::InitFlatFiles("assets", TFile::mResourceMap);
		std::vector<std::string> keys;
		for (auto const& [key, entry] : TFile::mResourceMap)
			keys.push_back(key.c_str());
		EXPECT_EQ(keys, c.mRegistered);
	}
}

class ArchiveReadTest : public ArchiveTest {
protected:
	void SetUp() override
	{
		ArchiveTest::SetUp();
		// Padding around the entries shows that reads stay inside their window.
		std::string bytes = Header(2) + Record("ten.bin", 0, 10) + Record("crlf.txt", 0, 6);
		uint32_t tenAt = static_cast<uint32_t>(bytes.size()) + 3;
		uint32_t crlfAt = tenAt + 10 + 3;
		bytes = Header(2) + Record("ten.bin", tenAt, 10) + Record("crlf.txt", crlfAt, 6) + "###" +
			"0123456789" + "###" + "a\r\nb\r\n" + "###";
		Put("assets/read.qmp", bytes);
		TFile::ScanForResources();
	}
};

TEST_F(ArchiveReadTest, ReadingExactlyToTheEndLeavesEofClearUntilTheNextRead)
{
	TFile file;
	ASSERT_TRUE(file.Open("ten.bin", kFileReadBinary));
	EXPECT_EQ(file.Size(), 10);
	char buffer[16] = {};
	EXPECT_EQ(file.Read(buffer, 10), 10u);
	EXPECT_EQ(std::string(buffer, 10), "0123456789");
	EXPECT_FALSE(file.AtEOF());
	// Only a read that gets less than it asked for sets the end flag, so a loop that tests AtEOF
	// alone makes one extra, empty read.
	EXPECT_EQ(file.Read(buffer, 10), 0u);
	EXPECT_TRUE(file.AtEOF());

	file.Seek(-1, kSeekEnd);
	EXPECT_FALSE(file.AtEOF());
	EXPECT_EQ(file.Read(buffer, 1), 1u);
	EXPECT_EQ(buffer[0], '9');

	file.Seek(4, kSeekStart);
	EXPECT_EQ(file.Read(buffer, 16), 6u); // cut at the entry's end, not the archive's
	EXPECT_EQ(std::string(buffer, 6), "456789");
	EXPECT_TRUE(file.AtEOF());

	file.Seek(-20, kSeekCurrent); // before the start counts as past the end
	EXPECT_EQ(file.Tell(), 10);
	file.Seek(50, kSeekStart);
	EXPECT_EQ(file.Tell(), 10);
	// Counts from 10, where the seek to 50 was stopped: 10 - 3 = 7, so the next two bytes are '7'
	// and '8', and Unget steps from 9 back to 8.
	file.Seek(-3, kSeekCurrent);
	EXPECT_EQ(file.Read(buffer, 2), 2u);
	EXPECT_EQ(std::string(buffer, 2), "78");
	file.Unget();
	EXPECT_EQ(file.Tell(), 8);
	EXPECT_EQ(file.Read(buffer, 1), 1u);
	EXPECT_EQ(buffer[0], '8');
}

TEST_F(ArchiveReadTest, TextModeDropsCarriageReturns)
{
	EXPECT_EQ(Slurp("crlf.txt", kFileRead), "a\nb\n");
	EXPECT_EQ(Slurp("crlf.txt", kFileReadBinary), "a\r\nb\r\n");

	TFile file;
	ASSERT_TRUE(file.Open("crlf.txt", kFileRead));
	char buffer[8] = {};
	EXPECT_EQ(file.Read(buffer, 2), 2u);
	EXPECT_EQ(std::string(buffer, 2), "a\n");
	// Tell counts bytes of the entry, not characters handed out: 'a', the dropped '\r' and '\n'
	// make 3 for the 2 bytes read.
	EXPECT_EQ(file.Tell(), 3);
	EXPECT_EQ(file.Read(buffer, 0), 0u);
}

TEST_F(ArchiveReadTest, EntriesCannotBeOpenedForWriting)
{
	for (eFileMode mode : {kFileWriteBinary, kFileWrite, kFileAppendBinary, kFileAppend}) {
		TFile file;
		EXPECT_FALSE(file.Open("ten.bin", mode));
		EXPECT_FALSE(file.IsValid());
	}
	// Shows that none of the refused opens emptied the entry or put another file in front of it.
	EXPECT_EQ(Slurp("ten.bin"), "0123456789");
}

TEST_F(ArchiveReadTest, AnArchiveCutShortAfterMountingReadsWhatIsThere)
{
	TFile file;
	ASSERT_TRUE(file.Open("ten.bin", kFileReadBinary));
	std::string whole = Disk("assets/read.qmp");
	size_t tenAt = whole.find("0123456789");
	// Keeps four bytes of ten.bin. The open handle still expects the 10 bytes the table promised,
	// so the read has to stop at what the disk delivers and report the end.
	std::filesystem::resize_file(mRoot / "assets/read.qmp", tenAt + 4);
	char buffer[16];
	EXPECT_EQ(file.Read(buffer, 10), 4u);
	EXPECT_TRUE(file.AtEOF());
	EXPECT_EQ(std::string(buffer, 4), "0123");
}

} // namespace
