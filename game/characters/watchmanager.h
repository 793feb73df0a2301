#pragma once

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/str.h"
#include "game/levels/scriptquota.h"

class CharacterElement;
class CharacterManager;
class Element;
class GameSession;
struct lua_State;

// One watch on an element: timed (counts down, then ends) or unlimited (held until removed
// by its slot number).
struct WatchVars {
	static constexpr int kTimed = 0;
	static constexpr int kUnlimited = 1;

	int kind = kTimed;
	double secondsLeft = 0;
};

// The watches held on one element, in slots; an empty slot is reused by the next watch.
class WatchSubject {
public:
	explicit WatchSubject(Element* e) : element(e) {}

	Element* getElement() const { return element; }
	// Passes the flag to the element's setInWatchManager.
	void setElementWatched(bool watched);
	// The first empty slot, or a new one at the end.
	int getFreeWatchSpot();
	int addWatchUnlimited();
	void addWatchTimed(double seconds);
	// Empties the slot; numbers outside the slots and empty slots are ignored.
	void remove(int slot);
	// No unlimited watch and no timed watch with time left.
	bool isDone() const;
	// Counts the timed watches down (dropping those run out), then updates the element, or,
	// while the game is frozen and the element does not ignore the freeze, only keeps a
	// character's pieces visible.
	void update(bool gameFrozen);
	// For a character its name and ": ", then the slots: "Unlimited" or "Timed <seconds>",
	// separated by ", ".
	str getWatchInfo() const;
	std::vector<std::unique_ptr<WatchVars>> const& getWatches() const { return watches; }

private:
	Element* element; // not owned
	std::vector<std::unique_ptr<WatchVars>> watches;
};

// Keeps chosen elements updating outside the active level: an element holding at least one
// watch is updated once per frame by the watch manager, wherever it is, and the element
// engine leaves it alone (Element::isUpdatedElsewhere). The session owns one and updates it
// right after the active level.
//
// An element's update may add or remove watches (scripts, goals, the combat engine); the
// pass then starts again, skipping the elements already updated, so that each is updated
// exactly once a frame.
//
// Scripts keep at most kMaxWatches watches on one element (ScriptQuota): past it the add
// functions add nothing ("addWatchCharacterUnlimited" returns -1).
class WatchManager {
public:
	static constexpr size_t kMaxWatches = 100;

	explicit WatchManager(GameSession* game) : gameWindow(game) {}
	WatchManager(WatchManager const&) = delete;
	WatchManager& operator=(WatchManager const&) = delete;
	// Deletes the subjects; the elements are not told.
	~WatchManager();

	// Returns the watch's slot number.
	int addWatchUnlimited(Element* e);
	void addWatchTimed(Element* e, double seconds);
	// Removes the watch in that slot; an element whose watches are done stops being watched.
	void removeWatched(Element* e, int slot);
	// The element stops being watched at once.
	void removeAllReferencesForElement(Element* e);
	// By character name through the character manager; -1 (or nothing) for an unknown name.
	int addWatchCharacterUnlimited(str name);
	void addWatchCharacterTimed(str name, double seconds);
	void removeWatchCharacter(str name, int slot);
	// The character manager the name lookups use in place of the game window's (a test
	// without a session).
	void setCharacterManager(CharacterManager* m) { characterManager = m; }

	void update(bool gameFrozen);
	// The subjects' texts joined with "\n".
	str getWatchInfo() const;
	bool isWatched(Element* e) const { return find(e) != subjects.end(); }
	// The watches held on the element.
	size_t getWatchCount(Element* e) const;
	// Whether a script may add one more watch on the element (see kMaxWatches).
	bool allowsWatch(lua_State* L, char const* function, Element* e);
	size_t getNumWatched() const { return subjects.size(); }

	// Script functions (registered by the script manager). The vehicle forms look the name up
	// among the characters, as the character forms do; slot numbers are rounded.
	int luaAddWatchCharacterUnlimited(lua_State* L);
	int luaAddWatchCharacterTimed(lua_State* L);
	int luaRemoveWatchCharacter(lua_State* L);
	int luaGetWatchInfo(lua_State* L);

private:
	using Subjects = std::vector<std::pair<Element*, std::unique_ptr<WatchSubject>>>;
	Subjects::iterator find(Element* e);
	Subjects::const_iterator find(Element* e) const;

	// In the order the elements began to be watched, so that the watched elements update in
	// the same order in every run (an order by address would differ from run to run).
	Subjects subjects;

	// The character of that name, through the set character manager or the game window's.
	CharacterElement* characterNamed(str const& name) const;
	GameSession* gameWindow;                       // not owned
	CharacterManager* characterManager = nullptr; // not owned
	bool subjectsChanged = false;
	ScriptQuota quota{"watches on one character", kMaxWatches};
	// Inside update's pass; subjects removed meanwhile wait in dead until it ends.
	bool updating = false;
	std::vector<std::unique_ptr<WatchSubject>> dead;
	// Takes the subject out of the list (into dead during a pass).
	void retire(Subjects::iterator it);
};
