/*
 * Turns a text list of sounds into Ogg Vorbis files. WriteSoundList drives it: ParseSoundList
 * checks the whole text against the table in Kinds, MakeSound picks a generator for each parsed
 * line, EncodeOgg compresses the samples in memory, and the bytes go to disk through a temporary
 * file. The generators work in doubles around -1..1 and share ToSample for the conversion to 16
 * bits, Fade for the ends and TLcg for noise. Each call that needs noise starts its own TLcg, so a
 * sound does not depend on those made before it.
 */
#include "mksound.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace mksound {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Clamping comes first because a loud mix may pass 1.0, and the value times 32767 would then no
// longer fit 16 bits. The scale is symmetric: 1.0 gives 32767 and -1.0 gives -32767.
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
		// The unsigned arithmetic wraps at 2^32, which serves as the generator's modulus.
		mState = mState * 1664525u + 1013904223u;
		// The low bits of such a generator repeat quickly, so the lowest 8 are dropped. The
		// remaining 24 bits divided by 2^23 give 0 to just under 2, shifted to -1 to just under 1.
		return double(mState >> 8) / double(1u << 23) - 1.0;
	}
};

// Gain of frame i: 0 at the first and the last frame, rising in a straight line to 1 over
// fadeFrames at each end. With fadeFrames 110, frame 55 gets 0.5. Taking the smaller of the two
// ramps lets them overlap in a sound shorter than both, which then never reaches 1. The caller
// must pass i below frames, as the subtraction is unsigned.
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
		// The decay leaves about 0.0045 of the loudness after 0.06 s, so the cut at the end is
		// hardly audible, and the 16-frame fade takes it to zero.
		double env = std::exp(-t * 90.0);
		double v = 0.6 * std::sin(2.0 * kPi * 2400.0 * t) + 0.25 * noise.Next();
		pcm.mSamples.push_back(ToSample(0.8 * env * v * Fade(i, frames, 16)));
	}
	return pcm;
}

TPcm NoiseLoop(double seconds, int32_t rate, int32_t channels, double smooth, double gain,
	double swell)
{
	TPcm pcm;
	pcm.mRate = rate;
	pcm.mChannels = channels;
	uint32_t frames = uint32_t(std::lround(seconds * rate));
	// The noise is drawn once and kept, because both passes of the filter must run over the same
	// values for the ends to meet.
	std::vector<double> raw(size_t(frames) * channels);
	TLcg noise;
	for (double& v : raw)
		v = noise.Next();
	// A one-pole low-pass run twice round the loop: the second pass starts from the state
	// at the end of the first, so the end joins the start without a click. The swell is one
	// period of a cosine over the loop, so it joins too.
	std::vector<double> state(size_t(channels), 0.0);
	for (int pass = 0; pass < 2; ++pass) {
		for (uint32_t i = 0; i < frames; ++i) {
			double env = 1.0;
			// The factor is 1 at the start of the loop and 1 - swell in the middle: a swell of 0.4
			// goes from 1 down to 0.6 and back.
			if (swell != 0.0)
				env = 1.0 - swell * 0.5 * (1.0 - std::cos(2.0 * kPi * i / frames));
			for (int32_t c = 0; c < channels; ++c) {
				// Each channel has its own filter state and its own noise, so two channels sound
				// wide rather than identical.
				double& s = state[size_t(c)];
				s = smooth * s + (1.0 - smooth) * raw[size_t(i) * channels + c];
				// The first pass only warms up the filter state; samples are stored in the second.
				// No Fade is applied here, since it would put a gap of silence at the seam.
				if (pass == 1)
					pcm.mSamples.push_back(ToSample(gain * s * env));
			}
		}
	}
	return pcm;
}

