#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "base/debug.h"
#include "base/dbgfilereport.h"
#include "crypto/encrypt.h"
#include "app/platform.h"
#include "qmlib/files/file_testutil.h"
#include "qmlib/xml/xml_testutil.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/wholedata.h"
#include "toolkit/files/xmlelement.h"
#include "support/logexpect.h"

using namespace OvGUI;

namespace {

class XmlDocumentTest : public filetest::TFileLayerTest {
protected:
	void TearDown() override
	{
		TPlatform::SetConfig(TPlatform::kEncryptionKey, str());
		filetest::TFileLayerTest::TearDown();
	}

	// A small tree built bottom-up, as the game builds its files.
	static void buildTree(XmlDocument& doc)
	{
		XmlElement root("options");
		root.setAttribute("volume", 7);
		root.setDoubleAttribute("gamma", 1.25);
		root.setBoolAttribute("fullscreen", true);
		root.setAttribute("name", str("Anna & <Bo> \"x\""));
		for (int i = 0; i < 3; ++i) {
			XmlElement child(i == 1 ? "b" : "a");
			child.setAttribute("index", i);
			XmlElement grandchild("leaf");
			grandchild.setFloatAttribute("f", 0.5f);
			child.insertEndChild(grandchild);
			EXPECT_FALSE(grandchild.isValid());
			root.insertEndChild(child);
		}
		doc.setRoot(root);
		EXPECT_FALSE(root.isValid());
	}

