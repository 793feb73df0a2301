/*
 * Turns script calls into bubbles and carries each bubble from creation to deletion. A script
 * function builds a Bubble, finishScriptBubble adds its options, addBubble finds it a slot and a
 * place, and the slot number goes back to the script as its handle for later calls. Deleting one
 * bubble empties its slot without shrinking the table, so the other ids stay good; waiting talks
 * use the same scheme. Once a frame update resumes the chat first and then works through the
 * bubbles. A resumed chat may clear the table or drop its own thread, so loops go by index and
 * threads are retired before they are destroyed.
 */
#include "game/story/bubblemanager.h"

#include "base/debug.h"
#include "game/characters/charactermanager.h"
#include "game/characters/characterelement.h"
#include "game/levels/element.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/levels/calltrace.h"
#include "game/story/storysession.h"
#include "game/story/activescripts.h"
#include "game/story/bubble.h"
#include "game/story/scriptthread.h"
#include "game/story/tutorialmanager.h"
#include "script/luabind.h"
#include "toolkit/core/window.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmlelement.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Ids arrive as Lua numbers, which may carry a fraction; rounding turns 2.9999 into slot 3, where
// a plain cast would give 2.
int idArg(lua_State* L, int index) { return OvGUI::roundToInt(LuaBind::GetNumber(L, index)); }

// A random whole number of low..high; the low end when the range is empty (randomInt needs
// high above low).
int randomIn(int low, int high) { return high > low ? OvGUI::randomInt(low, high) : low; }

} // namespace

BubbleManager::BubbleManager(StorySession* game) : game(game) {}

// Clearing here, in the destructor body, deletes the bubbles while the manager's members still
// exist, since a bubble's deletion may reach back into them.
BubbleManager::~BubbleManager() { clear(); }

// ---- frame ----

void BubbleManager::update()
{
	CallTrace::note("BubbleManager::update");
	// Must come before the resume below: a thread retired during the last frame has left its own
	// resume by now, while one retired below has to live until the next update.
	retiredChats.clear();
	if (chatThread && chatThread->isRunning()) {
		// The script may clear the bubbles from in here, which moves chatThread into retiredChats
		// and leaves the pointer null. The thread object itself survives the call, but chatThread
		// must not be used afterwards without a new test.
		chatThread->resume();
		afterChatResume();
	}
	// Counts down one step per update and stops at 0, so an idle manager never goes negative.
	justFinishedWaiting = std::clamp(justFinishedWaiting - 1, 0, 1000);
	for (size_t i = 0; i < bubbles.size(); ++i)
		if (Bubble* b = bubbles[i].get(); b && b->bubbleReadyToClose())
			b->closeBubble();
	for (size_t i = 0; i < bubbles.size(); ++i)
		if (Bubble* b = bubbles[i].get())
			b->update();
	// Runs after the close and update passes, so a marked bubble that is no longer open after them
	// loses its slot in the same frame. Bubbles that no script marked keep their slot when closed,
	// so their state can still be asked for by id.
	for (size_t i = 0; i < bubbles.size(); ++i) {
		Bubble* b = bubbles[i].get();
		if (b && !b->isOpen() &&
			std::find(autoDeleteBubbles.begin(), autoDeleteBubbles.end(), b) !=
				autoDeleteBubbles.end())
			deleteBubbleWithIndex(int(i));
	}
	// The delay depends on the count alone, so it is worked out once for all bubbles; a negative
	// one ends the update here.
	double const delay = clickTutorialDelay(numClickTutBubbles);
	if (delay < 0)
		return;
	TutorialManager* tutorials = TutorialManager::instance();
	for (size_t i = 0; i < bubbles.size(); ++i) {
		Bubble* b = bubbles[i].get();
		if (!b || !b->isOpen() || b->isDone() || !b->canHaveClickTutorial())
			continue;
		// The question about an active tutorial dialogue is put again for each bubble, since the
		// call below may have changed the answer. The slot id goes along as the script's argument.
		if (b->getTimeBubbleHasBeenOpen() > delay && !tutorials->hasActiveTutorialDialogue())
			tutorials->setDialogueScript("clickbubble", int(i));
	}
}

