#include "game/screens/entry.h"

#include "crypto/encrypt.h"
#include "app/platform.h"
#include "render/renderer.h"
#include "game/screens/demoscreen.h"
#include "game/screens/ovguimain.h"
#include "game/screens/sessionbench.h"
#include "toolkit/core/framebench.h"

char const* const ENCRYPTION_KEY = TEncrypt::kDefaultKeyText;

void VellumkitInit()
{
	TPlatform::SetConfig("mac_fix_common_and_user_dirs", "1");
	TPlatform::SetConfig(TPlatform::kGameName, "orvanesabrenauts");
	TPlatform::SetConfig(TPlatform::kPublisherName, "orvanegames");
}

void Main(TPlatform* /*platform*/, char const* commandLine)
{
	// The developer's demo screen in place of the logo screens.
	if (commandLine && str(commandLine).find(str("--demoscreen")) != str::kNotFound)
		TPlatform::SetConfig(DemoScreen::kDeveloperSetting, "1");
	// The key is a setting: a key from the settings file stands, so that data enciphered
	// under another key can be used without a new build.
	if (TPlatform::GetConfig(TPlatform::kEncryptionKey, "").length() == 0)
		TPlatform::SetConfig(TPlatform::kEncryptionKey, ENCRYPTION_KEY);
	TPlatform::SetConfig(TPlatform::kVsyncWindowedMode, "1");
	TRenderer::GetInstance()->SetOption("fps", "0");
	// What a frame benchmark run may play in a session.
	OvGUI::FrameBench::setScenes(makeSessionBenchScenes());
	OvGUImain();
}