TPcm RainLoop(double seconds, int32_t rate, int32_t channels)
{
	return NoiseLoop(seconds, rate, channels, 0.82, 1.6, 0.0);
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
		// Each note rises from zero in 5 ms and then dies away, to about 0.14 after its half
		// second.
		double env = std::exp(-inNote * 4.0) * std::min(1.0, inNote * 200.0);
		double melody = env * (std::sin(2.0 * kPi * melodyHz * t)
			+ 0.3 * std::sin(4.0 * kPi * melodyHz * t));
		double bass = 0.8 * std::sin(2.0 * kPi * bassHz * t);
		double fade = Fade(i, frames, uint32_t(rate / 10));
		// The melody leans left and the bass right. The peaks are at most 0.345 on the left and
		// 0.3 on the right, so ToSample has nothing to clip.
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
	// At least one frame per note, because the loop divides by this.
	uint32_t noteFrames = std::max(1u, uint32_t(std::lround(noteSeconds * rate)));
	pcm.mSamples.resize(frames);
	for (uint32_t i = 0; i < frames; ++i) {
		double t = double(i) / rate;
		uint32_t note = i / noteFrames;
		double inNote = double(i % noteFrames) / rate;
		// A missing list becomes 0 Hz, whose sine is zero, so that voice is silent just as a rest
		// is.
		double melodyHz = melody.empty() ? 0.0 : melody[note % melody.size()];
		// At 22050 Hz with notes of 0.5 s, a note has 11025 frames: frame 50000 is in note 4,
		// which takes the second bass note.
		double bassHz = bass.empty() ? 0.0 : bass[(note / 4) % bass.size()];
		double env = std::exp(-inNote * 3.0) * std::min(1.0, inNote * 200.0);
		double v = env * std::sin(2.0 * kPi * melodyHz * t) + 0.6 * std::sin(2.0 * kPi * bassHz * t);
		pcm.mSamples[i] = ToSample(0.3 * v * Fade(i, frames, uint32_t(rate / 20)));
	}
	return pcm;
}

// Runs the libvorbis encoder over the samples and collects the Ogg pages in a string. The setup
// calls build on one another (info, then dsp, then block), so their order matters.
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

	// A page only points into memory owned by the stream, so its bytes are copied out before the
	// next call on that stream.
	auto writePage = [&out](ogg_page const& p) {
		out.append(reinterpret_cast<char const*>(p.header), size_t(p.header_len));
		out.append(reinterpret_cast<char const*>(p.body), size_t(p.body_len));
	};

	ogg_packet header, headerComment, headerCode;
	vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
	ogg_stream_packetin(&stream, &header);
	ogg_stream_packetin(&stream, &headerComment);
	ogg_stream_packetin(&stream, &headerCode);
	// Flushing here closes the page after the three headers, as Vorbis requires the audio to begin
	// on a fresh page.
	while (ogg_stream_flush(&stream, &page) != 0)
		writePage(page);

	uint32_t frames = pcm.Frames();
	constexpr uint32_t kChunk = 1024;
	// The condition includes done == frames so that one more round runs with n == 0 and tells the
	// encoder that the input has ended. For 2500 frames the rounds take 1024, 1024, 452 and 0; the
	// break then leaves the loop.
	for (uint32_t done = 0; done <= frames;) {
		uint32_t n = std::min(kChunk, frames - done);
		if (n == 0) {
			vorbis_analysis_wrote(&dsp, 0); // end of stream
		} else {
			// The encoder wants one float array per channel, so the interleaved samples are split
			// up here.
			float** buffer = vorbis_analysis_buffer(&dsp, int(n));
			for (uint32_t i = 0; i < n; ++i)
				for (int32_t c = 0; c < pcm.mChannels; ++c)
					buffer[c][i] = pcm.mSamples[size_t(done + i) * pcm.mChannels + c] / 32768.0f;
			vorbis_analysis_wrote(&dsp, int(n));
		}
		// Written input does not yield blocks one for one, so each stage is drained before more is
		// fed: blocks into packets, packets into pages. After the end mark this loop also brings
		// out what the encoder still held back.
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

	// Torn down in reverse order of setup; the info goes last because the dsp state refers to it.
	ogg_stream_clear(&stream);
	vorbis_block_clear(&block);
	vorbis_dsp_clear(&dsp);
	vorbis_comment_clear(&comment);
	vorbis_info_clear(&info);
	return out;
}

