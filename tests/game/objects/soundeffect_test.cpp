// The effect sounds: the definitions file read into effects and loops (each read a step of
// work), file names that would leave the sounds folder, which sample a one-shot play takes (a
// table of the busy and quiet cases), a sample freed when its length has run, the loop channels
// and who holds them, the group volumes the options' effect volume reaches, the pause's stop of
// every loop, and the script function playSound. Group volumes are read back from a sound
// manager over a loopback device.
#include "qmlib/sound/sound_testutil.h"
#include "game/singletons_testutil.h"

#include "base/activity.h"
#include "game/objects/soundeffect.h"
#include "game/objects/soundeffectloop.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/tsoundhelper.h"
#include "game/levels/options.h"
#include "support/logexpect.h"
#include "toolkit/files/wholedata.h"
#include "toolkit/core/eggtimers.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"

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
  <sound name="empty"/>
  <sound name="twice"><sample filename="beep" volume="0.3"/></sound>
  <sound name="twice"><sample filename="beep" volume="0.9"/><sample filename="beep" volume="0.9"/></sound>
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
		MakePlatform();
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
		OvGUI::setWholeDataExpected(false);
		SoundEffectSystem::deleteInstance();
		TSoundHelper::deleteInstance();
		Options::deleteInstance();
		OvGUI::EggTimers::deleteInstance();
		OvGUI::Random::deleteInstance();
		OvGUI::Pathnames::deleteInstance();
		gametest::LeaveNothingBehind();
		soundtest::TSoundTest::TearDown();
	}

	SoundEffectSystem* system() { return SoundEffectSystem::instance(); }
	float GroupVolume(int group) { return mManager->GetVolume(group); }

	std::vector<Play> plays;
};

