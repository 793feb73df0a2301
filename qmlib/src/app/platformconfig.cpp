// The configuration operations of the facade. They live at the top, beside the platform's
// construction, because setting a key has effects in the layers above the map: the cheat gate
// (cipher) and the legacy line wrapping of text graphics; the settings file is XML.
#include "app/platform.h"

#include "base/config.h"
#include "crypto/encrypt.h"
#include "text/textgraphic.h"
#include "xml/settingsfile.h"

namespace {

// The cheat gate: a cheat code works only on the machine whose id it enciphers, under the
// game's encryption key. With either of the two missing nothing is decided yet.
void ApplyCheatGate()
{
	str code = TPlatform::GetConfig(kCheatCode, "");
	str keyText = TPlatform::GetConfig(TPlatform::kEncryptionKey, "");
	if (code.length() == 0 || keyText.length() == 0)
		return;
	TEncrypt cipher(keyText);
	str deciphered = cipher.DecryptStr(code);
	bool match = deciphered.length() > 0 &&
		deciphered == TPlatform::GetConfig(TPlatform::kComputerId, "");
	TConfig::mConfigMap[str(TPlatform::kCheatMode)] = match ? "1" : "0";
}

// Legacy line wrapping of text graphics is switched on by any value of "legacylinewrap".
void ApplyLegacyLineWrap()
{
	TTextGraphic::mLegacyLineWrap = true;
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
	LoadSettingsFile(kSettingsFile);
}
