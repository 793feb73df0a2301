/*
 * Keeps a list of watched elements and, once per call of the manager's update, counts down each
 * one's timed watches and then updates the element itself. A subject holds the watches of one
 * element in slots, and a slot's number is the handle by which a watch is later removed. The
 * manager creates a subject with the first watch on an element and retires it through one path,
 * which also works while a pass over the list is running. Callers reach this by element, by
 * character name, or from Lua, where adding also has to pass a quota check.
 */
#include "game/characters/watchmanager.h"

#include <algorithm>

#include "game/levels/calltrace.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/economy/horseelement.h"
#include "game/levels/element.h"
#include "game/levels/gamesession.h"
#include "script/luabind.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/utils.h"

#include <lua.hpp>

#include <set>

// ---- WatchSubject ----

void WatchSubject::setElementWatched(bool watched)
{
	if (element)
		element->setInWatchManager(watched);
}

// With slots held, empty, held this returns 1; with three held slots it appends a fourth and
// returns 3. The slot returned is still null, and the caller fills it.
int WatchSubject::getFreeWatchSpot()
{
	for (size_t i = 0; i < watches.size(); ++i)
		if (!watches[i])
			return static_cast<int>(i);
	watches.emplace_back();
	return static_cast<int>(watches.size() - 1);
}

int WatchSubject::addWatchUnlimited()
{
	int slot = getFreeWatchSpot();
	watches[slot] = std::make_unique<WatchVars>(WatchVars{WatchVars::kUnlimited, 0});
	return slot;
}

void WatchSubject::addWatchTimed(double seconds)
{
	int slot = getFreeWatchSpot();
	watches[slot] = std::make_unique<WatchVars>(WatchVars{WatchVars::kTimed, seconds});
}

// The slot is emptied rather than erased from the vector, because erasing would shift later
// watches and make the slot numbers already handed out point at the wrong ones.
void WatchSubject::remove(int slot)
{
	if (slot >= 0 && slot < static_cast<int>(watches.size()))
		watches[slot].reset();
}

// An empty slot does not count, nor does a timed watch at zero or below, so a subject may be done
// while its vector still has entries.
bool WatchSubject::isDone() const
{
	for (auto const& w : watches) {
		if (!w)
			continue;
		if (w->kind == WatchVars::kUnlimited || w->secondsLeft > 0)
			return false;
	}
	return true;
}

void WatchSubject::update(bool gameFrozen)
{
	double dt = OvGUI::Timer::instance()->getDeltaT();
	// The countdown comes before the freeze check, so timed watches also run down while the game
	// is frozen. With 0.05 s left and a frame of 0.1 s the watch reaches -0.05 and its slot
	// becomes free.
	for (auto& w : watches) {
		if (!w || w->kind != WatchVars::kTimed)
			continue;
		w->secondsLeft -= dt;
		if (w->secondsLeft <= 0)
			w.reset();
	}
	if (!element)
		return;
	if (gameFrozen && !element->ignoreFreeze()) {
		if (element->getElementType() == kElementCharacter)
			static_cast<CharacterElement*>(element)->ensureVisibleCharacterPieces();
		else if (element->getElementType() == kElementVehicle)
			if (auto* horse = dynamic_cast<HorseElement*>(element))
				horse->ensureVisibleCharacterPieces();
		return;
	}
	// The element's update may add watches to this subject or retire it, so it runs last, after
	// the loop over the slots has ended.
	element->update();
}

str WatchSubject::getWatchInfo() const
{
	str info;
	if (element && element->getElementType() == kElementCharacter)
		info = static_cast<CharacterElement*>(element)->getName() + ": ";
	bool first = true;
	for (auto const& w : watches) {
		if (!w)
			continue;
		if (!first)
			info = info + ", ";
		first = false;
		if (w->kind == WatchVars::kUnlimited)
			info = info + "Unlimited";
		else
			info = info + "Timed " + OvGUI::doubleToString(w->secondsLeft);
	}
	return info;
}

// ---- WatchManager ----

WatchManager::~WatchManager() = default;

WatchManager::Subjects::iterator WatchManager::find(Element* e)
{
	return std::find_if(subjects.begin(), subjects.end(),
		[e](auto const& entry) { return entry.first == e; });
}

WatchManager::Subjects::const_iterator WatchManager::find(Element* e) const
{
	return std::find_if(subjects.begin(), subjects.end(),
		[e](auto const& entry) { return entry.first == e; });
}

int WatchManager::addWatchUnlimited(Element* e)
{
	auto it = find(e);
	if (it != subjects.end())
		return it->second->addWatchUnlimited();
	// The subject gets its watch before it joins the list, so the slot returned for a newly
	// watched element is 0. Only this path sets subjectsChanged: another watch on a known element
	// leaves the list as it is and needs no restart.
	auto subject = std::make_unique<WatchSubject>(e);
	int slot = subject->addWatchUnlimited();
	subject->setElementWatched(true);
	subjects.emplace_back(e, std::move(subject));
	subjectsChanged = true;
	return slot;
}

