#pragma once

#include <cstdio>

#include "files/filedata.h"
#include "base/str.h"

// A file on disk behind a standard stream.
//
// The whole-file write modes never write the target directly: each handle writes a
// temporary file of its own, "<path>.XXXXXX.tmp" (six random letters or digits), in the same
// folder and, on Close, flushes it, fsyncs it and renames it over the target. A crash or a
// failed write before that leaves the old file as it was; a failed write removes its
// temporary file. Two handles writing the same name never share a temporary file: each
// close puts one whole version in place, and the last close wins (it says so in the log
// when it replaces a version written while it was open). The append modes write in place.
class TDiskFileData : public TFileData {
public:
	TDiskFileData() = default;
	~TDiskFileData() override;

	bool Open(TResourceEntry const& where, eFileMode mode) override;
	bool Close() override;
	void Abandon() override;
	void Unget() override;
	void Seek(int64_t offset, eFileSeek origin) override;
	int64_t Size() override;
	int64_t Tell() override;
	size_t Read(void* buffer, size_t count) override;
	size_t Write(void const* data, size_t count) override;
	bool AtEOF() override;
	bool MakePrivate() override;

private:
	// Moves the finished temporary file over the target; false (and the temporary file
	// removed) when anything failed.
	bool Commit();

	FILE* mFile = nullptr;
	int mLastByte = -1;    // the last byte read, for Unget; -1 when none
	str mTargetPath;       // whole-file writes: the file the temporary one replaces
	str mTargetDiskPath;   // whole-file writes: the path the disk is reached by for it
	                       // (TFile::DiskPath), which its temporary file's begins with
	str mTempPath;         // whole-file writes: this handle's "<target>.XXXXXX.tmp", on disk
	int mWriteError = 0;    // the system's error number of the first write that failed
	// Whole-file writes: the target as it was when the handle opened, so the close can
	// tell whether another write replaced it in the meantime.
	bool mTargetExisted = false;
	uint64_t mTargetDevice = 0;
	uint64_t mTargetInode = 0;
};
