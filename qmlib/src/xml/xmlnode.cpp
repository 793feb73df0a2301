#include "xml/xmlnode.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <typeinfo>

#include <zlib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/byteorder.h"
#include "base/smallblocks.h"
#include "files/file.h"
#include "files/getchar.h"
#include "base/debug.h"

namespace {

constexpr char kZxmlMagic[4] = {'Z', 'X', 'M', 'L'};
// A deflate stream is never much longer than its data; anything longer is not a stream
// of an acceptable document.
constexpr uint32_t kMaxCompressed = TXmlNode::kMaxInflated + (1u << 20);
// The first output buffer of an inflate; it doubles up to the stated length, so a header
// that claims far more than the stream holds costs no more than the stream gives.
constexpr uint32_t kFirstInflateChunk = 64u * 1024u;

// The "C" locale's isspace, whatever the process locale is.
constexpr bool IsSpace(int c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

bool HasZxmlMagic(char const* data, uint32_t length)
{
	return length >= 4 && std::memcmp(data, kZxmlMagic, 4) == 0;
}

// The value of a byte reference: the text as atoi reads it (blanks, a sign, decimal digits
// up to the first other byte), kept to its low 8 bits. Counting modulo 256 gives those
// bits for numbers of any length without overflowing.
unsigned char ReferenceByte(char const* p, char const* end)
{
	while (p < end && IsSpace(static_cast<unsigned char>(*p)))
		++p;
	bool negative = false;
	if (p < end && (*p == '+' || *p == '-'))
		negative = *p++ == '-';
	uint32_t value = 0;
	for (; p < end && *p >= '0' && *p <= '9'; ++p)
		value = (value * 10 + uint32_t(*p - '0')) & 0xFF;
	return static_cast<unsigned char>(negative ? (0u - value) & 0xFF : value);
}

// See TXmlNode::DecodeEntity; p is a '&' before end.
__attribute__((always_inline)) inline size_t EntityAt(char const* p, char const* end, char* byte)
{
	size_t const rest = size_t(end - p) - 1;
	auto is = [p, rest](char const* name, size_t n) {
		return rest >= n && std::memcmp(p + 1, name, n) == 0;
	};
	switch (rest ? p[1] : 0) {
	case 'a':
		if (is("amp;", 4)) {
			*byte = '&';
			return 5;
		}
		if (is("apos;", 5)) {
			*byte = '\'';
			return 6;
		}
		return 0;
	case 'l':
		if (is("lt;", 3)) {
			*byte = '<';
			return 4;
		}
		return 0;
	case 'g':
		if (is("gt;", 3)) {
			*byte = '>';
			return 4;
		}
		return 0;
	case 'q':
		if (is("quot;", 5)) {
			*byte = '"';
			return 6;
		}
		return 0;
	case '#': {
		// Mostly decimal digits and the semicolon, read in one pass; anything else
		// (blanks, a sign, other bytes before the semicolon) goes the general way.
		uint32_t value = 0;
		char const* q = p + 2;
		for (; q < end && unsigned(*q - '0') < 10; ++q)
			value = (value * 10 + uint32_t(*q - '0')) & 0xFF;
		if (q < end && *q == ';') {
			*byte = char(value);
			return size_t(q - p) + 1;
		}
		for (char const* semi = q; semi < end; ++semi) {
			if (*semi == ';') {
				*byte = char(ReferenceByte(p + 2, semi));
				return size_t(semi - p) + 1;
			}
		}
		return 0;
	}
	default:
		return 0;
	}
}

// Byte classes of the tokenizer.
enum : uint8_t {
	kPlain = 0,
	kBlank = 1,  // white space
	kMarkup = 2, // '<', '>' or '='
	kQuote = 3,  // '"'
	kAmp = 4,    // '&'
	kLead = 5,   // a UTF-8 lead byte, 0xC0 and up
};

struct TByteClasses {
	uint8_t mClass[256];
	constexpr TByteClasses() : mClass()
	{
		for (int c = 0; c < 256; ++c)
			mClass[c] = IsSpace(c) ? kBlank
				: (c == '<' || c == '>' || c == '=') ? kMarkup
				: c == '"' ? kQuote
				: c == '&' ? kAmp
				: c >= 0xC0 ? kLead
				: kPlain;
	}
};
constexpr TByteClasses kClasses;

inline uint8_t ClassOf(unsigned char c)
{
	return kClasses.mClass[c];
}

// The scans below look at 16 bytes at a time where the processor has SSE2 (every x86-64
// one), byte by byte elsewhere and within the last 16 bytes of the block. Each gives the
// first byte at or after p (before end) that is not of the classes it skips.
#ifdef __SSE2__
// The bytes of v whose class is kBlank.
inline __m128i BlankBytes(__m128i v)
{
	// '\t' to '\r' are 9 to 13: v - 9 is 4 or less, as an unsigned byte.
	__m128i const low = _mm_sub_epi8(v, _mm_set1_epi8(9));
	__m128i const control = _mm_cmpeq_epi8(_mm_min_epu8(low, _mm_set1_epi8(4)), low);
	return _mm_or_si128(control, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')));
}

// The bytes of v of the classes kQuote, kAmp and kLead.
inline __m128i QuoteAmpLeadBytes(__m128i v)
{
	__m128i const lead = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(char(0xC0))), v);
	__m128i const quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
	__m128i const amp = _mm_cmpeq_epi8(v, _mm_set1_epi8('&'));
	return _mm_or_si128(lead, _mm_or_si128(quote, amp));
}

// The bytes of v of any class but kPlain, and control bytes that are not white space
// (rare; the caller steps over them): every byte up to ' ', '<' to '>', '"', '&' and lead
// bytes. Fewer steps than the exact classes.
inline __m128i MaybeSpecialBytes(__m128i v)
{
	__m128i const low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(' ')), v);
	// '<', '=' and '>' are 0x3C to 0x3E.
	__m128i const off = _mm_sub_epi8(v, _mm_set1_epi8(0x3C));
	__m128i const markup = _mm_cmpeq_epi8(_mm_min_epu8(off, _mm_set1_epi8(2)), off);
	return _mm_or_si128(_mm_or_si128(low, markup), QuoteAmpLeadBytes(v));
}