	static void checkTree(XmlDocument& doc)
	{
		ASSERT_TRUE(doc.isLoadOkay());
		XmlElement root = doc.getRoot();
		ASSERT_TRUE(root.isValid());
		EXPECT_EQ(root.getName(), str("options"));
		int volume = 0;
		double gamma = 0;
		bool fullscreen = false;
		str name;
		EXPECT_FALSE(root.queryIntAttribute("volume", volume));
		EXPECT_FALSE(root.queryDoubleAttribute("gamma", gamma));
		EXPECT_FALSE(root.queryBoolAttribute("fullscreen", fullscreen));
		EXPECT_FALSE(root.queryStringAttribute("name", name));
		EXPECT_EQ(volume, 7);
		EXPECT_EQ(gamma, 1.25);
		EXPECT_TRUE(fullscreen);
		EXPECT_EQ(name, str("Anna & <Bo> \"x\""));
		int expected = 0;
		for (XmlElement child = root.iterateChildren(); child.isValid();
			child = root.iterateChildren()) {
			int index = -1;
			child.queryIntAttribute("index", index);
			EXPECT_EQ(index, expected++);
			XmlElement leaf = child.iterateChildren("leaf");
			float f = 0;
			EXPECT_FALSE(leaf.queryFloatAttribute("f", f));
			EXPECT_EQ(f, 0.5f);
		}
		EXPECT_EQ(expected, 3);
	}
};

TEST_F(XmlDocumentTest, PlainRoundTrip)
{
	XmlDocument out(false);
	buildTree(out);
	ASSERT_TRUE(out.saveFile("user:prefs/options.xml"));
	EXPECT_EQ(Entries("user/prefs"), std::vector<std::string>{"options.xml"});
	std::string text = Disk("user/prefs/options.xml");
	EXPECT_NE(text.find("<options"), std::string::npos);
	EXPECT_NE(text.find("gamma=\"1.250000\""), std::string::npos);
	EXPECT_EQ(text.find("<?xml"), std::string::npos);

	XmlDocument in("user:prefs/options.xml", false);
	checkTree(in);
	XmlDocument named("user:prefs/options.xml", false);
	EXPECT_TRUE(named.getRoot("options").isValid());
	EXPECT_FALSE(named.getRoot("other").isValid());
}

TEST_F(XmlDocumentTest, EncryptedRoundTrip)
{
	TPlatform::SetConfig(TPlatform::kEncryptionKey, "Ab3dE6gH9jK2");
	XmlDocument out(true);
	buildTree(out);
	ASSERT_TRUE(out.saveFile("user:profiles.xml"));
	std::string text = Disk("user/profiles.xml");
	EXPECT_EQ(text.find("options"), std::string::npos); // not readable as it stands
	EXPECT_EQ(text.find('\0'), std::string::npos);

	XmlDocument in("user:profiles.xml", true);
	checkTree(in);

	// Read as plain, or under another key, it is not a document.
	TExpectLogErrors notADocument("XmlDocument: user:profiles.xml holds no XML element", 2);
	XmlDocument plain("user:profiles.xml", false);
	EXPECT_FALSE(plain.isLoadOkay());
	TPlatform::SetConfig(TPlatform::kEncryptionKey, "zzzzzzzzzzzz");
	XmlDocument otherKey("user:profiles.xml", true);
	EXPECT_FALSE(otherKey.isLoadOkay());
	EXPECT_FALSE(otherKey.getRoot().isValid());
}

TEST_F(XmlDocumentTest, MissingOrBrokenFiles)
{
	XmlDocument missing("user:none.xml", false);
	EXPECT_FALSE(missing.isLoadOkay());
	EXPECT_FALSE(missing.getRoot().isValid());
	XmlDocument missingEncrypted("user:none.xml", true);
	EXPECT_FALSE(missingEncrypted.isLoadOkay());
	Put("user/junk.xml", "this is not base64 at all!!");
	TExpectLogErrors junkNamed("XmlDocument: user:junk.xml holds no XML element", 1);
	TExpectLogErrors emptyNamed("XmlDocument: user:empty.xml holds no XML element", 1);
	XmlDocument junk("user:junk.xml", true);
	EXPECT_FALSE(junk.isLoadOkay());
	Put("user/empty.xml", "");
	XmlDocument empty("user:empty.xml", true);
	EXPECT_FALSE(empty.isLoadOkay());

	// Nothing to save: no file is made.
	XmlDocument rootless(false);
	EXPECT_FALSE(rootless.saveFile("user:rootless.xml"));
	EXPECT_FALSE(OnDisk("user/rootless.xml"));
	// A name that cannot be written.
	XmlDocument doc(false);
	XmlElement root("r");
	doc.setRoot(root);
	TExpectLogErrors notWritable("cannot be opened for writing", 2);
	EXPECT_FALSE(doc.saveFile("assets/r.xml"));
	// A target that cannot be replaced (a folder) fails and is left alone.
	Put("user/taken/inside.txt", "x");
	EXPECT_FALSE(doc.saveFile("user:taken"));
	EXPECT_EQ(Disk("user/taken/inside.txt"), "x");
}

// Every way a file can fail to give a whole document is one error line naming the file (and
// for damage, the line where it starts); a file the game can do without may be missing
// without a word. What could be read of a damaged document is still given.
TEST_F(XmlDocumentTest, EachDamagedOrMissingFileGivesOneLineNamingIt)
{
	Put("assets/whole.xml", "<r>\n<a/>\n</r>\n");
	Put("assets/cut.xml", "<r>\n<a/>\n<a x=\"1\">\n");
	Put("assets/garbled.xml", "<r>\n<a/>\n<\xC3\xA9/a>\n<a/>\n</r>\n");
	Put("assets/mismatch.xml", "<r>\n<a>\n</b>\n<a/>\n</r>\n");
	Put("assets/folder.xml/inside", "x");
	Put("assets/empty.xml", "");
	TFile::ScanForResources();
	struct Case {
		char const* file;
		char const* what; // what the game needs it for; none: it can do without
		char const* line; // none: no line
		size_t children;  // of the root, as read
		bool wholeData = true; // the program has said that its whole data is meant to be there
	} const cases[] = {
		{"whole.xml", "Tests", nullptr, 1},
		{"cut.xml", nullptr, "XmlDocument: cut.xml: damaged from line 4: it ends before <a> is "
			"closed (cut short) (and 1 more faults in the file)", 2},
		// A garbled slash leaves a tag with no valid name.
		{"garbled.xml", nullptr,
			"XmlDocument: garbled.xml: damaged from line 3: <\xC3\xA9/a> has no valid tag name (and 1 "
			"more faults in the file)", 2},
		{"mismatch.xml", "Tests", "Tests: mismatch.xml: damaged from line 3: </b> closes <a> (and 1 more "
			"faults in the file)", 2},
		{"missing.xml", nullptr, nullptr, 0},
		{"missing.xml", "Tests", "Tests could not be read: missing.xml: missing", 0},
		{"missing.xml", "Tests", nullptr, 0, false},
		{"folder.xml", "Tests", "Tests could not be read: folder.xml: a folder stands in its place",
			0, false},
		{"folder.xml", nullptr, "A file could not be read: folder.xml: a folder stands in its place", 0},
		{"empty.xml", "Tests", "XmlDocument: empty.xml holds no XML element: damaged", 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.file) + (c.what ? " needed" : "") +
		             (c.wholeData ? "" : ", not all data"));
		setWholeDataExpected(c.wholeData);
		std::vector<std::string> lines;
		SetDbgSink([&](char const* line) { lines.push_back(line); });
		{
			TExpectLogErrors expected("", c.line ? 1 : 0);
			XmlDocument doc(c.file, false, c.what);
			XmlElement root = doc.getRoot();
			size_t children = 0;
			if (root.isValid())
				for (XmlElement e = root.iterateChildren(); e.isValid(); e = root.iterateChildren())
					++children;
			EXPECT_EQ(children, c.children);
			EXPECT_EQ(doc.isDamaged(), c.line && std::string(c.line).find("damaged from") !=
			                                          std::string::npos);
			// Faults the reader finds join the same line.
			if (doc.isDamaged())
				TDbgFileReport::Note("a fault of an entry");
		}
		SetDbgSink(nullptr);
		setWholeDataExpected(false);
		if (c.line)
			EXPECT_EQ(lines, std::vector<std::string>{c.line});
		else
			EXPECT_TRUE(lines.empty());
	}
}

