#pragma once

#include <cstddef>
#include <cstdint>

#include "files/resourceentry.h"

// The open mode of a file. The two read modes come first; everything above them writes.
enum eFileMode : int32_t {
	kFileReadBinary = 0,   // read, bytes as stored
	kFileRead = 1,         // read as text: archive entries and memory files drop byte 13
	kFileWriteBinary = 2,  // create or replace the whole file
	kFileWrite = 3,        // the same, for text
	kFileAppendBinary = 4, // append in place
	kFileAppend = 5,       // append in place, for text
};

// The origin of a seek. Note that 0 is the current position, not the beginning.
enum eFileSeek : int32_t {
	kSeekCurrent = 0,
	kSeekStart = 1,
	kSeekEnd = 2,
};

inline bool IsReadMode(eFileMode mode) { return mode == kFileReadBinary || mode == kFileRead; }

// One open file behind a TFile handle: a disk file, a memory block or an archive entry.
// Failures are results (false, 0); an implementation whose Open failed is deleted at once.
class TFileData {
public:
	TFileData() = default;
	TFileData(TFileData const&) = delete;
	TFileData& operator=(TFileData const&) = delete;
	virtual ~TFileData();

	// Opens the location the logical name translated to; true on success.
	virtual bool Open(TResourceEntry const& where, eFileMode mode) = 0;
	// False when a write could not be completed (a whole-file write then leaves the old file).
	virtual bool Close() = 0;
	// Closes without finishing: a whole-file write leaves the old file as it was, without a
	// line (its caller has said why it gives up). Other files just close.
	virtual void Abandon() { Close(); }
	// Steps back over the last byte read.
	virtual void Unget() = 0;
	virtual void Seek(int64_t offset, eFileSeek origin) = 0;
	virtual int64_t Size() = 0;
	virtual int64_t Tell() = 0;
	// Both return the number of bytes actually stored or written.
	virtual size_t Read(void* buffer, size_t count) = 0;
	virtual size_t Write(void const* data, size_t count) = 0;
	virtual bool AtEOF() = 0;
	// Makes the file being written readable and writable by its owner only; false when the
	// file has no such permissions (memory files, archive entries).
	virtual bool MakePrivate() { return false; }
};
