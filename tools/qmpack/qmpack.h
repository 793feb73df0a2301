#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes and lists packed archives (".qmp"). The layout is documented beside the reader,
// qmlib/src/files/flatfile.h: "QMPK", an int32 entry count, then per entry a uint8 name
// length, the name, a uint32 offset and a uint32 length, all little-endian. This writer
// puts the table first and the data after it in table order.

struct TPackEntry {
	std::string mName;   // "/"-separated path below the packed folder
	uint32_t mOffset = 0;
	uint32_t mLength = 0;
};

// Packs every file below folder (sorted by name; names as paths below it) into archive,
// which is written beside itself as "<archive>.tmp" and renamed into place. False, with a
// message in *error, when a name cannot be stored (longer than 255 bytes, or holding ":",
// "..", a control byte) or the archive would pass 4 GiB. The archive itself is skipped when
// it lies inside the folder.
bool PackFolder(std::string const& folder, std::string const& archive, std::string* error);

// Reads the table of an archive. False, with a message, when the file is not an archive or
// its table is damaged (cut short, or entries past the end).
bool ListArchive(std::string const& archive, std::vector<TPackEntry>* entries, std::string* error);