// A document's bound holds both ways: the writer writes no file above it (the old one stays,
// with the reason EFBIG, in one line), and the reader refuses one above it by its size before
// reading (one line naming it, no second one saying that it holds no element). A file of
// exactly the bound is written, and read back.
TEST_F(XmlDocumentTest, NoFileAboveItsBoundIsWrittenOrRead)
{
	TPlatform::SetConfig(TPlatform::kEncryptionKey, "Ab3dE6gH9jK2");
	for (bool encrypted : {false, true}) {
		SCOPED_TRACE(encrypted ? "encrypted" : "plain");
		// The size of the tree's file, as the writer makes it.
		XmlDocument probe(encrypted);
		buildTree(probe);
		ASSERT_TRUE(probe.saveFile("user:probe.xml"));
		uint32_t const size = uint32_t(Disk("user/probe.xml").size());

		Put("user/kept.xml", "<old/>");
		for (uint32_t bound : {size - 1, size}) {
			SCOPED_TRACE(bound);
			bool const fits = bound == size;
			XmlDocument out(encrypted);
			buildTree(out);
			TFile::ClearLastWriteError();
			{
				TExpectLogErrors refused("XmlDocument: user:kept.xml would be larger than " +
					std::to_string(bound) + " bytes, more than can be read back; not written",
					fits ? 0 : 1);
				EXPECT_EQ(out.saveFile("user:kept.xml", bound), fits);
			}
			EXPECT_EQ(TFile::LastWriteError(), fits ? 0 : EFBIG);
			EXPECT_EQ(Disk("user/kept.xml"), fits ? Disk("user/probe.xml") : "<old/>");
			EXPECT_EQ(Entries("user"), (std::vector<std::string>{"kept.xml", "probe.xml"}));

			std::vector<std::string> lines;
			SetDbgSink([&](char const* line) { lines.push_back(line); });
			{
				TExpectLogErrors tooLarge("", fits ? 0 : 1);
				XmlDocument in("user:probe.xml", encrypted, "Tests", bound);
				if (fits)
					checkTree(in);
				else
					EXPECT_FALSE(in.isLoadOkay());
			}
			SetDbgSink(nullptr);
			if (!fits)
				EXPECT_EQ(lines, std::vector<std::string>{"Tests could not be read: user:probe.xml: "
					"too large (" + std::to_string(size) + " bytes, more than " +
					std::to_string(bound) + ")"});
			else
				EXPECT_TRUE(lines.empty());
		}
		std::filesystem::remove(mRoot / "user/kept.xml");
		std::filesystem::remove(mRoot / "user/probe.xml");
	}

	// A compressed file is held to the bound by the text it states it holds.
	std::string const text(5000, ' ');
	Put("user/packed.xml", xmltest::MakeZxml("<r>" + text + "</r>"));
	TExpectLogErrors tooLarge("Tests could not be read: user:packed.xml: too large (5007 bytes, "
		"more than 5000)", 1);
	XmlDocument packed("user:packed.xml", false, "Tests", 5000);
	EXPECT_FALSE(packed.isLoadOkay());
}

