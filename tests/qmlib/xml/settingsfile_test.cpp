#include "xml/settingsfile.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/config.h"
#include "app/platform.h"
#include "qmlib/xml/xml_testutil.h"
#include "support/logexpect.h"

namespace {

using xmltest::MakeZxml;
using xmltest::TTempResources;

char const kName[] = "::assets/settings.xml";

class SettingsFile : public testing::Test {
protected:
	SettingsFile() { TConfig::mConfigMap.clear(); }
	~SettingsFile() override { TConfig::mConfigMap.clear(); }
	TTempResources mFolder;
};

TEST_F(SettingsFile, EachChildBecomesAnEntry)
{
	TPlatform::SetConfig("utf8modeinit", "0");
	TPlatform::SetConfig("site", "old");
	mFolder.Put("assets/settings.xml",
		"<?xml version=\"1.0\"?>\n"
		"<!-- made by hand -->\n"
		"<settings>\n"
		"  <!-- switches -->\n"
		"  <utf8mode>1</utf8mode>\n"
		"  <site port=\"8080\" secure=1>scores.example.org</site>\n"
		"  <qmgamehandle>first</qmgamehandle>\n"
		"  <qmgamehandle>second</qmgamehandle>\n"
		"  <empty/>\n"
		"</settings>\n");
	EXPECT_TRUE(LoadSettingsFile(kName));
	std::map<str, str> expected = {
		{"utf8modeinit", "0"},              // not touched by the file
		{"utf8mode", "1"},
		{"site", "scores.example.org"},     // attributes ignored, old value replaced
		{"qmgamehandle", "second"},         // the last repeated entry wins
		{"empty", ""},
	};
	EXPECT_EQ(TConfig::mConfigMap, expected);
}

TEST_F(SettingsFile, CompressedFileIsAccepted)
{
	mFolder.Put("assets/settings.xml", MakeZxml("<settings><previsk>1</previsk></settings>"));
	EXPECT_TRUE(LoadSettingsFile(kName));
	EXPECT_TRUE(TPlatform::IsEnabled("previsk"));
}

TEST_F(SettingsFile, MissingFileOrElementLeavesTheMap)
{
	TPlatform::SetConfig("gamename", "orvane");
	auto const before = TConfig::mConfigMap;
	EXPECT_FALSE(LoadSettingsFile(kName));
	EXPECT_EQ(TConfig::mConfigMap, before);

	// A file that is there but is no settings document, or is damaged, is logged once, by name.
	TExpectLogErrors named("::assets/settings.xml", 2);
	mFolder.Put("assets/settings.xml", "<config><utf8mode>1</utf8mode></config>");
	EXPECT_FALSE(LoadSettingsFile(kName));
	EXPECT_EQ(TConfig::mConfigMap, before);

	mFolder.Put("assets/settings.xml", MakeZxml("<settings><a>1</a></settings>", 1000));
	EXPECT_FALSE(LoadSettingsFile(kName));
	EXPECT_EQ(TConfig::mConfigMap, before);
}

// A settings file cut short, or with a garbled tag, is told in one line with where the damage
// starts; what could be read of it is used. A folder in its place is told too.
TEST_F(SettingsFile, CutShortFileIsToldAndWhatWasReadIsUsed)
{
	mFolder.Put("assets/settings.xml", "<settings>\n<utf8mode>1</utf8mode>\n<site>x");
	{
		TExpectLogErrors cut("Settings file ::assets/settings.xml is damaged from line 3: it ends "
			"before <site> is closed (cut short); what could be read is used", 1);
		EXPECT_TRUE(LoadSettingsFile(kName));
	}
	EXPECT_EQ(TPlatform::GetConfig("utf8mode"), str("1"));
	EXPECT_EQ(TPlatform::GetConfig("site"), str("x"));

	std::filesystem::remove(mFolder.mRoot / "assets/settings.xml");
	std::filesystem::create_directories(mFolder.mRoot / "assets/settings.xml");
	TExpectLogErrors folder("Settings file could not be read: ::assets/settings.xml: a folder "
		"stands in its place", 1);
	EXPECT_FALSE(LoadSettingsFile(kName));
}

// A settings file that is there but damaged is one error line that names it and says what
// is wrong; the configuration keeps its defaults.
TEST_F(SettingsFile, DamagedFileIsOneLineNamingItAndKeepsTheDefaults)
{
	std::string deep;
	for (int i = 0; i < 600; ++i)
		deep += "<a>";
	struct TCase {
		char const* mWhat;
		std::string mBytes;
		char const* mReason; // found in the one error line
	};
	TCase const cases[] = {
		{"empty", "", "the file is empty"},
		{"blanks", " \n\t\r\n", "nothing but blanks"},
		{"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR<settings>", 26), "zero bytes"},
		{"zero bytes first", std::string("\0\0<settings><utf8mode>1</utf8mode></settings>", 45),
			"zero bytes"},
		{"key=value text", "utf8mode=1\nsite=x\n", "does not begin with '<'"},
		{"another document", "<config><utf8mode>1</utf8mode></config>", "no <settings> element"},
		{"string table", "<Workbook><Worksheet><Table><Row/></Table></Worksheet></Workbook>",
			"no <settings> element"},
		{"nested too deeply", deep + "<settings><utf8mode>1</utf8mode></settings>",
			"nested deeper than"},
		{"cut compressed", MakeZxml("<settings><utf8mode>1</utf8mode></settings>").substr(0, 14),
			"ZXML"},
		{"compressed non-settings", MakeZxml("just some words"), "no <settings> element"},
	};
	TPlatform::SetConfig("utf8mode", "0");
	auto const defaults = TConfig::mConfigMap;
	for (TCase const& c : cases) {
		SCOPED_TRACE(c.mWhat);
		mFolder.Put("assets/settings.xml", c.mBytes);
		std::vector<std::string> lines;
		SetDbgSink([&lines](EDbgLevel level, char const* line) {
			if (level != EDbgLevel::kInfo)
				lines.push_back(line);
		});
		{
			TExpectLogErrors damaged(kName, 1);
			EXPECT_FALSE(LoadSettingsFile(kName));
		}
		SetDbgSink(nullptr);
		ASSERT_EQ(lines.size(), 1u);
		EXPECT_NE(lines[0].find(c.mReason), std::string::npos) << lines[0];
		EXPECT_EQ(TConfig::mConfigMap, defaults);
	}
}

} // namespace
