// The demo data's level objects as the program finds them: every click-object kind shows a
// tile in both states and has its mouse-over text, and every look of the wave type has its
// animation.
#include "files/file.h"
#include "game/singletons_testutil.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/clickobjectelementdef.h"
#include "game/objects/clickobjectelementdefs.h"
#include "game/objects/wavemakerdrawer.h"
#include "game/objects/wavemakermanager.h"
#include "game/objects/wavemakertype.h"
#include "qmlib/files/file_testutil.h"
#include "toolkit/pictures/animation.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"

#include <filesystem>

#include <gtest/gtest.h>
#include "support/sourcedir.h"

namespace {

namespace fs = std::filesystem;

// data/ is the resources folder, scanned.
class DemoObjectsTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		oldCwd = fs::current_path();
		fs::current_path(fs::path(QM_SOURCE_DIR) / "data");
		filetest::ResetFileLayer();
		TFile::ScanForResources();
	}
	void TearDown() override
	{
		WaveMakerManager::deleteInstance();
		ClickObjectElementDefs::deleteInstance();
		TileElementDefs::deleteInstance();
		OvGUI::AnimationDefs::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		gametest::LeaveNothingBehind();
		filetest::ResetFileLayer();
		fs::current_path(oldCwd);
	}

	fs::path oldCwd;
};

TEST_F(DemoObjectsTest, ClickObjectKindsShowBothStates)
{
	ClickObjectElementDefs* defs = ClickObjectElementDefs::instance();
	ASSERT_GE(defs->size(), 3u);
	for (char const* name : {"lever", "chest", "barrel"}) {
		SCOPED_TRACE(name);
		ClickObjectElementDef* def = defs->getClickObjectDefFromString(name);
		ASSERT_NE(def, nullptr);
		EXPECT_NE(def->getTileDef1(), nullptr);
		EXPECT_NE(def->getTileDef2(), nullptr);
		EXPECT_NE(def->getMouseOverText(), str("#####"));
		EXPECT_NE(def->getActivateFunctionName(), str());
	}
}

TEST_F(DemoObjectsTest, EveryWaveLookHasItsAnimation)
{
	WaveMakerType* type = WaveMakerManager::instance()->getWaveMakerType(0);
	ASSERT_NE(type, nullptr);
	ASSERT_EQ(type->getNumDrawers(), 3);
	for (int i = 0; i < 3; ++i) {
		SCOPED_TRACE(i);
		ASSERT_NE(type->getDrawer(i)->getAnimation(), nullptr);
		EXPECT_NE(type->getDrawer(i)->getAnimation()->getImageMap(), nullptr);
	}
}

} // namespace
