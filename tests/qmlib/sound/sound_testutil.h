#pragma once

// Sound tests: a temporary resources folder with generated Ogg Vorbis files, the Ogg
// builder registered, an asset manager installed, the debug log captured, and on request a
// platform whose sound manager mixes into OpenAL's loopback device, so that tests decide
// when sound time passes and what was heard.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/assetmanager.h"
#include "files/file.h"
#include "app/platform.h"
#include "sound/sounddatasourcefactory.h"
#include "sound/soundmanager.h"
#include "qmlib/files/file_testutil.h"
#include "mksound.h"
#include "base/debug.h"
#include "platform/oggdatasource.h"
#include "platform/platformdata.h"
#include "platform/soundmanagerdata.h"

namespace soundtest {

constexpr int32_t kMixRate = 44100;

class TSoundTest : public filetest::TFileLayerTest {
protected:
	void SetUp() override
	{
		filetest::TFileLayerTest::SetUp();
		TSoundDataSourceFactory::mBuilderMap.clear();
		TOggDataSource::Register();
		TAssetManager::SetInstance(&mAssets);
		SetDbgSink([this](char const* line) { mLog.push_back(line); });
	}

	void TearDown() override
	{
		mPlatform.reset();
		SetDbgSink({});
		TAssetManager::SetInstance(nullptr);
		TSoundDataSourceFactory::mBuilderMap.clear();
		filetest::TFileLayerTest::TearDown();
	}

	// Writes an Ogg file below the assets folder and rescans, so that its name resolves.
	void PutOgg(std::string const& name, mksound::TPcm const& pcm, float quality = 0.3f)
	{
		std::string bytes = mksound::EncodeOgg(pcm, quality);
		ASSERT_FALSE(bytes.empty());
		Put("assets/" + name, bytes);
		TFile::ScanForResources();
	}

	// A platform whose sound manager renders into a loopback device and runs no thread:
	// the test runs the servicing pass (Service) and the mixer (Render) itself.
	TSoundManager* MakePlatform(int32_t mixRate = kMixRate)
	{
		mPlatform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
		auto data = std::make_unique<TSoundManagerData>(TSoundManagerData::TLoopback{mixRate});
		mManager = new TSoundManager(std::move(data));
		mManager->InitWithoutThread();
		mPlatform->GetPlatformData()->mSoundManager = mManager;
		return mManager;
	}

	void Service() { mManager->InternalHandleNotifications(true); }

	// Mixes seconds of output; returns the interleaved stereo samples.
	std::vector<int16_t> Render(double seconds)
	{
		uint32_t frames = uint32_t(std::lround(seconds * kMixRate));
		std::vector<int16_t> out(size_t(frames) * 2, 0);
		EXPECT_TRUE(mManager->GetData()->RenderLoopback(out.data(), frames));
		return out;
	}

	// Alternates mixing and servicing in steps, as the sound thread would.
	std::vector<int16_t> PlayFor(double seconds, double step = 0.05)
	{
		std::vector<int16_t> all;
		for (double t = 0; t < seconds - 1e-9; t += step) {
			Service();
			std::vector<int16_t> part = Render(step);
			all.insert(all.end(), part.begin(), part.end());
		}
		Service();
		return all;
	}

	bool Logged(std::string const& line) const
	{
		for (std::string const& l : mLog)
			if (l == line)
				return true;
		return false;
	}

	TAssetManager mAssets;
	std::vector<std::string> mLog;
	std::unique_ptr<TPlatform> mPlatform;
	TSoundManager* mManager = nullptr; // owned by the platform
};

// Speakers of a surround file: one tone per channel (a frequency of 0 leaves the channel
// silent), interleaved in Vorbis channel order.
inline mksound::TPcm Surround(std::vector<double> const& hz, double seconds, int32_t rate,
	double amplitude)
{
	mksound::TPcm pcm;
	pcm.mRate = rate;
	pcm.mChannels = int32_t(hz.size());
	for (size_t c = 0; c < hz.size(); ++c) {
		mksound::TPcm one = mksound::Tone(hz[c] > 0 ? hz[c] : 100, seconds, rate, 1, amplitude);
		pcm.mSamples.resize(one.mSamples.size() * hz.size());
		for (size_t i = 0; i < one.mSamples.size(); ++i)
			pcm.mSamples[i * hz.size() + c] = hz[c] > 0 ? one.mSamples[i] : 0;
	}
	return pcm;
}

// Largest absolute sample of one channel (0 left, 1 right) in an interleaved stereo range.
inline int32_t Peak(std::vector<int16_t> const& s, size_t fromFrame = 0, size_t toFrame = SIZE_MAX,
	size_t channel = 0)
{
	int32_t peak = 0;
	toFrame = std::min(toFrame, s.size() / 2);
	for (size_t i = fromFrame; i < toFrame; ++i)
		peak = std::max(peak, std::abs(int32_t(s[i * 2 + channel])));
	return peak;
}

// The first and last frame whose left channel is louder than the threshold in an interleaved
// stereo buffer; first > last (nothing loud) when there is none.
inline std::pair<size_t, size_t> LoudSpan(std::vector<int16_t> const& s, int32_t threshold)
{
	size_t const frames = s.size() / 2;
	size_t first = frames, last = 0;
	for (size_t i = 0; i < frames; ++i) {
		if (std::abs(int32_t(s[i * 2])) > threshold) {
			first = std::min(first, i);
			last = i;
		}
	}
	return {first, last};
}

// Silence as the mixer makes it: after a short fade-out of what just stopped, nothing above
// the dither of the 16-bit output.
inline bool Silent(std::vector<int16_t> const& s)
{
	return Peak(s, 1024) <= 4;
}

// Frequency from the rising zero crossings of one channel (0 left, 1 right) in a frame range.
inline double Frequency(std::vector<int16_t> const& s, int32_t rate, size_t fromFrame, size_t toFrame,
	size_t channel = 0)
{
	toFrame = std::min(toFrame, s.size() / 2);
	size_t first = 0, last = 0, count = 0;
	for (size_t i = fromFrame + 1; i < toFrame; ++i) {
		if (s[(i - 1) * 2 + channel] < 0 && s[i * 2 + channel] >= 0) {
			if (count == 0)
				first = i;
			last = i;
			++count;
		}
	}
	if (count < 2)
		return 0.0;
	return double(count - 1) * rate / double(last - first);
}

} // namespace soundtest
