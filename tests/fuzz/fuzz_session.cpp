// Reads arbitrary bytes through the game session's file readers: the two halves of the
// progress file, the two halves of the statistics file and the levels' music file. One new
// game over the demo data is started once, as the program starts one (fuzzsession.h); every
// input is then read into that session, so the readers meet the real missions, inventory,
// click objects, levels and script host.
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
#include <map>
#include <string>

#include "fuzzsession.h"

#include "game/economy/inventory.h"
#include "game/economy/itemtypes.h"
#include "game/levels/level.h"
#include "toolkit/files/pathnames.h"

namespace {

constexpr char const* kProfile = "Fuzz";
// The saves this target reads, in the preferences folder.
constexpr char const* kProgressStem = "fuzzpr";
constexpr char const* kStatsStem = "fuzzpe";

enum Reader { kProgressBinary, kStatsBinary, kProgressXml, kStatsXml, kLevelMusic, kReaders };

fuzzsession::Session* gSession = nullptr;
// Each level's music areas after the start: the slots below stay.
std::map<Level*, int> gMusicSlots;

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
	std::string const bytes = fuzzsession::readWhole(from);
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

	gSession = &fuzzsession::begin(kProfile);
	for (auto const& [name, level] : gSession->game->getLevels())
		gMusicSlots[level.get()] = usedMusicSlots(*level);

	if (seeds) {
		writeSeeds(seedFolder, gSession->data);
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
	fuzzsession::ScopedMemoryFile file(path, data + 1, uint32_t(size - 1));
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
		for (auto const& [level, slots] : gMusicSlots)
			for (int slot = slots; level->getLocalMusic(slot); ++slot)
				level->removeLocalMusic(slot);
		break;
	}
	return 0;
}
