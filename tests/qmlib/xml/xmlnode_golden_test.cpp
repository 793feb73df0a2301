// The parser and the writer give, byte for byte, the trees and texts recorded in
// tests/data/xml/golden.txt: on the benchmark's document, on the XML fuzz corpus and on
// deterministic mutants of it (damaged markup, stray quotes, cut UTF-8 sequences, zero
// bytes, deep nesting). Each input goes through every way in: sized and zero-terminated
// text, a character source, a file, and the written text read again; the digest covers the
// written text, every name, attribute and content seen through the node's queries, and
// the debug lines logged on the way.
//
// QM_UPDATE_GOLDEN=1 writes the file anew from the current code (the test then skips).

#include "xml/xmlnode.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../bench/xml_document.h"
#include "files/file.h"
#include "files/getchar.h"
#include "qmlib/xml/xml_testutil.h"
#include "support/logexpect.h"
#include "support/sourcedir.h"

namespace {

std::filesystem::path const kSource = QM_SOURCE_DIR;
std::filesystem::path const kGolden = kSource / "tests/data/xml/golden.txt";

class TDigest {
public:
	void Add(char const* data, size_t n)
	{
		for (size_t i = 0; i < n; ++i) {
			mHash ^= static_cast<unsigned char>(data[i]);
			mHash *= 0x100000001B3ull;
		}
		// The length closes each field, so moving bytes between fields changes the digest.
		uint64_t const length = n;
		for (int i = 0; i < 8; ++i) {
			mHash ^= (length >> (8 * i)) & 0xFF;
			mHash *= 0x100000001B3ull;
		}
	}
	void Add(std::string const& s) { Add(s.data(), s.size()); }
	void Add(str const& s) { Add(s.c_str(), s.length()); }

	std::string Hex() const
	{
		char text[17];
		std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(mHash));
		return text;
	}

private:
	uint64_t mHash = 0xCBF29CE484222325ull;
};

// The tree as the node's queries show it.
void AddTree(TDigest& d, TXmlNode* node)
{
	d.Add(node->GetName());
	d.Add(node->GetContent());
	for (TXmlNode::TAttribute const& a : node->GetAttributes()) {
		d.Add(a.mName);
		d.Add(a.mValue);
		d.Add(std::string(a.mQuoted ? "q" : "u"));
	}
	d.Add(std::to_string(node->GetChildCount()));
	node->ResetChildren();
	str name;
	TXmlNode* child = nullptr;
	while (node->GetNextChild(&name, &child)) {
		d.Add(name);
		AddTree(d, child);
	}
}

// The tree and its written text; the written text read again, and written again.
void AddResult(TDigest& d, TXmlNode& node)
{
	AddTree(d, &node);
	str written = node.AsString();
	d.Add(written);
	TXmlNode again;
	again.ParseString(written.c_str());
	AddTree(d, &again);
	d.Add(again.AsString());
}

std::string DigestOf(std::string const& input)
{
	TDigest d;
	xmltest::TLogCapture log;
	{
		TXmlNode node;
		node.ParseString(input.data(), uint32_t(input.size()));
		AddResult(d, node);
	}
	if (input.compare(0, 4, "ZXML") != 0) {
		TXmlNode node;
		node.ParseString(input.c_str());
		AddResult(d, node);
	}
	{
		TXmlNode node("into");
		node.ParseString("<first/>");
		TGetCharString source(input.data(), uint32_t(input.size()));
		node.Parse(&source, "source");
		AddResult(d, node);
	}
	{
		TFile::AddMemoryFile("golden-input.xml", input.data(), uint32_t(input.size()));
		TXmlNode node;
		node.ParseFile("golden-input.xml");
		TFile::AddMemoryFile("golden-input.xml", nullptr, 0);
		AddResult(d, node);
	}
	for (std::string const& line : log.mLines)
		d.Add(line);
	return d.Hex();
}

