/*
 * Plays generated tones through OpenAL's loopback device and checks both the bookkeeping and the
 * samples heard. TSound::Get finds or builds a cached sound, Play adds an instance to the sound
 * and a stream to the manager, and a servicing pass retires streams that have ended. No sound
 * thread runs, so time passes when a test mixes output with Render or PlayFor, and both need
 * MakePlatform first. Render mixes without servicing, which lets a test hold a stream in the state
 * between its end and its retirement.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "sound/sound.h"
#include "sound/sounddata.h"
#include "sound/soundinstance.h"
#include "sound/soundmanagermutex.h"
#include "sound/soundstream.h"
#include "platform/soundstreamdata.h"
#include "qmlib/sound/sound_testutil.h"
#include "support/logexpect.h"
#include "support/poll.h"

namespace {

using soundtest::TSoundTest;

class SoundTest : public TSoundTest {
protected:
	void SetUp() override
	{
		// The base class has to prepare the resources folder before the tone is written to it. The
		// play times in the tests below build on the tone's 0.2 seconds.
		TSoundTest::SetUp();
		PutOgg("sounds/beep.ogg", mksound::Tone(1000, 0.2, 22050, 1, 0.5));
	}
};

TEST_F(SoundTest, CacheKeysAndTheGroupOption)
{
	EXPECT_EQ(TSound::Get("", true, 0), nullptr);
	EXPECT_EQ(mAssets.GetEntryCount(), 0u) << "an empty name caches nothing";

	// The option in the name beats the argument 3 and is cut from the name, so the sound is cached
	// under group 7 and a plain request for group 7 finds the same object.
	std::shared_ptr<TSound> a = TSound::Get("sounds/beep?group=7", true, 3);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->GetName(), str("sounds/beep"));
	EXPECT_EQ(a->GetData()->mGroup, 7);
	EXPECT_EQ(TSound::Get("sounds/beep", true, 7), a) << "key sounds/beep;1;7";
	EXPECT_NE(TSound::Get("sounds/beep", false, 7), a) << "key sounds/beep;0;7";
	EXPECT_EQ(mAssets.GetAssetAs<TSound>("sounds/beep;1;7"), a);
	EXPECT_EQ(a->GetTypeName(), std::string("TSound"));
	EXPECT_TRUE(a->IsKindOf(TAsset::ClassId()));

	struct TCase {
		char const* name;
		int32_t group;
		// The group the sound data should end up with: an option without a value gives 0 rather
		// than the argument, and other options leave the argument as it is.
		int32_t expect;
	} const cases[] = {
		{"sounds/beep?x=1", 3, 3},
		{"sounds/beep?group=12&x=1", 3, 12},
		{"sounds/beep?group=", 3, 0},
		{"sounds/beep?x=1&group=1002", 3, 1002},
		{"sounds/beep", -1, -1},
	};
	for (TCase const& c : cases) {
		std::shared_ptr<TSound> s = TSound::Get(c.name, true, c.group);
		EXPECT_EQ(s->GetName(), str("sounds/beep")) << c.name;
		EXPECT_EQ(s->GetData()->mGroup, c.expect) << c.name;
		EXPECT_NEAR(s->GetSoundLength(), 0.2f, 1e-4) << c.name;
	}
}

TEST_F(SoundTest, AMissingFileGivesOneSilentCachedSound)
{
	// Two errors for three requests: the first one and the one after the release, while the
	// request in between is met from the cache.
	TExpectLogErrors notFound("No valid sound file found: sounds/none", 2);
	std::shared_ptr<TSound> silent = TSound::Get("sounds/none", true, 0);
	ASSERT_NE(silent, nullptr);
	EXPECT_EQ(mLog, std::vector<std::string>{"TSound::Get: No valid sound file found: sounds/none"});
	EXPECT_EQ(TSound::Get("sounds/none", true, 0), silent);
	EXPECT_EQ(mLog.size(), 1u) << "the cached sound is not looked for again";
	EXPECT_EQ(silent->GetSoundLength(), 0.0f);

	// With a sound manager in place, the null result of Play comes from the missing data and not
	// from the "No Sound Manager" case.
	MakePlatform();
	mLog.clear();
	EXPECT_EQ(silent->Play(false), nullptr);
	EXPECT_TRUE(mLog.empty()) << "a sound without data plays nothing, silently";

	// Once released, the next Get builds the sound again (and looks again).
	std::weak_ptr<TSound> old = silent;
	// The cache does not keep a sound alive, so dropping the one handle destroys it.
	silent.reset();
	EXPECT_TRUE(old.expired());
	TSound::Get("sounds/none", true, 0);
	EXPECT_EQ(mLog.size(), 1u);
}

// A file that is there but cannot be played is named by its reader, in the one line of it.
TEST_F(SoundTest, ADamagedFileIsOneLine)
{
	Put("assets/sounds/noise.ogg", "this is not an ogg file at all");
	TFile::ScanForResources();
	TExpectLogErrors damaged("OGG file could not be opened: sounds/noise.ogg", 1);
	std::shared_ptr<TSound> silent = TSound::Get("sounds/noise", true, 0);
	ASSERT_NE(silent, nullptr);
	EXPECT_EQ(mLog, std::vector<std::string>{"OGG file could not be opened: sounds/noise.ogg"});
}

TEST_F(SoundTest, PlayWithoutASoundManager)
{
	std::shared_ptr<TSound> beep = TSound::Get("sounds/beep", true, 0);
	EXPECT_EQ(beep->Play(false), nullptr);
	EXPECT_TRUE(Logged("No Sound Manager")) << "no platform";
	mLog.clear();
	// Unlike MakePlatform, this sets no sound manager.
	mPlatform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
	EXPECT_EQ(beep->Play(false), nullptr);
	EXPECT_TRUE(Logged("No Sound Manager")) << "a platform without sound";
}

TEST_F(SoundTest, AnEffectPlaysToItsEndAndIsForgotten)
{
	MakePlatform();
	std::shared_ptr<TSound> beep = TSound::Get("sounds/beep", true, 0);
	std::shared_ptr<TSoundInstance> play = beep->Play(false);
	ASSERT_NE(play, nullptr);
	ASSERT_NE(play->GetStream(), nullptr);
	EXPECT_EQ(beep->GetInstanceCount(), 1u);
	EXPECT_EQ(mManager->GetStreamCount(), 1u);

	// Three steps of 0.05 seconds, which stops short of the tone's end at 0.2.
	std::vector<int16_t> heard = PlayFor(0.15);
	EXPECT_EQ(beep->GetInstanceCount(), 1u) << "still playing";
	EXPECT_GT(soundtest::Peak(heard), 8000);
	// The 0.15 seconds hold 6615 frames; the range leaves out the start and the tail and still
	// spans about 90 periods.
	EXPECT_NEAR(soundtest::Frequency(heard, soundtest::kMixRate, 2000, 6000), 1000.0, 20.0);

	// Brings the total to 0.35 seconds, and the servicing pass that closes PlayFor retires the
	// ended stream.
	PlayFor(0.2);
	EXPECT_EQ(beep->GetInstanceCount(), 0u);
	EXPECT_EQ(mManager->GetStreamCount(), 0u);
	EXPECT_EQ(play->GetStream(), nullptr);
	play->Kill(); // nothing left to stop
	EXPECT_TRUE(soundtest::Silent(Render(0.05)));
}

TEST_F(SoundTest, DroppingTheInstanceHandleDoesNotStopThePlay)
{
	MakePlatform();
	std::shared_ptr<TSound> beep = TSound::Get("sounds/beep", true, 0);
	// The returned handle is dropped at once; the sound holds its own reference to the instance.
	beep->Play(true);
	EXPECT_EQ(beep->GetInstanceCount(), 1u);
	PlayFor(0.5);
	EXPECT_EQ(beep->GetInstanceCount(), 1u) << "a loop plays on";
	EXPECT_GT(soundtest::Peak(Render(0.05)), 8000);
}

TEST_F(SoundTest, KillDuringPlay)
{
	MakePlatform();
	std::shared_ptr<TSound> beep = TSound::Get("sounds/beep", true, 0);
	EXPECT_FALSE(beep->Kill()) << "no plays";

	std::shared_ptr<TSoundInstance> one = beep->Play(true);
	std::shared_ptr<TSoundInstance> two = beep->Play(true);
	std::shared_ptr<TSoundInstance> three = beep->Play(false);
	ASSERT_TRUE(one && two && three);
	EXPECT_EQ(mManager->GetStreamCount(), 3u);
	PlayFor(0.1);

	one->Kill();
	EXPECT_EQ(one->GetStream(), nullptr) << "stopped and destroyed at once";
	EXPECT_EQ(beep->GetInstanceCount(), 2u);
	EXPECT_EQ(mManager->GetStreamCount(), 2u);
	one->Kill();
	EXPECT_FALSE(beep->KillInstance(nullptr));

	// The effect has ended in OpenAL but has not been serviced yet when the sound is killed.
	Render(0.3);
	// The effect had 0.1 seconds left and 0.3 were mixed, so it has ended but still counts as an
	// instance; Kill has to clear it along with the loop that is still running.
	EXPECT_TRUE(beep->Kill());
	EXPECT_EQ(beep->GetInstanceCount(), 0u);
	EXPECT_EQ(mManager->GetStreamCount(), 0u);
	EXPECT_EQ(two->GetStream(), nullptr);
	EXPECT_EQ(three->GetStream(), nullptr);
	Service();
	EXPECT_FALSE(beep->Kill());
	// Silent skips the first 1024 of the 2205 frames, which leaves room for the fade-out of the
	// loop.
	EXPECT_TRUE(soundtest::Silent(Render(0.05)));
}

TEST_F(SoundTest, ReleasingTheLastSoundHandleSilencesItsPlays)
{
	MakePlatform();
	std::shared_ptr<TSound> beep = TSound::Get("sounds/beep", true, 0);
	std::shared_ptr<TSoundInstance> play = beep->Play(true);
	PlayFor(0.1);
	// Neither the cache nor the instance owns the sound, so its streams go right here, without a
	// servicing pass.
	beep.reset();
	EXPECT_EQ(mManager->GetStreamCount(), 0u);
	EXPECT_EQ(play->GetStream(), nullptr);
	play->Kill(); // its sound is gone: nothing happens
	EXPECT_TRUE(soundtest::Silent(Render(0.05)));
}

TEST_F(SoundTest, TheLastHandleGoesWhileTheSoundThreadTellsTheSoundsData)
{
	MakePlatform();
	std::shared_ptr<TSound> beep = TSound::Get("sounds/beep", true, 0);
	std::shared_ptr<TSoundInstance> play = beep->Play(false);
	std::shared_ptr<TSoundData> data = beep->GetData();
	std::weak_ptr<TSound> weak = beep;
	Render(0.3); // played out: the next pass tells the data and retires the stream

	// The sound thread is in its pass, holding the sound lock, when the main thread lets the
	// last handle go: the sound's destruction waits for the lock, and the pass must find
	// the owner gone rather than follow a link to a sound being destroyed.
	std::promise<void> locked;
	bool sawExpired = false;
	std::thread pass([&] {
		SoundManagerMutex::TLock lock;
		locked.set_value();
		// A weak_ptr expires when the last owner lets go, before the destructor has finished, so
		// this thread can see it while it holds the lock the destructor waits for.
		sawExpired = testpoll::Poll([&] { return weak.expired(); }, std::chrono::milliseconds(1));
		Service();
	});
	// Without this wait the sound could be destroyed before the pass holds the lock, and the
	// overlap would not be tested.
	locked.get_future().wait();
	beep.reset();
	// The join also makes the plain bool sawExpired readable from this thread.
	pass.join();
	EXPECT_TRUE(sawExpired);
	EXPECT_EQ(play->GetStream(), nullptr);
	EXPECT_EQ(mManager->GetStreamCount(), 0u);
	SoundManagerMutex::TLock lock;
	EXPECT_TRUE(data->mInstances.empty());
	EXPECT_EQ(data->mOwner.lock(), nullptr);
	// The data outlives its sound and is still safe to tell.
	data->StreamFinished(nullptr);
}

TEST_F(SoundTest, TwoPlaysOfOneSoundShareItsSourceAndMix)
{
	// A quarter of full scale leaves room for two plays to add up without clipping.
	PutOgg("sounds/long.ogg", mksound::Tone(500, 3.0, 22050, 1, 0.25));
	MakePlatform();
	// Longer than two seconds and in memory: a compressed image with one shared decoder.
	std::shared_ptr<TSound> tone = TSound::Get("sounds/long", true, 0);
	tone->Play(false);
	std::vector<int16_t> single = PlayFor(0.3);
	// Starts 0.3 seconds after the first play, which is 150 whole periods of 500 Hz, so the two
	// run nearly in phase and their peaks add.
	tone->Play(false);
	std::vector<int16_t> both = PlayFor(0.3);
	EXPECT_EQ(tone->GetInstanceCount(), 2u);
	int32_t one = soundtest::Peak(single, 4000), two = soundtest::Peak(both, 4000);
	EXPECT_GT(two, one + one / 3) << "the second play adds to the first";
	// If one play's reads moved the other's position in the shared decoder, the mix would no
	// longer be a steady 500 Hz.
	EXPECT_NEAR(soundtest::Frequency(both, soundtest::kMixRate, 2000, 12000), 500.0, 10.0);
}

} // namespace
