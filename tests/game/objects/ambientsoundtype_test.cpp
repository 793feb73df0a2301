// The kinds of ambient sound on the fake clock with a fixed frame: the volume a marker's
// distance gives and the ease towards it, the loop channel that follows the volume (read
// from the channel and from the group volume of a sound manager over a loopback device), the
// random one-shots and their clock, the fireplace's loop and crackles together, and the kinds
// the session's manager builds.
#include "qmlib/sound/sound_testutil.h"
#include "game/singletons_testutil.h"

#include "base/timesource.h"
#include "game/objects/ambientsoundelement.h"
#include "game/objects/ambientsoundmanager.h"
#include "game/objects/ambientsoundtype.h"
#include "game/objects/soundeffectloop.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "game/levels/options.h"
#include "toolkit/core/eggtimers.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/timer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using OvGUI::Vector2d;

char const kAmbientEffects[] = R"(<soundeffects>
  <loopsound name="ocean" filename="hum" num="2" volume="0.5"/>
  <loopsound name="river" filename="hum" num="1" volume="0.5"/>
  <loopsound name="fireplace" filename="hum" num="1" volume="0.5"/>
  <sound name="fireplacecrack"><sample filename="tick"/><sample filename="tick"/></sound>
  <sound name="bird1"><sample filename="tick"/></sound>
  <sound name="bird2"><sample filename="tick"/></sound>
  <sound name="bird3"><sample filename="tick"/></sound>
  <sound name="bird4"><sample filename="tick"/></sound>
  <sound name="bird5"><sample filename="tick"/></sound>
  <sound name="bird6"><sample filename="tick"/></sound>
</soundeffects>)";

struct Heard {
	std::string effect;
	float volume;
	double at; // seconds since the test's clock started
};

class AmbientSoundTypeTest : public soundtest::TSoundTest {
protected:
	void SetUp() override
	{
		soundtest::TSoundTest::SetUp();
		MakePlatform();
		PutOgg("sounds/hum.ogg", mksound::Tone(220, 1.0, 22050, 1, 0.3));
		PutOgg("sounds/tick.ogg", mksound::Tone(2000, 0.05, 22050, 1, 0.3));
		Put("assets/sounds/soundeffects.xml", kAmbientEffects);
		TFile::ScanForResources();
		clock.SetMicroseconds(1000000);
		OvGUI::Timer::instance();
		OvGUI::Random::instance()->seed(20261215);
		// Group volumes are then the channel's volume times its base volume.
		Options::instance()->setSoundEffectVolume(1.0);
		SoundEffectSystem::instance()->setSoundEffectVolumeFromOptions();
		SoundEffectSystem::setPlayListener([this](str const& effect, int, float v, float) {
			heard.push_back(Heard{effect.c_str(), v, seconds});
		});
	}
	void TearDown() override
	{
		markers.clear();
		SoundEffectSystem::setPlayListener({});
		SoundEffectSystem::deleteInstance();
		TSoundHelper::deleteInstance();
		Options::deleteInstance();
		OvGUI::EggTimers::deleteInstance();
		OvGUI::Timer::deleteInstance();
		OvGUI::SaveReplay::deleteInstance();
		OvGUI::Random::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		gametest::LeaveNothingBehind();
		soundtest::TSoundTest::TearDown();
	}

	// A marker of the kind's type at a distance straight right of the camera at (0, 0).
	AmbientSoundElement* marker(double distance)
	{
		markers.push_back(std::make_unique<AmbientSoundElement>());
		markers.back()->setPos(Vector2d(distance, 0));
		return markers.back().get();
	}

	// One frame of 20 ms for the kind, as the manager runs it: the camera at (0, 0) hears the
	// given markers, then the kind updates.
	void frame(AmbientSoundType& type, std::vector<AmbientSoundElement*> const& near)
	{
		clock.AdvanceMs(20);
		OvGUI::Timer::instance()->update();
		OvGUI::EggTimers::instance()->update(OvGUI::Timer::instance()->getDeltaT());
		seconds += 0.02;
		type.resetCloseElements();
		type.setCameraPos(Vector2d(0, 0));
		for (AmbientSoundElement* m : near)
			type.addCloseElement(m);
		type.update();
	}

