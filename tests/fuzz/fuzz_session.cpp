// Reads arbitrary bytes through the game session's file readers: the two halves of the
// progress file, the two halves of the statistics file and the levels' music file. One new
// game over the demo data is started once, as the program starts one (the toolkit's manager
// on the fake clock and the recording renderer, a platform with a loopback sound device, a
// temporary preferences folder, an active profile); every input is then read into that
// session, so the readers meet the real missions, inventory, click objects, levels and script
// host.
//
// Input: the first byte chooses the reader (its value mod 5: progress .bin, statistics .bin,
// progress .xml, statistics .xml, level music); the rest is the file, a memory file at the
// name the reader reads.
//
// The music areas a level-music input adds are removed again, so that the levels keep the
// areas the session started with. Script variables named by a progress file stay in the
// script host (its reader replaces only what a file names, by design); they are a few bytes
// for each name the fuzzer invents.
//
// With QM_FUZZ_SESSION_SEEDS=<folder> in the environment the program saves the new game's
// progress and statistics instead, writes each file into that folder with its reader's byte
// in front (the seeds of this target, with the demo data's level music) and ends.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/platform.h"
#include "base/debug.h"
#include "base/timesource.h"
#include "files/file.h"
#include "game/dresser/randomdresser.h"
#include "game/economy/inventory.h"
#include "game/economy/itemtypes.h"
#include "game/economy/lootcalculator.h"
#include "game/levels/level.h"
#include "game/levels/sessionview.h"
#include "game/objects/prioritymusicplayer.h"
#include "game/objects/soundeffectsystem.h"
#include "game/objects/wavemakermanager.h"
#include "game/levels/options.h"
#include "game/screens/profiles.h"
#include "game/session/gamewindow.h"
#include "game/story/cheats.h"
#include "game/story/scriptmanager.h"
#include "game/story/tutorialmanager.h"
#include "platform/platformdata.h"
#include "platform/soundmanagerdata.h"
#include "render/recordingrenderer.h"
#include "sound/soundmanager.h"
#include "toolkit/core/eggtimers.h"
#include "toolkit/core/gamehooks.h"
#include "toolkit/core/input.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/savereplay.h"
#include "toolkit/core/timer.h"

#include "../game/session/session_end.h"
#include "window/windowmanager.h"

