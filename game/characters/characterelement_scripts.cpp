/*
 * Connects a character with its Lua functions and decides which way it faces and what it says. The
 * AI function runs as a coroutine: updateAIScript starts it through restartAI and resumes it on
 * later updates, while aiResuming and aiThreadDropPending keep a thread from being destroyed
 * during its own resume. Facing and chat both have a mission layer and a base layer. The mission
 * layer wins, and the two update controllers clear it once its mission is no longer active.
 */
#include "game/characters/characterelement.h"

#include <algorithm>

#include "base/debug.h"
#include "game/characters/charactergoals.h"
#include "game/characters/charactermanager.h"
#include "game/characters/characterstate.h"
#include "game/characters/statemessages.h"
#include "game/characters/statewalking.h"
#include "game/economy/vehicleelement.h"
#include "game/levels/gamesession.h"
#include "game/characters/chatbubbles.h"
#include "game/levels/storymission.h"
#include "game/levels/storyscripts.h"
#include "script/luabind.h"
#include "script/script.h"
#include "toolkit/files/utils.h"

#include <lua.hpp>

namespace {

// The session's player character: the roster's, else the game window's; null outside a
// session or before the player exists.
CharacterElement* playerOf(CharacterElement* c)
{
	// A roster that has no player yet ends the search with null; the window is asked when there is
	// no roster.
	if (CharacterManager* manager = c->getCharacterManager())
		return manager->getPlayerCharacter();
	if (GameSession* game = c->getGameWindow())
		return game->getPlayerCharacter();
	return nullptr;
}

ChatBubbles* bubblesOf(CharacterElement* c)
{
	GameSession* game = c->getGameWindow();
	return game ? game->getBubbleManager() : nullptr;
}

} // namespace

// ---- scripts ----

void CharacterElement::runInitScript()
{
	TScript* master = StoryScripts::characterScript();
	if (!master)
		return;
	lua_State* L = master->GetState();
	// The function is looked up by name and the name handed over as a value: a name is
	// never made part of Lua text, so no name can run code of its own.
	str function = str("init_") + name;
	lua_checkstack(L, 2);
	LuaBind::GetGlobal(L, function.c_str());
	if (!lua_isfunction(L, -1)) {
		lua_pop(L, 1);
		WriteDbgErrorOnce("runInitScript: no function %s", function.c_str());
		return;
	}
	// The copy that was looked up comes off the stack again because PushFunction puts the function
	// there itself, below its one argument. For the name guard the call is init_guard("guard").
	lua_pop(L, 1);
	master->PushFunction(function);
	lua_pushlstring(L, name.c_str(), name.length());
	// A failing script is reported by the script host; play goes on.
	master->RunFunction(1, 0);
}

// Starts the AI function from its beginning and runs its first stretch within this call, up to a
// yield or its end. Without hasAIScript the old thread is dropped and no new one is made.
void CharacterElement::restartAI()
{
	if (aiResuming) {
		// Asked from inside the running thread's own resume (a script restarting its own
		// character): that thread goes once the resume returns, and the next update that
		// allows the AI starts the function afresh.
		dropAIThread();
		return;
	}
	dropAIThread();
	if (!hasAIScript)
		return;
	aiThread = StoryScripts::characterScriptThread();
	if (!aiThread)
		return;
	lua_State* L = aiThread->GetState();
	str function = str("runAI_") + name;
	lua_checkstack(L, 2);
	aiThread->PushFunction(function);
	lua_pushlstring(L, name.c_str(), name.length());
	aiResuming = true;
	aiThread->Resume(1);
	aiResuming = false;
	// A drop requested by the script while it ran was just noted by dropAIThread; the thread is
	// deleted here, after Resume has returned.
	if (aiThreadDropPending)
		dropAIThread();
}

// Clears the goals too, so movement planned by the old run does not carry over. The empty aiThread
// lets the next permitted update start the function again.
void CharacterElement::resetAI()
{
	dropAIThread();
	if (characterGoals)
		characterGoals->clearGoals();
}

// Disabling throws the coroutine away rather than pausing it, so enabling the AI later starts the
// function from its beginning.
void CharacterElement::setDisabledAI(bool d)
{
	if (d == disabledAI)
		return;
	disabledAI = d;
	if (d)
		dropAIThread();
}

void CharacterElement::updateAIScript()
{
	if (!activeState || !activeState->canRunAIScript() || disabledAI)
		return;
	// The thread's own resume is on the stack: it is never resumed again from inside.
	if (aiResuming)
		return;
	// restartAI already runs the first stretch, so the thread is not resumed again in this update.
	// A finished thread stays in aiThread, which keeps its function from being started over here.
	if (!aiThread) {
		restartAI();
		return;
	}
	// A thread whose function returned (or failed) is left alone.
	if (!aiThread->CoroutineActive())
		return;
	aiResuming = true;
	aiThread->Resume(0);
	aiResuming = false;
	if (aiThreadDropPending)
		dropAIThread();
}

