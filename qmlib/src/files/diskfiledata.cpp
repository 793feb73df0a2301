#include "files/diskfiledata.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/debug.h"
#include "files/file.h"

namespace {

// Names tried for a temporary file before giving up (each clash is another writer's file).
constexpr int kTempNameAttempts = 100;

// Six letters or digits, different for every call of the process and unlikely to repeat
// across processes.
str RandomSuffix()
{
	static std::atomic<uint64_t> sCounter{0};
	uint64_t seed = 0;
	if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) != ssize_t(sizeof seed)) {
		timespec now{};
		clock_gettime(CLOCK_MONOTONIC, &now);
		seed = uint64_t(now.tv_nsec) ^ (uint64_t(now.tv_sec) << 30) ^ (uint64_t(getpid()) << 20);
	}
	// splitmix64 of the seed and a counter, so two calls never share a value.
	uint64_t z = seed + 0x9E3779B97F4A7C15ull * (sCounter.fetch_add(1) + 1);
	z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
	z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
	z ^= z >> 31;
	static char const kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
	char suffix[7];
	for (int i = 0; i < 6; ++i) {
		suffix[i] = kLetters[z % 62];
		z /= 62;
	}
	suffix[6] = 0;
	return str(suffix);
}

// Creates "<target>.XXXXXX.tmp" exclusively (never an existing file or link), with the
// permissions a new file gets; the open descriptor, or -1 with errno set. The target is the
// path on disk (TFile::DiskPath), and so is the temporary file's.
int CreateTempFile(str const& target, str* tempPath)
{
	for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
		str candidate = target + "." + RandomSuffix() + ".tmp";
		int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
		if (fd >= 0) {
			*tempPath = candidate;
			return fd;
		}
		if (errno != EEXIST)
			return -1;
	}
	errno = EEXIST;
	return -1;
}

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

// Opens a regular file as a stream in that mode ("r" or "a"). Anything else in its place (a
// FIFO, a device, a socket) is refused without waiting on it: opening a FIFO to read blocks
// until something writes to it, which could freeze the program before its window exists. The
// check is made on the opened descriptor, so a file swapped for a FIFO after a look at it is
// refused all the same.
FILE* OpenRegular(str const& path, char const* mode)
{
	bool const append = mode[0] == 'a';
	int flags = (append ? O_WRONLY | O_CREAT | O_APPEND : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
	int fd = open(path.c_str(), flags, 0666);
	if (fd < 0)
		return nullptr;
	struct stat info;
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
		close(fd);
		return nullptr;
	}
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
	FILE* file = fdopen(fd, mode);
	if (!file)
		close(fd);
	return file;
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
		mFile = OpenRegular(TFile::DiskPath(where.mPath), "r");
		break;
	case kFileAppendBinary:
	case kFileAppend:
		mFile = OpenRegular(TFile::DiskPath(where.mPath), "a");
		break;
	case kFileWriteBinary:
	case kFileWrite: {
		str const disk = TFile::DiskPath(where.mPath);
		struct stat target;
		bool exists = stat(disk.c_str(), &target) == 0;
		// Replacing by rename would get past a file the user made read-only.
		if (exists && !S_ISREG(target.st_mode)) {
			TFile::NoteWriteError(S_ISDIR(target.st_mode) ? EISDIR : TFile::kNotARegularFile);
			return false;
		}
		if (exists && access(disk.c_str(), W_OK) != 0) {
			TFile::NoteWriteError(errno, where.mPath);
			return false;
		}
		str temp;
		int fd = CreateTempFile(disk, &temp);
		if (fd < 0) {
			TFile::NoteWriteError(errno, where.mPath);
			return false; // the caller says what could not be written
		}
		if (exists)
			fchmod(fd, target.st_mode & 07777);
		mFile = fdopen(fd, "w");
		if (!mFile) {
			TFile::NoteWriteError(errno);
			close(fd);
			unlink(temp.c_str());
			return false;
		}
		struct stat link;
		mTargetExisted = lstat(disk.c_str(), &link) == 0;
		mTargetDevice = mTargetExisted ? uint64_t(link.st_dev) : 0;
		mTargetInode = mTargetExisted ? uint64_t(link.st_ino) : 0;
		mTargetPath = where.mPath;
		mTargetDiskPath = disk;
		mTempPath = temp;
		mWriteError = 0;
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
	int error = mWriteError;
	if (!error && (fflush(mFile) != 0 || ferror(mFile) || fsync(fileno(mFile)) != 0))
		error = errno ? errno : EIO;
	if (fclose(mFile) != 0 && !error)
		error = errno ? errno : EIO;
	mFile = nullptr;
	// Another handle may have put its version in place while this one was open: this close
	// replaces it, and says so, since that version is lost.
	struct stat now;
	bool existsNow = lstat(mTargetDiskPath.c_str(), &now) == 0;
	bool replacedMeanwhile = existsNow && (!mTargetExisted || uint64_t(now.st_dev) != mTargetDevice ||
		uint64_t(now.st_ino) != mTargetInode);
	if (!error && rename(mTempPath.c_str(), mTargetDiskPath.c_str()) != 0)
		error = errno ? errno : EIO;
	if (error) {
		TFile::NoteWriteError(error, mTargetPath);
		unlink(mTempPath.c_str());
		if (TFile::WriteErrorsLogged())
			WriteDbgError("TFile: could not write %s (%s); %s", mTargetPath.c_str(),
				strerror(error), existsNow ? "the file on disk is left as it was" : "no file was made");
		return false;
	}
	if (replacedMeanwhile)
		WriteDbgWarning("TFile: %s was replaced by another write while this handle had it open; "
			"this later write replaces that version", mTargetPath.c_str());
	// Make the rename itself durable.
	int folder = open(FolderOf(mTargetDiskPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (folder >= 0) {
		fsync(folder);
		close(folder);
	}
	return true;
}

bool TDiskFileData::Close()
{
	if (!mFile)
		return true;
	bool ok = true;
	if (mTempPath.length() > 0)
		ok = Commit();
	else
		ok = fclose(mFile) == 0;
	mFile = nullptr;
	mTargetPath = str();
	mTargetDiskPath = str();
	mTempPath = str();
	mLastByte = -1;
	return ok;
}

void TDiskFileData::Abandon()
{
	if (mFile && mTempPath.length() > 0) {
		fclose(mFile);
		mFile = nullptr;
		unlink(mTempPath.c_str());
		mTargetPath = str();
		mTargetDiskPath = str();
		mTempPath = str();
	}
	Close();
}

bool TDiskFileData::MakePrivate()
{
	return mFile && fchmod(fileno(mFile), S_IRUSR | S_IWUSR) == 0;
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
	if (written != count && mWriteError == 0)
		mWriteError = errno != 0 ? errno : EIO;
	return written;
}

bool TDiskFileData::AtEOF()
{
	return !mFile || feof(mFile) != 0;
}