template <typename Stops>
inline unsigned char const* ScanTo(unsigned char const* p, unsigned char const* end, Stops stops)
{
	while (end - p >= 16) {
		__m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(p));
		unsigned const mask = unsigned(_mm_movemask_epi8(stops(v)));
		if (mask)
			return p + __builtin_ctz(mask);
		p += 16;
	}
	return p;
}
#endif

inline unsigned char const* SkipBlanks(unsigned char const* p, unsigned char const* end)
{
	// Mostly a single blank, or none.
	if (p < end && ClassOf(*p) != kBlank)
		return p;
#ifdef __SSE2__
	p = ScanTo(p, end, [](__m128i v) { return _mm_xor_si128(BlankBytes(v), _mm_set1_epi8(-1)); });
#endif
	while (p < end && ClassOf(*p) == kBlank)
		++p;
	return p;
}

inline unsigned char const* SkipPlain(unsigned char const* p, unsigned char const* end)
{
#ifdef __SSE2__
	for (;;) {
		p = ScanTo(p, end, MaybeSpecialBytes);
		// Within the last 16 bytes the loop below goes on byte by byte.
		if (end - p < 16 || ClassOf(*p) != kPlain)
			break;
		++p;
	}
#endif
	while (p < end && ClassOf(*p) == kPlain)
		++p;
	return p;
}

// Within quotes only the closing quote, entities and UTF-8 sequences need a look.
inline unsigned char const* SkipQuoted(unsigned char const* p, unsigned char const* end)
{
#ifdef __SSE2__
	p = ScanTo(p, end, QuoteAmpLeadBytes);
#endif
	while (p < end && ClassOf(*p) < kQuote)
		++p;
	return p;
}

// The bytes a UTF-8 lead byte takes with it.
inline size_t FollowBytes(unsigned char lead)
{
	return lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
}

struct TDecoded {
	size_t mSize;
	bool mEntityStart; // the text starts with an entity
};

// Decodes the entities of a token into the buffer (grown as needed, never shrunk: the size
// says how much of it holds the text). Tokens are short: byte by byte, with the entity names
// compared inline.
__attribute__((noinline)) TDecoded DecodeInto(char const* text, size_t n, std::string& buffer)
{
	char const* const end = text + n;
	if (buffer.size() < n)
		buffer.resize(std::max<size_t>(n, 64));
	char* const out = buffer.data();
	char* w = out;
	bool entityStart = false;
	for (char const* r = text; r < end;) {
		char decoded = 0;
		size_t used;
		if (*r == '&' && (used = EntityAt(r, end, &decoded)) != 0) {
			if (r == text)
				entityStart = true;
			*w++ = decoded;
			r += used;
		} else {
			*w++ = *r++;
		}
	}
	return TDecoded{size_t(w - out), entityStart};
}

// Splits a block of bytes into tokens: "<", ">" and "=" alone, double-quoted runs, and runs
// up to white space or one of "<>=". Entities are decoded in each token. A token is a view
// of the block, or of the decoding buffer when entities were decoded. The tokenizer is a
// handful of pointers and flags that stay in registers; the buffer lives outside it.
class TXmlTokenizer {
public:
	TXmlTokenizer(char const* data, size_t length, std::string& buffer)
		: mBegin(reinterpret_cast<unsigned char const*>(data)), mPos(mBegin), mEnd(mBegin + length),
		  mBuffer(&buffer)
	{
	}

	__attribute__((always_inline)) void Next()
	{
		mQuoted = false;
		mEntityStart = false;
		mSize = 0;
		unsigned char const* p = mPos;
		unsigned char const* const end = mEnd;
		p = SkipBlanks(p, end);
		if (p == end) {
			mPos = p;
			return;
		}
		unsigned char const* start = p;
		unsigned char const* stop;
		bool ampersand = false;
		uint8_t cls = ClassOf(*p);
		if (cls == kMarkup) {
			mData = reinterpret_cast<char const*>(p);
			mSize = 1;
			mPos = p + 1;
			return;
		}
		if (cls == kQuote) {
			// Up to the closing quote, which is dropped; a UTF-8 lead byte takes its
			// continuation bytes with it, whatever they are.
			mQuoted = true;
			start = ++p;
			for (;;) {
				p = SkipQuoted(p, end);
				if (p == end || (cls = ClassOf(*p)) == kQuote)
					break;
				if (cls == kAmp) {
					ampersand = true;
					++p;
				} else {
					p = Skip(p);
				}
			}
			stop = p;
			if (p < end)
				++p;
		} else {
			// The first byte is taken whatever it is; the run ends at the end, at a blank
			// (taken with it) or before one of "<>=".
			for (;;) {
				if (cls == kLead) {
					p = Skip(p);
				} else {
					ampersand |= cls == kAmp;
					++p;
				}
				p = SkipPlain(p, end);
				if (p == end) {
					stop = p;
					break;
				}
				cls = ClassOf(*p);
				if (cls == kBlank) {
					stop = p++;
					break;
				}
				if (cls == kMarkup) {
					stop = p;
					// "name/>" gives "name", "/" and ">", so a self-closing tag reads the
					// same with or without a blank before the slash.
					if (*p == '>' && stop - start > 1 && stop[-1] == '/')
						p = --stop;
					break;
				}
			}
		}
		mPos = p;
		mData = reinterpret_cast<char const*>(start);
		mSize = size_t(stop - start);
		if (ampersand)
			Decode();
	}

	// At the end of the block (or an empty quoted token).
	bool Empty() const { return mSize == 0; }
	// Past the last byte of the block.
	bool AtEnd() const { return mPos == mEnd; }
	// One of the markup characters written as itself (not quoted, not from an entity).
	bool Is(char c) const { return mSize == 1 && mData[0] == c && !mQuoted && !mEntityStart; }
	bool StartsWithMarkup(char c) const { return mSize != 0 && mData[0] == c && !mQuoted && !mEntityStart; }
	std::string_view Text() const { return std::string_view(mData, mSize); }
	// The line read up to, counted from 1, for error lines.
	uint32_t Line() const
	{
		return 1 + uint32_t(std::count(mBegin, mPos, static_cast<unsigned char>('\n')));
	}
	// Hands the token's decoded text over (see TPending).
	std::string& DecodedBuffer() { return *mBuffer; }
	bool IsDecoded() const { return mSize != 0 && mData == mBuffer->data(); }

