#include "core/config.h"

#include "core/platform.h"

std::map<str, str> TConfig::mConfigMap;

namespace {

// The cheat gate compares the deciphered cheat code with this machine's id and sets
// "cheatmode". It needs the cipher, which the framework does not have yet; until then a
// cheat code switches nothing on.
void ApplyCheatGate()
{
}

// Legacy line wrapping of text graphics is switched on by any value of "legacylinewrap";
// the text graphics are not part of the framework yet.
void ApplyLegacyLineWrap()
{
}

} // namespace

void TPlatform::SetConfig(str key, str value)
{
	TConfig::mConfigMap[key] = value;

	if (key == str(kEncryptionKey) || key == str(kCheatCode))
		ApplyCheatGate();
	else if (key == str("legacylinewrap"))
		ApplyLegacyLineWrap();
}

str TPlatform::GetConfig(str key, str defaultValue)
{
	auto it = TConfig::mConfigMap.find(key);
	return it != TConfig::mConfigMap.end() ? it->second : defaultValue;
}

bool TPlatform::IsEnabled(str key)
{
	auto it = TConfig::mConfigMap.find(key);
	return it != TConfig::mConfigMap.end() && it->second.to_int() != 0;
}

void TPlatform::ClearConfig()
{
	TConfig::mConfigMap.clear();
}

void TPlatform::ReadSettingsFile()
{
	// "::assets/settings.xml": each child element of "settings" becomes SetConfig(name,
	// content), in document order. Reading it needs the XML reader and the file layer; until
	// they are in place the configuration keeps what the game and the command line gave it.
}
