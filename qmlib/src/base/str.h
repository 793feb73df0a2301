#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

// The framework's one string type: a single handle to a shared, reference-counted,
// zero-terminated byte buffer. Copies share the buffer; the first write through a handle
// whose buffer is shared gives that handle a private copy (copy on write), so passing a
// `str` by value costs one count increment.
//
// A null handle (default construction) is the empty string; every operation accepts it.
// The text is treated as UTF-8 but stored as plain bytes; it cannot hold a zero byte.
// Lengths, positions and counts are 32-bit; searches report "none" as kNotFound (-1).
//
// The count is atomic, so copies of one text may live on different threads; one handle
// must still not be used on two threads at once.
class str {
public:
	// Flag bits of find and replace; they may be combined.
	static constexpr uint32_t kIgnoreCase = 1; // letters compare through toupper (ASCII)
	static constexpr uint32_t kReplaceAll = 2; // every occurrence, not only the first
	static constexpr uint32_t kReverse = 4;    // search backwards from the end
	// The result of a search that found nothing.
	static constexpr uint32_t kNotFound = 0xFFFFFFFFu;

	str() noexcept = default;
	// A null pointer gives an empty text.
	str(char const* text);
	// The first n bytes of text, copied as they are, followed by a zero byte; the length is
	// up to the first zero byte. A null pointer gives an empty text.
	str(char const* text, uint32_t n);
	str(str const& other) noexcept;
	str(str&& other) noexcept;
	~str();

	str& operator=(str const& other) noexcept;
	str& operator=(str&& other) noexcept;
	// May point into this string's own text.
	str& operator=(char const* text);

	// Never null: a null handle gives a shared empty text.
	char const* c_str() const;
	uint32_t length() const;
	// 0 when the index is not below the length.
	char operator[](uint32_t index) const;
	// The atoi value of the text, clamped to the 32-bit range.
	int32_t to_int() const;

	// strcmp order (bytes as unsigned values); a null handle counts as the empty text.
	int32_t compare(str const& other) const;
	bool operator<(str const& other) const { return compare(other) < 0; }
	bool operator==(str const& other) const { return compare(other) == 0; }

	// Index of the first byte of the match, or kNotFound. With kReverse the start counts
	// back from the end and the highest matching index is found.
	uint32_t find(char c, uint32_t flags = 0, uint32_t start = 0) const;
	uint32_t find(str const& what, uint32_t flags = 0, uint32_t start = 0) const;

	// At most len bytes from pos; len -1 takes the rest. Out-of-range gives an empty text.
	str substr(uint32_t pos, int32_t len = -1) const;
	// Character 0 appends nothing.
	str operator+(char c) const;
	str operator+(str const& other) const;

	// printf formatting, never cut short.
	static str getFormatted(char const* format, ...) __attribute__((format(printf, 1, 2)));
	static str getFormattedV(char const* format, va_list args) __attribute__((format(printf, 1, 0)));

	// The UTF-8 bytes of one code point; empty for 0xFFFE, 0xFEFF, 0xFFFF and anything above
	// 0x10FFFF.
	static str from_utf32(uint32_t codePoint);
	// The code point of the UTF-8 sequence at text; 0 for a bad sequence or a null pointer.
	// The sequence length is not reported: callers work it out from the lead byte.
	static uint32_t to_utf32(char const* text);

	str& operator+=(str const& other);
	// Character 0 appends nothing.
	str& operator+=(char c);
	// Replaces the first occurrence of from found with the flags and start; with
	// kReplaceAll every occurrence. Inserted text is never searched again. An empty from
	// inserts to before each byte from the start on (before the first one only, without
	// kReplaceAll).
	str& replace(str from, str to, uint32_t flags = 0, uint32_t start = 0);
	// Removes count bytes from pos; count -1 (or past the end) cuts the text at pos.
	str& erase(uint32_t pos, int32_t count = -1);
	// ASCII A-Z become a-z; a null handle stays null.
	str& downcase();
	// Copies count bytes of data over the text at pos (-1: at the current end), growing
	// the buffer by doubling; writes a zero after them when terminate is set. Returns
	// pos + count, the next write position. Callers that append byte runs keep that
	// position themselves instead of measuring the text.
	uint32_t overlay(int32_t pos, char const* data, uint32_t count, bool terminate);
	// Replaces the text with the formatted output.
	str& format(char const* format, ...) __attribute__((format(printf, 2, 3)));
	// Re-makes the buffer with capacity max(n, 16) holding the current text; does nothing
	// when the capacity is already n or more.
	void _reserve(uint32_t n);

	// Bytes allocated for the characters, terminator included; 0 for a null handle.
	uint32_t capacity() const;

	// Bulk sharing, for code that hands out many copies of one text in a row (a parser's
	// table of names): _addShares(n) raises the count by n in one step, each _sharedCopy
	// then gives a copy that uses up one of those shares without touching the count, and
	// _addShares(-left) gives back the shares not handed out. Until then the text counts
	// as shared, which only means that a write to one of its copies copies it first. A
	// null handle ignores both and gives null copies.
	void _addShares(int32_t n) const noexcept;
	str _sharedCopy() const noexcept { return Adopt(mRecord); }

private:
	// One allocation: this header, then mCapacity bytes of characters, always
	// zero-terminated.
	struct TRecord {
		std::atomic<int32_t> mCount; // handles sharing this record
		uint32_t mCapacity;          // bytes allocated for the characters

		char* Chars() { return reinterpret_cast<char*>(this + 1); }
	};

	// A handle owning a new record.
	static str Adopt(TRecord* record) noexcept
	{
		str s;
		s.mRecord = record;
		return s;
	}
	// A new record with count 1 holding the first length bytes of text (text may be null
	// when length is 0), zero-terminated, with the given capacity (at least length + 1).
	static TRecord* NewRecord(char const* text, uint32_t length, uint32_t capacity);
	static void Release(TRecord* record);
	// The bytes of a record with that capacity, and their allocation.
	static size_t RecordSize(uint32_t capacity);
	static void* AllocRecord(uint32_t capacity);
	static void FreeRecord(void* record, uint32_t capacity);
	// Gives this handle a record of its own (count 1); a null handle gets a 16-byte one.
	void MakePrivate();
	void Grow(uint32_t capacity);

	TRecord* mRecord = nullptr;
};

str operator+(char const* left, str const& right);

template <>
struct std::hash<str> {
	size_t operator()(str const& s) const noexcept
	{
		return std::hash<std::string_view>()(std::string_view(s.c_str(), s.length()));
	}
};