	char const* mData = nullptr;
	size_t mSize = 0;
	bool mQuoted = false;
	bool mEntityStart = false;

private:
	// Past a UTF-8 lead byte and the bytes it takes with it, within the block.
	unsigned char const* Skip(unsigned char const* p) const
	{
		size_t follow = FollowBytes(*p++);
		return p + std::min(follow, size_t(mEnd - p));
	}

	void Decode()
	{
		TDecoded const d = DecodeInto(mData, mSize, *mBuffer);
		mData = mBuffer->data();
		mSize = d.mSize;
		mEntityStart = d.mEntityStart;
	}

	unsigned char const* mBegin;
	unsigned char const* mPos;
	unsigned char const* mEnd;
	std::string* mBuffer;
};

bool IsSpecialTag(std::string_view name)
{
	if (name.empty() || (name[0] != '?' && name[0] != '!'))
		return false;
	return name == "?xml" || name == "!DOCTYPE" || name.substr(0, 3) == "!--";
}

// Whether a tag or attribute name is one an XML document can hold: a letter, "_" or ":"
// first, then letters, digits and ".-_:", with any other character as whole UTF-8 (a byte
// inverted by damage is a stray byte of no character). Declarations and comments ("?" and
// "!" first) are judged by their shape elsewhere.
bool IsXmlName(std::string_view name)
{
	if (name.empty())
		return false;
	if (name[0] == '?' || name[0] == '!')
		return true;
	auto const* p = reinterpret_cast<unsigned char const*>(name.data());
	auto const* const end = p + name.size();
	auto letter = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
	if (!letter(*p) && *p != '_' && *p != ':' && *p < 0xC0)
		return false;
	while (p < end) {
		unsigned char const c = *p;
		if (c < 0x80) {
			if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != ':' && c != '.' && c != '-')
				return false;
			++p;
			continue;
		}
		size_t const follow = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : 0;
		if (follow == 0 || c >= 0xF8 || size_t(end - p) <= follow)
			return false;
		for (size_t i = 1; i <= follow; ++i)
			if ((p[i] & 0xC0) != 0x80)
				return false;
		p += follow + 1;
	}
	return true;
}

str ToStr(std::string_view s)
{
	return str(s.data(), uint32_t(s.size()));
}

// Names and short values repeat throughout a document; during one parse each distinct text
// is made once and shared by every node that carries it (a str is copied by sharing, and
// written copies part on the first write). An open-addressed table that grows up to a
// fixed number of texts: a document of endless distinct texts is not worth remembering.
// Copies are handed out from shares taken a batch at a time (str::_addShares), so a copy
// costs no atomic count change; the shares left over go back when the table goes.
class TTextTable {
public:
	// Texts longer than maxLength are made each time; at most maxTexts are remembered.
	TTextTable(size_t maxLength, size_t maxTexts) : mMaxLength(maxLength), mMaxTexts(maxTexts) {}
	~TTextTable()
	{
		for (TSlot& slot : mSlots)
			slot.mText._addShares(-slot.mSpare);
	}
	TTextTable(TTextTable const&) = delete;
	TTextTable& operator=(TTextTable const&) = delete;

	__attribute__((always_inline)) str Get(std::string_view text)
	{
		if (text.size() > mMaxLength)
			return ToStr(text);
		uint64_t const hash = Hash(text.data(), text.size());
		uint16_t const tag = TagOf(hash);
		size_t const mask = mSlots.size() - 1;
		if (!mSlots.empty()) {
			for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
				uint16_t const t = mTags[i];
				if (t == 0)
					break;
				if (t != tag)
					continue;
				TSlot& slot = mSlots[i];
				if (slot.mLength == text.size() && SameBytes(slot.Chars(), text.data(), text.size())) {
					if (slot.mSpare == 0) {
						slot.mText._addShares(kShareBatch);
						slot.mSpare = kShareBatch;
					}
					--slot.mSpare;
					return slot.mText._sharedCopy();
				}
			}
		}
		return Add(text, hash);
	}

