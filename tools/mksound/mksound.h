#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Makes the demo sounds from a list (data-src/sounds.txt): tones, glides, noise bursts, noise
// loops and short tunes, generated from code and encoded as Ogg Vorbis. Everything is
// deterministic, so the same list writes the same files.
namespace mksound {

// 16-bit PCM, interleaved by channel.
struct TPcm {
	int32_t mRate = 44100;
	int32_t mChannels = 1;
	std::vector<int16_t> mSamples;

	uint32_t Frames() const { return mChannels > 0 ? uint32_t(mSamples.size() / mChannels) : 0; }
};

// A sine tone of the same sound on every channel, with 5 ms fades at both ends.
TPcm Tone(double hz, double seconds, int32_t rate, int32_t channels, double amplitude);
// A short mono button click: a decaying burst of a high tone and a little noise.
TPcm Click(int32_t rate);
// Filtered noise that loops without a seam (the filter runs round the loop): a one-pole
// low-pass of factor smooth (0 white .. near 1 dull), times gain, and a swell that lowers the
// loudness by up to that fraction once per loop (0: steady).
TPcm NoiseLoop(double seconds, int32_t rate, int32_t channels, double smooth, double gain,
	double swell);
// Soft filtered noise for rain: NoiseLoop with smooth 0.82, gain 1.6 and no swell.
TPcm RainLoop(double seconds, int32_t rate, int32_t channels);
// A little stereo tune with a bass line, for the title music.
TPcm TitleMusic(double seconds, int32_t rate);
// A short mono tune that loops: the melody's notes (Hz) one after the other, each noteSeconds
// long, over a bass that changes every four notes; fades of 0.05 s at both ends. A note of 0
// is a rest.
TPcm Song(std::vector<double> const& melody, std::vector<double> const& bass, double noteSeconds,
	double seconds, int32_t rate);

// A short mono effect: a tone that glides from fromHz to toHz (with a share of its octave)
// mixed with low-passed noise, under an envelope that rises over attack seconds and then
// decays by exp(-decay × t). The noise is scaled back to the loudness of white noise whatever
// its smoothing, and seed picks its own noise, so that samples of one effect differ.
struct TBurst {
	double mSeconds = 0.2;
	double mAmplitude = 0.5;
	double mAttack = 0.005;
	double mDecay = 0.0;
	double mFromHz = 440.0;
	double mToHz = 440.0;
	double mTone = 1.0;     // share of the tone
	double mOvertone = 0.0; // share of the octave, relative to the tone
	double mNoise = 0.0;    // share of the noise
	double mSmooth = 0.5;   // noise low-pass factor, 0..0.999
	double mVibratoHz = 0.0;
	double mVibratoDepth = 0.0; // fraction of the frequency
	uint32_t mSeed = 0;
};
TPcm Burst(TBurst const& burst, int32_t rate);

// One line of a sound list: the file to write (without ".ogg"), its kind and its numbers.
struct TSoundSpec {
	std::string mName;
	std::string mKind;
	std::map<std::string, std::vector<double>> mValues;
	int mLine = 0;
};

// Reads a sound list. One sound per line:
//
//     <name> <kind> <key>=<number>[,<number>...] ...
//
// "#" starts a comment line; blank lines are skipped. Names are [A-Za-z0-9_-], each once.
// Kinds and their keys (required keys in capitals here, written in lower case):
//   click                       the button click (Click)
//   loop   SECONDS channels smooth gain swell            NoiseLoop
//   title  SECONDS                                       TitleMusic (stereo)
//   tune   MELODY bass NOTE SECONDS                      Song; melody and bass are lists
//   tone   HZ SECONDS amplitude attack decay overtone noise smooth vibrato depth seed
//   chirp  FROM TO SECONDS and the optional keys of tone  a glide from FROM to TO Hz
//   noise  SECONDS amplitude attack decay smooth hz tone overtone vibrato depth seed
//                                                        noise, with a share "tone" of hz
// Every kind also takes rate (Hz, default 22050) and quality (-0.1..1, default -0.1).
// False with "line N: ..." in error for the first line that is wrong.
bool ParseSoundList(std::string const& text, std::vector<TSoundSpec>* specs, std::string* error);

// The sound of one parsed line and its encoding quality.
TPcm MakeSound(TSoundSpec const& spec, float* quality);

// Makes every sound of the list and writes it into the folder as <name>.ogg (each through a
// temporary file renamed over the old one); names each file written to the log. False with a
// message in error when the list is wrong or a file cannot be written.
bool WriteSoundList(std::string const& listText, std::string const& folder,
	std::vector<std::string>* log, std::string* error);

// The Ogg Vorbis file of the PCM, encoded at a quality from -0.1 to 1; empty on failure.
std::string EncodeOgg(TPcm const& pcm, float quality);


} // namespace mksound
