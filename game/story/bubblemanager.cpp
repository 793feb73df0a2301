#include "game/story/bubblemanager.h"

#include "game/session/calltrace.h"

#include "game/story/scriptthread.h"
#include "toolkit/xmlelement.h"

BubbleManager::BubbleManager(GameWindow* game) : game(game) {}

BubbleManager::~BubbleManager() = default;

void BubbleManager::update()
{
	CallTrace::note("BubbleManager::update");
	if (chatThread)
		chatThread->resume();
	if (justFinishedWaiting > 0)
		--justFinishedWaiting;
}

void BubbleManager::clearVisibleBubbles()
{
	chatThread.reset();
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
