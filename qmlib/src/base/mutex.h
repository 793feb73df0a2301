#pragma once

#include <cstdint>
#include <mutex>

// A recursive mutex: the thread that holds it may lock it again, so code that already holds
// it can call other locking operations of the same subsystem. Safe to construct during static
// initialisation.
class TMutex {
public:
	TMutex() = default;
	// Destroying a mutex that is held is a caller error.
	virtual ~TMutex() = default;
	TMutex(TMutex const&) = delete;
	TMutex& operator=(TMutex const&) = delete;

	// Blocks until the calling thread holds the mutex; true when locking succeeded. The
	// argument is not consulted.
	bool Lock(int32_t unused = 0);
	// Releases one level of locking.
	void Unlock();

private:
	std::recursive_mutex mMutex;
};
