#include "platform/oggmem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

size_t TOggMem::ogg_mem_read(void* ptr, size_t size, size_t nmemb, void* image)
{
	TOggMem* mem = static_cast<TOggMem*>(image);
	if (!mem || size == 0 || nmemb == 0)
		return 0;
	size_t n = (nmemb > SIZE_MAX / size) ? SIZE_MAX : size * nmemb;
	size_t left = mem->mPosition < mem->mSize ? size_t(mem->mSize - mem->mPosition) : 0;
	n = std::min(n, left);
	if (n > 0)
		std::memcpy(ptr, mem->mData.get() + mem->mPosition, n);
	mem->mPosition += int64_t(n);
	return n;
}

int TOggMem::ogg_mem_seek(void* image, int64_t offset, int whence)
{
	TOggMem* mem = static_cast<TOggMem*>(image);
	if (!mem)
		return -1;
	int64_t base = 0;
	switch (whence) {
	case SEEK_SET: base = 0; break;
	case SEEK_CUR: base = mem->mPosition; break;
	case SEEK_END: base = mem->mSize; break;
	default: return -1;
	}
	// Compared before adding, so that no offset can overflow. A position outside the image
	// is refused rather than clamped: told that it got there, the decoder's seek, which can
	// aim at a wild position in a file whose pages give times out of order, looks for a page
	// there and steps back a chunk at a time, towards a start that may lie exabytes away.
	if (offset < -base || offset > mem->mSize - base)
		return -1;
	mem->mPosition = base + offset;
	return 0;
}

int TOggMem::ogg_mem_close(void* image)
{
	delete static_cast<TOggMem*>(image);
	return 0;
}

long TOggMem::ogg_mem_tell(void* image)
{
	TOggMem* mem = static_cast<TOggMem*>(image);
	return mem ? long(mem->mPosition) : -1;
}
