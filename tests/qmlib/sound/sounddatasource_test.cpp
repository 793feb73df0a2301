#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/debug.h"
#include "sound/memdatasource.h"
#include "app/platform.h"
#include "sound/sounddatasourcebuilder.h"
#include "sound/streamspooler.h"
#include "platform/oggdatasource.h"
#include "platform/oggmem.h"
#include "qmlib/sound/sound_testutil.h"
#include "support/logexpect.h"
#include "support/oggpages.h"
#include "support/sourcedir.h"

namespace {

using soundtest::TSoundTest;

// PCM whose byte i is (i * 7) & 0xFF, optionally delivering fewer bytes than it claims.
// With a chunk, each read delivers at most that many bytes, in whole frames, as a decoder
// hands out what it has decoded so far.
class TPatternSource : public TSoundDataSource {
public:
	TPatternSource(uint32_t claimed, uint32_t real, int32_t channels = 2, uint32_t chunk = 0)
		: mClaimed(claimed), mReal(real), mChannels(channels), mChunk(chunk) {}
	uint32_t Read(void* buffer, uint32_t position, uint32_t length) override
	{
		++mReads;
		if (position >= mReal)
			return 0;
		length = std::min(length, mReal - position);
		if (mChunk > 0) {
			length = std::min(length, mChunk);
			length -= length % uint32_t(mChannels * 2);
		}
		for (uint32_t i = 0; i < length; ++i)
			static_cast<uint8_t*>(buffer)[i] = Byte(position + i);
		return length;
	}
	uint64_t GetRawLength() override { return mClaimed; }
	int32_t GetBitRate() override { return 1000; }
	int32_t GetChannels() override { return mChannels; }
	double GetSeconds() override { return double(mClaimed) / (1000.0 * 2 * mChannels); }
	static uint8_t Byte(uint32_t i) { return uint8_t((i * 7) & 0xFF); }

	uint32_t mClaimed, mReal;
	int32_t mChannels;
	uint32_t mChunk;
	int mReads = 0;
};

// --- The spooler ---

TEST(StreamSpoolerTest, TheLastBytesOfANonLoopingSourceThenNothing)
{
	auto source = std::make_shared<TPatternSource>(101000, 101000);
	TStreamSpooler spooler(source);
	std::vector<uint8_t> buffer(65536, 0xEE);
	uint32_t got = 0;
	ASSERT_TRUE(spooler.StreamToBuffer(65536, buffer.data(), &got, false));
	EXPECT_EQ(got, 65536u);
	spooler.SetPosition(0.0f);
	// Move to 1,000 bytes before the end by reading the rest in one go.
	std::vector<uint8_t> skip(100000);
	spooler.StreamToBuffer(100000, skip.data(), &got, false);

	std::fill(buffer.begin(), buffer.end(), 0xEE);
	EXPECT_FALSE(spooler.StreamToBuffer(65536, buffer.data(), &got, false));
	EXPECT_EQ(got, 1000u);
	EXPECT_EQ(buffer[0], TPatternSource::Byte(100000));
	EXPECT_EQ(buffer[999], TPatternSource::Byte(100999));
	EXPECT_TRUE(std::all_of(buffer.begin() + 1000, buffer.end(), [](uint8_t b) { return b == 0; }));

	EXPECT_FALSE(spooler.StreamToBuffer(65536, buffer.data(), &got, false));
	EXPECT_EQ(got, 0u);
}

TEST(StreamSpoolerTest, SourcesThatDeliverInWholeFramesOrInPiecesKeepTheirTail)
{
	// 65,536 bytes are no whole number of 12-byte (six-channel) or 6-byte frames: each
	// fill takes the whole frames that fit, and a read that delivers less than asked is
	// no end.
	struct TCase {
		int32_t channels;
		uint32_t chunk;
	} const cases[] = {{6, 1u << 30}, {3, 1u << 30}, {2, 4000}, {1, 1001}, {6, 100}};
	for (TCase const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.channels << " channels, chunk " << c.chunk);
		uint32_t frame = uint32_t(c.channels) * 2;
		uint32_t length = frame * 20000;
		auto source = std::make_shared<TPatternSource>(length, length, c.channels, c.chunk);
		TStreamSpooler spooler(source);
		std::vector<uint8_t> buffer(65536), all;
		uint32_t got = 0;
		bool more = true;
		for (int calls = 0; more && calls < 100; ++calls) {
			more = spooler.StreamToBuffer(65536, buffer.data(), &got, false);
			if (more)
				EXPECT_EQ(got, 65536 - 65536 % frame);
			EXPECT_EQ(got % frame, 0u);
			EXPECT_TRUE(std::all_of(buffer.begin() + got, buffer.end(), [](uint8_t b) { return b == 0; }));
			all.insert(all.end(), buffer.begin(), buffer.begin() + got);
		}
		ASSERT_EQ(all.size(), length) << "the whole sound, up to its last frame";
		for (uint32_t i = 0; i < length; ++i)
			ASSERT_EQ(all[i], TPatternSource::Byte(i)) << i;
	}
}

