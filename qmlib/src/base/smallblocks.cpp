#include "base/smallblocks.h"

#include <mutex>

namespace smallblocks {

constinit thread_local TCache tCache{};

#ifndef QM_SMALLBLOCKS_MALLOC

namespace {

constexpr size_t kSlabSize = 64 * 1024;
// Each slab starts with the address of the one made before it, so every slab stays
// reachable (for leak checkers) through the shared store.
constexpr size_t kSlabHeader = 16;

// The blocks of ended threads, and the slab chain.
struct TShared {
	std::mutex mMutex;
	TFreeBlock* mFree[kClasses] = {};
	void* mSlabs = nullptr;
};

// Never destroyed: threads may give blocks back while the process ends.
TShared& Shared()
{
	static TShared* const shared = new TShared;
	return *shared;
}

size_t ClassSize(size_t cls)
{
	return (cls + 1) * kGranule;
}

// A new slab's block area; the shared store's mutex is held.
char* NewSlab(TShared& shared)
{
	auto* slab = static_cast<char*>(std::malloc(kSlabSize));
	if (!slab)
		std::abort();
	*reinterpret_cast<void**>(slab) = shared.mSlabs;
	shared.mSlabs = slab;
	return slab + kSlabHeader;
}

// Hands the calling thread's blocks to the shared store when the thread ends.
void Retire()
{
	TCache& cache = tCache;
	TShared& shared = Shared();
	std::lock_guard<std::mutex> lock(shared.mMutex);
	for (size_t cls = 0; cls < kClasses; ++cls) {
		size_t const size = ClassSize(cls);
		for (char* p = cache.mBump[cls]; p && p + size <= cache.mBumpEnd[cls]; p += size) {
			auto* b = reinterpret_cast<TFreeBlock*>(p);
			b->mNext = cache.mFree[cls];
			cache.mFree[cls] = b;
		}
		while (TFreeBlock* b = cache.mFree[cls]) {
			cache.mFree[cls] = b->mNext;
			b->mNext = shared.mFree[cls];
			shared.mFree[cls] = b;
		}
		cache.mBump[cls] = cache.mBumpEnd[cls] = nullptr;
	}
	cache.mState = 2;
}

struct TRetireAtThreadEnd {
	bool mArmed = false;
	~TRetireAtThreadEnd()
	{
		if (mArmed)
			Retire();
	}
};
thread_local TRetireAtThreadEnd tRetire;

// The thread's first slow path: its lists are handed on when it ends.
void Arm(TCache& cache)
{
	tRetire.mArmed = true;
	cache.mState = 1;
}

} // namespace

void* Refill(size_t cls)
{
	TCache& cache = tCache;
	if (cache.mState == 0)
		Arm(cache);
	size_t const size = ClassSize(cls);
	TShared& shared = Shared();
	if (cache.mState == 2) {
		// The thread is ending: one block at a time from the shared store.
		std::lock_guard<std::mutex> lock(shared.mMutex);
		if (TFreeBlock* b = shared.mFree[cls]) {
			shared.mFree[cls] = b->mNext;
			return b;
		}
		char* area = NewSlab(shared);
		for (char* p = area + size; p + size <= area + (kSlabSize - kSlabHeader); p += size) {
			auto* b = reinterpret_cast<TFreeBlock*>(p);
			b->mNext = shared.mFree[cls];
			shared.mFree[cls] = b;
		}
		return area;
	}
	if (cache.mBump[cls] && cache.mBump[cls] + size <= cache.mBumpEnd[cls]) {
		char* p = cache.mBump[cls];
		cache.mBump[cls] = p + size;
		return p;
	}
	std::lock_guard<std::mutex> lock(shared.mMutex);
	if (TFreeBlock* b = shared.mFree[cls]) {
		// What ended threads left, all of it.
		shared.mFree[cls] = nullptr;
		cache.mFree[cls] = b->mNext;
		return b;
	}
	char* area = NewSlab(shared);
	cache.mBump[cls] = area + size;
	cache.mBumpEnd[cls] = area + (kSlabSize - kSlabHeader);
	return area;
}

void FreeSlow(void* block, size_t cls)
{
	TCache& cache = tCache;
	if (cache.mState == 0)
		Arm(cache);
	auto* b = static_cast<TFreeBlock*>(block);
	if (cache.mState == 2) {
		TShared& shared = Shared();
		std::lock_guard<std::mutex> lock(shared.mMutex);
		b->mNext = shared.mFree[cls];
		shared.mFree[cls] = b;
		return;
	}
	b->mNext = cache.mFree[cls];
	cache.mFree[cls] = b;
}

#endif

} // namespace smallblocks
