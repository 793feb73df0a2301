#pragma once

#include "base/str.h"
#include "game/characters/chatbubbles.h"
#include "game/levels/scriptquota.h"
#include "toolkit/geometry/vector2d.h"

#include <list>
#include <memory>
#include <vector>

struct lua_State;

namespace OvGUI {
class XmlElement;
}

class Bubble;
class CharacterElement;
class StorySession;
class ScriptThread;

// A pair of characters a script waits on: it learns when the talker has walked up to the
// listener, and may keep the listener's ordinary chat from running then.
struct WaitingTalk {
	CharacterElement* talker = nullptr; // not owned
	CharacterElement* listener = nullptr; // not owned
	bool allowChat = false;
	bool occurred = false;
};

// The keeper of the session's speech and thought bubbles: creates them for scripts and hands
// back their ids (slots of its table; a freed slot is reused, lowest first), places every new
// bubble beside its speaker clear of other bubbles, of characters, of the screen edge and of
// the HUD (relaxing these rules step by step when no place is free; a bubble placed anyhow
// still keeps itself whole on the screen and off the HUD), updates, closes, deletes and
// draws them, runs character chats on its one chat thread (the world freezes while a chat
// runs), keeps the waiting talks scripts wait on, and counts the clickable bubbles shown, which
// decides how soon the click tutorial comes (kept in the persistent statistics as the
// attribute "numclicktutbubbles").
//
// Scripts and tutorial functions run from inside the manager's own passes (the chat's resume,
// the click tutorial) and may add or delete bubbles there, so every pass over the tables goes
// by index and reads the size again at each step.
//
// What scripts keep here is bounded (ScriptQuota): kMaxBubbles bubbles, kMaxWaitingTalks
// waiting talks, and kMaxBubbleOptions options in one bubble (the further options of a call
// are left out); a refused bubble or talk gives -1.
//
// Main thread only.
class BubbleManager final : public ChatBubbles {
public:
	static constexpr size_t kMaxBubbles = 200;
	static constexpr size_t kMaxWaitingTalks = 200;
	static constexpr size_t kMaxBubbleOptions = 20;

	// Placement passes, from strictest to none.
	enum Pass { kAvoidAll = 0, kAvoidPlayerAndSpeakers = 1, kAvoidBubbles = 2, kAnywhere = 3 };

	explicit BubbleManager(StorySession* game);
	~BubbleManager();
	BubbleManager(BubbleManager const&) = delete;
	BubbleManager& operator=(BubbleManager const&) = delete;

	// Once a frame: resumes a running chat, then closes, updates and auto-deletes bubbles and
	// starts the click tutorial for a bubble left open long enough.
	void update();
	void draw();
	// Called when the active level changes: the bubbles and the chat thread go; waiting
	// talks stay. A chat that changes the level itself ends with its current resume.
	void clearVisibleBubbles();
	// clearVisibleBubbles, and the waiting talks go too.
	void clear();

	// ---- bubbles ----
	// Stores the bubble in the lowest free slot (or a new one), closes the other bubbles of
	// its speaker, places it; the id.
	int addBubble(std::unique_ptr<Bubble> b);
	// The bubble in slot id; null for a free slot or an id outside the table.
	Bubble* getBubble(int id) const;
	int getNumSlots() const { return int(bubbles.size()); }
	void deleteBubbleWithIndex(int id);
	void deleteBubble(Bubble* b);
	void autoDeleteBubble(int id);
	// Places the bubble beside its source (see the passes above).
	void placeBubbleAtAcceptablePos(Bubble* b);

	// ---- characters ----
	// Starts the speaker's chat with the partner on the chat thread (made when there is
	// none): its chat text through "oneLineChat", else its chat function or its
	// "chat_" + name script; nothing without either.
	void startChat(CharacterElement* speaker, CharacterElement* partner) override;
	bool characterHasBubble(CharacterElement* speaker) const override;
	// The partner of the speaker's first open, not-done bubble that has one; else null.
	CharacterElement* getChatWithCharacter(CharacterElement* speaker) const override;
	// A character moves to another level or door: its bubbles go.
	void removeBubblesForCharacter(CharacterElement* c) override;
	// A character leaves play: its bubbles go, no bubble names it as partner any more, and
	// waiting talks forget it (the records stay).
	void removeAllReferencesForCharacter(CharacterElement* c) override;

	// ---- mouse ----
	bool hasClickableBubble() const;
	// The highest id of a clickable bubble that is neither proximity-based nor timed; else
	// the highest clickable one; -1 when none is clickable.
	int getDefaultClosableID() const;
	// Clicks the bubble of the id when it is highlightable.
	void messageKeyClose(int id);

