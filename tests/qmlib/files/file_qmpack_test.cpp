// Archives written by tools/qmpack mount and read back byte for byte.

#include "qmlib/files/file_testutil.h"

#include "qmpack.h"

using filetest::TFileLayerTest;

namespace {

using QmpackTest = TFileLayerTest;

TEST_F(QmpackTest, PackedFolderMountsAndReadsBackByteForByte)
{
	// 7 shares no factor with 256, so i * 7 cut to a byte takes all 256 values, NUL, CR and LF
	// among them.
	std::string binary;
	for (int i = 0; i < 3000; ++i)
		binary += static_cast<char>(i * 7);
	Put("src/Levels/Town.xml", "<level/>\r\n");
	Put("src/gfx/hero.png", binary);
	Put("src/empty.txt", "");
	std::string error;
	ASSERT_TRUE(PackFolder((mRoot / "src").string(), (mRoot / "assets/data.qmp").string(), &error))
		<< error;
	EXPECT_FALSE(OnDisk("assets/data.qmp.tmp"));

	std::vector<TPackEntry> entries;
	ASSERT_TRUE(ListArchive((mRoot / "assets/data.qmp").string(), &entries, &error)) << error;
	ASSERT_EQ(entries.size(), 3u);
	// Names keep their case and come in byte order: 'L' (0x4C) sorts before 'e' (0x65).
	EXPECT_EQ(entries[0].mName, "Levels/Town.xml");
	EXPECT_EQ(entries[1].mName, "empty.txt");
	EXPECT_EQ(entries[2].mName, "gfx/hero.png");

	// The sources lie outside assets, so only the mounted archive can serve these reads.
	TFile::ScanForResources();
	EXPECT_EQ(Slurp("levels/town.xml"), "<level/>\r\n");
	EXPECT_EQ(Slurp("levels/town.xml", kFileRead), "<level/>\n");
	EXPECT_EQ(Slurp("gfx/hero.png"), binary);
	EXPECT_EQ(Slurp("empty.txt"), "");
}

TEST_F(QmpackTest, NamesTheReaderWouldDropAreRefused)
{
	Put("bad/a:b.txt", "x");
	std::string error;
	EXPECT_FALSE(PackFolder((mRoot / "bad").string(), (mRoot / "assets/bad.qmp").string(), &error));
	EXPECT_NE(error.find("a:b.txt"), std::string::npos);
	EXPECT_FALSE(OnDisk("assets/bad.qmp"));

	// The explicit length keeps the bytes after the first NUL; the literal is split because \x03
	// would take a and b as further hex digits.
	Put("assets/broken.qmp", std::string("QMPK\x05\x00\x00\x00\x03" "ab", 11));
	std::vector<TPackEntry> entries;
	EXPECT_FALSE(ListArchive((mRoot / "assets/broken.qmp").string(), &entries, &error));
}

} // namespace