TEST_F(SoundEffectTest, TheDefinitionsFileGivesEffectsAndLoopsByName)
{
	// A sound without a name is skipped and told.
	std::string effects = kEffects;
	effects.insert(effects.find("<sound"), "<sound filename=\"beep\"/>\n  ");
	Put("assets/sounds/soundeffects.xml", effects);
	TFile::ScanForResources();
	TExpectLogErrors unnamed("Sound effects: sounds/soundeffects.xml: a sound without a name; "
		"skipped", 1);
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

// Reading the sounds' files, which a busy machine may make slow, is a step of the start for each
// sound: the close watch sees the start working through it.
TEST_F(SoundEffectTest, EachSoundReadIsASignOfWork)
{
	uint64_t const before = TActivity::WorkCount();
	system();
	EXPECT_GE(TActivity::WorkCount() - before, 8u) << "eight named sounds and loops";
}

TEST_F(SoundEffectTest, AMissingFileLeavesBothTablesEmptyAndEveryPlaySilent)
{
	TFile::AddMemoryFile("sounds/soundeffects.xml", nullptr, 0);
	std::filesystem::remove(mRoot / "assets/sounds/soundeffects.xml");
	TFile::ScanForResources();
	// Named in the game, whose whole data is meant to be there.
	OvGUI::setWholeDataExpected(true);
	TExpectLogErrors missing("Sound effects could not be read: sounds/soundeffects.xml: missing", 1);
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

// A file name that would leave the sounds folder is not looked up: the sample is there but has
// no sound, so a play of it sounds nothing and ends at the next timer update. One error names
// the definitions file.
TEST_F(SoundEffectTest, FileNamesThatLeaveTheSoundsFolderGiveSilentSamples)
{
	PutOgg("beep.ogg", mksound::Tone(500, 0.2, 22050, 1, 0.5)); // beside the sounds folder
	char const* const refused[] = {"../beep", "sounds/../../beep", "/beep", "\\beep",
		"assets:beep", "user:beep", "beep?group=0"};
	for (char const* name : refused) {
		SCOPED_TRACE(name);
		Put("assets/sounds/soundeffects.xml", std::string("<r><sound name=\"s\"><sample filename=\"")
			+ name + "\"/></sound><loopsound name=\"l\" filename=\"" + name + "\"/></r>");
		TFile::ScanForResources();
		{
			TExpectLogErrors error("soundeffects.xml", 1);
			ASSERT_NE(system()->getSoundEffect("s"), nullptr);
		}
		SoundEffect* effect = system()->getSoundEffect("s");
		ASSERT_EQ(effect->getSampleCount(), 1) << "kept in its place";
		SoundSample* sample = effect->getSample(0);
		EXPECT_EQ(sample->getLength(), 0.0);
		effect->play(1.0f, 0);
		EXPECT_EQ(mManager->GetStreamCount(), 0u) << "nothing sounds";
		OvGUI::EggTimers::instance()->update(0.0);
		EXPECT_FALSE(sample->isPlaying());
		SoundEffectLoop* loop = system()->getSoundEffectLoop("l");
		ASSERT_NE(loop, nullptr);
		EXPECT_EQ(loop->play(1.0f, 0, -1, nullptr), 0);
		EXPECT_EQ(mManager->GetStreamCount(), 0u) << "nothing sounds";
		SoundEffectSystem::deleteInstance();
	}
	EXPECT_TRUE(SoundEffectSystem::isSoundFileName("beep"));
	EXPECT_TRUE(SoundEffectSystem::isSoundFileName("forest/bird..2"));
}

// Every group volume is the global effect volume × the play's volume × the base volume, clamped
// to 0..1. The global volume is the options' effect volume as last copied.
TEST_F(SoundEffectTest, GroupVolumesTakeTheOptionsVolumeAsLastCopied)
{
	EXPECT_DOUBLE_EQ(system()->getGlobalEffectVolume(), 0.65) << "the options' default";
	struct Case {
		char const* what;
		double copied;   // the options' effect volume when copied
		double later;    // set in the options afterwards without a copy; < 0: none
		char const* name; // an effect, or a loop when loop is set
		bool loop;
		int sample;      // the effect's sample; a loop takes its first free channel
		float request;
		float expected;
	};
	Case const cases[] = {
		{"at the options' default", 0.65, -1, "step", false, 0, 1.0f, 0.325f},
		{"a copied volume", 1.0, -1, "step", false, 2, 0.5f, 0.4f},
		{"not copied: the old volume holds", 1.0, 0.1, "step", false, 2, 0.5f, 0.4f},
		{"silent options", 0.0, -1, "step", false, 1, 1.0f, 0.0f},
		{"clamped to 1", 1.0, -1, "step", false, 1, 1.5f, 1.0f},
		{"a name defined twice: the later definition", 1.0, -1, "twice", false, 0, 1.0f, 0.9f},
		{"a loop channel", 0.65, -1, "rain", true, 0, 0.8f, 0.26f},
		{"a loop at a copied volume", 0.4, -1, "rain", true, 0, 1.0f, 0.2f},
		{"a loop's volume is clamped to 1 first", 0.5, -1, "wind", true, 0, 2.0f, 0.5f},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		Options::instance()->setSoundEffectVolume(c.copied);
		system()->setSoundEffectVolumeFromOptions();
		if (c.later >= 0)
			Options::instance()->setSoundEffectVolume(c.later);
		int group = -1;
		if (c.loop) {
			SoundEffectLoop* loop = system()->getSoundEffectLoop(c.name);
			loop->stopAllSamples();
			int slot = loop->play(c.request, 0, -1, nullptr);
			ASSERT_GE(slot, 0);
			group = loop->getSample(slot)->getGroup();
		} else {
			SoundSample* sample = system()->getSoundEffect(c.name)->getSample(c.sample);
			sample->play(c.request, 0);
			group = sample->getGroup();
		}
		EXPECT_NEAR(GroupVolume(group), c.expected, 1e-6);
	}

	// A held loop channel takes a newly copied volume at its next adjustment, without a restart.
	SoundEffectLoop* rain = system()->getSoundEffectLoop("rain");
	rain->stopAllSamples();
	Options::instance()->setSoundEffectVolume(0.65);
	system()->setSoundEffectVolumeFromOptions();
	int slot = rain->play(0.8f, 0, -1, nullptr);
	size_t streams = mManager->GetStreamCount();
	Options::instance()->setSoundEffectVolume(1.0);
	system()->setSoundEffectVolumeFromOptions();
	EXPECT_NEAR(GroupVolume(rain->getSample(slot)->getGroup()), 0.26f, 1e-6) << "until adjusted";
	EXPECT_EQ(rain->play(0.8f, 0, slot, nullptr), slot);
	EXPECT_NEAR(GroupVolume(rain->getSample(slot)->getGroup()), 0.4f, 1e-6);
	EXPECT_EQ(mManager->GetStreamCount(), streams) << "not restarted";
}

// One request to a loop of two channels, from each starting state: which slot it holds, and
// the channels afterwards. Loudness is volume × (2 - |pan|) × 0.5.
TEST_F(SoundEffectTest, ALoopRequestHoldsAFreeOrItsOwnOrTheQuietestChannel)
{
	int tagA = 0, tagB = 0;
	Entity* const owners[] = {nullptr, reinterpret_cast<Entity*>(&tagA),
		reinterpret_cast<Entity*>(&tagB)};
	struct Channel {
		int owner; // -1 free, else an index of owners (0: no owner)
		float volume;
		float pan;
	};
	constexpr Channel kFree{-1, 0, 0};
	struct Case {
		char const* what;
		Channel before[2];
		float volume, pan;
		int slot, owner;
		int result;
		Channel after[2];
	};
	Case const cases[] = {
		{"the first free channel", {kFree, kFree}, 0.5f, 0, -1, 0, 0, {{0, 0.5f, 0}, kFree}},
		{"the first free one in list order", {{0, 0.5f, 0}, kFree}, 0.3f, 0, -1, 1, 1,
			{{0, 0.5f, 0}, {1, 0.3f, 0}}},
		{"a slot out of range: the free search", {kFree, kFree}, 0.5f, 0, 7, 0, 0,
			{{0, 0.5f, 0}, kFree}},
		{"its own slot: volume and pan change", {{1, 0.5f, 0}, kFree}, 0.8f, 0.5f, 0, 1, 0,
			{{1, 0.8f, 0.5f}, kFree}},
		{"another owner's slot: a free channel", {{1, 0.5f, 0}, kFree}, 0.8f, 0, 0, 2, 1,
			{{1, 0.5f, 0}, {2, 0.8f, 0}}},
		{"all busy, louder: the quietest is taken", {{0, 0.5f, 0}, {0, 0.3f, 0}}, 0.4f, 0, -1, 1,
			1, {{0, 0.5f, 0}, {1, 0.4f, 0}}},
		{"the pan lowers a channel's loudness", {{0, 0.5f, 0}, {0, 0.6f, -1.0f}}, 0.4f, 0, -1, 1,
			1, {{0, 0.5f, 0}, {1, 0.4f, 0}}},
		{"equal loudness: the first", {{0, 0.4f, 0}, {0, 0.8f, 1.0f}}, 0.5f, 0, -1, 0, 0,
			{{0, 0.5f, 0}, {0, 0.8f, 1.0f}}},
		{"all busy, no louder: none", {{0, 0.5f, 0}, {0, 0.5f, 0}}, 1.0f, 1.0f, -1, 0, -1,
			{{0, 0.5f, 0}, {0, 0.5f, 0}}},
		{"loudness 0.02 plays", {kFree, kFree}, 0.02f, 0, -1, 0, 0, {{0, 0.02f, 0}, kFree}},
		{"pan 1 halves: 0.04 is 0.02", {kFree, kFree}, 0.04f, 1.0f, -1, 0, 0,
			{{0, 0.04f, 1.0f}, kFree}},
		{"under 0.02 without a slot: nothing stops", {{0, 0.5f, 0}, {0, 0.5f, 0}}, 0.019f, 0, -1,
			0, -1, {{0, 0.5f, 0}, {0, 0.5f, 0}}},
		{"under 0.02 stops the held slot", {{1, 0.5f, 0}, {0, 0.5f, 0}}, 0.019f, 0, 0, 1, -1,
			{kFree, {0, 0.5f, 0}}},
		{"pan -1 halves: 0.03 stops the held slot", {{0, 0.5f, 0}, kFree}, 0.03f, -1.0f, 0, 0, -1,
			{kFree, kFree}},
	};
	SoundEffectLoop* rain = system()->getSoundEffectLoop("rain");
	ASSERT_EQ(rain->getSampleCount(), 2);
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		for (int i = 0; i < 2; ++i) {
			rain->stop(i);
			if (c.before[i].owner >= 0)
				rain->getSample(i)->play(c.before[i].volume, c.before[i].pan,
					owners[c.before[i].owner]);
		}
		size_t streams = mManager->GetStreamCount();
		EXPECT_EQ(rain->play(c.volume, c.pan, c.slot, owners[c.owner]), c.result);
		for (int i = 0; i < 2; ++i) {
			SCOPED_TRACE(i);
			SoundSampleLoop* channel = rain->getSample(i);
			Channel const& want = c.after[i];
			EXPECT_EQ(rain->isSamplePlaying(i), want.owner >= 0);
			if (want.owner < 0) {
				EXPECT_EQ(channel->getOwner(), nullptr);
				continue;
			}
			EXPECT_EQ(channel->getOwner(), owners[want.owner]);
			EXPECT_FLOAT_EQ(channel->getVolume(), want.volume);
			EXPECT_FLOAT_EQ(channel->getPan(), want.pan);
			EXPECT_NEAR(GroupVolume(channel->getGroup()), want.volume * 0.5f * 0.65f, 1e-6);
		}
		if (c.result >= 0 && c.slot == c.result) {
			EXPECT_EQ(mManager->GetStreamCount(), streams) << "its own slot is not restarted";
		}
	}
}

// Two sources without an owner that end up on one channel (the louder took it over) both
// adjust it: in each frame the later call's volume holds, until a stop frees the channel.
TEST_F(SoundEffectTest, TwoOwnerlessSourcesOnOneChannelTakeTurnsUntilAStop)
{
	SoundEffectLoop* wind = system()->getSoundEffectLoop("wind");
	ASSERT_EQ(wind->getSampleCount(), 1);
	struct Source {
		float volume;
		int slot = -1;
	};
	Source quiet{0.3f}, loud{0.5f};
	// The users' protocol, once per frame.
	auto frame = [&](Source& s) {
		if (s.slot != -1 && !wind->isSamplePlaying(s.slot))
			s.slot = -1;
		s.slot = wind->play(s.volume, 0, s.slot, nullptr);
	};
	int group = wind->getSample(0)->getGroup();
	frame(quiet);
	frame(loud);
	EXPECT_EQ(quiet.slot, 0);
	EXPECT_EQ(loud.slot, 0) << "taken over by the louder";
	EXPECT_NEAR(GroupVolume(group), 0.5f * 0.65f, 1e-6);
	frame(loud);
	frame(quiet);
	EXPECT_EQ(quiet.slot, 0) << "the quiet source still holds it";
	EXPECT_NEAR(GroupVolume(group), 0.3f * 0.65f, 1e-6) << "the later call holds";
	frame(quiet);
	frame(loud);
	EXPECT_NEAR(GroupVolume(group), 0.5f * 0.65f, 1e-6);

	wind->stop(quiet.slot); // the quiet source falls silent
	quiet.slot = -1;
	EXPECT_FALSE(wind->isSamplePlaying(0));
	frame(loud);
	EXPECT_EQ(loud.slot, 0) << "claimed again through the free search";
	EXPECT_TRUE(wind->isSamplePlaying(0));
}

// The pause screen stops every loop every frame; afterwards each user claims a channel again
// through the free-channel search.
TEST_F(SoundEffectTest, AfterThePauseEveryChannelIsFreeAndUsersClaimAgain)
{
	struct User {
		SoundEffectLoop* loop;
		float volume;
		int slot = -1;
	};
	std::vector<User> users = {{system()->getSoundEffectLoop("rain"), 0.5f},
		{system()->getSoundEffectLoop("rain"), 0.4f}, {system()->getSoundEffectLoop("wind"), 0.6f}};
	auto frame = [&] {
		for (User& u : users) {
			if (u.slot != -1 && !u.loop->isSamplePlaying(u.slot))
				u.slot = -1;
			u.slot = u.loop->play(u.volume, 0, u.slot, nullptr);
		}
	};
	frame();
	EXPECT_EQ(users[0].slot, 0);
	EXPECT_EQ(users[1].slot, 1);
	EXPECT_EQ(users[2].slot, 0);
	EXPECT_EQ(mManager->GetStreamCount(), 3u);

	system()->stopLoopSounds(); // one frame of the pause
	for (auto const& [name, loop] : system()->getSoundEffectLoops())
		for (int i = 0; i < loop->getSampleCount(); ++i) {
			EXPECT_FALSE(loop->isSamplePlaying(i)) << name.c_str() << " " << i;
			EXPECT_EQ(loop->getSample(i)->getOwner(), nullptr);
		}
	Service();
	EXPECT_EQ(mManager->GetStreamCount(), 0u) << "the loops fall silent";

	frame(); // resumed
	EXPECT_EQ(users[0].slot, 0);
	EXPECT_EQ(users[1].slot, 1);
	EXPECT_EQ(users[2].slot, 0);
	EXPECT_EQ(mManager->GetStreamCount(), 3u);
	EXPECT_NEAR(GroupVolume(users[1].loop->getSample(1)->getGroup()), 0.4f * 0.5f * 0.65f, 1e-6);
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
