/*
 * Registers caller-owned memory blocks in the resource map and reads them as files. Open borrows
 * the block's pointer and size, Close drops them, and mPosition stays between 0 and mSize in
 * between.
 */
#include "files/memoryfile.h"

#include <algorithm>
#include <cstring>

void TMemoryFile::AddFile(TResourceMap& map, str name, void const* data, uint32_t size)
{
	name.downcase();
	if (data)
		map[name] = TResourceEntry::MemoryFile(data, size);
	else
		map.erase(name);
}

bool TMemoryFile::Open(TResourceEntry const& where, eFileMode mode)
{
	Close();
	mMode = mode;
	if (!IsReadMode(mode) || where.mKind != TResourceEntry::kMemoryFile || !where.mData)
		return false;
	mData = static_cast<unsigned char const*>(where.mData);
	mSize = where.mLength;
	mPosition = 0;
	return true;
}

bool TMemoryFile::Close()
{
	mData = nullptr;
	mPosition = 0;
	mSize = 0;
	return true;
}

void TMemoryFile::Unget()
{
	// Nothing was read before the start; stepping back there would wrap to the end.
	if (mPosition > 0)
		Seek(-1, kSeekCurrent);
}

void TMemoryFile::Seek(int64_t offset, eFileSeek origin)
{
	int64_t position;
	switch (origin) {
	case kSeekCurrent: position = static_cast<int64_t>(mPosition) + offset; break;
	case kSeekStart: position = offset; break;
	case kSeekEnd: position = static_cast<int64_t>(mSize) + offset; break;
	default: return;
	}
	// This clamp keeps mSize - mPosition in Read from wrapping.
	if (position < 0 || position > static_cast<int64_t>(mSize))
		position = mSize;
	mPosition = static_cast<uint32_t>(position);
}

size_t TMemoryFile::Read(void* buffer, size_t count)
{
	if (!mData || !buffer)
		return 0;
	// The request is cut to the bytes left, so the copy below stays inside the block.
	size_t wanted = std::min<size_t>(count, mSize - mPosition);
	unsigned char* out = static_cast<unsigned char*>(buffer);
	if (mMode != kFileRead) {
		memcpy(out, mData + mPosition, wanted);
		mPosition += static_cast<uint32_t>(wanted);
		return wanted;
	}
	size_t stored = 0;
	// A dropped 13 does not count as stored: for the bytes a, 13, 10, b and a count of 3, four are
	// taken and a, 10, b stored.
	while (stored < wanted && mPosition < mSize) {
		unsigned char byte = mData[mPosition++];
		if (byte != 13)
			out[stored++] = byte;
	}
	return stored;
}
