// Reads arbitrary bytes as one of the game's own files, named by the input, into one running
// game over the demo data (tests/fuzz/fuzzsession.h).
//
// Input: the file's name, a line feed, then the file's bytes. The name picks a row of the
// table below: where the game reads that file from and what it does with it. An unknown
// name reads nothing.
//
// A definition file is read by the start of a game: the game ends (its saves are removed
// again, so that every start is a new game), the tables the file fills go, and a new game
// starts with the input in place of the file; a few frames are then run and drawn, and the
// row uses what it read the way the game does. The player's files and the credits are read
// the way the start-up reads them, into new copies of their objects.
//
// With QM_FUZZ_GAMEFILES_SEEDS=<folder> in the environment the program writes one seed per
// row into that folder (the demo data's file, cut to whole entries of at most a few
// kilobytes) and ends.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fuzzsession.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/charactermultipieces.h"
#include "game/characters/characterpiecedefs.h"
#include "game/characters/combatengine.h"
#include "game/dresser/randomdresser.h"
#include "game/economy/grounditemtypes.h"
#include "game/economy/inventory.h"
#include "game/economy/itemtypes.h"
#include "game/economy/lootcalculator.h"
#include "game/levels/level.h"
#include "game/objects/soundeffectsystem.h"
#include "game/screens/creditswindow.h"
#include "game/levels/options.h"
#include "game/screens/profiles.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/random.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

