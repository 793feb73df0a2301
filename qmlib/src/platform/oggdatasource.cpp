#include "platform/oggdatasource.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "files/file.h"
#include "sound/locksoundmutex.h"
#include "sound/sounddatasourcefactory.h"
#include "base/debug.h"
#include "platform/oggdatasourcebuilder.h"
#include "platform/oggmem.h"
#include "platform/vorbissetup.h"

namespace {

// Consecutive decoder errors (holes, bad links) after which a read gives up on the rest.
constexpr int kMaxDecodeErrors = 16;

TOggDataSourceBuilder gOggBuilder;

// Left and right weights of each channel when a file is mixed down to stereo, in Vorbis
// channel order. Centre and surround channels go to both sides at -3 dB, the low-frequency
// channel is left out (the other speakers carry the same sound higher up). Each side's
// weights add up to 1, so the mix cannot clip.
void DownMixWeights(int32_t channels, float left[], float right[])
{
	constexpr float kSide = 0.70710678f;
	// L: front left, R: front right, C: centre, l/r: a surround pair on its side, B: back
	// centre (half to each side), E: low frequency.
	static char const* const kLayouts[TOggDataSource::kMaxChannels + 1] = {
		"", "C", "LR", "LCR", "LRlr", "LCRlr", "LCRlrE", "LCRlrBE", "LCRlrlrE"};
	char const* layout = kLayouts[channels];
	float sum = 0.0f;
	for (int32_t c = 0; c < channels; ++c) {
		switch (layout[c]) {
		case 'L': left[c] = 1.0f; right[c] = 0.0f; break;
		case 'R': left[c] = 0.0f; right[c] = 1.0f; break;
		case 'C': left[c] = right[c] = channels == 1 ? 1.0f : kSide; break;
		case 'l': left[c] = kSide; right[c] = 0.0f; break;
		case 'r': left[c] = 0.0f; right[c] = kSide; break;
		case 'B': left[c] = right[c] = 0.5f; break;
		default: left[c] = right[c] = 0.0f; break;
		}
		sum += left[c];
	}
	for (int32_t c = 0; c < channels && sum > 0.0f; ++c) {
		left[c] /= sum;
		right[c] /= sum;
	}
}

// A mixed sample as little-endian 16-bit PCM, saturated as the decoder saturates its own.
void PutSample(char* out, float value)
{
	long v = std::lrint(value * 32768.0f);
	v = std::clamp<long>(v, -32768, 32767);
	out[0] = char(v & 0xFF);
	out[1] = char((v >> 8) & 0xFF);
}


// Hands the sync state up to 16 KiB more of the file, from at (which moves on) to end, through
// the decoder's own callbacks; false when nothing more came.
bool ReadMore(OggVorbis_File* vf, ogg_sync_state& sync, ogg_int64_t& at, ogg_int64_t end)
{
	long const want = long(std::min<ogg_int64_t>(end - at, 16384));
	char* buffer = want > 0 ? ogg_sync_buffer(&sync, want) : nullptr;
	size_t const read = buffer ? vf->callbacks.read_func(buffer, 1, size_t(want), vf->datasource) : 0;
	if (read == 0)
		return false;
	ogg_sync_wrote(&sync, long(read));
	at += ogg_int64_t(read);
	return true;
}

// The decoder trusts the setup header of each link once it has opened the file; some damaged
// ones make it divide by zero while decoding. Reads every link's header packets back through
// the decoder's own callbacks and checks them. Null when all are sound; else what is wrong.
char const* CheckLinkHeaders(OggVorbis_File* vf)
{
	if (!vf->seekable || !vf->offsets || !vf->serialnos)
		return "its headers cannot be read back";
	ov_callbacks const& io = vf->callbacks;
	long const resume = io.tell_func(vf->datasource);
	char const* wrong = nullptr;
	for (int link = 0; link < vf->links && !wrong; ++link) {
		vorbis_info* info = ov_info(vf, link);
		if (!info || info->channels <= 0 || vorbis_info_blocksize(info, 0) < 64 ||
		    vorbis_info_blocksize(info, 0) > vorbis_info_blocksize(info, 1) ||
		    vorbis_info_blocksize(info, 1) > 8192) {
			wrong = "its identification header is damaged";
			break;
		}
		// The headers lie between the start of the link and its first audio page; pages of
		// other streams may come between them.
		ogg_int64_t const end = link + 1 < vf->links ? vf->offsets[link + 1] : vf->end;
		ogg_sync_state sync;
		ogg_stream_state stream;
		ogg_sync_init(&sync);
		ogg_stream_init(&stream, int(vf->serialnos[link]));
		int packets = 0;
		ogg_packet setup{};
		bool reading = io.seek_func(vf->datasource, vf->offsets[link], SEEK_SET) == 0;
		ogg_int64_t at = vf->offsets[link];
		while (reading && packets < 3) {
			ogg_page page;
			int const got = ogg_sync_pageout(&sync, &page);
			if (got > 0) {
				if (ogg_page_serialno(&page) == int(vf->serialnos[link]))
					ogg_stream_pagein(&stream, &page);
				ogg_packet packet;
				while (packets < 3 && ogg_stream_packetout(&stream, &packet) > 0) {
					if (++packets == 3)
						setup = packet;
				}
				continue;
			}
			if (got < 0)
				continue; // skipped bytes that were no page
			reading = ReadMore(vf, sync, at, end);
		}
		if (packets < 3)
			wrong = "its setup header cannot be found";
		else if (char const* bad = vorbissetup::Check(setup.packet, size_t(setup.bytes), info->channels))
			wrong = bad;
		ogg_stream_clear(&stream);
		ogg_sync_clear(&sync);
	}
	if (resume >= 0)
		io.seek_func(vf->datasource, resume, SEEK_SET);
	return wrong;
}

// Whether the file holds its stream to its end: the last whole page must carry the
// end-of-stream mark, which only a stream's final page has. A file cut short (a download or a
// copy that stopped) plays only its first part and then ends early. Reads the tail of the
// file through the decoder's own callbacks; the reading place is kept.
bool EndsWhole(OggVorbis_File* vf)
{
	if (!vf->seekable)
		return true; // nothing to tell by
	ov_callbacks const& io = vf->callbacks;
	long const resume = io.tell_func(vf->datasource);
	// The largest page is 65307 bytes: the last one begins within this much of the end.
	constexpr ogg_int64_t kTail = 65536 + 1024;
	ogg_int64_t const end = vf->end;
	ogg_int64_t at = std::max<ogg_int64_t>(end - kTail, 0);
	bool whole = false;
	if (end > 0 && io.seek_func(vf->datasource, at, SEEK_SET) == 0) {
		ogg_sync_state sync;
		ogg_sync_init(&sync);
		bool lastEos = false;
		for (bool reading = true; reading;) {
			ogg_page page;
			long const got = ogg_sync_pageseek(&sync, &page);
			if (got > 0) {
				lastEos = ogg_page_eos(&page) != 0;
				continue;
			}
			if (got < 0)
				continue; // bytes that were no page
			reading = ReadMore(vf, sync, at, end);
		}
		ogg_sync_clear(&sync);
		whole = lastEos;
	}
	if (resume >= 0)
		io.seek_func(vf->datasource, resume, SEEK_SET);
	return whole;
}

// The end of the last whole page that lies between from and to in the file; -1 when none
// does.
int64_t LastPageEnd(TFile* file, int64_t from, int64_t to)
{
	qm_seek(file, from, kSeekStart);
	if (qm_tell(file) != from)
		return -1;
	ogg_sync_state sync;
	ogg_sync_init(&sync);
	int64_t synced = from; // the file position of the sync state's next byte
	int64_t read = from;
	int64_t last = -1;
	for (;;) {
		ogg_page page;
		long const got = ogg_sync_pageseek(&sync, &page);
		if (got != 0) {
			synced += got > 0 ? got : -got;
			if (got > 0)
				last = synced;
			continue;
		}
		long const want = long(std::min<int64_t>(to - read, 16384));
		char* buffer = want > 0 ? ogg_sync_buffer(&sync, want) : nullptr;
		size_t const n = buffer ? qm_read(file, buffer, size_t(want)) : 0;
		if (n == 0)
			break;
		ogg_sync_wrote(&sync, long(n));
		read += int64_t(n);
	}
	ogg_sync_clear(&sync);
	return last;
}

// Where the stream in a file of size bytes ends. When no page lies in the file's last stretch
// of kPageStretch bytes, the file holds more after its stream (a copy padded it with zeros):
// the decoder, looking for the last page, would walk back from the end a chunk at a time and
// read from each chunk to the end again, for a time that grows with the square of what
// follows the stream. The end is found by halving instead: where a stretch holds a page the
// stream goes on, where it holds none it has ended. A few stretches are read, however large
// the file.
int64_t StreamEnd(TFile* file, int64_t size)
{
	using oggfile::kPageStretch;
	if (size <= kPageStretch || LastPageEnd(file, size - kPageStretch, size) >= 0)
		return size;
	// Without a page at its start the decoder refuses the file before it looks for its end.
	if (LastPageEnd(file, 0, kPageStretch) < 0)
		return size;
	int64_t holds = 0;                   // a stretch from here holds a page
	int64_t none = size - kPageStretch;  // none from here does
	while (none - holds > kPageStretch) {
		int64_t const middle = holds + (none - holds) / 2;
		if (LastPageEnd(file, middle, middle + kPageStretch) >= 0)
			holds = middle;
		else
			none = middle;
	}
	return LastPageEnd(file, holds, none + kPageStretch);
}

} // namespace

