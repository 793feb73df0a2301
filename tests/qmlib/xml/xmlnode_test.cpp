#include "xml/xmlnode.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/getchar.h"
#include "base/debug.h"
#include "qmlib/xml/xml_testutil.h"
#include "support/logexpect.h"

namespace {

using xmltest::Dump;
using xmltest::MakeZxml;
using xmltest::TLogCapture;

std::string ParsedDump(std::string const& text)
{
	TXmlNode root;
	root.ParseString(text.c_str());
	return Dump(&root);
}

struct TParseCase {
	char const* mInput;
	char const* mTree;
};

void PrintTo(TParseCase const& c, std::ostream* os)
{
	*os << c.mInput;
}

class XmlParse : public testing::TestWithParam<TParseCase> {};

TEST_P(XmlParse, BuildsTheTree)
{
	EXPECT_EQ(ParsedDump(GetParam().mInput), GetParam().mTree) << "input: " << GetParam().mInput;
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlParse, testing::Values(
	// White space runs collapse to one blank; quoted values keep theirs.
	TParseCase{"<a b=\"x y\">one  two</a>", "[a(b=\"x y\")'one two']"},
	TParseCase{"<a>\n\t lead and\r\n trail \n</a>", "[a'lead and trail']"},
	TParseCase{"<a>\"quoted  piece\" next</a>", "[a'quoted  piece next']"},
	// Unquoted attribute values keep their clear flag.
	TParseCase{"<a b=1 c=two/>", "[a(b=1,c=two)]"},
	TParseCase{"<a b=\"\"/>", "[a(b=\"\")]"},
	// Self-closing elements, with or without a blank, and parsing goes on at their level.
	TParseCase{"<r><a/><b /><c x=\"1\"/>tail</r>", "[r'tail'[a b c(x=\"1\")]]"},
	// A declaration is a child of its own, beside the root element.
	TParseCase{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root/>",
		"[?xml(version=\"1.0\",encoding=\"UTF-8\") root]"},
	TParseCase{"<!DOCTYPE html><h/>", "[!DOCTYPE h]"},
	// Declarations of a document type end with ">" of their own, which does not end it; they
	// are passed over, and a reference to an entity they declare stays as it is written.
	TParseCase{"<!DOCTYPE r [<!ENTITY a \"x>y\"><!ENTITY b \"z\">]>\n<r>&a;</r>",
		"[!DOCTYPE r'&a;']"},
	// Comments are children whose words are not content.
	TParseCase{"<r><!-- a note, k=v --><x/></r>", "[r[!--(k=v) x]]"},
	// Any closing tag closes the current element, whatever its name.
	TParseCase{"<a><b>in b</c>in a</a><d/>", "[a'in a'[b'in b'] d]"},
	// Entities and byte references, and text that only looks like markup.
	TParseCase{"<a>&lt;b&gt; &amp; &quot;q&quot; it&apos;s</a>", "[a'<b> & \"q\" it's']"},
	TParseCase{"<a>&#195;&#169;t&#233;</a>", "[a'\xC3\xA9t\xE9']"},
	TParseCase{"<a>&#65;&#321;&#-191;&#+66;</a>", "[a'AAAB']"},
	TParseCase{"<a>&amp &unknown; &#12</a>", "[a'&amp &unknown; &#12']"},
	TParseCase{"<a v=\"&lt;&#10;&gt;\"/>", "[a(v=\"<\n>\")]"},
	// Byte references read like atoi: digits alone, and blanks, signs and other bytes
	// before the semicolon.
	TParseCase{"<a v=\"&#65x;&# 66;&#0067;&#-188;&#68\"/>", "[a(v=\"ABCD&#68\")]"},
	// Decoded names and values of every length, one after the other.
	TParseCase{"<a &lt;n&gt;=\"&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;&amp;"
		"&amp;&amp;&amp;&amp;&amp;&amp;\" x&amp;y=&quot;/>",
		"[a(<n>=\"&&&&&&&&&&&&&&&&&&&&\",x&y=\")]"},
	// Control bytes other than white space are plain, in long runs too.
	TParseCase{"<a>abcdefghijklmnopqrstu\x01vwxyz0123456789ABCDEFG\x1fHIJ</a>",
		"[a'abcdefghijklmnopqrstu\x01vwxyz0123456789ABCDEFG\x1fHIJ']"},
	TParseCase{"<a>a=b x>y</a>", "[a'a = b x > y']"},
	// Text after the top-level element belongs to the node parsed into.
	TParseCase{"<a/>after", "'after'[a]"},
	// A stray closing tag at the top ends the document.
	TParseCase{"<a/></stray><b/>", "[a]"},
	// Unfinished input keeps what was read.
	TParseCase{"<a><b>text", "[a[b'text']]"},
	TParseCase{"<a b=\"never closed", "[a(b=\"never closed\")]"},
	TParseCase{"<a b=", "[a]"},
	TParseCase{"<", ""},
	TParseCase{"<a>x\xF0", "[a'x\xF0']"},
	// A byte-order mark is text.
	TParseCase{"\xEF\xBB\xBF<r/>", "'\xEF\xBB\xBF'[r]"},
	// A UTF-8 sequence keeps its bytes together, so its last byte is never markup.
	TParseCase{"<a n=\xC3\xA9t\xC3\xA9>\xE2\x82\xAC</a>", "[a(n=\xC3\xA9t\xC3\xA9)'\xE2\x82\xAC']"}),
	[](testing::TestParamInfo<TParseCase> const& info) { return "Case" + std::to_string(info.index); });

// A caller that asks is told where a damaged text first goes wrong, while the tree is built
// as tolerantly as ever; whole texts report nothing.
struct TDamageCase {
	char const* mInput;
	uint32_t mLine; // 0: whole
	char const* mWhat;
};

void PrintTo(TDamageCase const& c, std::ostream* os)
{
	*os << c.mInput;
}

class XmlDamage : public testing::TestWithParam<TDamageCase> {};

TEST_P(XmlDamage, FirstFaultAndItsLine)
{
	TDamageCase const& c = GetParam();
	TXmlNode tolerant;
	tolerant.ParseString(c.mInput);
	TXmlNode root;
	TXmlDamage damage;
	root.ParseString(c.mInput, uint32_t(std::strlen(c.mInput)), &damage);
	EXPECT_EQ(Dump(&root), Dump(&tolerant));
	EXPECT_EQ(damage.mLine, c.mLine);
	EXPECT_EQ(std::string(damage.mWhat.c_str()), c.mWhat);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlDamage, testing::Values(
	TDamageCase{"<r>\n<a x=\"1\"/>\n<b>t</b>\n</r>\n", 0, ""},
	TDamageCase{"<?xml version=\"1.0\"?>\n<!-- note -->\n<r/>", 0, ""},
	TDamageCase{"<r><a/></r>trailing text", 0, ""},
	// Cut short: inside a child, inside a tag, right after the root's start tag.
	TDamageCase{"<r>\n<a>\n<b>te", 3, "it ends before <b> is closed (cut short)"},
	TDamageCase{"<r>\n<a/>\n<b x=\"1", 3, "it ends before <b> is closed (cut short)"},
	TDamageCase{"<r>", 1, "it ends before <r> is closed (cut short)"},
	// Names that do not match: a garbled opening or closing tag, and a stray closing tag.
	TDamageCase{"<r>\n<it\xC3\xA9m>\n</item>\n</r>", 3, "</item> closes <it\xC3\xA9m>"},
	TDamageCase{"<r>\n<a></b>\n<c/>\n</r>", 2, "</b> closes <a>"},
	TDamageCase{"<r/>\n</r>", 2, "</r> closes no element"},
	// Names a byte inverted by damage has garbled: no character of UTF-8, or no name at all;
	// names in UTF-8 are whole.
	TDamageCase{"<r>\n<it\x9Cm a=\"1\"/>\n</r>", 2, "<it\x9Cm> has no valid tag name"},
	TDamageCase{"<r>\n<item a\x9Cx=\"1\"/>\n</r>", 2, "the attribute name \"a\x9Cx\" is no valid name"},
	TDamageCase{"<r><1st/></r>", 1, "<1st> has no valid tag name"},
	TDamageCase{"<r \xC3\xA9t\xC3\xA9=\"1\"><a-b.c_d:e/><!-- any words, k\x9C=v --></r>", 0, ""},
	// A document type that declares entities is whole, but what it declares is not read:
	// told from the line its declarations begin on.
	TDamageCase{"<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY a \"b\">\n<!ENTITY c \"d\">\n]>\n<r/>",
		3, "<!DOCTYPE> holds declarations, which are not read"},
	// Only the first fault is told.
	TDamageCase{"<r>\n<a></b>\n<c>", 2, "</b> closes <a>"}),
	[](testing::TestParamInfo<TDamageCase> const& info) { return "Case" + std::to_string(info.index); });

// Nesting past the cap is damage too; told to the caller who asks, it is not logged.
TEST(XmlDamage, DeepNestingIsToldNotLogged)
{
	std::string text;
	for (uint32_t i = 0; i <= TXmlNode::kMaxDepth + 1; ++i)
		text += "<e>\n";
	TLogCapture log;
	TXmlNode root;
	TXmlDamage damage;
	root.ParseString(text.c_str(), uint32_t(text.size()), &damage);
	EXPECT_EQ(damage.mLine, TXmlNode::kMaxDepth + 1);
	EXPECT_EQ(std::string(damage.mWhat.c_str()), "elements are nested deeper than 512 levels");
	EXPECT_TRUE(log.mLines.empty());
}

TEST(XmlWrite, SixLineForm)
{
	TXmlNode settings("settings");
	settings.SetAttribute("a", "1");
	TXmlNode* x = settings.CreateChild("x");
	x->OnContent(str("hi"), 2);
	EXPECT_STREQ(settings.AsString().c_str(),
		"<settings\n"
		"    a=\"1\">\n"
		"    <x>\n"
		"    hi\n"
		"    </x>\n"
		"</settings>\n");
}

TEST(XmlWrite, EscapesMarkupControlAndHighBytes)
{
	TXmlNode node("n");
	node.SetAttribute("v", "<&>\"' \xC3\xA9\t");
	node.OnContent(str("a<b"), 3);
	EXPECT_STREQ(node.AsString().c_str(),
		"<n\n"
		"    v=\"&lt;&amp;&gt;&quot;&apos; &#195;&#169;&#9;\">\n"
		"a&lt;b\n"
		"</n>\n");
}

TEST(XmlWrite, UnquotedValueIsWrittenWithoutQuotes)
{
	TXmlNode root;
	root.ParseString("<a b=1 c=\"2\"></a>");
	EXPECT_STREQ(root.GetChild("a")->AsString().c_str(), "<a\n    b=1\n    c=\"2\">\n</a>\n");
}

TEST(XmlWrite, NestedIndentAndNumbers)
{
	TXmlNode root("r");
	TXmlNode* a = root.CreateChild("a");
	a->SetAttribute("n", -12345);
	a->SetAttribute("n", 2147483647); // replaces, stays first
	a->CreateChild("b");
	EXPECT_STREQ(root.AsString().c_str(),
		"<r>\n"
		"    <a\n"
		"        n=\"2147483647\">\n"
		"        <b>\n"
		"        </b>\n"
		"    </a>\n"
		"</r>\n");
}

TEST(XmlWrite, RoundTripKeepsNamesValuesAndPlainContent)
{
	std::string values[] = {"plain", "two  blanks", "<&>\"'", "\xC3\xA9\xE2\x82\xAC", "tab\there", ""};
	TXmlNode doc("doc");
	for (size_t i = 0; i < std::size(values); ++i) {
		TXmlNode* item = doc.CreateChild(("item" + std::to_string(i)).c_str());
		item->SetAttribute("v", values[i].c_str());
		item->SetAttribute("i", int32_t(i));
	}
	std::string text = "one two \xC3\xA9 <x> &";
	doc.CreateChild("text")->OnContent(str(text.c_str()), int(text.size()));

	TXmlNode back;
	back.ParseString(doc.AsString().c_str());
	TXmlNode* d = back.GetChild("doc");
	ASSERT_NE(d, nullptr);
	for (size_t i = 0; i < std::size(values); ++i) {
		TXmlNode* item = d->GetChild(("item" + std::to_string(i)).c_str());
		ASSERT_NE(item, nullptr);
		bool quoted = false;
		EXPECT_STREQ(item->GetAttribute("v", &quoted).c_str(), values[i].c_str());
		EXPECT_TRUE(quoted);
		EXPECT_EQ(item->GetAttribute("i").to_int(), int32_t(i));
	}
	EXPECT_STREQ(d->GetChild("text")->GetContent().c_str(), "one two \xC3\xA9 <x> &");
	// A second write of the re-read tree is the same text.
	EXPECT_STREQ(d->AsString().c_str(), doc.AsString().c_str());
}

TEST(XmlNode, QueriesAndClear)
{
	TXmlNode root;
	root.ParseString("<r a=1 a=2><x/><y/><x k=v/></r>");
	TXmlNode* r = root.GetChild("r");
	ASSERT_NE(r, nullptr);
	EXPECT_EQ(root.GetChild("R"), nullptr); // names are compared exactly
	EXPECT_STREQ(r->GetAttribute("a").c_str(), "1");
	bool quoted = true;
	EXPECT_STREQ(r->GetAttribute("missing", &quoted).c_str(), "");
	EXPECT_TRUE(quoted); // untouched
	EXPECT_STREQ(r->GetChild("x")->GetAttribute("k").c_str(), ""); // the first x

	std::vector<std::string> names;
	str name;
	TXmlNode* child = nullptr;
	r->ResetChildren();
	while (r->GetNextChild(&name, &child))
		names.push_back(name.c_str());
	EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "x"}));
	EXPECT_FALSE(r->GetNextChild(&name, &child));

	r->Clear();
	EXPECT_FALSE(r->HasChildren());
	EXPECT_TRUE(r->GetAttributes().empty());
	EXPECT_STREQ(r->GetName().c_str(), "");
	EXPECT_STREQ(r->AsString().c_str(), "<>\n</>\n");
}

