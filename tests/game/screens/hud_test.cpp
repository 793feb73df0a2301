// The HUD pieces: the target reticle's turning, the health bar's easing and throb, the
// weapon toggle's availability and reload state, the ointment button and the mouse-over
// tag's placement on the screen.
#include "qmlib/files/file_testutil.h"

#include "base/timesource.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/screens/gamemapwindow.h"
#include "game/screens/vectormap.h"
#include "game/screens/gameretrywindow.h"
#include "game/screens/levelupwindow.h"
#include "game/story/mouseovertag.h"
#include "game/session/ointmentbutton.h"
#include "game/levels/options.h"
#include "game/session/playerhealthbar.h"
#include "game/levels/targetreticle.h"
#include "game/session/weapontoggle.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/pictures/imagemaps.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/xmldocument.h"

#include <gtest/gtest.h>

namespace {

using OvGUI::Timer;
using OvGUI::Vector2d;

class HudTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		time.SetMicroseconds(1000000);
		Timer::instance();
	}
	void TearDown() override
	{
		Timer::deleteInstance();
		// The beep and the reload sound make the effect system, here without the game's
		// sounds: a later test would find it and hear nothing.
		SoundEffectSystem::deleteInstance();
		PriorityMusicPlayer::deleteInstance();
		Options::deleteInstance();
		OvGUI::ImageMaps::deleteInstance();
		OvGUI::StringTable::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		filetest::TFileLayerTest::TearDown();
	}
	// Makes the next frame time of the toolkit timer `seconds`.
	void advance(double seconds)
	{
		Timer::instance()->setSpeed(seconds / Timer::kMaxFrameTime);
		time.AdvanceMs(40);
		Timer::instance()->update();
	}

	TManualTimeSource time;
	TScopedTimeSource scoped{time};
};

TEST_F(HudTest, TheReticleTurnsAndWrapsByOneIconSpacing)
{
	struct Case {
		int icons;
		double speed;
		double step;
		int frames;
		double angle;
	};
	Case const cases[] = {
		{5, 180, 0.1, 3, -54},  // not yet a spacing
		{5, 180, 0.1, 5, -18},  // -72 passed at the 4th frame (about -72), then -90 + 72
		{4, 90, 0.25, 3, -67.5},
		{4, 90, 0.25, 5, -22.5}, // -90 reached at the 4th frame wraps to 0
		{5, -180, 0.1, 5, 90},  // turning the other way never wraps
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.icons << " icons, " << c.frames << " frames");
		TargetReticle reticle;
		reticle.setNumIcons(c.icons);
		reticle.setRotationalVel(c.speed);
		for (int i = 0; i < c.frames; ++i) {
			advance(c.step);
			reticle.update();
			EXPECT_GT(reticle.getAngle(), -360.0 / c.icons);
		}
		EXPECT_NEAR(reticle.getAngle(), c.angle, 1e-6);
	}
}

TEST_F(HudTest, TheReticleSpreadsItsIconsOnTheEllipse)
{
	TargetReticle reticle;
	EXPECT_EQ(reticle.getRadius(), 30.0);
	EXPECT_EQ(reticle.getVerticalFactor(), 0.6);
	reticle.setDimensions(40, 20, 0);
	reticle.setNumIcons(4);
	Vector2d const expected[4] = {{20, 0}, {0, -10}, {-20, 0}, {0, 10}};
	for (int i = 0; i < 4; ++i) {
		Vector2d offset = reticle.getIconOffset(i);
		EXPECT_NEAR(offset.x, expected[i].x, 1e-9) << i;
		EXPECT_NEAR(offset.y, expected[i].y, 1e-9) << i;
	}
	reticle.setDimensions(40, 20, 90);
	EXPECT_NEAR(reticle.getIconOffset(0).x, 0, 1e-9);
	EXPECT_NEAR(reticle.getIconOffset(0).y, -20, 1e-9);
}

TEST_F(HudTest, TheHealthBarEasesTowardTheHealthWithoutOvershooting)
{
	PlayerHealthBar bar;
	bar.setActualDisplayRatioFull(1.0);
	EXPECT_EQ(bar.getDisplayRatioFull(), 1.0);
	bar.setHealthRatio(0.5);
	advance(0.1);
	bar.updateSelf();
	// 4 x the gap plus 0.1 per second: 2.1 per second for a gap of 0.5.
	EXPECT_NEAR(bar.getDisplayRatioFull(), 0.79, 1e-9);
	for (int i = 0; i < 100; ++i) {
		advance(0.04);
		bar.updateSelf();
		ASSERT_GE(bar.getDisplayRatioFull(), 0.5);
	}
	EXPECT_EQ(bar.getDisplayRatioFull(), 0.5);
	bar.setHealthRatio(1.7);
	EXPECT_EQ(bar.getActualRatioFull(), 1.0);
	bar.setActualDisplayRatioFull(0.25);
	EXPECT_EQ(bar.getDisplayRatioFull(), 0.25);
}