	float groupVolume(SoundEffectLoop* loop, int slot)
	{
		return mManager->GetVolume(loop->getSample(slot)->getGroup());
	}
	// No channel of the loop plays.
	static bool silent(SoundEffectLoop* loop)
	{
		for (int i = 0; i < loop->getSampleCount(); ++i)
			if (loop->isSamplePlaying(i))
				return false;
		return true;
	}

	TManualTimeSource clock;
	TScopedTimeSource scoped{clock};
	double seconds = 0;
	std::vector<Heard> heard;
	std::vector<std::unique_ptr<AmbientSoundElement>> markers;
};

// The ocean's levels (near 250, volume 0.7, far 1000) after the kind has settled: the nearest
// marker's distance gives the volume, which its loop channel plays at.
TEST_F(AmbientSoundTypeTest, ALoopKindSettlesAtTheVolumeOfItsNearestMarker)
{
	struct Case {
		char const* what;
		std::vector<double> distances;
		double volume;
	};
	Case const cases[] = {
		{"inside the near distance", {100}, 0.7},
		{"at the near distance", {250}, 0.7},
		{"half way to the far distance", {625}, 0.35},
		{"at the far distance", {1000}, 0.0},
		{"no marker", {}, 0.0},
		{"only the nearer of two counts", {800, 300}, 0.7 - (50.0 / 750.0) * 0.7},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		AmbientSoundTypeLoop ocean;
		ocean.setLoop("ocean");
		ocean.setVolumeLevels(250, 0.7, 1000);
		std::vector<AmbientSoundElement*> near;
		for (double d : c.distances)
			near.push_back(marker(d));
		for (int i = 0; i < 60; ++i)
			frame(ocean, near);
		EXPECT_NEAR(ocean.getDistVolume(), c.volume, 1e-9);
		SoundEffectLoop* loop = ocean.getLoop();
		ASSERT_NE(loop, nullptr);
		if (c.volume > AmbientSoundType::kMinVolume) {
			ASSERT_GE(ocean.getSlot(), 0);
			EXPECT_TRUE(loop->isSamplePlaying(ocean.getSlot()));
			EXPECT_NEAR(loop->getSample(ocean.getSlot())->getVolume(), c.volume, 1e-6);
			EXPECT_NEAR(groupVolume(loop, ocean.getSlot()), c.volume * 0.5, 1e-6);
		} else {
			EXPECT_EQ(ocean.getSlot(), -1);
			EXPECT_TRUE(silent(loop));
		}
	}
}

// A camera that jumps from 2000 to 100 away: the loop rises by 0.02 a frame (1.0 a second) to
// 0.7, claiming its channel once above 0.02; switched off it falls the same way and gives the
// channel up at 0.02.
TEST_F(AmbientSoundTypeTest, ALoopFadesInAndOutAtOneASecond)
{
	AmbientSoundTypeLoop ocean;
	ocean.setLoop("ocean");
	ocean.setVolumeLevels(250, 0.7, 1000);
	SoundEffectLoop* loop = ocean.getLoop();
	ASSERT_NE(loop, nullptr);
	frame(ocean, {marker(2000)});
	EXPECT_EQ(ocean.getDistVolume(), 0.0);
	EXPECT_EQ(ocean.getSlot(), -1);

	AmbientSoundElement* close = marker(100);
	for (int i = 1; i <= 40; ++i) {
		SCOPED_TRACE(i);
		frame(ocean, {close});
		double const expected = std::min(0.02 * i, 0.7);
		EXPECT_NEAR(ocean.getDistVolume(), expected, 1e-9);
		if (i == 1) {
			EXPECT_EQ(ocean.getSlot(), -1) << "0.02 is too quiet to hold a channel";
			continue;
		}
		ASSERT_GE(ocean.getSlot(), 0);
		EXPECT_NEAR(loop->getSample(ocean.getSlot())->getVolume(), expected, 1e-6);
		EXPECT_NEAR(groupVolume(loop, ocean.getSlot()), expected * 0.5, 1e-6);
	}
	int const slot = ocean.getSlot();

	// Switched off: down by 0.02 a frame, the same channel until it is given up.
	ocean.setEnabled(false);
	for (int i = 1; i <= 35; ++i) {
		SCOPED_TRACE(i);
		frame(ocean, {close});
		double const expected = 0.7 - 0.02 * i;
		EXPECT_NEAR(ocean.getDistVolume(), std::max(expected, 0.0), 1e-9);
		if (expected > 0.02 + 1e-9) {
			EXPECT_EQ(ocean.getSlot(), slot);
			EXPECT_NEAR(groupVolume(loop, slot), expected * 0.5, 1e-6);
		} else if (expected < 0.02 - 1e-9) {
			EXPECT_EQ(ocean.getSlot(), -1);
			EXPECT_TRUE(silent(loop));
		}
	}

	// A channel lost to the pause is claimed again at the next frame.
	ocean.setEnabled(true);
	for (int i = 0; i < 40; ++i)
		frame(ocean, {close});
	ASSERT_GE(ocean.getSlot(), 0);
	SoundEffectSystem::instance()->stopLoopSounds();
	frame(ocean, {close});
	ASSERT_GE(ocean.getSlot(), 0);
	EXPECT_TRUE(loop->isSamplePlaying(ocean.getSlot()));
}