TEST(StreamSpoolerTest, ALoopingReadWrapsAndFillsTheBuffer)
{
	auto source = std::make_shared<TPatternSource>(101000, 101000);
	TStreamSpooler spooler(source);
	std::vector<uint8_t> skip(100000);
	uint32_t got = 0;
	spooler.StreamToBuffer(100000, skip.data(), &got, true);

	std::vector<uint8_t> buffer(65536);
	EXPECT_TRUE(spooler.StreamToBuffer(65536, buffer.data(), &got, true));
	EXPECT_EQ(got, 65536u);
	EXPECT_EQ(buffer[999], TPatternSource::Byte(100999));
	EXPECT_EQ(buffer[1000], TPatternSource::Byte(0)) << "the start follows the end";
	EXPECT_EQ(buffer[65535], TPatternSource::Byte(64535));
	EXPECT_EQ(spooler.GetPosition(), 64536u);
}

TEST(StreamSpoolerTest, ALoopShorterThanTheBufferRepeatsWithin)
{
	auto source = std::make_shared<TPatternSource>(400, 400);
	TStreamSpooler spooler(source);
	std::vector<uint8_t> buffer(1000);
	uint32_t got = 0;
	EXPECT_TRUE(spooler.StreamToBuffer(1000, buffer.data(), &got, true));
	EXPECT_EQ(got, 1000u);
	for (uint32_t i = 0; i < 1000; ++i)
		ASSERT_EQ(buffer[i], TPatternSource::Byte(i % 400)) << i;
}

TEST(StreamSpoolerTest, EmptyOrFailingSourcesEndInsteadOfSpinning)
{
	std::vector<uint8_t> buffer(4096, 0xEE);
	uint32_t got = 7;
	// Nothing at all, looping: one pass that delivers nothing ends the fill.
	TStreamSpooler empty(std::make_shared<TPatternSource>(0, 0));
	EXPECT_FALSE(empty.StreamToBuffer(4096, buffer.data(), &got, true));
	EXPECT_EQ(got, 0u);
	EXPECT_EQ(buffer[0], 0);

	// A source that claims 1,000 bytes but delivers none (a decoder failing at once).
	auto failing = std::make_shared<TPatternSource>(1000, 0);
	TStreamSpooler spooler(failing);
	EXPECT_FALSE(spooler.StreamToBuffer(4096, buffer.data(), &got, true));
	EXPECT_EQ(got, 0u);
	EXPECT_LT(failing->mReads, 4);

	// No source, or nothing asked for: nothing to do, and the data "goes on".
	TStreamSpooler none(nullptr);
	EXPECT_TRUE(none.StreamToBuffer(16, buffer.data(), &got, false));
	EXPECT_EQ(got, 0u);
	EXPECT_TRUE(spooler.StreamToBuffer(0, buffer.data(), &got, false));
}

TEST(StreamSpoolerTest, PositionsFallOnWholeFrames)
{
	auto source = std::make_shared<TPatternSource>(4000, 4000); // 1,000 stereo frames at 1 kHz
	TStreamSpooler spooler(source);
	spooler.SetPosition(0.5f);
	EXPECT_EQ(spooler.GetPosition(), 2000u);
	spooler.SetPosition(0.0003f);
	EXPECT_EQ(spooler.GetPosition(), 0u);
	spooler.SetPosition(99.0f);
	EXPECT_EQ(spooler.GetPosition(), 4000u);
	spooler.SetPosition(std::nanf(""));
	EXPECT_EQ(spooler.GetPosition(), 0u);
	EXPECT_FLOAT_EQ(spooler.GetLength(), 1.0f);
}

// --- The in-memory copy ---

TEST(MemDataSourceTest, CopiesTheWholeSourceAndReadsWithinIt)
{
	auto source = std::make_shared<TPatternSource>(100000, 100000);
	TMemDataSource mem(source);
	EXPECT_EQ(mem.GetRawLength(), 100000u);
	EXPECT_EQ(mem.GetChannels(), 2);
	EXPECT_EQ(mem.GetBitRate(), 1000);
	std::vector<uint8_t> buffer(64);
	EXPECT_EQ(mem.Read(buffer.data(), 99990, 64), 10u);
	EXPECT_EQ(buffer[9], TPatternSource::Byte(99999));
	EXPECT_EQ(mem.Read(buffer.data(), 100000, 64), 0u);
	EXPECT_EQ(mem.Read(buffer.data(), 0xFFFFFFF0u, 64), 0u);
}

TEST(MemDataSourceTest, ADamagedSourceIsKeptAtWhatItDelivered)
{
	// Claims 200 MB, holds 10,002 bytes: nothing near the claim is allocated, and the copy
	// ends on a whole frame.
	auto source = std::make_shared<TPatternSource>(200u * 1024 * 1024, 10002);
	TMemDataSource mem(source);
	EXPECT_EQ(mem.GetRawLength(), 10000u);
}

// --- The factory ---

class TRecordingBuilder : public TSoundDataSourceBuilder {
public:
	std::shared_ptr<TSoundDataSource> Create(str name, bool stream) override
	{
		mNames.push_back(std::string(name.c_str()) + (stream ? " stream" : " memory"));
		return std::make_shared<TPatternSource>(4, 4);
	}
	std::vector<std::string> mNames;
};

class SoundFactoryTest : public TSoundTest {};

