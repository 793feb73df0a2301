#pragma once

#include "base/mutex.h"

// Holds the data-source lock for its own lifetime. The lock guards the reading state of
// sound data sources (decoder position, decoder calls, memory copies), which the plays of
// one sound share across the main and the sound thread. Data sources never call stream or
// manager code, so this lock is always the inner one.
class TLockSoundMutex {
public:
	TLockSoundMutex() { mMutex.Lock(-1); }
	~TLockSoundMutex() { mMutex.Unlock(); }
	TLockSoundMutex(TLockSoundMutex const&) = delete;
	TLockSoundMutex& operator=(TLockSoundMutex const&) = delete;

	static inline TMutex mMutex;
};