private:
	// A text not in the table: made, and remembered while there is room.
	__attribute__((noinline)) str Add(std::string_view text, uint64_t hash)
	{
		str made = ToStr(text);
		// A text cut short by a zero byte cannot be the key of its own bytes.
		if (mCount < mMaxTexts && (text.empty() || std::memchr(text.data(), 0, text.size()) == nullptr)) {
			if ((mCount + 1) * 2 > mSlots.size())
				Grow();
			TSlot slot;
			slot.mLength = uint32_t(text.size());
			// An empty text may come with a null pointer, which memcpy must not get.
			if (text.size() <= kKeySize && !text.empty())
				std::memcpy(slot.mKey, text.data(), text.size());
			else
				slot.mChars = made.c_str();
			slot.mText = made;
			Insert(std::move(slot), hash);
		}
		return made;
	}

	static constexpr int32_t kShareBatch = 1024;

	static constexpr size_t kKeySize = 16;

	// One cache line. A short text is compared with the copy of its bytes kept in the
	// slot; a longer one with the text's own bytes, which stay where they are while the
	// table holds the text (a copy that is written to gets a buffer of its own first).
	struct TSlot {
		str mText;
		uint32_t mLength = 0;
		int32_t mSpare = 0; // shares taken and not yet handed out
		union {
			char mKey[kKeySize];
			char const* mChars;
		};

		TSlot() : mKey() {}
		char const* Chars() const { return mLength <= kKeySize ? mKey : mChars; }
	};

	static uint64_t Load64(char const* p)
	{
		uint64_t v;
		std::memcpy(&v, p, 8);
		return v;
	}
	static uint32_t Load32(char const* p)
	{
		uint32_t v;
		std::memcpy(&v, p, 4);
		return v;
	}

	// A slot's tag: part of its text's hash, never 0 (which marks an empty slot). The tags
	// sit in an array of their own, small enough to stay in the cache, so a text that is
	// not in the table is found missing without reading any slot.
	static uint16_t TagOf(uint64_t hash) { return uint16_t(hash >> 48) | 1; }

	// Eight bytes at a time; the last piece is read as two overlapping loads.
	static uint64_t Hash(char const* p, size_t n)
	{
		constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
		uint64_t h = uint64_t(n) * kMul;
		auto mix = [&h](uint64_t v) {
			h = (h ^ v) * kMul;
			h ^= h >> 29;
		};
		for (; n > 16; p += 8, n -= 8)
			mix(Load64(p));
		if (n >= 8) {
			mix(Load64(p));
			mix(Load64(p + n - 8));
		} else if (n >= 4) {
			mix(uint64_t(Load32(p)) << 32 | Load32(p + n - 4));
		} else if (n > 0) {
			mix(uint64_t(static_cast<unsigned char>(p[0])) << 16 |
				uint64_t(static_cast<unsigned char>(p[n / 2])) << 8 | static_cast<unsigned char>(p[n - 1]));
		}
		return h;
	}

	static bool SameBytes(char const* a, char const* b, size_t n)
	{
		if (n > 16)
			return std::memcmp(a, b, n) == 0;
		if (n >= 8)
			return Load64(a) == Load64(b) && Load64(a + n - 8) == Load64(b + n - 8);
		if (n >= 4)
			return Load32(a) == Load32(b) && Load32(a + n - 4) == Load32(b + n - 4);
		for (size_t i = 0; i < n; ++i)
			if (a[i] != b[i])
				return false;
		return true;
	}

	void Insert(TSlot&& slot, uint64_t hash)
	{
		size_t const mask = mSlots.size() - 1;
		size_t i = size_t(hash) & mask;
		while (mTags[i])
			i = (i + 1) & mask;
		mTags[i] = TagOf(hash);
		mSlots[i] = std::move(slot);
		++mCount;
	}

	void Grow()
	{
		std::vector<TSlot> old(std::max<size_t>(64, mSlots.size() * 2));
		old.swap(mSlots);
		mTags.assign(mSlots.size(), 0);
		mCount = 0;
		for (TSlot& slot : old)
			if (slot.mText.capacity() != 0)
				Insert(std::move(slot), Hash(slot.Chars(), slot.mLength));
	}

	size_t mMaxLength;
	size_t mMaxTexts;
	size_t mCount = 0;
	std::vector<TSlot> mSlots;
	std::vector<uint16_t> mTags;
};

// Which bytes the writer escapes: the five markup characters, bytes below 0x20 and bytes
// from 0x80 up.
struct TEscapeTable {
	bool mEscape[256];
	constexpr TEscapeTable() : mEscape()
	{
		for (int c = 0; c < 256; ++c)
			mEscape[c] = c < 0x20 || c >= 0x80 || c == '&' || c == '<' || c == '>' || c == '"' ||
				c == '\'';
	}
};
constexpr TEscapeTable kEscape;

} // namespace

// The writer's output: one growing byte buffer, turned into a str at the end. Every write
// makes room for itself first and then stores bytes without further checks.
//
// Past its limit the writer keeps no more text: it is Over() and writes over the start of its
// buffer from then on, so that a tree far too large to be a file costs no more memory than
// the limit and one piece of room.
class TXmlWriter {
public:
	TXmlWriter(size_t sizeHint, size_t limit) : mLimit(limit)
	{
		Grow(std::min(std::max<size_t>(sizeHint, 256), limit));
	}
	~TXmlWriter() { std::free(mBegin); }
	TXmlWriter(TXmlWriter const&) = delete;
	TXmlWriter& operator=(TXmlWriter const&) = delete;

	size_t Size() const { return size_t(mCur - mBegin); }
	bool Over() const { return mOver || Size() > mLimit; }
	char const* Data() const { return mBegin; }

	void Raw(char const* data, size_t count)
	{
		Room(count);
		std::memcpy(mCur, data, count);
		mCur += count;
	}
	void Raw(char c)
	{
		Room(1);
		*mCur++ = c;
	}
	void Raw(str const& s) { Raw(s.c_str(), s.length()); }
	void Blanks(size_t n)
	{
		Room(n);
		std::memset(mCur, ' ', n);
		mCur += n;
	}

	// The five markup characters become entities; bytes below 0x20 or from 0x80 up become
	// byte references (at most six bytes each); other bytes are copied as they are.
	void Escaped(str const& s)
	{
		auto const* p = reinterpret_cast<unsigned char const*>(s.c_str());
		size_t left = std::strlen(reinterpret_cast<char const*>(p));
		// In pieces, so a long text never asks for six times its size at once.
		while (left > 0) {
			size_t const n = std::min<size_t>(left, 4096);
			left -= n;
			Room(n * 6);
			char* out = mCur;
			for (auto const* const end = p + n; p < end; ++p) {
				unsigned char const c = *p;
				if (!kEscape.mEscape[c]) {
					*out++ = char(c);
					continue;
				}
				switch (c) {
				case '&': std::memcpy(out, "&amp;", 5); out += 5; break;
				case '<': std::memcpy(out, "&lt;", 4); out += 4; break;
				case '>': std::memcpy(out, "&gt;", 4); out += 4; break;
				case '"': std::memcpy(out, "&quot;", 6); out += 6; break;
				case '\'': std::memcpy(out, "&apos;", 6); out += 6; break;
				default:
					*out++ = '&';
					*out++ = '#';
					if (c >= 100)
						*out++ = char('0' + c / 100);
					if (c >= 10)
						*out++ = char('0' + c / 10 % 10);
					*out++ = char('0' + c % 10);
					*out++ = ';';
					break;
				}
			}
			mCur = out;
		}
	}

private:
	void Room(size_t n)
	{
		if (size_t(mEnd - mCur) < n)
			Grow(n);
	}

	// Room for n more bytes after the text (a writer asks for more than it may use: past
	// the limit is only what was written).
	void Grow(size_t n)
	{
		if (Size() > mLimit) {
			mOver = true;
			mCur = mBegin;
			if (size_t(mEnd - mBegin) >= n)
				return;
		}
		size_t const used = Size();
		size_t const need = used + n;
		size_t capacity = std::max({std::min(size_t(mEnd - mBegin) * 2, mLimit), need, size_t(16)});
		auto* bytes = static_cast<char*>(std::realloc(mBegin, capacity));
		// Out of memory cannot be reported through the writer's result.
		if (!bytes)
			std::abort();
		mBegin = bytes;
		mCur = bytes + used;
		mEnd = bytes + capacity;
	}