TEST(XmlParse, ParsingAddsToWhatIsThere)
{
	TXmlNode root;
	root.ParseString("<a/>one");
	root.ParseString("<b/>two");
	EXPECT_EQ(Dump(&root), "'one two'[a b]");
}

TEST(XmlParse, FromACharacterSourceWithZeroBytes)
{
	char const data[] = "<a>x</a>\0<b/>";
	TXmlNode root;
	TGetCharString source(data, sizeof data - 1);
	root.Parse(&source);
	EXPECT_EQ(Dump(&root), "[a'x' b]");
	EXPECT_EQ(source.DoGetChar(), -1);
	source.Rewind();
	EXPECT_EQ(source.DoGetChar(), '<');
	EXPECT_EQ(source.UngetChar('<'), '<');
	EXPECT_EQ(source.UngetChar('<'), -1);
}

// Deep nesting is cut at a fixed depth and logged; the walks over the tree (writing,
// destruction) stay within the stack whatever the input holds.
TEST(XmlParse, HundredThousandNestedElementsAreCut)
{
	constexpr int kDepth = 100000;
	std::string text;
	for (int i = 0; i < kDepth; ++i)
		text += "<e>";
	text += "deep";
	for (int i = 0; i < kDepth; ++i)
		text += "</e>";

	TLogCapture log;
	TExpectLogErrors cut("nested deeper than 512 levels", 1);
	auto root = std::make_unique<TXmlNode>();
	root->ParseString(text.c_str());
	uint32_t depth = 0;
	for (TXmlNode* n = root->GetChild("e"); n; n = n->GetChild("e"))
		++depth;
	EXPECT_EQ(depth, TXmlNode::kMaxDepth);
	ASSERT_EQ(log.mLines.size(), 1u);
	EXPECT_NE(log.mLines[0].find("damaged"), std::string::npos);
	EXPECT_GT(root->AsString().length(), TXmlNode::kMaxDepth * 8);
	root.reset();

	// Exactly the limit is still a whole document.
	std::string fits;
	for (uint32_t i = 0; i < TXmlNode::kMaxDepth; ++i)
		fits += "<e>";
	fits += "x";
	TXmlNode ok;
	ok.ParseString(fits.c_str());
	EXPECT_EQ(log.mLines.size(), 1u);
}