// The forest (birds every 2..8 s at 0.25..0.35 of its volume, near 600, volume 1.0, far
// 1000): too far away it never sings, but its clock keeps running and restarting; near, each
// bird comes after its interval at its share of the volume.
TEST_F(AmbientSoundTypeTest, OneShotsKeepTheirClockButSoundOnlyWhenHeard)
{
	AmbientSoundManager manager(nullptr);
	auto* forest = dynamic_cast<AmbientSoundTypeMultiple*>(manager.getType(3));
	ASSERT_NE(forest, nullptr);

	AmbientSoundElement* far = marker(1000);
	double lastNext = forest->getNextTime();
	int restarts = 0;
	for (int i = 0; i < 1500; ++i) { // 30 s
		frame(*forest, {far});
		if (forest->getNextTime() != lastNext) {
			++restarts;
			lastNext = forest->getNextTime();
			EXPECT_EQ(forest->getTimeSinceLast(), 0.0);
			EXPECT_GE(lastNext, 2.0);
			EXPECT_LE(lastNext, 8.0);
		}
	}
	EXPECT_TRUE(heard.empty()) << "a forest at volume 0 never sings";
	EXPECT_GE(restarts, 3);

	// At 800 the forest's volume is 0.5 (after a second of easing).
	AmbientSoundElement* near = marker(800);
	for (int i = 0; i < 50; ++i)
		frame(*forest, {near});
	heard.clear();
	double const start = seconds;
	for (int i = 0; i < 3000; ++i) // 60 s
		frame(*forest, {near});
	ASSERT_GE(heard.size(), 6u);
	double previous = start;
	for (Heard const& h : heard) {
		SCOPED_TRACE(h.effect + " at " + std::to_string(h.at));
		EXPECT_EQ(h.effect.rfind("bird", 0), 0u);
		EXPECT_GE(h.volume, 0.5f * 0.25f - 1e-6f);
		EXPECT_LE(h.volume, 0.5f * 0.35f + 1e-6f);
		EXPECT_LE(h.at - previous, 8.0 + 0.021);
		if (previous != start)
			EXPECT_GT(h.at - previous, 2.0);
		previous = h.at;
	}
}