TPcm Burst(TBurst const& b, int32_t rate)
{
	TPcm pcm;
	pcm.mRate = rate;
	pcm.mChannels = 1;
	uint32_t frames = uint32_t(std::lround(b.mSeconds * rate));
	pcm.mSamples.resize(frames);
	TLcg noise;
	// A seed of 0 keeps the generator's usual start. The large odd factor moves neighbouring seeds
	// far apart, and the product may wrap.
	noise.mState += b.mSeed * 0x9E3779B9u;
	// The upper limit keeps the divisor in the gain below from reaching zero. A factor of 0.5
	// gives a gain of about 1.73, and 0.999 about 44.7.
	double smooth = std::clamp(b.mSmooth, 0.0, 0.999);
	// A one-pole low-pass of white noise keeps sqrt((1 - a) / (1 + a)) of its loudness.
	double noiseGain = std::sqrt((1.0 + smooth) / (1.0 - smooth));
	double filtered = 0.0;
	double phase = 0.0;
	uint32_t fade = uint32_t(rate / 200);
	for (uint32_t i = 0; i < frames; ++i) {
		double t = double(i) / rate;
		double hz = b.mFromHz + (b.mToHz - b.mFromHz) * (t / b.mSeconds);
		hz *= 1.0 + b.mVibratoDepth * std::sin(2.0 * kPi * b.mVibratoHz * t);
		// The phase is summed step by step because the frequency changes. Using sin(2 pi hz t)
		// with a moving hz would overshoot: a glide from 200 to 400 Hz in one second would end at
		// 600 Hz.
		phase += 2.0 * kPi * hz / rate;
		filtered = smooth * filtered + (1.0 - smooth) * noise.Next();
		double tone = std::sin(phase) + b.mOvertone * std::sin(2.0 * phase);
		// An attack of 0 skips the division and starts at full level. Fade still applies on top,
		// so a sound without decay also ends at zero.
		double env = (b.mAttack > 0.0 ? std::min(1.0, t / b.mAttack) : 1.0)
			* std::exp(-b.mDecay * t) * Fade(i, frames, fade);
		double v = b.mTone * tone + b.mNoise * noiseGain * filtered;
		pcm.mSamples[i] = ToSample(b.mAmplitude * env * v);
	}
	return pcm;
}

namespace {

// The keys each kind takes besides rate and quality.
struct TKind {
	char const* mName;
	std::vector<std::string> mRequired;
	std::vector<std::string> mOptional;
};

std::vector<std::string> const kBurstKeys = {"amplitude", "attack", "decay", "overtone",
	"noise", "tone", "smooth", "vibrato", "depth", "seed"};

// The table ParseSoundList checks keys against. A new kind needs a row here and a branch in
// MakeSound, which treats a kind it does not know as a tone.
std::vector<TKind> const& Kinds()
{
	static std::vector<TKind> const kinds = {
		{"click", {}, {}},
		{"loop", {"seconds"}, {"channels", "smooth", "gain", "swell"}},
		{"title", {"seconds"}, {}},
		{"tune", {"melody", "note", "seconds"}, {"bass"}},
		{"tone", {"hz", "seconds"}, kBurstKeys},
		{"chirp", {"from", "to", "seconds"}, kBurstKeys},
		{"noise", {"seconds"}, [] {
			 std::vector<std::string> keys = kBurstKeys;
			 keys.push_back("hz");
			 return keys;
		 }()},
	};
	return kinds;
}

// The name becomes part of the file path, so slashes and dots are kept out.
bool IsNameChar(char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
		|| c == '-';
}

// Appends the numbers of a comma-separated list. An empty part fails, so "1," and "1,,2" are
// refused. On failure, out may already hold the numbers read before the bad one.
bool ParseNumbers(std::string const& text, std::vector<double>* out)
{
	size_t start = 0;
	for (;;) {
		size_t comma = text.find(',', start);
		std::string part = text.substr(start, comma == std::string::npos ? std::string::npos
																		  : comma - start);
		double v = 0.0;
		auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v);
		// The end must be reached, or "5x" would pass as 5; the finite check is needed because
		// from_chars also accepts "inf" and "nan".
		if (part.empty() || ec != std::errc() || end != part.data() + part.size() || !std::isfinite(v))
			return false;
		out->push_back(v);
		if (comma == std::string::npos)
			return true;
		start = comma + 1;
	}
}