TEST_F(HudTest, BelowAFifthTheBarThrobsAndBeepsEveryEightTenths)
{
	struct Case {
		double health;
		double seconds;
		int beeps;
	};
	Case const cases[] = {
		{0.2, 2.0, 0}, {0.19, 0.2, 0}, {0.19, 0.3, 1}, {0.19, 1.0, 1}, {0.19, 1.15, 2},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.health << " for " << c.seconds << " s");
		PlayerHealthBar bar;
		bar.setHealthRatio(c.health);
		for (int i = 0; i < int(c.seconds * 100 + 0.5); ++i) {
			advance(0.01);
			bar.gameUpdate();
		}
		EXPECT_EQ(bar.getBeepCount(), c.beeps);
	}

	// At the peak the screen flash is full; back at 0.2 it fades out within 0.3 s.
	PlayerHealthBar bar;
	bar.setHealthRatio(0.1);
	for (int i = 0; i < 26; ++i) {
		advance(0.01);
		bar.gameUpdate();
	}
	EXPECT_EQ(bar.getScreenThrobAmount(), 1.0);
	bar.setHealthRatio(0.2);
	for (int i = 0; i < 31; ++i) {
		advance(0.01);
		bar.gameUpdate();
	}
	EXPECT_EQ(bar.getScreenThrobAmount(), 0.0);
}

TEST_F(HudTest, WeaponAvailabilityFollowsTheReloadAndTheRangedLock)
{
	struct Case {
		double ratio;
		bool locked;
		double stored;
		bool melee;
		bool ranged;
		bool loading;
		bool meleeSelected;
	};
	Case const cases[] = {
		{1.0, false, 1.0, true, true, false, false},
		{1.5, false, 1.0, true, true, false, false},
		{0.4, false, 0.4, true, false, true, true},
		{-0.2, false, 0.0, true, false, true, true},
		{0.4, true, 0.4, false, true, false, false},
		{1.0, true, 1.0, false, true, false, false},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.ratio << (c.locked ? " locked" : ""));
		WeaponToggle toggle(nullptr);
		toggle.setPlayerLockedRangedStill(c.locked);
		toggle.setSelectedButton(toggle.getWeaponRangedButton());
		toggle.setWeaponRatioFull(c.ratio);
		EXPECT_EQ(toggle.getWeaponRatioFull(), c.stored);
		EXPECT_EQ(toggle.isMeleeAvailable(), c.melee);
		EXPECT_EQ(toggle.isRangedAvailable(), c.ranged);
		EXPECT_EQ(toggle.isLoadingShown(), c.loading);
		EXPECT_EQ(toggle.getSelectedButton() == toggle.getWeaponMeleeButton(), c.meleeSelected);
	}
}

TEST_F(HudTest, APickThatIsNotAvailableSnapsBack)
{
	WeaponToggle toggle(nullptr);
	toggle.setWeaponRatioFull(0.5);
	// The ranged button while reloading with the sword at hand.
	toggle.buttonReleased(toggle.getWeaponRangedButton());
	EXPECT_EQ(toggle.getSelectedButton(), toggle.getWeaponMeleeButton());

	// The sword while the player may only shoot from where it stands.
	WeaponToggle locked(nullptr);
	locked.setPlayerLockedRangedStill(true);
	locked.setSelectedButton(locked.getWeaponRangedButton());
	locked.setWeaponRatioFull(0.5);
	locked.buttonReleased(locked.getWeaponMeleeButton());
	EXPECT_EQ(locked.getSelectedButton(), locked.getWeaponRangedButton());
	locked.buttonReleased(locked.getWeaponRangedButton());
	EXPECT_EQ(locked.getSelectedButton(), locked.getWeaponRangedButton());
}

TEST_F(HudTest, TheReloadSoundsOnceWhenTheWeaponIsLoadedAgain)
{
	WeaponToggle toggle(nullptr);
	toggle.setWeaponRatioFull(1.0);
	EXPECT_EQ(toggle.getReloadSoundCount(), 0);
	toggle.setWeaponRatioFull(0.3);
	toggle.setWeaponRatioFull(0.99);
	EXPECT_EQ(toggle.getReloadSoundCount(), 0);
	toggle.setWeaponRatioFull(1.0);
	toggle.setWeaponRatioFull(1.0);
	EXPECT_EQ(toggle.getReloadSoundCount(), 1);
	EXPECT_FALSE(toggle.isLoadingShown());
	EXPECT_TRUE(toggle.getWeaponRangedButton()->isVisible());
}

TEST_F(HudTest, TheOintmentButtonIsDisabledWithoutOintments)
{
	OintmentButton button;
	button.setNumOintments(0);
	EXPECT_FALSE(button.isEnabled());
	button.setNumOintments(3);
	EXPECT_TRUE(button.isEnabled());
	EXPECT_EQ(button.getState(), OvGUI::Button::kStateUp);
	EXPECT_EQ(button.getNumOintments(), 3);
}

