/*
 * Exercises the string type from null handling through order, search, in-place changes, formatting
 * and UTF-8 to raw writes at a position. Many of the tests are tables whose rows each build a
 * fresh string, make one call and compare the result, with a trace naming the row that failed. Two
 * rules run through them: null and empty are the same text, and a change through one handle must
 * not show through another. Several checks fix exact capacities, so a new growth policy will break
 * them even if the text stays right.
 */
#include "base/str.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdarg>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads up to the first zero byte, so the comparison rests on std::string and not on the equality
// operator under test. Bytes stored after a zero do not show.
std::string Text(str const& s)
{
	return std::string(s.c_str());
}

// --- null and empty ------------------------------------------------------------------

TEST(Str, NullAndEmptyAreTheSameText)
{
	char const* nullText = nullptr;
	// A null pointer makes the given length 5 irrelevant, and a length of 0 copies nothing from
	// "abc".
	std::vector<str> empties = {str(), str(""), str(nullText), str(nullText, 5), str("abc", 0)};
	for (size_t i = 0; i < empties.size(); ++i) {
		SCOPED_TRACE(i);
		str const& e = empties[i];
		ASSERT_NE(e.c_str(), nullptr);
		EXPECT_STREQ(e.c_str(), "");
		EXPECT_EQ(e.length(), 0u);
		EXPECT_EQ(e[0], 0);
		EXPECT_EQ(e.to_int(), 0);
		// Each form is compared with every form, itself included, so no pair may tell null from
		// empty.
		for (str const& other : empties)
			EXPECT_EQ(e.compare(other), 0);
		EXPECT_LT(e.compare(str("a")), 0);
		EXPECT_GT(str("a").compare(e), 0);
		EXPECT_EQ(e.find('a'), str::kNotFound);
		EXPECT_EQ(Text(e.substr(0)), "");
	}
	str assigned("x");
	assigned = nullText;
	EXPECT_EQ(assigned, str());
}

// --- order -----------------------------------------------------------------------------

TEST(Str, CompareIsUnsignedByteOrder)
{
	// Where plain char is signed, "\x80" is negative and would sort before "z"; the bytes have to
	// be compared as unsigned.
	struct Case {
		char const* less;
		char const* more;
	};
	Case const cases[] = {
		{"abc", "abd"},
		{"ab", "abc"},  // a prefix sorts first
		{"", "a"},
		{"z", "\x80"},  // bytes 0x80-0xFF sort after ASCII
		{"\x7f", "\xff"},
		{"\x80", "\xff"},
		{"B", "a"},     // case-sensitive
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.less) + " < " + c.more);
		str less(c.less), more(c.more);
		EXPECT_LT(less.compare(more), 0);
		EXPECT_GT(more.compare(less), 0);
		EXPECT_TRUE(less < more);
		EXPECT_FALSE(more < less);
		EXPECT_FALSE(less == more);
		EXPECT_EQ(less.compare(str(c.less)), 0);
	}

	// The map orders its keys with operator<, so the key starting with byte 0xE9 must come last.
	std::map<str, int> keys{{"\xe9t\xe9", 1}, {"b", 2}, {"a", 3}, {"ab", 4}};
	std::vector<std::string> order;
	for (auto const& [key, value] : keys)
		order.push_back(Text(key));
	EXPECT_EQ(order, (std::vector<std::string>{"a", "ab", "b", "\xe9t\xe9"}));
}

// --- searching -------------------------------------------------------------------------