// A value's allowed range; the lists (melody, bass) are checked number by number.
bool InRange(std::string const& key, double v)
{
	if (key == "seconds")
		return v > 0.0 && v <= 30.0;
	// Rate, channels and seed must be whole numbers, as MakeSound casts them to integers.
	if (key == "rate")
		return v >= 8000.0 && v <= 48000.0 && v == std::floor(v);
	if (key == "channels")
		return v == 1.0 || v == 2.0;
	if (key == "quality")
		return v >= -0.1 && v <= 1.0;
	if (key == "smooth")
		return v >= 0.0 && v <= 0.999;
	if (key == "note")
		return v >= 0.01 && v <= 10.0;
	if (key == "seed")
		return v >= 0.0 && v <= 1e9 && v == std::floor(v);
	if (key == "hz" || key == "from" || key == "to" || key == "melody" || key == "bass")
		return v >= 0.0 && v <= 20000.0;
	// The wide range for the remaining keys, such as amplitude, gain, decay and vibrato.
	return v >= -100.0 && v <= 1000.0;
}

// The first number of a key, or the fallback if the key was not given. A stored list must not be
// empty; ParseNumbers sees to that by adding at least one number whenever it succeeds.
double Value(TSoundSpec const& spec, char const* key, double otherwise)
{
	auto found = spec.mValues.find(key);
	return found == spec.mValues.end() ? otherwise : found->second.front();
}

std::vector<double> List(TSoundSpec const& spec, char const* key)
{
	auto found = spec.mValues.find(key);
	return found == spec.mValues.end() ? std::vector<double>() : found->second;
}

} // namespace

// Stops at the first bad line; specs then still holds the sounds of the lines before it.
bool ParseSoundList(std::string const& text, std::vector<TSoundSpec>* specs, std::string* error)
{
	specs->clear();
	std::istringstream in(text);
	std::string line;
	int number = 0;
	auto fail = [&](std::string const& message) {
		*error = "line " + std::to_string(number) + ": " + message;
		return false;
	};
	while (std::getline(in, line)) {
		++number;
		std::istringstream words(line);
		TSoundSpec spec;
		spec.mLine = number;
		// Only a "#" at the start of the first word makes a comment. Later in a line it is read as
		// a key=number word and refused.
		if (!(words >> spec.mName) || spec.mName[0] == '#')
			continue;
		if (!std::all_of(spec.mName.begin(), spec.mName.end(), IsNameChar))
			return fail("the name \"" + spec.mName + "\" may hold only letters, digits, _ and -");
		for (TSoundSpec const& other : *specs)
			if (other.mName == spec.mName)
				return fail("\"" + spec.mName + "\" is listed before, on line "
					+ std::to_string(other.mLine));
		if (!(words >> spec.mKind))
			return fail("\"" + spec.mName + "\" has no kind");
		// Both ends of the search come from the same static table, so the iterator stays valid for
		// the rest of the line.
		auto kind = std::find_if(Kinds().begin(), Kinds().end(),
			[&](TKind const& k) { return spec.mKind == k.mName; });
		if (kind == Kinds().end())
			return fail("unknown kind \"" + spec.mKind + "\"");
		std::string word;
		while (words >> word) {
			size_t equals = word.find('=');
			if (equals == std::string::npos)
				return fail("\"" + word + "\" is not key=number");
			std::string key = word.substr(0, equals);
			bool known = key == "rate" || key == "quality"
				|| std::count(kind->mRequired.begin(), kind->mRequired.end(), key) > 0
				|| std::count(kind->mOptional.begin(), kind->mOptional.end(), key) > 0;
			if (!known)
				return fail("a " + spec.mKind + " takes no \"" + key + "\"");
			if (spec.mValues.count(key) > 0)
				return fail("\"" + key + "\" is given twice");
			std::vector<double> values;
			if (!ParseNumbers(word.substr(equals + 1), &values))
				return fail("\"" + word + "\" is not key=number[,number...]");
			if (values.size() > 1 && key != "melody" && key != "bass")
				return fail("\"" + key + "\" takes one number");
			if (values.size() > 256)
				return fail("\"" + key + "\" has more than 256 numbers");
			for (double v : values)
				if (!InRange(key, v))
					return fail("\"" + word + "\" is out of range");
			spec.mValues[key] = values;
		}
		// Required keys can be checked only now, since the keys may come in any order.
		for (std::string const& key : kind->mRequired)
			if (spec.mValues.count(key) == 0)
				return fail("a " + spec.mKind + " needs \"" + key + "\"");
		specs->push_back(std::move(spec));
	}
	return true;
}

