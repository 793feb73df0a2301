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

class SoundWaveTest : public TSoundTest {};

TEST_F(SoundWaveTest, AToneReachesTheWaveOutput)
{
	std::string wave = (mRoot / "out.wav").string();
	std::string conf = (mRoot / "alsoft.conf").string();
	{
		std::ofstream out(conf);
		out << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
		    << "[wave]\nfile=" << wave << "\n";
	}
	// Read once, when OpenAL first starts in this process: set before anything opens it.
	setenv("ALSOFT_CONF", conf.c_str(), 1);
	setenv("ALSOFT_DRIVERS", "wave", 1);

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
	// Walk the chunks for the format and the data.
	uint16_t channels = 0, bits = 0;
	uint32_t rate = 0;
	std::vector<int16_t> samples;
	for (size_t at = 12; at + 8 <= bytes.size();) {
		std::string id = bytes.substr(at, 4);
		uint32_t size = LE32(bytes, at + 4);
		size_t body = at + 8;
		size = uint32_t(std::min<size_t>(size, bytes.size() - body));
		if (id == "fmt ") {
			channels = LE16(bytes, body + 2);
			rate = LE32(bytes, body + 4);
			bits = LE16(bytes, body + 14);
		} else if (id == "data") {
			samples.resize(size / 2);
			std::memcpy(samples.data(), bytes.data() + body, samples.size() * 2);
		}
		at = body + size + (size & 1);
	}
	ASSERT_EQ(channels, 2);
	ASSERT_EQ(bits, 16);
	ASSERT_EQ(rate, 44100u);

	// The tone: where the output is loud, and its pitch there.
	size_t frames = samples.size() / 2, first = frames, last = 0;
	for (size_t i = 0; i < frames; ++i) {
		if (std::abs(int32_t(samples[i * 2])) > 2000) {
			first = std::min(first, i);
			last = i;
		}
	}
	ASSERT_LT(first, last) << "nothing was heard";
	double seconds = double(last - first) / rate;
	EXPECT_NEAR(seconds, 0.25, 0.03);
	EXPECT_GT(soundtest::Peak(samples, first, last), 6000);
	EXPECT_NEAR(soundtest::Frequency(samples, int32_t(rate), first, last), 440.0, 8.0);
}

} // namespace
