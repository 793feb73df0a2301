/*
 * Looks up the game's texts in a framework table that is filled when the instance is first asked
 * for.
 */
#include "toolkit/files/stringtable.h"

#include "xml/stringtable.h"
#include "toolkit/files/pathnames.h"

namespace OvGUI {

std::unique_ptr<StringTable> StringTable::sInstance;

StringTable* StringTable::instance()
{
	if (!sInstance) {
		sInstance.reset(new StringTable());
		sInstance->reload();
	}
	return sInstance.get();
}

void StringTable::deleteInstance()
{
	sInstance.reset();
}

StringTable::StringTable() : table(std::make_unique<TStringTable>()) {}

StringTable::~StringTable() = default;

void StringTable::reload()
{
	table->LoadStringTable(Pathnames::instance()->getEditableAssets() + "strings.xml");
	// Set after loading, so it applies to the lookups that follow.
	table->mQuietMissing = true;
}

str StringTable::getString(str key, str p1, str p2, str p3, str p4, str p5)
{
	return table->GetString(key, p1, p2, p3, p4, p5);
}

bool StringTable::stringExists(str key)
{
	// Existence is judged by the returned text, so a key whose text equals the missing marker
	// counts as absent.
	return !(getString(key, "", "", "", "", "") == str(TStringTable::kMissing));
}

} // namespace OvGUI
