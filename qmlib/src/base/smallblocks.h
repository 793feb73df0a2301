#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

// Memory for small objects that are made and dropped in great numbers (string records, XML
// nodes): blocks of sixteen size classes, 16 to 256 bytes, kept on free lists of the thread
// that frees them and carved from 64 KiB slabs. Taking or giving back a block is a few
// instructions with no lock and no atomic operation; a block may be freed on any thread
// (it joins that thread's lists), and the lists of a thread that ends go to a shared store
// the other threads draw on.
//
// Slabs are never handed back to the system: what a peak needed stays ready for the next
// one. Builds with AddressSanitizer take every block from malloc instead, so that the
// sanitizer still sees each one.
#include "base/sanitizer.h"
#if QM_ADDRESS_SANITIZER
#define QM_SMALLBLOCKS_MALLOC 1
#endif

namespace smallblocks {

constexpr size_t kGranule = 16;
constexpr size_t kMaxSize = 256;
constexpr size_t kClasses = kMaxSize / kGranule;

struct TFreeBlock {
	TFreeBlock* mNext;
};

// One thread's lists; trivially destructible, so it stays usable while the thread ends.
struct TCache {
	TFreeBlock* mFree[kClasses];
	// The unused rest of the slab each class carves from.
	char* mBump[kClasses];
	char* mBumpEnd[kClasses];
	// 0 until the thread's first slow path, 1 while the thread runs, 2 once its lists went
	// to the shared store (the thread is ending).
	uint8_t mState;
};

extern constinit thread_local TCache tCache;

// The slow paths of Alloc and Free.
void* Refill(size_t cls);
void FreeSlow(void* block, size_t cls);

// A block of at least size bytes (1 to kMaxSize), aligned to 16. Never null: running out of
// memory aborts.
inline void* Alloc(size_t size)
{
#ifdef QM_SMALLBLOCKS_MALLOC
	void* p = std::malloc(size);
	if (!p)
		std::abort();
	return p;
#else
	size_t const cls = (size - 1) / kGranule;
	TCache& cache = tCache;
	if (TFreeBlock* block = cache.mFree[cls]) {
		TFreeBlock* const next = block->mNext;
		cache.mFree[cls] = next;
		// The list is followed block by block: fetching the next one now overlaps its
		// cache miss with the caller's work on this one.
		__builtin_prefetch(next, 1);
		return block;
	}
	// Then the rest of the class's slab; Refill starts a new one (or the thread's lists).
	char* const bump = cache.mBump[cls];
	size_t const size_of_class = (cls + 1) * kGranule;
	if (bump && size_t(cache.mBumpEnd[cls] - bump) >= size_of_class) {
		cache.mBump[cls] = bump + size_of_class;
		return bump;
	}
	return Refill(cls);
#endif
}

// Gives back a block from Alloc; size is the one it was asked with.
inline void Free(void* block, size_t size)
{
#ifdef QM_SMALLBLOCKS_MALLOC
	(void)size;
	std::free(block);
#else
	size_t const cls = (size - 1) / kGranule;
	TCache& cache = tCache;
	if (cache.mState != 1) {
		FreeSlow(block, cls);
		return;
	}
	auto* b = static_cast<TFreeBlock*>(block);
	b->mNext = cache.mFree[cls];
	cache.mFree[cls] = b;
#endif
}

// A standard allocator over the small blocks, for containers that many small objects own
// (an XML node's child list): arrays up to kMaxSize bytes come from the lists, bigger ones
// from the general heap.
template <typename T>
struct TAllocator {
	using value_type = T;

	TAllocator() noexcept = default;
	template <typename U>
	TAllocator(TAllocator<U> const&) noexcept
	{
	}

	T* allocate(size_t n)
	{
		size_t const size = n * sizeof(T);
		if (size != 0 && size <= kMaxSize)
			return static_cast<T*>(Alloc(size));
		return static_cast<T*>(::operator new(size));
	}
	void deallocate(T* p, size_t n) noexcept
	{
		size_t const size = n * sizeof(T);
		if (size != 0 && size <= kMaxSize)
			Free(p, size);
		else
			::operator delete(p);
	}

	template <typename U>
	bool operator==(TAllocator<U> const&) const noexcept
	{
		return true;
	}
};

} // namespace smallblocks