// --- The decoder's callbacks over an open framework file ---

namespace oggfile {

size_t TPageWatch::Admit(int64_t at, uint8_t const* bytes, size_t n, size_t unit)
{
	if (at != mAt) {
		mAt = at;
		mReach = at + kPageStretch;
		mCarried = 0;
	}
	static constexpr char kMark[4] = {'O', 'g', 'g', 'S'};
	// A page mark that begins in the bytes carried from the last read and ends in these.
	for (size_t c = 0; c < mCarried; ++c) {
		size_t const carried = mCarried - c;
		if (carried + n < 4)
			break;
		bool mark = true;
		for (size_t i = 0; i < 4 && mark; ++i)
			mark = (i < carried ? mCarry[c + i] : bytes[i - carried]) == uint8_t(kMark[i]);
		if (mark)
			mReach = mAt - int64_t(carried) + kPageStretch;
	}
	// The marks that begin in these bytes, each before the reach of the one before it.
	for (size_t i = 0; i + 4 <= n;) {
		int64_t const left = mReach - (mAt + int64_t(i));
		if (left <= 0)
			break;
		size_t const span = size_t(std::min<int64_t>(int64_t(n - 3 - i), left));
		auto const* o = static_cast<uint8_t const*>(std::memchr(bytes + i, kMark[0], span));
		if (!o)
			break;
		i = size_t(o - bytes);
		if (std::memcmp(o, kMark, 4) == 0)
			mReach = mAt + int64_t(i) + kPageStretch;
		++i;
	}
	size_t handed = size_t(std::clamp<int64_t>(mReach - mAt, 0, int64_t(n)));
	if (handed < n)
		mStopped = true;
	handed -= handed % unit;
	// The last bytes handed on, the carried ones included.
	size_t const total = mCarried + handed;
	size_t const keep = std::min<size_t>(3, total);
	uint8_t carry[3] = {};
	for (size_t k = 0; k < keep; ++k) {
		size_t const index = total - keep + k;
		carry[k] = index < mCarried ? mCarry[index] : bytes[index - mCarried];
	}
	std::memcpy(mCarry, carry, sizeof carry);
	mCarried = keep;
	mAt += int64_t(handed);
	return handed;
}

size_t qm_read_func(void* ptr, size_t size, size_t nmemb, void* datasource)
{
	TSource* source = static_cast<TSource*>(datasource);
	if (!source || size == 0 || nmemb == 0)
		return 0;
	TFile* file = source->mFile.get();
	int64_t const at = qm_tell(file);
	if (at < 0 || at >= source->mEnd)
		return 0;
	size_t bytes = (nmemb > SIZE_MAX / size) ? (SIZE_MAX / size) * size : size * nmemb;
	bytes = size_t(std::min<uint64_t>(bytes, uint64_t(source->mEnd - at)));
	size_t const got = qm_read(file, ptr, bytes);
	bool const stopped = source->mWatch.Stopped();
	size_t const handed = source->mWatch.Admit(at, static_cast<uint8_t const*>(ptr), got, size);
	if (!stopped && source->mWatch.Stopped())
		WriteDbgErrorOnce("OGG file is damaged (it holds %lld bytes or more without a page); it "
			"plays up to them: %s", (long long)kPageStretch, source->mName.c_str());
	// Only whole items before such a stretch count; the bytes of a partial item are read again
	// next time.
	if (handed < got)
		qm_seek(file, -int64_t(got - handed), kSeekCurrent);
	return handed / size;
}

int qm_seek_func(void* datasource, int64_t offset, int whence)
{
	TSource* source = static_cast<TSource*>(datasource);
	if (!source)
		return -1;
	TFile* file = source->mFile.get();
	int64_t here = qm_tell(file);
	// The decoder takes -1 for a source it cannot seek in and reads it straight through.
	if (here < 0)
		return -1;
	int64_t base = 0;
	switch (whence) {
	case SEEK_SET: base = 0; break;
	case SEEK_CUR: base = here; break;
	case SEEK_END: base = source->mEnd; break;
	default: return -1;
	}
	// Nor past the end of the stream: told that it got there, the decoder's seek, which can
	// aim at a wild position in a file whose pages give times out of order, looks for a page
	// there and steps back a chunk at a time, towards a start that may lie exabytes away.
	if (offset < -base || offset > source->mEnd - base)
		return -1;
	int64_t target = base + offset;
	// The file layer keeps quiet about a seek that failed: where the file ended up tells.
	qm_seek(file, target, kSeekStart);
	return qm_tell(file) == target ? 0 : -1;
}

int qm_close_func(void* datasource)
{
	// The decoder hands the source back here; it closes the file.
	std::unique_ptr<TSource> closing(static_cast<TSource*>(datasource));
	return 0;
}

long qm_tell_func(void* datasource)
{
	TSource* source = static_cast<TSource*>(datasource);
	return long(source ? qm_tell(source->mFile.get()) : -1);
}

} // namespace oggfile

