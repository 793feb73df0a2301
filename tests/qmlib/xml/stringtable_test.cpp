// The string table: reading spreadsheet rows, merging, substitution and its failures.
#include "xml/stringtable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <zlib.h>

#include "base/byteorder.h"
#include "base/config.h"
#include "qmlib/files/file_testutil.h"
#include "base/debug.h"
#include "support/logexpect.h"

// Readable failure messages.
void PrintTo(str const& text, std::ostream* out)
{
	*out << '"' << text.c_str() << '"';
}

namespace {

// One spreadsheet row in the form spreadsheet programs save.
std::string Row(std::string const& label, std::string const& text)
{
	// Label and text go in unescaped, so a caller writes its own entities; this is how "&amp;" and
	// the unknown "&bogus;" reach the reader as they stand.
	return "<Row ss:AutoFitHeight=\"0\"><Cell><Data ss:Type=\"String\">" + label +
	       "</Data></Cell><Cell ss:StyleID=\"s1\"><Data ss:Type=\"String\">" + text +
	       "</Data></Cell></Row>\n";
}

std::string Workbook(std::string const& rows)
{
	return "<?xml version=\"1.0\"?>\n<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\">"
	       "<Styles><Style ss:ID=\"s1\"/></Styles><Worksheet ss:Name=\"Texts\"><Table>\n" +
	       rows + "</Table></Worksheet></Workbook>\n";
}

std::string Zxml(std::string const& text)
{
	// Block layout: the tag "ZXML", the compressed and the inflated size as little-endian 32-bit
	// numbers, then the zlib stream, which thus starts at byte 12.
	uLongf bound = compressBound(uLong(text.size()));
	std::vector<Bytef> packed(bound);
	// compress() turns bound from the buffer's capacity into the number of bytes written, so the
	// header field and the final append must come after it.
	compress(packed.data(), &bound, reinterpret_cast<Bytef const*>(text.data()), uLong(text.size()));
	std::string out = "ZXML";
	AppendLE32(out, uint32_t(bound));
	AppendLE32(out, uint32_t(text.size()));
	out.append(reinterpret_cast<char const*>(packed.data()), bound);
	return out;
}

// Records debug lines in mLog and resets the global state a test may change: the sink, the
// configuration map and the memory of damaged files. The sink's lambda holds this, so it must be
// gone before the fixture is destroyed.
class StringTableTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		TFileLayerTest::SetUp();
		SetDbgSink([this](char const* line) { mLog.push_back(line); });
	}

	void TearDown() override
	{
		SetDbgSink({});
		// The map is global, so a "stringtest" setting left in it would reach the lookups of the
		// next test.
		TConfig::mConfigMap.clear();
		// The files this test damaged are reported again by the next test that reads them.
		TStringTable::ForgetDamagedFiles();
		TFileLayerTest::TearDown();
	}

	// Loads the rows as "strings.xml" of the assets.
	void Load(std::string const& rows)
	{
		Put("assets/strings.xml", Workbook(rows));
		TFile::ScanForResources();
		ASSERT_TRUE(mTable.LoadStringTable("strings.xml"));
		// Lines logged while loading are dropped, so mLog holds just what the test itself
		// provokes.
		mLog.clear();
	}

	TStringTable mTable;
	std::vector<std::string> mLog;
};

TEST_F(StringTableTest, ReadsCellsOfEveryRowAndWorksheet)
{
	// The second worksheet is appended after the closing Workbook tag, so its row counts only if
	// the reader goes on past the root element.
	Put("assets/strings.xml",
		Workbook(Row("HELLO", "Hello world") + Row("AMP", "Fish &amp; chips &lt;3&gt; &#10;x&#65;") +
		         "<Row><Cell><Data>ONLYLABEL</Data></Cell></Row>\n" +
		         "<Row><Cell ss:Index=\"2\"/></Row>\n" + // no cell at all: skipped
		         Row("Case", "upper") + Row("case", "lower") + Row("KEEP", "a &bogus; b")) +
		"<Worksheet><Table>" + Row("SECOND", "from sheet two") + "</Table></Worksheet>");
	TFile::ScanForResources();
	ASSERT_TRUE(mTable.LoadStringTable("strings.xml"));

	struct TCase {
		char const* label;
		char const* text;
	};
	// Labels are case-sensitive, numeric references are decoded ("&#65;" gives "A"), and an
	// unknown entity stays as written. A row with only a label becomes an entry with empty text.
	for (TCase c : {TCase{"HELLO", "Hello world"}, TCase{"AMP", "Fish & chips <3> \nxA"},
	                TCase{"ONLYLABEL", ""}, TCase{"Case", "upper"}, TCase{"case", "lower"},
	                TCase{"KEEP", "a &bogus; b"}, TCase{"SECOND", "from sheet two"}}) {
		EXPECT_TRUE(mTable.HasString(c.label)) << c.label;
		EXPECT_EQ(mTable.GetString(c.label), str(c.text)) << c.label;
	}
	// Eight rows give seven entries: the one without a Data cell adds nothing, and "Case" and
	// "case" count as two.
	EXPECT_EQ(mTable.GetCount(), 7u);
}

