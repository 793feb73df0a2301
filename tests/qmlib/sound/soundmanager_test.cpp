/*
 * Plays short generated tones through the sound manager and checks two things side by side: the
 * state of the OpenAL sources (gain, playing, queued buffers) and the samples that are mixed out.
 * Render only advances the output, while Service lets the manager refill or retire streams, so a
 * test decides when upkeep happens. The manager's lists, the sounds' instance counts and the
 * streams held by plays must agree after every stop. The last two tests build the platform by
 * hand, to look at the manager before Init and without a usable output.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "sound/sound.h"
#include "sound/sounddata.h"
#include "sound/soundinstance.h"
#include "sound/soundstream.h"
#include "platform/soundstreamdata.h"
#include "qmlib/sound/sound_testutil.h"
#include "support/logexpect.h"

namespace {

using soundtest::TSoundTest;

// Upkeep runs here only when a test asks for it. The test for streams that ran dry depends on
// that, since a background thread would refill the buffers.
class SoundManagerTest : public TSoundTest {
protected:
	void SetUp() override
	{
		TSoundTest::SetUp();
		PutOgg("sounds/hum.ogg", mksound::Tone(300, 0.5, 22050, 1, 0.5));
		MakePlatform();
	}

	// Reads the gain from the stream's own data rather than from the manager, so it shows what
	// reached the source. The play must still have its stream: GetStream is null once a play has
	// ended.
	float Gain(std::shared_ptr<TSoundInstance> const& play)
	{
		return static_cast<TSoundStreamData*>(play->GetStream()->GetData())->GetGain();
	}
};

TEST_F(SoundManagerTest, MasterAndTypeVolumes)
{
	EXPECT_FLOAT_EQ(mManager->GetVolume(-1), 1.0f);
	std::shared_ptr<TSound> effect = TSound::Get("sounds/hum", true, 1001);
	std::shared_ptr<TSound> plain = TSound::Get("sounds/hum", true, 5);
	// Both plays loop because the hum lasts only half a second and they are needed until the end
	// of the test.
	std::shared_ptr<TSoundInstance> e = effect->Play(true);
	std::shared_ptr<TSoundInstance> p = plain->Play(true);

	mManager->SetVolume(0.8f);
	mManager->SetTypeVolume(1001, 0.5f);
	EXPECT_FLOAT_EQ(mManager->GetVolume(-1), 0.8f);
	// The type volume multiplies the master volume: 0.8 * 0.5 = 0.4.
	EXPECT_FLOAT_EQ(mManager->GetVolume(1001), 0.4f);
	EXPECT_FLOAT_EQ(Gain(e), 0.4f);
	EXPECT_FLOAT_EQ(Gain(p), 0.8f) << "a type without a volume plays at the master volume";

	// Mute and restore, as the game's mute toggle does.
	float saved = mManager->GetVolume(-1);
	mManager->SetVolume(0.0f);
	EXPECT_EQ(Gain(e), 0.0f);
	EXPECT_EQ(Gain(p), 0.0f);
	// Moves the output past the moment of the change, so that the check below hears only muted
	// sound.
	PlayFor(0.1);
	EXPECT_TRUE(soundtest::Silent(Render(0.05)));
	mManager->SetVolume(saved);
	EXPECT_FLOAT_EQ(Gain(p), 0.8f);
	EXPECT_GT(soundtest::Peak(Render(0.05)), 4000);

	// A new play starts at its type's volume.
	std::shared_ptr<TSoundInstance> e2 = effect->Play(false);
	EXPECT_FLOAT_EQ(Gain(e2), 0.4f);

	// Volumes are plain factors, stored as given; only OpenAL's gain is clamped to 0..1, and
	// a gain that is not a number counts as 0.
	struct TCase {
		// The gain is the product of the two factors, clamped last. With 2 and 0.25 it is 0.5;
		// clamping the master to 1 first would give 0.25.
		float master, type, gain;
	} const cases[] = {{2.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 0.0f}, {1.0f, 3.0f, 1.0f},
		{2.0f, 0.25f, 0.5f}, {0.25f, 4.0f, 1.0f}, {NAN, 1.0f, 0.0f}, {1.0f, NAN, 0.0f},
		{1.0f, INFINITY, 1.0f}};
	for (TCase const& c : cases) {
		SCOPED_TRACE(testing::Message() << "master " << c.master << ", type " << c.type);
		mManager->SetVolume(c.master);
		mManager->SetTypeVolume(1001, c.type);
		std::shared_ptr<TSoundInstance> fresh = effect->Play(true);
		// The old play gets its gain through a volume change and the fresh one at its start, and
		// both ways must agree.
		for (float gain : {Gain(e), Gain(fresh)})
			EXPECT_FLOAT_EQ(gain, c.gain);
		// NaN compares unequal even to itself, so a stored NaN needs its own test. Infinity
		// compares normally.
		auto same = [](float a, float b) { return std::isnan(b) ? std::isnan(a) : a == b; };
		EXPECT_TRUE(same(mManager->GetVolume(-1), c.master)) << mManager->GetVolume(-1);
		EXPECT_TRUE(same(mManager->GetVolume(1001), c.master * c.type))
			<< mManager->GetVolume(1001);
		// A looping play does not end by itself, so it is removed before the next case adds
		// another.
		effect->KillInstance(fresh);
	}
	// Gains set directly are clamped too.
	e->GetStream()->SetVolume(-1.0f);
	EXPECT_EQ(Gain(e), 0.0f);
	e->GetStream()->SetVolume(3.0f);
	EXPECT_EQ(Gain(e), 1.0f);
}

TEST_F(SoundManagerTest, AppActivatePausesAndResumesStreams)
{
	std::shared_ptr<TSound> hum = TSound::Get("sounds/hum", true, 0);
	std::shared_ptr<TSoundInstance> loop = hum->Play(true);
	PlayFor(0.1);
	TSoundStream* stream = loop->GetStream();
	EXPECT_TRUE(static_cast<TSoundStreamData*>(stream->GetData())->IsSourcePlaying());

	// Deactivation does not count its calls: the single AppActivate(true) below undoes both.
	mManager->AppActivate(false);
	mManager->AppActivate(false);
	EXPECT_FALSE(mManager->IsActive());
	EXPECT_TRUE(stream->IsSystemPaused());
	EXPECT_FALSE(static_cast<TSoundStreamData*>(stream->GetData())->IsSourcePlaying());
	// Upkeep restarts a source that ran dry, so this also checks that a paused one is not taken
	// for such a source.
	PlayFor(0.2);
	EXPECT_TRUE(soundtest::Silent(Render(0.05)));

	// A play started while inactive starts paused.
	std::shared_ptr<TSoundInstance> late = hum->Play(true);
	EXPECT_TRUE(late->GetStream()->IsSystemPaused());
	EXPECT_FALSE(static_cast<TSoundStreamData*>(late->GetStream()->GetData())->IsSourcePlaying());

	// A volume set while the streams are paused must still be in force when they resume.
	mManager->SetVolume(0.5f);
	mManager->AppActivate(true);
	EXPECT_FALSE(stream->IsSystemPaused());
	EXPECT_FALSE(late->GetStream()->IsSystemPaused());
	EXPECT_TRUE(static_cast<TSoundStreamData*>(stream->GetData())->IsSourcePlaying());
	EXPECT_FLOAT_EQ(static_cast<TSoundStreamData*>(stream->GetData())->GetGain(), 0.5f);
	PlayFor(0.1);
	EXPECT_GT(soundtest::Peak(Render(0.05)), 4000);
}

TEST_F(SoundManagerTest, AStreamThatRanDryIsRestarted)
{
	// 3 s at 44.1 kHz mono: 0.74 s per buffer, so two buffers hold about 1.5 s.
	PutOgg("sounds/long.ogg", mksound::Tone(300, 3.0, 44100, 1, 0.5));
	std::shared_ptr<TSound> tone = TSound::Get("sounds/long", false, 0);
	std::shared_ptr<TSoundInstance> play = tone->Play(false);
	TSoundStreamData* data = static_cast<TSoundStreamData*>(play->GetStream()->GetData());
	EXPECT_EQ(data->GetQueuedBuffers(), 2);

	// Nobody services the stream for two seconds: both buffers run out.
	Render(2.0);
	EXPECT_FALSE(data->IsSourcePlaying());
	EXPECT_TRUE(soundtest::Silent(Render(0.05)));

	// About 1.5 s of the 3 s tone were queued and have played, so as much again is left to decode
	// and the stream is not complete.
	Service();
	EXPECT_TRUE(data->IsSourcePlaying()) << "refilled and started again";
	EXPECT_FALSE(play->GetStream()->StreamComplete());
	std::vector<int16_t> after = PlayFor(0.3);
	EXPECT_GT(soundtest::Peak(after), 8000);
	EXPECT_NEAR(soundtest::Frequency(after, soundtest::kMixRate, 1000, 12000), 300.0, 6.0);

	// Together with the 0.3 s above this outlasts the remaining 1.5 s, so the play must finish and
	// leave its sound.
	PlayFor(2.0);
	EXPECT_EQ(tone->GetInstanceCount(), 0u) << "and it still ends";
}

TEST_F(SoundManagerTest, StreamsFinishingInOnePassAreAllRemoved)
{
	PutOgg("sounds/tick.ogg", mksound::Tone(2000, 0.05, 22050, 1, 0.5));
	std::shared_ptr<TSound> tick = TSound::Get("sounds/tick", true, 0);
	std::shared_ptr<TSound> hum = TSound::Get("sounds/hum", true, 0);
	std::shared_ptr<TSoundInstance> a = tick->Play(false);
	std::shared_ptr<TSoundInstance> loop = hum->Play(true);
	std::shared_ptr<TSoundInstance> b = tick->Play(false);
	std::shared_ptr<TSoundInstance> c = tick->Play(false);
	// The ticks last 0.05 s, so all three have run out before the one Service call. Two of them
	// were started one after the other behind the loop, which would expose a removal that skips
	// the next entry.
	Render(0.2);
	Service();
	EXPECT_EQ(mManager->GetStreamCount(), 1u);
	EXPECT_EQ(tick->GetInstanceCount(), 0u);
	EXPECT_EQ(hum->GetInstanceCount(), 1u);
	EXPECT_EQ(a->GetStream(), nullptr);
	EXPECT_EQ(c->GetStream(), nullptr);
}

TEST_F(SoundManagerTest, ALoopOverAnEmptySoundIsKeptButSilent)
{
	mksound::TPcm nothing;
	nothing.mRate = 22050;
	PutOgg("sounds/empty.ogg", nothing);
	std::shared_ptr<TSound> empty = TSound::Get("sounds/empty", true, 0);
	// The file decodes properly and merely holds no samples, so this is not the case of a sound
	// that failed to load.
	ASSERT_NE(empty->GetData()->mSource, nullptr);
	std::shared_ptr<TSoundInstance> loop = empty->Play(true);
	ASSERT_NE(loop->GetStream(), nullptr);
	EXPECT_TRUE(loop->GetStream()->StreamComplete());
	PlayFor(0.1);
	EXPECT_EQ(mManager->GetStreamCount(), 1u) << "a looping stream is never retired";
	std::shared_ptr<TSoundInstance> once = empty->Play(false);
	Service();
	EXPECT_EQ(once->GetStream(), nullptr) << "a non-looping one ends at once";
	EXPECT_TRUE(empty->Kill());
}

TEST_F(SoundManagerTest, DelayedStopsAreReleasedOnTheMainThread)
{
	std::shared_ptr<TSound> hum = TSound::Get("sounds/hum", true, 0);
	std::shared_ptr<TSoundInstance> play = hum->Play(true);
	TSoundStream* stream = play->GetStream();
	// A delayed kill stops the source and moves the stream from the active list to the delayed
	// one. Service leaves it there; only HandleNotifications destroys it, after which the raw
	// pointer must not be followed.
	stream->Kill(true);
	EXPECT_EQ(mManager->GetStreamCount(), 0u);
	EXPECT_EQ(mManager->GetDelayedStopCount(), 1u);
	EXPECT_EQ(play->GetStream(), stream) << "still alive until the main thread lets it go";
	EXPECT_FALSE(static_cast<TSoundStreamData*>(stream->GetData())->IsSourcePlaying());
	Service();
	EXPECT_EQ(play->GetStream(), stream);
	mManager->HandleNotifications();
	EXPECT_EQ(mManager->GetDelayedStopCount(), 0u);
	EXPECT_EQ(play->GetStream(), nullptr);
	EXPECT_EQ(hum->GetInstanceCount(), 0u);
}

TEST_F(SoundManagerTest, DeletingTheManagerWhilePlaying)
{
	std::shared_ptr<TSound> hum = TSound::Get("sounds/hum", true, 0);
	std::shared_ptr<TSoundInstance> a = hum->Play(true);
	std::shared_ptr<TSoundInstance> b = hum->Play(false);
	PlayFor(0.1);
	// The manager goes with the platform, while the plays and the sound are still held here. They
	// must be left without pointers to dead streams, and mManager must not be used afterwards.
	mPlatform.reset();
	EXPECT_EQ(a->GetStream(), nullptr);
	EXPECT_EQ(b->GetStream(), nullptr);
	EXPECT_EQ(hum->GetInstanceCount(), 0u) << "every play's sound was told";
	// Without a manager Play returns null, whereas before Init it returns a play that has no
	// stream.
	EXPECT_EQ(hum->Play(false), nullptr);
}

class SoundManagerThreadTest : public TSoundTest {};

TEST_F(SoundManagerThreadTest, InitStartsOneThreadAndDeletionStopsIt)
{
	PutOgg("sounds/hum.ogg", mksound::Tone(300, 0.5, 22050, 1, 0.5));
	mPlatform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
	mManager = new TSoundManager(
		std::make_unique<TSoundManagerData>(TSoundManagerData::TLoopback{soundtest::kMixRate}));
	// Registering the manager with the platform lets sounds find it and makes the reset below
	// delete it.
	mPlatform->GetPlatformData()->mSoundManager = mManager;
	EXPECT_FALSE(mManager->IsInitialised());
	std::shared_ptr<TSound> hum = TSound::Get("sounds/hum", true, 0);
	std::shared_ptr<TSoundInstance> early = hum->Play(false);
	ASSERT_NE(early, nullptr);
	EXPECT_EQ(early->GetStream(), nullptr) << "streams refuse to start before Init";
	EXPECT_EQ(hum->GetInstanceCount(), 0u);

	EXPECT_TRUE(mManager->Init());
	// A repeated Init must report success as well.
	EXPECT_TRUE(mManager->Init());
	EXPECT_TRUE(mManager->IsInitialised());
	std::shared_ptr<TSoundInstance> loop = hum->Play(true);
	ASSERT_NE(loop->GetStream(), nullptr);
	for (int i = 0; i < 20; ++i) {
		Render(0.05); // the thread services meanwhile
		// A hum lasts ten rounds, so later rounds add plays while the thread is retiring earlier
		// ones.
		hum->Play(false);
	}
	mPlatform.reset(); // stops the thread first, then releases every stream
	EXPECT_EQ(loop->GetStream(), nullptr);
	EXPECT_EQ(hum->GetInstanceCount(), 0u);
}

TEST_F(SoundManagerThreadTest, WithoutAnOutputTheManagerDegradesToSilence)
{
	PutOgg("sounds/hum.ogg", mksound::Tone(300, 0.5, 22050, 1, 0.5));
	mPlatform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
	// A mixing rate OpenAL refuses: a device without a context.
	auto data = std::make_unique<TSoundManagerData>(TSoundManagerData::TLoopback{1});
	EXPECT_FALSE(data->HasContext());
	mManager = new TSoundManager(std::move(data));
	mPlatform->GetPlatformData()->mSoundManager = mManager;
	mManager->Init();
	std::shared_ptr<TSound> hum = TSound::Get("sounds/hum", true, 0);
	std::shared_ptr<TSoundInstance> play;
	{
		// The scope ends right after Play, so the expected OpenAL errors are tied to that call
		// alone.
		TExpectLogErrors alError("An OpenAL error was raised : 0x");
		play = hum->Play(true);
	}
	ASSERT_NE(play, nullptr);
	EXPECT_EQ(play->GetStream(), nullptr) << "the play is over at once";
	EXPECT_EQ(hum->GetInstanceCount(), 0u);
	// With no streams and no context, these calls must simply pass through.
	mManager->SetVolume(0.5f);
	mManager->AppActivate(false);
	mManager->AppActivate(true);
	mManager->HandleNotifications();
	EXPECT_EQ(mManager->GetStreamCount(), 0u);
	mPlatform.reset();
}

} // namespace