	char* mBegin = nullptr;
	char* mCur = nullptr;
	char* mEnd = nullptr;
	size_t mLimit;
	bool mOver = false;
};

// Copies n bytes; the words of a text are mostly short, and a call to memcpy would cost
// more than copying them in two overlapping loads.
__attribute__((always_inline)) inline void CopyBytes(char* to, char const* from, size_t n)
{
	auto copy = [to, from, n](auto word) {
		decltype(word) head, tail;
		std::memcpy(&head, from, sizeof word);
		std::memcpy(&tail, from + n - sizeof word, sizeof word);
		std::memcpy(to, &head, sizeof word);
		std::memcpy(to + n - sizeof word, &tail, sizeof word);
	};
	if (n > 16)
		std::memcpy(to, from, n);
	else if (n >= 8)
		copy(uint64_t());
	else if (n >= 4)
		copy(uint32_t());
	else if (n > 0) {
		to[0] = from[0];
		to[n / 2] = from[n / 2];
		to[n - 1] = from[n - 1];
	}
}

// The text of the open elements, innermost last: pieces joined by blanks.
class TTextStack {
public:
	TTextStack() = default;
	~TTextStack() { std::free(mData); }
	TTextStack(TTextStack const&) = delete;
	TTextStack& operator=(TTextStack const&) = delete;

	size_t Size() const { return mSize; }
	char const* Data() const { return mData; }
	void Cut(size_t size) { mSize = size; }

	// The piece, after a blank when blank is set.
	__attribute__((always_inline)) void AppendPiece(std::string_view piece, bool blank)
	{
		size_t const need = mSize + piece.size() + 1;
		if (need > mCapacity)
			Grow(need);
		mData[mSize] = ' ';
		mSize += blank;
		CopyBytes(mData + mSize, piece.data(), piece.size());
		mSize += piece.size();
	}

private:
	__attribute__((noinline)) void Grow(size_t need)
	{
		size_t const capacity = std::max<size_t>({need, mCapacity * 2, 256});
		auto* data = static_cast<char*>(std::realloc(mData, capacity));
		// Out of memory cannot be reported through the parse.
		if (!data)
			std::abort();
		mData = data;
		mCapacity = capacity;
	}

	char* mData = nullptr;
	size_t mSize = 0;
	size_t mCapacity = 0;
};

// Builds the tree of one parse. Nodes of the plain TXmlNode type are filled directly, as
// their callbacks would do it: the content, children and attributes of every open element
// gather in shared stacks and go into the node once, when the element ends. Nodes of
// other types get their callbacks.
class TXmlTreeBuilder {
public:
	explicit TXmlTreeBuilder(TXmlNode* root) { Push(root); }
	~TXmlTreeBuilder()
	{
		while (!mOpen.empty())
			Pop();
	}

	bool Empty() const { return mOpen.empty(); }
	size_t Depth() const { return mOpen.size(); }
	// The name of the innermost open element.
	str const& OpenName() const { return mOpen.back().mNode->mName; }

	__attribute__((always_inline)) void Content(std::string_view text)
	{
		TLevel& level = mOpen.back();
		if (!level.mPlain) {
			mPiece.overlay(0, text.data(), uint32_t(text.size()), true);
			level.mNode->OnContent(mPiece, int(text.size()));
			return;
		}
		mContent.AppendPiece(text, mContent.Size() != level.mContentStart);
	}

	void EndTag(std::string_view text)
	{
		TLevel& level = mOpen.back();
		if (!level.mPlain)
			level.mNode->OnEndTag(ToStr(text));
	}

	// The element the tag opens (null when the callback gave none); its attributes follow
	// through Attribute and TagDone.
	TXmlNode* OpenTag(str name)
	{
		TLevel& level = mOpen.back();
		TXmlNode* element;
		if (level.mPlain) {
			element = new TXmlNode(std::move(name));
			mChildren.push_back(element);
		} else {
			element = level.mNode->OnOpenTag(name);
		}
		mElement = element;
		mElementPlain = element && IsPlain(element);
		mAttributes.clear();
		return element;
	}

	void Attribute(str&& name, str&& value, bool quoted)
	{
		if (!mElement)
			return;
		if (mElementPlain) {
			// The list goes to the element whole (see TagDone); room for a usual tag's
			// attributes is made once, so it never grows on the way.
			if (mAttributes.capacity() == 0)
				mAttributes.reserve(kAttributeRoom);
#if defined(__cpp_aggregate_paren_init)
			mAttributes.emplace_back(std::move(name), std::move(value), quoted);
#else
			mAttributes.push_back(TXmlNode::TAttribute{std::move(name), std::move(value), quoted});
#endif
		} else {
			mElement->OnAttribute(name, value, quoted);
		}
	}

	// The tag is read; an element left open takes the content and children that follow.
	void TagDone(bool open)
	{
		TXmlNode* element = mElement;
		if (element && mElementPlain && !mAttributes.empty()) {
			auto& into = element->mAttributes;
			if (into.empty()) {
				// Handed over without moving a single name or value.
				into.swap(mAttributes);
			} else {
				into.reserve(into.size() + mAttributes.size());
				into.insert(into.end(), std::make_move_iterator(mAttributes.begin()),
					std::make_move_iterator(mAttributes.end()));
			}
			mAttributes.clear();
		}
		mElement = nullptr;
		if (open && element)
			Push(element);
	}

	void Pop()
	{
		TLevel& level = mOpen.back();
		TXmlNode* node = level.mNode;
		if (level.mPlain) {
			size_t const length = mContent.Size() - level.mContentStart;
			if (length && node->mContentLength == 0) {
				// The text may hold zero bytes (a "&#0;" reference): the length counts them.
				node->mContent = str(mContent.Data() + level.mContentStart, uint32_t(length));
				node->mContentLength = int32_t(length);
				mContent.Cut(level.mContentStart);
			} else if (length) {
				if (node->mContentLength != 0)
					node->mContentLength = int32_t(node->mContent.overlay(node->mContentLength, " ", 1, true));
				node->mContentLength = int32_t(node->mContent.overlay(node->mContentLength,
					mContent.Data() + level.mContentStart, uint32_t(length), true));
				mContent.Cut(level.mContentStart);
			}
			size_t const children = mChildren.size() - level.mChildrenStart;
			if (children) {
				auto& into = node->mChildren;
				into.insert(into.end(), mChildren.begin() + std::ptrdiff_t(level.mChildrenStart), mChildren.end());
				mChildren.resize(level.mChildrenStart);
			}
		}
		mOpen.pop_back();
	}

private:
	struct TLevel {
		TXmlNode* mNode;
		bool mPlain;
		size_t mContentStart;
		size_t mChildrenStart;
	};