void WatchManager::addWatchTimed(Element* e, double seconds)
{
	auto it = find(e);
	if (it != subjects.end()) {
		it->second->addWatchTimed(seconds);
		return;
	}
	auto subject = std::make_unique<WatchSubject>(e);
	subject->addWatchTimed(seconds);
	subject->setElementWatched(true);
	subjects.emplace_back(e, std::move(subject));
	subjectsChanged = true;
}

void WatchManager::removeWatched(Element* e, int slot)
{
	auto it = find(e);
	if (it == subjects.end())
		return;
	it->second->remove(slot);
	if (it->second->isDone()) {
		// The flag is cleared first, because outside a pass retiring destroys the subject and in
		// either case invalidates the iterator.
		it->second->setElementWatched(false);
		retire(it);
	}
}

void WatchManager::removeAllReferencesForElement(Element* e)
{
	auto it = find(e);
	if (it == subjects.end())
		return;
	it->second->setElementWatched(false);
	retire(it);
}

void WatchManager::retire(Subjects::iterator it)
{
	// A subject may be removed from inside its own update: it is kept until the pass ends.
	if (updating)
		dead.push_back(std::move(it->second));
	subjects.erase(it);
	subjectsChanged = true;
}

// Without a manager from either source the result is null, which the callers treat like an unknown
// name.
CharacterElement* WatchManager::characterNamed(str const& name) const
{
	CharacterManager* roster = characterManager;
	if (!roster && gameWindow)
		roster = gameWindow->getCharacterManager();
	return roster ? roster->getCharacter(name) : nullptr;
}

int WatchManager::addWatchCharacterUnlimited(str name)
{
	CharacterElement* c = characterNamed(name);
	return c ? addWatchUnlimited(c) : -1;
}

void WatchManager::addWatchCharacterTimed(str name, double seconds)
{
	if (CharacterElement* c = characterNamed(name))
		addWatchTimed(c, seconds);
}

void WatchManager::removeWatchCharacter(str name, int slot)
{
	if (CharacterElement* c = characterNamed(name))
		removeWatched(c, slot);
}

size_t WatchManager::getWatchCount(Element* e) const
{
	auto it = find(e);
	return it == subjects.end() ? 0 : HeldSlots(it->second->getWatches());
}

bool WatchManager::allowsWatch(lua_State* L, char const* function, Element* e)
{
	return quota.allows(L, function, getWatchCount(e));
}

int WatchManager::luaAddWatchCharacterUnlimited(lua_State* L)
{
	str const name = LuaBind::GetString(L, 1);
	CharacterElement* c = characterNamed(name);
	// The null check comes first, so an unknown name never reaches the quota; both refusals give
	// the script -1.
	lua_pushinteger(L,
		c && allowsWatch(L, "addWatchCharacterUnlimited", c) ? addWatchUnlimited(c) : -1);
	return 1;
}

int WatchManager::luaAddWatchCharacterTimed(lua_State* L)
{
	CharacterElement* c = characterNamed(LuaBind::GetString(L, 1));
	if (c && allowsWatch(L, "addWatchCharacterTimed", c))
		addWatchTimed(c, LuaBind::GetNumber(L, 2));
	return 0;
}

int WatchManager::luaRemoveWatchCharacter(lua_State* L)
{
	removeWatchCharacter(LuaBind::GetString(L, 1), OvGUI::roundToInt(LuaBind::GetNumber(L, 2)));
	return 0;
}

int WatchManager::luaGetWatchInfo(lua_State* L)
{
	str const info = getWatchInfo();
	lua_pushlstring(L, info.c_str(), info.length());
	return 1;
}

void WatchManager::update(bool gameFrozen)
{
	CallTrace::note("WatchManager::update");
	// Flags left from the previous frame would make the pass skip their elements.
	for (auto& entry : subjects)
		entry.first->setWatchUpdated(false);
	// The elements done in this frame. Only some kinds keep the watch flag (the element's
	// default forgets it), so the pass also keeps its own list: a restart must not update an
	// element twice whatever its kind.
	std::set<Element*> done;
	updating = true;
	bool restart = true;
	// If the list is A, B, C and B's update adds D, the walk starts over, skips A and B, then
	// updates C and D in this same frame.
	while (restart) {
		restart = false;
		subjectsChanged = false;
		for (auto it = subjects.begin(); it != subjects.end(); ++it) {
			Element* e = it->first;
			if (e->getWatchUpdated() || done.count(e))
				continue;
			e->setWatchUpdated(true);
			// Marked before the update, since afterwards the entry may be gone. An element removed
			// and added again during its own update therefore waits for the next frame.
			done.insert(e);
			it->second->update(gameFrozen);
			// The update may have added or removed subjects (this one included): the list
			// walk is no longer safe, so start again; the done ones are skipped.
			if (subjectsChanged) {
				restart = true;
				break;
			}
		}
	}
	updating = false;
	// Only here has every subject's update returned, so the retired ones can be destroyed.
	dead.clear();
}

str WatchManager::getWatchInfo() const
{
	str info;
	bool first = true;
	for (auto const& entry : subjects) {
		if (!first)
			info = info + "\n";
		first = false;
		info = info + entry.second->getWatchInfo();
	}
	return info;
}
