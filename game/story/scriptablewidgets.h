#pragma once

#include <functional>
#include <list>
#include <queue>
#include <vector>

#include "game/levels/scriptquota.h"
#include "toolkit/core/listener.h"

struct lua_State;

namespace OvGUI {
class Button;
class Window;
} // namespace OvGUI

// The labels and text buttons that story scripts add to the game window, by id: their text,
// font, colours, alignment, size, position and opacity, and which of the buttons the player
// released, for scripts to poll. Labels and buttons share one table of slots; a removed
// widget's slot is reused, lowest first. The widgets are owned here.
//
// The free slots wait in a heap, so that making a widget never walks the table, and the end
// takes all widgets out of the window in one pass: making and ending n widgets is linear in
// n. Scripts keep at most kMaxWidgets (ScriptQuota).
//
// Main thread only.
class ScriptableWidgets : public OvGUI::Listener {
public:
	// The logical frame scripts lay widgets out in; it stays centred on a larger screen.
	static constexpr int kLayoutWidth = 800;
	static constexpr int kLayoutHeight = 600;
	// The most widgets the scripts may keep at once.
	static constexpr size_t kMaxWidgets = 1000;

	explicit ScriptableWidgets(OvGUI::Window* window) : window(window) {}
	// Takes every widget out of the window (in one pass) and deletes it.
	~ScriptableWidgets() override;
	ScriptableWidgets(ScriptableWidgets const&) = delete;
	ScriptableWidgets& operator=(ScriptableWidgets const&) = delete;

	// Records the release of a button, once until the next successful poll.
	void buttonReleased(OvGUI::Button* button) override;
	// The lowest free slot, or a new one at the end (the table's size).
	int getNewID() const;
	// The widgets held.
	size_t getWidgetCount() const { return widgets.size() - freeSlots.size(); }

	OvGUI::Window* getWindow() const { return window; }
	// Null for an id that names no widget.
	OvGUI::Window* getWidget(int id) const;
	std::list<OvGUI::Button*> const& getReleasedButtons() const { return releasedButtons; }

	// The new widget's id; -1, making nothing, when the scripts keep kMaxWidgets already.
	int addLabel(lua_State* L = nullptr);
	int addTextButton(lua_State* L = nullptr);
	// Out of the window, deleted, its id free; its release is forgotten.
	void removeWindow(int id);
	// Whether the widget was released; when it was, every recorded release is cleared.
	bool getButtonReleased(int id);
	// The point of the 800 x 600 layout frame, shifted to keep the frame centred on the
	// screen.
	void setWindowPos(int id, int x, int y);
	// Alignment words: "center", "right" (else left); "center", "bottom" (else top).
	static int alignH(char const* word);
	static int alignV(char const* word);

	// ---- script functions (the id rounded; an unknown id does nothing or gives false) ----
	int luaAddLabel(lua_State* L);
	int luaAddTextButton(lua_State* L);
	int luaRemoveWindow(lua_State* L);
	int luaSetLabelText(lua_State* L);
	int luaSetLabelFont(lua_State* L);
	int luaSetLabelAlign(lua_State* L);
	int luaSetLabelColour(lua_State* L);
	int luaSetLabelShadow(lua_State* L);
	int luaSetLabelShadowColour(lua_State* L);
	int luaSetTextButtonText(lua_State* L);
	int luaGetButtonReleased(lua_State* L);
	int luaSetWindowOpacity(lua_State* L);
	int luaSetWindowAlign(lua_State* L);
	int luaSetWindowPos(lua_State* L);
	int luaSetWindowSize(lua_State* L);

private:
	// Stores the widget in the slot getNewID gives, as a child of the window; its id.
	int store(OvGUI::Window* widget);

	OvGUI::Window* window;                    // not owned: the game window
	std::vector<OvGUI::Window*> widgets;      // slots, owned; null when free
	// The free slots of the table, the lowest on top.
	std::priority_queue<int, std::vector<int>, std::greater<int>> freeSlots;
	ScriptQuota quota{"labels and text buttons", kMaxWidgets};
	std::list<OvGUI::Button*> releasedButtons; // not owned; each at most once
};
