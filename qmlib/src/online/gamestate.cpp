/*
 * Stores text values by key, passes each change and read through the registered handlers, and
 * exposes the store to window scripts. A change is stored first, then offered to the handlers, and
 * reaches the mute reaction only if none claims it. A read starts from the stored text, which each
 * handler may replace in turn. The instance and the handler list are static, so handlers can be
 * registered before a store exists. Deleting the store shuts its handlers down, while discarding
 * skips that step.
 */
#include "online/gamestate.h"

#include "app/platform.h"
#include "online/gamestatehandler.h"
#include "script/luabind.h"
#include "script/script.h"
#include "sound/soundmanager.h"
#include "window/windowmanager.h"
#include "window/windowscriptinterface.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>

TGameState* TGameStateData::mGameState = nullptr;
std::vector<TGameStateHandler*> TGameStateData::mHandlers;

char const* const TGameState::kMute = "mute";

namespace {

// Arguments are texts by position: a string, a number as "%.14g", anything else empty.
str ArgText(lua_State* L, int index)
{
	return LuaBind::ToText(L, index);
}

// The store's address travels as the first upvalue of each function, set in
// RegisterScriptFunctions.
TGameState* Store(lua_State* L)
{
	return static_cast<TGameState*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int LuaGetState(lua_State* L)
{
	str const value = Store(L)->GetState(ArgText(L, 1));
	lua_pushstring(L, value.c_str());
	return 1;
}

int LuaSetState(lua_State* L)
{
	SetState(ArgText(L, 1), ArgText(L, 2));
	return 0;
}

int LuaQueryMuteGame(lua_State* L)
{
	lua_pushboolean(L, Store(L)->QueryMuteGame());
	return 1;
}

int LuaQueryRestartMode(lua_State* L)
{
	lua_pushboolean(L, Store(L)->QueryRestartMode());
	return 1;
}

int LuaQueryJumpToMenu(lua_State* L)
{
	lua_pushboolean(L, Store(L)->QueryJumpToMenu());
	return 1;
}

// Runs once for each store made; with no window manager or script state at that moment, nothing is
// registered. The functions hold the store's bare address, so it has to outlive script calls to
// them.
void RegisterScriptFunctions(TGameState* store)
{
	TWindowManager* manager = TWindowManager::GetInstance();
	auto* script = manager ? dynamic_cast<TScript*>(manager->GetScript()) : nullptr;
	lua_State* L = script ? script->GetState() : nullptr;
	if (!L)
		return;
	struct Binding {
		char const* name;
		lua_CFunction function;
	};
	Binding const bindings[] = {{"GetState", LuaGetState}, {"_SetState", LuaSetState},
		{"QueryMuteGame", LuaQueryMuteGame}, {"QueryRestartMode", LuaQueryRestartMode},
		{"QueryJumpToMenu", LuaQueryJumpToMenu}};
	for (Binding const& b : bindings) {
		lua_pushlightuserdata(L, store);
		LuaBind::PushFunction(L, b.function, 1);
		LuaBind::SetGlobal(L, b.name);
	}
}

TSoundManager* SoundManager()
{
	return TPlatform::GetInstance() ? TPlatform::GetInstance()->GetSoundManager() : nullptr;
}

} // namespace

TGameState* TGameState::GetInstance()
{
	if (!TGameStateData::mGameState && TPlatform::GetInstance()) {
		// Assigned before the script functions are registered, so the store is already the current
		// instance by then.
		TGameStateData::mGameState = new TGameState();
		RegisterScriptFunctions(TGameStateData::mGameState);
	}
	return TGameStateData::mGameState;
}

void TGameState::DeleteInstance()
{
	delete TGameStateData::mGameState;
}

void TGameState::RegisterHandler(TGameStateHandler* handler)
{
	if (handler)
		TGameStateData::mHandlers.push_back(handler);
}

void TGameState::DiscardInstance()
{
	std::vector<TGameStateHandler*> handlers;
	// Emptying the shared list first keeps the store's destructor from finding these handlers and
	// shutting them down.
	handlers.swap(TGameStateData::mHandlers);
	for (TGameStateHandler* handler : handlers) {
		handler->Discard();
		delete handler;
	}
	delete TGameStateData::mGameState;
}

TGameStateHandler* TGameState::GetHandler(size_t index)
{
	return index < TGameStateData::mHandlers.size() ? TGameStateData::mHandlers[index] : nullptr;
}

TGameState::TGameState() = default;

TGameState::~TGameState()
{
	for (TGameStateHandler* handler : TGameStateData::mHandlers) {
		handler->ShutdownHandler();
		delete handler;
	}
	TGameStateData::mHandlers.clear();
	mStates.clear();
	// DeleteInstance and DiscardInstance leave the pointer to this line, so the next GetInstance
	// can make a new store.
	if (TGameStateData::mGameState == this)
		TGameStateData::mGameState = nullptr;
}

void TGameState::SetState(str key, str value)
{
	// "++wins" with "4" under "wins" stores "5" under "wins", and the passed value is ignored.
	// Counting starts from what the handlers report, since it reads through GetState.
	if (key.length() >= 2 && key[0] == '+' && key[1] == '+') {
		key = key.substr(2, -1);
		// A count at the end of the range stays there (the text reads as at most INT32_MAX).
		int64_t const count = int64_t(GetState(key).to_int()) + 1;
		value = str::getFormatted("%d", int32_t(std::min<int64_t>(count, INT32_MAX)));
	}
	// The old text is copied before the write because the mute reaction compares old and new.
	auto found = mStates.find(key);
	bool const hadValue = found != mStates.end();
	str const previous = hadValue ? found->second : str();
	mStates[key] = value;
	for (TGameStateHandler* handler : TGameStateData::mHandlers)
		if (handler->SetState(key.c_str(), value.c_str()))
			return;
	if (!(key == str(kMute)))
		return;
	int const before = hadValue ? previous.to_int() : 0;
	int const after = value.to_int();
	TSoundManager* sound = SoundManager();
	if (!sound)
		return;
	// Only a switch between zero and non-zero touches the volume. At volume 0.8, "1" saves 0.8 and
	// sets 0; a following "2" does nothing, so the saved 0.8 is not replaced by 0; "0" then
	// restores it.
	if (after == 0 && before != 0) {
		sound->SetVolume(mSavedVolume);
		mSavedVolume = 0;
	} else if (after != 0 && before == 0) {
		mSavedVolume = sound->GetVolume(-1);
		sound->SetVolume(0);
	}
}

str TGameState::GetState(str key)
{
	str value = mStates[key];
	for (TGameStateHandler* handler : TGameStateData::mHandlers) {
		char const* reported = handler->GetState(key.c_str(), value.c_str());
		// A handler may return the very pointer it was given, which points into value, so a new
		// str is built before value is replaced.
		value = str(reported);
	}
	return value;
}

// The first handler to say yes ends the asking; otherwise the "mute" value decides, as reported by
// GetState.
bool TGameState::QueryMuteGame()
{
	for (TGameStateHandler* handler : TGameStateData::mHandlers)
		if (handler->QueryMuteGame())
			return true;
	return GetState(kMute).to_int() != 0;
}

bool TGameState::QueryRestartMode()
{
	for (TGameStateHandler* handler : TGameStateData::mHandlers)
		if (handler->QueryRestartMode())
			return true;
	return false;
}

bool TGameState::QueryJumpToMenu()
{
	for (TGameStateHandler* handler : TGameStateData::mHandlers)
		if (handler->QueryJumpToMenu())
			return true;
	return false;
}

void SetState(str key, str value)
{
	// May itself create the store, if a platform exists and no store has been made yet.
	if (TGameState* store = TGameState::GetInstance())
		store->SetState(key, value);
}