// The wait grows with the count: 0 or 1 gives 6 seconds, 2 gives 12, 3 gives 22, 6 gives 100, and
// from 7 on the result is -1. The two tests also keep the index inside the table for whatever
// number a script or a saved file supplies, negative ones included.
double BubbleManager::clickTutorialDelay(int n)
{
	static double const kDelays[] = {6, 6, 12, 22, 32, 52, 100};
	if (n <= 1)
		return 6;
	if (n >= 7)
		return -1;
	return kDelays[n];
}

void BubbleManager::draw()
{
	// Slot order is drawing order, so a bubble in a higher slot is drawn after one in a lower
	// slot.
	for (size_t i = 0; i < bubbles.size(); ++i)
		if (Bubble* b = bubbles[i].get())
			b->draw(false);
}

// Lets the chat go without destroying it, since the call may come from the script that this very
// thread is running. Afterwards chatThread is null, so isChatScriptActive is false at once and
// startChat makes a fresh thread.
void BubbleManager::retireChatThread()
{
	if (!chatThread)
		return;
	chatThread->release();
	retiredChats.push_back(std::move(chatThread));
}

void BubbleManager::clearVisibleBubbles()
{
	// Taken out of the table first: a bubble's deletion may reach back into the manager.
	std::vector<std::unique_ptr<Bubble>> gone;
	// From here on getBubble finds nothing, even for calls made while the old bubbles are being
	// deleted. Numbering starts again at 0, so an id kept from before may later name a different
	// bubble.
	gone.swap(bubbles);
	// Emptied before the bubbles die, so the list never holds pointers to deleted ones.
	autoDeleteBubbles.clear();
	gone.clear();
	retireChatThread();
}

void BubbleManager::clear()
{
	clearVisibleBubbles();
	waitingTalks.clear();
}

// ---- bubbles ----

int BubbleManager::addBubble(std::unique_ptr<Bubble> b)
{
	if (!b)
		return -1;
	// With slots 0 and 2 taken the search stops at 1; with 0 to 2 taken it stops at 3 and the
	// table grows by one empty slot.
	size_t id = 0;
	while (id < bubbles.size() && bubbles[id])
		++id;
	if (id == bubbles.size())
		bubbles.emplace_back();
	// The new bubble is not in the table yet, so this loop cannot close it. The older bubbles are
	// closed, not deleted: they keep their slots and ids. A bubble without a speaker closes
	// nothing.
	if (CharacterElement* speaker = b->getCharacter())
		for (size_t i = 0; i < bubbles.size(); ++i)
			if (bubbles[i] && bubbles[i]->getCharacter() == speaker)
				bubbles[i]->closeBubble();
	// Placed before it is stored, so it is compared with the bubbles already in the table.
	placeBubbleAtAcceptablePos(b.get());
	// The slot may have been taken meanwhile only by a bubble that placement made, which
	// it never does; the lowest free slot is still this one.
	bubbles[id] = std::move(b);
	return int(id);
}

Bubble* BubbleManager::getBubble(int id) const
{
	// The sign is tested first because a negative id cast to size_t would become a huge index.
	return id >= 0 && size_t(id) < bubbles.size() ? bubbles[size_t(id)].get() : nullptr;
}

void BubbleManager::deleteBubbleWithIndex(int id)
{
	if (id < 0 || size_t(id) >= bubbles.size() || !bubbles[size_t(id)])
		return;
	// The slot is emptied first and the bubble dies only at the end of the function, after its
	// pointer has left the auto-delete list. Code reached from the bubble's destructor therefore
	// finds a free slot, and a second delete of the same id does nothing.
	std::unique_ptr<Bubble> gone = std::move(bubbles[size_t(id)]);
	autoDeleteBubbles.remove(gone.get());
}