TEST(Zxml, FromTextWithAndWithoutSize)
{
	std::string block = MakeZxml("<?xml version=\"1.0\"?><r a=\"1\"><x>hi</x></r>");
	TXmlNode sized;
	sized.ParseString(block.data(), uint32_t(block.size()));
	EXPECT_EQ(Dump(&sized), "[?xml(version=\"1.0\") r(a=\"1\")[x'hi']]");
	TXmlNode text;
	text.ParseString(block.c_str());
	EXPECT_EQ(Dump(&text), Dump(&sized));
	TXmlNode direct;
	direct.DecompressAndParse(block.data(), uint32_t(block.size()));
	EXPECT_EQ(Dump(&direct), Dump(&sized));
}

struct TZxmlCase {
	char const* mWhat;
	std::string mBlock;
	char const* mTree; // what parses; "" for nothing
};

TEST(Zxml, DamagedBlocksParseAsNothingAndAreLogged)
{
	std::string const doc = "<r><x>hi</x></r>";
	std::string good = MakeZxml(doc);
	uint32_t packed = uint32_t(good.size() - 12);
	std::string corrupt = good;
	corrupt[14] ^= 0x55;
	corrupt[good.size() - 3] ^= 0x55;
	TZxmlCase cases[] = {
		{"compressed length past the block", MakeZxml(doc, packed + 1), ""},
		{"compressed length of 4 GiB", MakeZxml(doc, 0xFFFFFFFFu), ""},
		{"stream cut short", MakeZxml(doc, packed - 4), ""},
		{"uncompressed length too small", MakeZxml(doc, -1, int64_t(doc.size()) - 1), ""},
		{"uncompressed length above the cap", MakeZxml(doc, -1, 0xFFFFFFFFu), ""},
		{"corrupt stream", corrupt, ""},
		{"header only", good.substr(0, 10), ""},
		{"magic only", std::string("ZXML"), ""},
	};
	for (TZxmlCase const& c : cases) {
		TLogCapture log;
		TExpectLogErrors damaged("ZXML block in memory", 1);
		TXmlNode root;
		root.ParseString(c.mBlock.data(), uint32_t(c.mBlock.size()));
		EXPECT_EQ(Dump(&root), c.mTree) << c.mWhat;
		ASSERT_EQ(log.mLines.size(), 1u) << c.mWhat;
		EXPECT_NE(log.mLines[0].find("damaged"), std::string::npos) << c.mWhat;
	}
}

TEST(Zxml, LongerStatedLengthParsesWhatTheStreamHolds)
{
	// The header may overstate the text: the bytes actually inflated are parsed, and the
	// buffer grows with the stream rather than with the claim.
	std::string block = MakeZxml("<r/>", -1, TXmlNode::kMaxInflated);
	TXmlNode root;
	root.ParseString(block.data(), uint32_t(block.size()));
	EXPECT_EQ(Dump(&root), "[r]");

	std::vector<char> out;
	EXPECT_TRUE(TXmlNode::InflateZxml(block.data(), uint32_t(block.size()), out, "test"));
	EXPECT_EQ(std::string(out.begin(), out.end()), "<r/>");
	EXPECT_LT(out.capacity(), 1u << 20);
}

TEST(Zxml, LargeDocumentInflatesPastTheFirstChunk)
{
	std::string doc = "<r>";
	for (int i = 0; i < 20000; ++i)
		doc += "<i n=\"" + std::to_string(i) + "\"/>";
	doc += "</r>";
	std::string block = MakeZxml(doc);
	TXmlNode root;
	root.ParseString(block.data(), uint32_t(block.size()));
	EXPECT_EQ(root.GetChild("r")->GetChildCount(), 20000u);
}

} // namespace