	// ---- chats ----
	bool isChatScriptActive() const override;
	bool freezeGameDueToTalk() const { return isChatScriptActive(); }
	// True for the two updates after a waiting talk has occurred.
	bool getJustFinishedWaiting() const { return justFinishedWaiting > 0; }

	// ---- waiting talks ----
	int setWaitingForTalk(CharacterElement* talker, CharacterElement* listener, bool allowChat);
	WaitingTalk* getWaitingTalk(CharacterElement* a, CharacterElement* b) const;
	WaitingTalk* getWaitingTalkWithId(int id) const;
	bool isWaitingTalk(CharacterElement* a, CharacterElement* b) const override;
	void setWaitingTalkOccured(CharacterElement* a, CharacterElement* b) override;
	// The pair's waiting talk allows a chat, or there is none.
	bool allowChatWith(CharacterElement* a, CharacterElement* b) const override;
	void setDoneWaitingTalk(int id);

	// ---- click tutorial ----
	int getNumClickTutBubbles() const { return numClickTutBubbles; }
	void setNumClickTutBubbles(int n) { numClickTutBubbles = n; }
	// Seconds a bubble stays open before the click tutorial starts for that count of
	// clickable bubbles shown; negative: never.
	static double clickTutorialDelay(int numClickTutBubbles);
	// The attribute "numclicktutbubbles" of the persistent-statistics element; absent keeps
	// the count.
	void readXML(OvGUI::XmlElement& element);
	void writeXML(OvGUI::XmlElement& element);

	// ---- script functions ----
	int luaCharacterSay(lua_State* L);
	int luaCharacterThink(lua_State* L);
	// A point outside the levels (or NaN) gives -1 and no bubble.
	int luaSpritePosSay(lua_State* L);
	int luaCharacterHasOpenBubble(lua_State* L);
	int luaCloseCharacterBubble(lua_State* L);
	int luaIsBubbleOpen(lua_State* L);
	int luaBubbleOptionPressed(lua_State* L);
	int luaBubbleDone(lua_State* L);
	int luaSetBubbleToBackgroundOpacity(lua_State* L);
	int luaSetBubbleToDefaultOpacity(lua_State* L);
	int luaDeleteBubble(lua_State* L);
	int luaAutoDeleteBubble(lua_State* L);
	int luaSetBubbleChatWith(lua_State* L);
	int luaSetWaitingForTalk(lua_State* L);
	int luaHasWaitingTalkOccured(lua_State* L);
	int luaSetDoneWaitingTalk(lua_State* L);
	int luaSetNumClickTutBubbles(lua_State* L);

private:
	struct Rules {
		bool avoidBubbles;
		bool avoidCharacters;
		bool onlyPlayerAndSpeakers; // of the characters, test only these
		bool avoidScreenEdge;
	};
	static Rules rulesOf(int pass);
	bool placeBubbleSide(Bubble* b, Rules const& rules, int xMin, int xMax, int yMin, int yMax,
		bool shift);
	bool validBubblePos(Bubble* b, Rules const& rules, OvGUI::Vector2d local) const;
	void takePos(Bubble* b, OvGUI::Vector2d local);
	bool hasOpenBubble(CharacterElement* speaker) const;
	// "characterSay" and "characterThink".
	int characterBubble(lua_State* L, int type, char const* function);
	// Options from stack index first on, then initButton, addBubble and the click-tutorial
	// count; the id.
	int finishScriptBubble(lua_State* L, std::unique_ptr<Bubble> b, int first,
		char const* function);
	CharacterElement* characterNamed(str const& name) const;
	// The level switches and script activations the chat asked for.
	void afterChatResume();
	void retireChatThread();

	StorySession* game; // not owned: the session
	std::vector<std::unique_ptr<Bubble>> bubbles;
	std::list<Bubble*> autoDeleteBubbles; // not owned through the list
	int numClickTutBubbles = 0;
	std::vector<std::unique_ptr<WaitingTalk>> waitingTalks;
	std::unique_ptr<ScriptThread> chatThread;
	// Chat threads let go while they may still be running (a chat that cleared the bubbles
	// from inside its own resume); deleted at the next update.
	std::vector<std::unique_ptr<ScriptThread>> retiredChats;
	int justFinishedWaiting = 0;
	ScriptQuota bubbleQuota{"bubbles", kMaxBubbles};
	ScriptQuota talkQuota{"waiting talks", kMaxWaitingTalks};
	ScriptQuota optionQuota{"options in one bubble", kMaxBubbleOptions};
};
