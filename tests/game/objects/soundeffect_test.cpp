// The effect sounds: the definitions file read into effects and loops, which sample a
// one-shot play takes (a table of the busy and quiet cases), a sample freed when its length
// has run, the loop channels, and the script function playSound.
#include "qmlib/sound/sound_testutil.h"

#include "game/objects/soundeffect.h"
#include "game/objects/soundeffectloop.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "support/logexpect.h"
#include "toolkit/eggtimers.h"
#include "toolkit/pathnames.h"
#include "toolkit/random.h"

#include "script/script.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace {

char const kEffects[] = R"(<anyroot>
  <sound name="step">
    <sample filename="beep" volume="0.5"/>
    <sample filename="beep"/>
    <sample volume="0.3"/>
    <sample filename="beep" volume="0.8"/>
    <other filename="beep"/>
  </sound>
  <sound filename="beep"/>
  <sound name="empty"/>
  <sound name="twice"><sample filename="beep"/></sound>
  <sound name="twice"><sample filename="beep"/><sample filename="beep"/></sound>
  <loopsound name="rain" filename="beep" num="2" volume="0.5"/>
  <loopsound name="wind" filename="beep"/>
  <loopsound name="nofile"/>
  <loopsound name="step" filename="beep" num="0"/>
</anyroot>)";

struct Play {
	std::string effect;
	int sample;
	float volume;
	float pan;
};

class SoundEffectTest : public soundtest::TSoundTest {
protected:
	void SetUp() override
	{
		soundtest::TSoundTest::SetUp();
		PutOgg("sounds/beep.ogg", mksound::Tone(1000, 0.2, 22050, 1, 0.5));
		Put("assets/sounds/soundeffects.xml", kEffects);
		TFile::ScanForResources();
		SoundEffectSystem::setPlayListener([this](str const& effect, int sample, float v, float p) {
			plays.push_back(Play{effect.c_str(), sample, v, p});
		});
	}
	void TearDown() override
	{
		SoundEffectSystem::setPlayListener({});
		SoundEffectSystem::deleteInstance();
		TSoundHelper::deleteInstance();
		OvGUI::EggTimers::deleteInstance();
		OvGUI::Random::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		soundtest::TSoundTest::TearDown();
	}

	SoundEffectSystem* system() { return SoundEffectSystem::instance(); }

	std::vector<Play> plays;
};

TEST_F(SoundEffectTest, TheDefinitionsFileGivesEffectsAndLoopsByName)
{
	SoundEffect* step = system()->getSoundEffect("step");
	ASSERT_NE(step, nullptr);
	ASSERT_EQ(step->getSampleCount(), 3) << "a sample without a file name is skipped";
	EXPECT_EQ(step->getSample(0)->getBaseVolume(), 0.5f);
	EXPECT_EQ(step->getSample(1)->getBaseVolume(), 1.0f);
	EXPECT_EQ(step->getSample(2)->getBaseVolume(), 0.8f);
	EXPECT_NE(step->getSample(0)->getGroup(), step->getSample(1)->getGroup())
		<< "every sample has a volume group of its own";
	EXPECT_GE(step->getSample(0)->getGroup(), TSoundHelper::kFirstGroupID);
	EXPECT_EQ(system()->getSoundEffects().size(), 3u) << "step, empty, twice";
	EXPECT_EQ(system()->getSoundEffect("empty")->getSampleCount(), 0);
	EXPECT_EQ(system()->getSoundEffect("twice")->getSampleCount(), 2) << "the later one";

	EXPECT_EQ(system()->getSoundEffectLoops().size(), 3u) << "rain, wind, and the loop step";
	EXPECT_EQ(system()->getSoundEffectLoop("rain")->getSampleCount(), 2);
	EXPECT_EQ(system()->getSoundEffectLoop("wind")->getSampleCount(), 1);
	EXPECT_EQ(system()->getSoundEffectLoop("step")->getSampleCount(), 0);
	EXPECT_EQ(system()->getSoundEffectLoop("nofile"), nullptr);
	EXPECT_EQ(system()->getSoundEffect("rain"), nullptr) << "effects and loops are apart";
}

TEST_F(SoundEffectTest, AMissingFileLeavesBothTablesEmptyAndEveryPlaySilent)
{
	TFile::AddMemoryFile("sounds/soundeffects.xml", nullptr, 0);
	std::filesystem::remove(mRoot / "assets/sounds/soundeffects.xml");
	TFile::ScanForResources();
	EXPECT_TRUE(system()->getSoundEffects().empty());
	EXPECT_TRUE(system()->getSoundEffectLoops().empty());
	system()->playSoundEffect("step", 1.0f, 0.0f);
	EXPECT_TRUE(plays.empty());
}

