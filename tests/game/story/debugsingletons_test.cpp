// The developer's debug singletons: the scratch flag, the debug file that the manager's
// shut-down takes with it, and the asset tracker whose results write nothing into the user
// folder.
#include "cheatkeys_testutil.h"
#include "game/singletons_testutil.h"

#include "game/story/assetusagetracker.h"
#include "game/story/debugfile.h"
#include "game/story/debugvars.h"
#include "qmlib/files/file_testutil.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(DebugVarsTest, TheFlagStartsLoweredInEveryInstance)
{
	EXPECT_FALSE(DebugVars::instance()->getInElementEngineUpdate());
	DebugVars::instance()->setInElementEngineUpdate(true);
	EXPECT_TRUE(DebugVars::instance()->getInElementEngineUpdate());
	DebugVars::deleteInstance();
	EXPECT_FALSE(DebugVars::instance()->getInElementEngineUpdate());
	DebugVars::deleteInstance();
}

using ManagerShutDownTest = gametest::CheatKeysTest;

// The game makes no debug file; the manager's shut-down deletes one that was made and makes
// none when there is none.
TEST_F(ManagerShutDownTest, TheManagerTakesTheDebugFileWithIt)
{
	DebugFile::instance();
	OvGUI::Manager::deleteInstance();
	EXPECT_EQ(DebugFile::getInstanceIfAny(), nullptr);

	MakeManager();
	OvGUI::Manager::deleteInstance();
	EXPECT_EQ(DebugFile::getInstanceIfAny(), nullptr);
}

class UserFolderTest : public filetest::TFileLayerTest {
protected:
	// The debug file's name comes from the toolkit's folder names, read for this test's folders.
	void TearDown() override
	{
		gametest::LeaveNothingBehind();
		filetest::TFileLayerTest::TearDown();
	}
	std::filesystem::path UserFolder() const { return std::filesystem::path(TFile::mUserDir.c_str()); }
};

// The shut-down's sequence: make the tracker, write its results, delete it. The user folder
// stays empty, and the debug file's name (a user-folder name) is never made either.
TEST_F(UserFolderTest, AssetResultsAndTheDebugFileWriteNothing)
{
	ASSERT_TRUE(std::filesystem::is_empty(UserFolder()));
	AssetUsageTracker::instance()->writeResults();
	AssetUsageTracker::deleteInstance();
	str name = DebugFile::instance()->getFileName();
	DebugFile::deleteInstance();
	EXPECT_EQ(name.find("user:"), 0u);
	EXPECT_FALSE(TFile::Exists(name));
	EXPECT_TRUE(std::filesystem::is_empty(UserFolder()));
}

} // namespace
