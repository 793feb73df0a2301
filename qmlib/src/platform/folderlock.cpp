#include "platform/folderlock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
	// Opening leaves an existing file as it is: a game that finds the folder taken writes
	// nothing, not even here.
	int descriptor = open(mPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (descriptor < 0)
		return errno == EISDIR ? EResult::kFolderInPlace : EResult::kUnavailable;
	int result;
	do
		result = flock(descriptor, LOCK_EX | LOCK_NB);
	while (result != 0 && errno == EINTR);
	if (result != 0) {
		bool const taken = errno == EWOULDBLOCK;
		close(descriptor);
		return taken ? EResult::kInUse : EResult::kUnavailable;
	}
	mDescriptor = descriptor;
	return EResult::kHeld;
}

void TFolderLock::Release()
{
	if (mDescriptor >= 0)
		close(mDescriptor);
	mDescriptor = -1;
}