TEST_F(StringTableTest, CompressedTableAndMissingFile)
{
	Put("assets/packed.xml", Zxml(Workbook(Row("Z", "zipped"))));
	// Twenty bytes keep the 12-byte header and only 8 bytes of the stream, fewer than the header
	// promises.
	Put("assets/broken.xml", Zxml(Workbook(Row("Z", "zipped"))).substr(0, 20));
	TFile::ScanForResources();
	ASSERT_TRUE(mTable.LoadStringTable("packed.xml"));
	EXPECT_EQ(mTable.GetString("Z"), str("zipped"));

	// A merge that fails changes nothing; a load that fails has already emptied the table.
	EXPECT_FALSE(mTable.MergeStringTable("absent.xml"));
	TExpectLogErrors damaged("ZXML broken.xml", 1);
	EXPECT_FALSE(mTable.MergeStringTable("broken.xml"));
	EXPECT_EQ(mTable.GetCount(), 1u);
	EXPECT_FALSE(mTable.LoadStringTable("absent.xml"));
	EXPECT_EQ(mTable.GetCount(), 0u);
}

// A string table file that is damaged or is no string table at all is one error line that
// names it and says what is wrong; the table stays as it was. The framework's table and the
// toolkit's both read "strings.xml" at start-up: the second read of the same damaged file
// adds no line, while the file with other damaged bytes is reported again.
TEST_F(StringTableTest, DamagedFileIsOneLineNamingItAndLeavesTheTable)
{
	std::string const settings = "<settings><utf8mode>1</utf8mode></settings>";
	struct TCase {
		char const* mWhat;
		std::string mBytes;
		char const* mLine; // the one error line starts with this
	};
	// The binary case needs its explicit length of 16: built from the literal alone, the string
	// would stop at the first zero byte, after 8.
	TCase const cases[] = {
		{"empty", "", "TStringTable: strings.xml is not a string table (the file is empty)"},
		{"settings document", settings,
			"TStringTable: strings.xml is not a string table (no <Row> with a <Data> cell"},
		{"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
			"TStringTable: strings.xml is not a string table (no <Row> with a <Data> cell"},
		{"rows without cells", Workbook("<Row></Row><Row><Cell/></Row>"),
			"TStringTable: strings.xml is not a string table (no <Row> with a <Data> cell"},
		{"cut compressed", Zxml(Workbook(Row("Z", "zipped"))).substr(0, 20), "ZXML strings.xml: "},
		{"compressed settings", Zxml(settings),
			"TStringTable: strings.xml is not a string table (no <Row> with a <Data> cell"},
	};
	for (TCase const& c : cases) {
		SCOPED_TRACE(c.mWhat);
		// Each round starts from a good file and a table holding only KEPT, with the log emptied,
		// so neither entries nor lines of the last round carry over.
		Load(Row("KEPT", "kept"));
		Put("assets/strings.xml", c.mBytes);
		{
			TExpectLogErrors damaged("strings.xml", 1);
			EXPECT_FALSE(mTable.MergeStringTable("strings.xml"));
			// This table reads the same bytes right after the merge, so the single line expected
			// in this block has to come from the merge alone. The failed load leaves this table
			// empty, whereas mTable keeps KEPT.
			TStringTable toolkitTable;
			EXPECT_FALSE(toolkitTable.LoadStringTable("strings.xml"));
			EXPECT_EQ(toolkitTable.GetCount(), 0u);
		}
		ASSERT_EQ(mLog.size(), 1u);
		// rfind with position 0 can match only at the start, so this is a prefix test.
		EXPECT_EQ(mLog[0].rfind(c.mLine, 0), 0u) << mLog[0];
		EXPECT_EQ(mTable.GetCount(), 1u);
		EXPECT_EQ(mTable.GetString("KEPT"), str("kept"));
	}

	// Other damaged bytes in the same file are a new damage, reported again.
	Put("assets/strings.xml", "not a table either");
	mLog.clear();
	{
		TExpectLogErrors damaged("strings.xml is not a string table", 1);
		EXPECT_FALSE(mTable.MergeStringTable("strings.xml"));
	}
	EXPECT_EQ(mLog.size(), 1u);
}

