// Feeds arbitrary text to the window-script host as a dialog script: the text is the file
// "dialogs/fuzz.lua", opened with DoModal from the script's coroutine as the program opens
// its dialogs, on a headless window stack (a fake clock, the platform without a window, the
// recording renderer, a window manager with a screen). The stack turns a few times, the
// dialog is closed if it opened, and the stack turns a few times more; then what the script
// left is taken down and the script deleted.
//
// The host's own limits bound one input: a small instruction budget and memory ceiling are
// set before the state opens. The host opens no library that reaches files or the terminal
// but the base library's print, which the harness takes away; its own loaders read through
// the file layer, which holds the dialog and the shared widget library of the real dialogs
// (when the source tree is at hand) as memory files.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include <lua.hpp>

#include "app/platform.h"
#include "base/debug.h"
#include "base/event.h"
#include "base/timesource.h"
#include "files/file.h"
#include "platform/platformdata.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "script/scriptlimits.h"
#include "script/windowscript.h"
#include "window/message.h"
#include "window/modalwindow.h"
#include "window/screen.h"
#include "window/windowmanager.h"

namespace {

char const kStartDialog[] =
	"return function() "
	"  local value = DoModal('dialogs/fuzz.lua') "
	"  gDialogResult = value "
	"  gDialogDone = true "
	"end";

constexpr int kTurns = 8;

std::string gWidgets;
TManualTimeSource gClock;
TPlatform* gPlatform = nullptr;
TWindowManager* gManager = nullptr;
TScreen* gScreen = nullptr;
TRecordingRenderer* gRecorder = nullptr;

// The stack lives for the whole run. The platform makes its resources folder the current
// folder; the fuzzer's own is given back, as its corpus and artifact paths may be relative.
bool Prepare()
{
	SetDbgSink([](char const*) {});
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	std::ifstream in(QM_SOURCE_DIR "/data/assets/dialogs/widgets.lua", std::ios::binary);
	gWidgets.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	char here[4096];
	if (!getcwd(here, sizeof here))
		std::abort();
	gClock.SetMicroseconds(1000000);
	static TScopedTimeSource scopedClock(gClock);
	gPlatform = new TPlatform(new TPlatformData(0, nullptr, false));
	if (chdir(here) != 0)
		std::abort();
	if (!gWidgets.empty())
		TFile::AddMemoryFile("dialogs/widgets.lua", gWidgets.data(), uint32_t(gWidgets.size()));
	TPlatform::SetConfig(TScriptLimits::kInstructionBudgetKey, "300000");
	TPlatform::SetConfig(TScriptLimits::kMemoryLimitKey, "16777216");
	gRecorder = TRecordingRenderer::Install(800, 600);
	gManager = TWindowManager::GetInstance();
	if (!gManager)
		gManager = new TWindowManager;
	gScreen = new TScreen;
	gScreen->SetWindowSize(800, 600);
	gManager->SetScreen(gScreen);
	return true;
}

void Turn()
{
	gClock.AdvanceMs(16);
	TEvent event{};
	gPlatform->GetEvent(&event);
	if (event.mType != TEvent::kQuit && event.mType != TEvent::kCloseRequested)
		gManager->HandleEvent(&event);
	gRecorder->Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	static bool ready = Prepare();
	(void)ready;
	TFile::AddMemoryFile("dialogs/fuzz.lua", data, uint32_t(size));

	size_t depth = gManager->GetModalCount();
	auto* script = new TWindowScript(nullptr);
	gManager->AttachWindowScript(script);
	lua_State* L = script->GetState();
	lua_pushnil(L);
	lua_setglobal(L, "print");

	script->DoLuaString(kStartDialog);
	for (int i = 0; i < kTurns; ++i)
		Turn();
	if (gManager->GetModalCount() > depth)
		gManager->PopModal(gManager->GetTopModalWindow()->GetIdText());
	for (int i = 0; i < kTurns; ++i)
		Turn();

	// Whatever the script left on the stack goes before the script does.
	for (size_t guard = 0; gManager->GetModalCount() > depth && guard < 1000; ++guard)
		gManager->PopModal(gManager->GetTopModalWindow()->GetIdText());
	gScreen->DestroyTasks();
	gScreen->DestroyAllChildren();
	gManager->ClearDestroyedWindows();
	gManager->AttachWindowScript(nullptr);
	gPlatform->GetTaskList()->OrphanTask(script);
	delete script;
	TFile::AddMemoryFile("dialogs/fuzz.lua", nullptr, 0);
	return 0;
}
