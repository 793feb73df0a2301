#pragma once

#include <list>
#include <map>
#include <memory>

#include "base/str.h"
#include "game/levels/togglevisel.h"

struct lua_State;
class Level;
class SuperTileElement;

// One visibility group: every super tile and click object whose level files give them the
// same group name. Story scripts show or hide the group as one; the path nodes around its
// members are then relinked in the level of its first member.
class ToggleVisEls {
public:
	ToggleVisEls() = default;
	ToggleVisEls(ToggleVisEls const&) = delete;
	ToggleVisEls& operator=(ToggleVisEls const&) = delete;
	// Deletes the members, last first (not the elements they wrap).
	~ToggleVisEls();

	// Takes member; the group keeps the level of its first member.
	void addToggleVisEl(ToggleVisEl* member, Level* level);
	// Nothing when visible is the state last set (a new group counts as hidden); otherwise
	// every member switches and the nodes over all members' extents are relinked once.
	void setVisible(bool visible);
	bool getVisible() const { return visible; }
	Level* getLevel() const { return level; }
	int getNumMembers() const { return static_cast<int>(members.size()); }

private:
	bool visible = false;
	Level* level = nullptr; // not owned
	std::list<std::unique_ptr<ToggleVisEl>> members;
};

// The session's visibility groups by name. The layer reader adds every super tile that names
// a group, the click objects' reader every such click object (through getToggleVisEls); the
// script function "setToggleVisElsVisible" shows and hides them.
class ToggleVisElsManager {
public:
	ToggleVisElsManager() = default;
	ToggleVisElsManager(ToggleVisElsManager const&) = delete;
	ToggleVisElsManager& operator=(ToggleVisElsManager const&) = delete;
	~ToggleVisElsManager();

	// The group of that name, created empty when missing.
	ToggleVisEls* getToggleVisEls(str name);
	// The group of that name; null when no level or script has made it.
	ToggleVisEls* findToggleVisEls(str const& name) const;
	void addSuperTile(SuperTileElement* superTile, Level* level);
	// Nothing when no group has that name.
	void setVisible(str name, bool visible);

	// setToggleVisElsVisible(name, visible): visible counts as true unless nil or false.
	// Registered bound to the session's manager (ScriptManager::setToggleVisElsManager).
	int luaSetToggleVisElsVisible(lua_State* L);

private:
	std::map<str, std::unique_ptr<ToggleVisEls>> groups;
};
