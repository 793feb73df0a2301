// The demo's door templates and seat types, read from data/ as the game finds them: every
// record is kept, every kind appears, and every seat stands on a demo tile.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "files/file.h"
#include "game/singletons_testutil.h"
#include "game/levels/tileelementdefs.h"
#include "game/objects/chairtype.h"
#include "game/objects/chairtypes.h"
#include "game/objects/doortype.h"
#include "game/objects/doortypes.h"
#include "qmlib/files/file_testutil.h"
#include "toolkit/geometry/convexpolygons.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"
#include "support/sourcedir.h"

namespace {

namespace fs = std::filesystem;

// Loads the real door templates and seat types from the data folder and checks each by name. The
// fixture moves the working directory there and scans for resources before the type singletons are
// first asked for, since they read their files at that point. Afterwards it drops the singletons
// and restores the directory, so other tests start from a clean process.
class DemoTypesTest : public ::testing::Test {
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
		// Seat types refer to tile definitions, so both type tables go before the tiles.
		DoorTypes::deleteInstance();
		ChairTypes::deleteInstance();
		TileElementDefs::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		gametest::LeaveNothingBehind();
		filetest::ResetFileLayer();
		fs::current_path(oldCwd);
	}

	fs::path oldCwd;
};

TEST_F(DemoTypesTest, EveryDoorKindHasATemplateWithItsShownName)
{
	DoorTypes* doors = DoorTypes::instance();
	EXPECT_EQ(doors->size(), 7u);
	// A set keeps one entry per kind, so templates sharing a kind count once and the final size is
	// the number of distinct kinds found.
	std::set<int> kinds;
	for (char const* name : {"door_back", "door_front", "stairs_up", "stairs_up_left",
		     "stairs_down", "stairs_down_left", "gangway"}) {
		DoorType* type = doors->getDoorTypeFromString(name);
		ASSERT_NE(type, nullptr) << name;
		kinds.insert(type->getType());
		EXPECT_LT(type->getLocalExtentX1(), type->getLocalExtentX2()) << name;
		EXPECT_LT(type->getLocalExtentY1(), type->getLocalExtentY2()) << name;
		str shown = type->getDefaultDisplayName();
		EXPECT_NE(shown.length(), 0u) << name;
		// "#####" is the string table's text for a missing key, so a name can be non-empty and
		// still be untranslated.
		EXPECT_FALSE(shown == str("#####")) << name;
	}
	EXPECT_EQ(kinds.size(), size_t(DoorType::kNumKinds));
	EXPECT_TRUE(doors->getDoorTypeFromString("stairs_up_left")->getFlipX());
}

TEST_F(DemoTypesTest, EverySeatStandsOnADemoTile)
{
	ChairTypes* chairs = ChairTypes::instance();
	EXPECT_EQ(chairs->size(), 5u);
	struct Seat {
		char const* name;
		int direction;
	} const seats[] = {
		{"crate_seat", ChairType::kFaceRight},
		{"crate_seat_left", ChairType::kFaceLeft},
		{"chair_right", ChairType::kFaceRight},
		{"chair_left", ChairType::kFaceLeft},
		{"bench", ChairType::kFaceLeft},
	};
	for (Seat const& seat : seats) {
		SCOPED_TRACE(seat.name);
		ChairType* type = chairs->getChairTypeFromString(seat.name);
		ASSERT_NE(type, nullptr);
		EXPECT_NE(type->getTileDef(), nullptr);
		// Asserted rather than expected, because the outline is dereferenced below.
		ASSERT_NE(type->getIntersectionPolys(), nullptr);
		EXPECT_EQ(type->getSitDirection(), seat.direction);
		// A character getting up stands below the seat's outline, not in it.
		EXPECT_GT(type->getAccessPointLocal().y,
			type->getIntersectionPolys()->getLocalMaxExtentY());
	}
}

} // namespace
