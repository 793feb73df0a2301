/*
 * Runs at most one current Lua tutorial thread and one open dialogue box, and stands between the
 * scripts, the box and the game's input code. Each update resumes the thread first and then
 * updates the box; the script functions at the end steer that box, while the allow questions and
 * the click reports are passed on to it. A script can call back into the manager during its own
 * resume, so the resuming counter, retiredThreads and pendingStart put off deleting or replacing a
 * thread until the outermost resume has returned.
 */
#include "game/story/tutorialmanager.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/economy/inventoryscreen.h"
#include "game/economy/pickupelement.h"
#include "game/economy/pickupmanager.h"
#include "game/levels/element.h"
#include "game/objects/clickobjectelement.h"
#include "game/objects/clickobjectelementmanager.h"
#include "game/objects/doorelement.h"
#include "game/objects/doormanager.h"
#include "game/story/storysession.h"
#include "game/story/scriptmanager.h"
#include "game/story/scriptthread.h"
#include "game/story/tutorialdialogue.h"
#include "script/luabind.h"
#include "toolkit/widgets/graphicbutton.h"
#include "toolkit/core/manager.h"

#include <lua.hpp>

std::unique_ptr<TutorialManager> TutorialManager::sInstance;

namespace {

// Looked up afresh on each call, so no window pointer is kept between script calls. Null without a
// GUI manager or when the child is not a StorySession; callers must check.
StorySession* sessionWindow()
{
	OvGUI::Manager* manager = OvGUI::Manager::getInstanceIfAny();
	return manager ? dynamic_cast<StorySession*>(manager->getChild("gamewindow")) : nullptr;
}

int roundedArg(lua_State* L, int index)
{
	return ScriptManager::luaRoundToInt(L, index);
}

// Returns 1 because that is the number of results a Lua function reports to its caller, so script
// functions can return this call directly.
int pushBool(lua_State* L, bool value)
{
	lua_checkstack(L, 1);
	lua_pushboolean(L, value);
	return 1;
}

} // namespace

TutorialManager* TutorialManager::instance()
{
	// Created on first use, which also installs the element removal hook through the constructor.
	if (!sInstance)
		sInstance.reset(new TutorialManager());
	return sInstance.get();
}

void TutorialManager::deleteInstance()
{
	// reset() nulls sInstance before the destructor runs, so getInstanceIfAny() already gives null
	// while the members are being torn down.
	sInstance.reset();
}

TutorialManager::TutorialManager()
{
	Element::setRemovalHook(&TutorialManager::forgetElement);
}

TutorialManager::~TutorialManager()
{
	// The hook goes first: elements removed from here on must not be reported to a manager that is
	// half destroyed.
	Element::setRemovalHook(nullptr);
	dialogue.reset();
	tutorialThread.reset();
	retiredThreads.clear();
}

void TutorialManager::forgetElement(Element* element)
{
	// The hook is a plain static function without a context argument, so it finds the box through
	// sInstance. A target set by setAllowElementClick would otherwise outlive its element.
	if (sInstance && sInstance->dialogue)
		sInstance->dialogue->elementRemoved(element);
}

void TutorialManager::clear()
{
	dialogue.reset();
	// Without this, a start asked for earlier in the same resume would still be carried out by
	// runThread once that resume returns.
	pendingStart.reset();
	retireThread();
}

bool TutorialManager::hasTutorialThread() const
{
	return tutorialThread && tutorialThread->isRunning();
}

// Either way tutorialThread is null afterwards. The thread can be destroyed at once only when no
// resume is on the stack, which the resuming counter tells.
void TutorialManager::retireThread()
{
	if (!tutorialThread)
		return;
	if (resuming == 0) {
		tutorialThread.reset();
		return;
	}
	// Its resume is still on the stack: the thread object must outlive it.
	tutorialThread->release();
	// The release() above is the ScriptThread's own, called through the arrow, so the unique_ptr
	// still owns the object until this move hands it to the list.
	retiredThreads.push_back(std::move(tutorialThread));
}

template <class F>
void TutorialManager::runThread(F&& resume)
{
	// A counter rather than a flag, so that a nested run leaves the clean-up to the outermost one.
	++resuming;
	resume();
	--resuming;
	if (resuming > 0)
		return;
	retiredThreads.clear();
	if (pendingStart) {
		// Copied out and reset before the start, because the new tutorial may itself ask for
		// another one in its first run, and that request must not be wiped. Example: A asks for
		// ("b", 2) while resuming is 1; after A returns it is 0, A is destroyed by startTutorial
		// and b runs with resuming at 1 again.
		auto const [name, number] = *pendingStart;
		pendingStart.reset();
		startTutorial(name, number);
	}
}