namespace {

using fuzzsession::Session;

OvGUI::Pathnames* paths()
{
	return OvGUI::Pathnames::instance();
}

// ---- what a row does with its file ----

// Frames of the running game after a start.
constexpr int kFrames = 2;

void startAgain(Session& s, std::initializer_list<void (*)()> drops)
{
	fuzzsession::restart(s, drops);
	fuzzsession::frames(s, kFrames);
}

void restartOnly(Session& s)
{
	startAgain(s, {});
}

// A characters file need not name a player: the game then runs without one.
void characters(Session& s)
{
	fuzzsession::restart(s, {}, false);
	fuzzsession::frames(s, kFrames);
}

void levelDefinitions(Session& s)
{
	startAgain(s, {&Level::deleteDefinitionTables});
}

void pieces(Session& s)
{
	// The dresser keeps the definitions of the parts it puts on.
	startAgain(s, {&RandomDresser::deleteInstance, &CharacterMultiPieces::deleteInstance,
		              &CharacterPieceDefs::deleteInstance});
}

void items(Session& s)
{
	startAgain(s, {&LootCalculator::deleteInstance, &ItemTypes::deleteInstance,
		              &GroundItemTypes::deleteInstance});
	// Every item in the player's inventory and equipped where it can be.
	Inventory& inventory = *s.game->getMainInventory();
	for (auto const& [name, type] : ItemTypes::instance()->getAll())
		inventory.setInventoryItem(type, 1);
	if (CharacterElement* player = s.game->getPlayerCharacter())
		inventory.initCharacterEquipped(player);
	fuzzsession::frames(s, kFrames);
}

void soundEffects(Session& s)
{
	startAgain(s, {&SoundEffectSystem::deleteInstance});
}

// The pairings are drawn from in fights: the hero lunges at a brigand beside him from each
// facing, and the fight's frames run.
void combat(Session& s)
{
	startAgain(s, {&CombatEngine::deleteInstance});
	CombatEngine* combat = CombatEngine::instance();
	CharacterManager* characters = s.game->getCharacterManager();
	CharacterElement* hero = s.game->getPlayerCharacter();
	CharacterElement* brigand = characters->getCharacter("brigand1");
	if (!hero || !brigand || !hero->getLevel())
		return;
	OvGUI::Vector2d const at = hero->getPos();
	characters->placeCharacter(brigand, hero->getLevel(), int(at.x) + 40, int(at.y));
	for (int facing = 0; facing < CombatEngine::kNumFacings; ++facing) {
		hero->setFacingDirection(facing);
		combat->undefendedLungeHit(hero, brigand);
		fuzzsession::frames(s, kFrames);
	}
}

// The start-up's order: the options (with "install.txt"), then the profiles with the
// completion records; both are written back as at every end of the program.
void playerFiles(Session&)
{
	Options::deleteInstance();
	Options* options = Options::instance();
	Profiles::deleteInstance();
	Profiles* profiles = Profiles::instance();
	for (str const& name : profiles->getProfiles())
		profiles->profileNameFilesExist(name);
	options->writeXML();
	profiles->writeXML();
}

// What the player's files left goes, and the session's options and profile come back, so
// that the next input starts from the same files.
void restorePlayerFiles(Session& s)
{
	namespace fs = std::filesystem;
	std::error_code error;
	for (fs::directory_entry const& entry : fs::directory_iterator(TFile::mUserDir.c_str(), error))
		if (entry.is_regular_file(error))
			fs::remove(entry.path(), error);
	Options::deleteInstance();
	Profiles::deleteInstance();
	Profiles::instance()->addProfile(s.profile.c_str());
	Profiles::instance()->forceActiveProfile();
}

// The credits roll for a few frames and are drawn (without their backdrop, which is not
// theirs to read).
void credits(Session& s)
{
	CreditsWindow window;
	for (int i = 0; i < kFrames; ++i) {
		s.time.AdvanceMs(16);
		window.updateSelf();
	}
	TRenderer::GetInstance()->BeginDraw(false);
	TRenderer::GetInstance()->Begin2d();
	window.drawBetweenWindowAndTransition();
	TRenderer::GetInstance()->End2d();
	TRenderer::GetInstance()->EndDraw(false);
	s.renderer->Clear();
}

struct Reader {
	char const* name;
	str (OvGUI::Pathnames::*folder)() const;
	void (*read)(Session&);
	// What puts the session back afterwards, if anything.
	void (*restore)(Session&) = nullptr;
};

Reader const kReaders[] = {
	{"characters.xml", &OvGUI::Pathnames::getEditableAssets, &characters},
	{"characterchangetrackers.xml", &OvGUI::Pathnames::getEditableAssets, &restartOnly},
	{"characterpiecedefs.xml", &OvGUI::Pathnames::getEditableAssets, &pieces},
	{"charactermultipieces.xml", &OvGUI::Pathnames::getEditableAssets, &pieces},
	{"attackdefendanimations.xml", &OvGUI::Pathnames::getEditableAssets, &combat},
	{"missions.xml", &OvGUI::Pathnames::getEditableAssets, &restartOnly},
	{"horses.xml", &OvGUI::Pathnames::getEditableAssets, &restartOnly},
	{"randomencounterspots.xml", &OvGUI::Pathnames::getEditableAssets, &restartOnly},
	{"itemtypes.xml", &OvGUI::Pathnames::getEditableAssets, &items},
	{"grounditemtypes.xml", &OvGUI::Pathnames::getEditableAssets, &items},
	{"tiledefs.xml", &OvGUI::Pathnames::getEditableAssets, &levelDefinitions},
	{"entitydefs.xml", &OvGUI::Pathnames::getEditableAssets, &levelDefinitions},
	{"doortypes.xml", &OvGUI::Pathnames::getEditableAssets, &levelDefinitions},
	{"chairtypes.xml", &OvGUI::Pathnames::getEditableAssets, &levelDefinitions},
	{"clickobjectdefs.xml", &OvGUI::Pathnames::getEditableAssets, &levelDefinitions},
	{"soundeffects.xml", &OvGUI::Pathnames::getSound, &soundEffects},
	{"options.xml", &OvGUI::Pathnames::getPreferences, &playerFiles, &restorePlayerFiles},
	{"install.txt", &OvGUI::Pathnames::getPreferences, &playerFiles, &restorePlayerFiles},
	{"p123.xml", &OvGUI::Pathnames::getPreferences, &playerFiles, &restorePlayerFiles},
	{"completed.xml", &OvGUI::Pathnames::getPreferences, &playerFiles, &restorePlayerFiles},
	{"credits.txt", &OvGUI::Pathnames::getDataFolder, &credits},
};

Reader const* findReader(char const* name, size_t length)
{
	for (Reader const& reader : kReaders)
		if (std::strlen(reader.name) == length && std::memcmp(reader.name, name, length) == 0)
			return &reader;
	return nullptr;
}

// The path the game reads the row's file from.
str readerPath(Reader const& reader)
{
	str name = reader.name;
	// The profiles file starts with the install prefix.
	if (name == str("p123.xml"))
		return Profiles::instance()->getPathname();
	return (paths()->*reader.folder)() + name;
}

Session* gSession = nullptr;

// ---- seeds ----

// The seeds stay below the fuzzers' usual input size: a longer file is cut after its last
// entry that fits, an entry being a child of the root (indented by two spaces, as the demo's
// files are); when not even the first entry fits, it is cut after its last child that fits.
constexpr size_t kSeedLimit = 3500;

// The name of the element whose tag starts at or after from (comments and declarations are
// passed over), and where its tag starts.
std::string elementName(std::string const& xml, size_t from, size_t& at)
{
	at = xml.find('<', from);
	while (at != std::string::npos && (xml[at + 1] == '?' || xml[at + 1] == '!'))
		at = xml.find('<', at + 1);
	if (at == std::string::npos)
		return std::string();
	size_t const end = xml.find_first_of(" \t\r\n>/", at + 1);
	return xml.substr(at + 1, end - at - 1);
}

// Where the last child tag at that indent, other than a comment, starts below the limit.
size_t lastChildStart(std::string const& xml, std::string const& indent, size_t limit)
{
	std::string const mark = "\n" + indent + "<";
	size_t keep = std::string::npos;
	for (size_t at = xml.find(mark); at != std::string::npos && at < limit;
	     at = xml.find(mark, at + 1)) {
		char const next = xml[at + mark.size()];
		if (next != ' ' && next != '/' && next != '!')
			keep = at;
	}
	return keep;
}

std::string cutToEntries(std::string const& xml)
{
	if (xml.size() <= kSeedLimit)
		return xml;
	size_t rootAt = 0;
	std::string const rootClose = "</" + elementName(xml, 0, rootAt) + ">\n";
	size_t entryAt = 0;
	std::string const entryClose = "  </" + elementName(xml, rootAt + 1, entryAt) + ">\n";
	// Whole entries: the first child that does not fit starts after the first entry.
	size_t const next = lastChildStart(xml, "  ", kSeedLimit - rootClose.size());
	if (next != std::string::npos && next > entryAt)
		return xml.substr(0, next + 1) + rootClose;
	size_t const inner =
		lastChildStart(xml, "    ", kSeedLimit - rootClose.size() - entryClose.size());
	if (inner == std::string::npos || inner < entryAt)
		return xml.substr(0, kSeedLimit);
	return xml.substr(0, inner + 1) + entryClose + rootClose;
}

// One seed per row: the row's name, a line feed, and the demo's file, or for the player's
// files those the running game writes.
void writeSeeds(std::filesystem::path const& folder)
{
	namespace fs = std::filesystem;
	fs::create_directories(folder);
	Options::instance()->writeXML();
	Profiles* profiles = Profiles::instance();
	profiles->writeXML();
	profiles->addCompletedPart1Profile("Finished", str("ov1230000001"));
	fs::path const user = TFile::mUserDir.c_str();
	fs::path const assets = gSession->data / "assets";
	for (Reader const& reader : kReaders) {
		std::string const name = reader.name;
		std::string bytes;
		if (reader.folder == &OvGUI::Pathnames::getPreferences) {
			if (name == "install.txt")
				bytes = "ab_1-";
			else if (name == "p123.xml")
				bytes = fuzzsession::readWhole(
					user / (Options::instance()->getInstallHash().c_str() + name));
			else
				bytes = fuzzsession::readWhole(user / name);
		} else if (reader.folder == &OvGUI::Pathnames::getSound) {
			bytes = fuzzsession::readWhole(assets / "sounds" / name);
		} else {
			bytes = fuzzsession::readWhole(assets / name);
		}
		std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
		out << name << '\n' << cutToEntries(bytes);
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Damaged input is logged on every run; the log is not what is being tested.
	if (!std::getenv("QM_FUZZ_GAMEFILES_VERBOSE"))
		SetDbgSink([](char const*) {});
	char const* seeds = std::getenv("QM_FUZZ_GAMEFILES_SEEDS");
	std::filesystem::path const seedFolder =
		seeds ? std::filesystem::absolute(seeds) : std::filesystem::path();
	gSession = &fuzzsession::begin("Fuzz");
	if (seeds) {
		writeSeeds(seedFolder);
		std::exit(0);
	}
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size > 1u << 20)
		return 0;
	auto const* text = reinterpret_cast<char const*>(data);
	auto const* end = static_cast<char const*>(std::memchr(text, '\n', size));
	if (!end)
		return 0;
	Reader const* reader = findReader(text, size_t(end - text));
	if (!reader)
		return 0;
	str const path = readerPath(*reader);
	size_t const skip = size_t(end - text) + 1;
	OvGUI::Random::instance()->seed(1);
	{
		fuzzsession::ScopedMemoryFile file(path, data + skip, uint32_t(size - skip));
		reader->read(*gSession);
	}
	if (reader->restore)
		reader->restore(*gSession);
	return 0;
}
