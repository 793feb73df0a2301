#include "platform/oggdatasource.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

#include "files/file.h"
#include "sound/locksoundmutex.h"
#include "sound/sounddatasourcefactory.h"
#include "base/debug.h"
#include "platform/oggdatasourcebuilder.h"
#include "platform/oggmem.h"

namespace {

// Consecutive decoder errors (holes, bad links) after which a read gives up on the rest.
constexpr int kMaxDecodeErrors = 16;

TOggDataSourceBuilder gOggBuilder;

// --- The decoder's callbacks over an open framework file ---

size_t qm_read_func(void* ptr, size_t size, size_t nmemb, void* datasource)
{
	TFile* file = static_cast<TFile*>(datasource);
	if (size == 0 || nmemb == 0)
		return 0;
	size_t bytes = (nmemb > SIZE_MAX / size) ? (SIZE_MAX / size) * size : size * nmemb;
	size_t got = qm_read(file, ptr, bytes);
	size_t partial = got % size;
	// Only whole items count; the bytes of a partial one are read again next time.
	if (partial > 0)
		qm_seek(file, -int64_t(partial), kSeekCurrent);
	return got / size;
}

int qm_seek_func(void* datasource, ogg_int64_t offset, int whence)
{
	TFile* file = static_cast<TFile*>(datasource);
	eFileSeek origin = kSeekStart;
	if (whence == SEEK_CUR)
		origin = kSeekCurrent;
	else if (whence == SEEK_END)
		origin = kSeekEnd;
	qm_seek(file, offset, origin);
	return 0;
}

int qm_close_func(void* datasource)
{
	// The decoder hands the file back here; the handle closes it.
	TFileHandle closing(static_cast<TFile*>(datasource));
	return 0;
}

long qm_tell_func(void* datasource)
{
	return long(qm_tell(static_cast<TFile*>(datasource)));
}

} // namespace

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
	bool found = file->Open(opened, kFileReadBinary);
	if (!found) {
		opened = name + ".ogg";
		found = file->Open(opened, kFileReadBinary);
	}
	if (!found) {
		mVorbisFile.reset();
		return false;
	}

	if (!stream) {
		qm_seek(file.get(), 0, kSeekEnd);
		int64_t size = qm_tell(file.get());
		qm_seek(file.get(), 0, kSeekStart);
		if (size < 0 || size > kMaxImageBytes) {
			WriteDbgError("OGG file could not be opened: %s", opened.c_str());
			mVorbisFile.reset();
			return false;
		}
		auto image = std::make_unique<TOggMem>();
		image->mData = std::make_unique<uint8_t[]>(size_t(size > 0 ? size : 1));
		image->mSize = int64_t(qm_read(file.get(), image->mData.get(), size_t(size)));
		file.reset();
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
		ov_callbacks callbacks = {qm_read_func, qm_seek_func, qm_close_func, qm_tell_func};
		// As above: the decoder owns the file once it opened it.
		if (ov_open_callbacks(file.get(), mVorbisFile.get(), nullptr, 0, callbacks) != 0) {
			WriteDbgError("OGG file could not be opened: %s", opened.c_str());
			mVorbisFile.reset();
			return false;
		}
		file.release();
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
	mRate = int32_t(std::min<long>(info->rate, 0x7FFFFFFF));
	mChannels = info->channels;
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
	if (!mOpen || length == 0 || position >= mRawLength)
		return 0;
	if (position != mPosition) {
		mPosition = position;
		ogg_int64_t frame = ogg_int64_t(position / (uint32_t(mChannels) * 2));
		if (ov_pcm_seek(mVorbisFile.get(), frame) != 0) {
			mPosition = kUnknown;
			return 0;
		}
	}

	char* out = static_cast<char*>(buffer);
	uint32_t got = 0;
	int errors = 0;
	while (got < length) {
		int want = int(std::min<uint32_t>(length - got, 0x7FFFFFFF));
		int bitstream = 0;
		long r = ov_read(mVorbisFile.get(), out + got, want, 0, 2, 1, &bitstream);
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
