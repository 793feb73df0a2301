#pragma once

#include "base/str.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct lua_State;

namespace OvGUI {
class Button;
}

class Element;
class ScriptThread;
class TutorialDialogue;

// The tutorials: a tutorial is the Lua function "tutorial_" + its name, run on its own script
// thread, which opens one box (TutorialDialogue) with script functions, waits in yields until
// the player has done what the box asks, and removes it. The toolkit's main loop updates and
// draws the manager each frame, above everything else; input code all over the game asks it
// before acting and reports what the player did. Every question answers true and every
// report does nothing while no box is open.
//
// A process-wide singleton: the session deletes it at its end, so each session starts with
// no box and no tutorial thread. Main thread only.
class TutorialManager {
public:
	// How many of the latest tutorial starts the record for the tests keeps.
	static constexpr size_t kDialogueScriptsKept = 16;

	static TutorialManager* instance();
	static void deleteInstance();
	static TutorialManager* getInstanceIfAny() { return sInstance.get(); }
	~TutorialManager();
	TutorialManager(TutorialManager const&) = delete;
	TutorialManager& operator=(TutorialManager const&) = delete;

	// Ends the box and the tutorial thread.
	void clear();
	// Starts the tutorial of that name with the number (the function gets both), ending a
	// tutorial that still runs. Asked from inside the running tutorial's own thread, the new
	// one starts as soon as that resume has returned.
	void setDialogueScript(str name, int number);
	// A new box becomes the open one (the old one, if any, is closed first).
	void addDialogue();
	void removeDialogue();
	void setText(str text);
	bool hasActiveTutorialDialogue() const { return dialogue != nullptr; }
	TutorialDialogue* getDialogue() const { return dialogue.get(); }
	// A tutorial thread is suspended in a yield, to be resumed next frame.
	bool hasTutorialThread() const;

	// Resumes the tutorial thread, lets a finished one go, updates the box.
	void update();
	void draw();

	// The open box's answers; true without a box. count adds a refusal to the box's count.
	bool allowButtonUse(OvGUI::Button* button, bool count);
	bool allowElementClick(Element* element, bool count);
	bool allowBubbleClick(int bubbleId, bool count);
	bool allowInvItemClick(int x, int y, bool count);
	bool allowWalkToPoint(int x, int y, bool count);
	bool allowLevelUpWindow(bool count);
	bool allowGeneralAction(bool count);
	// What the player did, told to the open box.
	void buttonUsed(OvGUI::Button* button);
	void elementClicked(Element* element);
	void bubbleClicked(int bubbleId);
	void invItemClicked(int x, int y);
	void walkToPoint(int x, int y);

	// What reached the manager, for the session's tests.
	int getGeneralActionReactions() const { return generalActionReactions; }
	int getWalksTold() const { return walksTold; }
	int getElementClicks() const { return elementClicks; }
	OvGUI::Button* getLastButtonUsed() const { return lastButtonUsed; }
	std::vector<int> const& getBubblesClicked() const { return bubblesClicked; }
	// The latest tutorials asked for (at most kDialogueScriptsKept), oldest first.
	std::vector<std::pair<str, int>> const& getDialogueScripts() const { return dialogueScripts; }
	int getUpdateCount() const { return updates; }

	// ---- script functions ----
	int luaAddDialogue(lua_State* L);
	int luaRemoveDialogue(lua_State* L);
	int luaSetTutMinSize(lua_State* L);
	int luaSetTutText(lua_State* L);
	int luaTutAutoPlacement(lua_State* L);
	int luaTutManualPlacement(lua_State* L);
	int luaSetAllowButton(lua_State* L);
	int luaSetAllowElementClick(lua_State* L);
	int luaSetAllowClickObjectClick(lua_State* L);
	int luaSetAllowPickUpClick(lua_State* L);
	int luaSetAllowCharacterClick(lua_State* L);
	int luaSetAllowDoorClick(lua_State* L);
	int luaSetAllowBubbleClick(lua_State* L);
	int luaSetAllowInvItemClick(lua_State* L);
	int luaSetAllowWalkToAnyPoint(lua_State* L);
	int luaSetCustomCircle(lua_State* L);
	int luaSetCustomSpriteCircle(lua_State* L);
	int luaSetCircleOpenCorner(lua_State* L);
	int luaSetCircleColour(lua_State* L);
	int luaSetTutHasOkButton(lua_State* L);
	int luaSetTutHasYesNoButton(lua_State* L);
	int luaTutGetYesClicked(lua_State* L);
	int luaTutGetNoClicked(lua_State* L);
	int luaSetDialogueScript(lua_State* L);
	int luaHasActiveTutorialDialogue(lua_State* L);
	int luaDidTutorialAllowedAction(lua_State* L);
	int luaSetTutInvisibleCircle(lua_State* L);

private:
	TutorialManager();

	// Called for every element that goes away: the box may not keep it as its target.
	static void forgetElement(Element* element);
	void startTutorial(str name, int number);
	// Lets the tutorial thread go now, or, while a resume is on the stack, right after it.
	void retireThread();
	// Runs a resume or start of the tutorial thread, then carries out what it asked for
	// meanwhile (a thread to let go, a tutorial to start).
	template <class F>
	void runThread(F&& resume);

	static std::unique_ptr<TutorialManager> sInstance;

	std::unique_ptr<TutorialDialogue> dialogue;
	std::unique_ptr<ScriptThread> tutorialThread;
	// Threads let go while a resume was on the stack, deleted after it returns.
	std::vector<std::unique_ptr<ScriptThread>> retiredThreads;
	// A tutorial asked for from inside a resume, started after it returns.
	std::optional<std::pair<str, int>> pendingStart;
	int resuming = 0;

	int updates = 0;
	int generalActionReactions = 0;
	int walksTold = 0;
	int elementClicks = 0;
	OvGUI::Button* lastButtonUsed = nullptr; // compared only, never followed
	std::vector<int> bubblesClicked;
	std::vector<std::pair<str, int>> dialogueScripts;
};