void BubbleManager::deleteBubble(Bubble* b)
{
	for (size_t i = 0; i < bubbles.size(); ++i)
		if (b && bubbles[i].get() == b)
			deleteBubbleWithIndex(int(i));
}

// Only marks the bubble; update deletes it once it is no longer open. Marking it twice adds no
// second entry, and an unknown id is ignored.
void BubbleManager::autoDeleteBubble(int id)
{
	Bubble* b = getBubble(id);
	if (b && std::find(autoDeleteBubbles.begin(), autoDeleteBubbles.end(), b) ==
	             autoDeleteBubbles.end())
		autoDeleteBubbles.push_back(b);
}

// ---- placement ----

BubbleManager::Rules BubbleManager::rulesOf(int pass)
{
	// The flags stand in the order of the Rules struct: bubbles, characters, only player and
	// speakers, screen edge. The second pass still tests characters but passes over bystanders
	// without an open bubble, the third drops characters altogether, and the last accepts whatever
	// position it is given.
	switch (pass) {
	case kAvoidAll:
		return Rules{true, true, false, true};
	case kAvoidPlayerAndSpeakers:
		return Rules{true, true, true, true};
	case kAvoidBubbles:
		return Rules{true, false, false, true};
	default:
		return Rules{false, false, false, false};
	}
}

void BubbleManager::placeBubbleAtAcceptablePos(Bubble* b)
{
	if (!b)
		return;
	if (b->canHaveClickTutorial())
		b->setAllowOffscreenBubble(true);
	// Every side is tried under one set of rules before the rules are relaxed, so a place on the
	// last side that meets the strict rules beats one on the first side that meets weaker ones.
	// The last pass has no tests to fail, so it ends at its first candidate and the bubble is
	// always given a position.
	for (int pass = kAvoidAll; pass <= kAnywhere; ++pass) {
		Rules const rules = rulesOf(pass);
		for (int side = Bubble::kAbove; side <= Bubble::kLeftOf; ++side) {
			int xMin = 0, xMax = 0, yMin = 0, yMax = 0;
			b->getBubbleRangeLocal(side, xMin, xMax, yMin, yMax);
			// Sideways shifting is tried just above and below the speaker, where moving along x
			// keeps the bubble on the same side.
			bool const shift = side == Bubble::kAbove || side == Bubble::kBelow;
			if (placeBubbleSide(b, rules, xMin, xMax, yMin, yMax, shift))
				return;
		}
	}
}

// Tries one side of the speaker: first, if shift is set, a spot moved away from the nearest other
// character, then the middle of the range, then nine random spots. Takes the first one that passes
// validBubblePos, and leaves the bubble untouched when it returns false.
bool BubbleManager::placeBubbleSide(Bubble* b, Rules const& rules, int xMin, int xMax, int yMin,
	int yMax, bool shift)
{
	int const cx = (xMin + xMax) / 2, cy = (yMin + yMax) / 2;
	Level* level = game ? game->getActiveLevel() : nullptr;
	if (shift && level) {
		int const half = (xMax - xMin) / 2;
		double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
		b->getBubbleAreaSpriteFromPos(OvGUI::Vector2d(cx, cy), x1, y1, x2, y2);
		OvGUI::Vector2d const centre(std::trunc((x1 + x2) / 2), std::trunc((y1 + y2) / 2));
		std::vector<Element*> near;
		level->getElementEngine()->getElementsAt(centre, 6, 250, false, near);
		CharacterElement* speaker = b->getCharacter();
		// A bubble without a speaker measures from its own centre, so the choice of the nearest
		// character still works.
		OvGUI::Vector2d const from = speaker ? speaker->getPos() : centre;
		CharacterElement* nearest = nullptr;
		double nearestDistance = 0;
		for (Element* e : near) {
			if (e->getElementType() != kElementCharacter || e == speaker)
				continue;
			double const d = OvGUI::distanceBetweenPoints(e->getPos(), from);
			// At equal distances the later element in the list wins.
			if (!nearest || d <= nearestDistance) {
				nearest = static_cast<CharacterElement*>(e);
				nearestDistance = d;
			}
		}
		if (nearest) {
			// Moves by three quarters of half the range, away from the neighbour. With x from -100
			// to 100, cx is 0 and half is 100, so a neighbour on the left or at the same x gives
			// 75, and one on the right gives -75. Both stay inside the range.
			int const away = nearest->getPos().x <= from.x ? 1 : -1;
			OvGUI::Vector2d const shifted(cx + away * int(half * 0.75), cy);
			if (validBubblePos(b, rules, shifted)) {
				takePos(b, shifted);
				return true;
			}
		}
	}
	for (int attempt = 0; attempt < 10; ++attempt) {
		OvGUI::Vector2d const candidate = attempt == 0
			? OvGUI::Vector2d(cx, cy)
			: OvGUI::Vector2d(randomIn(xMin, xMax), randomIn(yMin, yMax));
		if (validBubblePos(b, rules, candidate)) {
			takePos(b, candidate);
			return true;
		}
	}
	return false;
}