TEST_F(SoundFactoryTest, ChoosesByExtensionElseProbesTheRegisteredOnes)
{
	TRecordingBuilder wav, ogg;
	TSoundDataSourceFactory::Register("wav", &wav);
	TSoundDataSourceFactory::Register("ogg", &ogg);
	Put("assets/music/theme.ogg", "x");
	Put("assets/sfx.old/boom.ogg", "x");
	Put("assets/sfx/beep.wav", "x");
	TFile::ScanForResources();

	struct TCase {
		char const* name;
		TRecordingBuilder* builder; // null: no source
	} const cases[] = {
		{"music/theme", &ogg},        // probed
		{"music/theme.ogg", &ogg},    // by its extension, without probing
		{"music/theme.OGG", nullptr}, // extensions are case-sensitive: "theme.OGG.ogg" is not there
		{"sfx.old/boom", &ogg},       // a dot in a folder name is no extension
		{"sfx/beep", &wav},
		{"sfx/beep.mp3", nullptr},    // unregistered extension: probed as beep.mp3.ogg, .wav
		{"missing", nullptr},
		{"../assets/music/theme", nullptr}, // a name may not leave its folder
	};
	for (TCase const& c : cases) {
		wav.mNames.clear();
		ogg.mNames.clear();
		std::shared_ptr<TSoundDataSource> source = TSoundDataSourceFactory::Create(c.name, true);
		EXPECT_EQ(source != nullptr, c.builder != nullptr) << c.name;
		if (c.builder) {
			ASSERT_EQ(c.builder->mNames.size(), 1u) << c.name;
			EXPECT_EQ(c.builder->mNames[0], std::string(c.name) + " stream");
		}
	}
	// A registration replaces the earlier builder of its extension.
	TRecordingBuilder other;
	TSoundDataSourceFactory::Register("ogg", &other);
	TSoundDataSourceFactory::Create("music/theme.ogg", false);
	ASSERT_EQ(other.mNames.size(), 1u);
	EXPECT_EQ(other.mNames[0], "music/theme.ogg memory");
}

// --- Ogg Vorbis sources ---

class OggDataSourceTest : public TSoundTest {};

TEST_F(OggDataSourceTest, HowASoundIsHeldDependsOnStreamingLengthAndSetting)
{
	PutOgg("sounds/short.ogg", mksound::Tone(440, 1.99, 8000, 1, 0.5));
	PutOgg("sounds/two.ogg", mksound::Tone(440, 2.0, 8000, 1, 0.5));

	enum EHeld { kPcm, kCompressed, kFile };
	struct TCase {
		char const* name;
		bool stream;
		char const* keep; // "keepogguncompressed"; null: unset
		EHeld held;
	} const cases[] = {
		{"sounds/short", false, nullptr, kPcm},
		{"sounds/short", true, nullptr, kFile},
		{"sounds/two", false, nullptr, kCompressed},
		{"sounds/two", false, "1", kPcm},
		{"sounds/two", false, "0", kCompressed},
		{"sounds/two", false, "", kCompressed},
		{"sounds/two", false, "yes", kCompressed},
		{"sounds/two", true, "1", kFile},
	};
	for (TCase const& c : cases) {
		TPlatform::SetConfig(TPlatform::kKeepOGGUncompressed, c.keep ? c.keep : str());
		std::shared_ptr<TSoundDataSource> source = TSoundDataSourceFactory::Create(c.name, c.stream);
		ASSERT_NE(source, nullptr) << c.name;
		EHeld held = dynamic_cast<TMemDataSource*>(source.get()) ? kPcm : c.stream ? kFile : kCompressed;
		EXPECT_EQ(held, c.held) << c.name << " stream " << c.stream << " keep " << (c.keep ? c.keep : "-");
		EXPECT_NE(dynamic_cast<TOggDataSource*>(source.get()) != nullptr, held == kPcm);
	}
	TPlatform::SetConfig(TPlatform::kKeepOGGUncompressed, str());
}

TEST_F(OggDataSourceTest, HeaderValuesAndRawLengthOfMonoAndStereo)
{
	PutOgg("sounds/mono.ogg", mksound::Tone(440, 0.5, 22050, 1, 0.5));
	PutOgg("sounds/stereo.ogg", mksound::Tone(440, 0.5, 44100, 2, 0.5));
	for (bool stream : {true, false}) {
		TOggDataSource mono, stereo;
		ASSERT_TRUE(mono.InitFromFile("sounds/mono", stream));
		ASSERT_TRUE(stereo.InitFromFile("sounds/stereo.ogg", stream));
		EXPECT_EQ(mono.GetBitRate(), 22050);
		EXPECT_EQ(mono.GetChannels(), 1);
		EXPECT_EQ(mono.GetRawLength(), 11025u * 2);
		EXPECT_NEAR(mono.GetSeconds(), 0.5, 1e-6);
		EXPECT_EQ(stereo.GetChannels(), 2);
		EXPECT_EQ(stereo.GetRawLength(), 22050u * 4);
	}
}

