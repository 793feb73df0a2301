#pragma once

#include <memory>
#include <vector>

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
	// talks stay. A chat that changes the level itself ends with its current resume.
	void clearVisibleBubbles();
	// Starts the speaker's chat with the partner on the chat thread (made when there is
	// none): the speaker's chat script "chat_" + its name, called with the speaker's and the
	// partner's names; nothing without a chat script. The level switches the chat queued are
	// carried out at once, as after every resume of the chat.
	void startChat(CharacterElement* speaker, CharacterElement* partner);

	bool characterHasBubble(CharacterElement*) const { return false; }
	// A character leaves play (or dies): everything of the table that refers to it goes.
	// Nothing to drop while the table is empty.
	void removeAllReferencesForCharacter(CharacterElement*) {}
	// A character moves to another level or door: its bubbles go. Nothing while the table is
	// empty.
	void removeBubblesForCharacter(CharacterElement*) {}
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

	// ---- characters' talks (stand-ins until the waiting talks and chat bubbles exist) ----
	// A waiting talk with talker a and listener b exists (none yet).
	bool isWaitingTalk(CharacterElement*, CharacterElement*) const { return false; }
	// Marks the waiting talk of the pair as occurred (none to mark yet).
	void setWaitingTalkOccured(CharacterElement*, CharacterElement*) {}
	// The pair's waiting talk allows a chat, or there is none: true until waiting talks exist.
	bool allowChatWith(CharacterElement*, CharacterElement*) const { return true; }
	// The partner of the speaker's open chat bubble, or null (no chat bubbles yet).
	CharacterElement* getChatWithCharacter(CharacterElement*) const { return nullptr; }

	int getNumClickTutBubbles() const { return numClickTutBubbles; }
	void setNumClickTutBubbles(int n) { numClickTutBubbles = n; }
	// The attribute "numclicktutbubbles" of the persistent-statistics element; absent keeps
	// the count.
	void readXML(OvGUI::XmlElement& element);
	void writeXML(OvGUI::XmlElement& element);

private:
	// The level switches and script activations the chat asked for.
	void afterChatResume();

	GameWindow* game; // not owned: the session
	int numClickTutBubbles = 0;
	std::unique_ptr<ScriptThread> chatThread;
	// Chat threads let go while they may still be running (a chat that cleared the bubbles
	// from inside its own resume); deleted at the next update.
	std::vector<std::unique_ptr<ScriptThread>> retiredChats;
	int justFinishedWaiting = 0;
};
