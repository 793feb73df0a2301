#pragma once

#include <cstdint>
#include <memory>

#include "base/str.h"

class TFile;

namespace OvGUI {

// The little-endian reader and writer of the game's binary files (levels, progress and
// statistics, animation definitions, replays). A file is nothing but the values its owner
// writes, read back in the same order; there is no header, length or checksum.
//
// Encodings, all little-endian:
//   int              4 bytes, two's complement
//   unsigned long    4 bytes, unsigned (32 bits on every host)
//   float            4 bytes, IEEE 754 single
//   double           8 bytes, IEEE 754 double
//   char, uchar      1 byte
//   bool             4 bytes: the int 1 or 0; reads as true only when the int is 1
//   string           int n + 1 (n = byte length), the n bytes, one zero byte
//   byte array       the bytes; the count is not stored
//
// Reading past the end yields zeros (missing high bytes of a partial number are zero) and
// marks the file damaged; so does a string length or a count that is larger than the bytes
// left, which is never allocated. Readers check isDamaged() and stop.
//
// Writes of whole files go to a temporary file of their own beside the target and replace
// the target when the file is closed (see TFile::Open); close() reports whether everything
// was written.
//
// A file is at most kMaxFileSize bytes, unless its owner gives a smaller bound: the reader
// refuses a larger file by its size before reading anything (one line naming it, see
// TFile::OpenToRead), and the writer refuses to write past the bound (so the old file stays),
// so that every file written can be read back. The game's files are a few megabytes at most.
class BinaryFile {
public:
	static constexpr int64_t kMaxFileSize = int64_t(256) << 20;
	// A string's length is stored as an int with the terminator counted: any string a file
	// of the bound can hold fits it.
	static_assert(kMaxFileSize < INT32_MAX);

	BinaryFile();
	~BinaryFile();
	BinaryFile(BinaryFile const&) = delete;
	BinaryFile& operator=(BinaryFile const&) = delete;

	// what names the file's kind in the line for a file too large ("Level"); null: "A file".
	bool openReadFile(str path, int64_t maxBytes = kMaxFileSize, char const* what = nullptr);
	// Whether the last openReadFile refused the file for its size (and said so): the caller
	// goes on as for a damaged file, without a line of its own.
	bool wasTooLarge() const { return tooLarge; }
	// Creates or replaces the file; missing folders below the user and common folders are made.
	// Writing past maxBytes fails (see above).
	bool openWriteFile(str path, int64_t maxBytes = kMaxFileSize);
	// The same for a file only its owner may read or write (mode 0600).
	bool openPrivateWriteFile(str path);
	// True when a file was open and every write to it succeeded. A whole-file write that
	// failed leaves the old file as it was.
	bool close();

	void writeInt(int32_t v);
	void writeUnsignedLong(uint32_t v);
	void writeFloat(float v);
	void writeDouble(double v);
	void writeChar(char v);
	void writeUnsignedChar(unsigned char v);
	void writeBoolean(bool v);
	void writeString(str v);
	void writeUCharArray(unsigned char const* bytes, int32_t count);
	// Any number of bytes (a text of gigabytes too: written in pieces, each count checked).
	void writeBytes(void const* bytes, size_t count);

	int32_t readInt();
	float readFloat();
	double readDouble();
	unsigned char readUnsignedChar();
	bool readBoolean();
	str readString();
	// Missing bytes are zeroed.
	void readUCharArray(unsigned char* bytes, int32_t count);

	// True once a read ran past the end or met a length larger than the rest of the file.
	bool isDamaged() const { return damaged; }
	// Bytes not yet read (0 without a file open for reading).
	int64_t bytesLeft() const;
	// True when count records of at least minBytes each can still be in the file; otherwise
	// marks the file damaged. Owners check every count they read before they loop or reserve.
	bool countFits(int32_t count, int32_t minBytes);

	// Byte-for-byte copy; false when either file cannot be opened or the copy was not written.
	static bool copyFile(str source, str destination);

private:
	void write(void const* data, size_t count);
	// Whether count more bytes stay within the bound; if not, the write fails (one line).
	bool fits(uint64_t count);
	// Reads up to count bytes, zero-filling the rest; marks the file damaged when short.
	void read(void* data, uint32_t count);
	uint64_t readUnsigned(uint32_t bytes);

	std::unique_ptr<TFile> file;
	str path; // for error lines
	bool writing = false;
	bool writeFailed = false;
	bool damaged = false;
	bool tooLarge = false;
	int64_t size = 0;
	int64_t limit = kMaxFileSize; // writing
	int64_t position = 0;
};

} // namespace OvGUI
