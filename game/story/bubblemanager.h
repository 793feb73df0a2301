#pragma once

#include <memory>

namespace OvGUI {
class XmlElement;
}

class CharacterElement;
class GameWindow;
class ScriptThread;

// The keeper of the session's speech and thought bubbles: creates them for scripts, places
// them clear of each other and of characters, updates, closes and draws them, runs character
// chats on its one chat thread (the world freezes while a chat runs), keeps the waiting talks
// scripts wait on, and counts the click tutorials shown for bubbles (kept in the persistent
// statistics as the attribute "numclicktutbubbles").
//
// The bubbles themselves, their placement and the waiting talks come with the bubbles; until
// then the table is empty and every query answers as for an empty table.
class BubbleManager {
public:
	explicit BubbleManager(GameWindow* game);
	~BubbleManager();
	BubbleManager(BubbleManager const&) = delete;
	BubbleManager& operator=(BubbleManager const&) = delete;

	// Once a frame: resumes a running chat and counts down the frames after a waiting talk.
	void update();
	void draw() {}
	// Called when the active level changes: the bubbles and the chat thread go; waiting
	// talks stay.
	void clearVisibleBubbles();

	bool characterHasBubble(CharacterElement*) const { return false; }
	bool hasClickableBubble() const { return false; }
	// -1: no bubble is clickable.
	int getDefaultClosableID() const { return -1; }
	// Clicks the bubble of the id when it is highlightable (none yet).
	void messageKeyClose(int) {}
	// A chat script is running.
	bool isChatScriptActive() const;
	bool freezeGameDueToTalk() const { return isChatScriptActive(); }
	// True for the two frames after a waiting talk has occurred.
	bool getJustFinishedWaiting() const { return justFinishedWaiting > 0; }

	int getNumClickTutBubbles() const { return numClickTutBubbles; }
	void setNumClickTutBubbles(int n) { numClickTutBubbles = n; }
	// The attribute "numclicktutbubbles" of the persistent-statistics element; absent keeps
	// the count.
	void readXML(OvGUI::XmlElement& element);
	void writeXML(OvGUI::XmlElement& element);

private:
	GameWindow* game; // not owned: the session
	int numClickTutBubbles = 0;
	std::unique_ptr<ScriptThread> chatThread;
	int justFinishedWaiting = 0;
};
