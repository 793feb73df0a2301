/*
 * Mounts packed archives into the resource map and reads single entries back as files. Mounting
 * appends the archive's name to the shared list mFlatFiles and gives its entries the index of that
 * name, so opening an entry later finds the archive through the index. An open entry is a window
 * of mLength bytes starting at mOffset in its own archive handle. mPosition counts inside the
 * window, and the handle must stay at mOffset + mPosition, because Read takes bytes from wherever
 * the handle stands.
 */
#include "files/flatfile.h"

#include <algorithm>
#include <cstring>

#include "base/byteorder.h"
#include "files/directorysearch.h"
#include "base/debug.h"

namespace {

constexpr uint32_t kMinEntryBytes = 1 + 4 + 4; // name length, offset, length

// On a short read the result is false and *value keeps what it held.
bool ReadUint32(TFile& file, uint32_t* value)
{
	unsigned char bytes[4];
	if (file.Read(bytes, 4) != 4)
		return false;
	*value = LoadLE32(bytes);
	return true;
}

// True when the lower-cased folder path is the assets folder or lies inside it.
bool IsAssetsTree(str folder)
{
	// The slash in the second test keeps out a sibling folder such as "assetsold".
	folder.downcase();
	return folder == str("assets") || folder.find(str("assets/")) == 0;
}

// Names that could reach outside the assets tree, into another name form, or that no
// logical name can ever open.
bool IsAcceptableEntryName(unsigned char const* name, uint32_t length)
{
	if (length == 0 || name[0] == '/')
		return false;
	for (uint32_t i = 0; i < length; ++i) {
		unsigned char c = name[i];
		if (c < 0x20 || c == 0x7F || c == ':')
			return false;
		// A single dot passes: "gfx/hero.png" is accepted, "gfx/../x" is not.
		if (c == '.' && i + 1 < length && name[i + 1] == '.')
			return false;
	}
	return true;
}

} // namespace

TFlatFile::~TFlatFile()
{
	Close();
}

void TFlatFile::InitFlatFiles(str folder, TResourceMap& map)
{
	if (!IsAssetsTree(folder))
		return;
	std::vector<str> names;
	TDirectorySearch search(folder.c_str());
	str name;
	while (search.GetNextFile(&name, nullptr)) {
		str lower = name;
		lower.downcase();
		if (lower.find(str(".qmp")) != str::kNotFound)
			names.push_back(name);
	}
	// Sorting makes the mounting order independent of the directory's order, and with it which
	// archive wins when two hold the same name.
	std::sort(names.begin(), names.end());
	for (str const& archive : names)
		ReadFlatFile(map, "::" + folder + "/" + archive);
}

bool TFlatFile::ReadFlatFile(TResourceMap& map, str name)
{
	// The lower-cased copy serves the test only; the name is opened and stored as given.
	str lower = name;
	lower.downcase();
	if (lower.find(str("::assets/")) != 0)
		return false;

	TFile file;
	if (!file.Open(name, kFileReadBinary))
		return false;
	char magic[4];
	if (file.Read(magic, 4) != 4 || memcmp(magic, "QMPK", 4) != 0)
		return false;

	// The index is taken before the push, so it is the new name's own place. The name is listed
	// before the table is read, because even a table that breaks off leaves entries pointing at
	// it.
	int32_t index = static_cast<int32_t>(mFlatFiles.size());
	mFlatFiles.push_back(name);

	int64_t size = file.Size();
	uint32_t rawCount = 0;
	if (!ReadUint32(file, &rawCount)) {
		WriteDbgError("TFlatFile: %s ends before its entry count", name.c_str());
		return true;
	}
	// A stored count of 0x80000000 or more turns negative here and is treated as no entries.
	int32_t count = static_cast<int32_t>(rawCount);
	if (count <= 0)
		return true;
	// Every record takes at least kMinEntryBytes, so the bytes left bound the count.
	int64_t left = std::max<int64_t>(0, size - 8);
	// With a file of 44 bytes, 36 are left after magic and count, so at most 36 / 9 = 4 entries
	// fit.
	int64_t possible = left / kMinEntryBytes;
	if (count > possible) {
		WriteDbgError("TFlatFile: %s claims %d entries but has room for %lld", name.c_str(), count,
			static_cast<long long>(possible));
		count = static_cast<int32_t>(possible);
	}

	int32_t dropped = 0;
	for (int32_t i = 0; i < count; ++i) {
		unsigned char nameLength;
		unsigned char entryName[256];
		uint32_t offset, length;
		// The operands run left to right, which is the order of the fields in the file. A length
		// byte of at most 255 fits the 256-byte buffer.
		if (file.Read(&nameLength, 1) != 1 || file.Read(entryName, nameLength) != nameLength ||
			!ReadUint32(file, &offset) || !ReadUint32(file, &length)) {
			WriteDbgError("TFlatFile: the table of %s ends after %d of its entries", name.c_str(), i);
			break;
		}
		// The sum is made in 64 bits: offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits
		// and pass.
		if (!IsAcceptableEntryName(entryName, nameLength) ||
			static_cast<int64_t>(offset) + static_cast<int64_t>(length) > size) {
			++dropped;
			continue;
		}
		str key(reinterpret_cast<char const*>(entryName), nameLength);
		key.downcase();
		map[key] = TResourceEntry::ArchiveEntry(index, offset, length);
	}
	if (dropped > 0)
		WriteDbgError("TFlatFile: %d entries of %s dropped (bad name or past the end)", dropped,
			name.c_str());
	return true;
}

