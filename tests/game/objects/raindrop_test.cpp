// A raindrop on a fixed frame: its random looks within their ranges, the fall down and a
// little left onto its landing point, the splash where the streak was last, and the end.
#include "game/objects/raindrop.h"

#include "toolkit/files/random.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(RainDrop, FallsOntoItsLandingPointSplashesAQuarterSecondAndIsDone)
{
	OvGUI::Random::instance()->seed(4);
	for (int n = 0; n < 20; ++n) {
		SCOPED_TRACE(n);
		RainDrop drop(nullptr, 100, 50);
		OvGUI::Vector2d const dir = drop.getDirection();
		EXPECT_NEAR(dir.x, -1 / std::sqrt(65.0), 1e-12);
		EXPECT_NEAR(dir.y, 8 / std::sqrt(65.0), 1e-12);
		// It starts 600..700 up the line that leads to its landing point.
		OvGUI::Vector2d const back = drop.getLandingPoint() - drop.getPos();
		double const height = back.getR();
		EXPECT_GE(height, 600 - 1e-9);
		EXPECT_LE(height, 700 + 1e-9);
		EXPECT_NEAR(back.x * dir.y - back.y * dir.x, 0, 1e-9) << "on the line of its fall";
		EXPECT_GE(drop.getStreakLength(), 85);
		EXPECT_LE(drop.getStreakLength(), 150);
		EXPECT_GE(drop.getSpeed(), 1500);
		EXPECT_LE(drop.getSpeed(), 1600);
		EXPECT_GE(drop.getAlpha(), 0.1f);
		EXPECT_LE(drop.getAlpha(), 0.2f);

		// Falling at its speed in steps of 0.02 s until a step would reach the landing row;
		// that step is undone and the splash begins in the same frame.
		double const dt = 0.02;
		int const steps = int(std::ceil(height / (drop.getSpeed() * dt)));
		OvGUI::Vector2d const start = drop.getPos();
		for (int i = 1; i < steps; ++i) {
			drop.update(dt);
			ASSERT_FALSE(drop.isSplashing()) << i;
		}
		OvGUI::Vector2d const last = drop.getPos();
		EXPECT_NEAR((last - start).getR(), (steps - 1) * drop.getSpeed() * dt, 1e-6);
		drop.update(dt);
		ASSERT_TRUE(drop.isSplashing());
		EXPECT_NEAR((drop.getPos() - last).getR(), 0, 1e-9) << "the splash shows where the streak was";
		EXPECT_LT(drop.getPos().y, 50);
		EXPECT_NEAR(drop.getSplashAlpha(), 1 - 4 * dt, 1e-9);
		// 0.02 .. 0.24 s of splash, fading; past 0.25 s it is done.
		for (int i = 2; i <= 12; ++i) {
			drop.update(dt);
			EXPECT_NEAR(drop.getSplashAlpha(), 1 - 4 * dt * i, 1e-9) << i;
			EXPECT_FALSE(drop.isDone()) << i;
		}
		drop.update(dt);
		EXPECT_TRUE(drop.isDone());
		EXPECT_EQ(drop.getSplashAlpha(), 0.0);
		EXPECT_NEAR((drop.getPos() - last).getR(), 0, 1e-9) << "a splash stays put";
	}
	OvGUI::Random::deleteInstance();
}

} // namespace