void CharacterElement::dropAIThread()
{
	// TScript::Resume reads the script's own members after the coroutine returns to it, so
	// the thread that is being resumed only gets marked here; its resume deletes it.
	if (aiResuming) {
		aiThreadDropPending = aiThread != nullptr;
		return;
	}
	// Clears an older mark together with the thread, so that a later resume does not delete a
	// newly started one.
	aiThreadDropPending = false;
	aiThread.reset();
}

// ---- facing ----

void CharacterElement::setFacingDirection(int d)
{
	facingDirection = d;
	// The mount turns with its rider, so that the two do not point different ways.
	if (drivingVehicle)
		drivingVehicle->setFacingDirection(d);
}

int CharacterElement::getDirectionFromVector(OvGUI::Vector2d v)
{
	// A zero vector has no angle; it yields 0, the same value as the sector around 0 degrees.
	if (v.x == 0 && v.y == 0)
		return 0;
	return getFacingForAngle(v.getTheta());
}

// Direction k covers 45 degrees centred on 360 - 45 * k, so the numbers rise as the angle falls:
// 300 gives 1, 270 gives 2 and 90 gives 6. The upper limit belongs to the sector: 22.5 is still 0
// and 67.5 still 7.
int CharacterElement::getFacingForAngle(double a)
{
	OvGUI::set0To360(a);
	if (a <= 22.5 || a > 337.5)
		return 0;
	if (a > 292.5)
		return 1;
	if (a > 247.5)
		return 2;
	if (a > 202.5)
		return 3;
	if (a > 157.5)
		return 4;
	if (a > 112.5)
		return 5;
	if (a > 67.5)
		return 6;
	if (a > 22.5)
		return 7;
	return 0; // not a number
}

int CharacterElement::getDirectionTo(OvGUI::Vector2d p)
{
	if (p.roughlyEqual(pos, 0.1))
		return 0;
	return getDirectionFromVector(p - pos);
}

void CharacterElement::faceDirection(OvGUI::Vector2d v)
{
	setFacingDirection(getDirectionFromVector(v));
}

void CharacterElement::faceCharacter(CharacterElement* c)
{
	// Positions can be compared within one level; for a character elsewhere the facing stays as it
	// is.
	if (c && c->getFunctionalLevel() == level)
		faceDirection(c->getPos() - pos);
}

void CharacterElement::setMissionFaceCharacter(StoryMission* m, CharacterElement* c)
{
	// A target character and a fixed direction exclude each other. -1 marks no direction because 0
	// is a valid one.
	missionFaceDirection = -1;
	missionFaceMission = m;
	// The mission has been updated by now even if the target is unchanged. Returning here keeps a
	// second back reference for this slot out of the target's list.
	if (c == missionFaceCharacter)
		return;
	if (missionFaceCharacter)
		missionFaceCharacter->removeReferencedByFaceCharacter(this);
	missionFaceCharacter = c;
	if (c)
		c->referencedByFaceCharacters.push_back(this);
}

void CharacterElement::setMissionFaceDirection(StoryMission* m, OvGUI::Vector2d v)
{
	// Clearing has to come first, because it also resets the mission and the direction that are
	// set below.
	setMissionFaceCharacter(nullptr, nullptr);
	missionFaceMission = m;
	missionFaceDirection = getDirectionFromVector(v);
}

void CharacterElement::setMissionFaceNone(StoryMission*) { setMissionFaceCharacter(nullptr, nullptr); }

void CharacterElement::setBaseFaceCharacter(CharacterElement* c)
{
	baseFaceDirection = -1;
	if (c == baseFaceCharacter)
		return;
	if (baseFaceCharacter)
		baseFaceCharacter->removeReferencedByFaceCharacter(this);
	baseFaceCharacter = c;
	if (c)
		c->referencedByFaceCharacters.push_back(this);
}

void CharacterElement::setBaseFaceDirection(OvGUI::Vector2d v)
{
	setBaseFaceCharacter(nullptr);
	baseFaceDirection = getDirectionFromVector(v);
}

void CharacterElement::setBaseFaceNone()
{
	baseFaceDirection = -1;
	setBaseFaceCharacter(nullptr);
}

// Letting go of c also erases this character from c's referencedByFaceCharacters, so a caller
// looping over that list cannot rely on its iterators across the call.
void CharacterElement::removeAllFaceReferencesFor(CharacterElement* c)
{
	if (missionFaceCharacter == c)
		setMissionFaceCharacter(nullptr, nullptr);
	if (baseFaceCharacter == c)
		setBaseFaceCharacter(nullptr);
}