// Sets the actual and the desired position to the same point, so they start out equal. The sprite
// position is worked out last because it depends on the local position just set.
void BubbleManager::takePos(Bubble* b, OvGUI::Vector2d local)
{
	b->setBubblePos(local.x, local.y);
	b->setBubbleDesiredPos(local.x, local.y);
	b->calculateSpritePosFromLocalPos();
}

// Tests the area the bubble would cover at this position without moving it. Tests switched off by
// the rules are skipped, as is the character test when there is no active level.
bool BubbleManager::validBubblePos(Bubble* b, Rules const& rules, OvGUI::Vector2d local) const
{
	double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
	b->getBubbleAreaSpriteFromPos(local, x1, y1, x2, y2);
	if (rules.avoidBubbles)
		for (auto const& other : bubbles) {
			// The bubble may already be in the table when it is placed anew, and must not collide
			// with itself.
			if (!other || other.get() == b || !other->isOpen())
				continue;
			double ox1, oy1, ox2, oy2;
			other->getBubbleAreaSprite(ox1, oy1, ox2, oy2);
			if (OvGUI::rectIntersect(x1, y1, x2, y2, ox1, oy1, ox2, oy2))
				return false;
		}
	Level* level = game ? game->getActiveLevel() : nullptr;
	if (rules.avoidCharacters && level) {
		OvGUI::Vector2d const centre(std::trunc((x1 + x2) / 2), std::trunc((y1 + y2) / 2));
		// Half the longer side: an area of 200 by 80 gives 100. The search only gathers
		// candidates; the rectangle test below decides.
		double const radius = std::max(x2 - x1, y2 - y1) * 0.5;
		std::vector<Element*> near;
		level->getElementEngine()->getElementsAt(centre, 6, radius, false, near);
		CharacterElement* player = game->getPlayerCharacter();
		for (Element* e : near) {
			if (e->getElementType() != kElementCharacter || e == b->getCharacter())
				continue;
			auto* c = static_cast<CharacterElement*>(e);
			// With no player character the comparison matches nobody, so only characters with an
			// open bubble are left to avoid.
			if (rules.onlyPlayerAndSpeakers && c != player && !hasOpenBubble(c))
				continue;
			double cx1, cy1, cx2, cy2;
			c->getNoBubbleRect(cx1, cy1, cx2, cy2);
			if (OvGUI::rectIntersect(x1, y1, x2, y2, cx1, cy1, cx2, cy2))
				return false;
		}
	}
	if (rules.avoidScreenEdge) {
		double left = 0, top = 0, right = 0, bottom = 0;
		b->getKeptArea(left, top, right, bottom);
		// Touching the border is allowed; only crossing it fails.
		if (x1 < left || x2 > right || y1 < top || y2 > bottom)
			return false;
	}
	return true;
}

// Counts a bubble that is open but already done, unlike characterHasBubble, because it still takes
// up room on the screen.
bool BubbleManager::hasOpenBubble(CharacterElement* speaker) const
{
	for (auto const& b : bubbles)
		if (b && b->isOpen() && b->getCharacter() == speaker)
			return true;
	return false;
}

