/*
 * Serves texts from strings.xml through one shared table, loaded when the instance is first asked
 * for. A later reload reads the file into that same table.
 */
#include "toolkit/stringtable.h"

#include "xml/stringtable.h"
#include "toolkit/pathnames.h"

namespace OvGUI {

StringTable* StringTable::singleton = nullptr;

StringTable* StringTable::instance()
{
	if (!singleton) {
		singleton = new StringTable();
		singleton->reload();
	}
	return singleton;
}

void StringTable::deleteInstance()
{
	delete singleton;
	singleton = nullptr;
}

StringTable::StringTable() : table(std::make_unique<TStringTable>()) {}

StringTable::~StringTable() = default;

void StringTable::reload()
{
	table->LoadStringTable(Pathnames::instance()->getEditableAssets() + "strings.xml");
	table->mQuietMissing = true;
}

str StringTable::getString(str key, str p1, str p2, str p3, str p4, str p5)
{
	return table->GetString(key, p1, p2, p3, p4, p5);
}

bool StringTable::stringExists(str key)
{
	// Existence is judged by the returned text, so a key whose text equals the kMissing marker
	// counts as absent.
	return !(getString(key, "", "", "", "", "") == str(TStringTable::kMissing));
}

} // namespace OvGUI
