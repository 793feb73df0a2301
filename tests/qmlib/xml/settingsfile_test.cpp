#include "xml/settingsfile.h"

#include <map>
#include <string>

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

} // namespace