TEST(Str, FindCharacter)
{
	// With kReverse, start counts back from the end. In a text of 13 bytes start 10 gives index 2,
	// below which there is no slash; in "abc" start 3 gives 3 - 1 - 3 = -1, so nothing is
	// searched.
	struct Case {
		char const* text;
		char what;
		uint32_t flags;
		uint32_t start;
		uint32_t expected;
	};
	uint32_t const none = str::kNotFound;
	Case const cases[] = {
		{"one/two/three", '/', 0, 0, 3},
		{"one/two/three", '/', str::kReverse, 0, 7},
		{"one/two/three", '/', 0, 4, 7},
		{"one/two/three", '/', str::kReverse, 6, 3}, // first candidate 13 - 1 - 6 = 6
		{"one/two/three", '/', str::kReverse, 10, none},
		{"one/two/three", 'x', 0, 0, none},
		{"abc", 'B', str::kIgnoreCase, 0, 1},
		{"abc", 'B', 0, 0, none},
		{"ABC", 'b', str::kIgnoreCase | str::kReverse, 0, 1},
		{"abc", 'a', 0, 3, none}, // start == length
		{"abc", 'c', str::kReverse, 3, none},
		{"abc", 'a', 0, 100, none},
		{"", 'a', 0, 0, none},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.what + " flags " + std::to_string(c.flags) +
		             " start " + std::to_string(c.start));
		EXPECT_EQ(str(c.text).find(c.what, c.flags, c.start), c.expected);
	}
}

TEST(Str, FindString)
{
	// A reverse search begins at length - length of what - start, so "ee" is first tried at 13 - 2
	// = 11. A start equal to the length finds nothing, and for an empty text that already holds at
	// start 0, even when what is empty.
	struct Case {
		char const* text;
		char const* what;
		uint32_t flags;
		uint32_t start;
		uint32_t expected;
	};
	uint32_t const none = str::kNotFound;
	Case const cases[] = {
		{"one/two/three", "two", 0, 0, 4},
		{"one/two/three", "TWO", 0, 0, none},
		{"one/two/three", "TWO", str::kIgnoreCase, 0, 4},
		{"one/two/three", "e", str::kReverse, 0, 12},
		{"one/two/three", "ee", str::kReverse, 0, 11},
		{"one/two/three", "e", str::kReverse, 2, 2}, // first candidate 13 - 1 - 2 = 10
		{"one/two/three", "t", 0, 5, 8},
		{"one/two/three", "three", 0, 9, none},      // longer than what is left
		{"one/two/three", "one/two/three!", 0, 0, none},
		{"one/two/three", "one/two/three!", str::kReverse, 0, none},
		{"aaa", "aa", 0, 0, 0},
		{"aaa", "aa", str::kReverse, 0, 1},
		{"abc", "", 0, 1, 1}, // an empty string matches at the start
		{"abc", "b", 0, 3, none},
		{"", "", 0, 0, none},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.text) + " / " + c.what + " flags " + std::to_string(c.flags) +
		             " start " + std::to_string(c.start));
		EXPECT_EQ(str(c.text).find(str(c.what), c.flags, c.start), c.expected);
	}
	EXPECT_EQ(str().find(str()), str::kNotFound);
}

// --- building new strings ----------------------------------------------------------------

TEST(Str, SubstrBounds)
{
	// A len of -1 takes everything from pos on; a len that is too large is cut at the end, and a
	// pos at or past the end gives an empty string.
	struct Case {
		char const* text;
		uint32_t pos;
		int32_t len;
		char const* expected;
	};
	Case const cases[] = {
		{"hello", 2, -1, "llo"}, {"hello", 7, 2, ""},  {"hello", 3, 10, "lo"},
		{"hello", 0, 0, ""},     {"hello", 5, -1, ""}, {"hello", 0, 5, "hello"},
		{"hello", 1, 3, "ell"},  {"", 0, -1, ""},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.pos) + "," + std::to_string(c.len));
		str sub = str(c.text).substr(c.pos, c.len);
		EXPECT_EQ(Text(sub), c.expected);
		// Even an empty result has room for 16 bytes.
		EXPECT_GE(sub.capacity(), 16u);
	}
	EXPECT_EQ(Text(str().substr(0, 3)), "");
}

TEST(Str, ConcatenationAndCharacters)
{
	str s("ab");
	EXPECT_EQ(Text(s + 'c'), "abc");
	// A zero character adds nothing, since a zero ends the text.
	EXPECT_EQ(Text(s + '\0'), "ab");
	EXPECT_EQ(Text(s + str("cd")), "abcd");
	EXPECT_EQ(Text(s + "cd"), "abcd");
	EXPECT_EQ(Text("x" + s), "xab");
	EXPECT_EQ(Text(str() + str()), "");
	EXPECT_EQ(Text(s), "ab");

	str t("hi");
	t += '!';
	t += '\0';
	EXPECT_EQ(Text(t), "hi!");
	EXPECT_EQ(t[2], '!');
	EXPECT_EQ(t[3], 0);
	// Any index past the end reads as 0, so callers may look ahead without checking the length.
	EXPECT_EQ(t[1000], 0);
	// The cast keeps the comparison right whether plain char is signed or not.
	EXPECT_EQ(str("\xe9")[0], char(0xe9));
}