	// Eight attributes fill a 192-byte small block.
	static constexpr size_t kAttributeRoom = 8;

	static bool IsPlain(TXmlNode const* node) { return typeid(*node) == typeid(TXmlNode); }

	void Push(TXmlNode* node)
	{
		mOpen.push_back(TLevel{node, IsPlain(node), mContent.Size(), mChildren.size()});
	}

	std::vector<TLevel> mOpen;
	TTextStack mContent;
	std::vector<TXmlNode*> mChildren;
	TXmlNode::TAttributeList mAttributes;
	TXmlNode* mElement = nullptr;
	bool mElementPlain = false;
	str mPiece;
};

void* TXmlNode::operator new(size_t size)
{
	if (size <= smallblocks::kMaxSize)
		return smallblocks::Alloc(size);
	return ::operator new(size);
}

void TXmlNode::operator delete(void* node, size_t size)
{
	if (size <= smallblocks::kMaxSize)
		smallblocks::Free(node, size);
	else
		::operator delete(node);
}

TXmlNode::TXmlNode() = default;

TXmlNode::TXmlNode(char const* name) : mName(name) {}

TXmlNode::TXmlNode(str&& name) : mName(std::move(name)) {}

TXmlNode::~TXmlNode()
{
	// The members go by themselves.
	DeleteChildren();
}

TXmlNode* TXmlNode::OnOpenTag(str const& name)
{
	auto* child = new TXmlNode();
	child->mName = name;
	mChildren.push_back(child);
	return child;
}

void TXmlNode::OnEndTag(str const&) {}

void TXmlNode::OnContent(str const& text, int length)
{
	if (length <= 0)
		return;
	// The text may hold zero bytes (a "&#0;" reference), so the length says how much of
	// its buffer to copy; it can never say more than the buffer holds.
	uint32_t count = std::min(uint32_t(length), text.capacity() ? text.capacity() - 1 : 0);
	if (count == 0)
		return;
	if (mContentLength != 0)
		mContentLength = int32_t(mContent.overlay(mContentLength, " ", 1, true));
	mContentLength = int32_t(mContent.overlay(mContentLength, text.c_str(), count, true));
}

void TXmlNode::OnAttribute(str const& name, str const& value, bool quoted)
{
	if (mAttributes.empty())
		mAttributes.reserve(4);
	mAttributes.push_back(TAttribute{name, value, quoted});
}

void TXmlNode::Parse(TGetChar* source, char const* what)
{
	if (!source)
		return;
	// The whole source is read first and parsed as one block.
	std::vector<char> bytes;
	bytes.reserve(4096);
	for (int c; (c = source->DoGetChar()) >= 0;)
		bytes.push_back(char(c));
	ParseBlock(bytes.data(), bytes.size(), what);
}

void TXmlNode::ParseBlock(char const* data, size_t length, char const* what, TXmlDamage* damage)
{
	std::string decoded;
	TXmlTokenizer token(data, length, decoded);
	// The open elements, innermost last; this node is the bottom one. An explicit stack
	// rather than recursion, so the nesting cap is the only limit on depth.
	TXmlTreeBuilder tree(this);
	// The last word of a tag before "=" or its end: an attribute's name, or "/" or "?".
	std::string pendingText;
	std::string_view pending;
	TTextTable names(SIZE_MAX, 4096);
	TTextTable values(16, 8192);
	// The first fault only: what follows a fault is mostly its consequence.
	auto fault = [&damage, &token](str what) {
		if (damage && !damage->Found()) {
			damage->mLine = token.Line();
			damage->mWhat = std::move(what);
		}
	};
	while (!tree.Empty()) {
		token.Next();
		if (token.Empty()) {
			// Elements still open when the text has ended: it was cut short. The node parsed
			// into (the bottom level) has no tag to close.
			if (damage && token.AtEnd() && tree.Depth() > 1 && !damage->Found()) {
				fault(str("it ends before <") + tree.OpenName() + "> is closed (cut short)");
				damage->mCutShort = true;
			}
			tree.Pop();
			continue;
		}
		if (!token.Is('<')) {
			tree.Content(token.Text());
			continue;
		}

		token.Next();
		if (token.Empty())
			continue;
		if (token.StartsWithMarkup('/')) {
			tree.EndTag(token.Text());
			// Any closing tag closes the current element; a name that differs from the
			// element's is still noted as damage when the caller asks.
			if (damage && !damage->Found()) {
				std::string_view const closing = token.Text().substr(1);
				if (tree.Depth() <= 1) {
					fault(str("</") + ToStr(closing) + "> closes no element");
				} else {
					str const& open = tree.OpenName();
					if (!closing.empty() && open.length() > 0 &&
					    closing != std::string_view(open.c_str(), open.length()))
						fault(str("</") + ToStr(closing) + "> closes <" + open + ">");
				}
			}
			do
				token.Next();
			while (!token.Empty() && !token.Is('>'));
			tree.Pop();
			continue;
		}
		if (tree.Depth() > kMaxDepth) {
			if (damage) {
				fault(str("elements are nested deeper than ") +
				      str(std::to_string(kMaxDepth).c_str()) + " levels");
				return;
			}
			WriteDbgError("XML: elements nested deeper than %u levels; the document is damaged and "
				"is read only up to there (%s, line %u)", unsigned(kMaxDepth),
				what ? what : "document in memory", unsigned(token.Line()));
			return;
		}
		if (damage && !IsXmlName(token.Text()))
			fault(str("<") + ToStr(token.Text()) + "> has no valid tag name");
		tree.OpenTag(names.Get(token.Text()));
		bool special = IsSpecialTag(token.Text());
		// A document type may declare entities and elements between "[" and "]": each
		// declaration ends with a ">" of its own, which does not end the document type. The
		// declarations are passed over, not read: a reference to an entity declared there
		// stays as it is written.
		bool const doctype = token.Text() == "!DOCTYPE";
		bool declarations = false;
		pending = std::string_view();
		bool isOpen = true;
		for (;;) {
			token.Next();
			if (token.Empty())
				break;
			if (doctype && !token.mQuoted) {
				std::string_view const text = token.Text();
				size_t const open = text.rfind('[');
				size_t const close = text.rfind(']');
				if (open != std::string_view::npos && (close == std::string_view::npos || close < open)) {
					declarations = true;
					fault(str("<!DOCTYPE> holds declarations, which are not read"));
				} else if (close != std::string_view::npos) {
					declarations = false;
				}
			}
			if (token.Is('>') && !declarations) {
				isOpen = !(special || (!pending.empty() && (pending[0] == '/' || pending[0] == '?')));
				break;
			}
			if (token.Is('=')) {
				token.Next();
				if (token.Empty() && !token.mQuoted)
					break;
				if (damage && !special && !IsXmlName(pending))
					fault(str("the attribute name \"") + ToStr(pending) + "\" is no valid name");
				tree.Attribute(names.Get(pending), values.Get(token.Text()), token.mQuoted);
				pending = std::string_view();
				continue;
			}
			if (token.IsDecoded()) {
				// The next decoded token reuses the buffer: keep this one's text.
				std::swap(pendingText, token.DecodedBuffer());
				pending = std::string_view(pendingText.data(), token.mSize);
			} else {
				pending = token.Text();
			}
		}
		tree.TagDone(isOpen);
	}
}

