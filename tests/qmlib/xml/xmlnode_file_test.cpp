/*
 * Checks how an XML node is filled from a named file, be it plain text, ZXML-compressed or held in
 * memory, and how the character source below it moves through a file. Most tests write into a
 * temporary current folder, parse by "::" name and compare a compact dump of the tree. Damaged
 * headers and excessive nesting must each give one log line.
 */
#include "xml/xmlnode.h"

#include <string>

#include <gtest/gtest.h>

#include "files/file.h"
#include "files/getchar.h"
#include "qmlib/xml/xml_testutil.h"
#include "support/logexpect.h"

namespace {

using xmltest::Dump;
using xmltest::MakeZxml;
using xmltest::TLogCapture;
using xmltest::TTempResources;

std::string const kDocument = "<?xml version=\"1.0\"?>\n<r a=\"1\">\n  <x>hi  there</x>\n  <y k=v/>\n</r>\n";
// The nameless root makes the dump start with "[". The two blanks in "hi  there" shrink to one,
// blanks between elements vanish, and v has no quotes because the source gives it none.
std::string const kTree = "[?xml(version=\"1.0\") r(a=\"1\")[x'hi there' y(k=v)]]";

class XmlFile : public testing::Test {
protected:
	std::string ParsedDump(char const* name)
	{
		TXmlNode root;
		root.ParseFile(name);
		return Dump(&root);
	}
	TTempResources mFolder;
};

TEST_F(XmlFile, PlainAndCompressedFilesParseAlike)
{
	mFolder.Put("assets/plain.xml", kDocument);
	mFolder.Put("assets/packed.xml", MakeZxml(kDocument));
	EXPECT_EQ(ParsedDump("::assets/plain.xml"), kTree);
	EXPECT_EQ(ParsedDump("::assets/packed.xml"), kTree);
	// Names are not case-sensitive.
	EXPECT_EQ(ParsedDump("::Assets/PACKED.xml"), kTree);
}

TEST_F(XmlFile, MemoryFileHoldingZxml)
{
	std::string block = MakeZxml(kDocument);
	TFile::AddMemoryFile("packed-in-memory.xml", block.data(), uint32_t(block.size()));
	EXPECT_EQ(ParsedDump("packed-in-memory.xml"), kTree);
	TFile::AddMemoryFile("packed-in-memory.xml", nullptr, 0);
}

TEST_F(XmlFile, MissingFileLeavesTheNode)
{
	TXmlNode root("kept");
	root.ParseString("<a/>");
	root.ParseFile("::assets/none.xml");
	root.ParseFile(nullptr);
	EXPECT_EQ(Dump(&root), "kept[a]");
}

TEST_F(XmlFile, ShortFilesAreText)
{
	mFolder.Put("a.xml", "<a>");
	mFolder.Put("z.xml", "ZXM");
	mFolder.Put("empty.xml", "");
	EXPECT_EQ(ParsedDump("::a.xml"), "[a]");
	EXPECT_EQ(ParsedDump("::z.xml"), "'ZXM'");
	EXPECT_EQ(ParsedDump("::empty.xml"), "");
}

// The header is checked against the file's real size before anything is allocated.
TEST_F(XmlFile, LyingZxmlHeadersReadAsDamaged)
{
	std::string good = MakeZxml(kDocument);
	// Twelve bytes are the tag and two 4-byte lengths, so packed is the true stream size, and
	// packed + 1 in the first case claims one byte past the file's end.
	uint32_t packed = uint32_t(good.size() - 12);
	struct {
		char const* mName;
		std::string mBytes;
	} const cases[] = {
		{"past-end.xml", MakeZxml(kDocument, packed + 1)},
		{"huge.xml", MakeZxml(kDocument, 0x7FFFFFFF, 0x7FFFFFFF)},
		{"cut.xml", good.substr(0, good.size() - 10)},
		{"header.xml", good.substr(0, 7)},
		{"small.xml", MakeZxml(kDocument, -1, 10)},
	};
	for (auto const& c : cases) {
		mFolder.Put(c.mName, c.mBytes);
		TLogCapture log;
		TExpectLogErrors damaged(c.mName, 1);
		EXPECT_EQ(ParsedDump(("::" + std::string(c.mName)).c_str()), "") << c.mName;
		ASSERT_EQ(log.mLines.size(), 1u) << c.mName;
		EXPECT_NE(log.mLines[0].find("damaged"), std::string::npos) << c.mName;
		EXPECT_NE(log.mLines[0].find(c.mName), std::string::npos) << c.mName;
	}
}

TEST_F(XmlFile, DeepFileIsCut)
{
	std::string text;
	for (int i = 0; i < 100000; ++i)
		text += "<e>";
	mFolder.Put("deep.xml", text);
	TLogCapture log;
	TExpectLogErrors cut("(::deep.xml, line 1)", 1);
	TXmlNode root;
	root.ParseFile("::deep.xml");
	uint32_t depth = 0;
	for (TXmlNode* n = root.GetChild("e"); n; n = n->GetChild("e"))
		++depth;
	// Of the 100000 nested tags, those below the limit are dropped while the ones above it stay.
	EXPECT_EQ(depth, TXmlNode::kMaxDepth);
	EXPECT_EQ(log.mLines.size(), 1u);
}

TEST_F(XmlFile, FileSourceStepsBackRewindsAndReopens)
{
	mFolder.Put("abc.txt", "abc");
	TGetCharFile source(str("::abc.txt"));
	ASSERT_TRUE(source.IsOpen());
	EXPECT_EQ(source.UngetChar('x'), -1); // nothing read yet
	EXPECT_EQ(source.DoGetChar(), 'a');
	EXPECT_EQ(source.DoGetChar(), 'b');
	EXPECT_EQ(source.UngetChar('b'), 'b');
	EXPECT_EQ(source.DoGetChar(), 'b');
	EXPECT_EQ(source.DoGetChar(), 'c');
	EXPECT_EQ(source.DoGetChar(), -1);
	source.Rewind();
	EXPECT_EQ(source.DoGetChar(), 'a');
	EXPECT_TRUE(source.ReOpenAsBinary());
	EXPECT_EQ(source.DoGetChar(), 'a');

	// Stepping back across the blocks the source reads in, and from the end.
	std::string big;
	// 251 shares no factor with a power of two, so a byte taken from the wrong block shows up:
	// byte 16384 is 69, byte 0 is 0.
	for (int i = 0; i < 40000; ++i)
		big += char(i % 251);
	mFolder.Put("big.bin", big);
	TGetCharFile large(str("::big.bin"));
	// The cast keeps bytes above 127 from turning negative where char is signed; DoGetChar uses -1
	// for the end.
	auto at = [&](int i) { return int(static_cast<unsigned char>(big[size_t(i)])); };
	for (int i = 0; i <= 16384; ++i)
		ASSERT_EQ(large.DoGetChar(), at(i)) << i;
	// The loop read 16385 bytes, so three steps back lead from position 16385 to 16382. The
	// argument 1 is handed back but not stored: the next read gives the file's own byte, 67.
	EXPECT_EQ(large.UngetChar(1), 1);
	EXPECT_EQ(large.UngetChar(1), 1);
	EXPECT_EQ(large.UngetChar(1), 1);
	EXPECT_EQ(large.DoGetChar(), at(16382));
	for (int i = 16383; i < 40000; ++i)
		ASSERT_EQ(large.DoGetChar(), at(i)) << i;
	EXPECT_EQ(large.DoGetChar(), -1);
	// Reading the end did not move the position, so one step back lands on the last byte.
	EXPECT_EQ(large.UngetChar(1), 1);
	EXPECT_EQ(large.DoGetChar(), at(39999));

	TGetCharFile missing(str("::none.txt"));
	EXPECT_FALSE(missing.IsOpen());
	EXPECT_EQ(missing.DoGetChar(), -1);
	EXPECT_FALSE(missing.ReOpenAsBinary());
}

} // namespace
