#pragma once

#include <functional>
#include <memory>

#include "base/str.h"
#include "toolkit/files/xmlelement.h"

class TXmlNode;

namespace OvGUI {

// An XML file of the game: definition tables, level files, options, profiles, progress.
// Loaded from plain or compressed XML, or, when encrypted, from the Base64 text of the
// Blowfish-enciphered document under the configured encryption key ("encryptionkey").
// The tree lives under an unnamed document node whose first child is the root element.
class XmlDocument {
public:
	// Loads the file; a missing, unreadable, non-XML or undecipherable file gives a document
	// whose isLoadOkay() is false; a file that is there but gives no element logs an error
	// naming it.
	XmlDocument(str path, bool encrypted);
	// An empty document for writing.
	explicit XmlDocument(bool encrypted);
	~XmlDocument();
	XmlDocument(XmlDocument const&) = delete;
	XmlDocument& operator=(XmlDocument const&) = delete;

	bool isLoadOkay() const { return loadOkay; }
	// The first element, its cursor restarted (invalid when there is none).
	XmlElement getRoot();
	// The first top-level element of that name (invalid when there is none).
	XmlElement getRoot(str name);
	// Replaces the tree by a copy of root's subtree; root becomes invalid.
	void setRoot(XmlElement& root);
	// Writes the root element's text (enciphered when the document is), replacing the file
	// only once it is completely written. False, with the old file kept, when there is no
	// root or anything fails.
	bool saveFile(str path);

	// Reads the file and hands visit each element child of its root, in document order: only
	// those named name unless name is empty; comments and declarations are passed over. False
	// when the file did not load or holds no root element.
	static bool forEachRootChild(str path, bool encrypted, str name,
		std::function<void(XmlElement&)> const& visit);

	// The largest encrypted file read.
	static constexpr uint32_t kMaxEncryptedSize = 64u * 1024u * 1024u;

private:
	std::unique_ptr<TXmlNode> documentNode;
	bool encrypted;
	bool loadOkay = false;
};

} // namespace OvGUI
