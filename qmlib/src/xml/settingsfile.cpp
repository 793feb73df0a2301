#include "xml/settingsfile.h"

#include "app/platform.h"
#include "base/debug.h"
#include "xml/xmlnode.h"

namespace {

// "<!-- ... -->", "<?xml ...?>" and "<!DOCTYPE ...>" stay in the tree as children.
bool IsMarkupDeclaration(str const& name)
{
	return name[0] == '!' || name[0] == '?';
}

} // namespace

bool LoadSettingsFile(str name)
{
	TXmlNode document;
	document.ParseFile(name.c_str());
	TXmlNode* settings = document.GetChild("settings");
	if (!settings) {
		// A missing file is no error, and a damaged compressed one has said so already;
		// a file that was read but is not a settings document is reported here.
		if (document.HasChildren() || document.GetContent().length() != 0)
			WriteDbgError("Settings file %s has no <settings> element; not read", name.c_str());
		return false;
	}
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