// ---- characters ----

void BubbleManager::startChat(CharacterElement* speaker, CharacterElement* partner)
{
	// A running chat is never interrupted: the new request is dropped, not queued.
	if (!speaker || isChatScriptActive())
		return;
	str const name = speaker->getName();
	str const partnerName = partner ? partner->getName() : str();
	bool const hasText = speaker->getHasChatString();
	if (!hasText && !speaker->getHasChatScript())
		return;
	if (!chatThread)
		chatThread = std::make_unique<ScriptThread>();
	// A chat text wins over a script when the speaker has both.
	if (hasText) {
		chatThread->start("oneLineChat", name, partnerName, speaker->getChatString());
	} else {
		// Without a chat function of its own, a speaker named "guard" runs "chat_guard".
		str const function =
			speaker->getHasChatFunction() ? speaker->getChatFunction() : "chat_" + name;
		chatThread->start(function, name, partnerName);
	}
	// Handles what the script asked for during its start, which would otherwise wait for the next
	// resume.
	afterChatResume();
}

bool BubbleManager::characterHasBubble(CharacterElement* speaker) const
{
	for (auto const& b : bubbles)
		if (b && b->isOpen() && !b->isDone() && b->getCharacter() == speaker)
			return true;
	return false;
}

CharacterElement* BubbleManager::getChatWithCharacter(CharacterElement* speaker) const
{
	for (auto const& b : bubbles)
		if (b && b->isOpen() && !b->isDone() && b->getCharacter() == speaker && b->getChatWith())
			return b->getChatWith();
	return nullptr;
}

void BubbleManager::removeBubblesForCharacter(CharacterElement* c)
{
	// Null would match the bubbles whose getCharacter gives null, so it is turned away here.
	if (!c)
		return;
	for (size_t i = 0; i < bubbles.size(); ++i)
		if (bubbles[i] && bubbles[i]->getCharacter() == c)
			deleteBubbleWithIndex(int(i));
}

void BubbleManager::removeAllReferencesForCharacter(CharacterElement* c)
{
	if (!c)
		return;
	removeBubblesForCharacter(c);
	// A bubble of another speaker may still name the character as the one spoken to.
	for (size_t i = 0; i < bubbles.size(); ++i)
		if (bubbles[i])
			bubbles[i]->forgetCharacter(c);
	// Only the pointers are cleared, so a script's id for the talk stays valid and it can still
	// read whether the talk occurred. Lookups by pair no longer find the record through this
	// character.
	for (auto const& talk : waitingTalks) {
		if (!talk)
			continue;
		if (talk->talker == c)
			talk->talker = nullptr;
		if (talk->listener == c)
			talk->listener = nullptr;
	}
}

// ---- mouse ----

bool BubbleManager::hasClickableBubble() const
{
	for (auto const& b : bubbles)
		if (b && b->isClickable())
			return true;
	return false;
}

int BubbleManager::getDefaultClosableID() const
{
	// The size is cast before the subtraction, so an empty table starts at -1 and the loop is
	// skipped. If slot 0 is plain, 1 timed and 2 proximity-based, all clickable, this pass gives
	// 0; without slot 0 the second pass gives 2.
	for (int id = int(bubbles.size()) - 1; id >= 0; --id) {
		Bubble const* b = bubbles[size_t(id)].get();
		if (b && b->isClickable() && !b->isProximityBased() && !b->isTimed())
			return id;
	}
	for (int id = int(bubbles.size()) - 1; id >= 0; --id) {
		Bubble const* b = bubbles[size_t(id)].get();
		if (b && b->isClickable())
			return id;
	}
	return -1;
}

void BubbleManager::messageKeyClose(int id)
{
	Bubble* b = getBubble(id);
	if (b && b->isHighlightable())
		b->messageMousePressed(id);
}

// ---- chats ----

