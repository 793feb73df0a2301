/*
 * Reads or writes a binary file as a sequence of fixed-width numbers, counted strings and raw
 * bytes, in one direction per opening. Numbers pass through StoreLE and LoadLE, and everything
 * ends up in write() or read(), which keep the position. Errors stick until the next opening:
 * after a failed write the later ones do nothing and close() abandons the file, while a short read
 * yields zeros and sets damaged. Callers can therefore run a whole series of calls and check the
 * outcome once at the end.
 */
#include "toolkit/files/binaryfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/byteorder.h"
#include "files/file.h"
#include "base/debug.h"

namespace OvGUI {

BinaryFile::BinaryFile() = default;

BinaryFile::~BinaryFile()
{
	// The result is lost here, so a writer that needs to know whether the file was completed must
	// call close() itself.
	close();
}

bool BinaryFile::openReadFile(str path, int64_t maxBytes, char const* what)
{
	close();
	file = std::make_unique<TFile>();
	this->path = path;
	writing = false;
	writeFailed = false;
	damaged = false;
	position = 0;
	size = 0;
	bool const opened = file->OpenToRead(path, kFileReadBinary, maxBytes, what);
	// Taken before the early return, so that after a failed opening the caller can tell a file
	// over the bound from other failures.
	tooLarge = file->RefusedAsTooLarge();
	if (!opened)
		return false;
	size = file->Size();
	if (size < 0)
		size = 0;
	return true;
}

bool BinaryFile::openWriteFile(str path, int64_t maxBytes)
{
	close();
	file = std::make_unique<TFile>();
	this->path = path;
	writing = true;
	writeFailed = false;
	damaged = false;
	tooLarge = false;
	position = 0;
	size = 0;
	limit = maxBytes;
	if (!file->Open(path, kFileWriteBinary)) {
		writing = false;
		return false;
	}
	return true;
}

bool BinaryFile::openPrivateWriteFile(str path)
{
	// The new file takes over the permissions of the file it replaces, so the target is
	// made private (or created empty and private) before anything is written.
	TResourceEntry where = TFile::TranslateResource(path, false);
	if (where.IsValid() && where.mKind == TResourceEntry::kDiskFile && where.IsWritableRoot()) {
		// Never waits on a FIFO in the file's place (with nothing reading it the open fails),
		// nor changes anything but a regular file.
		int fd = ::open(TFile::DiskPath(where.mPath).c_str(),
			O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
		// The mode passed to open applies only to a file it creates; an existing one needs the
		// fchmod. There is no O_TRUNC, so the old contents stay in place at this step.
		if (fd >= 0) {
			struct stat info;
			if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
				fchmod(fd, 0600);
			::close(fd);
		}
	}
	return openWriteFile(path);
}

bool BinaryFile::close()
{
	if (!file || !file->IsValid())
		return false;
	// A write that failed must never put what it has in place of the old file.
	if (writing && writeFailed) {
		file->Abandon();
		writing = false;
		return false;
	}
	bool ok = file->Close();
	writing = false;
	return ok;
}

bool BinaryFile::fits(uint64_t count)
{
	// Compares with the room left instead of adding to position, so a huge count cannot overflow
	// the sum. With a limit of 100 and position 96, 4 bytes pass and 5 fail.
	if (count <= uint64_t(limit - position))
		return true;
	// Past the bound the reader would refuse the file: nothing more is written, and the close
	// fails, leaving the old file.
	writeFailed = true;
	TFile::NoteWriteError(EFBIG);
	if (TFile::WriteErrorsLogged())
		WriteDbgError("BinaryFile: %s would be larger than %lld bytes, more than can be read "
			"back; not written", path.c_str(), static_cast<long long>(limit));
	return false;
}

void BinaryFile::write(void const* data, size_t count)
{
	if (!writing || !file || !file->IsValid() || count == 0 || writeFailed)
		return;
	if (!fits(count))
		return;
	// In pieces well below what one system call takes, each count checked.
	constexpr size_t kPiece = size_t(1) << 30;
	auto const* bytes = static_cast<char const*>(data);
	for (size_t done = 0; done < count;) {
		size_t const piece = std::min(count - done, kPiece);
		size_t const written = file->Write(bytes + done, piece);
		done += written;
		position += int64_t(written);
		if (written != piece) {
			writeFailed = true;
			if (TFile::WriteErrorsLogged())
				WriteDbgError("BinaryFile: a write failed: %s", path.c_str());
			return;
		}
	}
}

void BinaryFile::read(void* data, uint32_t count)
{
	// Cleared first, so after a short or refused read the caller finds zeros, not leftover memory,
	// in the part that was not filled.
	std::memset(data, 0, count);
	if (writing || !file || !file->IsValid()) {
		damaged = true;
		return;
	}
	size_t got = count ? file->Read(data, count) : 0;
	position += static_cast<int64_t>(got);
	if (got < count)
		damaged = true;
}

// The buffer limits bytes to 8. If the file ends early, the bytes that did arrive are kept and the
// missing ones count as zero.
uint64_t BinaryFile::readUnsigned(uint32_t bytes)
{
	unsigned char buffer[8];
	read(buffer, bytes);
	return LoadLE(buffer, bytes);
}

int64_t BinaryFile::bytesLeft() const
{
	if (writing || !file || !file->IsValid())
		return 0;
	return size > position ? size - position : 0;
}

bool BinaryFile::countFits(int32_t count, int32_t minBytes)
{
	if (count < 0) {
		damaged = true;
		return false;
	}
	// Without this a minimum of 0 would let any count through. The product is taken in 64 bits:
	// 1000 items of 8 bytes need 8000 left, and 7999 marks the file damaged.
	if (minBytes < 1)
		minBytes = 1;
	if (static_cast<int64_t>(count) * minBytes > bytesLeft()) {
		damaged = true;
		return false;
	}
	return true;
}

void BinaryFile::writeInt(int32_t v)
{
	unsigned char bytes[4];
	StoreLE(bytes, static_cast<uint32_t>(v), 4);
	write(bytes, 4);
}

void BinaryFile::writeUnsignedLong(uint32_t v)
{
	unsigned char bytes[4];
	StoreLE(bytes, v, 4);
	write(bytes, 4);
}

void BinaryFile::writeFloat(float v)
{
	uint32_t bits;
	std::memcpy(&bits, &v, 4);
	writeUnsignedLong(bits);
}

void BinaryFile::writeDouble(double v)
{
	uint64_t bits;
	std::memcpy(&bits, &v, 8);
	unsigned char bytes[8];
	StoreLE(bytes, bits, 8);
	write(bytes, 8);
}

void BinaryFile::writeChar(char v)
{
	write(&v, 1);
}

void BinaryFile::writeUnsignedChar(unsigned char v)
{
	write(&v, 1);
}

void BinaryFile::writeBoolean(bool v)
{
	writeInt(v ? 1 : 0);
}

void BinaryFile::writeString(str v)
{
	uint32_t n = v.length();
	// Checked whole first: a length the int cannot hold is past every file's bound.
	if (!writing || writeFailed || !fits(uint64_t(n) + 5))
		return;
	// The stored count includes the closing zero: "abc" is written as 4, three characters and a
	// zero, 8 bytes in all. That is the n + 5 checked above.
	writeInt(static_cast<int32_t>(n + 1));
	write(v.c_str(), n);
	writeChar(0);
}

void BinaryFile::writeUCharArray(unsigned char const* bytes, int32_t count)
{
	// No length is stored with the bytes. A negative count must stop here, since the cast below
	// would make it huge.
	if (!bytes || count <= 0)
		return;
	write(bytes, static_cast<uint32_t>(count));
}

void BinaryFile::writeBytes(void const* bytes, size_t count)
{
	if (bytes)
		write(bytes, count);
}

int32_t BinaryFile::readInt()
{
	return static_cast<int32_t>(static_cast<uint32_t>(readUnsigned(4)));
}

float BinaryFile::readFloat()
{
	uint32_t bits = static_cast<uint32_t>(readUnsigned(4));
	float v;
	std::memcpy(&v, &bits, 4);
	return v;
}

double BinaryFile::readDouble()
{
	uint64_t bits = readUnsigned(8);
	double v;
	std::memcpy(&v, &bits, 8);
	return v;
}

unsigned char BinaryFile::readUnsignedChar()
{
	return static_cast<unsigned char>(readUnsigned(1));
}

bool BinaryFile::readBoolean()
{
	// Takes four bytes, matching writeBoolean; any value other than 1 reads as false.
	return readInt() == 1;
}

str BinaryFile::readString()
{
	int32_t count = readInt();
	if (count <= 0)
		return str();
	int64_t left = bytesLeft();
	uint32_t wanted = static_cast<uint32_t>(count);
	if (static_cast<int64_t>(wanted) > left) {
		// A length beyond the end of the file: never allocate it.
		damaged = true;
		wanted = static_cast<uint32_t>(left);
	}
	if (wanted == 0)
		return str();
	std::vector<char> buffer(wanted);
	// Consumes the whole counted length even if a zero comes earlier, so the next read starts at
	// the following field.
	read(buffer.data(), wanted);
	uint32_t length = 0;
	while (length < wanted && buffer[length] != 0)
		++length;
	return str(buffer.data(), length);
}

void BinaryFile::readUCharArray(unsigned char* bytes, int32_t count)
{
	if (!bytes || count <= 0)
		return;
	read(bytes, static_cast<uint32_t>(count));
}

bool BinaryFile::copyFile(str source, str destination)
{
	TFile in;
	if (!in.Open(source, kFileReadBinary))
		return false;
	BinaryFile out;
	if (!out.openWriteFile(destination))
		return false;
	unsigned char buffer[65536];
	for (;;) {
		size_t got = in.Read(buffer, sizeof buffer);
		if (got == 0)
			break;
		out.write(buffer, static_cast<uint32_t>(got));
	}
	in.Close();
	// A write that failed in the loop shows up here as false, with the output abandoned.
	return out.close();
}

} // namespace OvGUI
