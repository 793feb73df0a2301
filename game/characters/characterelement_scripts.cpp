#include "game/characters/characterelement.h"

#include "game/story/scriptmanager.h"
#include "script/script.h"

#include <lua.hpp>

// ---- scripts ----

void CharacterElement::runInitScript()
{
	TScript* master = ScriptManager::instance()->getCharacterScript();
	if (!master)
		return;
	lua_State* L = master->GetState();
	str function = str("init_") + name;
	lua_checkstack(L, 2);
	lua_getglobal(L, function.c_str());
	lua_pushlstring(L, name.c_str(), name.length());
	master->RunFunction(1, 0);
}

void CharacterElement::restartAI()
{
	aiThread.reset();
	if (!hasAIScript)
		return;
	aiThread = ScriptManager::instance()->getCharacterScriptThread();
	if (!aiThread)
		return;
	lua_State* L = aiThread->GetState();
	str function = str("runAI_") + name;
	lua_checkstack(L, 2);
	lua_getglobal(L, function.c_str());
	lua_pushlstring(L, name.c_str(), name.length());
	aiThread->Resume(1);
}

void CharacterElement::resetAI()
{
	aiThread.reset();
	// The goals are cleared here too once characters have goals.
}

void CharacterElement::setDisabledAI(bool d)
{
	if (d == disabledAI)
		return;
	disabledAI = d;
	if (d)
		aiThread.reset();
}

void CharacterElement::updateAIScript() {}
void CharacterElement::dropAIThread() { aiThread.reset(); }

// ---- facing ----

void CharacterElement::setFacingDirection(int d) { facingDirection = d; }
int CharacterElement::getDirectionFromVector(OvGUI::Vector2d) { return 0; }
int CharacterElement::getFacingForAngle(double) { return 0; }
int CharacterElement::getDirectionTo(OvGUI::Vector2d) { return 0; }
void CharacterElement::faceDirection(OvGUI::Vector2d) {}
void CharacterElement::faceCharacter(CharacterElement*) {}
void CharacterElement::setMissionFaceCharacter(Mission*, CharacterElement*) {}
void CharacterElement::setMissionFaceDirection(Mission*, OvGUI::Vector2d) {}
void CharacterElement::setMissionFaceNone(Mission*) {}
void CharacterElement::setBaseFaceCharacter(CharacterElement*) {}
void CharacterElement::setBaseFaceDirection(OvGUI::Vector2d) {}
void CharacterElement::setBaseFaceNone() {}
void CharacterElement::removeAllFaceReferencesFor(CharacterElement*) {}
void CharacterElement::removeReferencedByFaceCharacter(CharacterElement*) {}
void CharacterElement::setOneFrameFacePlayer() {}
void CharacterElement::setOneFrameWalkButFacePlayerInstead() {}
void CharacterElement::updateFacingController() {}

// ---- chat ----

void CharacterElement::setMissionChatString(Mission*, str) {}
void CharacterElement::setMissionChatFunction(Mission*, str) {}
void CharacterElement::setMissionChatNone(Mission*) {}
void CharacterElement::setBaseChatString(str) {}
void CharacterElement::setBaseChatFunction(str) {}
void CharacterElement::setBaseChatNone() {}
str CharacterElement::getChatString() { return ""; }
str CharacterElement::getChatFunction() { return ""; }
bool CharacterElement::getHasChatString() { return false; }
bool CharacterElement::getHasChatFunction() { return false; }
void CharacterElement::updateMissionChatController() {}
void CharacterElement::talkActivate(CharacterElement*) {}
void CharacterElement::runChatScript(CharacterElement*) {}
