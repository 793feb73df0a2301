#include "mksound.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace mksound {

namespace {

constexpr double kPi = 3.14159265358979323846;

int16_t ToSample(double v)
{
	v = std::clamp(v, -1.0, 1.0);
	return int16_t(std::lround(v * 32767.0));
}

// A fixed-seed generator, so that the noises are the same on every run.
struct TLcg {
	uint32_t mState = 0x2545F491u;
	double Next() // -1..1
	{
		mState = mState * 1664525u + 1013904223u;
		return double(mState >> 8) / double(1u << 23) - 1.0;
	}
};

double Fade(uint32_t i, uint32_t frames, uint32_t fadeFrames)
{
	if (fadeFrames == 0)
		return 1.0;
	double in = std::min(1.0, double(i) / fadeFrames);
	double out = std::min(1.0, double(frames - 1 - i) / fadeFrames);
	return std::min(in, out);
}

} // namespace

TPcm Tone(double hz, double seconds, int32_t rate, int32_t channels, double amplitude)
{
	TPcm pcm;
	pcm.mRate = rate;
	pcm.mChannels = channels;
	uint32_t frames = uint32_t(std::lround(seconds * rate));
	uint32_t fade = uint32_t(rate / 200);
	pcm.mSamples.resize(size_t(frames) * channels);
	for (uint32_t i = 0; i < frames; ++i) {
		double v = amplitude * std::sin(2.0 * kPi * hz * i / rate) * Fade(i, frames, fade);
		for (int32_t c = 0; c < channels; ++c)
			pcm.mSamples[size_t(i) * channels + c] = ToSample(v);
	}
	return pcm;
}

TPcm Click(int32_t rate)
{
	TPcm pcm;
	pcm.mRate = rate;
	pcm.mChannels = 1;
	uint32_t frames = uint32_t(rate * 0.06);
	TLcg noise;
	for (uint32_t i = 0; i < frames; ++i) {
		double t = double(i) / rate;
		double env = std::exp(-t * 90.0);
		double v = 0.6 * std::sin(2.0 * kPi * 2400.0 * t) + 0.25 * noise.Next();
		pcm.mSamples.push_back(ToSample(0.8 * env * v * Fade(i, frames, 16)));
	}
	return pcm;
}

TPcm RainLoop(double seconds, int32_t rate, int32_t channels)
{
	TPcm pcm;
	pcm.mRate = rate;
	pcm.mChannels = channels;
	uint32_t frames = uint32_t(std::lround(seconds * rate));
	std::vector<double> raw(size_t(frames) * channels);
	TLcg noise;
	for (double& v : raw)
		v = noise.Next();
	// A one-pole low-pass run twice round the loop: the second pass starts from the state
	// at the end of the first, so the end joins the start without a click.
	std::vector<double> state(size_t(channels), 0.0);
	constexpr double kSmooth = 0.82;
	for (int pass = 0; pass < 2; ++pass) {
		for (uint32_t i = 0; i < frames; ++i) {
			for (int32_t c = 0; c < channels; ++c) {
				double& s = state[size_t(c)];
				s = kSmooth * s + (1.0 - kSmooth) * raw[size_t(i) * channels + c];
				if (pass == 1)
					pcm.mSamples.push_back(ToSample(1.6 * s));
			}
		}
	}
	return pcm;
}

TPcm TitleMusic(double seconds, int32_t rate)
{
	// A slow tune in A minor, one note per half second, over a bass that changes per bar.
	static constexpr double kMelody[] = {440.0, 523.25, 659.25, 587.33, 523.25, 493.88, 440.0,
		329.63, 349.23, 440.0, 523.25, 493.88, 440.0, 415.30, 440.0, 440.0};
	static constexpr double kBass[] = {110.0, 87.31, 130.81, 98.0};
	TPcm pcm;
	pcm.mRate = rate;
	pcm.mChannels = 2;
	uint32_t frames = uint32_t(std::lround(seconds * rate));
	uint32_t noteFrames = uint32_t(rate / 2);
	pcm.mSamples.resize(size_t(frames) * 2);
	for (uint32_t i = 0; i < frames; ++i) {
		double t = double(i) / rate;
		uint32_t note = i / noteFrames;
		double inNote = double(i % noteFrames) / rate;
		double melodyHz = kMelody[note % std::size(kMelody)];
		double bassHz = kBass[(note / 4) % std::size(kBass)];
		double env = std::exp(-inNote * 4.0) * std::min(1.0, inNote * 200.0);
		double melody = env * (std::sin(2.0 * kPi * melodyHz * t)
			+ 0.3 * std::sin(4.0 * kPi * melodyHz * t));
		double bass = 0.8 * std::sin(2.0 * kPi * bassHz * t);
		double fade = Fade(i, frames, uint32_t(rate / 10));
		double left = 0.3 * (0.7 * melody + 0.3 * bass) * fade;
		double right = 0.3 * (0.4 * melody + 0.6 * bass) * fade;
		pcm.mSamples[size_t(i) * 2] = ToSample(left);
		pcm.mSamples[size_t(i) * 2 + 1] = ToSample(right);
	}
	return pcm;
}