// A number the game can only use within bounds is held to them when read, and each value
// refused is a fault of the file: all of them one line naming the file, each value the game
// used in its place told.
TEST_F(XmlDocumentTest, NumbersOutOfRangeAreHeldToItAndToldInTheFilesOneLine)
{
	Put("assets/items.xml",
		"<items>\n"
		"<item name=\"ok\" price=\"120\" weight=\"1.5\" scale=\"0.5\"/>\n"
		"<item name=\"huge\" price=\"2147483647\" weight=\"1e308\" scale=\"nan\"/>\n"
		"<item name=\"below\" price=\"-5\" weight=\"-5\" scale=\"-inf\"/>\n"
		"<item price=\"99999999999\"/>\n"
		"</items>\n");
	TFile::ScanForResources();
	struct Case {
		char const* name;
		int price;
		double weight;
		float scale;
	} const cases[] = {
		{"ok", 120, 1.5, 0.5f},
		// "nan" and "-inf" hold no number: the default stays.
		{"huge", 1000000, 1000.0, 1.0f},
		{"below", 0, 0.0, 1.0f},
		{"", 1000000, 2.0, 1.0f},
	};
	std::vector<std::string> lines;
	SetDbgSink([&](char const* line) { lines.push_back(line); });
	{
		TExpectLogErrors expected("Items: items.xml: item huge: price 2147483647 is outside 0 to "
			"1000000; 1000000 used (and 6 more faults in the file)", 1);
		XmlDocument doc("items.xml", false, "Items");
		XmlElement root = doc.getRoot();
		size_t i = 0;
		for (XmlElement e = root.iterateChildren(); e.isValid(); e = root.iterateChildren(), ++i) {
			ASSERT_LT(i, std::size(cases));
			SCOPED_TRACE(cases[i].name);
			int price = 0;
			double weight = 2.0;
			float scale = 1.0f;
			EXPECT_FALSE(e.queryIntAttribute("price", price, 0, 1000000));
			e.queryDoubleAttribute("weight", weight, 0.0, 1000.0);
			e.queryFloatAttribute("scale", scale, 0.0f, 1.0f);
			EXPECT_EQ(price, cases[i].price);
			EXPECT_EQ(weight, cases[i].weight);
			EXPECT_EQ(scale, cases[i].scale);
		}
		EXPECT_EQ(i, std::size(cases));
	}
	SetDbgSink(nullptr);
	EXPECT_EQ(lines.size(), 1u);

	// Outside the reading of a file a fault is a line of its own.
	XmlElement loose("item");
	loose.setAttribute("price", -1);
	int price = 7;
	TExpectLogErrors alone("item: price -1 is outside 0 to 10; 0 used", 1);
	loose.queryIntAttribute("price", price, 0, 10);
	EXPECT_EQ(price, 0);
}

