#pragma once

#include <map>

#include "base/str.h"

class ChairElement;
class GameSession;

// The session's index of the chairs of every level by their unique names, for the scripts
// that seat characters and for sitting goals. The chairs belong to their levels' layers.
class ChairElementManager {
public:
	explicit ChairElementManager(GameSession* game) : game(game) {}
	~ChairElementManager() = default;
	ChairElementManager(ChairElementManager const&) = delete;
	ChairElementManager& operator=(ChairElementManager const&) = delete;

	// The first chair of a name keeps it; a later one is linked with it as its duplicate
	// (both ways; a third re-links the first to the third). The empty name counts as a name.
	void addChair(ChairElement* chair);
	// The chair registered first under the name, or null.
	ChairElement* get(str name) const;
	bool elementExists(str name) const { return chairs.count(name) != 0; }

	GameSession* getGameWindow() const { return game; }

private:
	GameSession* game; // not owned: the session
	std::map<str, ChairElement*> chairs; // not owning
};
