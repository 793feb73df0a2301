#pragma once

#include <vector>

#include "files/file.h"
#include "files/filedata.h"
#include "base/str.h"

// Packed archives (".qmp") and the file implementation that reads one entry of them.
//
// Archive layout (all integers little-endian, fixed width):
//   magic    4 bytes      "QMPK"
//   count    int32        number of entries; 0 or less means none
//   entries  count times, back to back:
//     name length  uint8    n, 0 to 255
//     name         n bytes  logical name below the assets folder, "/" separators, any
//                           case, no terminator (for example "gfx/hero.png")
//     offset       uint32   the entry's first byte, counted from the start of the file
//     length       uint32   the entry's size in bytes
// The data of the entries may lie anywhere in the file, in any order. tools/qmpack writes
// the table and then the data in table order.
//
// Mounting registers each entry under its lower-cased name; a later mount of the same
// name replaces the earlier one. Entries are dropped when the name is empty, holds ":", a
// zero or control byte or "..", or starts with "/", and when the entry reaches past the end
// of the archive. A table that ends early keeps the entries read completely before it.
// Archives are mounted only from the assets tree.
class TFlatFile : public TFileData {
public:
	TFlatFile() = default;
	~TFlatFile() override;

	// Mounts, in byte order of their names, the files of one folder of the assets tree
	// whose names contain ".qmp" (subfolders are not searched). Other folders are refused.
	static void InitFlatFiles(str folder, TResourceMap& map);
	// Mounts one archive opened by its "::assets/..." logical name; false when the file
	// cannot be opened, is not below the assets folder or does not begin with "QMPK".
	static bool ReadFlatFile(TResourceMap& map, str name);

	// The logical names of the mounted archives, in mounting order; an entry's mArchive is
	// an index into it. It only grows.
	static inline std::vector<str> mFlatFiles;

	// Opens the entry on its own handle of the archive. Write modes fail: archives are
	// never written.
	bool Open(TResourceEntry const& where, eFileMode mode) override;
	bool Close() override;
	void Unget() override;
	// A position before the start or past the end becomes the end.
	void Seek(int64_t offset, eFileSeek origin) override;
	int64_t Size() override { return mLength; }
	int64_t Tell() override { return mPosition; }
	// Returns the bytes actually stored; a request past the end is cut there and sets the
	// end flag. In kFileRead, carriage returns (13) are taken but not stored.
	size_t Read(void* buffer, size_t count) override;
	size_t Write(void const*, size_t) override { return 0; }
	bool AtEOF() override { return mAtEnd; }

private:
	TFile mArchive;
	eFileMode mMode = kFileReadBinary;
	uint32_t mOffset = 0;
	uint32_t mLength = 0;
	uint32_t mPosition = 0;
	bool mAtEnd = false;
};
