/*
 * Keeps when the unanswered close request came in one atomic, 0 meaning none.
 */
#include "base/closerequest.h"

#include <ctime>

uint64_t TCloseRequest::Now()
{
	timespec t{};
	clock_gettime(CLOCK_MONOTONIC, &t);
	return uint64_t(t.tv_sec) * 1000u + uint64_t(t.tv_nsec) / 1000000u + 1u;
}

void TCloseRequest::Came()
{
	uint64_t none = 0;
	// Succeeds only from 0, so repeated requests don't restart the wait.
	sTime.compare_exchange_strong(none, Now());
}

void TCloseRequest::Answered()
{
	sTime = 0;
}

bool TCloseRequest::Waiting(uint64_t* time, uint64_t* waitedMs)
{
	uint64_t const at = Time();
	if (at == 0)
		return false;
	uint64_t const now = Now();
	*time = at;
	*waitedMs = now > at ? now - at : 0;
	return true;
}

void TCloseRequest::CameAgo(uint64_t ms)
{
	uint64_t const now = Now();
	// 5000 ms ago at now 3000 gives 1, since 0 means none.
	sTime = now > ms ? now - ms : 1;
}