TEST_F(OggDataSourceTest, MoreThanTwoChannelsAreMixedDownToStereo)
{
	// Tones per speaker in Vorbis channel order (0: silent), and what each side should
	// carry: the front sides stay on their side, the centre goes to both, surround channels
	// join their side and the low-frequency channel is left out.
	struct TCase {
		char const* layout;
		std::vector<double> hz;
		double left, right;
	} const cases[] = {
		{"L C R", {441, 0, 882}, 441, 882},
		{"FL FR RL RR", {0, 0, 441, 882}, 441, 882},
		{"FL C FR RL RR", {441, 0, 882, 441, 882}, 441, 882},
		{"5.1 front left", {441, 0, 0, 0, 0, 0}, 441, 0},
		{"5.1 centre", {0, 441, 0, 0, 0, 0}, 441, 441},
		{"5.1 LFE", {441, 0, 882, 0, 0, 60}, 441, 882},
		{"5.1 LFE only", {0, 0, 0, 0, 0, 60}, 0, 0},
		{"6.1", {441, 0, 882, 441, 882, 0, 60}, 441, 882},
		{"7.1", {441, 0, 882, 441, 882, 441, 882, 60}, 441, 882},
	};
	constexpr int32_t kRate = 22050;
	for (TCase const& c : cases) {
		SCOPED_TRACE(c.layout);
		PutOgg("sounds/surround.ogg", soundtest::Surround(c.hz, 0.5, kRate, 0.5), 0.6f);
		for (bool stream : {true, false}) {
			TOggDataSource ogg;
			ASSERT_TRUE(ogg.InitFromFile("sounds/surround", stream));
			EXPECT_EQ(ogg.GetChannels(), 2);
			EXPECT_EQ(ogg.GetBitRate(), kRate);
			ASSERT_EQ(ogg.GetRawLength(), uint64_t(kRate / 2) * 4);

			// Requests that are no whole number of frames deliver the whole frames that fit,
			// and the next one goes on from there.
			std::vector<int16_t> pcm(size_t(ogg.GetRawLength() / 2));
			uint32_t at = 0;
			while (at < ogg.GetRawLength()) {
				uint32_t r = ogg.Read(reinterpret_cast<uint8_t*>(pcm.data()) + at, at, 4099);
				ASSERT_EQ(r % 4, 0u);
				if (r == 0)
					break;
				at += r;
			}
			EXPECT_EQ(at, ogg.GetRawLength());

			size_t from = 1000, to = pcm.size() / 2 - 1000;
			int32_t peaks[2] = {soundtest::Peak(pcm, from, to, 0), soundtest::Peak(pcm, from, to, 1)};
			double hz[2] = {c.left, c.right};
			for (size_t side = 0; side < 2; ++side) {
				if (hz[side] == 0) {
					EXPECT_LT(peaks[side], 300) << "side " << side;
					continue;
				}
				EXPECT_GT(peaks[side], 3000) << "side " << side;
				EXPECT_NEAR(soundtest::Frequency(pcm, kRate, from, to, side), hz[side], 4.0)
					<< "side " << side;
			}
		}
	}

	// Past 7.1 there is no speaker layout to mix by.
	PutOgg("sounds/nine.ogg", soundtest::Surround(std::vector<double>(9, 441), 0.1, kRate, 0.5));
	TExpectLogErrors refused("OGG file has 9 channels, more than can be mixed to stereo: "
							 "sounds/nine.ogg");
	EXPECT_EQ(TSoundDataSourceFactory::Create("sounds/nine", true), nullptr);
	EXPECT_TRUE(Logged("OGG file has 9 channels, more than can be mixed to stereo: sounds/nine.ogg"));
}

TEST_F(OggDataSourceTest, DecodesTheToneAndSharesTheDecoderBetweenPositions)
{
	PutOgg("sounds/tone.ogg", mksound::Tone(441, 1.0, 44100, 1, 0.5), 0.6f);
	TOggDataSource ogg;
	ASSERT_TRUE(ogg.InitFromFile("sounds/tone", false));
	std::vector<int16_t> all(44100);
	ASSERT_EQ(ogg.Read(all.data(), 0, 88200), 88200u);
	int32_t peak = 0;
	size_t crossings = 0;
	for (size_t i = 1; i < all.size(); ++i) {
		peak = std::max(peak, std::abs(int32_t(all[i])));
		crossings += all[i - 1] < 0 && all[i] >= 0;
	}
	EXPECT_NEAR(peak, 16384, 2500);
	EXPECT_NEAR(double(crossings), 441.0, 5.0);

	// Two plays reading alternately: each read seeks to its own position.
	std::vector<int16_t> a(1000), b(1000), again(1000);
	ASSERT_EQ(ogg.Read(a.data(), 0, 2000), 2000u);
	ASSERT_EQ(ogg.Read(b.data(), 40000, 2000), 2000u);
	ASSERT_EQ(ogg.Read(again.data(), 0, 2000), 2000u);
	EXPECT_EQ(a, again);
	EXPECT_EQ(std::memcmp(b.data(), all.data() + 20000, 2000), 0);
	EXPECT_EQ(ogg.Read(a.data(), 88200, 2000), 0u) << "past the end reads nothing";
}

