#include "xml/xmlnode.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include <zlib.h>

#include "base/byteorder.h"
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
inline bool IsSpace(int c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

bool HasZxmlMagic(char const* data, uint32_t length)
{
	return length >= 4 && std::memcmp(data, kZxmlMagic, 4) == 0;
}

struct TEntity {
	char const* mText; // after the "&"
	uint32_t mLength;
	char mChar;
};

constexpr TEntity kEntities[] = {
	{"amp;", 4, '&'},
	{"lt;", 3, '<'},
	{"gt;", 3, '>'},
	{"quot;", 5, '"'},
	{"apos;", 5, '\''},
};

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

// Splits a character source into tokens: "<", ">" and "=" alone, double-quoted runs, and
// runs up to white space or one of "<>=". Entities are decoded in each token.
class TXmlTokenizer {
public:
	explicit TXmlTokenizer(TGetChar* source) : mSource(source) { mText.reserve(256); }

	void Next()
	{
		mText.clear();
		mQuoted = false;
		mEntityStart = false;
		mHasAmpersand = false;
		int c;
		do
			c = Get();
		while (c >= 0 && IsSpace(c));
		if (c < 0)
			return;
		if (c == '<' || c == '>' || c == '=') {
			mText.push_back(char(c));
			return;
		}
		if (c == '"') {
			mQuoted = true;
			while ((c = Get()) >= 0 && c != '"')
				Append(c);
		} else {
			for (;;) {
				Append(c);
				c = Get();
				if (c < 0 || IsSpace(c))
					break;
				if (c == '<' || c == '=' || c == '>') {
					// "name/>" gives "name", "/" and ">", so a self-closing tag reads the
					// same with or without a blank before the slash.
					if (c == '>' && mText.size() > 1 && mText.back() == '/') {
						mText.pop_back();
						Push('>');
						Push('/');
					} else {
						Push(c);
					}
					break;
				}
			}
		}
		Decode();
	}

	// At the end of the source (or an empty quoted token).
	bool Empty() const { return mText.empty(); }
	// One of the markup characters written as itself (not quoted, not from an entity).
	bool Is(char c) const { return mText.size() == 1 && mText[0] == c && !mQuoted && !mEntityStart; }
	bool StartsWithMarkup(char c) const { return !mText.empty() && mText[0] == c && !mQuoted && !mEntityStart; }
	// The line of the source read up to, counted from 1, for error lines.
	uint32_t Line() const { return mLine; }

	std::string mText;
	bool mQuoted = false;
	bool mEntityStart = false;

private:
	int Get()
	{
		if (mPushed > 0)
			return mPushback[--mPushed];
		int c = mSource->DoGetChar();
		if (c == '\n')
			++mLine;
		return c;
	}

	void Push(int c)
	{
		if (mPushed < kPushbackSize)
			mPushback[mPushed++] = c;
	}

	// A UTF-8 lead byte takes its continuation bytes with it, whatever they are, so they
	// are never read as markup; the end of the source stops it.
	void Append(int c)
	{
		mText.push_back(char(c));
		if (c < 0xC0) {
			mHasAmpersand |= c == '&';
			return;
		}
		int follow = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
		for (int i = 0; i < follow; ++i) {
			int d = Get();
			if (d < 0) {
				Push(d);
				return;
			}
			mText.push_back(char(d));
		}
	}

	void Decode()
	{
		if (!mHasAmpersand)
			return;
		char* p = mText.data();
		size_t n = mText.size();
		size_t w = 0;
		for (size_t r = 0; r < n;) {
			if (p[r] == '&') {
				char decoded = 0;
				size_t const used = TXmlNode::DecodeEntity(p + r, p + n, &decoded);
				if (used) {
					if (r == 0)
						mEntityStart = true;
					p[w++] = decoded;
					r += used;
					continue;
				}
			}
			p[w++] = p[r++];
		}
		mText.resize(w);
	}

	static constexpr int kPushbackSize = 4;
	TGetChar* mSource;
	int mPushback[kPushbackSize] = {};
	int mPushed = 0;
	bool mHasAmpersand = false;
	uint32_t mLine = 1;
};

bool IsSpecialTag(std::string const& name)
{
	return name == "?xml" || name == "!DOCTYPE" || name.compare(0, 3, "!--") == 0;
}

str ToStr(std::string const& s)
{
	return str(s.data(), uint32_t(s.size()));
}

// Element and attribute names repeat throughout a document; during one parse each distinct
// name is made once and shared by every node that carries it (a str is copied by sharing).
class TNameTable {
public:
	str Get(std::string const& text)
	{
		std::string_view key(text);
		auto found = mNames.find(key);
		if (found != mNames.end())
			return found->second;
		str name = ToStr(text);
		// A name cut short by a zero byte cannot be the key of its own text; and a document
		// of endless distinct names is not worth remembering.
		if (name.length() == text.size() && mNames.size() < kMaxNames)
			mNames.emplace(std::string_view(name.c_str(), name.length()), name);
		return name;
	}

private:
	static constexpr size_t kMaxNames = 4096;
	std::unordered_map<std::string_view, str> mNames;
};

// Appends to the writer's output through str::overlay, keeping the write position.
class TXmlWriter {
public:
	TXmlWriter(str& out, uint32_t& pos) : mOut(out), mPos(pos) {}

	void Raw(char const* data, uint32_t count)
	{
		if (count)
			mPos = mOut.overlay(int32_t(mPos), data, count, true);
	}
	void Raw(char const* text) { Raw(text, uint32_t(std::strlen(text))); }

	void Blanks(uint32_t n)
	{
		static char const kBlanks[] = "                                                                ";
		constexpr uint32_t kChunk = sizeof(kBlanks) - 1;
		while (n > 0) {
			uint32_t k = std::min(n, kChunk);
			Raw(kBlanks, k);
			n -= k;
		}
	}

	// The five markup characters become entities; bytes below 0x20 or from 0x80 up become
	// byte references; runs of other bytes are copied as they are.
	void Escaped(str const& s)
	{
		auto const* p = reinterpret_cast<unsigned char const*>(s.c_str());
		uint32_t n = s.length();
		uint32_t run = 0;
		for (uint32_t i = 0; i < n; ++i) {
			unsigned char c = p[i];
			char const* entity = nullptr;
			switch (c) {
			case '&': entity = "&amp;"; break;
			case '<': entity = "&lt;"; break;
			case '>': entity = "&gt;"; break;
			case '"': entity = "&quot;"; break;
			case '\'': entity = "&apos;"; break;
			default: break;
			}
			if (!entity && c >= 0x20 && c < 0x80)
				continue;
			Raw(reinterpret_cast<char const*>(p + run), i - run);
			run = i + 1;
			if (entity) {
				Raw(entity);
			} else {
				char ref[8] = {'&', '#'};
				auto result = std::to_chars(ref + 2, ref + sizeof ref - 1, unsigned(c));
				*result.ptr++ = ';';
				Raw(ref, uint32_t(result.ptr - ref));
			}
		}
		Raw(reinterpret_cast<char const*>(p + run), n - run);
	}

private:
	str& mOut;
	uint32_t& mPos;
};

} // namespace

