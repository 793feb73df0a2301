#pragma once

#include <functional>
#include <memory>

#include "base/str.h"
#include "toolkit/files/xmlelement.h"
#include "xml/xmlnode.h"

class TDbgFileReport;

namespace OvGUI {

// An XML file of the game: definition tables, level files, options, profiles, progress.
// Loaded from plain or compressed XML, or, when encrypted, from the Base64 text of the
// Blowfish-enciphered document under the configured encryption key ("encryptionkey").
// The tree lives under an unnamed document node whose first child is the root element.
class XmlDocument {
public:
	// Loads the file; a missing, unreadable, non-XML or undecipherable file gives a document
	// whose isLoadOkay() is false; a file that is there but gives no element logs an error
	// naming it. A file the game needs is read with what it holds in words (what: "Item
	// types"): its absence is then one error line too ("Item types could not be read:
	// itemtypes.xml: missing"). A folder in a file's place is always told.
	//
	// A document that is damaged (cut short, or with a closing tag that does not match the
	// element it closes) is told in the file's one error line (see noteFault) with the line of
	// the text where the damage starts; it still gives what could be read, and each reader
	// keeps of it what it can.
	//
	// A file larger than maxBytes (for an encrypted file, also than kMaxEncryptedSize) is not
	// read: one error line names it ("<what> could not be read: <path>: too large (...)", see
	// TFile::OpenToRead) and the document is as for a damaged file, without an element.
	XmlDocument(str path, bool encrypted, char const* what = nullptr,
		uint32_t maxBytes = kMaxFileSize);
	// An empty document for writing.
	explicit XmlDocument(bool encrypted);
	~XmlDocument();
	XmlDocument(XmlDocument const&) = delete;
	XmlDocument& operator=(XmlDocument const&) = delete;

	bool isLoadOkay() const { return loadOkay; }
	// Whether the text was damaged (see the constructor); what was read may be partial.
	bool isDamaged() const { return damaged; }

	// The faults a reader finds in the entries of a document it reads (an entry without a
	// name, a value out of range and the value used instead), noted through
	// TDbgFileReport::Note, are told in one error line for the file when the document is
	// finished with: the first in full, the others counted. A document that is kept after its
	// entries are read (to look things up later) ends the reading itself; otherwise the
	// destructor does.
	void finishReading();
	// The first element, its cursor restarted (invalid when there is none).
	XmlElement getRoot();
	// The first top-level element of that name (invalid when there is none).
	XmlElement getRoot(str name);
	// Replaces the tree by a copy of root's subtree; root becomes invalid.
	void setRoot(XmlElement& root);
	// Writes the root element's text (enciphered when the document is), replacing the file
	// only once it is completely written. False, with the old file kept, when there is no
	// root, the file would be larger than maxBytes (for an encrypted document, also than
	// kMaxEncryptedSize), which a reader of the same bound would refuse (the system error
	// EFBIG, see TFile::LastWriteError), or anything fails.
	bool saveFile(str path, uint32_t maxBytes = kMaxFileSize);

	// Reads the file and hands visit each element child of its root, in document order: only
	// those named name unless name is empty; comments and declarations are passed over. False
	// when the file did not load or holds no root element.
	// what as for the constructor.
	static bool forEachRootChild(str path, bool encrypted, str name,
		std::function<void(XmlElement&)> const& visit, char const* what = nullptr);

	// The largest file read or written, plain or compressed (its text), unless the kind of
	// document gives a smaller bound.
	static constexpr uint32_t kMaxFileSize = TXmlNode::kMaxFileSize;
	// The largest encrypted file read or written.
	static constexpr uint32_t kMaxEncryptedSize = 64u * 1024u * 1024u;

private:
	std::unique_ptr<TXmlNode> documentNode;
	bool encrypted;
	bool loadOkay = false;
	bool damaged = false;
	// The faults of the entries while the document is being read (see noteFault).
	std::unique_ptr<TDbgFileReport> report;
};

} // namespace OvGUI