bool BubbleManager::isChatScriptActive() const
{
	return chatThread && chatThread->isRunning();
}

void BubbleManager::afterChatResume()
{
	if (!game)
		return;
	// Level switches are handled before script activations. A switch clears the bubbles and
	// retires the chat thread, which is why the callers do nothing with chatThread after this.
	game->processSetActiveLevelMessage();
	if (ActiveScripts* scripts = game->getActiveScripts())
		scripts->processActivateScriptMessage();
}

// ---- waiting talks ----

int BubbleManager::setWaitingForTalk(CharacterElement* talker, CharacterElement* listener,
	bool allowChat)
{
	// The lowest free slot is reused, as in addBubble, so an id may name a new talk once its old
	// one has been set done.
	size_t id = 0;
	while (id < waitingTalks.size() && waitingTalks[id])
		++id;
	if (id == waitingTalks.size())
		waitingTalks.emplace_back();
	auto talk = std::make_unique<WaitingTalk>();
	talk->talker = talker;
	talk->listener = listener;
	talk->allowChat = allowChat;
	waitingTalks[id] = std::move(talk);
	return int(id);
}

// The order of the pair matters: a talk from a to b is not found when asked for as b to a. If
// several records fit, the one in the lowest slot is returned.
WaitingTalk* BubbleManager::getWaitingTalk(CharacterElement* a, CharacterElement* b) const
{
	for (auto const& talk : waitingTalks)
		if (talk && talk->talker == a && talk->listener == b)
			return talk.get();
	return nullptr;
}

WaitingTalk* BubbleManager::getWaitingTalkWithId(int id) const
{
	return id >= 0 && size_t(id) < waitingTalks.size() ? waitingTalks[size_t(id)].get() : nullptr;
}

bool BubbleManager::isWaitingTalk(CharacterElement* a, CharacterElement* b) const
{
	return getWaitingTalk(a, b) != nullptr;
}

void BubbleManager::setWaitingTalkOccured(CharacterElement* a, CharacterElement* b)
{
	if (WaitingTalk* talk = getWaitingTalk(a, b)) {
		talk->occurred = true;
		// The next update lowers this to 1 and the one after to 0. Set from inside a chat's
		// resume, it already drops to 1 in that same update.
		justFinishedWaiting = 2;
	}
}

bool BubbleManager::allowChatWith(CharacterElement* a, CharacterElement* b) const
{
	WaitingTalk* talk = getWaitingTalk(a, b);
	return talk ? talk->allowChat : true;
}

void BubbleManager::setDoneWaitingTalk(int id)
{
	// Frees the record but keeps the slot, so the ids of the other talks do not move.
	if (id >= 0 && size_t(id) < waitingTalks.size())
		waitingTalks[size_t(id)].reset();
}

// ---- persistence ----

void BubbleManager::readXML(OvGUI::XmlElement& element)
{
	// The number is taken as it is, without a range check; clickTutorialDelay copes with any
	// value.
	if (element.isValid())
		element.queryIntAttribute("numclicktutbubbles", numClickTutBubbles);
}

void BubbleManager::writeXML(OvGUI::XmlElement& element)
{
	if (element.isValid())
		element.setAttribute("numclicktutbubbles", numClickTutBubbles);
}

// ---- script functions ----

CharacterElement* BubbleManager::characterNamed(str const& name) const
{
	CharacterManager* roster = game ? game->getCharacterManager() : nullptr;
	return roster ? roster->getCharacter(name) : nullptr;
}

