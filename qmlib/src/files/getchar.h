#pragma once

#include <cstdint>
#include <memory>

#include "base/str.h"

class TFile;

// A byte source for the XML parser: a file opened by logical name, or a block of memory.
class TGetChar {
public:
	virtual ~TGetChar() = default;

	// The next byte as 0 to 255, or -1 at the end.
	virtual int DoGetChar() = 0;
	// Steps back one byte; returns c, or -1 when it cannot.
	virtual int UngetChar(int c) = 0;
	// Back to the first byte.
	virtual void Rewind() = 0;
};

// Reads a file through the file layer and closes it when it goes. Bytes are fetched in
// blocks (one call into the file layer per block, not per byte), so the file's own position
// runs ahead of the bytes handed out.
class TGetCharFile : public TGetChar {
public:
	// Opens the logical name in mode 0; IsOpen tells whether that worked.
	explicit TGetCharFile(str name);
	// Takes over a file already opened by qm_open under that name (null is allowed).
	TGetCharFile(std::unique_ptr<TFile> file, str name);
	~TGetCharFile() override;
	TGetCharFile(TGetCharFile const&) = delete;
	TGetCharFile& operator=(TGetCharFile const&) = delete;

	int DoGetChar() override;
	int UngetChar(int c) override;
	void Rewind() override;
	// Closes the file and opens the same name again in mode 0.
	virtual bool ReOpenAsBinary();

	bool IsOpen() const { return mFile != nullptr; }

private:
	int Refill();
	void Forget(int64_t start);

	static constexpr uint32_t kBlockSize = 16 * 1024;
	std::unique_ptr<TFile> mFile;
	str mName;
	unsigned char mBlock[kBlockSize];
	int64_t mBlockStart = 0; // file position of mBlock[0]
	uint32_t mFill = 0;      // bytes in mBlock
	uint32_t mPosition = 0;  // next byte of mBlock to hand out
};

// Reads a block of bytes it does not own; the block must outlive the source.
class TGetCharString : public TGetChar {
public:
	TGetCharString(char const* data, uint32_t length);

	int DoGetChar() override;
	int UngetChar(int c) override;
	void Rewind() override;

private:
	unsigned char const* mData;
	uint32_t mPosition = 0;
	uint32_t mLength;
};
