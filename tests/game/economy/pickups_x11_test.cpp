// Things lying on the ground in a session over the demo data, on a real window with the
// OpenGL back end: a script drops an item of each look and a heap of money in the view where
// a new game starts; once they have landed the screen is read back and compared with the
// picture kept in tests/data/golden. Run with QM_UPDATE_GOLDEN=1 to write the picture anew
// (then look at it before keeping it).
//
// The session has only the player, placed nowhere, and the view rests: the picture shows the
// level, the pick-ups and the HUD.
#include "game/session/gamewindow_x11_testutil.h"

#include "game/economy/pickupelement.h"
#include "game/economy/pickupmanager.h"
#include "game/story/scriptmanager.h"
#include "script/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PickUpsX11Test : public sessiontest::OwnCharactersX11Test {
protected:
	PickUpsX11Test()
		: OwnCharactersX11Test("pick-ups x11 test",
			  "<characters>\n  <character name=\"corvellin\" player=\"true\"/>\n</characters>\n")
	{
	}
};

TEST_F(PickUpsX11Test, DroppedThingsLieOnTheGroundInTheirLooks)
{
	GameWindow* game = page;
	ASSERT_NO_FATAL_FAILURE(startResting({"ground_sword"}));

	// A row of items 60 apart above the view's centre, the purse below it.
	char const* const items[] = {"ointment", "ring_gold", "sword_1", "rapier_1",
		"pistol_flintlock_1", "musket_1", "shirt_1", "tabbard_1", "hat_1", "gloves_1",
		"pants_1", "boots_1", "collar_1", "sash_1", "belt_1", "letter"};
	int const x0 = int(GameWindow::kNewGameX) - 300;
	int const y0 = int(GameWindow::kNewGameY) - 60;
	std::string code;
	int i = 0;
	for (char const* item : items) {
		int const x = x0 + 80 * (i % 8);
		int const y = y0 + 60 * (i / 8);
		code += "createItem('', '" + std::string(item) + "', 'france', " + std::to_string(x) + ", "
			+ std::to_string(y) + ", true)\n";
		++i;
	}
	code += "createMoney('purse', 120, 'france', " + std::to_string(x0 + 300) + ", "
		+ std::to_string(y0 + 150) + ", true)\n";
	ScriptManager::instance()->getCharacterScript()->DoLuaString(code.c_str());
	PickUpElement* purse = game->getPickUpManager()->get("purse");
	ASSERT_NE(purse, nullptr);
	// Landed well before the first sparkle, which comes 4 seconds after a drop at the
	// earliest.
	for (int f = 0; f < 60; ++f)
		frame();
	EXPECT_FALSE(purse->isFalling());

	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.0f, 0.0f, 0.0f, 1.0f), &pixels));
	goldentest::ExpectMatchesGolden("pickups_ground.png", kWidth, kHeight, pixels, 2, 40);
}

} // namespace
