/*
 * Lets Lua scripts build and drive labels and text buttons, each named by an integer id. The id is
 * an index into the widgets table; a removed widget leaves a null there and its id goes to
 * freeSlots for reuse. Apart from the two that create widgets, the script functions take an id
 * first and do nothing when it leads to no suitable widget. Releases travel the other way: buttons
 * report to buttonReleased and scripts poll for the result. The table owns the widgets, which must
 * leave the parent window before they are deleted.
 */
#include "game/story/scriptablewidgets.h"

#include <algorithm>

#include "game/levels/options.h"
#include "game/story/scriptmanager.h"
#include "script/luabind.h"
#include "toolkit/pictures/fonts.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/textbutton.h"

#include <lua.hpp>

namespace {

// A window of the table as a label or a text button; null for the other kind, so a label
// function given a button's id (or the other way round) does nothing.
OvGUI::Label* AsLabel(OvGUI::Window* w) { return dynamic_cast<OvGUI::Label*>(w); }
OvGUI::TextButton* AsTextButton(OvGUI::Window* w) { return dynamic_cast<OvGUI::TextButton*>(w); }

} // namespace

// The widgets leave the parent window first, so it is not left with pointers to freed memory. The
// held list skips the nulls of removed widgets.
ScriptableWidgets::~ScriptableWidgets()
{
	std::vector<OvGUI::Window*> held;
	held.reserve(getWidgetCount());
	for (OvGUI::Window* w : widgets)
		if (w)
			held.push_back(w);
	if (window)
		window->removeWindows(held);
	for (OvGUI::Window* w : held)
		delete w;
	widgets.clear();
	releasedButtons.clear();
}

// A button is listed once however often it is released, so the list cannot grow without limit
// while no script asks.
void ScriptableWidgets::buttonReleased(OvGUI::Button* button)
{
	if (std::find(releasedButtons.begin(), releasedButtons.end(), button) ==
		releasedButtons.end())
		releasedButtons.push_back(button);
}

// Only looks the id up; store claims it. With ids 0 to 2 in use the answer is 3, and after id 1 is
// removed it is 1.
int ScriptableWidgets::getNewID() const
{
	return freeSlots.empty() ? int(widgets.size()) : freeSlots.top();
}

OvGUI::Window* ScriptableWidgets::getWidget(int id) const
{
	if (id < 0 || size_t(id) >= widgets.size())
		return nullptr;
	return widgets[size_t(id)];
}

int ScriptableWidgets::store(OvGUI::Window* widget)
{
	// Taken before the table or the stack changes, as getNewID reads both. Without a free slot the
	// id equals the old size, which push_back then turns into a valid index.
	int const id = getNewID();
	if (freeSlots.empty())
		widgets.push_back(widget);
	else
		freeSlots.pop();
	widgets[size_t(id)] = widget;
	if (window)
		window->addWindow(widget);
	return id;
}

int ScriptableWidgets::addLabel(lua_State* L)
{
	// -1 is never a valid id: getWidget answers null for it, so a script that goes on using it
	// changes nothing.
	if (!quota.allows(L, "addLabel", getWidgetCount()))
		return -1;
	return store(new OvGUI::Label());
}

int ScriptableWidgets::addTextButton(lua_State* L)
{
	if (!quota.allows(L, "addTextButton", getWidgetCount()))
		return -1;
	auto* button = new OvGUI::TextButton();
	// Routes the button's releases to buttonReleased, so this object has to live as long as the
	// button; the destructor deletes those still held.
	button->setListener(this);
	return store(button);
}

// The id may be given to a later widget, so a script should forget it after this call. Until then
// a second removal finds null and returns, which keeps the id from entering freeSlots twice.
void ScriptableWidgets::removeWindow(int id)
{
	OvGUI::Window* w = getWidget(id);
	if (!w)
		return;
	// A release recorded for it must not outlive it: a later button at the same address
	// would read as released.
	if (auto* button = dynamic_cast<OvGUI::Button*>(w))
		releasedButtons.remove(button);
	if (window)
		window->removeWindow(w);
	widgets[size_t(id)] = nullptr;
	freeSlots.push(id);
	delete w;
}

bool ScriptableWidgets::getButtonReleased(int id)
{
	auto* button = dynamic_cast<OvGUI::Button*>(getWidget(id));
	if (!button ||
		std::find(releasedButtons.begin(), releasedButtons.end(), button) == releasedButtons.end())
		return false;
	// A hit empties the whole list, so the releases recorded for other buttons go with it; a miss
	// leaves the list alone.
	releasedButtons.clear();
	return true;
}

void ScriptableWidgets::setWindowPos(int id, int x, int y)
{
	OvGUI::Window* w = getWidget(id);
	if (!w)
		return;
	Options* options = Options::instance();
	// Script coordinates are relative to a fixed layout centred on the screen: if the screen is
	// 200 wider than the layout, x = 10 lands at 110.
	w->setPixAlPos(x + (options->getWidth() - kLayoutWidth) / 2,
		y + (options->getHeight() - kLayoutHeight) / 2);
}

// The match is exact and in lower case; another word, or null, gives left.
int ScriptableWidgets::alignH(char const* word)
{
	str const w = word ? word : "";
	if (w == "center")
		return OvGUI::Window::kAlignCentre;
	if (w == "right")
		return OvGUI::Window::kAlignRight;
	return OvGUI::Window::kAlignLeft;
}