void TXmlNode::ParseString(char const* text)
{
	if (!text)
		return;
	if (std::strncmp(text, kZxmlMagic, 4) == 0) {
		DecompressAndParse(text);
		return;
	}
	ParseBlock(text, std::strlen(text), nullptr);
}

void TXmlNode::ParseString(char const* data, uint32_t length, TXmlDamage* damage)
{
	if (!data)
		return;
	if (HasZxmlMagic(data, length)) {
		std::vector<char> text;
		if (InflateZxml(data, length, text, "block in memory"))
			ParseBlock(text.data(), text.size(), nullptr, damage);
		return;
	}
	ParseBlock(data, length, nullptr, damage);
}

void TXmlNode::DecompressAndParse(char const* block)
{
	if (!block || std::strncmp(block, kZxmlMagic, 4) != 0) {
		DecompressAndParse(block, 0);
		return;
	}
	// Without a size the block is taken to be as long as its header says.
	uint64_t size = uint64_t(kZxmlHeaderSize) + LoadLE32(block + 4);
	DecompressAndParse(block, uint32_t(std::min<uint64_t>(size, 0xFFFFFFFFu)));
}

void TXmlNode::DecompressAndParse(char const* block, uint32_t size)
{
	std::vector<char> text;
	if (!InflateZxml(block, size, text, "block in memory"))
		return;
	ParseBlock(text.data(), text.size(), nullptr);
}

size_t TXmlNode::DecodeEntity(char const* p, char const* end, char* byte)
{
	if (p >= end || *p != '&')
		return 0;
	return EntityAt(p, end, byte);
}

bool TXmlNode::InflateZxml(char const* block, uint32_t size, std::vector<char>& out, char const* what)
{
	out.clear();
	if (!what)
		what = "";
	if (!block || size < kZxmlHeaderSize || !HasZxmlMagic(block, size)) {
		WriteDbgError("ZXML %s: no complete header: damaged", what);
		return false;
	}
	uint32_t compressed = LoadLE32(block + 4);
	uint32_t inflated = LoadLE32(block + 8);
	if (compressed > size - kZxmlHeaderSize || compressed > kMaxCompressed) {
		WriteDbgError("ZXML %s: compressed length %u but %u bytes follow the header: damaged", what,
			unsigned(compressed), unsigned(size - kZxmlHeaderSize));
		return false;
	}
	if (inflated > kMaxInflated) {
		WriteDbgError("ZXML %s: uncompressed length %u is above the limit of %u: damaged", what,
			unsigned(inflated), unsigned(kMaxInflated));
		return false;
	}

	z_stream zs{};
	if (inflateInit(&zs) != Z_OK) {
		WriteDbgError("ZXML %s: zlib could not start", what);
		return false;
	}
	zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block + kZxmlHeaderSize));
	zs.avail_in = compressed;
	out.resize(std::min(inflated, kFirstInflateChunk));
	size_t produced = 0;
	char const* failure = nullptr;
	for (;;) {
		zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
		zs.avail_out = uInt(out.size() - produced);
		int result = inflate(&zs, Z_NO_FLUSH);
		produced = out.size() - zs.avail_out;
		if (result == Z_STREAM_END)
			break;
		if (result != Z_OK && result != Z_BUF_ERROR) {
			failure = "the compressed data is corrupt";
			break;
		}
		if (zs.avail_out == 0) {
			if (out.size() >= inflated) {
				failure = "the data inflates to more than the stated length";
				break;
			}
			out.resize(std::min<size_t>(inflated, out.size() * 2));
			continue;
		}
		// Output space is left, so inflate stopped for want of input.
		failure = "the compressed data ends early";
		break;
	}
	inflateEnd(&zs);
	if (failure) {
		WriteDbgError("ZXML %s: %s: damaged", what, failure);
		out.clear();
		return false;
	}
	out.resize(produced);
	return true;
}

