/*
 * Checks the fixed folder prefixes, the listing of a folder and the string table read from
 * assets/strings.xml. Files that a test puts on disk are made known by TFile::ScanForResources()
 * before they are looked up. Pathnames and StringTable are singletons that would outlive a test,
 * so they are deleted at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "qmlib/files/file_testutil.h"
#include "strings_testutil.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"

using namespace OvGUI;

namespace {

TEST(PathnamesTest, Folders)
{
	Pathnames* p = Pathnames::instance();
	EXPECT_EQ(p->getDataFolder(), str(""));
	EXPECT_EQ(p->getEditableAssets(), str(""));
	EXPECT_EQ(p->getScripts(), str("scripts/"));
	EXPECT_EQ(p->getLevels(), str("levels/"));
	EXPECT_EQ(p->getVectorMaps(), str("vectormaps/"));
	EXPECT_EQ(p->getGraphics(), str("graphics/"));
	EXPECT_EQ(p->getSound(), str("sounds/"));
	EXPECT_EQ(p->getFonts(), str("fonts/"));
	// These two are prefixes that the file layer maps to a folder, not relative paths like the
	// ones above.
	EXPECT_EQ(p->getPreferences(), str("user:"));
	EXPECT_EQ(p->getDesktop(), str("desktop:"));
	Pathnames::deleteInstance();
}

class PathnamesFileTest : public filetest::TFileLayerTest {};

TEST_F(PathnamesFileTest, ListsFilesDirectlyInAFolder)
{
	Put("assets/levels/town.xml", "<l/>");
	Put("assets/levels/town.bin", "");
	Put("assets/levels/old/ruin.xml", "<l/>");
	Put("assets/graphics/a.png", "");
	TFile::ScanForResources();
	// The entry already present shows that the call appends and does not clear the vector.
	std::vector<str> files = {"kept"};
	Pathnames::instance()->getAllFilesInFolder("levels/", files);
	std::vector<std::string> names;
	for (str const& s : files)
		names.push_back(s.c_str());
	// Sorting starts after "kept", since the order of the listing is not part of the contract
	// tested here.
	std::sort(names.begin() + 1, names.end());
	// The names come without their folder, and old/ruin.xml is left out because it sits one level
	// deeper.
	EXPECT_EQ(names, (std::vector<std::string>{"kept", "town.bin", "town.xml"}));

	std::vector<str> none;
	Pathnames::instance()->getAllFilesInFolder("nosuchfolder/", none);
	EXPECT_TRUE(none.empty());
	Pathnames::deleteInstance();
}

class StringTableTest : public filetest::TFileLayerTest {
protected:
	void TearDown() override
	{
		StringTable::deleteInstance();
		filetest::TFileLayerTest::TearDown();
	}
};

TEST_F(StringTableTest, LoadsStringsXmlAndSubstitutes)
{
	Put("assets/strings.xml", tktest::Spreadsheet({{"ok", "OK"}, {"empty", ""},
		{"score", "Score: %1% of %2%"}, {"third", "[%3%]"}, {"PLAYER", "Anna"},
		{"hello", "Hello %PLAYER%"}}));
	TFile::ScanForResources();
	// The table loads when it is created, so an older one is dropped once the new file is in
	// place.
	StringTable::deleteInstance();
	StringTable* table = StringTable::instance();

	EXPECT_EQ(table->getString("ok", "", "", "", "", ""), str("OK"));
	EXPECT_EQ(table->getString("score", "7", "10"), str("Score: 7 of 10"));
	// Only two arguments are given, so %3% is replaced by nothing.
	EXPECT_EQ(table->getString("third", "a", "b"), str("[]"));
	// A name between percent signs is looked up as a key of the same table.
	EXPECT_EQ(table->getString("hello"), str("Hello Anna"));
	EXPECT_EQ(table->getString("absent"), str("#####"));
	// getString() marks an absent key with "#####"; stringExists() also tells an empty string from
	// a missing one.
	EXPECT_TRUE(table->stringExists("empty"));
	EXPECT_FALSE(table->stringExists("absent"));

	// A reload reads the file again.
	Put("assets/strings.xml", tktest::Spreadsheet({{"ok", "Fine"}}));
	table->reload();
	EXPECT_EQ(table->getString("ok"), str("Fine"));
	// The reload replaces the table and does not merge into it, so keys gone from the file are
	// gone here too.
	EXPECT_FALSE(table->stringExists("score"));
}

TEST_F(StringTableTest, MissingFileGivesAnEmptyTable)
{
	StringTable::deleteInstance();
	EXPECT_FALSE(StringTable::instance()->stringExists("ok"));
	EXPECT_EQ(StringTable::instance()->getString("ok"), str("#####"));
}

} // namespace