void TutorialManager::setDialogueScript(str name, int number)
{
	// The bubble manager asks again every frame while a clickable bubble waits and no box is
	// open: only the latest starts are kept.
	if (dialogueScripts.size() >= kDialogueScriptsKept)
		dialogueScripts.erase(dialogueScripts.begin());
	// Recorded before the choice below, so a start that is put off, or replaced before it happens,
	// is listed too.
	dialogueScripts.emplace_back(name, number);
	if (resuming > 0) {
		// A later request replaces an earlier one: asking for ("a", 1) and then ("b", 2) within
		// one resume starts just b.
		pendingStart.emplace(name, number);
		return;
	}
	startTutorial(name, number);
}

void TutorialManager::startTutorial(str name, int number)
{
	// Reached only with resuming at 0, so the old thread is destroyed here and now. The open box
	// is left alone: it stays until a script replaces or removes it, or clear() runs.
	retireThread();
	if (!ScriptManager::getInstanceIfAny())
		return;
	tutorialThread = std::make_unique<ScriptThread>();
	// The script may call something that empties tutorialThread while it runs. The raw pointer
	// stays good because retiredThreads holds the object until the run is over.
	ScriptThread* thread = tutorialThread.get();
	runThread([&] { thread->start(str("tutorial_") + name, name, number); });
}

void TutorialManager::addDialogue()
{
	// The old box gives the shared buttons back before the new one takes them.
	dialogue.reset();
	// The assignment alone would construct the new box while the old one still existed, hence the
	// separate reset.
	dialogue = std::make_unique<TutorialDialogue>();
}

void TutorialManager::removeDialogue()
{
	dialogue.reset();
}

void TutorialManager::setText(str text)
{
	// Without a box the text is dropped, not kept for the next one.
	if (dialogue)
		dialogue->setText(text);
}

void TutorialManager::update()
{
	++updates;
	if (tutorialThread) {
		ScriptThread* thread = tutorialThread.get();
		if (thread->isRunning())
			runThread([&] { thread->resume(); });
		// Checked again because the resume may have ended this thread or put another in its place;
		// the test then applies to the new one. A tutorial that finished within its very first run
		// is also let go here.
		if (tutorialThread && !tutorialThread->isRunning())
			tutorialThread.reset();
	}
	// After the thread, so a box opened by this frame's resume is updated in the same frame and
	// one just removed is not.
	if (dialogue)
		dialogue->update();
}

void TutorialManager::draw()
{
	if (dialogue)
		dialogue->draw();
}

// ---- questions and reports ----

bool TutorialManager::allowButtonUse(OvGUI::Button* button, bool count)
{
	return !dialogue || dialogue->allowButtonUse(button, count);
}

bool TutorialManager::allowElementClick(Element* element, bool count)
{
	return !dialogue || dialogue->allowElementClick(element, count);
}

bool TutorialManager::allowBubbleClick(int bubbleId, bool count)
{
	return !dialogue || dialogue->allowBubbleClick(bubbleId, count);
}

bool TutorialManager::allowInvItemClick(int x, int y, bool count)
{
	return !dialogue || dialogue->allowInvItemClick(x, y, count);
}

bool TutorialManager::allowWalkToPoint(int x, int y, bool count)
{
	return !dialogue || dialogue->allowWalkToPoint(x, y, count);
}

bool TutorialManager::allowLevelUpWindow(bool count)
{
	return !dialogue || dialogue->allowLevelUpWindow(count);
}

bool TutorialManager::allowGeneralAction(bool count)
{
	// Counted with or without a box and whatever the answer is; the other questions leave counting
	// to the box.
	if (count)
		++generalActionReactions;
	return !dialogue || dialogue->allowGeneralAction(count);
}

void TutorialManager::buttonUsed(OvGUI::Button* button)
{
	// Like the other records for the tests, this is kept without a box too, and clear() does not
	// reset it.
	lastButtonUsed = button;
	if (dialogue)
		dialogue->buttonUsed(button);
}

void TutorialManager::elementClicked(Element* element)
{
	++elementClicks;
	if (dialogue)
		dialogue->elementClicked(element);
}

void TutorialManager::bubbleClicked(int bubbleId)
{
	bubblesClicked.push_back(bubbleId);
	if (dialogue)
		dialogue->bubbleClicked(bubbleId);
}

void TutorialManager::invItemClicked(int x, int y)
{
	if (dialogue)
		dialogue->invItemClicked(x, y);
}

void TutorialManager::walkToPoint(int x, int y)
{
	++walksTold;
	if (dialogue)
		dialogue->walkToPoint(x, y);
}

// ---- script functions ----