TEST(Str, Capacities)
{
	// Capacity includes the terminator, so "abc" takes 4. A null pointer still gets 16 bytes,
	// while a default-constructed string holds none.
	EXPECT_EQ(str("abc").capacity(), 4u);
	EXPECT_EQ(str(nullptr).capacity(), 16u);
	EXPECT_EQ(str().capacity(), 0u);

	// With a given length, 2 + 1 = 3 bytes are raised to the minimum of 16, whereas 30 + 1 = 31 is
	// kept as it is.
	str limited("abcdef", 2);
	EXPECT_EQ(Text(limited), "ab");
	EXPECT_EQ(limited.capacity(), 16u);
	EXPECT_EQ(str("a\0bc", 4).length(), 1u); // bytes copied as they are, length to the zero
	EXPECT_EQ(str(std::string(40, 'x').c_str(), 30).capacity(), 31u);

	// Concatenation has the same minimum: 2 + 2 + 1 = 5 becomes 16, and 20 + 1 + 1 = 22 stays.
	EXPECT_EQ((str("ab") + str("cd")).capacity(), 16u);
	std::string twenty(20, 'y');
	EXPECT_EQ((str(twenty.c_str()) + str("z")).capacity(), 22u);

	// Appending grows to exactly what is needed.
	str grown(twenty.c_str());
	grown += str("xyz");
	EXPECT_EQ(grown.capacity(), 24u);
	EXPECT_EQ(grown.length(), 23u);

	str reserved("abc");
	reserved._reserve(100);
	EXPECT_EQ(reserved.capacity(), 100u);
	EXPECT_EQ(Text(reserved), "abc");
	reserved._reserve(10); // never shrinks
	EXPECT_EQ(reserved.capacity(), 100u);
}

TEST(Str, ToInt)
{
	// Leading blanks and one sign are accepted, and reading stops at the first byte that is not a
	// digit. Values out of range stop at the nearest limit instead of wrapping round.
	struct Case {
		char const* text;
		int32_t expected;
	};
	Case const cases[] = {
		{"42", 42},          {"  -17abc", -17},   {"+8", 8},           {"x12", 0},
		{"", 0},             {"2147483647", INT32_MAX}, {"-2147483648", INT32_MIN},
		{"99999999999999", INT32_MAX}, {"-99999999999999", INT32_MIN},
	};
	for (Case const& c : cases)
		EXPECT_EQ(str(c.text).to_int(), c.expected) << c.text;
}

// --- changing in place -------------------------------------------------------------------

