#pragma once

// One new game over the demo data, started once for a fuzz target as the program starts one:
// the toolkit's manager on a fake clock and the recording renderer, a platform with a
// loopback sound device, a temporary preferences folder and an active profile. The targets
// then read their inputs into this running game, so that the readers meet the real missions,
// characters, levels and script host.
//
// Start sets the platform up from the resources folder (the data folder of the source tree),
// as the game does, and returns to the folder the fuzzer was started in: its corpus,
// dictionary and artifact paths may be relative. The session ends at exit, as the program
// ends it, before the program's statics go.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/platform.h"
#include "base/debug.h"
#include "base/timesource.h"
#include "files/assetmanager.h"
#include "files/file.h"
#include "files/resourceentry.h"
#include "game/screens/profiles.h"
#include "game/story/scriptmanager.h"
#include "game/session/gamewindow.h"
#include "platform/platformdata.h"
#include "platform/soundmanagerdata.h"
#include "render/recordingrenderer.h"
#include "script/script.h"
#include "script/scriptcode.h"
#include "sound/soundmanager.h"
#include "toolkit/core/eggtimers.h"
#include "toolkit/core/input.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/timer.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/files/utils.h"
#include "window/windowmanager.h"

#include "../game/session/session_end.h"

namespace fuzzsession {

// Bytes in place of a file for as long as it lives: a memory file under the file's name,
// and afterwards the name leads where it led before (a removed memory file would leave the
// name leading nowhere).
class ScopedMemoryFile {
public:
	ScopedMemoryFile(str name, void const* data, uint32_t size) : name(name), key(name)
	{
		key.downcase();
		auto found = TFile::mResourceMap.find(key);
		if (found != TFile::mResourceMap.end())
			before = found->second;
		TFile::AddMemoryFile(name, data, size);
	}
	~ScopedMemoryFile()
	{
		TFile::AddMemoryFile(name, nullptr, 0);
		if (before)
			TFile::mResourceMap[key] = *before;
	}
	ScopedMemoryFile(ScopedMemoryFile const&) = delete;
	ScopedMemoryFile& operator=(ScopedMemoryFile const&) = delete;

private:
	str name;
	str key;
	std::optional<TResourceEntry> before;
};

struct Session {
	TManualTimeSource time;
	std::unique_ptr<TWindowManager> windowManager;
	std::unique_ptr<TPlatform> platform;
	std::unique_ptr<GameWindow> game;
	TRecordingRenderer* renderer = nullptr;
	std::filesystem::path prefs;
	std::filesystem::path data;
	std::string profile;
	// The pictures and sounds the first game loaded and the start-up scripts' compiled code,
	// kept for the process: no input changes them, so the later games find them instead of
	// loading them again.
	std::vector<std::shared_ptr<TAsset>> kept;
};

inline Session*& current()
{
	static Session* session = nullptr;
	return session;
}

// The manager's console goes with the manager; the script host that uses it must go first,
// so the session ends before anything else does.
inline void end()
{
	Session* s = current();
	if (!s)
		return;
	sessiontest::EndSession(*s->game);
	OvGUI::Manager::instance()->getRoot()->removeWindow(s->game.get());
	OvGUI::Manager::deleteInstance();
	OvGUI::Timer::deleteInstance();
	OvGUI::EggTimers::deleteInstance();
	OvGUI::Input::deleteInstance();
	OvGUI::SaveReplay::deleteInstance();
	s->windowManager.reset();
	TRenderer::DeleteInstance();
	s->platform.reset();
	s->game.reset();
	s->kept.clear();
	TTimeSource::Install(nullptr);
	std::error_code ignored;
	std::filesystem::remove_all(s->prefs, ignored);
	delete s;
	current() = nullptr;
}

// Builds the platform, the manager and the game window and sets the profile active; the
// game itself starts with start() (before it, a target may put files in place). Aborts
// when the saves could land outside the temporary folder.
inline Session& prepare(char const* profile)
{
	namespace fs = std::filesystem;
	auto* s = new Session();
	current() = s;
	s->profile = profile;
	// Every restart writes the session's saves and flushes them to the disk: a folder in
	// memory keeps that cheap where there is one.
	std::error_code error;
	fs::path const base = fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
		? fs::path("/dev/shm")
		: fs::temp_directory_path();
	std::string pattern = (base / "qmfuzzsession-XXXXXX").string();
	if (!mkdtemp(pattern.data()))
		std::abort();
	s->prefs = pattern;
	s->data = fs::path(QM_SOURCE_DIR) / "data";
	setenv("VELLUMKIT_RESOURCES", s->data.c_str(), 1);
	// The platform makes the player's folders below this one.
	setenv("XDG_DATA_HOME", s->prefs.c_str(), 1);
	// Nothing a script starts may write to the machine's real desktop.
	setenv("XDG_DESKTOP_DIR", s->prefs.c_str(), 1);
	fs::current_path(s->data);
	TFile::ScanForResources();

	s->time.SetMicroseconds(1000000);
	TTimeSource::Install(&s->time);
	s->renderer = TRecordingRenderer::Install(800, 600);
	s->windowManager = std::make_unique<TWindowManager>();
	// The toolkit's own game hooks: an 800 x 600 window and nothing added to frames.
	new OvGUI::Manager(800, 600, -1, true, "fuzz");
	OvGUI::Manager::finishedLoading = true;
	OvGUI::Timer::instance();
	// Made after the manager, which then opens no window.
	s->platform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
	auto device = std::make_unique<TSoundManagerData>(TSoundManagerData::TLoopback{44100});
	auto* sound = new TSoundManager(std::move(device));
	sound->InitWithoutThread();
	s->platform->GetPlatformData()->mSoundManager = sound;
	if (TFile::mUserDir.find(str(s->prefs.c_str())) != 0)
		std::abort();

	s->game = std::make_unique<GameWindow>();
	OvGUI::Manager::instance()->addWindow(s->game.get());
	Profiles::instance()->addProfile(profile);
	Profiles::instance()->forceActiveProfile();
	return *s;
}

// Starts the game of the session's profile; aborts when it has no player, unless the caller
// gave it a characters file that may name none (a game then runs without one).
inline void start(Session& s, bool needsPlayer = true)
{
	s.game->init(s.profile.c_str(), "");
	if (!s.game->isInitialized() || (needsPlayer && !s.game->getPlayerCharacter()))
		std::abort();
}

// prepare and start, then back to the folder the fuzzer was started in, with the assets
// found by their full paths.
inline Session& begin(char const* profile)
{
	namespace fs = std::filesystem;
	fs::path const startFolder = fs::current_path();
	Session& s = prepare(profile);
	start(s);
	if (TAssetManager* assets = TAssetManager::GetInstance())
		s.kept = assets->GetLiveAssets();
	// A game's start-up scripts are compiled anew unless someone holds their code.
	str const scripts = OvGUI::Pathnames::instance()->getScripts();
	for (char const* file : ScriptManager::kStartupFiles)
		if (std::shared_ptr<TScriptCode> code =
				TScriptCode::Get(scripts + file, TScript::mLuaPath, nullptr))
			s.kept.push_back(std::move(code));
	std::atexit(end);
	fs::current_path(startFolder);
	TFile::ScanFolderForResources((s.data / "assets").c_str(), ".");
	return s;
}

// A whole file of the disk (for the seeds the targets write).
inline std::string readWhole(std::filesystem::path const& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Frames of the running game on the fake clock; the last one is drawn through the recording
// renderer (drawing costs as much as the rest of a frame).
inline void frames(Session& s, int count)
{
	for (int i = 0; i < count; ++i) {
		s.time.AdvanceMs(16);
		OvGUI::Manager::instance()->update();
	}
	TRenderer::GetInstance()->BeginDraw(false);
	TRenderer::GetInstance()->Begin2d();
	s.game->draw();
	TRenderer::GetInstance()->End2d();
	TRenderer::GetInstance()->EndDraw(false);
	s.renderer->Clear();
}

// The game ends without leaving a save behind, so that the next start is a new game; drops
// delete the tables that are to be read again, and the game starts anew.
inline void restart(Session& s, std::initializer_list<void (*)()> drops = {},
	bool needsPlayer = true)
{
	s.game->finish();
	Profiles* profiles = Profiles::instance();
	str const prefs = OvGUI::Pathnames::instance()->getPreferences();
	for (str const& stem : {profiles->getProgressFilename(s.profile.c_str()),
		     profiles->getPersistentStatsFilename(s.profile.c_str())})
		for (char const* ending : {".xml", ".bin"})
			OvGUI::deleteFile(prefs + stem + ending);
	for (auto drop : drops)
		drop();
	start(s, needsPlayer);
}

// A new game from the same random seed, for a target that ends each input's game within
// that input: the game the input changed goes, so that what it made is freed by the input
// that made it (libFuzzer runs an input again and scans the heap for leaks whenever an input
// ends with more allocations than it freed), and the next input finds a new game as it would
// after a restart of its own.
inline void renew(Session& s, std::initializer_list<void (*)()> drops = {})
{
	OvGUI::Random::instance()->seed(1);
	restart(s, drops);
}

} // namespace fuzzsession