// addDialogue()
int TutorialManager::luaAddDialogue(lua_State*)
{
	addDialogue();
	// The number of results for Lua: 0 here and in the other setters, 1 where pushBool is used.
	return 0;
}

// removeDialogue()
int TutorialManager::luaRemoveDialogue(lua_State*)
{
	removeDialogue();
	return 0;
}

// setTutMinSize(w, h)
int TutorialManager::luaSetTutMinSize(lua_State* L)
{
	if (dialogue)
		dialogue->setMinSize(roundedArg(L, 1), roundedArg(L, 2));
	return 0;
}

// setTutText(text)
int TutorialManager::luaSetTutText(lua_State* L)
{
	setText(LuaBind::GetString(L, 1));
	return 0;
}

// tutAutoPlacement()
int TutorialManager::luaTutAutoPlacement(lua_State*)
{
	if (dialogue)
		dialogue->autoPlacement();
	return 0;
}

// tutManualPlacement(x, y)
int TutorialManager::luaTutManualPlacement(lua_State* L)
{
	if (dialogue)
		dialogue->manualPlacement(roundedArg(L, 1), roundedArg(L, 2));
	return 0;
}

// setAllowButton(name): one of the game window's HUD buttons, or the inventory screen's equip
// ("equipbutton") or OK ("inventoryok") button.
int TutorialManager::luaSetAllowButton(lua_State* L)
{
	StorySession* game = sessionWindow();
	if (!dialogue || !game)
		return 0;
	str const name = LuaBind::GetString(L, 1);
	// Stays null for an unknown name or a missing inventory screen, and the box's permission is
	// then left as it was.
	OvGUI::Button* button = nullptr;
	InventoryScreen* inventory = InventoryScreen::find();
	if (name == "equipbutton")
		button = inventory ? inventory->getEquipButton() : nullptr;
	else if (name == "inventoryok")
		button = inventory ? inventory->getBackButton() : nullptr;
	else if (name == "pause")
		button = game->getExitButton();
	else if (name == "inventory")
		button = game->getInventoryButton();
	else if (name == "map")
		button = game->getMapButton();
	else if (name == "ointment")
		button = game->getUseOintmentButton();
	else if (name == "ranged")
		button = game->getRangedButton();
	if (button)
		dialogue->setAllowButton(button);
	return 0;
}

// setAllowElementClick(name): the demo's three named targets.
int TutorialManager::luaSetAllowElementClick(lua_State* L)
{
	StorySession* game = sessionWindow();
	if (!dialogue || !game)
		return 0;
	str const name = LuaBind::GetString(L, 1);
	// The name also selects the manager to search. Other characters and doors go through
	// luaSetAllowCharacterClick and luaSetAllowDoorClick.
	Element* element = nullptr;
	if ((name == "aubrette" || name == "lady1") && game->getCharacterManager())
		element = game->getCharacterManager()->getCharacter(name);
	else if (name == "louvrein" && game->getDoorManager())
		element = game->getDoorManager()->get(name);
	if (element)
		dialogue->setAllowElementClick(element);
	return 0;
}

// setAllowClickObjectClick(id)
int TutorialManager::luaSetAllowClickObjectClick(lua_State* L)
{
	StorySession* game = sessionWindow();
	if (!dialogue || !game || !game->getClickObjectElementManager())
		return 0;
	// This function and the pick-up, character and door ones differ only in the lookup; each ends
	// in setAllowElementClick, so the box deals with a plain Element. A failed lookup changes
	// nothing.
	if (Element* e = game->getClickObjectElementManager()->getClickObjectFromID(roundedArg(L, 1)))
		dialogue->setAllowElementClick(e);
	return 0;
}

// setAllowPickUpClick(name)
int TutorialManager::luaSetAllowPickUpClick(lua_State* L)
{
	StorySession* game = sessionWindow();
	if (!dialogue || !game || !game->getPickUpManager())
		return 0;
	if (Element* e = game->getPickUpManager()->get(LuaBind::GetString(L, 1)))
		dialogue->setAllowElementClick(e);
	return 0;
}

// setAllowCharacterClick(name)
int TutorialManager::luaSetAllowCharacterClick(lua_State* L)
{
	StorySession* game = sessionWindow();
	if (!dialogue || !game || !game->getCharacterManager())
		return 0;
	if (Element* e = game->getCharacterManager()->getCharacter(LuaBind::GetString(L, 1)))
		dialogue->setAllowElementClick(e);
	return 0;
}

// setAllowDoorClick(name)
int TutorialManager::luaSetAllowDoorClick(lua_State* L)
{
	StorySession* game = sessionWindow();
	if (!dialogue || !game || !game->getDoorManager())
		return 0;
	if (Element* e = game->getDoorManager()->get(LuaBind::GetString(L, 1)))
		dialogue->setAllowElementClick(e);
	return 0;
}

