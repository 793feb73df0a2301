#include "xml/settingsfile.h"

#include <cstring>

#include "app/platform.h"
#include "base/debug.h"
#include "files/file.h"
#include "xml/xmlnode.h"

namespace {

// The start of a file looked at to tell whether it is XML at all.
constexpr size_t kSniffBytes = 4096;
// A settings file is a few lines that a person writes; one larger than this is none.
constexpr uint32_t kMaxSettingsBytes = 1u << 20;

// "<!-- ... -->", "<?xml ...?>" and "<!DOCTYPE ...>" stay in the tree as children.
bool IsMarkupDeclaration(str const& name)
{
	return name[0] == '!' || name[0] == '?';
}

bool IsBlank(unsigned char c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Why a file that starts with these bytes cannot be an XML document; null when it can.
// wholeFile: the bytes are all of the file. "ZXML" blocks are left to the parser, which
// reports their damage itself.
char const* NotXmlReason(unsigned char const* bytes, size_t count, bool wholeFile)
{
	if (count == 0)
		return "the file is empty";
	if (count >= 4 && std::memcmp(bytes, "ZXML", 4) == 0)
		return nullptr;
	if (std::memchr(bytes, 0, count))
		return "it holds zero bytes, so it is not XML text";
	size_t i = 0;
	if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
		i = 3; // a UTF-8 byte order mark
	while (i < count && IsBlank(bytes[i]))
		++i;
	if (i == count)
		return wholeFile ? "it holds nothing but blanks" : nullptr;
	if (bytes[i] != '<')
		return "it does not begin with '<', so it is not XML";
	return nullptr;
}

} // namespace

bool LoadSettingsFile(str name)
{
	{
		auto file = std::make_unique<TFile>();
		if (!file->OpenToRead(name, kFileReadBinary, kMaxSettingsBytes, "Settings file")) {
			// A missing file is no error; a folder in its place is, and so is one too large
			// (said already).
			if (!file->RefusedAsTooLarge() && TFile::WhyUnreadable(name) != str("missing"))
				TFile::ReportUnreadable("Settings file", name);
			return false;
		}
		unsigned char head[kSniffBytes];
		size_t got = qm_read(file.get(), head, sizeof head);
		if (char const* reason = NotXmlReason(head, got, got < sizeof head)) {
			WriteDbgError("Settings file %s is damaged: %s; not read, the defaults stay", name.c_str(),
				reason);
			return false;
		}
	}
	uint32_t const errorsBefore = DbgErrorCount();
	TXmlNode document;
	TXmlDamage damage;
	document.ParseFile(name.c_str(), &damage, kMaxSettingsBytes, "Settings file");
	TXmlNode* settings = document.GetChild("settings");
	if (!settings) {
		// A damaged compressed document or one too large has been reported by the parser, by
		// name; anything else that is no settings document is reported here.
		if (damage.Found())
			WriteDbgError("Settings file %s is damaged from line %u: %s; not read, the defaults "
				"stay", name.c_str(), unsigned(damage.mLine), damage.mWhat.c_str());
		else if (!damage.mTooLarge && DbgErrorCount() == errorsBefore)
			WriteDbgError("Settings file %s has no <settings> element; not read, the defaults stay",
				name.c_str());
		return false;
	}
	if (damage.Found())
		WriteDbgError("Settings file %s is damaged from line %u: %s; what could be read is used",
			name.c_str(), unsigned(damage.mLine), damage.mWhat.c_str());
	settings->ResetChildren();
	str key;
	TXmlNode* entry = nullptr;
	while (settings->GetNextChild(&key, &entry)) {
		if (key.length() == 0 || IsMarkupDeclaration(key))
			continue;
		TPlatform::SetConfig(key, entry->GetContent());
	}
	return true;
}