// A number text that is not one number of its type ("0x10" stops at the x, "nan" and "inf"
// hold no number, "1e309" is beyond a double) is read as the conversions read it, but it is
// a fault of the file, told with the value the game goes on with: the leading number (0 for
// none), or, past a double's or a float's range, the value held before; a ranged query keeps
// the value held before for a text with no number at all. Blanks around a number are no
// fault.
TEST_F(XmlDocumentTest, NumberTextsThatAreNotOneNumberAreToldWithTheValueUsed)
{
	enum Kind { kInt, kDouble, kFloat, kRangedInt, kRangedDouble };
	struct Case {
		Kind kind;
		char const* text;
		double value; // preset 2.5 (2 for ints)
		char const* line; // none: no line
	} const cases[] = {
		{kInt, "0x10", 0, "e: v \"0x10\" is not a number; 0 used"},
		{kInt, "12abc", 12, "e: v \"12abc\" is not a number; 12 used"},
		{kInt, "3.5", 3, "e: v \"3.5\" is not a number; 3 used"},
		{kInt, "99999999999", 2147483647,
			"e: v 99999999999 is outside -2147483648 to 2147483647; 2147483647 used"},
		{kInt, " -7 ", -7, nullptr},
		{kDouble, "0x10", 0, "e: v \"0x10\" is not a number; 0 used"},
		{kDouble, "-inf", 0, "e: v \"-inf\" is not a number; 0 used"},
		{kDouble, "NaN", 0, "e: v \"NaN\" is not a number; 0 used"},
		{kDouble, "1e309", 2.5, "e: v 1e309 is too large a number; 2.5 used"},
		{kDouble, "1.5e2", 150, nullptr},
		{kDouble, "1e-400", 0, nullptr},
		{kFloat, "inf", 0, "e: v \"inf\" is not a number; 0 used"},
		{kFloat, "1e39", 2.5, "e: v 1e39 is too large a number; 2.5 used"},
		{kRangedInt, "0x10", 1, "e: v \"0x10\" is not a number; 1 used"},
		{kRangedInt, "99999999999", 100, "e: v 99999999999 is outside 1 to 100; 100 used"},
		{kRangedInt, "12abc", 12, "e: v \"12abc\" is not a number; 12 used"},
		{kRangedDouble, "nan", 2.5, "e: v \"nan\" is not a number; 2.5 used"},
		{kRangedDouble, "-0x10", 1, "e: v \"-0x10\" is not a number; 1 used"},
		{kRangedDouble, "1e309", 100, "e: v 1e309 is outside 1 to 100; 100 used"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.text);
		XmlElement e("e");
		e.setAttribute("v", c.text);
		std::vector<std::string> lines;
		SetDbgSink([&](char const* line) { lines.push_back(line); });
		double read = 0;
		{
			TExpectLogErrors expected("", c.line ? 1 : 0);
			int i = 2;
			double d = 2.5;
			float f = 2.5f;
			switch (c.kind) {
			case kInt: EXPECT_FALSE(e.queryIntAttribute("v", i)); read = i; break;
			case kDouble: EXPECT_FALSE(e.queryDoubleAttribute("v", d)); read = d; break;
			case kFloat: EXPECT_FALSE(e.queryFloatAttribute("v", f)); read = f; break;
			case kRangedInt: EXPECT_FALSE(e.queryIntAttribute("v", i, 1, 100)); read = i; break;
			case kRangedDouble:
				EXPECT_FALSE(e.queryDoubleAttribute("v", d, 1.0, 100.0));
				read = d;
				break;
			}
		}
		SetDbgSink(nullptr);
		EXPECT_EQ(read, c.value);
		if (c.line)
			EXPECT_EQ(lines, std::vector<std::string>{c.line});
		else
			EXPECT_TRUE(lines.empty()) << lines.front();
	}
}

