/*
 * Plays generated Ogg tones through the sound classes and checks the mixed output, the buffers
 * queued and the streams the manager counts. Two tests go through TSound and measure the frequency
 * and loudness of what PlayFor returns. The others build a TSoundStream directly, so that they can
 * look into its platform data and drop their own reference while it plays. Init comes before Play,
 * and output appears as PlayFor advances the mix.
 */
#include <gtest/gtest.h>

#include "sound/memdatasource.h"
#include "sound/sound.h"
#include "sound/soundinstance.h"
#include "sound/streamnotify.h"
#include "sound/streamspooler.h"
#include "sound/soundstream.h"
#include "platform/soundstreamdata.h"
#include "qmlib/sound/sound_testutil.h"

namespace {

using soundtest::TSoundTest;

// Keeps the address of a stream at each call, in order. The addresses are only compared, so they
// may outlive their streams.
class TCountingNotify : public TStreamNotify {
public:
	void StreamFinished(TSoundStream* stream) override { mFinished.push_back(stream); }
	std::vector<TSoundStream*> mFinished;
};

class SoundStreamTest : public TSoundTest {
protected:
	void SetUp() override
	{
		TSoundTest::SetUp();
		MakePlatform();
	}

	// Builds an initialised stream that is not yet playing, with bit rate and channels taken from
	// the data source. The notify may be null.
	std::shared_ptr<TSoundStream> MakeStream(char const* name, bool loop,
		std::shared_ptr<TStreamNotify> const& notify)
	{
		std::shared_ptr<TSoundDataSource> source = TSoundDataSourceFactory::Create(name, false);
		EXPECT_NE(source, nullptr) << name;
		auto stream = std::make_shared<TSoundStream>(mPlatform.get(), new TStreamSpooler(source),
			loop, 0, notify);
		EXPECT_TRUE(stream->Init(source->GetBitRate(), source->GetChannels(), 16, 2.0f));
		return stream;
	}
};

TEST_F(SoundStreamTest, MonoAndStereoAreHandedOverInTheirFormats)
{
	PutOgg("sounds/mono.ogg", mksound::Tone(1000, 1.0, 22050, 1, 0.5));
	PutOgg("sounds/stereo.ogg", mksound::Tone(1000, 1.0, 22050, 2, 0.5));
	for (char const* name : {"sounds/mono", "sounds/stereo"}) {
		std::shared_ptr<TSound> sound = TSound::Get(name, false, 0);
		std::shared_ptr<TSoundInstance> play = sound->Play(false);
		std::vector<int16_t> heard = PlayFor(0.3);
		EXPECT_NEAR(soundtest::Frequency(heard, soundtest::kMixRate, 1000, 12000), 1000.0, 15.0)
			<< name;
		EXPECT_GT(soundtest::Peak(heard), 8000) << name;
		// Only 0.3 s of the 1.0 s tone has played; without this the mono sound could run on into
		// the stereo round.
		sound->Kill();
	}
}

TEST_F(SoundStreamTest, SixChannelsPlayTheirWholeLengthAsAStereoMix)
{
	// 5.1 in Vorbis order: front left, centre, front right, rear left, rear right, LFE. A
	// tone on each front side; the low-frequency channel is left out of the mix. (At
	// 22.05 kHz: the encoder library leaks a setup block for 5.1 at 44.1 kHz.)
	PutOgg("sounds/surround.ogg",
		soundtest::Surround({441, 0, 882, 0, 0, 60}, 1.0, 22050, 0.9), 0.6f);
	for (bool inMemory : {false, true}) {
		SCOPED_TRACE(inMemory ? "in memory" : "streamed");
		std::shared_ptr<TSound> sound = TSound::Get("sounds/surround", inMemory, 0);
		// Capturing starts before Play so that errors raised while the first buffers are handed
		// over are seen too.
		testing::internal::CaptureStderr();
		std::shared_ptr<TSoundInstance> play = sound->Play(false);
		EXPECT_NE(play->GetStream(), nullptr);
		// Longer than the 1.0 s sound, so the instance has ended by itself when the count is
		// checked.
		std::vector<int16_t> heard = PlayFor(1.5);
		std::string errors = testing::internal::GetCapturedStderr();
		EXPECT_EQ(errors.find("OpenAL error"), std::string::npos) << errors;
		EXPECT_EQ(sound->GetInstanceCount(), 0u) << "played to its end";

		// Where the output is loud, and what is heard on each side there.
		auto const [first, last] = soundtest::LoudSpan(heard, 1000);
		// Must stop the test here: with an empty span the unsigned bounds below would be
		// meaningless.
		ASSERT_LT(first, last) << "nothing was heard";
		EXPECT_NEAR(double(last - first) / soundtest::kMixRate, 1.0, 0.03);
		// Keeps the measurement clear of the edges of the sound.
		size_t from = first + 2000, to = last - 2000;
		// The last argument picks the side: 0 must carry the 441 Hz of the first channel, 1 the
		// 882 Hz of the third.
		EXPECT_NEAR(soundtest::Frequency(heard, soundtest::kMixRate, from, to, 0), 441.0, 4.0);
		EXPECT_NEAR(soundtest::Frequency(heard, soundtest::kMixRate, from, to, 1), 882.0, 8.0);
		EXPECT_GT(soundtest::Peak(heard, from, to, 0), 4000);
		EXPECT_GT(soundtest::Peak(heard, from, to, 1), 4000);
	}
}

TEST_F(SoundStreamTest, ShortSoundsQueueOneBufferUnlessTheyLoop)
{
	PutOgg("sounds/blip.ogg", mksound::Tone(800, 0.1, 22050, 1, 0.5));
	auto notify = std::make_shared<TCountingNotify>();
	std::shared_ptr<TSoundStream> once = MakeStream("sounds/blip", false, notify);
	std::shared_ptr<TSoundStream> loop = MakeStream("sounds/blip", true, notify);
	once->Play(false);
	loop->Play(false);
	EXPECT_EQ(static_cast<TSoundStreamData*>(once->GetData())->GetQueuedBuffers(), 1);
	EXPECT_EQ(static_cast<TSoundStreamData*>(loop->GetData())->GetQueuedBuffers(), 2)
		<< "a short loop fills both by wrapping";
	EXPECT_EQ(mManager->GetStreamCount(), 2u);

	// Kept for comparison only; the stream is gone once the pass has finished it.
	TSoundStream* raw = once.get();
	once.reset();
	loop.reset();
	// Outlasts the 0.1 s blip, so the plain stream ends while the looping one stays registered.
	PlayFor(0.3);
	EXPECT_EQ(notify->mFinished, std::vector<TSoundStream*>{raw}) << "told once, by the pass";
	EXPECT_EQ(mManager->GetStreamCount(), 1u);
}

TEST_F(SoundStreamTest, KillDestroysTheStreamBeforeReturning)
{
	PutOgg("sounds/hum.ogg", mksound::Tone(300, 0.5, 22050, 1, 0.5));
	auto notify = std::make_shared<TCountingNotify>();
	std::shared_ptr<TSoundStream> stream = MakeStream("sounds/hum", true, notify);
	stream->Play(false);
	std::weak_ptr<TSoundStream> weak = stream;
	TSoundStream* raw = stream.get();
	// From here the test holds no reference, so the stream living on shows that playing keeps it
	// alive.
	stream.reset();
	PlayFor(0.1);
	ASSERT_FALSE(weak.expired());
	// The temporary from lock() dies with this statement; a named shared_ptr would keep the stream
	// from expiring.
	weak.lock()->Kill(false);
	EXPECT_TRUE(weak.expired());
	EXPECT_EQ(notify->mFinished, std::vector<TSoundStream*>{raw});
	EXPECT_EQ(mManager->GetStreamCount(), 0u);
}

TEST_F(SoundStreamTest, PauseAndResumeOnlyChangeWhatNeedsIt)
{
	PutOgg("sounds/hum.ogg", mksound::Tone(300, 0.5, 22050, 1, 0.5));
	std::shared_ptr<TSoundStream> stream = MakeStream("sounds/hum", true, nullptr);
	stream->Play(false);
	TSoundStreamData* data = static_cast<TSoundStreamData*>(stream->GetData());
	data->Resume(); // running: nothing to do
	EXPECT_TRUE(data->IsSourcePlaying());
	data->Pause();
	// A second Pause must change nothing, and one Resume still undoes both.
	data->Pause();
	EXPECT_TRUE(data->IsPaused());
	EXPECT_FALSE(data->IsSourcePlaying());
	EXPECT_TRUE(stream->Stream(false)) << "a paused stream is left alone";
	EXPECT_FALSE(data->IsSourcePlaying());
	data->Resume();
	EXPECT_TRUE(data->IsSourcePlaying());
	// A looping stream does not end by itself.
	stream->Kill(false);
}

TEST_F(SoundStreamTest, AStreamOfAnUninitialisedManagerIsNeverRegistered)
{
	PutOgg("sounds/hum.ogg", mksound::Tone(300, 0.5, 22050, 1, 0.5));
	// Swaps in a manager that is never initialised. The platform data is redirected before the
	// stream is built, so that nothing reaches the deleted one.
	delete mManager;
	mManager = new TSoundManager(
		std::make_unique<TSoundManagerData>(TSoundManagerData::TLoopback{soundtest::kMixRate}));
	mPlatform->GetPlatformData()->mSoundManager = mManager;
	std::shared_ptr<TSoundDataSource> source = TSoundDataSourceFactory::Create("sounds/hum", false);
	// Built by hand because MakeStream expects Init to succeed.
	auto stream = std::make_shared<TSoundStream>(mPlatform.get(), new TStreamSpooler(source), false,
		0, nullptr);
	EXPECT_FALSE(stream->Init(22050, 1, 16, 2.0f));
	EXPECT_FALSE(static_cast<TSoundStreamData*>(stream->GetData())->HasSource());
	// Play and Kill must be harmless after a failed Init, with no source to act on.
	stream->Play(false);
	stream->Kill(false);
	EXPECT_EQ(mManager->GetStreamCount(), 0u);
}

} // namespace
