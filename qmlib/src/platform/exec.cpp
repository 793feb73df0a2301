#include "platform/exec.h"

#include "base/config.h"
#include "app/platform.h"
#include "render/recordingrenderer.h"
#include "render/renderer.h"
#include "base/activity.h"
#include "base/debug.h"
#include "files/file.h"
#include "platform/closewatchdog.h"
#include "platform/folderlock.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// A launcher may start the program with a standard stream closed ("game 2>&-"). The next
// descriptor opened would take its number, and whatever writes to the stream would write
// into that (the log into the close watch's pipe, which takes the line as a request to
// close): each closed one is opened on /dev/null first, before the program opens anything.
void OpenClosedStandardStreams()
{
	for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
		if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
			continue;
		int const opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
		// Descriptors are opened at the lowest free number: this one, as those below are open.
		if (opened >= 0 && opened != descriptor) {
			dup2(opened, descriptor);
			close(opened);
		}
	}
}

std::unique_ptr<TRenderBackEnd> MakeStandInBackEnd()
{
	return std::make_unique<TRecordingRenderer>();
}

// "--cheat" anywhere in an argument: the code starts 8 characters after it (the switch and
// one separator, as in "--cheat=CODE"). An argument that ends before that gives an empty
// code. A later argument wins.
void ApplyCheatSwitch(int argc, char const* const* argv)
{
	str const kSwitch("--cheat");
	for (int i = 1; i < argc && argv; ++i) {
		if (!argv[i])
			continue;
		str argument(argv[i]);
		uint32_t at = argument.find(kSwitch);
		if (at == str::kNotFound)
			continue;
		uint32_t start = at + 8;
		TPlatform::SetConfig(kCheatCode, start < argument.length() ? argument.substr(start) : str(""));
	}
}

// Text input mode: "VorlickUnicode" (any value) gives single-byte characters from the text,
// "utf8mode" (non-zero) full code points; otherwise keys and characters come as they did
// before text input existed.
void ChooseTextInputMode(TPlatformData& data)
{
	bool vorlick = TPlatform::GetConfig("VorlickUnicode", "").length() != 0;
	bool utf8 = TPlatform::IsEnabled(TPlatform::kUTF8Mode);
	if (vorlick || utf8)
		data.SetTextInputMode(vorlick, utf8);
}

// The X server went away (it ended, or the connection broke): nothing can be drawn or read
// any more. Xlib's own handler calls exit(), which runs the static destructors while the
// sound thread still runs and the renderer still points at its display handler, both torn
// down under them. The process ends at once instead; the saves, written whole or not at all,
// lose nothing the last save kept.
int OnDisplayLost(Display*)
{
	WriteDbgError("The connection to the X server was lost; the program ends");
	std::fflush(stdout);
	std::fflush(stderr);
	std::_Exit(1);
}

// The player's folder for this game alone: false, once the player has been told, when
// another running game has it, or when a folder stands in the lock file's place (the lock
// could never be held there, so two games would share the folder); nothing has been written
// then. A folder that cannot be locked at all (there is none, or one not the player's own
// that the game may not read, with no lock file there it can use) does not stop the game.
bool LockPlayerFolder(TPlatformData& data, TFolderLock& lock)
{
	char const* title = "The game is already running";
	str text;
	switch (lock.Acquire(data.mUserDir)) {
	case TFolderLock::EResult::kHeld:
		return true;
	case TFolderLock::EResult::kUnavailable:
		WriteDbgWarning("The player folder %s cannot be locked; another game could use it at "
						"the same time",
			data.mUserDir.c_str());
		return true;
	case TFolderLock::EResult::kInUse:
		WriteDbgError("The player folder %s is in use by another running game; this one ends "
					  "without writing anything",
			data.mUserDir.c_str());
		text = str("Another copy of the game is running with the player folder ") + data.mUserDir +
			".\n\nOnly one at a time can use it: please go on in the one that is running.";
		break;
	case TFolderLock::EResult::kFolderInPlace:
		WriteDbgError("The player folder %s cannot be locked: %s: a folder stands in its place; "
					  "the game ends without writing anything",
			data.mUserDir.c_str(), lock.GetPath().c_str());
		title = "The player folder cannot be locked";
		text = str("A folder stands where the game keeps its lock file: ") + lock.GetPath() +
			".\n\nWithout the lock a second copy of the game could write over this one's saves. "
			"Please remove that folder and start the game again.";
		break;
	}
	// Without a display to show it on, the log line above is all there is.
	if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text.c_str(), nullptr) != 0)
		WriteDbgWarning("The message box could not be shown: %s", SDL_GetError());
	return false;
}

// While one lives, the file layer reaches the player folder through the folder the lock holds:
// a game writes only into the folder it keeps to itself, wherever that folder is moved while
// it runs, and never into another one put at its path (a second game may play there).
class THeldPlayerFolder {
public:
	THeldPlayerFolder(str folder, int descriptor)
	{
		if (descriptor >= 0)
			TFile::HoldUserFolder(folder, descriptor);
	}
	~THeldPlayerFolder() { TFile::HoldUserFolder(str(), -1); }
	THeldPlayerFolder(THeldPlayerFolder const&) = delete;
	THeldPlayerFolder& operator=(THeldPlayerFolder const&) = delete;
};

} // namespace

void QuillmoorExec(int argc, char const* const* argv, TEntryFunction entry, bool flag)
{
	OpenClosedStandardStreams();
	// A write to a pipe or socket whose reader has gone (standard output piped into a
	// program that quit, a server that closed its connection) fails with EPIPE where it is
	// made, rather than ending the program with SIGPIPE before it has saved. Processes the
	// program starts get the signal's default back (TPlatform::OpenBrowser).
	signal(SIGPIPE, SIG_IGN);
	try {
		// Another thread looks at the window's X connection while the game does not (the
		// close watch); SDL asks for this too, before any other Xlib call.
		XInitThreads();
		TActivity startUp("start-up");
		// SIGTERM and SIGINT are close requests the watch hands to the game, and answers
		// itself when the game does not.
		TCloseWatchdog watch;
		SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
		// A closed window is a close request for the game to decide on, never a quit of its own.
		SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
		if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
			WriteDbgError("SDL_Init failed: %s", SDL_GetError());
			return;
		}
		// SDL reaches the X server through this same Xlib (on another display system the
		// handler is never called).
		XSetIOErrorHandler(OnDisplayLost);

		auto* data = new TPlatformData(argc, argv, flag);
		// Held until the platform, whose tear-down may still write there, is gone.
		TFolderLock folderLock;
		if (!LockPlayerFolder(*data, folderLock)) {
			delete data;
			SDL_Quit();
			return;
		}
		THeldPlayerFolder heldFolder(data->mUserDir, folderLock.GetFolderDescriptor());
		auto* platform = new TPlatform(data);
		// The renderer exists before the game runs; the platform shuts it down. Its OpenGL
		// back end needs the context that the first display makes: until then a back end
		// that only records stands in, and the display puts the OpenGL one in its place,
		// keeping the options set meanwhile.
		TRenderer::SetBackEndFactory(&MakeStandInBackEnd);
		TRenderer::GetInstance();
		data->mEntry = entry;
		ApplyCheatSwitch(argc, argv);
		ChooseTextInputMode(*data);
		platform->CreateApplicationWindow();
		platform->InitSound();

		if (data->mEntry)
			data->mEntry(TPlatform::GetInstance(), data->mArguments.c_str());

		delete platform;
		SDL_Quit();
	} catch (...) {
		std::cerr << "Unhandled exception" << std::endl;
	}
}