TEST_F(StringTableTest, LaterMergeWinsForALabel)
{
	Put("assets/strings.xml", Workbook(Row("A", "first a") + Row("B", "first b")));
	Put("user/strings_fr.xml", Workbook(Row("A", "user a") + Row("C", "user c")));
	Put("common/strings_x.xml", Workbook(Row("A", "common a")));
	TFile::ScanForResources();
	ASSERT_TRUE(mTable.LoadStringTable("strings.xml"));
	ASSERT_TRUE(mTable.MergeStringTable("user:strings_fr.xml"));
	EXPECT_EQ(mTable.GetString("A"), str("user a"));
	ASSERT_TRUE(mTable.MergeStringTable("common:strings_x.xml"));
	EXPECT_EQ(mTable.GetString("A"), str("common a"));
	EXPECT_EQ(mTable.GetString("B"), str("first b"));
	EXPECT_EQ(mTable.GetString("C"), str("user c"));
}

struct TLookupCase {
	char const* name;
	char const* label;
	std::vector<str> params;
	bool fiveForm; // through the five-parameter form
	char const* result;
	// The whole log in order, compared for equality: an empty list means the lookup must log
	// nothing.
	std::vector<std::string> log;
};

std::ostream& operator<<(std::ostream& out, TLookupCase const& c) { return out << c.name; }

class StringLookupTest : public StringTableTest, public ::testing::WithParamInterface<TLookupCase> {};

TEST_P(StringLookupTest, Substitutes)
{
	Load(Row("SCORE", "Score: %1% of %2%") + Row("PERCENT", "100%%") + Row("PLAYER", "Anna") +
	     Row("GREET", "Hi %PLAYER%!") + Row("NESTED", "[%GREET%]") + Row("THIRD", "a%3%b") +
	     Row("ONE", "&lt;%1%&gt;") + Row("ZERO", "%0%") + Row("LONGNUM", "%99999999999999999999%") +
	     Row("REFMISSING", "x %NOBODY% y") + Row("TRAIL", "50%") + Row("OPEN", "got %1") +
	     Row("OPENWORD", "50% off") + Row("EMPTY", ""));
	TLookupCase const& c = GetParam();
	str got;
	if (c.fiveForm) {
		std::vector<str> p = c.params;
		// Padding to five gives unused parameters an empty text, so "a%3%b" with two parameters
		// becomes "ab". The counted form below gets a count of 2, finds 3 beyond it and fails with
		// "#####".
		p.resize(5);
		got = mTable.GetString(c.label, p[0], p[1], p[2], p[3], p[4]);
	} else {
		got = mTable.GetString(c.label, uint32_t(c.params.size()), c.params.data());
	}
	EXPECT_EQ(std::string(got.c_str()), c.result);
	EXPECT_EQ(mLog, c.log);
}

