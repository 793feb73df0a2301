// Player profiles: the file names built from the install prefix and the name hash, which
// names have their files, the profiles file (golden, round trip, an unlisted active name)
// and the completion records.
#include "qmlib/files/file_testutil.h"

#include "game/levels/options.h"
#include "game/screens/profiles.h"
#include "toolkit/files/pathnames.h"
#include "support/logexpect.h"

#include <gtest/gtest.h>

namespace {

// The 5-digit hash of "orvanegamesinstall".
constexpr char kPrefix[] = "88780";

// The singletons live across tests in one process, so this fixture drops them after each one;
// without that, a later test would see names and settings read from an earlier test's files.
class ProfilesTest : public filetest::TFileLayerTest {
protected:
	void TearDown() override
	{
		// The three go before the base fixture's own teardown, while the file layer they were
		// built on still stands.
		Profiles::deleteInstance();
		Options::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		filetest::TFileLayerTest::TearDown();
	}
	// Joins this installation's prefix to the rest of a file name: pre("8933031") gives
	// "887808933031", the stem of Anne's files.
	std::string pre(std::string const& rest) const { return std::string(kPrefix) + rest; }
};

TEST_F(ProfilesTest, FileNamesAreThePrefixAndTheSevenDigitNameHash)
{
	struct Case {
		char const* name;
		char const* hash;
	};
	// Case counts, so "Player 1" and "player 1" get different hashes and thus different files.
	// Leading zeros are kept, which holds even the empty name to seven digits.
	Case const cases[] = {
		{"Player 1", "0210365"}, {"player 1", "5332067"}, {"", "0005381"}, {"Anne", "8933031"},
	};
	Profiles* profiles = Profiles::instance();
	EXPECT_STREQ(Options::instance()->getInstallHash().c_str(), kPrefix);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_STREQ(Profiles::hashProfileName(c.name).c_str(), c.hash);
		EXPECT_EQ(profiles->getFilenamePrefix(c.name).c_str(), pre(c.hash));
		// The progress and statistics names end in "pr" and "pe" without an extension; for Anne
		// they are "887808933031pr" and "887808933031pe".
		EXPECT_EQ(profiles->getProgressFilename(c.name).c_str(), pre(c.hash) + "pr");
		EXPECT_EQ(profiles->getPersistentStatsFilename(c.name).c_str(), pre(c.hash) + "pe");
	}
	// The list of profiles belongs to the installation as a whole, so its name has the prefix but
	// no name hash.
	EXPECT_STREQ(profiles->getPathname().c_str(), "user:88780p123.xml");
}

TEST_F(ProfilesTest, AProfileHasItsFilesWhenBothXmlFilesAreThere)
{
	struct Case {
		char const* name;
		char const* what;
		std::vector<std::string> endings; // after the install prefix and the name hash
		char const* installation;
		bool exist;
	};
	// Files from earlier rows stay on disk during the loop, so each row needs a name of its own.
	// Row B shows that "pe.bin" does not stand in for "pe.xml", and row D that files under another
	// prefix do not count.
	Case const cases[] = {
		{"A", "both", {"pr.xml", "pe.xml"}, kPrefix, true},
		{"B", "progress only", {"pr.xml", "pe.bin"}, kPrefix, false},
		{"C", "statistics only", {"pe.xml"}, kPrefix, false},
		{"D", "another installation's", {"pr.xml", "pe.xml"}, "12345", false},
		{"E", "none", {}, kPrefix, false},
	};
	// Built before any file is written, so the true result for "A" shows that the check looks at
	// the disk when it is called.
	Profiles* profiles = Profiles::instance();
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		std::string stem = std::string("user:") + c.installation +
		                   Profiles::hashProfileName(c.name).c_str();
		for (std::string const& ending : c.endings)
			ASSERT_TRUE(WriteLogical((stem + ending).c_str(), "<x/>"));
		EXPECT_EQ(profiles->profileNameFilesExist(c.name), c.exist);
	}
}

// Compared byte for byte, so indentation, one attribute to a line, the separate end tags and the
// final line end all matter. The profiles stand in the order they were added, not with the active
// one first.
constexpr char kProfilesGolden[] = R"(<profiles
    active="Player 1">
    <profile
        name="Anne">
    </profile>
    <profile
        name="Player 1">
    </profile>
</profiles>
)";

