#include "platform/folderlock.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/debug.h"

namespace {

// An exclusive flock, never waited for: 0, or why it was not had.
int LockNow(int descriptor)
{
	int result;
	do
		result = flock(descriptor, LOCK_EX | LOCK_NB);
	while (result != 0 && errno == EINTR);
	return result == 0 ? 0 : errno;
}

// A lock file serves when it is a regular file with no other name: a file shared with
// another name (another player folder's lock) would tie this folder to that one.
bool Serves(int descriptor)
{
	struct stat info;
	return fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1;
}

// A new empty lock file moved over whatever has the name in the folder (a link is replaced,
// never followed): its descriptor, or -1 when the folder takes no new file.
int ReplaceLockFile(int folder)
{
	constexpr int kNameAttempts = 100;
	for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
		uint64_t random = 0;
		if (getrandom(&random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random))
			random = (uint64_t(getpid()) << 32) ^ uint64_t(attempt);
		char temporary[64];
		std::snprintf(temporary, sizeof temporary, "%s.%016llx", TFolderLock::kFileName,
			static_cast<unsigned long long>(random));
		int const descriptor = openat(folder, temporary,
			O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
		if (descriptor < 0) {
			if (errno == EEXIST)
				continue;
			return -1;
		}
		if (renameat(folder, temporary, folder, TFolderLock::kFileName) != 0) {
			unlinkat(folder, temporary, 0);
			close(descriptor);
			return -1;
		}
		return descriptor;
	}
	return -1;
}

// The folder the descriptor holds, opened for reading as its lock needs; -1 when it cannot
// be. The kernel locks no folder it may not read: a folder its owner may write but not list
// (mode 0300) would have no lock, and without it what stands in the lock file's place could
// not be replaced safely (two starts could each replace the other's). Such a folder is made
// readable for its owner for the instant of the open, and has its mode back at once. Starts
// at the same moment each set back the mode they found: one that finds the folder readable
// for another's instant waits for its own turn.
int OpenToLock(int folder)
{
	constexpr int kAttempts = 1000;
	for (int attempt = 0; attempt < kAttempts; ++attempt) {
		int descriptor = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (descriptor >= 0 || errno != EACCES)
			return descriptor;
		struct stat info;
		if (fstat(folder, &info) != 0)
			return -1;
		if (info.st_mode & S_IRUSR)
			continue;
		mode_t const mode = info.st_mode & 07777;
		if (fchmodat(folder, ".", mode | S_IRUSR, 0) != 0)
			return -1; // not the owner's
		descriptor = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		int const failed = errno;
		if (fchmodat(folder, ".", mode, 0) != 0)
			WriteDbgWarning("The player folder's mode could not be set back to %o: %s",
				static_cast<unsigned>(mode), std::strerror(errno));
		// Another start may have set the mode back before this one's open.
		if (descriptor >= 0 || failed != EACCES)
			return descriptor;
	}
	return -1;
}

} // namespace

TFolderLock::~TFolderLock()
{
	Release();
}

TFolderLock::EResult TFolderLock::Acquire(str folder)
{
	Release();
	if (folder.length() == 0 || folder[0] != '/') {
		mPath = str();
		return EResult::kUnavailable;
	}
	mPath = folder + "/" + kFileName;
	int const held = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
	if (held < 0)
		return EResult::kUnavailable;
	int const readable = OpenToLock(held);
	if (readable >= 0) {
		close(held);
		mFolderDescriptor = readable;
		int const failed = LockNow(readable);
		if (failed == EWOULDBLOCK) {
			Release();
			return EResult::kInUse;
		}
		mFolderLocked = failed == 0;
	} else {
		mFolderDescriptor = held;
	}
	EResult const result = mFolderLocked ? LockFileOfHeldFolder() : LockFileAlone();
	if (result == EResult::kInUse || result == EResult::kFolderInPlace)
		Release();
	return result;
}

// No other start of the game gets past the folder's lock, so what stands in the lock file's
// place can be replaced without two starts both replacing it. The lock file is still locked
// for an older game, which knows that lock alone: a start finds the folder in use while one
// runs, and it cannot come in under this one. The folder's lock keeps the folder when the
// file cannot be had (a read-only folder).
TFolderLock::EResult TFolderLock::LockFileOfHeldFolder()
{
	struct stat info;
	bool const present = fstatat(mFolderDescriptor, kFileName, &info, AT_SYMLINK_NOFOLLOW) == 0;
	if (present && S_ISDIR(info.st_mode))
		return EResult::kFolderInPlace;
	int descriptor = -1;
	// Only a file that can serve is opened: opening a device has effects of its own.
	if (!present || (S_ISREG(info.st_mode) && info.st_nlink == 1)) {
		// Opening leaves an existing file as it is: a game that finds the folder taken
		// writes nothing, not even here.
		descriptor = openat(mFolderDescriptor, kFileName,
			O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
		if (descriptor >= 0 && !Serves(descriptor)) {
			close(descriptor);
			descriptor = -1;
		}
	}
	// A link, a pipe, a file with another name or one this user cannot open.
	if (descriptor < 0)
		descriptor = ReplaceLockFile(mFolderDescriptor);
	if (descriptor < 0)
		return EResult::kHeld;
	int const failed = LockNow(descriptor);
	if (failed == EWOULDBLOCK) {
		close(descriptor);
		return EResult::kInUse;
	}
	if (failed == 0)
		mDescriptor = descriptor;
	else
		close(descriptor);
	return EResult::kHeld;
}

// A folder that cannot be locked (one that is not the player's own and he may not read, or
// a file system that locks no folder) has the lock file alone, which is never replaced
// there: without the folder's lock two starts could each replace the other's.
TFolderLock::EResult TFolderLock::LockFileAlone()
{
	int const descriptor = openat(mFolderDescriptor, kFileName,
		O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
	if (descriptor < 0)
		return errno == EISDIR ? EResult::kFolderInPlace : EResult::kUnavailable;
	int const failed = LockNow(descriptor);
	if (failed != 0) {
		close(descriptor);
		return failed == EWOULDBLOCK ? EResult::kInUse : EResult::kUnavailable;
	}
	mDescriptor = descriptor;
	return EResult::kHeld;
}

void TFolderLock::Release()
{
	if (mDescriptor >= 0)
		close(mDescriptor);
	mDescriptor = -1;
	if (mFolderDescriptor >= 0)
		close(mFolderDescriptor);
	mFolderDescriptor = -1;
	mFolderLocked = false;
}
