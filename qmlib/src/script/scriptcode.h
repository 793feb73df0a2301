#pragma once

#include "files/asset.h"
#include "base/str.h"

#include <cstdint>
#include <memory>

// The compiled form of one script file, shared through the asset manager under the file's
// name, so that running a file again while someone still holds its code skips the compiler.
// The bytes are a chunk dumped by the Lua compiler of this very program; they are loaded only
// by TScript::RunScript, never from a file.
class TScriptCode : public TAsset {
	QM_CLASS(TScriptCode, TAsset)

public:
	TScriptCode(char const* code, uint32_t size);

	// The compiled code of the file: the live cached one when there is one, else the file
	// compiled in a separate state and registered. Empty on failure, with the compiler's
	// message in *error (when error is not null). path is the search path set as LUA_PATH
	// while compiling (empty: "assets/?;../?;?").
	static std::shared_ptr<TScriptCode> Get(str file, str path, str* error);

	char const* GetCode() const { return mCode.c_str(); }
	uint32_t GetSize() const { return mSize; }

private:
	// Used only as a byte buffer: the chunk contains zero bytes, so its length is mSize,
	// never mCode.length().
	str mCode;
	uint32_t mSize;
};