TEST_F(OggDataSourceTest, MissingAndBrokenFiles)
{
	Put("assets/sounds/text.ogg", "this is not an ogg file at all");
	TFile::ScanForResources();
	TOggDataSource missing;
	EXPECT_FALSE(missing.InitFromFile("sounds/none", true));
	EXPECT_TRUE(mLog.empty()) << "a missing file is not logged here";
	TExpectLogErrors notOgg("OGG file could not be opened: sounds/text.ogg", 2);
	for (bool stream : {true, false}) {
		mLog.clear();
		EXPECT_EQ(TSoundDataSourceFactory::Create("sounds/text", stream), nullptr);
		EXPECT_TRUE(Logged("OGG file could not be opened: sounds/text.ogg"));
	}
	// A file larger than any sound (sparse: it takes no disk) is refused by its size before the
	// decoder reads through it, in one line.
	Put("assets/sounds/huge.ogg", "");
	std::filesystem::resize_file(mRoot / "assets/sounds/huge.ogg", uint64_t(2) << 30);
	TFile::ScanForResources();
	for (bool stream : {true, false}) {
		TExpectLogErrors tooLarge("OGG file could not be read: sounds/huge.ogg: too large "
			"(2147483648 bytes, more than", 1);
		EXPECT_EQ(TSoundDataSourceFactory::Create("sounds/huge", stream), nullptr);
	}
	std::filesystem::remove(mRoot / "assets/sounds/huge.ogg");
	TFile::ScanForResources();
	// A file cut short still opens as far as it goes, or fails cleanly.
	std::string whole = mksound::EncodeOgg(mksound::Tone(440, 1.0, 8000, 1, 0.5), 0.3f);
	Put("assets/sounds/cut.ogg", whole.substr(0, whole.size() / 2));
	TFile::ScanForResources();
	TExpectLogErrors cutShort("sounds/cut.ogg", TExpectLogErrors::kAnyNumber);
	for (bool stream : {true, false}) {
		std::shared_ptr<TSoundDataSource> cut = TSoundDataSourceFactory::Create("sounds/cut", stream);
		if (cut) {
			std::vector<uint8_t> buffer(65536);
			TStreamSpooler spooler(cut);
			uint32_t got = 0;
			for (int i = 0; i < 8; ++i)
				spooler.StreamToBuffer(65536, buffer.data(), &got, false);
		}
	}
}

// A file that ends before its stream does (a copy that stopped half way) opens and plays what
// it holds, but is named once: its last whole page is not the stream's last. A whole file,
// bytes after its end included, says nothing.
TEST_F(OggDataSourceTest, AFileCutShortIsNamedOnceAndPlaysWhatItHolds)
{
	// Long enough for many pages: half of it holds whole ones.
	std::string const whole = mksound::EncodeOgg(mksound::Tone(440, 40.0, 8000, 1, 0.5), 0.3f);
	ASSERT_FALSE(whole.empty());
	size_t const lastPage = whole.rfind("OggS");
	struct TCase {
		char const* what;
		std::string bytes;
		bool named;
	} const cases[] = {
		{"whole", whole, false},
		{"with bytes after its end", whole + "left over", false},
		{"cut at half", whole.substr(0, whole.size() / 2), true},
		{"without its last page", whole.substr(0, lastPage), true},
		{"cut inside its last page", whole.substr(0, lastPage + 40), true},
	};
	for (TCase const& c : cases) {
		SCOPED_TRACE(c.what);
		Put("assets/sounds/copy.ogg", c.bytes);
		TFile::ScanForResources();
		for (bool stream : {true, false}) {
			SCOPED_TRACE(stream ? "streamed" : "in memory");
			ResetDbgRepeats();
			TExpectLogErrors named("OGG file is cut short (it ends before the end of its stream): "
				"sounds/copy.ogg", c.named ? 1 : 0);
			for (int opened = 0; opened < 2; ++opened) {
				std::shared_ptr<TSoundDataSource> source =
					TSoundDataSourceFactory::Create("sounds/copy", stream);
				ASSERT_NE(source, nullptr);
				std::vector<uint8_t> buffer(4096);
				uint32_t played = 0;
				for (uint32_t got; (got = source->Read(buffer.data(), played, 4096)) > 0;)
					played += got;
				EXPECT_GT(played, 16000u) << "what the file holds still plays (a second and more)";
			}
		}
	}
	ResetDbgRepeats();
}

// Bytes this process has read from files and pipes so far: what a reader costs, whatever the
// machine's speed.
uint64_t BytesReadSoFar()
{
	std::ifstream io("/proc/self/io");
	std::string key;
	uint64_t value = 0;
	while (io >> key >> value) {
		if (key == "rchar:")
			return value;
	}
	ADD_FAILURE() << "the bytes read are not counted in /proc/self/io";
	return 0;
}

// Every byte a source plays from its start, read as the spooler reads it.
std::vector<uint8_t> PlayWhole(TSoundDataSource& source)
{
	std::vector<uint8_t> played;
	std::vector<uint8_t> buffer(4096);
	for (uint32_t got; (got = source.Read(buffer.data(), uint32_t(played.size()), 4096)) > 0;)
		played.insert(played.end(), buffer.begin(), buffer.begin() + got);
	return played;
}