std::string Missing(char const* label)
{
	return std::string(" ##### : Missing string for label '") + label + "'";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, StringLookupTest, ::testing::Values(
	TLookupCase{"Parameters", "SCORE", {"7", "10"}, false, "Score: 7 of 10", {}},
	TLookupCase{"DoublePercent", "PERCENT", {}, false, "100%", {}},
	TLookupCase{"EmptyFifthParameter", "THIRD", {"x", "y"}, true, "ab", {}},
	TLookupCase{"ParameterBeyondCount", "THIRD", {"x", "y"}, false, "#####", {Missing("THIRD")}},
	TLookupCase{"ParameterZero", "ZERO", {"x"}, false, "#####", {Missing("ZERO")}},
	TLookupCase{"HugeParameterNumber", "LONGNUM", {"x"}, true, "#####", {Missing("LONGNUM")}},
	TLookupCase{"Reference", "GREET", {}, false, "Hi Anna!", {}},
	TLookupCase{"ReferenceIsInsertedAsItStands", "NESTED", {}, false, "[Hi %PLAYER%!]", {}},
	TLookupCase{"ReferenceAsParameter", "ONE", {"%PLAYER%"}, false, "<Anna>", {}},
	TLookupCase{"PercentAsParameter", "ONE", {"%%"}, false, "<%>", {}},
	TLookupCase{"PlainParameterKeepsPercentInside", "ONE", {"5%"}, false, "<5%>", {}},
	TLookupCase{"LonePercentParameter", "ONE", {"%"}, false, "#####", {Missing("ONE")}},
	TLookupCase{"MalformedReferenceParameter", "ONE", {"%PLAYER"}, false, "#####", {Missing("ONE")}},
	TLookupCase{"MissingReferenceParameter", "ONE", {"%NOBODY%"}, false, "#####", {Missing("ONE")}},
	TLookupCase{"MissingReference", "REFMISSING", {}, false, "#####", {Missing("REFMISSING")}},
	TLookupCase{"MissingLabel", "NOSUCH", {}, false, "#####", {Missing("NOSUCH")}},
	TLookupCase{"EmptyText", "EMPTY", {}, false, "", {}},
	// A "%" without its partner: the rest is a marker name and then plain text.
	TLookupCase{"LonePercentAtTheEnd", "TRAIL", {}, false, "50%",
		{"Non-matched percent (%) escape found in string TRAIL, '50%'"}},
	TLookupCase{"UnclosedParameterMarker", "OPEN", {"x"}, false, "got x1",
		{"Non-matched percent (%) escape found in string OPEN, 'got %1'"}},
	TLookupCase{"UnclosedWordMarker", "OPENWORD", {}, false, "#####",
		{"Non-matched percent (%) escape found in string OPENWORD, '50% off'", Missing("OPENWORD")}}),
	[](auto const& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(StringTableTest, QuietFlagSilencesOnlyMissingLabels)
{
	Load(Row("TRAIL", "5%"));
	// The flag mutes the log line alone: the missing label still gives "#####", and the unmatched
	// "%" of TRAIL is still logged.
	mTable.mQuietMissing = true;
	EXPECT_EQ(mTable.GetString("NOSUCH"), str("#####"));
	EXPECT_EQ(mTable.GetString("TRAIL"), str("5%"));
	EXPECT_EQ(mLog, std::vector<std::string>{"Non-matched percent (%) escape found in string TRAIL, '5%'"});
}

TEST_F(StringTableTest, StringTestMasksEveryByteButBlanks)
{
	Load(Row("HELLO", "Hello world") + Row("SCORE", "%1% / %2%"));
	TPlatform::SetConfig("stringtest", "1");
	EXPECT_EQ(mTable.GetString("HELLO"), str("xxxxx xxxxx"));
	// Masking comes after substitution: "%1% / %2%" first becomes "12 / a b", then each byte but
	// the blanks turns into "x". Masking first would destroy the markers. The failure text of a
	// missing label is not masked.
	EXPECT_EQ(mTable.GetString("SCORE", "12", "a b"), str("xx x x x"));
	EXPECT_EQ(mTable.GetString("NOSUCH"), str("#####"));
	// The setting is read at lookup, not at load, so switching it off brings the real text back
	// without reloading.
	TPlatform::SetConfig("stringtest", "0");
	EXPECT_EQ(mTable.GetString("HELLO"), str("Hello world"));
}

TEST_F(StringTableTest, FlashLabels)
{
	Load(Row("flash1_2", "a") + Row("FLASH_B", "b") + Row("FLASH_A", "c") + Row("other", "d"));
	std::list<str> labels{"kept"};
	mTable.GetFlashStrings(labels);
	// New labels are appended after those already in the list and come out sorted, not in row
	// order: FLASH_B was added before FLASH_A. flash1_2 stays out here, though labels of that form
	// are taken from the table below, which has no "FLASH_" label.
	EXPECT_EQ(labels, (std::list<str>{"kept", "FLASH_A", "FLASH_B"}));

	Load(Row("flash12_3", "a") + Row("flash7", "b") + Row("flashy", "c") + Row("FLASH", "d") +
	     Row("flash1_x", "e"));
	labels.clear();
	mTable.GetFlashStrings(labels);
	// Here "flash" must be followed by a digit, which drops flashy and FLASH. The order is by
	// byte: flash12_3 comes before flash1_x since "2" sorts below "_".
	EXPECT_EQ(labels, (std::list<str>{"flash12_3", "flash1_x", "flash7"}));
}

TEST(GetRowStringTest, StopsAtTheRowEnd)
{
	std::string row = "<Row><Data a=1>label</Data><Data>text";
	char const* begin = row.c_str();
	char const* end = begin + row.size();
	str cell;
	// The end comes first in the argument list, then the place to start. Each result is the
	// starting place of the next call.
	char const* after = GetRowString(end, begin, &cell);
	ASSERT_NE(after, nullptr);
	EXPECT_EQ(cell, str("label"));
	// The position returned lies just past the "<" that ended the text, so the next search starts
	// inside the closing tag and runs on to the next "<Data".
	EXPECT_EQ(*after, '/');
	after = GetRowString(end, after, &cell);
	EXPECT_EQ(after, end);
	EXPECT_EQ(cell, str("text"));
	// Null means that there is no further cell. The end itself came back together with a valid
	// last cell, so a loop over cells must test for null.
	EXPECT_EQ(GetRowString(end, after, &cell), nullptr);
	// "<Data" without its ">" before the row ends is no cell.
	std::string cut = "<Row><Data ss:Type=";
	EXPECT_EQ(GetRowString(cut.c_str() + cut.size(), cut.c_str(), &cell), nullptr);
}

} // namespace
