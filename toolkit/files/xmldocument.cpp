#include "toolkit/files/xmldocument.h"
#include "toolkit/files/wholedata.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

#include "crypto/encrypt.h"
#include "files/file.h"
#include "xml/xmlnode.h"
#include "base/dbgfilereport.h"
#include "base/debug.h"

namespace OvGUI {

namespace {

std::atomic<bool> wholeDataExpected{false};

} // namespace

void setWholeDataExpected(bool on)
{
	wholeDataExpected = on;
}

bool isWholeDataExpected()
{
	return wholeDataExpected;
}

XmlDocument::XmlDocument(str path, bool encrypted, char const* what, uint32_t maxBytes)
	: documentNode(std::make_unique<TXmlNode>()), encrypted(encrypted),
	  report(std::make_unique<TDbgFileReport>(what ? what : "XmlDocument", path,
		  TDbgFileReport::kCurrent))
{
	// Whether a file was there to read, so that one that gives no element is reported.
	bool present = false;
	bool tooLarge = false;
	TXmlDamage damage;
	char const* const named = what ? what : "XmlDocument";
	if (encrypted)
		maxBytes = std::min(maxBytes, kMaxEncryptedSize);
	if (!encrypted) {
		present = TFile::Exists(path);
		documentNode->ParseFile(path.c_str(), &damage, maxBytes, named);
		tooLarge = damage.mTooLarge;
	} else {
		TFile file;
		bool const opened = file.OpenToRead(path, kFileReadBinary, maxBytes, named);
		tooLarge = file.RefusedAsTooLarge();
		present = opened || tooLarge;
		if (opened) {
			int64_t size = file.Size();
			if (size > 0) {
				std::vector<char> text(static_cast<size_t>(size) + 1, 0);
				size_t got = file.Read(text.data(), static_cast<size_t>(size));
				text[got] = 0;
				file.Close();
				TEncrypt cipher(TEncrypt::GetConfiguredKeyText());
				str plain = cipher.DecryptStr(str(text.data()));
				if (plain.length() > 0)
					documentNode->ParseString(plain.c_str(), plain.length(), &damage);
			}
		}
	}
	loadOkay = documentNode->HasChildren();
	damaged = damage.Found();
	// A file too large has been named already: it gives no element, as a damaged one.
	if (!present && !tooLarge) {
		// A file the game can do without may be missing, and so may one it needs while the
		// program has not said that its whole data is meant to be there; a folder where it
		// should be is never right.
		if ((what && wholeDataExpected) || TFile::WhyUnreadable(path) != str("missing"))
			TFile::ReportUnreadable(what, path);
	} else if (!loadOkay && !tooLarge) {
		WriteDbgError("XmlDocument: %s holds no XML element: damaged", path.c_str());
	} else if (damaged) {
		// The first fault of the file's one line; what the reader then finds is counted in it.
		report->Fault("damaged from line %u: %s", unsigned(damage.mLine), damage.mWhat.c_str());
	}
	documentNode->ResetChildren();
}

XmlDocument::XmlDocument(bool encrypted)
	: documentNode(std::make_unique<TXmlNode>()), encrypted(encrypted)
{
}

XmlDocument::~XmlDocument()
{
	finishReading();
}

void XmlDocument::finishReading()
{
	if (report)
		report->Finish();
}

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

bool XmlDocument::saveFile(str path, uint32_t maxBytes)
{
	if (encrypted)
		maxBytes = std::min(maxBytes, kMaxEncryptedSize);
	XmlElement root = getRoot();
	if (!root.isValid()) {
		WriteDbgWarning("XmlDocument: nothing to save in %s", path.c_str());
		return false;
	}
	bool const tell = TFile::WriteErrorsLogged();
	// Never a file that a reader of the same bound would refuse: the old one stays.
	auto refuse = [&] {
		TFile::NoteWriteError(EFBIG);
		if (tell)
			WriteDbgError("XmlDocument: %s would be larger than %u bytes, more than can be read "
				"back; not written", path.c_str(), unsigned(maxBytes));
		return false;
	};
	str text = root.getNode()->AsString(maxBytes);
	if (text.length() == 0)
		return refuse();
	if (encrypted) {
		TEncrypt cipher(TEncrypt::GetConfiguredKeyText());
		text = cipher.EncryptStr(text);
		if (text.length() == 0) {
			if (tell)
				WriteDbgError("XmlDocument: %s could not be enciphered", path.c_str());
			return false;
		}
		if (text.length() > maxBytes)
			return refuse();
	}
	TFile file;
	if (!file.Open(path, kFileWriteBinary)) {
		if (tell)
			WriteDbgError("XmlDocument: %s cannot be opened for writing", path.c_str());
		return false;
	}
	if (file.Write(text.c_str(), text.length()) != text.length()) {
		file.Abandon();
		if (tell)
			WriteDbgError("XmlDocument: %s was not written", path.c_str());
		return false;
	}
	// A file that cannot be completed is named by the file layer.
	return file.Close();
}

bool XmlDocument::forEachRootChild(str path, bool encrypted, str name,
	std::function<void(XmlElement&)> const& visit, char const* what)
{
	XmlDocument doc(path, encrypted, what);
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
