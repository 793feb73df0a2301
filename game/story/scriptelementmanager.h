#pragma once

class GameWindow;

// The sprites that story scripts create, place in levels, turn and re-image, by id. The
// script elements and their script functions come with them; the session is kept here.
class ScriptElementManager {
public:
	explicit ScriptElementManager(GameWindow* game) : game(game) {}
	~ScriptElementManager() = default;
	ScriptElementManager(ScriptElementManager const&) = delete;
	ScriptElementManager& operator=(ScriptElementManager const&) = delete;

	GameWindow* getGameWindow() const { return game; }

private:
	GameWindow* game; // not owned: the session
};
