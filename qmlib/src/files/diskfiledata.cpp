#include "files/diskfiledata.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/debug.h"

namespace {

// The folder part of a path ("." when it has none), for syncing the folder after a rename.
str FolderOf(str const& path)
{
	uint32_t slash = path.find('/', str::kReverse);
	if (slash == str::kNotFound)
		return ".";
	if (slash == 0)
		return "/";
	return path.substr(0, static_cast<int32_t>(slash));
}

} // namespace

TDiskFileData::~TDiskFileData()
{
	Close();
}

bool TDiskFileData::Open(TResourceEntry const& where, eFileMode mode)
{
	Close();
	if (where.mKind != TResourceEntry::kDiskFile || where.mPath.length() == 0)
		return false;

	switch (mode) {
	case kFileReadBinary:
	case kFileRead:
		mFile = fopen(where.mPath.c_str(), "r");
		break;
	case kFileAppendBinary:
	case kFileAppend:
		mFile = fopen(where.mPath.c_str(), "a");
		break;
	case kFileWriteBinary:
	case kFileWrite: {
		struct stat target;
		bool exists = stat(where.mPath.c_str(), &target) == 0;
		// Replacing by rename would get past a file the user made read-only.
		if (exists && (!S_ISREG(target.st_mode) || access(where.mPath.c_str(), W_OK) != 0))
			return false;
		str temp = where.mPath + ".tmp";
		mFile = fopen(temp.c_str(), "w");
		if (!mFile)
			return false;
		if (exists)
			fchmod(fileno(mFile), target.st_mode & 07777);
		mTargetPath = where.mPath;
		mTempPath = temp;
		mWriteFailed = false;
		break;
	}
	default:
		return false;
	}
	mLastByte = -1;
	return mFile != nullptr;
}

bool TDiskFileData::Commit()
{
	int error = mWriteFailed ? EIO : 0;
	if (!error && (fflush(mFile) != 0 || ferror(mFile) || fsync(fileno(mFile)) != 0))
		error = errno ? errno : EIO;
	if (fclose(mFile) != 0 && !error)
		error = errno ? errno : EIO;
	mFile = nullptr;
	if (!error && rename(mTempPath.c_str(), mTargetPath.c_str()) != 0)
		error = errno ? errno : EIO;
	if (error) {
		WriteDbgError("TFile: could not write %s (%s); the old file is kept", mTargetPath.c_str(),
			strerror(error));
		unlink(mTempPath.c_str());
		return false;
	}
	// Make the rename itself durable.
	int folder = open(FolderOf(mTargetPath).c_str(), O_RDONLY | O_DIRECTORY);
	if (folder >= 0) {
		fsync(folder);
		close(folder);
	}
	return true;
}

void TDiskFileData::Close()
{
	if (!mFile)
		return;
	if (mTempPath.length() > 0)
		Commit();
	else
		fclose(mFile);
	mFile = nullptr;
	mTargetPath = str();
	mTempPath = str();
	mLastByte = -1;
}

void TDiskFileData::Unget()
{
	if (!mFile || mLastByte < 0)
		return;
	ungetc(mLastByte, mFile);
	mLastByte = -1;
}

void TDiskFileData::Seek(int64_t offset, eFileSeek origin)
{
	if (!mFile)
		return;
	int whence;
	switch (origin) {
	case kSeekCurrent: whence = SEEK_CUR; break;
	case kSeekStart: whence = SEEK_SET; break;
	case kSeekEnd: whence = SEEK_END; break;
	default: return;
	}
	fseeko(mFile, static_cast<off_t>(offset), whence);
	mLastByte = -1;
}

int64_t TDiskFileData::Size()
{
	if (!mFile)
		return 0;
	int64_t position = Tell();
	int last = mLastByte;
	Seek(0, kSeekEnd);
	int64_t size = Tell();
	Seek(position, kSeekStart);
	mLastByte = last;
	return size;
}

int64_t TDiskFileData::Tell()
{
	if (!mFile)
		return 0;
	return static_cast<int64_t>(ftello(mFile));
}

size_t TDiskFileData::Read(void* buffer, size_t count)
{
	if (!mFile || !buffer || count == 0)
		return 0;
	size_t got = fread(buffer, 1, count, mFile);
	if (got > 0)
		mLastByte = static_cast<unsigned char*>(buffer)[got - 1];
	return got;
}

size_t TDiskFileData::Write(void const* data, size_t count)
{
	if (!mFile || !data || count == 0)
		return 0;
	size_t written = fwrite(data, 1, count, mFile);
	if (written != count)
		mWriteFailed = true;
	return written;
}

bool TDiskFileData::AtEOF()
{
	return !mFile || feof(mFile) != 0;
}
