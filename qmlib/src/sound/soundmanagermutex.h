#pragma once

#include "base/mutex.h"

// The lock of all sound state: the manager's stream lists and volumes, every stream and its
// OpenAL source and buffers, the plays of every sound, and the one fill buffer of the
// streams. It is recursive because sound operations nest (a volume update sets every
// stream's gain, each step taking the lock again). It may be held while the data-source lock
// (TLockSoundMutex) is taken, never the other way round.
class SoundManagerMutex {
public:
	static inline TMutex mMutex;

	// Holds the lock for its own lifetime.
	class TLock {
	public:
		TLock() { mMutex.Lock(-1); }
		~TLock() { mMutex.Unlock(); }
		TLock(TLock const&) = delete;
		TLock& operator=(TLock const&) = delete;
	};
};
