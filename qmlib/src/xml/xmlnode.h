#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/smallblocks.h"
#include "base/str.h"

class TGetChar;
class TXmlWriter;

// An XML element: a name, attributes in document order, text content and owned children,
// with a small tolerant parser and an indented writer.
//
// The parser never fails: malformed input gives whatever elements and text were recognised
// up to that point. A caller that wants to know whether the text was whole passes a
// TXmlDamage, which then tells where the first fault lies: a closing tag whose name is not
// that of the element it closes (or that closes none), an element left open at the end of
// the text (a document cut short), nesting past the cap, or a document type that declares
// entities or elements (between "[" and "]"), whose declarations are passed over unread.
// Parsing only adds to a node (top-level elements of a document become children of the node
// parsed into); clear the node first to re-read a document.
//
// Text is collected as white-space separated pieces joined by single blanks. Entities
// "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" and byte references "&#N;" (the low 8 bits
// of the decimal N) are decoded; the writer escapes every byte below 0x20 or from 0x80 up
// as a byte reference, so UTF-8 text round-trips byte by byte.
//
// Compressed XML ("ZXML") is accepted wherever XML is read. Layout, integers little-endian:
//   offset 0   4 bytes   the characters "ZXML"
//   offset 4   4 bytes   compressed length in bytes (unsigned)
//   offset 8   4 bytes   uncompressed length in bytes (unsigned)
//   offset 12  ...       the XML text as one zlib stream (header and checksum included)
// A block whose compressed bytes reach past the data that holds it, or whose uncompressed
// length is above kMaxInflated, is damaged and parses as nothing.
// The first fault a parse found in its text; mLine 0: none.
struct TXmlDamage {
	uint32_t mLine = 0;     // counted from 1
	str mWhat;              // in words, for a log line: "</b> closes <a>"
	bool mCutShort = false; // an element was left open at the end of the text
	// The file was larger than its reader's bound and was not read (said in its own line).
	bool mTooLarge = false;

	bool Found() const { return mLine != 0; }
};

class TXmlNode {
public:
	// Elements nested deeper than this end the parse: the document is treated as damaged
	// and keeps what was read up to there, so hostile input cannot exhaust the stack of the
	// recursive walks (writing, destruction).
	static constexpr uint32_t kMaxDepth = 512;
	// The largest inflated "ZXML" document accepted.
	static constexpr uint32_t kMaxInflated = 256u * 1024u * 1024u;
	// The largest document file read, and written (AsString): plain text, or the inflated
	// text of a "ZXML" file. The game's own documents are kilobytes; a reader of a kind whose
	// files are smaller still (a settings file) gives its own bound, and its writer the same.
	static constexpr uint32_t kMaxFileSize = 64u * 1024u * 1024u;
	// The most bytes the writer makes of one byte of a name, value or text ("&#255;",
	// "&quot;"): what a caller that bounds its values multiplies them by.
	static constexpr uint32_t kMaxEscapedLength = 6;
	static constexpr uint32_t kZxmlHeaderSize = 12;

	struct TAttribute {
		str mName;
		str mValue;
		bool mQuoted; // written inside double quotes
	};
	// A node's attributes, in document order; most lists are a few entries, kept on the
	// small-block lists like the nodes.
	using TAttributeList = std::vector<TAttribute, smallblocks::TAllocator<TAttribute>>;

	TXmlNode();
	explicit TXmlNode(char const* name);
	virtual ~TXmlNode();
	TXmlNode(TXmlNode const&) = delete;
	TXmlNode& operator=(TXmlNode const&) = delete;

	// Nodes come and go by the hundred thousand with a big document: they are kept on
	// the small-block lists (base/smallblocks.h) rather than the general heap.
	static void* operator new(size_t size);
	static void operator delete(void* node, size_t size);
	// Construction in place stays available to derived types and containers.
	static void* operator new(size_t, void* where) noexcept { return where; }
	static void operator delete(void*, void*) noexcept {}