TEST_F(XmlDocumentTest, QueriesReportMissingAsTrue)
{
	Put("user/q.xml", "<q empty=\"\" num=\"12abc\" word=\"abc\" t=\"true\" f=\"false\" "
		"upper=\"TRUE\" one=\"1\" d=\"2.5e1\"/>");
	// The texts read as ints that are not whole ints: counted as found, and told.
	TExpectLogErrors told("q: num \"12abc\" is not a number; 12 used (and 2 more faults", 1);
	XmlDocument doc("user:q.xml", false);
	XmlElement q = doc.getRoot();
	ASSERT_TRUE(q.isValid());

	struct IntCase {
		char const* name;
		bool status;
		int value;
	} const ints[] = {{"absent", true, -1}, {"empty", true, -1}, {"num", false, 12},
		{"word", false, 0}, {"d", false, 2}};
	for (IntCase const& c : ints) {
		int v = -1;
		EXPECT_EQ(q.queryIntAttribute(c.name, v), c.status) << c.name;
		EXPECT_EQ(v, c.value) << c.name;
	}
	struct BoolCase {
		char const* name;
		bool status;
		bool value;
	} const bools[] = {{"t", false, true}, {"f", false, false}, {"upper", true, true},
		{"one", true, true}, {"empty", true, true}, {"absent", true, true}};
	for (BoolCase const& c : bools) {
		bool v = true;
		EXPECT_EQ(q.queryBoolAttribute(c.name, v), c.status) << c.name;
		EXPECT_EQ(v, c.value) << c.name;
	}
	double d = -1;
	EXPECT_FALSE(q.queryDoubleAttribute("d", d));
	EXPECT_EQ(d, 25);
	EXPECT_TRUE(q.queryDoubleAttribute("empty", d));
	EXPECT_EQ(d, 25);
	float f = -1;
	EXPECT_TRUE(q.queryFloatAttribute("absent", f));
	EXPECT_EQ(f, -1);
	str s = "keep";
	EXPECT_TRUE(q.queryStringAttribute("empty", s));
	EXPECT_EQ(s, str("keep"));
	EXPECT_FALSE(q.queryStringAttribute("word", s));
	EXPECT_EQ(s, str("abc"));

	XmlElement invalid(static_cast<TXmlNode*>(nullptr));
	int untouched = 5;
	EXPECT_TRUE(invalid.queryIntAttribute("num", untouched));
	EXPECT_EQ(untouched, 5);
	EXPECT_FALSE(invalid.iterateChildren().isValid());
}

TEST_F(XmlDocumentTest, SettersKeepTheFirstPosition)
{
	XmlElement e("e");
	e.setAttribute("a", 1);
	e.setAttribute("b", 2);
	e.setAttribute("a", 3);
	XmlDocument doc(false);
	doc.setRoot(e);
	ASSERT_TRUE(doc.saveFile("user:s.xml"));
	std::string text = Disk("user/s.xml");
	size_t a = text.find("a=\"3\"");
	size_t b = text.find("b=\"2\"");
	ASSERT_NE(a, std::string::npos);
	ASSERT_NE(b, std::string::npos);
	EXPECT_LT(a, b);
	EXPECT_EQ(text.find("a=\"1\""), std::string::npos);
}

TEST_F(XmlDocumentTest, IteratingByName)
{
	Put("user/i.xml", "<r><a n=\"1\"/><b n=\"2\"/><a n=\"3\"/><b n=\"4\"/></r>");
	XmlDocument doc("user:i.xml", false);
	XmlElement r = doc.getRoot();
	int n = 0;
	XmlElement b1 = r.iterateChildren("b");
	b1.queryIntAttribute("n", n);
	EXPECT_EQ(n, 2);
	XmlElement b2 = r.iterateChildren("b");
	b2.queryIntAttribute("n", n);
	EXPECT_EQ(n, 4);
	EXPECT_FALSE(r.iterateChildren("b").isValid());
	EXPECT_FALSE(r.iterateChildren().isValid());
	r.resetIterateChildren();
	XmlElement first = r.iterateChildren();
	first.queryIntAttribute("n", n);
	EXPECT_EQ(n, 1);
}