TPcm Song(std::vector<double> const& melody, std::vector<double> const& bass, double noteSeconds,
	double seconds, int32_t rate)
{
	TPcm pcm;
	pcm.mRate = rate;
	pcm.mChannels = 1;
	uint32_t frames = uint32_t(std::lround(seconds * rate));
	uint32_t noteFrames = std::max(1u, uint32_t(std::lround(noteSeconds * rate)));
	pcm.mSamples.resize(frames);
	for (uint32_t i = 0; i < frames; ++i) {
		double t = double(i) / rate;
		uint32_t note = i / noteFrames;
		double inNote = double(i % noteFrames) / rate;
		double melodyHz = melody.empty() ? 0.0 : melody[note % melody.size()];
		double bassHz = bass.empty() ? 0.0 : bass[(note / 4) % bass.size()];
		double env = std::exp(-inNote * 3.0) * std::min(1.0, inNote * 200.0);
		double v = env * std::sin(2.0 * kPi * melodyHz * t) + 0.6 * std::sin(2.0 * kPi * bassHz * t);
		pcm.mSamples[i] = ToSample(0.3 * v * Fade(i, frames, uint32_t(rate / 20)));
	}
	return pcm;
}

std::string EncodeOgg(TPcm const& pcm, float quality)
{
	if (pcm.mChannels <= 0 || pcm.mRate <= 0)
		return {};
	std::string out;
	vorbis_info info;
	vorbis_info_init(&info);
	if (vorbis_encode_init_vbr(&info, pcm.mChannels, pcm.mRate, quality) != 0) {
		vorbis_info_clear(&info);
		return {};
	}
	vorbis_comment comment;
	vorbis_comment_init(&comment);
	vorbis_comment_add_tag(&comment, "ENCODER", "mksound");
	vorbis_dsp_state dsp;
	vorbis_block block;
	vorbis_analysis_init(&dsp, &info);
	vorbis_block_init(&dsp, &block);
	ogg_stream_state stream;
	ogg_stream_init(&stream, 0x51534e44); // a fixed serial number keeps the output the same
	ogg_page page;
	ogg_packet packet;

	auto writePage = [&out](ogg_page const& p) {
		out.append(reinterpret_cast<char const*>(p.header), size_t(p.header_len));
		out.append(reinterpret_cast<char const*>(p.body), size_t(p.body_len));
	};

	ogg_packet header, headerComment, headerCode;
	vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
	ogg_stream_packetin(&stream, &header);
	ogg_stream_packetin(&stream, &headerComment);
	ogg_stream_packetin(&stream, &headerCode);
	while (ogg_stream_flush(&stream, &page) != 0)
		writePage(page);

	uint32_t frames = pcm.Frames();
	constexpr uint32_t kChunk = 1024;
	for (uint32_t done = 0; done <= frames;) {
		uint32_t n = std::min(kChunk, frames - done);
		if (n == 0) {
			vorbis_analysis_wrote(&dsp, 0); // end of stream
		} else {
			float** buffer = vorbis_analysis_buffer(&dsp, int(n));
			for (uint32_t i = 0; i < n; ++i)
				for (int32_t c = 0; c < pcm.mChannels; ++c)
					buffer[c][i] = pcm.mSamples[size_t(done + i) * pcm.mChannels + c] / 32768.0f;
			vorbis_analysis_wrote(&dsp, int(n));
		}
		while (vorbis_analysis_blockout(&dsp, &block) == 1) {
			vorbis_analysis(&block, nullptr);
			vorbis_bitrate_addblock(&block);
			while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
				ogg_stream_packetin(&stream, &packet);
				while (ogg_stream_pageout(&stream, &page) != 0)
					writePage(page);
			}
		}
		if (n == 0)
			break;
		done += n;
	}
	while (ogg_stream_flush(&stream, &page) != 0)
		writePage(page);

	ogg_stream_clear(&stream);
	vorbis_block_clear(&block);
	vorbis_dsp_clear(&dsp);
	vorbis_comment_clear(&comment);
	vorbis_info_clear(&info);
	return out;
}

bool WriteDemoSounds(std::string const& folder, std::vector<std::string>* log)
{
	struct TItem {
		char const* mName;
		TPcm mPcm;
		float mQuality;
	};
	TItem const items[] = {
		{"click.ogg", Click(22050), 0.2f},
		{"rain.ogg", RainLoop(1.5, 22050, 2), 0.0f},
		{"title.ogg", TitleMusic(8.0, 44100), 0.0f},
		// The songs of the music player that the game and the demo levels ask for.
		{"float.ogg", Song({392.0, 440.0, 493.88, 440.0}, {98.0, 110.0}, 0.5, 4.0, 22050), -0.1f},
		{"combat.ogg", Song({587.33, 0.0, 587.33, 698.46}, {73.42, 87.31}, 0.25, 4.0, 22050),
			-0.1f},
		{"overworld.ogg", Song({523.25, 659.25, 783.99, 659.25}, {130.81, 98.0}, 0.5, 4.0, 22050),
			-0.1f},
		{"church.ogg", Song({349.23, 440.0, 523.25, 440.0}, {87.31}, 1.0, 4.0, 22050), -0.1f},
		{"homely.ogg", Song({329.63, 392.0, 440.0, 392.0}, {82.41, 110.0}, 0.5, 4.0, 22050),
			-0.1f},
		{"love.ogg", Song({440.0, 554.37, 659.25, 554.37}, {110.0, 146.83}, 0.75, 4.0, 22050),
			-0.1f},
	};
	bool ok = true;
	for (TItem const& item : items) {
		std::string bytes = EncodeOgg(item.mPcm, item.mQuality);
		std::string path = folder + "/" + item.mName;
		std::ofstream file(path, std::ios::binary | std::ios::trunc);
		file.write(bytes.data(), std::streamsize(bytes.size()));
		file.close();
		bool written = !bytes.empty() && file.good();
		ok = ok && written;
		if (log)
			log->push_back(path + (written ? ": " + std::to_string(bytes.size()) + " bytes"
				: ": FAILED"));
	}
	return ok;
}

} // namespace mksound
