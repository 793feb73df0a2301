#include "toolkit/files/xmldocument.h"

#include <vector>

#include "crypto/encrypt.h"
#include "files/file.h"
#include "xml/xmlnode.h"
#include "base/debug.h"

namespace OvGUI {

XmlDocument::XmlDocument(str path, bool encrypted)
	: documentNode(std::make_unique<TXmlNode>()), encrypted(encrypted)
{
	// Whether a file was there to read, so that one that gives no element is reported.
	bool present = false;
	if (!encrypted) {
		present = TFile::Exists(path);
		documentNode->ParseFile(path.c_str());
	} else {
		TFile file;
		if (file.Open(path, kFileReadBinary)) {
			present = true;
			int64_t size = file.Size();
			if (size > 0 && size <= kMaxEncryptedSize) {
				std::vector<char> text(static_cast<size_t>(size) + 1, 0);
				size_t got = file.Read(text.data(), static_cast<size_t>(size));
				text[got] = 0;
				file.Close();
				TEncrypt cipher(TEncrypt::GetConfiguredKeyText());
				str plain = cipher.DecryptStr(str(text.data()));
				if (plain.length() > 0)
					documentNode->ParseString(plain.c_str(), plain.length());
			} else if (size > kMaxEncryptedSize) {
				WriteDbgError("XmlDocument: %s is too large to be an encrypted document", path.c_str());
				present = false; // reported already
			}
		}
	}
	loadOkay = documentNode->HasChildren();
	if (!loadOkay && present)
		WriteDbgError("XmlDocument: %s holds no XML element: damaged", path.c_str());
	documentNode->ResetChildren();
}

XmlDocument::XmlDocument(bool encrypted)
	: documentNode(std::make_unique<TXmlNode>()), encrypted(encrypted)
{
}

XmlDocument::~XmlDocument() = default;

XmlElement XmlDocument::getRoot()
{
	// An XML declaration or a comment before the root is not the root.
	documentNode->ResetChildren();
	TXmlNode* first = nullptr;
	while (documentNode->GetNextChild(nullptr, &first) && first) {
		if (XmlElement::isElementName(first->GetName())) {
			first->ResetChildren();
			return XmlElement(first);
		}
	}
	return XmlElement(static_cast<TXmlNode*>(nullptr));
}

XmlElement XmlDocument::getRoot(str name)
{
	TXmlNode* found = documentNode->GetChild(name.c_str());
	if (found)
		found->ResetChildren();
	return XmlElement(found);
}

void XmlDocument::setRoot(XmlElement& root)
{
	if (!root.isValid())
		return;
	// Copied before the tree is cleared: root may be a handle into this very document.
	TXmlNode holder;
	XmlElement::copySubtree(root.getNode(), &holder);
	root.release();
	documentNode->Clear();
	holder.ResetChildren();
	TXmlNode* copy = nullptr;
	if (holder.GetNextChild(nullptr, &copy) && copy)
		XmlElement::copySubtree(copy, documentNode.get());
	documentNode->ResetChildren();
}

bool XmlDocument::saveFile(str path)
{
	XmlElement root = getRoot();
	if (!root.isValid()) {
		WriteDbgWarning("XmlDocument: nothing to save in %s", path.c_str());
		return false;
	}
	str text = root.getNode()->AsString();
	if (encrypted) {
		TEncrypt cipher(TEncrypt::GetConfiguredKeyText());
		text = cipher.EncryptStr(text);
		if (text.length() == 0) {
			WriteDbgError("XmlDocument: %s could not be enciphered", path.c_str());
			return false;
		}
	}
	TFile file;
	if (!file.Open(path, kFileWriteBinary)) {
		WriteDbgError("XmlDocument: %s cannot be opened for writing", path.c_str());
		return false;
	}
	bool written = file.Write(text.c_str(), text.length()) == text.length();
	file.Close();
	if (!written)
		WriteDbgError("XmlDocument: %s was not written", path.c_str());
	return written;
}

bool XmlDocument::forEachRootChild(str path, bool encrypted, str name,
	std::function<void(XmlElement&)> const& visit)
{
	XmlDocument doc(path, encrypted);
	if (!doc.isLoadOkay())
		return false;
	XmlElement root = doc.getRoot();
	if (!root.isValid())
		return false;
	root.resetIterateChildren();
	for (XmlElement child = name.length() == 0 ? root.iterateChildren() : root.iterateChildren(name);
	     child.isValid();
	     child = name.length() == 0 ? root.iterateChildren() : root.iterateChildren(name))
		visit(child);
	return true;
}

} // namespace OvGUI