TEST(Str, Replace)
{
	// The search goes on after the inserted text, which is why "a" to "aa" comes to an end. For
	// "ana" the match covers bytes 1 to 3 and the rest, "na", holds no other, giving "bXna". Bytes
	// before start are kept, and kReverse without kReplaceAll changes the last match.
	struct Case {
		char const* text;
		char const* from;
		char const* to;
		uint32_t flags;
		uint32_t start;
		char const* expected;
	};
	uint32_t const all = str::kReplaceAll;
	Case const cases[] = {
		{"banana", "a", "aa", all, 0, "baanaanaa"}, // to contains from and still ends
		{"banana", "a", "o", 0, 0, "bonana"},
		{"banana", "a", "o", all, 0, "bonono"},
		{"banana", "a", "o", all, 2, "banono"},
		{"banana", "an", "", all, 0, "ba"},
		{"banana", "ana", "X", all, 0, "bXna"},      // matches do not overlap
		{"banana", "nan", "NAN", all, 0, "baNANa"},
		{"Banana", "b", "c", str::kIgnoreCase, 0, "canana"},
		{"Banana", "b", "c", 0, 0, "Banana"},
		{"banana", "a", "o", str::kReverse, 0, "banano"},
		{"banana", "a", "aa", all | str::kReverse, 0, "baanaanaa"},
		{"banana", "an", "AN", all | str::kReverse, 0, "bANANa"},
		{"banana", "x", "y", all, 0, "banana"},
		{"", "a", "b", all, 0, ""},
		// An empty from inserts before every byte from the start on.
		{"abc", "", "-", all, 0, "-a-b-c"},
		{"abc", "", "-", all, 1, "a-b-c"},
		{"abc", "", "-", 0, 0, "-abc"},
		{"abc", "", "", all, 0, "abc"},
		{"abc", "", "", 0, 0, "abc"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.text) + ": " + c.from + " -> " + c.to + " flags " +
		             std::to_string(c.flags) + " start " + std::to_string(c.start));
		str s(c.text);
		EXPECT_EQ(Text(s.replace(c.from, c.to, c.flags, c.start)), c.expected);
	}

	str null;
	// There is no byte to insert before, so the text stays empty.
	null.replace("", "x", all);
	EXPECT_EQ(Text(null), "");

	// Replacing with the string's own text.
	str self("ab");
	// The replacement is the string being changed, so its text must still be readable while the
	// result is built: "a" + "ab" = "aab".
	self.replace("b", self, all);
	EXPECT_EQ(Text(self), "aab");
}

TEST(Str, Erase)
{
	// A count of -1 removes the rest, a larger count than is left stops at the end, and a pos at
	// or past the end changes nothing.
	struct Case {
		char const* text;
		uint32_t pos;
		int32_t count;
		char const* expected;
	};
	Case const cases[] = {
		{"hello", 1, -1, "h"},  {"hello", 1, 2, "hlo"}, {"hello", 5, 1, "hello"},
		{"hello", 9, -1, "hello"}, {"hello", 0, 10, ""}, {"hello", 3, 2, "hel"},
		{"hello", 2, 0, "hello"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.pos) + "," + std::to_string(c.count));
		str s(c.text);
		EXPECT_EQ(Text(s.erase(c.pos, c.count)), c.expected);
	}
}

TEST(Str, Downcase)
{
	str s("HeLLo 123 \xC9Z");
	EXPECT_EQ(Text(s.downcase()), "hello 123 \xC9z"); // only ASCII letters change
	str null;
	null.downcase();
	// With nothing to change, no buffer may be allocated.
	EXPECT_EQ(null.capacity(), 0u);
}

TEST(Str, AssignFromOwnText)
{
	str s("hello");
	// The source lies inside the string's own buffer, so it has to be copied before that buffer is
	// released or overwritten.
	s = s.c_str() + 2;
	EXPECT_EQ(Text(s), "llo");
	str& alias = s;
	s = alias;
	EXPECT_EQ(Text(s), "llo");
}

TEST(Str, SelfAppend)
{
	str s("ab");
	// Source and target are one object: growing the buffer must not lose the source, and the
	// length must be taken before it changes.
	s += s;
	EXPECT_EQ(Text(s), "abab");
	// The copy was taken before the second append, so it must keep the four bytes "abab".
	str copy = s;
	s += copy;
	EXPECT_EQ(Text(s), "abababab");
	EXPECT_EQ(Text(copy), "abab");
}

// Every change through one handle works on a private copy.
TEST(Str, CopyOnWrite)
{
	using Change = void (*)(str&);
	// Each row changes the copy through a different method, and the original must still read
	// "hello" afterwards. A new method that changes the text belongs in this table.
	struct Case {
		char const* name;
		Change change;
		char const* expected;
	};
	Case const cases[] = {
		{"append", [](str& s) { s += str("!"); }, "hello!"},
		{"append char", [](str& s) { s += '!'; }, "hello!"},
		{"replace", [](str& s) { s.replace("l", "L", str::kReplaceAll); }, "heLLo"},
		{"erase", [](str& s) { s.erase(1, 2); }, "hlo"},
		{"downcase", [](str& s) { s = "HELLO"; s.downcase(); }, "hello"},
		{"overlay", [](str& s) { s.overlay(0, "J", 1, false); }, "Jello"},
		{"format", [](str& s) { s.format("%d", 5); }, "5"},
		{"reserve", [](str& s) { s._reserve(64); }, "hello"},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		str original("hello");
		str copy = original;
		c.change(copy);
		EXPECT_EQ(Text(copy), c.expected);
		EXPECT_EQ(Text(original), "hello");
	}
}