TOggDataSource::TOggDataSource() = default;

TOggDataSource::~TOggDataSource()
{
	if (mVorbisFile && mOpen)
		ov_clear(mVorbisFile.get());
}

void TOggDataSource::Register()
{
	TSoundDataSourceFactory::Register("ogg", &gOggBuilder);
}

bool TOggDataSource::InitFromFile(str name, bool stream)
{
	if (mOpen) {
		ov_clear(mVorbisFile.get());
		mOpen = false;
	}
	mVorbisFile = std::make_unique<OggVorbis_File>();
	std::memset(mVorbisFile.get(), 0, sizeof(OggVorbis_File));

	auto file = std::make_unique<TFile>();
	// The name the file was found under, for the error lines.
	str opened = name;
	// A file larger than any sound the game plays is refused by its size, before the decoder
	// reads through it (one line, named by the file layer).
	int64_t const bound = stream ? kMaxStreamBytes : kMaxImageBytes;
	bool found = file->OpenToRead(opened, kFileReadBinary, bound, "OGG file");
	if (!found && !file->RefusedAsTooLarge()) {
		opened = name + ".ogg";
		found = file->OpenToRead(opened, kFileReadBinary, bound, "OGG file");
	}
	if (!found) {
		mVorbisFile.reset();
		return false;
	}

	qm_seek(file.get(), 0, kSeekEnd);
	int64_t const size = qm_tell(file.get());
	if (size < 0) {
		WriteDbgError("OGG file could not be opened: %s", opened.c_str());
		mVorbisFile.reset();
		return false;
	}
	int64_t const end = StreamEnd(file.get(), size);
	qm_seek(file.get(), 0, kSeekStart);
	if (end < size)
		WriteDbgErrorOnce("OGG file holds %lld bytes after the end of its stream (no page in them); "
			"they are left out: %s", (long long)(size - end), opened.c_str());
	auto source = std::make_unique<oggfile::TSource>(std::move(file), end, opened);
	// A stretch without a page that ends what plays is named when it is met; a file that
	// seems cut short there is not named again for that.
	bool damagedWithin = false;
	oggfile::TSource const* streamed = nullptr;
	if (!stream) {
		// The stream as far as it plays: up to its end, or to a stretch without a page (read
		// a stretch at a time, so that little of what follows that one is read).
		auto image = std::make_unique<TOggMem>();
		image->mData = std::make_unique_for_overwrite<uint8_t[]>(size_t(end > 0 ? end : 1));
		int64_t held = 0;
		while (held < end) {
			size_t const got = oggfile::qm_read_func(image->mData.get() + held, 1,
				size_t(std::min(end - held, oggfile::kPageStretch)), source.get());
			if (got == 0)
				break;
			held += int64_t(got);
		}
		image->mSize = held;
		damagedWithin = source->mWatch.Stopped();
		source.reset();
		ov_callbacks callbacks = {TOggMem::ogg_mem_read, TOggMem::ogg_mem_seek,
			TOggMem::ogg_mem_close, TOggMem::ogg_mem_tell};
		// On failure the decoder leaves its data source to the caller; on success it owns
		// it and frees it through the close callback.
		if (ov_open_callbacks(image.get(), mVorbisFile.get(), nullptr, 0, callbacks) != 0) {
			WriteDbgError("OGG file could not be opened: %s", opened.c_str());
			mVorbisFile.reset();
			return false;
		}
		image.release();
	} else {
		ov_callbacks callbacks = {oggfile::qm_read_func, oggfile::qm_seek_func,
			oggfile::qm_close_func, oggfile::qm_tell_func};
		// As above: the decoder owns the source once it opened it.
		if (ov_open_callbacks(source.get(), mVorbisFile.get(), nullptr, 0, callbacks) != 0) {
			WriteDbgError("OGG file could not be opened: %s", opened.c_str());
			mVorbisFile.reset();
			return false;
		}
		streamed = source.release();
	}
	mOpen = true;

	vorbis_info* info = ov_info(mVorbisFile.get(), -1);
	if (!info || info->rate <= 0 || info->channels <= 0) {
		WriteDbgError("OGG file could not be opened: %s", opened.c_str());
		ov_clear(mVorbisFile.get());
		mOpen = false;
		mVorbisFile.reset();
		return false;
	}
	if (info->channels > kMaxChannels) {
		WriteDbgError("OGG file has %d channels, more than can be mixed to stereo: %s",
			info->channels, opened.c_str());
		ov_clear(mVorbisFile.get());
		mOpen = false;
		mVorbisFile.reset();
		return false;
	}
	if (char const* wrong = CheckLinkHeaders(mVorbisFile.get())) {
		WriteDbgError("OGG file has a damaged header (%s): %s", wrong, opened.c_str());
		ov_clear(mVorbisFile.get());
		mOpen = false;
		mVorbisFile.reset();
		return false;
	}
	// What there is still plays.
	if (streamed)
		damagedWithin = streamed->mWatch.Stopped();
	if (!EndsWhole(mVorbisFile.get()) && !damagedWithin)
		WriteDbgErrorOnce("OGG file is cut short (it ends before the end of its stream): %s",
			opened.c_str());
	mRate = int32_t(std::min<long>(info->rate, 0x7FFFFFFF));
	mFileChannels = info->channels;
	mChannels = std::min(mFileChannels, 2);
	double seconds = ov_time_total(mVorbisFile.get(), -1);
	mSeconds = seconds > 0.0 ? seconds : 0.0;
	ogg_int64_t frames = ov_pcm_total(mVorbisFile.get(), -1);
	uint64_t frameBytes = uint64_t(mChannels) * 2;
	if (frames <= 0)
		mRawLength = 0;
	else if (uint64_t(frames) > UINT64_MAX / frameBytes)
		mRawLength = UINT64_MAX - UINT64_MAX % frameBytes;
	else
		mRawLength = uint64_t(frames) * frameBytes;
	ov_pcm_seek(mVorbisFile.get(), 0);
	mPosition = 0;
	return true;
}

