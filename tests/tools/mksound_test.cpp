// The sound maker (tools/mksound): it refuses a broken sound list with the line at fault, each
// kind makes the sound its keys describe, and it remakes the committed demo sounds byte for
// byte from data-src/sounds.txt, which names every sound file of the folder and every file the
// effect definitions use.
#include "mksound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/sourcedir.h"

namespace {

namespace fs = std::filesystem;

fs::path const kSource = QM_SOURCE_DIR;
fs::path const kSounds = kSource / "data" / "assets" / "sounds";

// A file that can't be opened gives an empty string and no test failure, so a comparison of two
// read files also needs a check that one of them isn't empty.
std::string ReadFile(fs::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A parse error is recorded but doesn't stop the test: the caller then gets a default spec, as it
// does for a line that yields none.
mksound::TSoundSpec ParseOne(std::string const& line)
{
	std::vector<mksound::TSoundSpec> specs;
	std::string error;
	EXPECT_TRUE(mksound::ParseSoundList(line, &specs, &error)) << error;
	return specs.empty() ? mksound::TSoundSpec() : specs[0];
}

// Frequency from the rising zero crossings of a mono range.
double RisingFrequency(mksound::TPcm const& pcm, double from, double to)
{
	// Times become sample indexes directly, which is right for one channel only. The end is cut to
	// the sample count, so a range may reach past the sound.
	size_t first = size_t(from * pcm.mRate), last = std::min(size_t(to * pcm.mRate),
		pcm.mSamples.size());
	size_t start = 0, end = 0, count = 0;
	for (size_t i = first + 1; i < last; ++i) {
		// Only the step from below zero to zero or above counts, so a run of zero samples isn't
		// counted twice.
		if (pcm.mSamples[i - 1] < 0 && pcm.mSamples[i] >= 0) {
			if (count++ == 0)
				start = i;
			end = i;
		}
	}
	// The crossings span one period fewer than their number, so the broken periods at both ends of
	// the range don't matter: at rate 22050, 101 crossings over 2205 samples give 100 * 22050 /
	// 2205 = 1000 Hz. Fewer than two crossings give 0, which also keeps the divisor above zero.
	return count < 2 ? 0.0 : double(count - 1) * pcm.mRate / double(end - start);
}

// Gives the largest absolute sample of the range, or 0 if the range is empty. Channels are not
// taken into account: at rate 22050 a range of 0 to 1 takes 22050 samples, not frames, even from a
// stereo sound.
int Peak(mksound::TPcm const& pcm, double from, double to)
{
	int peak = 0;
	size_t last = std::min(size_t(to * pcm.mRate), pcm.mSamples.size());
	for (size_t i = size_t(from * pcm.mRate); i < last; ++i)
		peak = std::max(peak, std::abs(int(pcm.mSamples[i])));
	return peak;
}

TEST(MkSoundTest, ABrokenListIsRefusedWithTheLineAtFault)
{
	struct Case {
		char const* text;
		char const* error; // empty: accepted
	};
	Case const cases[] = {
		{"# a comment\n\n  click click\nt tone hz=440 seconds=0.2 amplitude=0.3 seed=4\n", ""},
		{"s tune melody=440,0,330 bass=110 note=0.25 seconds=2 rate=44100 quality=0.5", ""},
		{"a", "line 1: \"a\" has no kind"},
		{"a wobble", "line 1: unknown kind \"wobble\""},
		{"a/b click", "line 1: the name \"a/b\""},
		{"a click\n\nb click\na click", "line 4: \"a\" is listed before, on line 1"},
		{"a tone seconds=0.2", "line 1: a tone needs \"hz\""},
		{"a chirp from=1 seconds=1", "line 1: a chirp needs \"to\""},
		{"a tone hz=440 seconds=0.2 colour=3", "line 1: a tone takes no \"colour\""},
		{"a click seconds=1", "line 1: a click takes no \"seconds\""},
		{"a tone hz 440", "line 1: \"hz\" is not key=number"},
		{"a tone hz=abc seconds=1", "line 1: \"hz=abc\" is not key=number"},
		{"a tune melody=440,,330 note=1 seconds=1", "is not key=number"},
		{"a tone hz=440 hz=440 seconds=1", "line 1: \"hz\" is given twice"},
		{"a tone hz=440,880 seconds=1", "line 1: \"hz\" takes one number"},
		{"a tone hz=440 seconds=0", "line 1: \"seconds=0\" is out of range"},
		{"a loop seconds=1 channels=3", "\"channels=3\" is out of range"},
		{"a tone hz=440 seconds=1 rate=100", "\"rate=100\" is out of range"},
		{"a noise seconds=1 smooth=1", "\"smooth=1\" is out of range"},
		{"a tone hz=440 seconds=1 amplitude=nan", "is not key=number"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.text);
		std::vector<mksound::TSoundSpec> specs;
		std::string error;
		bool ok = mksound::ParseSoundList(c.text, &specs, &error);
		if (c.error[0] == 0) {
			EXPECT_TRUE(ok) << error;
			continue;
		}
		EXPECT_FALSE(ok);
		// A part of the message is enough, so a row may leave out the line number or the words
		// around the fault.
		EXPECT_NE(error.find(c.error), std::string::npos) << error;
	}
}

TEST(MkSoundTest, EachKindMakesTheSoundItsKeysDescribe)
{
	struct Case {
		char const* line;
		int32_t rate, channels;
		uint32_t frames;
		double startHz, endHz; // over the first and last tenth of a second; 0: not checked
	};
	// Frames are seconds times rate whatever the channels, so the stereo loop has 1.5 * 22050 =
	// 33075. The chirp rises by 1000 Hz in its second: its first tenth runs from 500 to 600 Hz and
	// averages 550, its last from 1400 to 1500 and averages 1450. The tune's last tenth lies in
	// its second note, 660 Hz.
	Case const cases[] = {
		{"t tone hz=1000 seconds=0.5", 22050, 1, 11025, 1000, 1000},
		{"c chirp from=500 to=1500 seconds=1", 22050, 1, 22050, 550, 1450},
		{"s tune melody=440,660 note=0.5 seconds=1 rate=44100", 44100, 1, 44100, 440, 660},
		{"l loop seconds=1.5 channels=2", 22050, 2, 33075, 0, 0},
		{"n noise seconds=0.2 hz=60 tone=0.5", 22050, 1, 4410, 0, 0},
		{"k click", 22050, 1, 1323, 0, 0},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.line);
		// Starts at a value other than the expected default, so the check below fails if MakeSound
		// doesn't set it.
		float quality = 1.0f;
		mksound::TPcm pcm = mksound::MakeSound(ParseOne(c.line), &quality);
		EXPECT_EQ(quality, -0.1f) << "the default";
		EXPECT_EQ(pcm.mRate, c.rate);
		EXPECT_EQ(pcm.mChannels, c.channels);
		EXPECT_EQ(pcm.Frames(), c.frames);
		EXPECT_GT(Peak(pcm, 0, 1), 3000);
		if (c.startHz > 0) {
			// The last tenth is found from the frame count, since the sounds differ in length.
			double seconds = double(c.frames) / c.rate;
			EXPECT_NEAR(RisingFrequency(pcm, 0.0, 0.1), c.startHz, c.startHz * 0.03);
			EXPECT_NEAR(RisingFrequency(pcm, seconds - 0.1, seconds), c.endHz, c.endHz * 0.03);
		}
	}

	// A loop with the rain's keys is the rain; a decay fades; another seed is another noise.
	float quality = 0;
	// The line gives no rate, so the equality also needs the default rate to be 22050.
	mksound::TPcm loop = mksound::MakeSound(ParseOne("r loop seconds=1.5 channels=2"), &quality);
	EXPECT_EQ(loop.mSamples, mksound::RainLoop(1.5, 22050, 2).mSamples);
	mksound::TPcm decaying = mksound::MakeSound(ParseOne("d tone hz=440 seconds=1 decay=10"),
		&quality);
	// The last tenth of a second must peak below a fiftieth of the first: if the first peaks at
	// 10000, the last must stay under 200.
	EXPECT_LT(Peak(decaying, 0.9, 1.0) * 50, Peak(decaying, 0.0, 0.1));
	// The first line leaves the seed out, so this holds only while the default seed makes other
	// noise than seed 1.
	EXPECT_NE(mksound::MakeSound(ParseOne("a noise seconds=0.1"), &quality).mSamples,
		mksound::MakeSound(ParseOne("a noise seconds=0.1 seed=1"), &quality).mSamples);
}

// Writes a sound list into a new temporary folder, as the target sounds_data does.
fs::path WriteList(std::string const& list)
{
	// The process id keeps test processes running at once apart. Within one process the name is
	// the same each time, so a second call wipes the folder of the first; the caller reads what it
	// needs and then removes the folder.
	fs::path folder = fs::temp_directory_path() / ("mksound_test_" + std::to_string(::getpid()));
	fs::remove_all(folder);
	fs::create_directories(folder);
	std::vector<std::string> log;
	std::string error;
	EXPECT_TRUE(mksound::WriteSoundList(list, folder.string(), &log, &error)) << error;
	return folder;
}

TEST(MkSoundTest, TheQualityOfTheListIsTheQualityOfTheFile)
{
	// The same sound at the lowest and the highest quality: the better one takes more bytes.
	fs::path folder = WriteList("low tone hz=440 seconds=1 noise=0.3 quality=-0.1\n"
								"high tone hz=440 seconds=1 noise=0.3 quality=1\n");
	std::string low = ReadFile(folder / "low.ogg"), high = ReadFile(folder / "high.ogg");
	// Removed before the assertion, which would otherwise leave the test with the folder still
	// there.
	fs::remove_all(folder);
	ASSERT_FALSE(low.empty());
	EXPECT_GT(high.size(), low.size() * 2);
}

TEST(MkSoundTest, TheCommittedSoundsAreTheListsAndEveryUsedFileIsListed)
{
	std::string const list = ReadFile(kSource / "data-src" / "sounds.txt");
	std::vector<mksound::TSoundSpec> specs;
	std::string error;
	// Asserted before WriteList makes its folder, so leaving the test here leaves nothing behind.
	ASSERT_TRUE(mksound::ParseSoundList(list, &specs, &error)) << error;
	fs::path const folder = WriteList(list);
	std::set<std::string> listed;
	for (mksound::TSoundSpec const& spec : specs) {
		SCOPED_TRACE(spec.mName);
		listed.insert(spec.mName);
		std::string made = ReadFile(folder / (spec.mName + ".ogg"));
		std::string committed = ReadFile(kSounds / (spec.mName + ".ogg"));
		// Two files that can't be read would both be empty and pass as equal below.
		EXPECT_FALSE(committed.empty());
		// Compared inside EXPECT_TRUE so that a mismatch prints the sizes and not the binary
		// contents.
		EXPECT_TRUE(made == committed) << "remake it with the target sounds_data ("
									   << made.size() << " and " << committed.size() << " bytes)";
	}
	fs::remove_all(folder);
	// The other direction: the loop above finds listed sounds without a committed file, this one
	// finds committed files that the list lacks.
	for (auto const& entry : fs::directory_iterator(kSounds)) {
		if (entry.path().extension() == ".ogg") {
			EXPECT_EQ(listed.count(entry.path().stem().string()), 1u)
				<< entry.path().filename() << " is not in data-src/sounds.txt";
		}
	}

	std::string const effects = ReadFile(kSounds / "soundeffects.xml");
	// The raw string needs its own delimiter because the pattern itself contains a parenthesis
	// followed by a quote. The regex is a named object because the iterator keeps a pointer to it.
	std::regex const file(R"re(\bfilename="([^"]*)")re");
	int used = 0;
	for (std::sregex_iterator it(effects.begin(), effects.end(), file), end; it != end; ++it, ++used)
		EXPECT_EQ(listed.count((*it)[1].str()), 1u) << (*it)[1].str() << " is not listed";
	// Without a least number of matches, an unreadable effects file or a changed attribute name
	// would pass with nothing checked.
	EXPECT_GT(used, 40);
}

} // namespace
