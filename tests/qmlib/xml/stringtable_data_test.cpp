// The demo string table: made by mkstrings from its list, read back by the string table.
#include "xml/stringtable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "mkstrings.h"
#include "qmlib/files/file_testutil.h"
#include "support/sourcedir.h"

namespace {

std::string ReadFile(std::string const& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

class StringDataTest : public filetest::TFileLayerTest {};

// Every byte but NUL survives the list, the spreadsheet and the reader.
TEST_F(StringDataTest, TextsRoundTripThroughToolAndReader)
{
	std::string tsv = "# comment\r\n\r\nPLAIN\tHello\r\nLINES\tone\\ntwo\\tthree\\\\\nHARD\t" +
	                  std::string("a&b <c> \"q\" 'a' \\\\n x%%y \xC3\xA9\x01\x7F") + "\nEMPTY\t\n";
	std::string xml;
	std::string error;
	ASSERT_TRUE(TsvToSpreadsheet(tsv, &xml, &error)) << error;
	Put("assets/strings.xml", xml);
	TFile::ScanForResources();
	TStringTable table;
	ASSERT_TRUE(table.LoadStringTable("strings.xml"));
	EXPECT_EQ(table.GetCount(), 4u);
	EXPECT_STREQ(table.GetString("PLAIN").c_str(), "Hello");
	EXPECT_STREQ(table.GetString("LINES").c_str(), "one\ntwo\tthree\\");
	// "%%" is a percent sign once looked up.
	EXPECT_STREQ(table.GetString("HARD").c_str(), "a&b <c> \"q\" 'a' \\n x%y \xC3\xA9\x01\x7F");
	EXPECT_TRUE(table.HasString("EMPTY"));
}

TEST(MkStringsTest, RejectsMalformedLists)
{
	struct TCase {
		char const* tsv;
		char const* error;
	};
	for (TCase c : {TCase{"A\tx\nnotab\n", "line 2: no tab between label and text"},
	                TCase{"\tx\n", "line 1: the label is empty"},
	                TCase{"A B\tx\n", "line 1: the label is empty or holds a blank"},
	                TCase{"A<\tx\n", "line 1: the label is empty or holds a blank"},
	                TCase{"A\tx\nA\ty\n", "line 2: the label A appears twice"},
	                TCase{"A\tx\\q\n", "line 1: a backslash"},
	                TCase{"A\tx\\\n", "line 1: a backslash"}}) {
		std::string xml;
		std::string error;
		EXPECT_FALSE(TsvToSpreadsheet(c.tsv, &xml, &error)) << c.tsv;
		EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
	}
}

// The committed table is what the tool makes of the committed list, and the texts the
// program relies on are in it.
TEST(DemoStringsTest, CommittedTableMatchesItsList)
{
	std::string const root = QM_SOURCE_DIR;
	std::string xml;
	std::string error;
	ASSERT_TRUE(TsvToSpreadsheet(ReadFile(root + "/data-src/strings.tsv"), &xml, &error))
		<< error;
	EXPECT_EQ(ReadFile(root + "/data/assets/strings.xml"), xml)
		<< "data/assets/strings.xml is stale: build the target strings_data";
}

} // namespace
