#include "base/mutex.h"

#include "base/debug.h"

#include <system_error>

bool TMutex::Lock(int32_t)
{
	try {
		mMutex.lock();
	} catch (std::system_error const& error) {
		// Only a system failure or too deep a recursion gets here.
		WriteDbgError("TMutex: cannot lock: %s", error.what());
		return false;
	}
	return true;
}

void TMutex::Unlock()
{
	mMutex.unlock();
}