TEST_F(SoundEffectTest, APlayTakesAFreeSampleElseTheQuietestForALouderRequest)
{
	// The three samples of "step" before the request: a volume while playing, -1 idle.
	struct Case {
		char const* what;
		float before[3];
		float request;
		int played; // the sample that plays the request, -1 none, -2 any idle one
	};
	Case const cases[] = {
		{"too quiet to play", {-1, -1, -1}, 0.002f, -1},
		{"just loud enough", {-1, -1, -1}, 0.0025f, -2},
		{"the one idle sample, however quiet the request", {0.5f, -1, 0.7f}, 0.1f, 1},
		{"all busy, no louder than the quietest", {0.5f, 0.3f, 0.3f}, 0.3f, -1},
		{"all busy, louder: the first of the quietest", {0.5f, 0.3f, 0.3f}, 0.4f, 1},
		{"all busy, the quietest last", {0.5f, 0.6f, 0.2f}, 0.9f, 2},
		{"all busy at full volume", {1, 1, 1}, 1.0f, -1},
	};
	SoundEffect* step = system()->getSoundEffect("step");
	ASSERT_NE(step, nullptr);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		for (int i = 0; i < 3; ++i) {
			step->getSample(i)->stop();
			if (c.before[i] >= 0)
				step->getSample(i)->play(c.before[i], 0);
		}
		plays.clear();
		step->play(c.request, 0.25f);
		if (c.played == -1) {
			EXPECT_TRUE(plays.empty());
			for (int i = 0; i < 3; ++i)
				EXPECT_EQ(step->getSample(i)->isPlaying(), c.before[i] >= 0) << i;
			continue;
		}
		ASSERT_EQ(plays.size(), 1u);
		EXPECT_EQ(plays[0].effect, "step");
		EXPECT_EQ(plays[0].volume, c.request);
		EXPECT_EQ(plays[0].pan, 0.25f);
		if (c.played >= 0) {
			EXPECT_EQ(plays[0].sample, c.played);
		}
		SoundSample* sample = step->getSample(plays[0].sample);
		EXPECT_TRUE(sample->isPlaying());
		EXPECT_EQ(sample->getCurrentVolume(), c.request);
		EXPECT_EQ(sample->getPan(), 0.25f);
	}
}

TEST_F(SoundEffectTest, OverlappingPlaysTakeDifferentSamplesUntilTheirLengthHasRun)
{
	SoundEffect* step = system()->getSoundEffect("step");
	for (int i = 0; i < 3; ++i)
		step->play(0.5f, 0);
	ASSERT_EQ(plays.size(), 3u);
	std::vector<int> taken{plays[0].sample, plays[1].sample, plays[2].sample};
	std::sort(taken.begin(), taken.end());
	EXPECT_EQ(taken, (std::vector<int>{0, 1, 2}));
	step->play(0.5f, 0);
	EXPECT_EQ(plays.size(), 3u) << "all busy and no louder: dropped";

	// The sound lasts 0.2 s of game time.
	OvGUI::EggTimers::instance()->update(0.1);
	EXPECT_TRUE(step->getSample(0)->isPlaying());
	OvGUI::EggTimers::instance()->update(0.15);
	for (int i = 0; i < 3; ++i)
		EXPECT_FALSE(step->getSample(i)->isPlaying()) << i;
	step->play(0.1f, 0);
	EXPECT_EQ(plays.size(), 4u) << "a finished sample plays again";
}

TEST_F(SoundEffectTest, UnknownAndEmptyEffectsPlayNothing)
{
	system()->playSoundEffect("nosuchsound", 1.0f, 0.0f);
	system()->playSoundEffect("empty", 1.0f, 0.0f);
	system()->playSoundEffect("rain", 1.0f, 0.0f); // a loop, not an effect
	EXPECT_TRUE(plays.empty());
	EXPECT_EQ(system()->getSoundEffects().size(), 3u) << "a lookup adds nothing";
}

TEST_F(SoundEffectTest, LoopChannelsAreHeldFreedAndTakenOverByLouderSources)
{
	SoundEffectLoop* rain = system()->getSoundEffectLoop("rain");
	ASSERT_EQ(rain->getSampleCount(), 2);
	int a = rain->play(0.5f, 0, -1, nullptr);
	int b = rain->play(0.3f, 0, -1, nullptr);
	EXPECT_EQ(a, 0);
	EXPECT_EQ(b, 1);
	EXPECT_EQ(rain->play(0.6f, 0, a, nullptr), a) << "the held slot only changes volume";
	EXPECT_EQ(rain->getSample(a)->getVolume(), 0.6f);
	EXPECT_EQ(rain->play(0.2f, 0, -1, nullptr), -1) << "all busy, quieter than both";
	EXPECT_EQ(rain->play(0.4f, 0, -1, nullptr), b) << "louder than the quietest: taken over";
	// Pan 1 halves the loudness: 0.03 still sounds, 0.03 at pan 1 (0.015) stops the slot.
	EXPECT_EQ(rain->play(0.03f, 0, a, nullptr), a);
	EXPECT_EQ(rain->play(0.03f, 1.0f, a, nullptr), -1);
	EXPECT_FALSE(rain->isSamplePlaying(a));
	EXPECT_FALSE(rain->isSamplePlaying(7));
	rain->stop(7); // nothing
	system()->stopLoopSounds();
	EXPECT_FALSE(rain->isSamplePlaying(b));
	EXPECT_EQ(system()->getSoundEffectLoop("step")->play(1, 0, -1, nullptr), -1)
		<< "a loop without channels";
}

TEST_F(SoundEffectTest, PlaySoundPlaysAtFullVolumeUnlessANumberFollowsTheName)
{
	TScript script(nullptr);
	lua_register(script.GetState(), "playSound", &SoundEffectSystem::luaPlaySound);
	script.DoLuaString("playSound('step') playSound('step', 0.5) playSound('step', 'loud') "
					   "playSound('nosuchsound') playSound()");
	ASSERT_EQ(plays.size(), 3u);
	EXPECT_EQ(plays[0].volume, 1.0f);
	EXPECT_EQ(plays[1].volume, 0.5f);
	EXPECT_EQ(plays[2].volume, 1.0f);
	for (Play const& play : plays)
		EXPECT_EQ(play.pan, 0.0f);
}

} // namespace
