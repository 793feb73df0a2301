#pragma once

#include "files/filedata.h"
#include "base/str.h"

// A read-only file over a block of memory registered under a logical name. The block is
// never owned: it must outlive every handle opened on it.
class TMemoryFile : public TFileData {
public:
	TMemoryFile() = default;
	~TMemoryFile() override = default;

	// With data, registers the block under the lower-cased name (replacing what the name
	// held); with null data, removes the name.
	static void AddFile(TResourceMap& map, str name, void const* data, uint32_t size);

	// Write modes and a null block fail.
	bool Open(TResourceEntry const& where, eFileMode mode) override;
	bool Close() override;
	void Unget() override;
	// A position before the start or past the end becomes the end.
	void Seek(int64_t offset, eFileSeek origin) override;
	int64_t Size() override { return mSize; }
	int64_t Tell() override { return mPosition; }
	// In kFileRead, carriage returns (13) are taken but not stored.
	size_t Read(void* buffer, size_t count) override;
	size_t Write(void const*, size_t) override { return 0; }
	bool AtEOF() override { return mPosition == mSize; }

private:
	unsigned char const* mData = nullptr;
	uint32_t mPosition = 0;
	uint32_t mSize = 0;
	eFileMode mMode = kFileReadBinary;
};
