#pragma once

#include "base/str.h"

// One running game per player folder. Two games on one folder would save over each other's
// files (a save is a pair of files written as one; a second writer tears the pair), so the
// start-up holds advisory locks for as long as the game runs: exclusive flocks, never waited
// for. The first is on the folder itself, which no one can delete or swap under a running
// game the way a file can be; the second on the file "instance.lock" in it, which an older
// game holds alone. The kernel drops both when the process ends, however it ends, so a game
// that was killed leaves nothing to clean up. The descriptors are closed on exec: a program
// the game starts (the browser) never inherits the locks.
//
// The folder is held by a descriptor from the start: the lock file is made and locked in the
// folder the descriptor holds, never by its path again, and the game's files go there too
// (GetFolderDescriptor), so that a folder moved or put in its place meanwhile is never
// mistaken for it.
class TFolderLock {
public:
	enum class EResult {
		kHeld,        // this object holds the lock
		kInUse,       // another holder has it (another game, or another lock of this one)
		kUnavailable, // no lock can be had (no folder, or the lock file cannot be had where
		              // the folder itself cannot be locked): no lock is held, though the
		              // folder, when there is one, is still held open
		kFolderInPlace, // a folder stands where the lock file goes: nothing is held, and the
		                // folder cannot be kept to one game (refuse it as one in use)
	};

	static constexpr char kFileName[] = "instance.lock";

	TFolderLock() = default;
	~TFolderLock();
	TFolderLock(TFolderLock const&) = delete;
	TFolderLock& operator=(TFolderLock const&) = delete;

	// Takes the lock of the folder (an absolute path); a lock held before is let go first.
	EResult Acquire(str folder);
	void Release();

	// The lock file's path (empty before Acquire).
	str const& GetPath() const { return mPath; }
	// The folder Acquire found at its path, held open until Release (-1 when there was none,
	// or the lock went to another holder): the folder itself wherever it is moved to, and
	// removed with it.
	int GetFolderDescriptor() const { return mFolderDescriptor; }

private:
	EResult LockFileOfHeldFolder();
	EResult LockFileAlone();

	int mFolderDescriptor = -1;
	bool mFolderLocked = false;
	int mDescriptor = -1;
	str mPath;
};