TEST(Str, CopiesOnSeveralThreads)
{
	str shared("shared text");
	// Captured by value, so each thread works from its own handle to the same text. Handles are
	// made and dropped on both threads at once, so any count they share has to be atomic.
	auto churn = [shared] {
		for (int i = 0; i < 20000; ++i) {
			str copy = shared;
			str another(copy);
			copy = another;
		}
	};
	std::thread a(churn), b(churn);
	a.join();
	b.join();
	EXPECT_EQ(Text(shared), "shared text");
}

// --- formatting ----------------------------------------------------------------------------

str FormatThroughList(char const* format, ...) __attribute__((format(printf, 1, 2)));
// Turns a variable argument list into the va_list that getFormattedV takes. A va_list cannot be
// walked again once used, so a second pass needs a copy made beforehand.
str FormatThroughList(char const* format, ...)
{
	va_list args;
	va_start(args, format);
	str result = str::getFormattedV(format, args);
	va_end(args);
	return result;
}

TEST(Str, FormattingIsNeverCut)
{
	// The sizes close to 4096 catch an output cut off by one byte, and the marks at both ends show
	// which side was lost.
	for (size_t size : {0u, 10u, 4094u, 4095u, 4096u, 10000u}) {
		SCOPED_TRACE(size);
		std::string arg(size, 'q');
		if (size > 1) {
			arg.front() = '<';
			arg.back() = '>';
		}
		EXPECT_EQ(Text(str::getFormatted("%s", arg.c_str())), arg);
		// The argument list is walked twice for long outputs: both passes see it whole.
		EXPECT_EQ(Text(FormatThroughList("[%s|%d]", arg.c_str(), 7)), "[" + arg + "|7]");
	}
	// Sized exactly, 5 + 1 bytes, without the minimum of 16.
	EXPECT_EQ(str::getFormatted("%s", "short").capacity(), 6u);
	EXPECT_EQ(Text(str::getFormatted("%s=%d %.2f %x", "key", -3, 1.5, 255u)), "key=-3 1.50 ff");

	str s("old");
	s.format("%s-%03d", "new", 7);
	EXPECT_EQ(Text(s), "new-007");
}

// --- UTF-8 -----------------------------------------------------------------------------------

TEST(Str, Utf8Encoding)
{
	// The rows sit on both sides of each change of length: 0x7F to 0x80, 0x7FF to 0x800, and the
	// step to four bytes at 0x10000. For 0xE9 the top bits give 0xC0 | 3 = 0xC3 and the low six
	// give 0x80 | 0x29 = 0xA9.
	struct Case {
		uint32_t cp;
		char const* bytes;
	};
	Case const cases[] = {
		{0x41, "A"},
		{0x7F, "\x7F"},
		{0x80, "\xC2\x80"},
		{0xE9, "\xC3\xA9"},
		{0x7FF, "\xDF\xBF"},
		{0x800, "\xE0\xA0\x80"},
		{0x20AC, "\xE2\x82\xAC"},
		{0xD800, "\xED\xA0\x80"}, // surrogates are encoded like any other value
		{0xFFFD, "\xEF\xBF\xBD"},
		{0x10000, "\xF0\x90\x80\x80"},
		{0x1F600, "\xF0\x9F\x98\x80"},
		{0x10FFFF, "\xF4\x8F\xBF\xBF"},
		// Rejected code points encode as the empty string.
		{0, ""},
		{0xFEFF, ""},
		{0xFFFE, ""},
		{0xFFFF, ""},
		{0x110000, ""},
		{0xFFFFFFFF, ""},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.cp);
		str encoded = str::from_utf32(c.cp);
		EXPECT_EQ(Text(encoded), c.bytes);
		// A rejected code point leaves an empty string, which decodes to 0 and not to the value
		// that went in.
		if (*c.bytes) {
			EXPECT_EQ(str::to_utf32(encoded.c_str()), c.cp);
		}
	}
}