// A copy padded with zeros (up to the largest sound file of its kind, and less) opens at
// once and plays as the stream alone, named in one line. The decoder, looking for the last
// page, went back through the zeros a chunk at a time and read each chunk to the end of the
// file again: minutes of reading without a frame. A reader that reads through them again
// would take that long on the larger cases, so each one stops the test.
TEST_F(OggDataSourceTest, ZerosAfterTheStreamAreLeftOutWithoutBeingReadThrough)
{
	std::string const whole = mksound::EncodeOgg(mksound::Tone(440, 3.0, 8000, 1, 0.5), 0.3f);
	ASSERT_FALSE(whole.empty());
	int64_t const length = int64_t(whole.size());
	constexpr int64_t kMiB = 1024 * 1024;
	struct TCase {
		int64_t size;
		bool stream;
	} const cases[] = {
		{length + 200000, true}, {length + 200000, false}, {kMiB, true}, {kMiB, false},
		{64 * kMiB, true}, {64 * kMiB, false},
		{TOggDataSource::kMaxImageBytes, false}, {TOggDataSource::kMaxStreamBytes, true},
	};
	for (TCase const& c : cases) {
		SCOPED_TRACE(testing::Message() << c.size
			<< (c.stream ? " bytes, streamed" : " bytes, in memory"));
		Put("assets/sounds/alone.ogg", whole);
		Put("assets/sounds/padded.ogg", whole);
		std::filesystem::resize_file(mRoot / "assets/sounds/padded.ogg", uint64_t(c.size));
		TFile::ScanForResources();
		auto alone = TSoundDataSourceFactory::Create("sounds/alone", c.stream);
		ASSERT_NE(alone, nullptr);
		std::vector<uint8_t> const expected = PlayWhole(*alone);
		ResetDbgRepeats();
		TExpectLogErrors named("OGG file holds " + std::to_string(c.size - length) +
			" bytes after the end of its stream (no page in them); they are left out: "
			"sounds/padded.ogg", 1);
		uint64_t const before = BytesReadSoFar();
		auto padded = TSoundDataSourceFactory::Create("sounds/padded", c.stream);
		ASSERT_NE(padded, nullptr);
		std::vector<uint8_t> const played = PlayWhole(*padded);
		uint64_t const read = BytesReadSoFar() - before;
		ASSERT_LT(read, uint64_t(4 * kMiB)) << "bytes read to open and play it";
		EXPECT_EQ(padded->GetRawLength(), alone->GetRawLength());
		EXPECT_TRUE(played == expected) << "it plays as the stream alone";
	}
	ResetDbgRepeats();
}

// Zeros between two pages: while a page begins within the stretch the reader looks across
// (twice the largest page) after the last one began, the file plays whole. Longer (the file
// overwritten there), they end what plays, named in one line, streamed or in memory: the
// decoder no longer reads through them, on opening or when playing reaches them.
TEST_F(OggDataSourceTest, ZerosInsideTheStreamEndWhatPlaysOnceNoPageBeginsForAStretch)
{
	std::string const whole = mksound::EncodeOgg(mksound::Tone(440, 40.0, 8000, 1, 0.5), 0.3f);
	size_t const half = whole.find("OggS", whole.size() / 2);
	ASSERT_NE(half, std::string::npos);
	size_t const pageBefore = whole.rfind("OggS", half - 1);
	// The zeros that put the next page just within the stretch after the one before it.
	uint64_t const within = pageBefore + uint64_t(oggfile::kPageStretch) - 1 - half;
	Put("assets/sounds/whole.ogg", whole);
	TFile::ScanForResources();
	auto wholeSource = TSoundDataSourceFactory::Create("sounds/whole", true);
	ASSERT_NE(wholeSource, nullptr);
	std::vector<uint8_t> const expected = PlayWhole(*wholeSource);
	struct TCase {
		char const* what;
		uint64_t zeros;
		bool plays; // whole; else up to the zeros
	} const cases[] = {
		{"just within the stretch", within, true},
		{"just past it", within + 1, false},
		{"64 MiB", 64u << 20, false},
	};
	for (TCase const& c : cases) {
		Put("assets/sounds/holed.ogg", whole.substr(0, half));
		std::filesystem::resize_file(mRoot / "assets/sounds/holed.ogg", half + c.zeros);
		std::ofstream(mRoot / "assets/sounds/holed.ogg", std::ios::binary | std::ios::app)
			<< whole.substr(half);
		TFile::ScanForResources();
		for (bool stream : {true, false}) {
			SCOPED_TRACE(testing::Message() << c.what << (stream ? ", streamed" : ", in memory"));
			ResetDbgRepeats();
			TExpectLogErrors named("OGG file is damaged (it holds 131072 bytes or more without a "
				"page); it plays up to them: sounds/holed.ogg", c.plays ? 0 : 1);
			uint64_t const before = BytesReadSoFar();
			auto source = TSoundDataSourceFactory::Create("sounds/holed", stream);
			ASSERT_NE(source, nullptr);
			std::vector<uint8_t> const played = PlayWhole(*source);
			EXPECT_LT(BytesReadSoFar() - before, 4u << 20) << "bytes read to open and play it";
			if (c.plays) {
				EXPECT_TRUE(played == expected);
			} else {
				// 16-bit mono at 8000 Hz: the half before the zeros plays, nothing after them.
				EXPECT_GT(played.size(), 15u * 16000u);
				EXPECT_LT(played.size(), 25u * 16000u);
				EXPECT_TRUE(std::equal(played.begin(), played.end(), expected.begin()));
			}
		}
	}
	ResetDbgRepeats();
}

