// The game window's HUD pieces on their own, on the fake clock and through the recording
// renderer: the experience bar's timeline and chime, the health bar's throb colours, beep and
// screen flash, the reticle's icons, and the weapon toggle's reload sector and sound.
#include "hud_testutil.h"

#include "game/session/playerhealthbar.h"
#include "game/levels/targetreticle.h"
#include "game/session/weapontoggle.h"
#include "game/session/xpprogressdisplay.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/widgets/graphicprogressbar.h"
#include "toolkit/core/window.h"

#include <gtest/gtest.h>

namespace {

using hudtest::NearByte;
using OvGUI::Vector2d;

class HudPiecesTest : public hudtest::HudDrawTest {
protected:
	// 10 ms frames of the experience display until the clock reads `ms` since the start.
	void runTo(XPProgressDisplay& xp, int ms)
	{
		while (now < ms) {
			tick(10);
			now += 10;
			xp.update();
		}
	}
	ExperienceSystem* experience() { return ExperienceSystem::instance(); }

	int now = 0;
};

// Level 1 spans 0 to 23.85 points. A gain inside it fades the bar in over 0.25 s, shows it 4
// s and fades it out over 0.25 s; a gain while shown starts the 4 s again, and one during
// the fade-out fades it back in from where it was.
TEST_F(HudPiecesTest, AnExperienceGainShowsTheBarForFourSeconds)
{
	experience()->addExperience(5);
	XPProgressDisplay xp(nullptr);
	runTo(xp, 10);
	EXPECT_EQ(xp.getState(), XPProgressDisplay::kHidden) << "the first update shows nothing";
	EXPECT_NEAR(xp.getBar()->getDisplayRatioFull(), 5 / 23.85, 0.001) << "set at once";
	clear();
	xp.draw();
	EXPECT_TRUE(quads().empty());

	experience()->addExperience(5);
	struct Sample {
		int ms;
		int state;
		double fade;
	};
	Sample const samples[] = {
		{110, XPProgressDisplay::kFadingIn, 0.4},
		{400, XPProgressDisplay::kShown, 1.0},
		{4200, XPProgressDisplay::kShown, 1.0},
		{4400, XPProgressDisplay::kFadingOut, 0.44},
		{4600, XPProgressDisplay::kHidden, 0.0},
	};
	for (Sample const& s : samples) {
		SCOPED_TRACE(s.ms);
		runTo(xp, s.ms);
		EXPECT_EQ(xp.getState(), s.state);
		EXPECT_NEAR(xp.getFade(), s.fade, 0.09);
		if (s.ms == 4200) {
			EXPECT_NEAR(xp.getBar()->getDisplayRatioFull(), 10 / 23.85, 0.001);
		}
	}

	// A gain while shown starts the 4 s again.
	experience()->addExperience(1);
	runTo(xp, 4700);
	runTo(xp, 6000);
	experience()->addExperience(1);
	runTo(xp, 9900);
	EXPECT_EQ(xp.getState(), XPProgressDisplay::kShown);
	// One during the fade-out turns it back from where it was.
	runTo(xp, 10150);
	ASSERT_EQ(xp.getState(), XPProgressDisplay::kFadingOut);
	double const low = xp.getFade();
	experience()->addExperience(1);
	runTo(xp, 10160);
	EXPECT_EQ(xp.getState(), XPProgressDisplay::kFadingIn);
	EXPECT_NEAR(xp.getFade(), low + 0.04, 1e-6);
	EXPECT_EQ(xp.getChimeCount(), 0);

	// Shown, the bar and the two level numbers are drawn.
	runTo(xp, 10500);
	clear();
	xp.draw();
	EXPECT_GT(quads().size(), 2u);
}

// A gain that completes level 1 fills the bar, chimes once at 98 %, keeps it 2 s, fades it
// out, and fades in the next level's span from empty; gains meanwhile wait.
TEST_F(HudPiecesTest, ACompletedLevelChimesOnceAndStartsTheNextSpanEmpty)
{
	experience()->addExperience(20);
	XPProgressDisplay xp(nullptr);
	runTo(xp, 10);
	experience()->addExperience(10); // 30: into level 2
	runTo(xp, 1500);
	EXPECT_EQ(xp.getState(), XPProgressDisplay::kShown);
	EXPECT_EQ(xp.getShownLevel(), 1);
	EXPECT_GE(xp.getBar()->getDisplayRatioFull(), 0.98);
	ASSERT_EQ(xp.getChimeCount(), 1);
	experience()->addExperience(5); // 35: waits for the next span
	runTo(xp, 1600);
	EXPECT_DOUBLE_EQ(xp.getShownExperience(), 30);
	runTo(xp, 2400);
	EXPECT_EQ(xp.getState(), XPProgressDisplay::kFadingOut);
	runTo(xp, 2600);
	EXPECT_EQ(xp.getState(), XPProgressDisplay::kFadingIn);
	EXPECT_EQ(xp.getShownLevel(), 2);
	EXPECT_LT(xp.getBar()->getDisplayRatioFull(), 0.05);
	runTo(xp, 5000);
	EXPECT_EQ(xp.getState(), XPProgressDisplay::kShown);
	EXPECT_DOUBLE_EQ(xp.getShownExperience(), 35);
	EXPECT_NEAR(xp.getBar()->getDisplayRatioFull(), (35 - 23.85) / (59.54 - 23.85), 0.01);
	EXPECT_EQ(xp.getChimeCount(), 1);
}

// Below a fifth the bar goes from white to red in 0.25 s, beeps at the peak, holds 0.05 s,
// falls in 0.25 s and rests 0.25 s; the screen flash follows the throb.
TEST_F(HudPiecesTest, TheHealthThrobTurnsTheBarRedAndFlashesTheScreen)
{
	PlayerHealthBar bar;
	bar.setHealthRatio(0.1);
	struct Sample {
		int ms;
		double throb;
		int beeps;
	};
	Sample const samples[] = {
		{100, 0.4, 0}, {250, 1.0, 1}, {290, 1.0, 1}, {400, 0.6, 1}, {600, 0.0, 1}, {700, 0.0, 1},
		{900, 0.4, 1}, {1100, 1.0, 2},
	};
	int t = 0;
	for (Sample const& s : samples) {
		SCOPED_TRACE(s.ms);
		while (t < s.ms) {
			tick(10);
			t += 10;
			bar.gameUpdate();
		}
		EXPECT_NEAR(bar.getScreenThrobAmount(), s.throb, 0.041);
		EXPECT_EQ(bar.getBeepCount(), s.beeps);
		clear();
		bar.drawScreenFlash();
		auto q = quads();
		if (s.throb * 0.15 > 0.02) {
			ASSERT_EQ(q.size(), 1u);
			EXPECT_NEAR(q[0].width, 800, 1e-3);
			EXPECT_NEAR(q[0].height, 600, 1e-3);
			EXPECT_EQ(q[0].colour.Red(), 255);
			EXPECT_EQ(q[0].colour.Green(), 0);
			EXPECT_TRUE(NearByte(q[0].alpha, 0.15 * bar.getScreenThrobAmount()));
		} else if (s.throb == 0.0) {
			EXPECT_TRUE(q.empty());
		}
	}

	// The bar itself: white at rest, red at the peak.
	bar.setPixAlPos(0, 0);
	bar.setActualDisplayRatioFull(0.1);
	bar.update();
	clear();
	bar.draw();
	auto q = quads();
	ASSERT_FALSE(q.empty());
	double const throb = bar.getScreenThrobAmount();
	EXPECT_EQ(q[0].colour.Red(), 255);
	EXPECT_TRUE(NearByte(q[0].colour.Green(), 1 - throb));

	// Switched off, the flash draws nothing though the bar still throbs.
	bar.setHealthScreenFlashOn(false);
	clear();
	bar.drawScreenFlash();
	EXPECT_TRUE(quads().empty());
}

TEST_F(HudPiecesTest, TheReticleDrawsItsIconsRoundTheCentreEachTurnedByItsAngle)
{
	OvGUI::Window level; // sprite (0, 0) on screen (0, 0)
	level.setSpriteLeft(0);
	level.setSpriteTop(0);
	TargetReticle reticle;
	reticle.setPos(Vector2d(300, 200));
	reticle.setDimensions(40, 20, 0);
	reticle.setNumIcons(4);
	reticle.setColour(1, 1, 0.5f, 0.85f);
	reticle.draw(&level);
	auto q = quads();
	ASSERT_EQ(q.size(), 4u);
	Vector2d const centres[4] = {{320, 200}, {300, 190}, {280, 200}, {300, 210}};
	for (int i = 0; i < 4; ++i) {
		SCOPED_TRACE(i);
		// Sprites snap to whole pixels.
		EXPECT_NEAR(q[i].cx, centres[i].x, 1.01);
		EXPECT_NEAR(q[i].cy, centres[i].y, 1.01);
		EXPECT_NEAR(q[i].width, 12, 1e-3);
		EXPECT_TRUE(NearByte(q[i].alpha, 0.85));
		EXPECT_TRUE(NearByte(q[i].colour.Blue(), 0.5));
	}
	// The icons turn with their place on the ring: a quarter turn apart.
	double const turn = std::remainder(q[1].xAngle - q[0].xAngle, 360.0);
	EXPECT_NEAR(std::abs(turn), 90, 1e-3);
	// A quarter-turned ellipse stands upright.
	reticle.setDimensions(40, 20, 90);
	clear();
	reticle.draw(&level);
	q = quads();
	ASSERT_EQ(q.size(), 4u);
	EXPECT_NEAR(q[0].cx, 300, 1.01);
	EXPECT_NEAR(q[0].cy, 180, 1.01);
	EXPECT_NEAR(q[1].cx, 290, 1.01);
	EXPECT_NEAR(q[1].cy, 200, 1.01);
}

// The sector over the ranged button while reloading: at a quarter to go one piece cut at
// the pivot's x; at three quarters the whole first half, then a piece cut on the other side.
TEST_F(HudPiecesTest, TheReloadSectorIsCutByTheRenderersClip)
{
	OvGUI::Window root;
	root.setPixSize(800, 600);
	root.setParentPixSize(800, 600);
	WeaponToggle toggle(nullptr);
	toggle.setPixAlPos(100, 300);
	root.addWindow(&toggle);
	root.update();
	// The overlay cell is 40 x 20: the pivot (x0 + 20, y0 + 20) with x0 = 147, y0 = 301.
	struct Case {
		double ratio;
		std::vector<TURect> clips;
		int pieces;
		std::vector<double> angles;
	};
	Case const cases[] = {
		{0.75, {TURect(0, 0, 167, 600)}, 2, {0, 0}},
		{0.25, {TURect(167, 0, 800, 600)}, 4, {90, 90, 180, 180}},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.ratio);
		toggle.setWeaponRatioFull(c.ratio);
		clear();
		toggle.draw();
		std::vector<TURect> clips;
		std::vector<spritetest::Quad> sector;
		std::vector<size_t> clipAt;
		for (auto const& r : recording->rec->GetRecords()) {
			if (r.mKind == TRecordingRenderer::kClipRect) {
				clips.push_back(r.mURect);
				clipAt.push_back(sector.size());
			}
			if (r.mKind == TRecordingRenderer::kDrawVertices && r.mVertices.size() == 4) {
				spritetest::Quad q = spritetest::ReadQuad(r);
				if (q.colour.Green() == 0 && NearByte(q.alpha, 0.23))
					sector.push_back(q);
			}
		}
		ASSERT_EQ(clips.size(), 2u) << "the cut, then the screen again";
		EXPECT_EQ(clips[0], c.clips[0]);
		EXPECT_EQ(clips[1], TURect(0, 0, 800, 600));
		ASSERT_EQ(int(sector.size()), c.pieces);
		// The uncut half comes before the cut.
		EXPECT_EQ(clipAt[0], size_t(c.pieces - 2));
		// Each piece twice, one pixel apart.
		EXPECT_NEAR(sector[1].cy - sector[0].cy, 1, 1e-3);
		EXPECT_NEAR(sector[0].width, 40, 1e-3);
		// The half-disc's flat edge along the turned x axis: at a quarter to go it points up
		// and only its left half shows, a quarter of the disc; at three quarters the left
		// half, then the lower right quarter.
		for (size_t i = 0; i < sector.size(); ++i)
			EXPECT_NEAR(sector[i].xAngle, c.angles[i], 1e-3) << i;
	}
	root.removeWindow(&toggle);
}

TEST_F(HudPiecesTest, TheFinishedReloadSoundsOnceAndTheRangedButtonReturns)
{
	WeaponToggle toggle(nullptr);
	struct Step {
		double ratio;
		int sounds;
		bool loading;
	};
	Step const steps[] = {
		{1.0, 0, false}, {0.2, 0, true}, {0.99, 0, true}, {1.0, 1, false}, {1.0, 1, false},
		{0.5, 1, true}, {1.0, 2, false},
	};
	for (Step const& s : steps) {
		SCOPED_TRACE(s.ratio);
		toggle.setWeaponRatioFull(s.ratio);
		EXPECT_EQ(toggle.getReloadSoundCount(), s.sounds);
		EXPECT_EQ(toggle.isLoadingShown(), s.loading);
		EXPECT_EQ(toggle.getWeaponRangedButton()->isVisible(), !s.loading);
	}
}

} // namespace