int BubbleManager::finishScriptBubble(lua_State* L, std::unique_ptr<Bubble> b, int first,
	char const* function)
{
	int const top = lua_gettop(L);
	size_t options = 0;
	for (int i = first; i <= top; ++i) {
		int const t = lua_type(L, i);
		// Other types, such as nil or booleans, are passed over and do not count towards the
		// quota: "yes", nil, 3 makes two options.
		if (t != LUA_TSTRING && t != LUA_TNUMBER)
			continue;
		if (!optionQuota.allows(L, function, options++))
			break;
		b->addOptionLink(LuaBind::ToText(L, i));
		// Overrides the clickable flag the caller took from the script, so a bubble with options
		// is not clickable as a whole. The caller must therefore set its flag before calling this
		// function.
		b->setClickable(false);
	}
	b->initButton();
	// Read before the move below, which leaves b null.
	bool const tutorial = b->canHaveClickTutorial();
	int const id = addBubble(std::move(b));
	if (tutorial)
		++numClickTutBubbles;
	lua_pushinteger(L, id);
	return 1;
}

int BubbleManager::characterBubble(lua_State* L, int type, char const* function)
{
	CharacterElement* speaker = characterNamed(LuaBind::GetString(L, 1));
	// An unknown speaker is rejected before the quota is asked, and the script gets -1, an id that
	// the other functions treat as no bubble.
	if (!speaker || !game || !bubbleQuota.allows(L, function, HeldSlots(bubbles))) {
		lua_pushinteger(L, -1);
		return 1;
	}
	auto b = std::make_unique<Bubble>(StorySession::windowOf(game), game, type);
	b->setCharacter(speaker);
	b->setClickable(LuaBind::GetBool(L, 2));
	double const life = LuaBind::GetNumber(L, 3);
	// Zero or a negative number means no time limit; the distance below follows the same rule.
	if (life > 0)
		b->setTimedLife(true, life);
	double const distance = LuaBind::GetNumber(L, 4);
	if (distance > 0) {
		CharacterElement* player = game->getPlayerCharacter();
		b->setProximityBased(true, distance,
			player ? player->getPos() : OvGUI::Vector2d(0, 0), speaker->getPos());
	}
	b->setCloseOnDone(LuaBind::GetBool(L, 5));
	b->setText(LuaBind::GetString(L, 6));
	return finishScriptBubble(L, std::move(b), 7, function);
}

int BubbleManager::luaCharacterSay(lua_State* L)
{
	return characterBubble(L, Bubble::kSpeech, "characterSay");
}

int BubbleManager::luaCharacterThink(lua_State* L)
{
	return characterBubble(L, Bubble::kThought, "characterThink");
}

// Stack order: the string for setPositioningInvMouth, x, y, clickable, life, distance, close on
// done, text, then the options from 9 on. Sets no speaker, so the proximity distance is measured
// from the given point.
int BubbleManager::luaSpritePosSay(lua_State* L)
{
	if (!game || !bubbleQuota.allows(L, "spritePosSay", HeldSlots(bubbles))) {
		lua_pushinteger(L, -1);
		return 1;
	}
	OvGUI::Vector2d const at(LuaBind::GetNumber(L, 2), LuaBind::GetNumber(L, 3));
	// A point outside the levels is on no screen, and has no pixel to be drawn at.
	if (!Element::insideLevelSquare(at)) {
		WriteDbgWarning("spritePosSay: (%g, %g) lies outside the levels; no bubble", at.x, at.y);
		lua_pushinteger(L, -1);
		return 1;
	}
	auto b = std::make_unique<Bubble>(StorySession::windowOf(game), game, Bubble::kSpeech);
	b->setPositioningInvMouth(at, LuaBind::GetString(L, 1));
	b->setClickable(LuaBind::GetBool(L, 4));
	double const life = LuaBind::GetNumber(L, 5);
	if (life > 0)
		b->setTimedLife(true, life);
	double const distance = LuaBind::GetNumber(L, 6);
	if (distance > 0) {
		CharacterElement* player = game->getPlayerCharacter();
		b->setProximityBased(true, distance,
			player ? player->getPos() : OvGUI::Vector2d(0, 0), at);
	}
	b->setCloseOnDone(LuaBind::GetBool(L, 7));
	b->setText(LuaBind::GetString(L, 8));
	return finishScriptBubble(L, std::move(b), 9, "spritePosSay");
}

