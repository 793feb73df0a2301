#include "base/activity.h"

#include <cstring>
#include <mutex>

namespace {

// The current words, in a fixed buffer so that a scope costs no allocation (scripts open one
// for every call the game makes into them).
std::mutex gLock;
char gCurrent[TActivity::kMaxLength + 1] = "";

void CopyWords(char* to, char const* from)
{
	size_t length = from ? std::strlen(from) : 0;
	if (length > TActivity::kMaxLength)
		length = TActivity::kMaxLength;
	if (length)
		std::memcpy(to, from, length);
	to[length] = 0;
}

} // namespace

TActivity::TActivity(char const* words)
{
	StillWorking();
	std::lock_guard<std::mutex> lock(gLock);
	CopyWords(mOuter, gCurrent);
	CopyWords(gCurrent, words);
}

TActivity::~TActivity()
{
	StillWorking();
	std::lock_guard<std::mutex> lock(gLock);
	CopyWords(gCurrent, mOuter);
}

std::string TActivity::Current()
{
	std::lock_guard<std::mutex> lock(gLock);
	return gCurrent;
}
