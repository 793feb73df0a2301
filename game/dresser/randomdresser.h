#pragma once

#include <memory>
#include <vector>

#include "toolkit/colour.h"

class GameWindow;

// Gives characters without a fixed costume a complete outfit drawn from a clothing set,
// repeatably from a value and a seed, through the story's script functions. The dresser
// finds the characters by name through the game window's character manager.
//
// A singleton: made on first use with all its tables in memory; it reads and writes no
// files. The clothing sets and the dressing itself come with the character pieces they
// name.
class RandomDresser {
public:
	static RandomDresser* instance();
	static void deleteInstance();

	RandomDresser(RandomDresser const&) = delete;
	RandomDresser& operator=(RandomDresser const&) = delete;

	void setGameWindow(GameWindow* g) { gameWindow = g; }
	GameWindow* getGameWindow() const { return gameWindow; }
	// Seven hair colours and five skin colours, all opaque.
	std::vector<OvGUI::Colour> const& getHairColours() const { return hairColours; }
	std::vector<OvGUI::Colour> const& getSkinColours() const { return skinColours; }

private:
	RandomDresser();

	static std::unique_ptr<RandomDresser> sInstance;

	GameWindow* gameWindow = nullptr; // not owned
	std::vector<OvGUI::Colour> hairColours;
	std::vector<OvGUI::Colour> skinColours;
};
