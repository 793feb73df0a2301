// The demo data's level objects as the program finds them: every click-object kind shows a
// tile in both states and has its mouse-over text, an opened container shows nothing left
// in it, and every look of the wave type has its animation.
#include "files/file.h"
#include "game/levels/tileelementdef.h"
#include "game/singletons_testutil.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/clickobjectelementdef.h"
#include "game/objects/clickobjectelementdefs.h"
#include "game/objects/wavemakerdrawer.h"
#include "game/objects/wavemakermanager.h"
#include "game/objects/wavemakertype.h"
#include "qmlib/files/file_testutil.h"
#include "render/imagefile.h"
#include "toolkit/pictures/cell.h"
#include "toolkit/pictures/imagemap.h"
#include "toolkit/pictures/imagemapcellpair.h"
#include "toolkit/pictures/animation.h"
#include "toolkit/pictures/animationdefs.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"

#include <cstdlib>
#include <filesystem>
#include <string>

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

// A container throws out what it holds as it opens: its open picture shows it empty, without
// the gold of coins (a player who picked them up saw them still lying in the opened chest).
TEST_F(DemoObjectsTest, AnOpenedContainerShowsNoCoinsLeftInIt)
{
	ClickObjectElementDefs* defs = ClickObjectElementDefs::instance();
	for (char const* name : {"chest", "crate", "barrel"}) {
		SCOPED_TRACE(name);
		ClickObjectElementDef* def = defs->getClickObjectDefFromString(name);
		ASSERT_NE(def, nullptr);
		ASSERT_NE(def->getTileDef2(), nullptr);
		OvGUI::ImageMapCellPair* open = def->getTileDef2()->getCell();
		ASSERT_TRUE(open && open->getImageMap());
		OvGUI::ImageMap* map = open->getImageMap();
		OvGUI::Cell const* cell = map->getCellAt(open->getCellIndex());
		ASSERT_NE(cell, nullptr);
		unsigned char* texels = nullptr;
		int width = 0, height = 0, side = 0;
		int alpha = 0;
		std::string const file = "graphics/" + std::string(map->getFileName().c_str()) + ".png";
		ASSERT_TRUE(EzPngLoadImage(file.c_str(), &texels, &width, &height, &side, nullptr, &alpha))
			<< file;
		// Texels in blue, green, red, alpha order; the coins' bright gold is #f0d27a.
		int gold = 0;
		for (int y = cell->y1; y < cell->y2; ++y)
			for (int x = cell->x1; x < cell->x2; ++x) {
				unsigned char const* t = texels + (size_t(y) * side + x) * 4;
				if (t[3] > 128 && std::abs(t[2] - 0xf0) < 12 && std::abs(t[1] - 0xd2) < 12 &&
					std::abs(t[0] - 0x7a) < 12)
					++gold;
			}
		EzPngFreeImage(texels);
		EXPECT_EQ(gold, 0);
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
