#pragma once

#include <cstdint>
#include <map>

#include "base/str.h"

// Where a logical file name leads: a file on disk, a byte range inside a mounted archive or
// a block of memory. The resource map holds one of these per lower-case logical name, so
// archive positions and memory addresses stay typed values and are never printed into text
// and parsed back.
class TResourceEntry {
public:
	enum eKind : int32_t {
		kNone = 0,     // the name leads nowhere
		kDiskFile,     // mPath
		kArchiveEntry, // mArchive, mOffset, mLength
		kMemoryFile,   // mData, mLength
	};
	// The folder a disk file belongs to. Only files below the user, common and desktop
	// folders may be written, and only there may folders be created.
	enum eRoot : int32_t {
		kResources = 0, // relative to the resources folder (the current folder)
		kUser,
		kCommon,
		kDesktop,
	};

	static TResourceEntry DiskFile(str path, eRoot root)
	{
		TResourceEntry e;
		e.mKind = kDiskFile;
		e.mRoot = root;
		e.mPath = path;
		return e;
	}
	static TResourceEntry ArchiveEntry(int32_t archive, uint32_t offset, uint32_t length)
	{
		TResourceEntry e;
		e.mKind = kArchiveEntry;
		e.mArchive = archive;
		e.mOffset = offset;
		e.mLength = length;
		return e;
	}
	static TResourceEntry MemoryFile(void const* data, uint32_t size)
	{
		TResourceEntry e;
		e.mKind = kMemoryFile;
		e.mData = data;
		e.mLength = size;
		return e;
	}

	bool IsValid() const { return mKind != kNone; }
	bool IsWritableRoot() const
	{
		return mKind == kDiskFile && (mRoot == kUser || mRoot == kCommon || mRoot == kDesktop);
	}

	eKind mKind = kNone;
	eRoot mRoot = kResources;
	str mPath;                     // disk file: real path with the case found on disk
	int32_t mArchive = -1;         // archive entry: index in TFlatFile::mFlatFiles
	uint32_t mOffset = 0;          // archive entry: first byte, from the archive's start
	uint32_t mLength = 0;          // archive entry or memory block: size in bytes
	void const* mData = nullptr;   // memory file: the block (never owned)
};

// Lower-case logical name -> location, in str order.
using TResourceMap = std::map<str, TResourceEntry>;