TEST_F(XmlDocumentTest, IteratingChildrenPassesOverCommentsAndDeclarations)
{
	// Every reader of a list walks its children this way: a comment or a declaration there
	// is no entry, wherever it stands, and an element inside a comment stays hidden.
	struct Case {
		char const* text;
		std::string expected; // the children's names and "n" values, in order
	};
	Case const cases[] = {
		{"<r><a n=\"1\"/><b n=\"2\"/></r>", "a1 b2 "},
		{"<r><!-- first --><a n=\"1\"/><b n=\"2\"/></r>", "a1 b2 "},
		{"<r><a n=\"1\"/><!-- n=7 --><b n=\"2\"/></r>", "a1 b2 "},
		{"<r><a n=\"1\"/><b n=\"2\"/><!-- last --></r>", "a1 b2 "},
		{"<r><?xml version=\"1.0\"?><a n=\"1\"/><!DOCTYPE x><b n=\"2\"/></r>", "a1 b2 "},
		{"<r><!-- only a note --></r>", ""},
		{"<r>text <a n=\"1\">inner</a> more text</r>", "a1 "},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.text);
		Put("user/c.xml", c.text);
		XmlDocument doc("user:c.xml", false);
		XmlElement r = doc.getRoot();
		ASSERT_TRUE(r.isValid());
		std::string seen;
		r.resetIterateChildren();
		for (XmlElement e = r.iterateChildren(); e.isValid(); e = r.iterateChildren()) {
			int n = 0;
			e.queryIntAttribute("n", n);
			seen += std::string(e.getName().c_str()) + std::to_string(n) + " ";
		}
		EXPECT_EQ(seen, c.expected);
	}
}

TEST_F(XmlDocumentTest, ForEachRootChildVisitsElementsOnly)
{
	// Definition files carry comments and a declaration; neither is an entry.
	Put("user/d.xml", "<?xml version=\"1.0\"?><r><!-- the first --><a n=\"1\"/>"
		"<b n=\"2\"/><!-- the rest --><a n=\"3\"/></r>");
	struct Case {
		char const* name;
		std::string expected;
	};
	for (Case const& c : {Case{"", "a1 b2 a3 "}, Case{"a", "a1 a3 "}, Case{"c", ""}}) {
		std::string seen;
		EXPECT_TRUE(XmlDocument::forEachRootChild("user:d.xml", false, c.name,
			[&](XmlElement& e) {
				int n = 0;
				e.queryIntAttribute("n", n);
				seen += std::string(e.getName().c_str()) + std::to_string(n) + " ";
			}))
			<< c.name;
		EXPECT_EQ(seen, c.expected) << c.name;
	}
	int visits = 0;
	EXPECT_FALSE(XmlDocument::forEachRootChild("user:none.xml", false, "",
		[&](XmlElement&) { ++visits; }));
	EXPECT_EQ(visits, 0);
}

TEST_F(XmlDocumentTest, InsertCopiesTheSubtreeAsItIsNow)
{
	XmlElement parent("p");
	XmlElement child("c");
	child.setAttribute("v", 1);
	parent.insertEndChild(child);
	EXPECT_FALSE(child.isValid());
	child.setAttribute("v", 2); // on an invalid handle: nothing happens

	// A handle into the tree, inserted into its own child, is copied as it was.
	XmlElement inTree = parent.iterateChildren();
	ASSERT_TRUE(inTree.isValid());
	parent.resetIterateChildren();
	XmlElement self(parent.getNode());
	inTree.insertEndChild(self);

	XmlDocument doc(false);
	doc.setRoot(parent);
	XmlElement root = doc.getRoot();
	XmlElement c = root.iterateChildren("c");
	int v = 0;
	c.queryIntAttribute("v", v);
	EXPECT_EQ(v, 1);
	XmlElement nested = c.iterateChildren("p");
	ASSERT_TRUE(nested.isValid());
	XmlElement nestedChild = nested.iterateChildren("c");
	ASSERT_TRUE(nestedChild.isValid());
	EXPECT_FALSE(nestedChild.iterateChildren().isValid());

	// A document's own root handed back to it.
	XmlElement again = doc.getRoot();
	doc.setRoot(again);
	EXPECT_EQ(doc.getRoot().getName(), str("p"));
}

} // namespace
