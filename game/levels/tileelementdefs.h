#pragma once

#include <map>
#include <memory>

#include "base/str.h"
#include "game/levels/tileelementdef.h"

// The table of tile definitions, read once from "tiledefs.xml" in the editable-assets folder
// (root element of any name, children "tiledef" as TileElementDef describes). A later
// definition of a name replaces an earlier one; a missing file leaves the table empty.
class TileElementDefs {
public:
	static TileElementDefs* instance();
	static void deleteInstance();

	~TileElementDefs();
	TileElementDefs(TileElementDefs const&) = delete;
	TileElementDefs& operator=(TileElementDefs const&) = delete;

	// Null for an unknown name.
	TileElementDef* get(str name) const;
	// Advances every animated definition once (once per frame, so every tile of one kind
	// shows the same frame).
	void update();
	void readXML();
	size_t size() const { return defs.size(); }
	str getPath() const { return path; }

private:
	TileElementDefs();

	static std::unique_ptr<TileElementDefs> sInstance;

	str path;
	std::map<str, std::unique_ptr<TileElementDef>> defs;
};