// A file whose last page gives an earlier time than its audio (a mutated copy: the headers
// again, a stretch after the first audio page) made the decoder's seek to the start aim far
// past the end of the file; told that it got there, the decoder stepped back from there a
// chunk at a time, for longer than anyone waits. It opens and plays what it can at once.
TEST_F(OggDataSourceTest, AFileWhoseLastPageGoesBackInTimeOpensAndPlaysAtOnce)
{
	std::string const whole = mksound::EncodeOgg(mksound::Tone(440, 3.0, 8000, 1, 0.5), 0.3f);
	// The header pages, then the first page with a time.
	size_t headers = 0, firstAudio = 0;
	for (size_t at = 0; at + 27 <= whole.size() && firstAudio == 0;) {
		auto const* page = reinterpret_cast<uint8_t const*>(whole.data() + at);
		size_t length = 27 + page[26];
		for (size_t i = 0; i < page[26]; ++i)
			length += page[27 + i];
		int64_t granule = 0;
		std::memcpy(&granule, page + 6, sizeof granule);
		if (granule > 0)
			firstAudio = at + length;
		else
			headers = at + length;
		at += length;
	}
	ASSERT_GT(firstAudio, headers);
	Put("assets/sounds/backwards.ogg",
		whole.substr(0, firstAudio) + std::string(70000, '\0') + whole.substr(0, headers));
	TFile::ScanForResources();
	TExpectLogErrors named("sounds/backwards.ogg", TExpectLogErrors::kAnyNumber);
	for (bool stream : {true, false}) {
		SCOPED_TRACE(stream ? "streamed" : "in memory");
		uint64_t const before = BytesReadSoFar();
		auto source = TSoundDataSourceFactory::Create("sounds/backwards", stream);
		if (source)
			PlayWhole(*source);
		EXPECT_LT(BytesReadSoFar() - before, 4u << 20) << "bytes read to open and play it";
	}
}

// Fuzzed clicks whose setup headers survive the decoder's own checks: one codebook's codeword
// lengths claim more, or less, than the whole code space. Decoding their audio made the
// decoder divide by zero; such files are refused when they are opened instead.
TEST_F(OggDataSourceTest, SetupHeadersTheDecoderWouldDivideByZeroOnAreRefused)
{
	struct TCase {
		char const* input;
		char const* wrong;
	} const cases[] = {
		{"fuzz_oggsound-vorbis-divide.bin", "codebook with more codewords than its lengths allow"},
		{"fuzz_oggsound-vorbis-divide-short-code.bin", "codebook whose codeword lengths leave codes unused"},
	};
	for (TCase const& c : cases) {
		SCOPED_TRACE(c.input);
		std::ifstream in(std::string(std::string(QM_SOURCE_DIR) + "/tests/fuzz/repro/") + c.input, std::ios::binary);
		std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		ASSERT_GT(bytes.size(), 1u);
		// The fuzz target's first byte is its settings; the pages follow, checksums to be made.
		bytes.erase(bytes.begin());
		oggpages::FixChecksums(bytes);
		Put("assets/sounds/divide.ogg", std::string(bytes.begin(), bytes.end()));
		TFile::ScanForResources();
		TExpectLogErrors refused(
			std::string("OGG file has a damaged header (") + c.wrong + "): sounds/divide.ogg", 2);
		for (bool stream : {true, false}) {
			SCOPED_TRACE(stream ? "streamed" : "in memory");
			std::shared_ptr<TSoundDataSource> source =
				TSoundDataSourceFactory::Create("sounds/divide", stream);
			if (source) {
				std::vector<uint8_t> buffer(4096);
				for (uint32_t at = 0; source->Read(buffer.data(), at, 4096) > 0; at += 4096) {}
			}
			EXPECT_EQ(source, nullptr);
		}
	}
}

TEST_F(OggDataSourceTest, TheFileSeekCallbackReportsWhetherTheFileGotThere)
{
	// The decoder relies on the answer: -1 tells it the position is not where it asked, or is
	// past the end of the stream.
	std::string bytes(100, 'x');
	Put("assets/sounds/bytes.bin", bytes);
	TFile::ScanForResources();
	TFile::AddMemoryFile("sounds/memory.bin", bytes.data(), uint32_t(bytes.size()));
	struct TCase {
		int whence;
		int64_t offset;
		int result;
		int64_t position; // from 10; where a failed seek starts too
	} const cases[] = {
		{SEEK_SET, 40, 0, 40}, {SEEK_CUR, 5, 0, 15}, {SEEK_CUR, -10, 0, 0}, {SEEK_END, -1, 0, 89},
		{SEEK_END, 0, 0, 90}, {SEEK_SET, -1, -1, 10}, {SEEK_CUR, -11, -1, 10},
		{SEEK_END, -91, -1, 10}, {SEEK_CUR, INT64_MIN, -1, 10}, {SEEK_CUR, INT64_MAX, -1, 10},
		{SEEK_SET, 91, -1, 10}, {SEEK_END, 1, -1, 10}, {77, 0, -1, 10},
	};
	for (char const* name : {"sounds/bytes.bin", "sounds/memory.bin"}) {
		TFileHandle file = qm_open(name, kFileReadBinary);
		ASSERT_NE(file, nullptr) << name;
		// The stream ends before the file does: the seeks stay within the stream.
		oggfile::TSource source(std::move(file), 90, name);
		for (TCase const& c : cases) {
			SCOPED_TRACE(testing::Message() << name << ": " << c.whence << " " << c.offset);
			ASSERT_EQ(oggfile::qm_seek_func(&source, 10, SEEK_SET), 0);
			EXPECT_EQ(oggfile::qm_seek_func(&source, c.offset, c.whence), c.result);
			if (c.position >= 0)
				EXPECT_EQ(oggfile::qm_tell_func(&source), c.position);
		}
	}
	// A file that is not open cannot seek at all.
	oggfile::TSource closed(std::make_unique<TFile>(), 0, "closed");
	EXPECT_EQ(oggfile::qm_seek_func(&closed, 0, SEEK_SET), -1);
	EXPECT_EQ(oggfile::qm_seek_func(nullptr, 0, SEEK_CUR), -1);
}

