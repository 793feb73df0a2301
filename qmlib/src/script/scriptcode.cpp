/*
 * Turns a script file into a binary chunk: a temporary Lua state compiles it, lua_dump streams the
 * function into a string, and the bytes become an asset registered under the file's name.
 */
#include "script/scriptcode.h"

#include "files/assetmanager.h"
#include "script/luabind.h"
#include "script/script.h"

#include <lua.hpp>

#include <string>

TScriptCode::TScriptCode(char const* code, uint32_t size) : mCode(code, size), mSize(size)
{
}

namespace {

// lua_dump delivers the chunk in pieces, so each is appended; returning 0 tells it to go on.
int AppendPiece(lua_State*, void const* piece, size_t size, void* buffer)
{
	static_cast<std::string*>(buffer)->append(static_cast<char const*>(piece), size);
	return 0;
}

} // namespace

std::shared_ptr<TScriptCode> TScriptCode::Get(str file, str path, str* error)
{
	if (file.length() == 0)
		return nullptr;
	TAssetManager* assets = TAssetManager::GetInstance();
	if (assets) {
		if (std::shared_ptr<TScriptCode> found = assets->GetAssetAs<TScriptCode>(file))
			return found;
	}

	lua_State* L = luaL_newstate();
	if (!L) {
		if (error)
			*error = "not enough memory";
		return nullptr;
	}
	lua_pushstring(L, path.length() ? path.c_str() : "assets/?;../?;?");
	lua_setglobal(L, "LUA_PATH");
	// On failure the message sits on this state's stack, so it is read before the state closes.
	if (TScript::LoadFile(L, file) != LUA_OK) {
		if (error)
			*error = LuaBind::ToText(L, -1);
		lua_close(L);
		return nullptr;
	}
	std::string buffer;
	// Strip is 0, so line numbers and names stay in the chunk for error messages.
	lua_dump(L, AppendPiece, &buffer, 0);
	lua_close(L);
	// Keeps the cast to uint32_t below from truncating the size.
	if (buffer.size() > 0xFFFFFFF0u) {
		if (error)
			*error = "compiled chunk too large";
		return nullptr;
	}

	auto code = std::make_shared<TScriptCode>(buffer.data(), uint32_t(buffer.size()));
	if (assets)
		assets->AddAsset(file, code);
	return code;
}