TXmlNode::TXmlNode() = default;

TXmlNode::TXmlNode(char const* name) : mName(name) {}

TXmlNode::~TXmlNode()
{
	Clear();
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
	TXmlTokenizer token(source);
	// The open elements, innermost last; this node is the bottom one. An explicit stack
	// rather than recursion, so the nesting cap is the only limit on depth.
	std::vector<TXmlNode*> open{this};
	str piece;
	std::string pending;
	TNameTable names;
	while (!open.empty()) {
		TXmlNode* node = open.back();
		token.Next();
		if (token.Empty()) {
			open.pop_back();
			continue;
		}
		if (!token.Is('<')) {
			uint32_t length = uint32_t(token.mText.size());
			piece.overlay(0, token.mText.data(), length, true);
			node->OnContent(piece, int(length));
			continue;
		}

		token.Next();
		if (token.Empty())
			continue;
		if (token.StartsWithMarkup('/')) {
			node->OnEndTag(ToStr(token.mText));
			// The name is not compared: any closing tag closes the current element.
			do
				token.Next();
			while (!token.Empty() && !token.Is('>'));
			open.pop_back();
			continue;
		}
		if (open.size() > kMaxDepth) {
			WriteDbgError("XML: elements nested deeper than %u levels; the document is damaged and "
				"is read only up to there (%s, line %u)", unsigned(kMaxDepth),
				what ? what : "document in memory", unsigned(token.Line()));
			return;
		}
		TXmlNode* element = node->OnOpenTag(names.Get(token.mText));
		bool special = IsSpecialTag(token.mText);
		pending.clear();
		bool isOpen = true;
		for (;;) {
			token.Next();
			if (token.Empty())
				break;
			if (token.Is('>')) {
				isOpen = !(special || (!pending.empty() && (pending[0] == '/' || pending[0] == '?')));
				break;
			}
			if (token.Is('=')) {
				token.Next();
				if (token.Empty() && !token.mQuoted)
					break;
				if (element)
					element->OnAttribute(names.Get(pending), ToStr(token.mText), token.mQuoted);
				pending.clear();
				continue;
			}
			pending = token.mText;
		}
		if (isOpen && element)
			open.push_back(element);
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
	TGetCharString source(text, uint32_t(std::strlen(text)));
	Parse(&source);
}

void TXmlNode::ParseString(char const* data, uint32_t length)
{
	if (!data)
		return;
	if (HasZxmlMagic(data, length)) {
		DecompressAndParse(data, length);
		return;
	}
	TGetCharString source(data, length);
	Parse(&source);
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
	TGetCharString source(text.data(), uint32_t(text.size()));
	Parse(&source);
}

size_t TXmlNode::DecodeEntity(char const* p, char const* end, char* byte)
{
	if (p >= end || *p != '&')
		return 0;
	size_t const rest = size_t(end - p) - 1;
	for (TEntity const& e : kEntities) {
		if (rest >= e.mLength && std::memcmp(p + 1, e.mText, e.mLength) == 0) {
			*byte = e.mChar;
			return 1 + e.mLength;
		}
	}
	if (rest >= 1 && p[1] == '#') {
		if (auto const* semi = static_cast<char const*>(std::memchr(p + 2, ';', rest - 1))) {
			*byte = char(ReferenceByte(p + 2, semi));
			return size_t(semi - p) + 1;
		}
	}
	return 0;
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

void TXmlNode::ParseFile(char const* name)
{
	if (!name)
		return;
	TFileHandle file = qm_open(name, kFileReadBinary);
	if (!file)
		return;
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
		std::vector<char> block(kZxmlHeaderSize + size_t(compressed));
		std::memcpy(block.data(), header, kZxmlHeaderSize);
		size_t read = kZxmlHeaderSize + qm_read(file.get(), block.data() + kZxmlHeaderSize, compressed);
		std::vector<char> text;
		if (InflateZxml(block.data(), uint32_t(read), text, name)) {
			TGetCharString source(text.data(), uint32_t(text.size()));
			Parse(&source, name);
		}
		return;
	}
	qm_seek(file.get(), 0, kSeekStart);
	TGetCharFile source(std::move(file), name);
	Parse(&source, name);
}

str TXmlNode::AsString()
{
	str out;
	out._reserve(mSizeHint);
	uint32_t pos = 0;
	WriteNode(out, pos, 0);
	if (pos > mSizeHint)
		mSizeHint = pos + 1;
	return out;
}

void TXmlNode::WriteNode(str& out, uint32_t& pos, uint32_t indent) const
{
	TXmlWriter w(out, pos);
	w.Blanks(indent);
	w.Raw("<");
	w.Raw(mName.c_str(), mName.length());
	for (TAttribute const& a : mAttributes) {
		w.Raw("\n");
		w.Blanks(indent + 4);
		w.Escaped(a.mName);
		w.Raw("=");
		if (a.mQuoted)
			w.Raw("\"");
		w.Escaped(a.mValue);
		if (a.mQuoted)
			w.Raw("\"");
	}
	w.Raw(">\n");
	if (mContentLength != 0) {
		w.Blanks(indent);
		w.Escaped(mContent);
		w.Raw("\n");
	}
	for (TXmlNode const* child : mChildren)
		child->WriteNode(out, pos, indent + 4);
	w.Blanks(indent);
	w.Raw("</");
	w.Escaped(mName);
	w.Raw(">\n");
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

void TXmlNode::Clear()
{
	for (TXmlNode* child : mChildren)
		delete child;
	mChildren.clear();
	mAttributes.clear();
	mContent = str();
	mContentLength = 0;
	mName = str();
	mChildCursor = 0;
}
