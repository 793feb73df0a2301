#pragma once

#include <cstdio>

#include "files/filedata.h"
#include "base/str.h"

// A file on disk behind a standard stream.
//
// The whole-file write modes never write the target directly: they write "<path>.tmp" in
// the same folder and, on Close, flush it, fsync it and rename it over the target. A crash
// or a failed write before that leaves the old file as it was. The append modes write in
// place.
class TDiskFileData : public TFileData {
public:
	TDiskFileData() = default;
	~TDiskFileData() override;

	bool Open(TResourceEntry const& where, eFileMode mode) override;
	void Close() override;
	void Unget() override;
	void Seek(int64_t offset, eFileSeek origin) override;
	int64_t Size() override;
	int64_t Tell() override;
	size_t Read(void* buffer, size_t count) override;
	size_t Write(void const* data, size_t count) override;
	bool AtEOF() override;

private:
	// Moves the finished temporary file over the target; false (and the temporary file
	// removed) when anything failed.
	bool Commit();

	FILE* mFile = nullptr;
	int mLastByte = -1;    // the last byte read, for Unget; -1 when none
	str mTargetPath;       // whole-file writes: the file the temporary one replaces
	str mTempPath;         // whole-file writes: "<target>.tmp"
	bool mWriteFailed = false;
};
