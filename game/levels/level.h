#pragma once

#include <list>
#include <memory>
#include <vector>

#include "base/str.h"
#include "toolkit/geometry/vector2d.h"

namespace OvGUI {
class Window;
} // namespace OvGUI

class DoorElement;
class ElementEngine;
class GameSession;
class LocalMusic;

// One place of the game world: a town, a stretch of countryside, a building, a boat or one
// of the two map levels. It holds the element engine with every layer and element, its place
// on a parent map, its doors, its music and its click-object numbering.
//
// A level is stored as a pair of files in the levels folder, both named after it: NAME.xml
// (plain or compressed XML: level settings, layers with entities, doors and chairs, load
// positions and ambient sounds) and NAME.bin (tiles and the tile grid, super tiles, wave
// makers, click objects, world-map positions and path nodes).
class Level {
public:
	// The binary file's version, written first and handed to every record reader.
	static constexpr int kFileVersion = 0;

	// game is null for a level loaded outside a session.
	Level(OvGUI::Window* window, GameSession* game);
	Level(Level const&) = delete;
	Level& operator=(Level const&) = delete;
	// Destroys the engine (and with it every element), then the local-music zones.
	~Level();

	// Reads NAME.xml, then NAME.bin (editorMode dissolves the tile grids into tile elements,
	// for re-saving). The file name becomes name only when both files were read whole; true
	// then. A level whose load did not fully succeed refuses to be saved afterwards, so a
	// damaged level is never written over its files.
	bool load(bool editorMode, str name);
	// Writes NAME.xml and NAME.bin; each file is replaced only once completely written. The
	// file name becomes name only when both succeeded. False, writing nothing, after a failed
	// load.
	bool save(str name);

	// One file each; file is the name with extension, relative to the levels folder.
	bool readXML(str file);
	bool writeXML(str file);
	bool readBinary(bool editorMode, str file);
	bool writeBinary(str file);

	// Once all levels are loaded: resolves the parent map level from its name in the session.
	void setPostLevelsLoadedVars();

	ElementEngine* getElementEngine() const { return engine.get(); }
	OvGUI::Window* getWindow() const { return window; }
	GameSession* getGame() const { return game; }
	str getFilename() const { return filename; }
	void setLevelID(int id) { levelId = id; }
	int getLevelID() const { return levelId; }
	str getParentMapLevelName() const { return parentMapLevelName; }
	Level* getParentMapLevel() const { return parentMapLevel; }
	OvGUI::Vector2d getParentMapPos() const { return parentMapPos; }
	// For levels made in memory (the level maker); a loaded level takes these from its file.
	void setParentMapLevelName(str name) { parentMapLevelName = name; }
	void setParentMapPos(OvGUI::Vector2d pos) { parentMapPos = pos; }

	// Raises the highest click-object id by one and returns it.
	int getUnusedClickObjectIDWithinLevel();
	// Raises the highest id to id when id is larger.
	void notifyClickObjectID(int id);

	// True only for the two map levels, "france" and "england", where horses may be ridden.
	bool allowVehicles() const;
	// The doors' reader appends each door it reads; the doors are elements owned by the engine.
	void addDoor(DoorElement* door) { doors.push_back(door); }
	std::list<DoorElement*> const& getDoors() const { return doors; }
	// Marks of the breadth-first search for a path of doors between levels; false and null
	// outside it (the search clears them before it returns).
	void setSearchVisited(bool v) { searchVisited = v; }
	bool getSearchVisited() const { return searchVisited; }
	void setSearchParentDoor(DoorElement* d) { searchParentDoor = d; }
	DoorElement* getSearchParentDoor() const { return searchParentDoor; }

	// ---- music ----
	// -1 for none.
	void setDefaultLevelSong(int song) { defaultSong = song; }
	int getDefaultLevelSong() const { return defaultSong; }
	void startDefaultMusic();
	void stopDefaultMusic();
	void updateLocalMusic(OvGUI::Vector2d point);
	// Takes the zone; returns its slot, the first free one or a new one at the end.
	int addLocalMusic(LocalMusic* zone);
	// Stops and destroys the zone in that slot and frees the slot; nothing for a free or
	// unknown slot.
	void removeLocalMusic(int slot);
	LocalMusic* getLocalMusic(int slot) const;
	size_t getLocalMusicCount() const;

	void update(bool frozen);
	void draw();

	// Frees the definition tables that level files name (those of the registered kinds,
	// LevelRecords: doors, chairs, click objects, wave makers; then entities and tiles); each is
	// made again on its next use.
	static void deleteDefinitionTables();

private:
	OvGUI::Window* window; // not owned
	GameSession* game;      // not owned; null outside a session
	str parentMapLevelName;
	Level* parentMapLevel = nullptr; // not owned
	OvGUI::Vector2d parentMapPos{0, 0};
	std::unique_ptr<ElementEngine> engine;
	str filename;
	int levelId = -1;
	int highestClickObjectId = 0;
	int gridSizeX = 0, gridSizeY = 0, gridOffsetX = 0, gridOffsetY = 0;
	bool showGrid = false;
	bool snapToGrid = false;
	bool loadFailed = false;
	std::vector<std::unique_ptr<LocalMusic>> localMusic;
	int defaultSong = -1;
	int defaultMusicRequest = -1;
	std::list<DoorElement*> doors;
	bool searchVisited = false;
	DoorElement* searchParentDoor = nullptr; // not owned
};