std::string ReadFile(std::filesystem::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

// Deterministic damage: bytes replaced, markup pieces inserted, runs deleted or doubled,
// the end cut off.
class TMutator {
public:
	explicit TMutator(uint64_t seed) : mState(seed * 0x9E3779B97F4A7C15ull + 1) {}

	std::string Mutate(std::string text)
	{
		static char const* const kPieces[] = {"<", ">", "/>", "</", "=", "\"", "<?xml", "?>",
			"<!--", "-->", "<!DOCTYPE", "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#", ";",
			"&#0;", "&#-3;", "&#300", "\xC3\xA9", "\xF0\x9F", "\xE2", " ", "\n", "\t", "=\"\"",
			"\"\"", "<a>", "</a>", "<e><e><e>", "ZXML", ""};
		int const edits = 1 + int(Next(4));
		for (int e = 0; e < edits; ++e) {
			size_t const at = text.empty() ? 0 : size_t(Next(uint32_t(text.size() + 1)));
			switch (Next(6)) {
			case 0:
				if (at < text.size())
					text[at] = char(Next(256));
				break;
			case 1:
			case 2: {
				uint32_t const piece = Next(sizeof kPieces / sizeof kPieces[0]);
				// The empty piece stands for a zero byte.
				text.insert(at, *kPieces[piece] ? std::string(kPieces[piece]) : std::string(1, '\0'));
				break;
			}
			case 3:
				text.erase(at, Next(12));
				break;
			case 4:
				if (at < text.size())
					text.insert(at, text.substr(at, Next(40)));
				break;
			default:
				text.resize(at);
				break;
			}
		}
		return text;
	}

private:
	uint32_t Next(uint32_t bound)
	{
		mState = mState * 6364136223846793005ull + 1442695040888963407ull;
		return bound ? uint32_t((mState >> 33) % bound) : 0;
	}
	uint64_t mState;
};

// Inputs by label, in a fixed order.
std::vector<std::pair<std::string, std::string>> Inputs()
{
	std::vector<std::pair<std::string, std::string>> inputs;
	inputs.emplace_back("bench-document", xmlbench::Document());

	// Odd shapes the tolerant parser has rules for.
	std::string deep;
	for (int i = 0; i < 600; ++i)
		deep += i % 7 ? "<e>\n" : "<e a=1>";
	static char const* const kOdd[] = {"", "<", ">", "=", "\"", "\"\"", "<a>\"\"</a>b", "<a b=\"\">",
		"<a b=\"\"c/>", "<a =x/>", "<a b= >", "<a b c=d e>", "a=b<c>", "<a\xC3/>x", "<a\xC3>x</a>",
		"<a x=\"\xC3\">\"y</a>", "<a>\xE2\x82", "<a/b/>", "<a//>", "<a / >t</ a>", "</>x", "<//>",
		"<?xml?><?pi a=b?>", "<!-- <x> -->y", "<!DOCTYPE a [<!ENTITY x>]><a/>", "<a>&amp;lt;</a>",
		"<a>&#</a>", "<a>&#;</a>", "<a>&#  -1;&#99999999999999999999;</a>", "<&lt;a>x</&gt;>",
		"<a &amp;=&quot;/>", "<a>&lt;</a>", "&lt;b>", "<a>x\r\ny\fz\vw</a>"};
	for (size_t i = 0; i < sizeof kOdd / sizeof kOdd[0]; ++i)
		inputs.emplace_back("odd-" + std::to_string(i), kOdd[i]);
	static char const kZeros[] = "<a\0b c=\"\0\">x\0y&#0;z</a>\0<b/>";
	inputs.emplace_back("odd-zero-bytes", std::string(kZeros, sizeof kZeros - 1));
	inputs.emplace_back("odd-deep", deep + "text");

	std::vector<std::filesystem::path> corpus;
	for (char const* folder : {"fuzz_xml", "fuzz_xmldocument"})
		for (auto const& entry : std::filesystem::directory_iterator(kSource / "tests/fuzz/corpus" / folder))
			corpus.push_back(entry.path());
	std::sort(corpus.begin(), corpus.end());
	for (auto const& path : corpus) {
		std::string const label = path.parent_path().filename().string() + "/" + path.filename().string();
		std::string const text = ReadFile(path);
		inputs.emplace_back(label, text);
		uint64_t seed = 0;
		for (char c : label)
			seed = seed * 131 + static_cast<unsigned char>(c);
		TMutator mutator(seed);
		for (int i = 0; i < 150; ++i)
			inputs.emplace_back(label + "#" + std::to_string(i), mutator.Mutate(text));
	}
	return inputs;
}

std::map<std::string, std::string> Golden()
{
	std::map<std::string, std::string> golden;
	std::ifstream in(kGolden);
	std::string label, digest;
	while (in >> label >> digest)
		golden[label] = digest;
	return golden;
}

// The large document apart from the rest, so that each test stays well within its time in
// the sanitizer build.
bool IsLarge(std::string const& label)
{
	return label == "bench-document";
}

void CheckInputs(bool large)
{
	TExpectLogErrors damaged("", TExpectLogErrors::kAnyNumber);
	auto const inputs = Inputs();
	if (std::getenv("QM_UPDATE_GOLDEN")) {
		if (large)
			GTEST_SKIP() << "written by the other test";
		std::ofstream out(kGolden, std::ios::binary);
		for (auto const& [label, text] : inputs)
			out << label << ' ' << DigestOf(text) << '\n';
		GTEST_SKIP() << "wrote " << kGolden;
	}
	auto golden = Golden();
	ASSERT_EQ(golden.size(), inputs.size()) << kGolden;
	for (auto const& [label, text] : inputs) {
		if (IsLarge(label) == large)
			EXPECT_EQ(DigestOf(text), golden[label]) << label;
	}
}

TEST(XmlGolden, SmallAndDamagedInputsGiveTheRecordedResults)
{
	CheckInputs(false);
}

TEST(XmlGolden, BenchmarkDocumentGivesTheRecordedResults)
{
	CheckInputs(true);
}

} // namespace