	// Parser callbacks. A tag opens: create the child at the end of the child list and
	// return it. A closing tag: nothing. A piece of text and its byte length: appended to
	// the content after one blank. An attribute of this node: name, value, quoted.
	virtual TXmlNode* OnOpenTag(str const& name);
	virtual void OnEndTag(str const& name);
	virtual void OnContent(str const& text, int length);
	virtual void OnAttribute(str const& name, str const& value, bool quoted);

	// Parses the file with that logical name (plain or "ZXML"); a missing file leaves the
	// node as it was. With damage, the first fault of the text goes there (nesting past the
	// cap included, which is then not logged). A file, or a "ZXML" file's stated text, larger
	// than maxBytes is not read: one line names it with what ("XML document" when null; see
	// TFile::OpenToRead), and damage says so (mTooLarge).
	void ParseFile(char const* name, TXmlDamage* damage = nullptr, uint32_t maxBytes = kMaxFileSize,
		char const* what = nullptr);
	// Parses a zero-terminated text, or a "ZXML" block. A block handed in without its size
	// is trusted to hold the bytes its header states; callers that know the size use the
	// overload below.
	void ParseString(char const* text);
	// Parses length bytes (zero bytes included), plain or "ZXML"; damage as for ParseFile.
	void ParseString(char const* data, uint32_t length, TXmlDamage* damage = nullptr);
	// Parses a "ZXML" block (see ParseString for the one-argument form).
	void DecompressAndParse(char const* block);
	void DecompressAndParse(char const* block, uint32_t size);
	// Reads the source to its end and parses what it gave. What names the document (its
	// file) in the error line of a damaged document.
	void Parse(TGetChar* source, char const* what = nullptr);

	// Inflates a "ZXML" block of size bytes into out (replaced). False, with a debug line
	// naming what, for a damaged block.
	static bool InflateZxml(char const* block, uint32_t size, std::vector<char>& out,
		char const* what);
	// The entity or byte reference that starts at p (a '&') within [p, end), decoded as the
	// parser decodes text: its length in bytes, with the byte it stands for in *byte; 0,
	// byte untouched, when none starts there.
	static size_t DecodeEntity(char const* p, char const* end, char* byte);

	// The node and its subtree as indented text; the empty text when that would be longer
	// than maxBytes (what the reader of such a file takes), so that nothing is ever written
	// that cannot be read back. The writing stops growing its buffer at the bound.
	str AsString(uint32_t maxBytes = kMaxFileSize);

	str GetName() const { return mName; }
	str GetContent() const { return mContent; }
	bool HasChildren() const { return !mChildren.empty(); }
	void ResetChildren() { mChildCursor = 0; }
	// The next child of the walk started by ResetChildren; false past the last one.
	bool GetNextChild(str* name, TXmlNode** node);
	// The first child with exactly that name, or null.
	TXmlNode* GetChild(char const* name) const;
	// The value of the first attribute with exactly that name (quoted flag through the
	// pointer when given); the empty string, flag untouched, when there is none.
	str GetAttribute(char const* name, bool* quoted = nullptr) const;
	// Sets the first attribute of that name (quoted), or adds one at the end.
	void SetAttribute(char const* name, char const* value);
	// The same with the decimal text of the number.
	void SetAttribute(char const* name, int32_t value);
	TXmlNode* CreateChild(char const* name);
	// Deletes children and attributes, empties content and name; the size hint stays.
	void Clear();

	uint32_t GetChildCount() const { return uint32_t(mChildren.size()); }
	TAttributeList const& GetAttributes() const { return mAttributes; }

private:
	friend class TXmlTreeBuilder;

	// Parses length bytes of plain text (zero bytes included); what as for Parse, damage as
	// for ParseFile.
	void ParseBlock(char const* data, size_t length, char const* what, TXmlDamage* damage = nullptr);
	void WriteNode(TXmlWriter& w, uint32_t indent) const;
	void DeleteChildren();
	// A plain node made by the parser, with the name it shares.
	explicit TXmlNode(str&& name);

	str mContent;
	int32_t mContentLength = 0;
	uint32_t mSizeHint = 4096;
	str mName;
	// Most nodes have a few children: the list is a small block too.
	std::vector<TXmlNode*, smallblocks::TAllocator<TXmlNode*>> mChildren;
	uint32_t mChildCursor = 0;
	TAttributeList mAttributes;
};
