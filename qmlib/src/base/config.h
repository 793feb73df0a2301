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
// Key of the code a developer types in the game to switch its cheat keys on and off (read
// from the settings file like any other key; an empty value disables the cheat keys). A
// secret: it is never logged, and the window scripts cannot read it.
inline constexpr char const kCheatAccessCode[] = "cheataccesscode";
