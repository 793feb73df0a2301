#include "base/str.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/smallblocks.h"

// Buffer invariant: the characters are zero-terminated within the capacity and the last
// byte of the buffer is always zero. New and grown buffers are zero-filled past the text;
// every operation that writes the last byte writes a terminator there, and overlay never
// writes it, so an unterminated overlay still leaves a terminated text.

namespace {

constexpr uint32_t kMinCapacity = 16;
// Outputs shorter than this are formatted once, on the stack.
constexpr uint32_t kFormatBufferSize = 4096;
// The longest text a buffer with a 32-bit capacity can hold.
constexpr uint32_t kMaxLength = 0xFFFFFFFEu;

char const kEmptyText[1] = {0};

uint32_t AtLeast16(uint64_t n)
{
	return n < kMinCapacity ? kMinCapacity : uint32_t(n);
}

// Case folding is ASCII-only, whatever the locale.
inline unsigned char Upper(unsigned char c)
{
	return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
}

inline unsigned char Lower(unsigned char c)
{
	return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

bool SameBytes(char const* a, char const* b, uint32_t n, bool ignoreCase)
{
	if (!ignoreCase)
		return std::memcmp(a, b, n) == 0;
	for (uint32_t i = 0; i < n; ++i) {
		if (Upper(static_cast<unsigned char>(a[i])) != Upper(static_cast<unsigned char>(b[i])))
			return false;
	}
	return true;
}

void* CheckedAlloc(void* p)
{
	// Out of memory cannot be reported through a string operation; carrying on would
	// write through a null pointer.
	if (!p)
		std::abort();
	return p;
}

} // namespace

// Records of short texts come from the small-block lists: strings are made and dropped in
// great numbers, and most of them are short.
size_t str::RecordSize(uint32_t capacity)
{
	return sizeof(TRecord) + size_t(capacity);
}

void* str::AllocRecord(uint32_t capacity)
{
	size_t const size = RecordSize(capacity);
	if (size <= smallblocks::kMaxSize)
		return smallblocks::Alloc(size);
	return CheckedAlloc(std::malloc(size));
}

void str::FreeRecord(void* record, uint32_t capacity)
{
	size_t const size = RecordSize(capacity);
	if (size <= smallblocks::kMaxSize)
		smallblocks::Free(record, size);
	else
		std::free(record);
}

str::TRecord* str::NewRecord(char const* text, uint32_t length, uint32_t capacity)
{
	if (capacity < length + 1)
		capacity = length + 1;
	auto* record = static_cast<TRecord*>(AllocRecord(capacity));
	new (record) TRecord{{1}, capacity};
	char* chars = record->Chars();
	if (length)
		std::memcpy(chars, text, length);
	// Mostly only the terminator: no call for that.
	chars[length] = 0;
	if (capacity - length > 1)
		std::memset(chars + length + 1, 0, capacity - length - 1);
	return record;
}

void str::Release(TRecord* record)
{
	if (!record)
		return;
	// A count of 1 is this handle's alone: no other thread can be copying it, so the
	// atomic decrement is needed only while the text is shared.
	if (record->mCount.load(std::memory_order_acquire) == 1 ||
		record->mCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		uint32_t const capacity = record->mCapacity;
		record->~TRecord();
		FreeRecord(record, capacity);
	}
}

str::str(char const* text)
{
	if (!text) {
		mRecord = NewRecord(nullptr, 0, kMinCapacity);
		return;
	}
	size_t n = std::strlen(text);
	uint32_t length = n > kMaxLength ? kMaxLength : uint32_t(n);
	mRecord = NewRecord(text, length, length + 1);
}

str::str(char const* text, uint32_t n)
{
	if (!text)
		n = 0;
	if (n > kMaxLength)
		n = kMaxLength;
	mRecord = NewRecord(text, n, AtLeast16(uint64_t(n) + 1));
}

str::str(str const& other) noexcept : mRecord(other.mRecord)
{
	if (mRecord)
		mRecord->mCount.fetch_add(1, std::memory_order_relaxed);
}

str::str(str&& other) noexcept : mRecord(other.mRecord)
{
	other.mRecord = nullptr;
}

str::~str()
{
	Release(mRecord);
}

str& str::operator=(str const& other) noexcept
{
	if (this == &other)
		return *this;
	TRecord* old = mRecord;
	mRecord = other.mRecord;
	if (mRecord)
		mRecord->mCount.fetch_add(1, std::memory_order_relaxed);
	Release(old);
	return *this;
}

str& str::operator=(str&& other) noexcept
{
	if (this != &other) {
		Release(mRecord);
		mRecord = other.mRecord;
		other.mRecord = nullptr;
	}
	return *this;
}

str& str::operator=(char const* text)
{
	// Build first: text may point into our own characters.
	str copy(text);
	return *this = std::move(copy);
}

char const* str::c_str() const
{
	return mRecord ? mRecord->Chars() : kEmptyText;
}

uint32_t str::length() const
{
	return mRecord ? uint32_t(std::strlen(mRecord->Chars())) : 0;
}

char str::operator[](uint32_t index) const
{
	if (!mRecord || index >= mRecord->mCapacity)
		return 0;
	// Only the bytes up to the index are looked at, not the whole text.
	if (strnlen(mRecord->Chars(), size_t(index) + 1) <= index)
		return 0;
	return mRecord->Chars()[index];
}

int32_t str::to_int() const
{
	if (!mRecord)
		return 0;
	long long value = std::strtoll(mRecord->Chars(), nullptr, 10);
	if (value > INT32_MAX)
		return INT32_MAX;
	if (value < INT32_MIN)
		return INT32_MIN;
	return int32_t(value);
}

int32_t str::compare(str const& other) const
{
	if (mRecord == other.mRecord)
		return 0;
	int result = std::strcmp(c_str(), other.c_str());
	return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

uint32_t str::find(char c, uint32_t flags, uint32_t start) const
{
	uint32_t len = length();
	if (!mRecord || start >= len)
		return kNotFound;
	char const* text = mRecord->Chars();
	bool ignoreCase = (flags & kIgnoreCase) != 0;
	if (flags & kReverse) {
		for (int64_t i = int64_t(len) - 1 - start; i >= 0; --i) {
			if (SameBytes(text + i, &c, 1, ignoreCase))
				return uint32_t(i);
		}
		return kNotFound;
	}
	for (uint32_t i = start; i < len; ++i) {
		if (SameBytes(text + i, &c, 1, ignoreCase))
			return i;
	}
	return kNotFound;
}

uint32_t str::find(str const& what, uint32_t flags, uint32_t start) const
{
	uint32_t len = length();
	if (!mRecord || start >= len)
		return kNotFound;
	char const* text = mRecord->Chars();
	char const* needle = what.c_str();
	uint32_t n = what.length();
	bool ignoreCase = (flags & kIgnoreCase) != 0;
	if (flags & kReverse) {
		for (int64_t i = int64_t(len) - n - start; i >= 0; --i) {
			if (SameBytes(text + i, needle, n, ignoreCase))
				return uint32_t(i);
		}
		return kNotFound;
	}
	if (n > len - start)
		return kNotFound;
	for (uint32_t i = start; i <= len - n; ++i) {
		if (SameBytes(text + i, needle, n, ignoreCase))
			return i;
	}
	return kNotFound;
}

str str::substr(uint32_t pos, int32_t len) const
{
	uint32_t total = length();
	if (!mRecord || pos >= total || len == 0)
		return Adopt(NewRecord(nullptr, 0, kMinCapacity));
	uint32_t rest = total - pos;
	uint32_t take = (len < 0 || uint32_t(len) > rest) ? rest : uint32_t(len);
	return Adopt(NewRecord(mRecord->Chars() + pos, take, AtLeast16(uint64_t(take) + 1)));
}

str str::operator+(char c) const
{
	uint32_t len = length();
	TRecord* record = NewRecord(c_str(), len, AtLeast16(uint64_t(len) + 2));
	// The rest of the buffer is zero, so the terminator is already in place.
	record->Chars()[len] = c;
	return Adopt(record);
}

str str::operator+(str const& other) const
{
	uint32_t left = length();
	uint32_t right = other.length();
	if (uint64_t(left) + right > kMaxLength)
		right = kMaxLength - left;
	TRecord* record = NewRecord(c_str(), left, AtLeast16(uint64_t(left) + right + 1));
	std::memcpy(record->Chars() + left, other.c_str(), right);
	return Adopt(record);
}

str operator+(char const* left, str const& right)
{
	return str(left) + right;
}

str str::getFormatted(char const* format, ...)
{
	va_list args;
	va_start(args, format);
	str result = getFormattedV(format, args);
	va_end(args);
	return result;
}

str str::getFormattedV(char const* format, va_list args)
{
	if (!format)
		return str("");
	char buffer[kFormatBufferSize];
	// Each pass consumes its own copy of the argument list, so the second pass sees the
	// same arguments as the first.
	va_list pass;
	va_copy(pass, args);
	int needed = std::vsnprintf(buffer, sizeof buffer, format, pass);
	va_end(pass);
	if (needed < 0)
		return str("");
	if (uint32_t(needed) < kFormatBufferSize)
		return str(buffer);
	str result;
	result._reserve(uint32_t(needed) + 1);
	va_copy(pass, args);
	std::vsnprintf(result.mRecord->Chars(), size_t(needed) + 1, format, pass);
	va_end(pass);
	return result;
}

str str::from_utf32(uint32_t cp)
{
	char bytes[5] = {0, 0, 0, 0, 0};
	if (cp < 0x80) {
		bytes[0] = char(cp);
	} else if (cp < 0x800) {
		bytes[0] = char(0xC0 | (cp >> 6));
		bytes[1] = char(0x80 | (cp & 0x3F));
	} else if (cp <= 0xFFFF) {
		// Byte-order marks and non-characters are never produced.
		if (cp == 0xFFFE || cp == 0xFEFF || cp == 0xFFFF)
			return str("");
		bytes[0] = char(0xE0 | (cp >> 12));
		bytes[1] = char(0x80 | ((cp >> 6) & 0x3F));
		bytes[2] = char(0x80 | (cp & 0x3F));
	} else if (cp <= 0x10FFFF) {
		bytes[0] = char(0xF0 | (cp >> 18));
		bytes[1] = char(0x80 | ((cp >> 12) & 0x3F));
		bytes[2] = char(0x80 | ((cp >> 6) & 0x3F));
		bytes[3] = char(0x80 | (cp & 0x3F));
	} else {
		return str("");
	}
	return str(bytes);
}

uint32_t str::to_utf32(char const* text)
{
	if (!text)
		return 0;
	uint32_t lead = static_cast<unsigned char>(text[0]);
	if (lead < 0x80)
		return lead;
	if (lead < 0xC0)
		return 0; // a continuation byte cannot start a sequence
	int count = lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4);
	// The marker bits of the lead and continuation bytes, as summed up by the shifts below.
	static constexpr uint32_t kMarkers[5] = {0, 0, 0x3080, 0xE2080, 0x3C82080};
	uint32_t value = lead;
	// Each byte is checked before the next is read, so a sequence cut short by the
	// terminator is never read past.
	for (int i = 1; i < count; ++i) {
		uint32_t next = static_cast<unsigned char>(text[i]);
		if (!(next & 0x80))
			return 0;
		value = (value << 6) + next;
	}
	return value - kMarkers[count];
}

void str::MakePrivate()
{
	if (!mRecord) {
		mRecord = NewRecord(nullptr, 0, kMinCapacity);
		return;
	}
	if (mRecord->mCount.load(std::memory_order_acquire) > 1) {
		uint32_t len = length();
		TRecord* record = NewRecord(mRecord->Chars(), len, len + 1);
		Release(mRecord);
		mRecord = record;
	}
}

void str::Grow(uint32_t capacity)
{
	uint32_t old = mRecord->mCapacity;
	if (capacity <= old)
		return;
	// The record is this handle's alone (see MakePrivate), so it may move.
	if (RecordSize(old) > smallblocks::kMaxSize) {
		mRecord = static_cast<TRecord*>(CheckedAlloc(std::realloc(mRecord, RecordSize(capacity))));
	} else {
		auto* grown = static_cast<TRecord*>(AllocRecord(capacity));
		std::memcpy(static_cast<void*>(grown), mRecord, RecordSize(old));
		FreeRecord(mRecord, old);
		mRecord = grown;
	}
	std::memset(mRecord->Chars() + old, 0, capacity - old);
	mRecord->mCapacity = capacity;
}

void str::_reserve(uint32_t n)
{
	MakePrivate();
	Grow(AtLeast16(n));
}

uint32_t str::capacity() const
{
	return mRecord ? mRecord->mCapacity : 0;
}

void str::_addShares(int32_t n) const noexcept
{
	// The handle itself keeps one share, so giving back never frees the record.
	if (mRecord && n != 0)
		mRecord->mCount.fetch_add(n, std::memory_order_acq_rel);
}

str& str::operator+=(str const& other)
{
	// When other shares our record (or is this very string), keep its text alive: making
	// our record private or growing it must not change what is appended.
	str keep;
	if (other.mRecord && other.mRecord == mRecord)
		keep = other;
	str const& source = keep.mRecord ? keep : other;
	MakePrivate();
	uint32_t left = length();
	uint32_t right = source.length();
	if (uint64_t(left) + right > kMaxLength)
		right = kMaxLength - left;
	uint32_t needed = left + right + 1;
	if (mRecord->mCapacity < needed)
		Grow(AtLeast16(needed));
	std::memcpy(mRecord->Chars() + left, source.c_str(), right);
	mRecord->Chars()[left + right] = 0;
	return *this;
}

str& str::operator+=(char c)
{
	MakePrivate();
	if (c == 0)
		return *this;
	uint32_t len = length();
	if (len >= kMaxLength)
		return *this;
	if (mRecord->mCapacity < len + 2)
		Grow(AtLeast16(uint64_t(len) + 2));
	mRecord->Chars()[len] = c;
	mRecord->Chars()[len + 1] = 0;
	return *this;
}

str& str::replace(str from, str to, uint32_t flags, uint32_t start)
{
	if (!mRecord)
		return *this;
	// from and to are our own handles: if they share our record, making it private leaves
	// their text untouched.
	MakePrivate();
	uint32_t fromLen = from.length();
	uint32_t toLen = to.length();
	bool all = (flags & kReplaceAll) != 0;
	// An empty from matches everywhere; replacing it by nothing everywhere would never end
	// and changes nothing.
	if (all && fromLen == 0 && toLen == 0)
		return *this;
	// Each later match must lie wholly outside the text already handled; an empty from
	// steps over one byte so that every byte gets one insertion.
	uint32_t step = fromLen ? fromLen : 1;
	uint32_t pos = start;
	for (;;) {
		uint32_t found = find(from, flags, pos);
		if (found == kNotFound)
			break;
		uint32_t len = length();
		if (toLen > fromLen) {
			uint64_t needed = uint64_t(len) + 1 + (toLen - fromLen);
			if (needed > uint64_t(kMaxLength) + 1)
				break;
			if (mRecord->mCapacity < needed)
				Grow(AtLeast16(needed));
		}
		char* text = mRecord->Chars();
		if (toLen != fromLen)
			std::memmove(text + found + toLen, text + found + fromLen, len - found - fromLen + 1);
		std::memcpy(text + found, to.c_str(), toLen);
		if (!all)
			break;
		len = len + toLen - fromLen;
		if (flags & kReverse) {
			// Backwards the start counts from the end: continue with the matches that end
			// before this one began.
			if (found < step)
				break;
			pos = len - fromLen - (found - step);
		} else {
			// The inserted text is never searched again, so a to that contains from ends.
			pos = found + toLen + (fromLen ? 0 : 1);
		}
	}
	return *this;
}

str& str::erase(uint32_t pos, int32_t count)
{
	uint32_t len = length();
	if (!mRecord || pos >= len)
		return *this;
	MakePrivate();
	char* text = mRecord->Chars();
	if (count < 0 || uint32_t(count) >= len - pos)
		text[pos] = 0;
	else
		std::memmove(text + pos, text + pos + count, len - pos - uint32_t(count) + 1);
	return *this;
}

str& str::downcase()
{
	if (!mRecord)
		return *this;
	MakePrivate();
	for (char* p = mRecord->Chars(); *p; ++p)
		*p = char(Lower(static_cast<unsigned char>(*p)));
	return *this;
}

uint32_t str::overlay(int32_t pos, char const* data, uint32_t count, bool terminate)
{
	MakePrivate();
	uint32_t at = pos < 0 ? length() : uint32_t(pos);
	if (!data)
		count = 0;
	uint64_t end = uint64_t(at) + count;
	// The byte after the written ones must exist (for the terminator) and the buffer's last
	// byte stays zero, so the buffer must be longer than end.
	if (end > kMaxLength)
		return at;
	if (end + 1 > mRecord->mCapacity) {
		uint64_t capacity = mRecord->mCapacity < kMinCapacity ? kMinCapacity : mRecord->mCapacity;
		while (capacity < end + 1)
			capacity *= 2;
		if (capacity > uint64_t(kMaxLength) + 1)
			capacity = end + 1;
		Grow(uint32_t(capacity));
	}
	if (count)
		std::memcpy(mRecord->Chars() + at, data, count);
	if (terminate)
		mRecord->Chars()[end] = 0;
	return uint32_t(end);
}

str& str::format(char const* format, ...)
{
	va_list args;
	va_start(args, format);
	str result = getFormattedV(format, args);
	va_end(args);
	return *this = std::move(result);
}
