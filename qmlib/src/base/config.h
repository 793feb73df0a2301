#pragma once

#include "base/str.h"

#include <map>

// The process-wide configuration: text values under case-sensitive text keys. It exists
// before main runs, so the game can store keys before the platform is built, and it is
// cleared when the platform is destroyed. TPlatform::SetConfig, GetConfig and IsEnabled are
// the operations on it.
class TConfig {
public:
	static std::map<str, str> mConfigMap;
};

// Key of the enciphered cheat code ("--cheat=CODE" on the command line).
inline constexpr char const kCheatCode[] = "cheatcode";
