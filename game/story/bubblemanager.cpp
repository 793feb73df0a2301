#include "game/story/bubblemanager.h"

#include "game/characters/characterelement.h"
#include "game/session/calltrace.h"
#include "game/session/gamewindow.h"
#include "game/story/activescripts.h"
#include "game/story/scriptthread.h"
#include "toolkit/xmlelement.h"

BubbleManager::BubbleManager(GameWindow* game) : game(game) {}

BubbleManager::~BubbleManager() = default;

void BubbleManager::update()
{
	CallTrace::note("BubbleManager::update");
	retiredChats.clear();
	if (chatThread && chatThread->isRunning()) {
		chatThread->resume();
		afterChatResume();
	}
	if (justFinishedWaiting > 0)
		--justFinishedWaiting;
}

void BubbleManager::clearVisibleBubbles()
{
	if (!chatThread)
		return;
	chatThread->release();
	retiredChats.push_back(std::move(chatThread));
}

void BubbleManager::startChat(CharacterElement* speaker, CharacterElement* partner)
{
	// A character's one-line chat text and its own chat function come with the characters'
	// chats; until then a chat is the speaker's chat script.
	if (!speaker || !partner || !speaker->getHasChatScript())
		return;
	if (!chatThread)
		chatThread = std::make_unique<ScriptThread>();
	str function = "chat_" + speaker->getName();
	chatThread->start(function, speaker->getName(), partner->getName());
	afterChatResume();
}

void BubbleManager::afterChatResume()
{
	if (!game)
		return;
	game->processSetActiveLevelMessage();
	if (ActiveScripts* scripts = game->getActiveScripts())
		scripts->processActivateScriptMessage();
}

bool BubbleManager::isChatScriptActive() const
{
	return chatThread && chatThread->isRunning();
}

void BubbleManager::readXML(OvGUI::XmlElement& element)
{
	if (element.isValid())
		element.queryIntAttribute("numclicktutbubbles", numClickTutBubbles);
}

void BubbleManager::writeXML(OvGUI::XmlElement& element)
{
	if (element.isValid())
		element.setAttribute("numclicktutbubbles", numClickTutBubbles);
}
