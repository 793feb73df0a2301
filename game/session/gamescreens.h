#pragma once

#include "base/str.h"

class ComicManager;
class GameWindow;

// The screens the game window changes to or tells of its session, as it asks of them. The
// start-up builds them and they lie above the session, so each implements what the game
// window asks of it here; the game window finds it by its window name ("levelup",
// "gameretrywindow", "comicwindow", "gamemap"; the inventory is InventoryScreen).

// The level-up window, laid over the paused game.
class LevelUpScreen {
public:
	virtual void setGameWindow(GameWindow* game) = 0;
	// The levels and the four stats before and after.
	virtual void init(int oldLevel, int newLevel, int oldMelee, int newMelee, int oldDefence,
		int newDefence, int oldHonour, int newHonour, int oldRanged, int newRanged) = 0;

protected:
	~LevelUpScreen() = default;
};

// The retry screen after a failed game.
class RetryScreen {
public:
	virtual void setExplanation(str text) = 0;

protected:
	~RetryScreen() = default;
};

// The comic screen, which shows the session's comic.
class ComicScreen {
public:
	virtual void setComicManager(ComicManager* manager) = 0;
	virtual ComicManager* getComicManager() const = 0;
	virtual void setReturnToMainMenu(bool on) = 0;

protected:
	~ComicScreen() = default;
};

// The map screen, which reads the city maps again for a new session.
class MapScreen {
public:
	virtual void readVectorMaps() = 0;

protected:
	~MapScreen() = default;
};
