/*
 * Hands out bytes one at a time from a file or a memory block, with a step back and a rewind. The
 * file source serves them from mBlock and refills it when mPosition reaches mFill; whatever moves
 * the file must also call Forget, or stale bytes would be handed out.
 */
#include "files/getchar.h"

#include <algorithm>

#include "files/file.h"

TGetCharFile::TGetCharFile(str name) : mFile(qm_open(name.c_str(), kFileReadBinary)), mName(name) {}

TGetCharFile::TGetCharFile(std::unique_ptr<TFile> file, str name)
    : mFile(std::move(file)), mName(name)
{
	// The file may already have been read from, so the block starts at its current position; a
	// negative one counts as 0.
	Forget(mFile ? std::max<int64_t>(qm_tell(mFile.get()), 0) : 0);
}

TGetCharFile::~TGetCharFile() = default;

int TGetCharFile::DoGetChar()
{
	if (mPosition < mFill)
		return mBlock[mPosition++];
	return Refill();
}

int TGetCharFile::Refill()
{
	if (!mFile)
		return -1;
	// The position has to be asked for before the read moves it.
	int64_t start = qm_tell(mFile.get());
	size_t got = qm_read(mFile.get(), mBlock, kBlockSize);
	mBlockStart = start < 0 ? 0 : start;
	mFill = uint32_t(got);
	mPosition = 0;
	if (mFill == 0)
		return -1;
	return mBlock[mPosition++];
}

void TGetCharFile::Forget(int64_t start)
{
	mBlockStart = start;
	mFill = 0;
	mPosition = 0;
}

int TGetCharFile::UngetChar(int c)
{
	if (mPosition > 0) {
		--mPosition;
		return c;
	}
	// Before the block: step the file itself back one byte from the block's start.
	if (!mFile || mBlockStart <= 0)
		return -1;
	// With a block starting at 16384, this seeks to 16383, and the next DoGetChar refills from
	// there.
	qm_seek(mFile.get(), mBlockStart - 1, kSeekStart);
	Forget(mBlockStart - 1);
	return c;
}

void TGetCharFile::Rewind()
{
	if (mFile)
		qm_seek(mFile.get(), 0, kSeekStart);
	Forget(0);
}

bool TGetCharFile::ReOpenAsBinary()
{
	mFile.reset();
	mFile = qm_open(mName.c_str(), kFileReadBinary);
	Forget(0);
	return mFile != nullptr;
}

TGetCharString::TGetCharString(char const* data, uint32_t length)
	: mData(reinterpret_cast<unsigned char const*>(data)), mLength(data ? length : 0)
{
}

int TGetCharString::DoGetChar()
{
	if (mPosition >= mLength)
		return -1;
	return mData[mPosition++];
}

int TGetCharString::UngetChar(int c)
{
	if (mPosition == 0)
		return -1;
	--mPosition;
	return c;
}

void TGetCharString::Rewind()
{
	mPosition = 0;
}
