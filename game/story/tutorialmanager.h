#pragma once

#include "base/str.h"

#include <memory>
#include <utility>
#include <vector>

struct lua_State;

namespace OvGUI {
class Button;
}

class Element;

// STAND-IN until the tutorials are built: a tutorial manager that never has a dialogue open;
// its frame update and drawing do nothing, and it lets every button be used.
class TutorialManager {
public:
	static TutorialManager* instance();
	static void deleteInstance();

	void update() { ++updates; }
	void draw() {}
	bool hasActiveTutorialDialogue() const { return false; }
	bool allowButtonUse(OvGUI::Button*, bool /*countRefusal*/) { return true; }
	// Whether the game may leave for another screen (a comic, the pause screen) or open the
	// level-up window now: while no dialogue is open. Asked with countRefusal true, it is a
	// moment a tutorial may react to (a click while the game is frozen).
	bool allowGeneralAction(bool countRefusal)
	{
		if (countRefusal)
			++generalActionReactions;
		return !hasActiveTutorialDialogue();
	}
	bool allowLevelUpWindow(bool /*countRefusal*/) const { return !hasActiveTutorialDialogue(); }
	// Ends every tutorial in progress (death, a failed game); none runs yet.
	void clear() {}
	void buttonUsed(OvGUI::Button* b) { lastButtonUsed = b; }
	// The player's clicks in the game: a walk to a level point and a click on an element.
	// Every one is allowed; the tells are only counted.
	bool allowWalkToPoint(int /*x*/, int /*y*/, bool /*countRefusal*/) const { return true; }
	void walkToPoint(int /*x*/, int /*y*/) { ++walksTold; }
	bool allowElementClick(Element*, bool /*countRefusal*/) const { return true; }
	void elementClicked(Element*) { ++elementClicks; }
	// A click on the inventory slot (x, y): always allowed.
	bool allowInvItemClick(int /*x*/, int /*y*/, bool /*countRefusal*/) const { return true; }
	void invItemClicked(int /*x*/, int /*y*/) {}
	// A click that closes the bubble of that id: always allowed; the tells are recorded.
	bool allowBubbleClick(int /*bubbleId*/, bool /*countRefusal*/) const { return true; }
	void bubbleClicked(int bubbleId) { bubblesClicked.push_back(bubbleId); }
	// Starts the tutorial dialogue "tutorial_" + name with the number; the stand-in only
	// records the request (no dialogue opens).
	void setDialogueScript(str name, int number) { dialogueScripts.emplace_back(name, number); }

	// What reached the stand-in, for the session's tests.
	int getGeneralActionReactions() const { return generalActionReactions; }
	int getWalksTold() const { return walksTold; }
	int getElementClicks() const { return elementClicks; }
	OvGUI::Button* getLastButtonUsed() const { return lastButtonUsed; }
	std::vector<int> const& getBubblesClicked() const { return bubblesClicked; }
	std::vector<std::pair<str, int>> const& getDialogueScripts() const { return dialogueScripts; }

	int getUpdateCount() const { return updates; }

	// hasActiveTutorialDialogue() for scripts: a boolean.
	int luaHasActiveTutorialDialogue(lua_State* L);

private:
	TutorialManager() = default;

	static std::unique_ptr<TutorialManager> sInstance;

	int updates = 0;
	int generalActionReactions = 0;
	int walksTold = 0;
	int elementClicks = 0;
	OvGUI::Button* lastButtonUsed = nullptr; // compared only, never followed
	std::vector<int> bubblesClicked;
	std::vector<std::pair<str, int>> dialogueScripts;
};
