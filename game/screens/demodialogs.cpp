#include "game/screens/demodialogs.h"

#include "base/event.h"
#include "window/modalwindow.h"
#include "app/platform.h"
#include "window/windowmanager.h"
#include "script/luabind.h"
#include "script/windowscript.h"
#include "base/debug.h"
#include "platform/platformdata.h"

#include <lua.hpp>

#include <cstring>

char const kQuitResult[] = "quit";

char const* const kDemoDialogNames[] = {"buttons", "sliders", "edits", "images", "text", "xsell", nullptr};

namespace {

// Runs DoModal in the window script's coroutine. The file name reaches Lua as a global
// value, never as program text.
char const kStartDialog[] =
	"return function() "
	"  local value = DoModal(gDemoDialogFile) "
	"  gDemoDialogResult = value "
	"  gDemoDialogDone = true "
	"end";

// Turns after a close or quit in which the dialog gets to pop and DoModal to return.
constexpr int32_t kClosingTurns = 200;

bool IsDemoDialog(char const* name)
{
	if (!name)
		return false;
	for (char const* const* known = kDemoDialogNames; *known; ++known)
		if (std::strcmp(*known, name) == 0)
			return true;
	return false;
}

void ClearGlobal(lua_State* L, char const* name)
{
	lua_pushnil(L);
	LuaBind::SetGlobal(L, name);
}

bool IsDone(lua_State* L)
{
	LuaBind::GetGlobal(L, "gDemoDialogDone");
	bool done = lua_toboolean(L, -1) != 0;
	lua_pop(L, 1);
	return done;
}

} // namespace

str RunDemoDialog(char const* name)
{
	if (!IsDemoDialog(name)) {
		WriteDbgWarning("RunDemoDialog: no demo dialog named '%s'", name ? name : "");
		return str();
	}
	TPlatform* platform = TPlatform::GetInstance();
	TWindowManager* manager = TWindowManager::GetInstance();
	auto* script = manager ? dynamic_cast<TWindowScript*>(manager->GetScript()) : nullptr;
	if (!platform || !script) {
		WriteDbgWarning("RunDemoDialog: %s", "no window script");
		return str();
	}
	if (script->CoroutineActive()) {
		WriteDbgWarning("RunDemoDialog: %s", "the window script is waiting for another dialog");
		return str();
	}

	lua_State* L = script->GetState();
	script->SetGlobalString("gDemoDialogFile", str("dialogs/") + name + ".lua");
	ClearGlobal(L, "gDemoDialogResult");
	ClearGlobal(L, "gDemoDialogDone");
	size_t depth = manager->GetModalCount();
	script->DoLuaString(kStartDialog);
	TModalWindow* dialog = manager->GetModalCount() > depth ? manager->GetTopModalWindow() : nullptr;
	if (!dialog && !IsDone(L)) {
		WriteDbgError("RunDemoDialog: dialog '%s' did not open", name);
		return str();
	}
	str id = dialog ? dialog->GetIdText() : str();

	bool quit = false;
	bool closeRequested = false;
	bool closing = false;
	for (int32_t turns = 0; !IsDone(L) && turns < kClosingTurns;) {
		TEvent event;
		platform->GetEvent(&event);
		if (event.mType == TEvent::kQuit || event.mType == TEvent::kCloseRequested) {
			quit = quit || event.mType == TEvent::kQuit;
			closeRequested = closeRequested || event.mType == TEvent::kCloseRequested;
			if (!closing)
				manager->PopModal(id);
			closing = true;
			// The program's own loop decides on these; they are given back below, not
			// handed to the window stack here.
			continue;
		}
		manager->HandleEvent(&event);
		if (closing)
			++turns;
	}

	str result;
	LuaBind::GetGlobal(L, "gDemoDialogResult");
	if (!closing && lua_type(L, -1) == LUA_TSTRING)
		result = lua_tostring(L, -1);
	lua_pop(L, 1);
	ClearGlobal(L, "gDemoDialogResult");
	ClearGlobal(L, "gDemoDialogDone");
	ClearGlobal(L, "gDemoDialogFile");
	// A close request is reported again by the next GetEvent, to the program's own loop. A
	// quit is reported only once per run, so the caller hears of it through the result.
	if (TPlatformData* data = platform->GetPlatformData(); data && closeRequested)
		data->mCloseRequested = true;
	if (quit)
		return str(kQuitResult);
	return result;
}
