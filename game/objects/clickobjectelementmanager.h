#pragma once

#include <map>
#include <vector>

#include "base/str.h"

namespace OvGUI {
class BinaryFile;
}

class ClickObjectElement;
class GameWindow;

// The session's index of the click objects of every level: gives each its global id (the
// number scripts, tutorials and mission markers know it by), finds objects by name, and saves
// and restores the state of the objects whose kind remembers it. The objects belong to their
// levels' layers.
//
// The saved state, a block of the progress binary file:
//   int count                  objects whose kind has rememberstate, in id order
//   per object: int level id, int id within level, int tile state, bool highlightable
//               (the raw flag), bool resetting, double reset time (game time)
// Objects are keyed by (level id, id within level): global ids are not saved.
class ClickObjectElementManager {
public:
	static constexpr int kVarsRecordBytes = 4 + 4 + 4 + 4 + 4 + 8;

	explicit ClickObjectElementManager(GameWindow* game) : game(game) {}
	~ClickObjectElementManager() = default;
	ClickObjectElementManager(ClickObjectElementManager const&) = delete;
	ClickObjectElementManager& operator=(ClickObjectElementManager const&) = delete;

	// Gives the object the next id (the first empty slot, else a new one), files it under its
	// name when it has one (a later object of the name replaces an earlier one) and returns
	// the id.
	int addClickObject(ClickObjectElement* object);
	// Null for an id outside the slots.
	ClickObjectElement* getClickObjectFromID(int id) const;
	// Null when no object has the name.
	ClickObjectElement* getClickObjectFromName(str name) const;
	int getCount() const { return int(objects.size()); }

	void writeVarsBinary(OvGUI::BinaryFile& file, int version);
	// Applies each record to the remembering object of the same key; records that match no
	// object are dropped, objects without a record keep their state. A damaged block (a count
	// that cannot fit, a short file) applies nothing and leaves the file marked damaged for
	// its reader to report.
	void readVarsBinary(OvGUI::BinaryFile& file, int version);

	GameWindow* getGameWindow() const { return game; }

private:
	GameWindow* game; // not owned: the session
	std::map<str, ClickObjectElement*> names; // not owning
	std::vector<ClickObjectElement*> objects;  // not owning; the index is the id
};
