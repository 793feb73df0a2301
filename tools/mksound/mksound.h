#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Makes the demo sounds: tones, noises and a short piece of music, generated from code and
// encoded as Ogg Vorbis. Everything is deterministic, so the same program writes the same
// files.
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
// Soft filtered noise that loops without a seam (the filter runs round the loop).
TPcm RainLoop(double seconds, int32_t rate, int32_t channels);
// A little stereo tune with a bass line, for the title music.
TPcm TitleMusic(double seconds, int32_t rate);
// A short mono tune that loops: the melody's notes (Hz) one after the other, each noteSeconds
// long, over a bass that changes every four notes; fades of 0.05 s at both ends.
TPcm Song(std::vector<double> const& melody, std::vector<double> const& bass, double noteSeconds,
	double seconds, int32_t rate);

// The Ogg Vorbis file of the PCM, encoded at a quality from -0.1 to 1; empty on failure.
std::string EncodeOgg(TPcm const& pcm, float quality);

// Writes the demo sounds into the folder; true when every file was written. Names each
// file written to the log.
bool WriteDemoSounds(std::string const& folder, std::vector<std::string>* log);

} // namespace mksound
