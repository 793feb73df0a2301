// A real play through OpenAL Soft's wave-file output: the sound thread services the stream
// in real time, and the file the device wrote is checked for the tone.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "sound/sound.h"
#include "sound/soundinstance.h"
#include "sound/soundmanagermutex.h"
#include "sound/soundstream.h"
#include "platform/soundstreamdata.h"
#include "qmlib/sound/sound_testutil.h"
#include "support/poll.h"

namespace {

using soundtest::TSoundTest;

uint32_t LE32(std::string const& s, size_t at)
{
	return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8
		| uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

uint16_t LE16(std::string const& s, size_t at)
{
	return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

// True once the wave file being written holds a loud stretch followed by a tenth of a second
// of quiet (16-bit stereo at 44.1 kHz; the sizes in its header are only written at the end).
bool ToneEndedInFile(std::string const& bytes)
{
	size_t data = bytes.find("data");
	if (data == std::string::npos || data + 8 > bytes.size())
		return false;
	size_t const frameBytes = 4, quietFrames = 4410;
	size_t lastLoud = 0, frames = (bytes.size() - data - 8) / frameBytes;
	bool loud = false;
	for (size_t i = 0; i < frames; ++i) {
		int16_t left = int16_t(LE16(bytes, data + 8 + i * frameBytes));
		if (std::abs(int32_t(left)) > 2000) {
			loud = true;
			lastLoud = i;
		}
	}
	return loud && frames - lastLoud > quietFrames;
}

// The interleaved 16-bit samples and the format of a wave file as the device left it.
struct TWave {
	uint16_t mChannels = 0, mBits = 0;
	uint32_t mRate = 0;
	std::vector<int16_t> mSamples;
};

TWave ReadWave(std::string const& bytes)
{
	TWave wave;
	for (size_t at = 12; at + 8 <= bytes.size();) {
		std::string id = bytes.substr(at, 4);
		uint32_t size = LE32(bytes, at + 4);
		size_t body = at + 8;
		size = uint32_t(std::min<size_t>(size, bytes.size() - body));
		if (id == "fmt ") {
			wave.mChannels = LE16(bytes, body + 2);
			wave.mRate = LE32(bytes, body + 4);
			wave.mBits = LE16(bytes, body + 14);
		} else if (id == "data") {
			wave.mSamples.resize(size / 2);
			std::memcpy(wave.mSamples.data(), bytes.data() + body, wave.mSamples.size() * 2);
		}
		at = body + size + (size & 1);
	}
	return wave;
}

// Stereo frames the device has written so far (the header's sizes come only at the end).
size_t FramesWritten(std::string const& bytes)
{
	size_t data = bytes.find("data");
	return data == std::string::npos || data + 8 > bytes.size() ? 0 : (bytes.size() - data - 8) / 4;
}

class SoundWaveTest : public TSoundTest {
protected:
	// OpenAL's output goes to out.wav (16-bit stereo at 44.1 kHz) in the current folder,
	// which is the test's own temporary folder. OpenAL reads its configuration only once, when
	// it first starts in the process, so the file is named relative to the folder the device
	// opens it in: a later test of the same process gets a file of its own too.
	void UseWaveOutput()
	{
		std::string conf = (mRoot / "alsoft.conf").string();
		{
			std::ofstream out(conf);
			out << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
			    << "[wave]\nfile=out.wav\n";
		}
		setenv("ALSOFT_CONF", conf.c_str(), 1);
		setenv("ALSOFT_DRIVERS", "wave", 1);
	}

	// Waits until the device has written the given number of frames more than it had.
	void WaitForOutput(size_t frames)
	{
		size_t const from = FramesWritten(Disk("out.wav"));
		EXPECT_TRUE(testpoll::Poll([&] { return FramesWritten(Disk("out.wav")) >= from + frames; },
			std::chrono::milliseconds(5)))
			<< "the device stopped writing";
	}
};

TEST_F(SoundWaveTest, AToneReachesTheWaveOutput)
{
	UseWaveOutput();
	PutOgg("sounds/tone.ogg", mksound::Tone(440, 0.25, 44100, 1, 0.5), 0.6f);
	mPlatform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
	ASSERT_TRUE(mPlatform->InitSound());
	std::shared_ptr<TSound> tone = TSound::Get("sounds/tone", true, 0);
	std::shared_ptr<TSoundInstance> play = tone->Play(false);
	ASSERT_NE(play, nullptr);
	ASSERT_NE(play->GetStream(), nullptr);

	// The sound thread plays it out and retires it (in about 0.3 s on an idle machine).
	testpoll::Poll([&] { return tone->GetInstanceCount() == 0; }, std::chrono::milliseconds(5));
	if (TSoundStream* stream = play->GetStream()) {
		SoundManagerMutex::TLock lock;
		TSoundStreamData* data = static_cast<TSoundStreamData*>(stream->GetData());
		ADD_FAILURE() << "still playing: source playing " << data->IsSourcePlaying() << ", queued "
		              << data->GetQueuedBuffers() << ", complete " << data->IsComplete()
		              << ", paused " << data->IsPaused() << ", system paused "
		              << stream->IsSystemPaused();
	}
	EXPECT_EQ(tone->GetInstanceCount(), 0u);
	EXPECT_EQ(play->GetStream(), nullptr);
	// The device writes what it mixed as it goes: wait until the file holds the whole tone and
	// some quiet after it.
	EXPECT_TRUE(testpoll::Poll([&] { return ToneEndedInFile(Disk("out.wav")); }))
		<< "the end of the tone never reached the file";
	mPlatform.reset(); // closes the device, which completes the file

	std::string bytes = Disk("out.wav");
	ASSERT_GT(bytes.size(), 44u) << bytes;
	ASSERT_EQ(bytes.substr(0, 4), "RIFF");
	ASSERT_EQ(bytes.substr(8, 4), "WAVE");
	TWave wave = ReadWave(bytes);
	uint16_t channels = wave.mChannels, bits = wave.mBits;
	uint32_t rate = wave.mRate;
	std::vector<int16_t> const& samples = wave.mSamples;
	ASSERT_EQ(channels, 2);
	ASSERT_EQ(bits, 16);
	ASSERT_EQ(rate, 44100u);

	// The tone: where the output is loud, and its pitch there.
	auto const [first, last] = soundtest::LoudSpan(samples, 2000);
	ASSERT_LT(first, last) << "nothing was heard";
	double seconds = double(last - first) / rate;
	EXPECT_NEAR(seconds, 0.25, 0.03);
	EXPECT_GT(soundtest::Peak(samples, first, last), 6000);
	EXPECT_NEAR(soundtest::Frequency(samples, int32_t(rate), first, last), 440.0, 8.0);
}

// The sound thread sleeps until a buffer is due instead of polling: with nothing playing it
// makes no pass at all, and a looping stream is refilled a few times a second, in time, so
// that the device's output has no gap. The device's own output is the clock here.
TEST_F(SoundWaveTest, TheSoundThreadSleepsUntilARefillIsDueAndTheLoopHasNoGap)
{
	UseWaveOutput();
	// Stereo at 44.1 kHz: a buffer holds 0.37 s, so two seconds need five refills or more.
	PutOgg("sounds/hum.ogg", mksound::Tone(330, 0.5, 44100, 2, 0.5), 0.6f);
	mPlatform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
	ASSERT_TRUE(mPlatform->InitSound());
	TSoundManager* manager = mPlatform->GetSoundManager();
	constexpr size_t kRate = 44100;

	// Idle: the thread's first pass, then nothing while the device writes a quarter second.
	testpoll::Poll([&] { return manager->GetPassCount() >= 1; }, std::chrono::milliseconds(1));
	uint64_t const idle = manager->GetPassCount();
	WaitForOutput(kRate / 4);
	EXPECT_EQ(manager->GetPassCount(), idle) << "passes while nothing plays";

	std::shared_ptr<TSound> hum = TSound::Get("sounds/hum", true, 0);
	std::shared_ptr<TSoundInstance> play = hum->Play(true);
	ASSERT_NE(play, nullptr);
	ASSERT_NE(play->GetStream(), nullptr);
	uint64_t const started = manager->GetPassCount();
	WaitForOutput(2 * kRate);
	uint64_t const passes = manager->GetPassCount() - started;
	// Polling every millisecond would make 2000 passes; sleeping until each buffer is due
	// makes one every kMaxPassWaitMs at most, and a few short ones around each refill.
	EXPECT_LT(passes, 200u);
	EXPECT_GE(passes, 5u) << "the loop was refilled";
	play->Kill();
	mPlatform.reset(); // closes the device, which completes the file

	TWave wave = ReadWave(Disk("out.wav"));
	ASSERT_EQ(wave.mChannels, 2);
	std::vector<int16_t> const& samples = wave.mSamples;
	auto const [first, last] = soundtest::LoudSpan(samples, 2000);
	ASSERT_LT(first, last) << "nothing was heard";
	EXPECT_GE(last - first, 2 * kRate - kRate / 10);
	// Every 20 ms of the play is loud (the tone fades over 5 ms at each end of the loop): a
	// refill that came late would leave a stretch of quiet.
	size_t const window = kRate / 50;
	for (size_t at = first; at + window <= last; at += window) {
		if (soundtest::Peak(samples, at, at + window) < 2000) {
			ADD_FAILURE() << "quiet at " << double(at - first) / kRate << " s into the play";
			break;
		}
	}
}

} // namespace