uint32_t TOggDataSource::Read(void* buffer, uint32_t position, uint32_t length)
{
	TLockSoundMutex lock;
	if (!mOpen)
		return 0;
	uint32_t frameBytes = uint32_t(mChannels) * 2;
	// The decoder hands out whole frames only: asked for less than one, it fails rather
	// than delivering nothing, which must not be taken for the end.
	length -= length % frameBytes;
	if (length == 0 || position >= mRawLength)
		return 0;
	if (position != mPosition) {
		mPosition = position;
		ogg_int64_t frame = ogg_int64_t(position / frameBytes);
		if (ov_pcm_seek(mVorbisFile.get(), frame) != 0) {
			mPosition = kUnknown;
			return 0;
		}
	}

	char* out = static_cast<char*>(buffer);
	uint32_t got = 0;
	int errors = 0;
	float left[kMaxChannels], right[kMaxChannels];
	int32_t weightsFor = 0;
	// A short delivery is only what the decoder had at hand; the stream ends where it says
	// so (0).
	while (got < length) {
		int want = int(std::min<uint32_t>(length - got, 0x7FFFFFFF));
		int bitstream = 0;
		long r = 0;
		if (mFileChannels == mChannels) {
			r = ov_read(mVorbisFile.get(), out + got, want, 0, 2, 1, &bitstream);
		} else {
			float** pcm = nullptr;
			int frames = want / int(frameBytes);
			r = ov_read_float(mVorbisFile.get(), &pcm, frames, &bitstream);
			if (r > 0) {
				// A chained file may change its channel count from one link to the next.
				vorbis_info* info = ov_info(mVorbisFile.get(), -1);
				int32_t channels = info ? info->channels : 0;
				if (channels <= 0 || channels > kMaxChannels) {
					r = OV_EBADLINK;
				} else {
					if (channels != weightsFor) {
						DownMixWeights(channels, left, right);
						weightsFor = channels;
					}
					r = std::min<long>(r, frames);
					for (long i = 0; i < r; ++i) {
						float l = 0.0f, rt = 0.0f;
						for (int32_t c = 0; c < channels; ++c) {
							l += pcm[c][i] * left[c];
							rt += pcm[c][i] * right[c];
						}
						PutSample(out + got + i * 4, l);
						PutSample(out + got + i * 4 + 2, rt);
					}
					r *= long(frameBytes);
				}
			}
		}
		if (r == 0)
			break;
		// A hole or a bad link delivers nothing; decoding goes on after it, within reason.
		if (r < 0) {
			if (++errors >= kMaxDecodeErrors)
				break;
			continue;
		}
		errors = 0;
		got += uint32_t(std::min<long>(r, want));
	}
	mPosition += got;
	return got;
}
