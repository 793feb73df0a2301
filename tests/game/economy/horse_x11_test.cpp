// Horses in a session over the demo data, on a real window with the OpenGL back end: a
// saddled bay, a bare horse as a dealer shows it, one facing down and the hero riding a grey,
// standing where a new game starts. The screen is read back and compared with the picture
// kept in tests/data/golden; run with QM_UPDATE_GOLDEN=1 to write it anew (then look at it
// before keeping it).
#include "game/session/gamewindow_x11_testutil.h"

#include "game/economy/horseelement.h"
#include "game/levels/level.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HorsesX11Test : public sessiontest::OwnCharactersX11Test {
protected:
	HorsesX11Test()
		: OwnCharactersX11Test("horses x11 test",
			  "<characters>\n  <character name=\"corvellin\" player=\"true\"/>\n</characters>\n")
	{
	}
};

TEST_F(HorsesX11Test, HorsesStandAndTheHeroRidesInTheirLooks)
{
	GameWindow* game = page;
	ASSERT_NO_FATAL_FAILURE(startResting({"horse_shadow_left", "pc_horse_body_front_1"}));

	Level* france = game->getLevel("france");
	ASSERT_NE(france, nullptr);
	double const x = GameWindow::kNewGameX, y = GameWindow::kNewGameY;
	// The level owns them once they stand in it.
	auto add = [&](double dx, double dy, int facing) {
		auto* h = new HorseElement(game);
		h->setLevel(france, OvGUI::Vector2d(x + dx, y + dy));
		h->setFacingDirection(facing);
		return h;
	};
	HorseElement* bay = add(-200, -20, 4);
	bay->setQuality(4);
	bay->setHasSaddle(true);
	bay->setHasBridle(true);
	bay->setHasMane(true);
	bay->setBodyColour(0.55f, 0.35f, 0.2f, 1);
	bay->setHairColour(0.15f, 0.1f, 0.08f, 1);
	bay->setTrappingsColour(0.38f, 0.22f, 0.12f, 1);
	HorseElement* bare = add(180, -60, 6);
	bare->setBodyColour(0.3f, 0.25f, 0.2f, 1);
	HorseElement* down = add(-60, 120, 2);
	down->setHasSaddle(true);
	down->setHasBridle(true);
	down->setHasMane(true);
	down->setHairColour(0.9f, 0.9f, 0.85f, 1);
	HorseElement* grey = add(60, 10, 3);
	grey->setHasSaddle(true);
	grey->setHasBridle(true);
	grey->setHasMane(true);
	grey->setBodyColour(0.78f, 0.78f, 0.8f, 1);
	grey->setHairColour(0.92f, 0.92f, 0.9f, 1);
	grey->setTrappingsColour(0.38f, 0.22f, 0.12f, 1);
	CharacterElement* hero = game->getPlayerCharacter();
	ASSERT_NE(hero, nullptr);
	hero->setLevel(france, grey->getPos());
	ASSERT_TRUE(grey->addDriver(hero));
	for (int f = 0; f < 30; ++f)
		frame();
	EXPECT_EQ(hero->getDrivingVehicle(), grey);
	EXPECT_EQ(hero->getPos().x, grey->getPos().x);

	std::vector<TColor32> pixels;
	ASSERT_NO_FATAL_FAILURE(
		gametest::DrawManagerFrame(kWidth, kHeight, TColor(0.0f, 0.0f, 0.0f, 1.0f), &pixels));
	goldentest::ExpectMatchesGolden("horses_standing.png", kWidth, kHeight, pixels, 2, 40);
}

} // namespace