void TXmlNode::ParseFile(char const* name, TXmlDamage* damage, uint32_t maxBytes, char const* what)
{
	if (!name)
		return;
	if (!what)
		what = "XML document";
	auto file = std::make_unique<TFile>();
	if (!file->OpenToRead(name, kFileReadBinary, maxBytes, what)) {
		if (damage && file->RefusedAsTooLarge())
			damage->mTooLarge = true;
		return;
	}
	char header[kZxmlHeaderSize];
	uint32_t got = uint32_t(qm_read(file.get(), header, 4));
	if (got == 4 && HasZxmlMagic(header, 4)) {
		// Only the bytes the header accounts for are read, after checking them against the
		// file's real size, so a lying header cannot make us allocate what is not there.
		int64_t fileSize = file->Size();
		got += uint32_t(qm_read(file.get(), header + 4, kZxmlHeaderSize - 4));
		uint32_t compressed = got == kZxmlHeaderSize ? LoadLE32(header + 4) : 0;
		if (got < kZxmlHeaderSize || fileSize < int64_t(kZxmlHeaderSize) ||
			uint64_t(compressed) > uint64_t(fileSize) - kZxmlHeaderSize || compressed > kMaxCompressed) {
			WriteDbgError("ZXML %s: compressed length reaches past the end of the file: damaged", name);
			return;
		}
		if (uint32_t const inflated = LoadLE32(header + 8); inflated > maxBytes) {
			TFile::ReportTooLarge(what, name, inflated, maxBytes);
			if (damage)
				damage->mTooLarge = true;
			return;
		}
		std::vector<char> block(kZxmlHeaderSize + size_t(compressed));
		std::memcpy(block.data(), header, kZxmlHeaderSize);
		size_t read = kZxmlHeaderSize + qm_read(file.get(), block.data() + kZxmlHeaderSize, compressed);
		std::vector<char> text;
		if (InflateZxml(block.data(), uint32_t(read), text, name))
			ParseBlock(text.data(), text.size(), name, damage);
		return;
	}
	qm_seek(file.get(), 0, kSeekStart);
	std::vector<char> text;
	constexpr size_t kBlock = 64 * 1024;
	// Up to the bound: a file that grew after its size was looked at is read no further.
	for (size_t got = kBlock; got == kBlock && text.size() <= maxBytes;) {
		size_t const at = text.size();
		text.resize(at + kBlock);
		got = qm_read(file.get(), text.data() + at, kBlock);
		text.resize(at + got);
	}
	file.reset();
	ParseBlock(text.data(), text.size(), name, damage);
}

str TXmlNode::AsString(uint32_t maxBytes)
{
	TXmlWriter w(mSizeHint, maxBytes);
	WriteNode(w, 0);
	if (w.Over())
		return str();
	size_t const pos = w.Size();
	if (pos > mSizeHint)
		mSizeHint = uint32_t(pos + 1);
	return str(w.Data(), uint32_t(pos));
}

void TXmlNode::WriteNode(TXmlWriter& w, uint32_t indent) const
{
	// A big tree is far out of cache and each name, value and content is a block of its own:
	// asking for all of this node's at once lets the memory fetch them side by side instead of
	// one after the other as they are written.
	for (TAttribute const& a : mAttributes)
		__builtin_prefetch(a.mValue.c_str());
	__builtin_prefetch(mContent.c_str());
	w.Blanks(indent);
	w.Raw('<');
	w.Raw(mName);
	for (TAttribute const& a : mAttributes) {
		w.Raw('\n');
		w.Blanks(indent + 4);
		w.Escaped(a.mName);
		w.Raw('=');
		if (a.mQuoted)
			w.Raw('"');
		w.Escaped(a.mValue);
		if (a.mQuoted)
			w.Raw('"');
	}
	w.Raw(">\n", 2);
	if (mContentLength != 0) {
		w.Blanks(indent);
		w.Escaped(mContent);
		w.Raw('\n');
	}
	size_t const count = mChildren.size();
	for (size_t i = 0; i < count; ++i) {
		// While this child is written, the one after next is fetched, and the lists of the
		// next one, fetched a step ago, have theirs fetched.
		if (i + 2 < count)
			__builtin_prefetch(mChildren[i + 2]);
		if (i + 1 < count) {
			TXmlNode const* next = mChildren[i + 1];
			if (!next->mAttributes.empty())
				__builtin_prefetch(next->mAttributes.data());
			if (!next->mChildren.empty())
				__builtin_prefetch(next->mChildren.data());
		}
		mChildren[i]->WriteNode(w, indent + 4);
	}
	w.Blanks(indent);
	w.Raw("</", 2);
	w.Escaped(mName);
	w.Raw(">\n", 2);
}

bool TXmlNode::GetNextChild(str* name, TXmlNode** node)
{
	if (mChildCursor >= mChildren.size())
		return false;
	TXmlNode* child = mChildren[mChildCursor++];
	if (name)
		*name = child->mName;
	if (node)
		*node = child;
	return true;
}

TXmlNode* TXmlNode::GetChild(char const* name) const
{
	str wanted(name);
	for (TXmlNode* child : mChildren)
		if (child->mName == wanted)
			return child;
	return nullptr;
}

str TXmlNode::GetAttribute(char const* name, bool* quoted) const
{
	str wanted(name);
	for (TAttribute const& a : mAttributes) {
		if (a.mName == wanted) {
			if (quoted)
				*quoted = a.mQuoted;
			return a.mValue;
		}
	}
	return str();
}

void TXmlNode::SetAttribute(char const* name, char const* value)
{
	str wanted(name);
	for (TAttribute& a : mAttributes) {
		if (a.mName == wanted) {
			a.mValue = value;
			a.mQuoted = true;
			return;
		}
	}
	mAttributes.push_back(TAttribute{wanted, str(value), true});
}

void TXmlNode::SetAttribute(char const* name, int32_t value)
{
	// Decimal text in the "C" locale's form, whatever the process locale is.
	char text[16];
	auto result = std::to_chars(text, text + sizeof text - 1, value);
	*result.ptr = 0;
	SetAttribute(name, text);
}

TXmlNode* TXmlNode::CreateChild(char const* name)
{
	mChildren.push_back(new TXmlNode(name));
	return mChildren.back();
}

void TXmlNode::DeleteChildren()
{
	size_t const count = mChildren.size();
	for (size_t i = 0; i < count; ++i) {
		// The next child is fetched while this one goes: a big tree is far out of cache.
		if (i + 1 < count)
			__builtin_prefetch(mChildren[i + 1]);
		delete mChildren[i];
	}
}

void TXmlNode::Clear()
{
	DeleteChildren();
	mChildren.clear();
	mAttributes.clear();
	mContent = str();
	mContentLength = 0;
	mName = str();
	mChildCursor = 0;
}