int BubbleManager::luaCharacterHasOpenBubble(lua_State* L)
{
	CharacterElement* c = characterNamed(LuaBind::GetString(L, 1));
	bool found = false;
	for (auto const& b : bubbles)
		if (c && b && b->getCharacter() == c)
			found = true;
	lua_pushboolean(L, found);
	return 1;
}

// Closes the bubbles but leaves them in their slots, so their ids can still be queried. An unknown
// name closes nothing.
int BubbleManager::luaCloseCharacterBubble(lua_State* L)
{
	CharacterElement* c = characterNamed(LuaBind::GetString(L, 1));
	for (size_t i = 0; c && i < bubbles.size(); ++i)
		if (bubbles[i] && bubbles[i]->getCharacter() == c)
			bubbles[i]->closeBubble();
	return 0;
}

int BubbleManager::luaIsBubbleOpen(lua_State* L)
{
	Bubble* b = getBubble(idArg(L, 1));
	lua_pushboolean(L, b && b->isOpen());
	return 1;
}

int BubbleManager::luaBubbleOptionPressed(lua_State* L)
{
	Bubble* b = getBubble(idArg(L, 1));
	lua_pushinteger(L, b ? b->getOptionPressed() : -1);
	return 1;
}

int BubbleManager::luaBubbleDone(lua_State* L)
{
	Bubble* b = getBubble(idArg(L, 1));
	// A bubble that is gone counts as done, so a script polling this does not wait forever after
	// its bubble was deleted, for example by a level change.
	lua_pushboolean(L, b ? b->isDone() : true);
	return 1;
}

int BubbleManager::luaSetBubbleToBackgroundOpacity(lua_State* L)
{
	if (Bubble* b = getBubble(idArg(L, 1)))
		b->setOpacity(Bubble::getBackgroundOpacity());
	return 0;
}

int BubbleManager::luaSetBubbleToDefaultOpacity(lua_State* L)
{
	if (Bubble* b = getBubble(idArg(L, 1)))
		b->setOpacity(Bubble::getDefaultOpacity());
	return 0;
}

int BubbleManager::luaDeleteBubble(lua_State* L)
{
	deleteBubbleWithIndex(idArg(L, 1));
	return 0;
}

int BubbleManager::luaAutoDeleteBubble(lua_State* L)
{
	autoDeleteBubble(idArg(L, 1));
	return 0;
}

int BubbleManager::luaSetBubbleChatWith(lua_State* L)
{
	Bubble* b = getBubble(idArg(L, 1));
	CharacterElement* c = characterNamed(LuaBind::GetString(L, 2));
	// Both must exist, so an unknown name leaves an earlier partner in place. The partner set here
	// is the one getChatWithCharacter reports.
	if (b && c)
		b->setChatWith(c);
	return 0;
}

int BubbleManager::luaSetWaitingForTalk(lua_State* L)
{
	CharacterElement* talker = characterNamed(LuaBind::GetString(L, 1));
	CharacterElement* listener = characterNamed(LuaBind::GetString(L, 2));
	if (!talker || !listener ||
		!talkQuota.allows(L, "setWaitingForTalk", HeldSlots(waitingTalks))) {
		lua_pushinteger(L, -1);
		return 1;
	}
	lua_pushinteger(L, setWaitingForTalk(talker, listener, LuaBind::GetBool(L, 3)));
	return 1;
}

int BubbleManager::luaHasWaitingTalkOccured(lua_State* L)
{
	WaitingTalk* talk = getWaitingTalkWithId(idArg(L, 1));
	// An id already set done gives false, so a script has to read the result before it releases
	// the talk.
	lua_pushboolean(L, talk && talk->occurred);
	return 1;
}

int BubbleManager::luaSetDoneWaitingTalk(lua_State* L)
{
	setDoneWaitingTalk(idArg(L, 1));
	return 0;
}

int BubbleManager::luaSetNumClickTutBubbles(lua_State* L)
{
	// Also steers the click tutorial: 7 or more switches it off, 0 brings back the shortest delay.
	numClickTutBubbles = idArg(L, 1);
	return 0;
}
