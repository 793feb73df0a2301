#pragma once

class CharacterElement;

// The speech bubbles as characters ask after them: whether one speaks, who talks with whom,
// the waits for a talk, and the start of a chat. The story's bubble manager implements it (the
// session's, GameSession::getBubbleManager).
class ChatBubbles {
public:
	virtual void startChat(CharacterElement* speaker, CharacterElement* partner) = 0;
	virtual bool characterHasBubble(CharacterElement* speaker) const = 0;
	// The character the speaker chats with; null when none.
	virtual CharacterElement* getChatWithCharacter(CharacterElement* speaker) const = 0;
	virtual void removeBubblesForCharacter(CharacterElement* c) = 0;
	virtual void removeAllReferencesForCharacter(CharacterElement* c) = 0;
	virtual bool isChatScriptActive() const = 0;
	virtual bool isWaitingTalk(CharacterElement* a, CharacterElement* b) const = 0;
	virtual void setWaitingTalkOccured(CharacterElement* a, CharacterElement* b) = 0;
	virtual bool allowChatWith(CharacterElement* a, CharacterElement* b) const = 0;

protected:
	ChatBubbles() = default;
	~ChatBubbles() = default;
};
