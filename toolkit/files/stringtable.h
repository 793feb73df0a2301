#pragma once

#include "base/str.h"

#include <memory>

class TStringTable;

namespace OvGUI {

// Every visible text of the game is fetched here by key, with up to five parameters that
// replace the markers %1% to %5% (the framework's substitution rules). An absent key gives
// "#####".
//
// The table is the editable assets folder's "strings.xml", loaded when the table is first
// used and again on reload(); missing keys are not logged. Until the platform hands out its
// own table, this keeps a framework table of its own.
class StringTable {
public:
	static StringTable* instance();
	static void deleteInstance();

	// Empties the table and loads "strings.xml" again.
	void reload();
	str getString(str key, str p1 = str(), str p2 = str(), str p3 = str(), str p4 = str(),
		str p5 = str());
	// True for a key whose text is empty too.
	bool stringExists(str key);

private:
	StringTable();
	~StringTable();
	friend std::default_delete<StringTable>;
	StringTable(StringTable const&) = delete;
	StringTable& operator=(StringTable const&) = delete;

	std::unique_ptr<TStringTable> table;
	static std::unique_ptr<StringTable> sInstance;
};

} // namespace OvGUI