TEST_F(HudTest, ATagStaysInsideTheScreen)
{
	MouseOverTag tag(nullptr);
	EXPECT_FALSE(tag.isVisible());
	EXPECT_EQ(tag.getWidth(), 57);
	EXPECT_EQ(tag.getHeight(), 22);
	struct Case {
		double x, y;
		int outerLeft, outerRight, outerTop, outerBottom;
	};
	// Border cells of 8 x 8: a frame of 61 x 27 round the 50 x 20 text, whose bottom lies
	// 4 above the anchor.
	Case const cases[] = {
		{400, 300, 371, 432, 273, 300},
		{5, 300, 0, 61, 273, 300},
		{795, 300, 739, 800, 273, 300},
		{400, 2, 371, 432, 0, 27},
		{400, 610, 371, 432, 573, 600},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
		tag.setDesiredScreenPos(Vector2d(c.x, c.y));
		MouseOverTag::Pairs p;
		ASSERT_TRUE(tag.placeFrame(8, 8, 8, 8, p));
		EXPECT_EQ(p.outerLeft, c.outerLeft);
		EXPECT_EQ(p.outerRight, c.outerRight);
		EXPECT_EQ(p.outerTop, c.outerTop);
		EXPECT_EQ(p.outerBottom, c.outerBottom);
	}
	tag.setDesiredWorldPos(Vector2d(0, 0));
	EXPECT_FALSE(tag.usesScreenPos());
}

// The screens the game window opens keep what it hands them.
TEST_F(HudTest, TheMapReadsEveryXmlFileOfTheVectorMapsFolder)
{
	std::string const map = "<vectormap levelarearight=\"800\"><curve/></vectormap>";
	TFile::AddMemoryFile("vectormaps/town.xml", map.data(), uint32_t(map.size()));
	TFile::AddMemoryFile("vectormaps/port.xml", map.data(), uint32_t(map.size()));
	TFile::AddMemoryFile("vectormaps/notes.txt", map.data(), uint32_t(map.size()));
	GameMapWindow window;
	EXPECT_STREQ(window.getName().c_str(), "gamemap");
	window.readVectorMaps();
	window.readVectorMaps(); // again: the earlier maps are dropped
	ASSERT_EQ(window.getVectorMaps().size(), 2u);
	EXPECT_EQ(window.getVectorMaps()[1]->getLevelAreaRight(), 800);
	EXPECT_EQ(window.getVectorMaps()[1]->getCurves().size(), 1u);
	for (char const* name : {"vectormaps/town.xml", "vectormaps/port.xml", "vectormaps/notes.txt"})
		TFile::AddMemoryFile(name, nullptr, 0);
}

TEST_F(HudTest, TheLevelUpAndRetryWindowsKeepWhatTheyAreGiven)
{
	LevelUpWindow levelUp;
	levelUp.init(3, 4, 10, 12, 20, 21, 5, 5, 30, 33);
	EXPECT_EQ(levelUp.getOldLevel(), 3);
	EXPECT_EQ(levelUp.getNewLevel(), 4);
	int const olds[4] = {10, 20, 5, 30};
	int const news[4] = {12, 21, 5, 33};
	for (int i = 0; i < 4; ++i) {
		EXPECT_EQ(levelUp.getOldStat(i), olds[i]) << i;
		EXPECT_EQ(levelUp.getNewStat(i), news[i]) << i;
	}
	GameRetryWindow retry;
	retry.setExplanation("The guards caught you.");
	EXPECT_STREQ(retry.getExplanation().c_str(), "The guards caught you.");
}

// Each screen asks for its song while it is shown, once however often it is shown, and
// withdraws it when hidden; a clearing of the session's music keeps it.
TEST_F(HudTest, TheLevelUpAndRetryWindowsAskForTheirSongWhileShown)
{
	struct Case {
		OvGUI::Window* window;
		char const* song;
		int priority;
	};
	LevelUpWindow levelUp;
	GameRetryWindow retry;
	PriorityMusicPlayer* music = PriorityMusicPlayer::instance();
	for (Case c : {Case{&levelUp, "victory", 30}, Case{&retry, "sad", 10000}}) {
		SCOPED_TRACE(c.song);
		c.window->setVisible(false);
		ASSERT_TRUE(music->getRequests().empty());
		c.window->setVisible(true);
		c.window->setVisible(true);
		music->clearMusic();
		ASSERT_EQ(music->getRequests().size(), 1u);
		auto const& request = music->getRequests().front();
		EXPECT_STREQ(music->idToString(request.getSongID()).c_str(), c.song);
		EXPECT_EQ(request.getPriority(), c.priority);
		EXPECT_EQ(music->getHighestPriorityMusic(), &request);
		c.window->setVisible(false);
		EXPECT_TRUE(music->getRequests().empty());
	}
}

} // namespace