bool TFlatFile::Open(TResourceEntry const& where, eFileMode mode)
{
	// Closing first lets the object be used again and leaves it closed, with the end flag set,
	// when a check below fails.
	Close();
	if (!IsReadMode(mode) || where.mKind != TResourceEntry::kArchiveEntry)
		return false;
	if (where.mArchive < 0 || static_cast<size_t>(where.mArchive) >= mFlatFiles.size())
		return false;
	if (!mArchive.Open(mFlatFiles[static_cast<size_t>(where.mArchive)], kFileReadBinary))
		return false;
	mMode = mode;
	mOffset = where.mOffset;
	mLength = where.mLength;
	mPosition = 0;
	mAtEnd = false;
	mArchive.Seek(mOffset, kSeekStart);
	return true;
}

bool TFlatFile::Close()
{
	mLength = 0;
	mPosition = 0;
	mArchive.Close();
	mAtEnd = true;
	return true;
}

void TFlatFile::Unget()
{
	if (mPosition == 0)
		return;
	--mPosition;
	// The handle has to follow mPosition, or the next Read would start one byte late.
	mArchive.Seek(static_cast<int64_t>(mOffset) + mPosition, kSeekStart);
	mAtEnd = false;
}

void TFlatFile::Seek(int64_t offset, eFileSeek origin)
{
	int64_t position;
	switch (origin) {
	case kSeekCurrent: position = static_cast<int64_t>(mPosition) + offset; break;
	case kSeekStart: position = offset; break;
	case kSeekEnd: position = static_cast<int64_t>(mLength) + offset; break;
	default: return;
	}
	// The end itself is a valid position, so a seek to mLength takes the other branch and clears
	// the end flag.
	if (position < 0 || position > static_cast<int64_t>(mLength)) {
		mPosition = mLength;
	} else {
		mPosition = static_cast<uint32_t>(position);
		mAtEnd = false;
	}
	mArchive.Seek(static_cast<int64_t>(mOffset) + mPosition, kSeekStart);
}

size_t TFlatFile::Read(void* buffer, size_t count)
{
	if (!mArchive.IsValid() || !buffer)
		return 0;
	// mPosition never exceeds mLength, so the difference cannot wrap.
	size_t left = mLength - mPosition;
	if (count > left) {
		count = left;
		mAtEnd = true;
	}
	unsigned char* out = static_cast<unsigned char*>(buffer);
	if (mMode != kFileRead) {
		size_t got = mArchive.Read(out, count);
		mPosition += static_cast<uint32_t>(got);
		if (got < count)
			mAtEnd = true; // the archive is shorter than its table said
		return got;
	}
	// Each byte taken stores at most one, so asking for what is still missing never takes
	// more than the caller wants.
	size_t stored = 0;
	// Bytes are read straight into the caller's buffer and closed up in place. With count 4 and
	// the bytes a, 13, 10, b, c, the first pass takes four and keeps three; the second asks for
	// one and gets c.
	while (stored < count && mPosition < mLength) {
		size_t want = std::min<size_t>(count - stored, mLength - mPosition);
		size_t got = mArchive.Read(out + stored, want);
		mPosition += static_cast<uint32_t>(got);
		size_t kept = stored;
		for (size_t i = stored; i < stored + got; ++i) {
			if (out[i] != 13)
				out[kept++] = out[i];
		}
		stored = kept;
		if (got < want) {
			mAtEnd = true;
			break;
		}
	}
	return stored;
}