// setAllowBubbleClick(bubble id)
int TutorialManager::luaSetAllowBubbleClick(lua_State* L)
{
	if (dialogue)
		dialogue->setAllowBubbleClick(roundedArg(L, 1));
	return 0;
}

// setAllowInvItemClick(x, y)
int TutorialManager::luaSetAllowInvItemClick(lua_State* L)
{
	if (dialogue)
		dialogue->setAllowInvItemClick(roundedArg(L, 1), roundedArg(L, 2));
	return 0;
}

// setAllowWalkToAnyPoint()
int TutorialManager::luaSetAllowWalkToAnyPoint(lua_State*)
{
	if (dialogue)
		dialogue->setAllowWalkToAnyPoint();
	return 0;
}

// setCustomCircle(x1, y1, x2, y2)
int TutorialManager::luaSetCustomCircle(lua_State* L)
{
	if (dialogue)
		dialogue->setCustomCircle(
			roundedArg(L, 1), roundedArg(L, 2), roundedArg(L, 3), roundedArg(L, 4));
	return 0;
}

// setCustomSpriteCircle(x1, y1, x2, y2), level coordinates, not rounded
int TutorialManager::luaSetCustomSpriteCircle(lua_State* L)
{
	if (dialogue)
		dialogue->setCustomSpriteCircle(LuaBind::GetNumber(L, 1), LuaBind::GetNumber(L, 2),
			LuaBind::GetNumber(L, 3), LuaBind::GetNumber(L, 4));
	return 0;
}

// setCircleOpenCorner(name)
int TutorialManager::luaSetCircleOpenCorner(lua_State* L)
{
	if (!dialogue)
		return 0;
	str const name = LuaBind::GetString(L, 1);
	// A name that matches none of the three still sets the corner, to 0, rather than leaving the
	// previous one.
	int corner = 0;
	if (name == "bottomleft")
		corner = 1;
	else if (name == "bottomright")
		corner = 2;
	else if (name == "topright")
		corner = 3;
	dialogue->setCircleOpenCorner(corner);
	return 0;
}

// setCircleColour(name): only "bright".
int TutorialManager::luaSetCircleColour(lua_State* L)
{
	// Another name leaves the colour unchanged; there is no way back to an earlier colour through
	// this function.
	if (dialogue && LuaBind::GetString(L, 1) == "bright")
		dialogue->setCircleColour(0.8f, 0.1f, 0.05f, 1.0f);
	return 0;
}

// setTutHasOkButton(on)
int TutorialManager::luaSetTutHasOkButton(lua_State* L)
{
	if (dialogue)
		dialogue->setHasOkButton(LuaBind::GetBool(L, 1));
	return 0;
}

// setTutHasYesNoButton(on)
int TutorialManager::luaSetTutHasYesNoButton(lua_State* L)
{
	if (dialogue)
		dialogue->setHasYesNoButton(LuaBind::GetBool(L, 1));
	return 0;
}

// tutGetYesClicked() -> boolean
int TutorialManager::luaTutGetYesClicked(lua_State* L)
{
	// The answer lives in the box, so a script has to read it before it removes or replaces that
	// box.
	return pushBool(L, dialogue && dialogue->getYesClicked());
}

// tutGetNoClicked() -> boolean
int TutorialManager::luaTutGetNoClicked(lua_State* L)
{
	// Not the opposite of tutGetYesClicked: without a box both give false.
	return pushBool(L, dialogue && dialogue->getNoClicked());
}

// setDialogueScript(name, number), also without a box
int TutorialManager::luaSetDialogueScript(lua_State* L)
{
	// Called from a running tutorial, this only notes the request: the script carries on to its
	// next yield or its end, and is then dropped, so nothing after that yield runs.
	setDialogueScript(LuaBind::GetString(L, 1), roundedArg(L, 2));
	return 0;
}

// hasActiveTutorialDialogue() -> boolean
int TutorialManager::luaHasActiveTutorialDialogue(lua_State* L)
{
	// Looks at the box alone; a tutorial thread that runs without one gives false.
	return pushBool(L, hasActiveTutorialDialogue());
}

// didTutorialAllowedAction() -> boolean
int TutorialManager::luaDidTutorialAllowedAction(lua_State* L)
{
	// False without a box, so a script that loops until this is true must keep its box open
	// meanwhile.
	return pushBool(L, dialogue && dialogue->didTutorialAllowedAction());
}

// setTutInvisibleCircle()
int TutorialManager::luaSetTutInvisibleCircle(lua_State*)
{
	if (dialogue)
		dialogue->setInvisibleCircle();
	return 0;
}