// Expects a line that ParseSoundList has accepted, since required keys and ranges are not checked
// again here. The quality is set before the kind is looked at, so each return path delivers it.
TPcm MakeSound(TSoundSpec const& spec, float* quality)
{
	int32_t rate = int32_t(Value(spec, "rate", 22050));
	*quality = float(Value(spec, "quality", -0.1));
	double seconds = Value(spec, "seconds", 0.2);
	if (spec.mKind == "click")
		return Click(rate);
	if (spec.mKind == "loop")
		return NoiseLoop(seconds, rate, int32_t(Value(spec, "channels", 1)),
			Value(spec, "smooth", 0.82), Value(spec, "gain", 1.6), Value(spec, "swell", 0.0));
	if (spec.mKind == "title")
		return TitleMusic(seconds, rate);
	if (spec.mKind == "tune")
		return Song(List(spec, "melody"), List(spec, "bass"), Value(spec, "note", 0.5), seconds,
			rate);
	// Tone, chirp and noise are all bursts with different defaults. The fallbacks are read from
	// the fresh TBurst, so changing a default in the struct changes it for the list too.
	TBurst b;
	b.mSeconds = seconds;
	b.mAmplitude = Value(spec, "amplitude", b.mAmplitude);
	b.mAttack = Value(spec, "attack", b.mAttack);
	b.mDecay = Value(spec, "decay", b.mDecay);
	b.mOvertone = Value(spec, "overtone", b.mOvertone);
	b.mSmooth = Value(spec, "smooth", b.mSmooth);
	b.mVibratoHz = Value(spec, "vibrato", b.mVibratoHz);
	b.mVibratoDepth = Value(spec, "depth", b.mVibratoDepth);
	b.mSeed = uint32_t(Value(spec, "seed", 0));
	bool isNoise = spec.mKind == "noise";
	b.mTone = Value(spec, "tone", isNoise ? 0.0 : 1.0);
	b.mNoise = Value(spec, "noise", isNoise ? 1.0 : 0.0);
	// For a noise, hz is heard only if the line also gives a tone share, as that defaults to 0.
	b.mFromHz = Value(spec, spec.mKind == "chirp" ? "from" : "hz", isNoise ? 100.0 : 440.0);
	// Equal ends mean no glide, which is what a tone and a noise need.
	b.mToHz = spec.mKind == "chirp" ? Value(spec, "to", b.mFromHz) : b.mFromHz;
	return Burst(b, rate);
}

// The list is parsed in full before anything is written, so a mistake in it leaves the folder
// untouched. A failure after that stops the run but keeps the sounds already replaced. The folder
// must exist; log may be null, error may not.
bool WriteSoundList(std::string const& listText, std::string const& folder,
	std::vector<std::string>* log, std::string* error)
{
	std::vector<TSoundSpec> specs;
	if (!ParseSoundList(listText, &specs, error))
		return false;
	for (TSoundSpec const& spec : specs) {
		// MakeSound reads the quality from the list: it must be done before the quality is
		// passed on (the order of a call's arguments is the compiler's choice).
		float quality = 0.0f;
		TPcm pcm = MakeSound(spec, &quality);
		std::string bytes = EncodeOgg(pcm, quality);
		std::string path = folder + "/" + spec.mName + ".ogg";
		if (bytes.empty()) {
			*error = path + ": cannot encode";
			return false;
		}
		std::string temporary = path + ".tmp";
		{
			std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
			file.write(bytes.data(), std::streamsize(bytes.size()));
			// Flushing before the test brings out errors of data still in the buffer, such as a
			// full disk. The block around the stream closes the file before it is renamed.
			file.flush();
			if (!file) {
				std::remove(temporary.c_str());
				*error = temporary + ": cannot write";
				return false;
			}
		}
		if (std::rename(temporary.c_str(), path.c_str()) != 0) {
			std::remove(temporary.c_str());
			*error = path + ": cannot replace";
			return false;
		}
		if (log)
			log->push_back(path + ": " + std::to_string(bytes.size()) + " bytes");
	}
	return true;
}

} // namespace mksound