namespace {

constexpr char const* kProfile = "Fuzz";
// The saves this target reads, in the preferences folder.
constexpr char const* kProgressStem = "fuzzpr";
constexpr char const* kStatsStem = "fuzzpe";

enum Reader { kProgressBinary, kStatsBinary, kProgressXml, kStatsXml, kLevelMusic, kReaders };

struct Session {
	TManualTimeSource time;
	std::unique_ptr<TWindowManager> windowManager;
	std::unique_ptr<TPlatform> platform;
	std::unique_ptr<GameWindow> game;
	std::filesystem::path prefs;
	// Each level's music areas after the start: the slots below stay.
	std::map<Level*, int> musicSlots;
};

Session* gSession = nullptr;

// The session ends as the program ends it, before the program's statics go: their own order
// would delete the manager's console before the script host that uses it.
void endSession()
{
	if (!gSession)
		return;
	Session& s = *gSession;
	sessiontest::EndSession(*s.game);
	OvGUI::Manager::instance()->getRoot()->removeWindow(s.game.get());
	OvGUI::Manager::deleteInstance();
	OvGUI::Timer::deleteInstance();
	OvGUI::EggTimers::deleteInstance();
	OvGUI::Input::deleteInstance();
	OvGUI::SaveReplay::deleteInstance();
	s.windowManager.reset();
	TRenderer::DeleteInstance();
	s.platform.reset();
	s.game.reset();
	TTimeSource::Install(nullptr);
	std::error_code ignored;
	std::filesystem::remove_all(s.prefs, ignored);
	delete gSession;
	gSession = nullptr;
}

// The leading slots that hold an area.
int usedMusicSlots(Level const& level)
{
	int slots = 0;
	while (level.getLocalMusic(slots))
		++slots;
	return slots;
}

str readerPath(int reader)
{
	str const prefs = OvGUI::Pathnames::instance()->getPreferences();
	switch (reader) {
	case kProgressBinary:
		return prefs + kProgressStem + ".bin";
	case kStatsBinary:
		return prefs + kStatsStem + ".bin";
	case kProgressXml:
		return prefs + kProgressStem + ".xml";
	case kStatsXml:
		return prefs + kStatsStem + ".xml";
	default:
		return OvGUI::Pathnames::instance()->getEditableAssets() + GameWindow::kLevelMusicFile;
	}
}

// One seed: the reader's byte, then the file as it is on disk.
void writeSeed(std::filesystem::path const& folder, char const* name, int reader,
	std::filesystem::path const& from)
{
	std::ifstream in(from, std::ios::binary);
	std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
	out.put(char(reader));
	out.write(bytes.data(), std::streamsize(bytes.size()));
}

void writeSeeds(std::filesystem::path const& folder, std::filesystem::path const& data)
{
	GameWindow& game = *gSession->game;
	// A new game carries nothing: a few of the demo items make the inventory's records.
	Inventory& inventory = *game.getMainInventory();
	inventory.addMoney(120);
	for (auto const& [name, amount] :
		{std::pair<char const*, int>{"ointment", 3}, {"sword_1", 1}, {"boots_1", 1}})
		inventory.setInventoryItem(ItemTypes::instance()->getItemTypeFromString(name), amount);
	game.saveProgress(kProgressStem);
	game.savePersistentStats(kStatsStem);
	std::filesystem::path const user = TFile::mUserDir.c_str();
	std::string const progress = kProgressStem;
	std::string const stats = kStatsStem;
	std::filesystem::create_directories(folder);
	writeSeed(folder, "progress-bin", kProgressBinary, user / (progress + ".bin"));
	writeSeed(folder, "stats-bin", kStatsBinary, user / (stats + ".bin"));
	writeSeed(folder, "progress-xml", kProgressXml, user / (progress + ".xml"));
	writeSeed(folder, "stats-xml", kStatsXml, user / (stats + ".xml"));
	writeSeed(folder, "levelmusic-xml", kLevelMusic, data / "assets" / GameWindow::kLevelMusicFile);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	namespace fs = std::filesystem;
	char const* seeds = std::getenv("QM_FUZZ_SESSION_SEEDS");
	fs::path const seedFolder = seeds ? fs::absolute(seeds) : fs::path();
	// Damaged input is logged on every run; the log is not what is being tested.
	if (!seeds)
		SetDbgSink([](char const*) {});

	gSession = new Session();
	Session& s = *gSession;
	std::string pattern = (fs::temp_directory_path() / "qmfuzzsession-XXXXXX").string();
	if (!mkdtemp(pattern.data()))
		std::abort();
	s.prefs = pattern;
	fs::path const data = fs::path(QM_SOURCE_DIR) / "data";
	setenv("VELLUMKIT_RESOURCES", data.c_str(), 1);
	// The platform makes the player's folders below this one.
	setenv("XDG_DATA_HOME", s.prefs.c_str(), 1);
	// The platform works from the resources folder, as the game does; the fuzzer's own paths
	// (corpus, dictionary, artifacts) are relative to the folder it was started in.
	fs::path const startFolder = fs::current_path();
	fs::current_path(data);
	TFile::ScanForResources();

	s.time.SetMicroseconds(1000000);
	TTimeSource::Install(&s.time);
	TRecordingRenderer::Install(800, 600);
	s.windowManager = std::make_unique<TWindowManager>();
	// The toolkit's own game hooks: an 800 x 600 window and nothing added to frames.
	new OvGUI::Manager(800, 600, -1, true, "fuzz");
	OvGUI::Manager::finishedLoading = true;
	OvGUI::Timer::instance();
	// Made after the manager, which then opens no window.
	s.platform = std::make_unique<TPlatform>(new TPlatformData(0, nullptr, false));
	auto device = std::make_unique<TSoundManagerData>(TSoundManagerData::TLoopback{44100});
	auto* sound = new TSoundManager(std::move(device));
	sound->InitWithoutThread();
	s.platform->GetPlatformData()->mSoundManager = sound;
	if (TFile::mUserDir.find(str(s.prefs.c_str())) != 0)
		std::abort(); // the saves would land outside the temporary folder

	s.game = std::make_unique<GameWindow>();
	OvGUI::Manager::instance()->addWindow(s.game.get());
	Profiles::instance()->addProfile(kProfile);
	Profiles::instance()->forceActiveProfile();
	s.game->init(kProfile, "");
	if (!s.game->isInitialized() || !s.game->getPlayerCharacter())
		std::abort();
	for (auto const& [name, level] : s.game->getLevels())
		s.musicSlots[level.get()] = usedMusicSlots(*level);
	std::atexit(endSession);
	// Back in the starting folder, the assets are found by their full paths.
	fs::current_path(startFolder);
	TFile::ScanFolderForResources((data / "assets").c_str(), ".");

	if (seeds) {
		writeSeeds(seedFolder, data);
		std::exit(0);
	}
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size < 1 || size > 1u << 20)
		return 0;
	int const reader = data[0] % kReaders;
	str const path = readerPath(reader);
	TFile::AddMemoryFile(path, data + 1, uint32_t(size - 1));
	GameWindow& game = *gSession->game;
	switch (reader) {
	case kProgressBinary:
		game.loadProgressBinary(path);
		break;
	case kStatsBinary:
		game.loadPersistentStatsBinary(path);
		break;
	case kProgressXml:
		game.loadProgressXML(path);
		break;
	case kStatsXml:
		game.loadPersistentStatsXML(path);
		break;
	default:
		game.readLevelMusicXML();
		// The areas this file added take the slots after the session's own.
		for (auto const& [level, slots] : gSession->musicSlots)
			for (int slot = slots; level->getLocalMusic(slot); ++slot)
				level->removeLocalMusic(slot);
		break;
	}
	TFile::AddMemoryFile(path, nullptr, 0);
	return 0;
}
