// eventlog: opens the framework's window and writes every event it receives to the debug
// log, one line each: type, data, x, y, modifiers. Closing the window ends it.
#include "core/event.h"
#include "core/platform.h"
#include "platform/debug.h"
#include "platform/exec.h"

namespace {

void EventLogMain(TPlatform* platform, char const* /*arguments*/)
{
	platform->SetDisplay(800, 600, false);
	TEvent event;
	for (;;) {
		platform->GetEvent(&event);
		WriteDbg("event %d %d %d %d %d", int(event.mType), int(event.mData), int(event.mX),
			int(event.mY), int(event.mModifiers));
		if (event.mType == TEvent::kCloseRequested)
			platform->Exit(0);
		else if (event.mType == TEvent::kQuit)
			return;
	}
}

} // namespace

int main(int argc, char** argv)
{
	QuillmoorExec(argc, argv, EventLogMain, false);
	return 0;
}