// The kinds of the session, in type order, with their levels and sounds; the birds' weights
// become cumulative chances (1, 2 and 3 ninths, then 5, 7 and 9).
TEST_F(AmbientSoundTypeTest, TheManagerBuildsTheFourKinds)
{
	AmbientSoundManager manager(nullptr);
	auto* fireplace = dynamic_cast<AmbientSoundTypeLoopMultiple*>(manager.getType(0));
	auto* ocean = dynamic_cast<AmbientSoundTypeLoop*>(manager.getType(1));
	auto* river = dynamic_cast<AmbientSoundTypeLoop*>(manager.getType(2));
	auto* forest = dynamic_cast<AmbientSoundTypeMultiple*>(manager.getType(3));
	ASSERT_TRUE(fireplace && ocean && river && forest);
	EXPECT_EQ(manager.getType(4), nullptr);
	EXPECT_EQ(manager.getType(-1), nullptr);
	SoundEffectSystem* sounds = SoundEffectSystem::instance();
	EXPECT_EQ(fireplace->getLoopPart()->getLoop(), sounds->getSoundEffectLoop("fireplace"));
	EXPECT_EQ(ocean->getLoop(), sounds->getSoundEffectLoop("ocean"));
	EXPECT_EQ(river->getLoop(), sounds->getSoundEffectLoop("river"));
	ASSERT_EQ(fireplace->getMultiplePart()->getSounds().size(), 1u);
	EXPECT_EQ(fireplace->getMultiplePart()->getSounds()[0].effect,
		sounds->getSoundEffect("fireplacecrack"));
	EXPECT_EQ(fireplace->getMultiplePart()->getSounds()[0].prob, 1.0);

	std::vector<SoundAndVolumePair> const& birds = forest->getSounds();
	ASSERT_EQ(birds.size(), 6u);
	double const cumulative[] = {1, 2, 3, 5, 7, 9};
	for (size_t i = 0; i < birds.size(); ++i) {
		SCOPED_TRACE(i);
		EXPECT_EQ(birds[i].name, str(("bird" + std::to_string(i + 1)).c_str()));
		EXPECT_EQ(birds[i].effect, sounds->getSoundEffect(birds[i].name));
		EXPECT_NEAR(birds[i].prob, cumulative[i] / 9.0, 1e-12);
		EXPECT_EQ(birds[i].volumeMin, 0.25);
		EXPECT_EQ(birds[i].volumeMax, 0.35);
	}

	// The levels, measured through the settled volume at a few distances.
	struct Level {
		AmbientSoundType* type;
		double distance;
		double volume;
	};
	Level const levels[] = {{fireplace->getLoopPart(), 40, 0.3}, {fireplace->getLoopPart(), 275, 0.15},
		{ocean, 625, 0.35}, {river, 250, 0.3}, {forest, 600, 1.0}, {forest, 900, 0.25}};
	for (Level const& l : levels) {
		SCOPED_TRACE(l.distance);
		AmbientSoundElement* m = marker(l.distance);
		for (int i = 0; i < 60; ++i)
			frame(*l.type, {m});
		EXPECT_NEAR(l.type->getDistVolume(), l.volume, 1e-9);
	}
}

// A fireplace 40 away plays its loop at 0.3 and a crackle every 0.5..4 s at 0.3 x 0.4..1.0;
// switched off, loop and crackles fall silent together.
TEST_F(AmbientSoundTypeTest, AFireplaceCracklesOverItsLoop)
{
	AmbientSoundManager manager(nullptr);
	auto* fireplace = dynamic_cast<AmbientSoundTypeLoopMultiple*>(manager.getType(0));
	ASSERT_NE(fireplace, nullptr);
	AmbientSoundElement* hearth = marker(40);
	for (int i = 0; i < 50; ++i)
		frame(*fireplace, {hearth});
	AmbientSoundTypeLoop* loop = fireplace->getLoopPart();
	EXPECT_NEAR(loop->getDistVolume(), 0.3, 1e-9);
	EXPECT_NEAR(fireplace->getMultiplePart()->getDistVolume(), 0.3, 1e-9);
	ASSERT_GE(loop->getSlot(), 0);
	EXPECT_NEAR(groupVolume(loop->getLoop(), loop->getSlot()), 0.15, 1e-6);

	heard.clear();
	double const start = seconds;
	for (int i = 0; i < 1500; ++i) // 30 s
		frame(*fireplace, {hearth});
	ASSERT_GE(heard.size(), 7u);
	double previous = start;
	for (Heard const& h : heard) {
		SCOPED_TRACE(std::to_string(h.at));
		EXPECT_EQ(h.effect, "fireplacecrack");
		EXPECT_GE(h.volume, 0.3f * 0.4f - 1e-6f);
		EXPECT_LE(h.volume, 0.3f * 1.0f + 1e-6f);
		EXPECT_LE(h.at - previous, 4.0 + 0.021);
		if (previous != start)
			EXPECT_GT(h.at - previous, 0.5);
		previous = h.at;
	}

	fireplace->setEnabled(false);
	for (int i = 0; i < 15; ++i)
		frame(*fireplace, {hearth});
	EXPECT_EQ(loop->getSlot(), -1);
	EXPECT_TRUE(silent(loop->getLoop()));
	heard.clear();
	for (int i = 0; i < 500; ++i)
		frame(*fireplace, {hearth});
	EXPECT_TRUE(heard.empty());
}

} // namespace