TEST(OggMemTest, CallbacksStayWithinTheImage)
{
	auto* mem = new TOggMem;
	mem->mData = std::make_unique<uint8_t[]>(10);
	for (int i = 0; i < 10; ++i)
		mem->mData[i] = uint8_t(i);
	mem->mSize = 10;
	uint8_t out[16] = {};
	EXPECT_EQ(TOggMem::ogg_mem_read(out, 1, 16, mem), 10u);
	EXPECT_EQ(out[9], 9);
	EXPECT_EQ(TOggMem::ogg_mem_read(out, 1, 16, mem), 0u);
	EXPECT_EQ(TOggMem::ogg_mem_seek(mem, -3, SEEK_END), 0);
	EXPECT_EQ(TOggMem::ogg_mem_tell(mem), 7);
	EXPECT_EQ(TOggMem::ogg_mem_seek(mem, 2, SEEK_CUR), 0);
	EXPECT_EQ(TOggMem::ogg_mem_tell(mem), 9);
	// A place outside the image is refused, not clamped: the decoder would look for pages
	// there.
	EXPECT_EQ(TOggMem::ogg_mem_seek(mem, 11, SEEK_SET), -1);
	EXPECT_EQ(TOggMem::ogg_mem_tell(mem), 9);
	EXPECT_EQ(TOggMem::ogg_mem_seek(mem, INT64_MIN, SEEK_CUR), -1);
	EXPECT_EQ(TOggMem::ogg_mem_tell(mem), 9);
	EXPECT_EQ(TOggMem::ogg_mem_seek(mem, INT64_MAX, SEEK_END), -1);
	EXPECT_EQ(TOggMem::ogg_mem_tell(mem), 9);
	EXPECT_EQ(TOggMem::ogg_mem_seek(mem, 0, SEEK_END), 0);
	EXPECT_EQ(TOggMem::ogg_mem_tell(mem), 10);
	EXPECT_EQ(TOggMem::ogg_mem_seek(mem, 1, 77), -1);
	EXPECT_EQ(TOggMem::ogg_mem_tell(mem), 10);
	EXPECT_EQ(TOggMem::ogg_mem_close(mem), 0);
}

} // namespace

namespace {

// The demo sounds in the source tree's data folder decode as the game expects them.
TEST_F(OggDataSourceTest, TheDemoSoundsDecode)
{
	TFile::ScanFolderForResources(str(QM_SOURCE_DIR) + "/data/assets", ".");

	struct TCase {
		char const* name;
		int32_t channels;
		double minSeconds, maxSeconds;
	} const cases[] = {
		{"sounds/click", 1, 0.01, 0.2},
		{"sounds/rain", 2, 1.0, 2.0},
		{"sounds/title", 2, 2.5, 20.0}, // music: longer than two seconds, streamed
	};
	for (TCase const& c : cases) {
		std::shared_ptr<TSoundDataSource> source = TSoundDataSourceFactory::Create(c.name, true);
		ASSERT_NE(source, nullptr) << c.name;
		EXPECT_EQ(source->GetChannels(), c.channels) << c.name;
		EXPECT_GE(source->GetSeconds(), c.minSeconds) << c.name;
		EXPECT_LE(source->GetSeconds(), c.maxSeconds) << c.name;
		std::vector<int16_t> pcm(size_t(source->GetRawLength() / 2));
		ASSERT_EQ(source->Read(pcm.data(), 0, uint32_t(pcm.size() * 2)), pcm.size() * 2) << c.name;
		int32_t peak = 0;
		for (int16_t s : pcm)
			peak = std::max(peak, std::abs(int32_t(s)));
		EXPECT_GT(peak, 3000) << c.name;
	}
	// The rain loops without a click: the step from its end to its start is no larger than
	// the steps within it.
	std::shared_ptr<TSoundDataSource> rain = TSoundDataSourceFactory::Create("sounds/rain", false);
	std::vector<int16_t> pcm(size_t(rain->GetRawLength() / 2));
	rain->Read(pcm.data(), 0, uint32_t(pcm.size() * 2));
	for (size_t c = 0; c < 2; ++c) {
		int32_t largest = 0;
		for (size_t i = 2 + c; i < pcm.size(); i += 2)
			largest = std::max(largest, std::abs(int32_t(pcm[i]) - pcm[i - 2]));
		EXPECT_LE(std::abs(int32_t(pcm[c]) - pcm[pcm.size() - 2 + c]), largest);
	}
}

} // namespace