void CharacterElement::removeReferencedByFaceCharacter(CharacterElement* c)
{
	auto it = std::find(referencedByFaceCharacters.begin(), referencedByFaceCharacters.end(), c);
	// Erases one entry, not all matches: a character that faces the same target through both its
	// mission and its base slot is listed twice, and the other slot still counts.
	if (it != referencedByFaceCharacters.end())
		referencedByFaceCharacters.erase(it);
}

void CharacterElement::setOneFrameFacePlayer()
{
	// Turns at once, while the flag lets updateFacingController put the player ahead of the other
	// targets.
	oneFrameFacePlayer = true;
	if (CharacterElement* p = playerOf(this))
		faceCharacter(p);
}

void CharacterElement::setOneFrameWalkButFacePlayerInstead()
{
	oneFrameWalkButFacePlayerInstead = true;
	if (CharacterElement* p = playerOf(this))
		faceCharacter(p);
}

void CharacterElement::updateFacingController()
{
	// Done before the idle check, so an ended mission lets go even while the character is walking.
	// A setting made without a mission does not expire here.
	if (missionFaceMission && !missionFaceMission->isActive())
		setMissionFaceNone(nullptr);
	if (getStateType() != kStateIdle)
		return;
	CharacterElement* p = playerOf(this);
	ChatBubbles* bubbles = bubblesOf(this);
	CharacterElement* partner = bubbles ? bubbles->getChatWithCharacter(this) : nullptr;
	// From here the first case that applies ends the search. A chosen character in another level
	// ends it too, so the facing is then kept rather than taken from a lower case.
	if (oneFrameFacePlayer && p) {
		faceCharacter(p);
		return;
	}
	if (partner) {
		faceCharacter(partner);
		return;
	}
	// The player walking up to talk to this character: it keeps its facing.
	if (StateWalking* walk = p ? p->getStateWalking() : nullptr)
		if (walk->getTalkCharacter() == this)
			return;
	if (missionFaceCharacter) {
		faceCharacter(missionFaceCharacter);
		return;
	}
	if (missionFaceDirection != -1) {
		setFacingDirection(missionFaceDirection);
		return;
	}
	if (baseFaceCharacter) {
		faceCharacter(baseFaceCharacter);
		return;
	}
	if (baseFaceDirection != -1)
		setFacingDirection(baseFaceDirection);
}

// ---- chat ----

void CharacterElement::setMissionChatString(StoryMission* m, str text)
{
	missionChatMission = m;
	missionChatStringOn = true;
	missionChatFunctionOn = false;
	missionChatString = text;
}

void CharacterElement::setMissionChatFunction(StoryMission* m, str fn)
{
	missionChatMission = m;
	missionChatFunctionOn = true;
	missionChatStringOn = false;
	missionChatFunction = fn;
}

void CharacterElement::setMissionChatNone(StoryMission*)
{
	// The stored texts stay as they are; the two flags decide whether they are used.
	missionChatMission = nullptr;
	missionChatStringOn = false;
	missionChatFunctionOn = false;
}

void CharacterElement::setBaseChatString(str text)
{
	baseChatStringOn = true;
	baseChatFunctionOn = false;
	baseChatString = text;
}

void CharacterElement::setBaseChatFunction(str fn)
{
	baseChatFunctionOn = true;
	baseChatStringOn = false;
	baseChatFunction = fn;
}

void CharacterElement::setBaseChatNone()
{
	baseChatStringOn = false;
	baseChatFunctionOn = false;
}

// Strings and functions are looked up separately: with a mission function and a base string set,
// this returns the base string while getChatFunction returns the mission's function.
str CharacterElement::getChatString()
{
	if (missionChatStringOn)
		return missionChatString;
	if (baseChatStringOn)
		return baseChatString;
	return "";
}

str CharacterElement::getChatFunction()
{
	if (missionChatFunctionOn)
		return missionChatFunction;
	if (baseChatFunctionOn)
		return baseChatFunction;
	return "";
}

bool CharacterElement::getHasChatString() { return missionChatStringOn || baseChatStringOn; }

bool CharacterElement::getHasChatFunction() { return missionChatFunctionOn || baseChatFunctionOn; }

void CharacterElement::updateMissionChatController()
{
	if (missionChatMission && !missionChatMission->isActive())
		setMissionChatNone(nullptr);
}

void CharacterElement::talkActivate(CharacterElement* other)
{
	ChatBubbles* bubbles = bubblesOf(this);
	if (!bubbles || !other)
		return;
	// Noted before the permission check, so an awaited talk counts even when no chat may start.
	if (bubbles->isWaitingTalk(this, other))
		bubbles->setWaitingTalkOccured(this, other);
	if (!bubbles->allowChatWith(this, other))
		return;
	other->runChatScript(this);
}

void CharacterElement::runChatScript(CharacterElement* partner)
{
	ChatBubbles* bubbles = bubblesOf(this);
	// A request made while a chat script is active is dropped, not queued.
	if (bubbles && !bubbles->isChatScriptActive())
		bubbles->startChat(this, partner);
}