TEST(Str, Utf8DecodingOfBadSequences)
{
	// Any malformed sequence gives 0. In a sequence cut short the terminator itself fails as a
	// continuation byte, so decoding must stop there and not read past the end.
	struct Case {
		char const* bytes;
		uint32_t expected;
	};
	Case const cases[] = {
		{"", 0},
		{"\xC3\x41", 0},         // continuation without its top bit
		{"\x80", 0},             // continuation byte in lead position
		{"\xBF\x80", 0},
		{"\xE2\x82", 0},         // cut short by the terminator
		{"\xF0\x9F\x98", 0},
		{"\xF0\x9F\x98\x41", 0},
		{"\xC3\xA9tail", 0xE9},  // only the first sequence is decoded
		{"Z\xC3\xA9", 'Z'},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.bytes);
		EXPECT_EQ(str::to_utf32(c.bytes), c.expected);
	}
	EXPECT_EQ(str::to_utf32(nullptr), 0u);
}

// --- overlay ---------------------------------------------------------------------------------

TEST(Str, OverlayAppendsAndGrowsByDoubling)
{
	str s;
	int32_t pos = 0;
	std::vector<uint32_t> capacities;
	for (int i = 0; i < 100; ++i) {
		char c = char('a' + i % 26);
		// overlay returns the position after the last byte written, which serves as the position
		// of the next write.
		pos = int32_t(s.overlay(pos, &c, 1, false));
		if (capacities.empty() || capacities.back() != s.capacity())
			capacities.push_back(s.capacity());
	}
	EXPECT_EQ(pos, 100);
	// A hundred one-byte writes need only four sizes, because the capacity doubles.
	EXPECT_EQ(capacities, (std::vector<uint32_t>{16, 32, 64, 128}));
	// Never terminated by the writes, yet the text ends after the last byte.
	EXPECT_EQ(s.length(), 100u);
	EXPECT_EQ(s[99], char('a' + 99 % 26));

	// Position -1 means the end of the text: 100 + 3 = 103.
	EXPECT_EQ(s.overlay(-1, "XYZ", 3, true), 103u);
	EXPECT_EQ(s.length(), 103u);
	// The last argument ends the text after the written bytes, so everything from byte 4 on is cut
	// off.
	EXPECT_EQ(s.overlay(2, "--", 2, true), 4u);
	EXPECT_EQ(Text(s), "ab--");
}

TEST(Str, OverlayOverText)
{
	str s("hello");
	EXPECT_EQ(s.overlay(0, "J", 1, false), 1u);
	EXPECT_EQ(Text(s), "Jello");
	// Without that flag the rest of the text stays, and here the write runs past the old end at 5
	// and extends the text to 7.
	EXPECT_EQ(s.overlay(3, "p me", 4, false), 7u);
	EXPECT_EQ(Text(s), "Jelp me");
	EXPECT_EQ(s.overlay(3, "ly", 2, true), 5u);
	EXPECT_EQ(Text(s), "Jelly");
	EXPECT_EQ(s.overlay(-1, nullptr, 4, true), 5u); // no data, no bytes
	EXPECT_EQ(Text(s), "Jelly");
	str big("x");
	// The bytes between the old end and 1000 must start with a zero, so the text still reads "x"
	// although the buffer needs 1001 bytes and a terminator.
	EXPECT_EQ(big.overlay(1000, "y", 1, true), 1001u); // past the end: the gap ends the text
	EXPECT_EQ(Text(big), "x");
	EXPECT_GE(big.capacity(), 1002u);
}

TEST(Str, Hash)
{
	std::hash<str> hash;
	// Equal texts must hash alike even when their buffers differ in size: 4 bytes for "abc", at
	// least 16 for the substring.
	EXPECT_EQ(hash(str("abc")), hash(str("abcd").substr(0, 3)));
	// Null and empty compare equal, so different hashes would let an unordered container hold both
	// as separate keys.
	EXPECT_EQ(hash(str()), hash(str("")));
}

} // namespace
