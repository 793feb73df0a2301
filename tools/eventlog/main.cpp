// eventlog: opens the framework's window and writes every event it receives to the debug
// log, one line each: type, data, x, y, modifiers. Runs of idle events are written as one
// line with their count, so that the input events stay readable. Closing the window ends it.
#include "base/event.h"
#include "app/platform.h"
#include "base/debug.h"
#include "platform/exec.h"

namespace {

void EventLogMain(TPlatform* platform, char const* /*arguments*/)
{
	platform->SetDisplay(800, 600, false);
	TEvent event;
	unsigned idleRun = 0;
	for (;;) {
		platform->GetEvent(&event);
		if (event.mType == TEvent::kIdle) {
			++idleRun;
			continue;
		}
		if (idleRun > 0) {
			WriteDbg("idle x %u", idleRun);
			idleRun = 0;
		}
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
