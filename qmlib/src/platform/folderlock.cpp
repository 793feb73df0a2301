#include "platform/folderlock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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

// A new empty lock file moved over whatever has the name (a link is replaced, never
// followed): its descriptor, or -1 when the folder takes no new file.
int ReplaceLockFile(std::string const& path)
{
	std::string temporary = path + ".XXXXXX";
	int const descriptor = mkostemp(temporary.data(), O_CLOEXEC); // 0600
	if (descriptor < 0)
		return -1;
	if (rename(temporary.c_str(), path.c_str()) != 0) {
		unlink(temporary.c_str());
		close(descriptor);
		return -1;
	}
	return descriptor;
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
	int const descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (descriptor < 0 && (errno == ENOENT || errno == ENOTDIR))
		return EResult::kUnavailable;
	if (descriptor >= 0) {
		int const failed = LockNow(descriptor);
		if (failed == 0) {
			mFolderDescriptor = descriptor;
		} else {
			close(descriptor);
			if (failed == EWOULDBLOCK)
				return EResult::kInUse;
		}
	}
	EResult const result = mFolderDescriptor >= 0 ? LockFileOfHeldFolder() : LockFileAlone();
	if (result != EResult::kHeld)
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
	std::string const path = mPath.c_str();
	struct stat info;
	bool const present = lstat(path.c_str(), &info) == 0;
	if (present && S_ISDIR(info.st_mode))
		return EResult::kFolderInPlace;
	int descriptor = -1;
	// Only a file that can serve is opened: opening a device has effects of its own.
	if (!present || (S_ISREG(info.st_mode) && info.st_nlink == 1)) {
		// Opening leaves an existing file as it is: a game that finds the folder taken
		// writes nothing, not even here.
		descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
			0600);
		if (descriptor >= 0 && !Serves(descriptor)) {
			close(descriptor);
			descriptor = -1;
		}
	}
	// A link, a pipe, a file with another name or one this user cannot open.
	if (descriptor < 0)
		descriptor = ReplaceLockFile(path);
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

// A folder that cannot be locked (no permission to read it, or a file system that locks no
// folder) has the lock file alone, which is never replaced there: without the folder's lock
// two starts could each replace the other's.
TFolderLock::EResult TFolderLock::LockFileAlone()
{
	int const descriptor =
		open(mPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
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
}
