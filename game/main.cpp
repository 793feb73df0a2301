// Orvane Sabrenauts. For now the game only opens its window and waits to be closed.
#include "core/event.h"
#include "core/platform.h"
#include "platform/exec.h"

namespace {

void GameMain(TPlatform* platform, char const* /*arguments*/)
{
	platform->SetDisplay(800, 600, false);
	TEvent event;
	for (;;) {
		platform->GetEvent(&event);
		if (event.mType == TEvent::kCloseRequested)
			platform->Exit(0);
		else if (event.mType == TEvent::kQuit)
			return;
	}
}

} // namespace

int main(int argc, char** argv)
{
	TPlatform::SetConfig("mac_fix_common_and_user_dirs", "1");
	TPlatform::SetConfig(TPlatform::kGameName, "orvanesabrenauts");
	TPlatform::SetConfig(TPlatform::kPublisherName, "orvanegames");
	QuillmoorExec(argc, argv, GameMain, false);
	return 0;
}