TEST_F(ProfilesTest, TheProfilesFileIsWrittenAndReadBack)
{
	Profiles* profiles = Profiles::instance();
	EXPECT_FALSE(profiles->hasActiveProfile());
	EXPECT_TRUE(profiles->addProfile("Anne"));
	profiles->createDefaultProfile();
	profiles->forceActiveProfile();
	EXPECT_STREQ(profiles->getActiveProfile().c_str(), "Player 1");
	profiles->writeXML();
	EXPECT_EQ(Disk("user/" + pre("p123.xml")), kProfilesGolden);

	// Dropping the instance forgets the names in memory, so what the next one reports has to come
	// from the file just written.
	Profiles::deleteInstance();
	profiles = Profiles::instance();
	EXPECT_TRUE(profiles->hasActiveProfile());
	EXPECT_STREQ(profiles->getActiveProfile().c_str(), "Player 1");
	EXPECT_EQ(profiles->getProfiles().size(), 2u);
}

TEST_F(ProfilesTest, AnActiveNameThatIsNotListedMakesTheFirstActive)
{
	// The file must be in place before the first instance() call, which reads it. The element's
	// name is not checked, so "anything" gives the profile "Cy"; with the nameless one left out,
	// "Bo" and "Cy" remain.
	Put("user/" + pre("p123.xml"),
		"<profiles active=\"Zed\"><profile name=\"Bo\"/><anything name=\"Cy\"/><profile/></profiles>");
	Profiles* profiles = nullptr;
	{
		// A profile without a name has no folder of its own: it is left out, and said so.
		TExpectLogErrors nameless(pre("p123.xml") + ": a profile without a name; skipped", 1);
		// Built inside the block so that the expected error is counted for this load alone.
		profiles = Profiles::instance();
	}
	EXPECT_STREQ(profiles->getActiveProfile().c_str(), "Bo");
	ASSERT_EQ(profiles->getProfiles().size(), 2u);
	EXPECT_STREQ(profiles->getProfiles().back().c_str(), "Cy");
}

TEST_F(ProfilesTest, AtMostSevenDifferentNames)
{
	Profiles* profiles = Profiles::instance();
	for (int i = 1; i <= 7; ++i)
		EXPECT_TRUE(profiles->addProfile(str::getFormatted("P%d", i)));
	EXPECT_FALSE(profiles->addProfile("P8"));
	EXPECT_EQ(profiles->getProfiles().size(), 7u);
	// Nothing called writeXML, so the new instance starts without the seven names and "P1" can be
	// added again. With the list nearly empty, the refusal of the second "P1" comes from the
	// duplicate and not from the limit; "p1" is a different name.
	Profiles::deleteInstance();
	profiles = Profiles::instance();
	EXPECT_TRUE(profiles->addProfile("P1"));
	EXPECT_FALSE(profiles->addProfile("P1"));
	EXPECT_TRUE(profiles->addProfile("p1"));
}

TEST_F(ProfilesTest, ACompletionRecordIsAddedOnce)
{
	Profiles* profiles = Profiles::instance();
	// Every start writes the completion file, empty when there is nothing to record.
	EXPECT_EQ(Disk("user/completed.xml"), "<completedgame>\n</completedgame>\n");
	// The first call writes the record to disk itself, with no writeXML. The second finds it
	// there, returns false and leaves a single entry.
	EXPECT_TRUE(profiles->addCompletedPart1Profile("Anne", pre("8933031").c_str()));
	EXPECT_FALSE(profiles->addCompletedPart1Profile("Anne", pre("8933031").c_str()));
	EXPECT_EQ(Disk("user/completed.xml"), std::string("<completedgame>\n    <profile\n"
	                                                  "        name=\"Anne\"\n"
	                                                  "        filename=\"") +
	                                          pre("8933031") +
	                                          "\">\n    </profile>\n</completedgame>\n");
}

TEST_F(ProfilesTest, AnotherInstallationsCompletedProfileIsImportedWithItsFiles)
{
	// The file name is the other installation's prefix "11111" followed by Anne's hash. The
	// "buildused" entry names only that installation, so this one, "88780", still has the import
	// to do.
	Put("user/completed.xml", "<completedgame><profile name=\"Anne\" filename=\"111118933031\">"
	                          "<buildused name=\"11111\"/></profile></completedgame>");
	Put("user/111118933031pr.xml", "<progress/>");
	Put("user/111118933031pe.xml", "<stats/>");
	// The import happens while the instance is being built: "111118933031pr.xml" is copied to
	// "887808933031pr.xml", and likewise the statistics. As no profiles file exists, the imported
	// name also becomes the active one.
	Profiles* profiles = Profiles::instance();
	EXPECT_TRUE(profiles->profileExists("Anne"));
	EXPECT_STREQ(profiles->getActiveProfile().c_str(), "Anne");
	EXPECT_EQ(Disk("user/" + pre("8933031pr.xml")), "<progress/>");
	EXPECT_TRUE(profiles->profileNameFilesExist("Anne"));
	// Marked as imported here, so the next start leaves it alone.
	EXPECT_NE(Disk("user/completed.xml").find(std::string("name=\"") + kPrefix + "\""),
		std::string::npos);
}

} // namespace