int ScriptableWidgets::alignV(char const* word)
{
	str const w = word ? word : "";
	if (w == "center")
		return OvGUI::Window::kAlignMiddle;
	if (w == "bottom")
		return OvGUI::Window::kAlignBottom;
	return OvGUI::Window::kAlignTop;
}

// ---- script functions ----

int ScriptableWidgets::luaAddLabel(lua_State* L)
{
	lua_pushinteger(L, addLabel(L));
	return 1;
}

int ScriptableWidgets::luaAddTextButton(lua_State* L)
{
	lua_pushinteger(L, addTextButton(L));
	return 1;
}

int ScriptableWidgets::luaRemoveWindow(lua_State* L)
{
	removeWindow(ScriptManager::luaRoundToInt(L, 1));
	return 0;
}

int ScriptableWidgets::luaSetLabelText(lua_State* L)
{
	if (OvGUI::Label* label = AsLabel(getWidget(ScriptManager::luaRoundToInt(L, 1))))
		label->setText(LuaBind::GetString(L, 2));
	return 0;
}

int ScriptableWidgets::luaSetLabelFont(lua_State* L)
{
	if (OvGUI::Label* label = AsLabel(getWidget(ScriptManager::luaRoundToInt(L, 1))))
		label->setFont(OvGUI::Fonts::instance()->getFont(LuaBind::GetString(L, 2)));
	return 0;
}

int ScriptableWidgets::luaSetLabelAlign(lua_State* L)
{
	// A string that GetString returns by value lives until the end of this whole statement, so the
	// c_str pointers are still valid while alignH and alignV copy them.
	if (OvGUI::Label* label = AsLabel(getWidget(ScriptManager::luaRoundToInt(L, 1))))
		label->setAlign(alignH(LuaBind::GetString(L, 2).c_str()),
			alignV(LuaBind::GetString(L, 3).c_str()));
	return 0;
}

int ScriptableWidgets::luaSetLabelColour(lua_State* L)
{
	// Arguments 2 to 5 are passed on in the script's order, with no range check here.
	if (OvGUI::Label* label = AsLabel(getWidget(ScriptManager::luaRoundToInt(L, 1))))
		label->setColour(LuaBind::GetNumber(L, 2), LuaBind::GetNumber(L, 3),
			LuaBind::GetNumber(L, 4), LuaBind::GetNumber(L, 5));
	return 0;
}

int ScriptableWidgets::luaSetLabelShadow(lua_State* L)
{
	if (OvGUI::Label* label = AsLabel(getWidget(ScriptManager::luaRoundToInt(L, 1))))
		label->setShadow(LuaBind::GetBool(L, 2), ScriptManager::luaRoundToInt(L, 3),
			ScriptManager::luaRoundToInt(L, 4));
	return 0;
}

int ScriptableWidgets::luaSetLabelShadowColour(lua_State* L)
{
	if (OvGUI::Label* label = AsLabel(getWidget(ScriptManager::luaRoundToInt(L, 1))))
		label->setShadowColour(LuaBind::GetNumber(L, 2), LuaBind::GetNumber(L, 3),
			LuaBind::GetNumber(L, 4), LuaBind::GetNumber(L, 5));
	return 0;
}

int ScriptableWidgets::luaSetTextButtonText(lua_State* L)
{
	if (OvGUI::TextButton* button = AsTextButton(getWidget(ScriptManager::luaRoundToInt(L, 1))))
		button->setText(LuaBind::GetString(L, 2));
	return 0;
}

int ScriptableWidgets::luaGetButtonReleased(lua_State* L)
{
	// A true answer also clears the record, so a script that needs it twice must keep the value.
	lua_pushboolean(L, getButtonReleased(ScriptManager::luaRoundToInt(L, 1)));
	return 1;
}

int ScriptableWidgets::luaSetWindowOpacity(lua_State* L)
{
	// Opacity, alignment, position and size belong to the window base class, so these functions
	// accept labels and buttons alike without a cast.
	if (OvGUI::Window* w = getWidget(ScriptManager::luaRoundToInt(L, 1)))
		w->setOpacitySelf(LuaBind::GetNumber(L, 2));
	return 0;
}

int ScriptableWidgets::luaSetWindowAlign(lua_State* L)
{
	if (OvGUI::Window* w = getWidget(ScriptManager::luaRoundToInt(L, 1)))
		w->setAlign(alignH(LuaBind::GetString(L, 2).c_str()),
			alignV(LuaBind::GetString(L, 3).c_str()));
	return 0;
}

int ScriptableWidgets::luaSetWindowPos(lua_State* L)
{
	setWindowPos(ScriptManager::luaRoundToInt(L, 1), ScriptManager::luaRoundToInt(L, 2),
		ScriptManager::luaRoundToInt(L, 3));
	return 0;
}

int ScriptableWidgets::luaSetWindowSize(lua_State* L)
{
	// The size is passed on as given, whereas luaSetWindowPos shifts its coordinates by the
	// layout's offset on the screen.
	if (OvGUI::Window* w = getWidget(ScriptManager::luaRoundToInt(L, 1)))
		w->setPixSize(ScriptManager::luaRoundToInt(L, 2), ScriptManager::luaRoundToInt(L, 3));
	return 0;
}
