#pragma once

#include <memory>

struct lua_State;

namespace OvGUI {
class Button;
}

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
	// level-up window now: while no dialogue is open.
	bool allowGeneralAction(bool /*countRefusal*/) const { return !hasActiveTutorialDialogue(); }
	bool allowLevelUpWindow(bool /*countRefusal*/) const { return !hasActiveTutorialDialogue(); }
	// Ends every tutorial in progress (death, a failed game); none runs yet.
	void clear() {}
	void buttonUsed(OvGUI::Button*) {}

	int getUpdateCount() const { return updates; }

	// hasActiveTutorialDialogue() for scripts: a boolean.
	int luaHasActiveTutorialDialogue(lua_State* L);

private:
	TutorialManager() = default;

	static std::unique_ptr<TutorialManager> sInstance;

	int updates = 0;
};
