#include "game/session/gamewindow.h"

#include "game/characters/characterelement.h"
#include "game/characters/charactermanager.h"
#include "game/characters/experiencesystem.h"
#include "game/characters/persistentstats.h"
#include "game/economy/inventory.h"
#include "game/economy/lootcalculator.h"
#include "game/economy/vehiclemanager.h"
#include "game/levels/element.h"
#include "game/levels/elementengine.h"
#include "game/levels/level.h"
#include "game/objects/clickobjectelementmanager.h"
#include "game/objects/overridesaveposmanager.h"
#include "game/session/sessionprofiles.h"
#include "game/story/bubblemanager.h"
#include "game/story/missionmanager.h"
#include "game/story/scriptmanager.h"
#include "game/story/mouseovertag.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/widgets/consoleprompt.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include "base/activity.h"
#include "base/dbgfilereport.h"
#include "base/debug.h"
#include "files/directorysearch.h"
#include "files/file.h"
#include "xml/xmlnode.h"
#include "script/luabind.h"

#include <lua.hpp>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

// The progress and persistent-statistics files of a session, in the preferences folder.
//
// Progress, NAME.xml: root "progress" with, in this order, "lootcalculator" (LootCalculator),
// "vehicleownership" (VehicleManager), "savevars" (ScriptManager).
// Progress, NAME.bin (little-endian, BinaryFile's encodings):
//   int version (0), double x, double y, string level   the player's save place (getSavePos)
//   the missions' progress record (MissionManager), the inventory's record (Inventory), the
//   click objects' state (ClickObjectElementManager), each given the version read.
// Statistics, NAME.xml: root "persistentstats" with "persistentstats" (PersistentStats),
// "experience" (ExperienceSystem), "bubblemanager" (BubbleManager).
// Statistics, NAME.bin: int version (0), double game time, the missions' statistics record.
//
// A damaged binary (cut short, a count or length larger than the file, a position or time
// that is not a finite number) is reported once, naming the file; what was read whole before
// the damage is kept. A level name that is no loaded level, or a position outside the level
// square, puts the player at the fallback save place, never outside every level; a progress
// file without a whole header (or none at all) leaves the player to the session, which starts
// him where a new game does.
//
// Each is a pair, NAME.xml and NAME.bin, read back as one game: a new half beside an old one
// would mix two saves (missions of one with the script variables of the other). A pair is
// therefore written as a pair: both halves go to files of their own beside the targets
// ("NAME.xml.pending", "NAME.bin.pending", each itself written whole before it appears), and
// only when both are complete are they moved over the targets. A failed half leaves both old
// files as they were. A save cut short between its steps (the program or the machine
// stopped) is finished or undone when the pair is next loaded, before it is read, and the
// temporaries its file writes left are removed.

static_assert(GameWindow::kMaxSaveDocumentBytes <= TXmlNode::kMaxFileSize,
	"a saved document the XML reader takes");
// The script variables are most of the progress document: each written as an element whose
// name and value take at most kMaxEscapedLength bytes for each of theirs, its tags and a
// number's text less than kMaxEscapedLength times kKeptVariableBytes. The other records (the
// loot counters, the horses) are a few hundred bytes; a megabyte is left for them.
static_assert(ScriptManager::kMaxKeptBytes * TXmlNode::kMaxEscapedLength + (1u << 20) <=
		GameWindow::kMaxSaveDocumentBytes,
	"the kept script variables always fit a progress document");

namespace {

using SaveOutcome = GameWindow::SaveOutcome;

constexpr char const* kPendingSuffix = ".pending";
// Names from a file are logged up to this length.
constexpr int32_t kLoggedNameLength = 64;
// Load positions farther than this from the player are not taken as its save position.
constexpr double kLoadPositionRadius = 2000;
// The save notice's place on the 800 x 600 screen: centred, its text ending this far down,
// below the health bar in the top left corner and far above the HUD's buttons.
constexpr double kSaveNoticeX = 400;
constexpr double kSaveNoticeY = 100;

// Writes a document as plain text, with no line of its own when the file cannot be written:
// the caller says what was not saved, once. A text larger than maxBytes, which the reader of
// the file would refuse, is not written (the system error EFBIG).
bool writeDocument(OvGUI::XmlElement& root, str const& path, uint32_t maxBytes)
{
	OvGUI::XmlDocument document(false);
	document.setRoot(root);
	OvGUI::XmlElement written = document.getRoot();
	if (!written.isValid() || !written.getNode())
		return false;
	str text = written.getNode()->AsString(maxBytes);
	if (text.length() == 0) {
		TFile::NoteWriteError(EFBIG);
		return false;
	}
	OvGUI::BinaryFile file;
	if (!file.openWriteFile(path))
		return false;
	file.writeBytes(text.c_str(), text.length());
	return file.close();
}

// A child element, filled by its writer, appended to the root.
void appendChild(OvGUI::XmlElement& root, char const* name,
	std::function<void(OvGUI::XmlElement&)> const& write)
{
	OvGUI::XmlElement child(name);
	write(child);
	root.insertEndChild(child);
}

// Hands the first child of that name (an invalid element when there is none) to its reader.
void readChild(OvGUI::XmlElement& root, char const* name,
	std::function<void(OvGUI::XmlElement&)> const& read)
{
	root.resetIterateChildren();
	OvGUI::XmlElement child = root.iterateChildren(name);
	read(child);
}

// A saved game is a pair of files: one that is there without the other is damage, told in
// one line naming the one that cannot be read (a new game has neither).
void checkPair(str const& base, char const* what)
{
	str const xml = base + ".xml";
	str const bin = base + ".bin";
	bool const hasXml = TFile::Exists(xml);
	bool const hasBin = TFile::Exists(bin);
	if (hasXml && !hasBin)
		TFile::ReportUnreadable(what, bin);
	else if (hasBin && !hasXml)
		TFile::ReportUnreadable(what, xml);
}

// Hands the root of the document to use; false, with nothing handed, when the file gave none
// (a file larger than maxBytes is refused with one line naming it as what).
bool forRoot(str const& path, char const* what, uint32_t maxBytes,
	std::function<void(OvGUI::XmlElement&)> const& use)
{
	OvGUI::XmlDocument document(path, false, what, maxBytes);
	if (!document.isLoadOkay())
		return false;
	OvGUI::XmlElement root = document.getRoot();
	if (!root.isValid())
		return false;
	use(root);
	return true;
}

// ---- writing ----

// The halves, each false when its file was not written whole. Every nested record must be
// there, or the file could not be read back: outside a session nothing is written.
bool writeProgressXML(GameWindow& game, str const& path)
{
	uint32_t const maxBytes = game.getSaveDocumentLimit();
	if (!game.isInitialized())
		return false;
	OvGUI::XmlElement root("progress");
	appendChild(root, "lootcalculator",
		[](OvGUI::XmlElement& e) { LootCalculator::instance()->writeXML(e); });
	appendChild(root, "vehicleownership", [&game](OvGUI::XmlElement& e) {
		if (VehicleManager* vehicles = game.getVehicleManager())
			vehicles->writeHorseOwnershipXML(e);
	});
	appendChild(root, "savevars", [](OvGUI::XmlElement& e) {
		if (ScriptManager* scripts = ScriptManager::getInstanceIfAny())
			scripts->writeSaveVarsXML(e);
	});
	return writeDocument(root, path, maxBytes);
}

bool writeProgressBinary(GameWindow& game, str const& path)
{
	MissionManager* missions = game.getMissionManager();
	Inventory* inventory = game.getMainInventory();
	ClickObjectElementManager* clickObjects = game.getClickObjectElementManager();
	if (!game.isInitialized() || !missions || !inventory || !clickObjects)
		return false;
	OvGUI::BinaryFile file;
	if (!file.openWriteFile(path))
		return false;
	str level;
	OvGUI::Vector2d position(0, 0);
	game.getSavePos(level, position);
	file.writeInt(0);
	file.writeDouble(position.x);
	file.writeDouble(position.y);
	file.writeString(level);
	missions->writeProgressBinary(file, 0);
	inventory->writeBinary(file, 0);
	clickObjects->writeVarsBinary(file, 0);
	return file.close();
}

bool writePersistentStatsXML(GameWindow& game, str const& path)
{
	uint32_t const maxBytes = game.getSaveDocumentLimit();
	if (!game.isInitialized())
		return false;
	OvGUI::XmlElement root("persistentstats");
	appendChild(root, "persistentstats", [&game](OvGUI::XmlElement& e) {
		if (PersistentStats* stats = game.getPersistentStats())
			stats->writeXML(e);
	});
	appendChild(root, "experience",
		[](OvGUI::XmlElement& e) { ExperienceSystem::instance()->writeXML(e); });
	appendChild(root, "bubblemanager", [&game](OvGUI::XmlElement& e) {
		if (BubbleManager* bubbles = game.getBubbleManager())
			bubbles->writeXML(e);
	});
	return writeDocument(root, path, maxBytes);
}

bool writePersistentStatsBinary(GameWindow& game, str const& path)
{
	MissionManager* missions = game.getMissionManager();
	if (!game.isInitialized() || !missions)
		return false;
	OvGUI::BinaryFile file;
	if (!file.openWriteFile(path))
		return false;
	file.writeInt(0);
	file.writeDouble(game.getGameTime());
	missions->writePersistentBinary(file, 0);
	return file.close();
}

using HalfWriter = bool (*)(GameWindow&, str const&);

// The binary half goes first: a pending XML half alone is then always what is left of a save
// that was being undone, never of one that was being finished.
void discardPending(str const& xmlPending, str const& binPending)
{
	TFile::DeleteFile(binPending);
	TFile::DeleteFile(xmlPending);
}

// Whether the name is "<file>.XXXXXX.tmp" (six letters or digits): the temporary a whole-file
// write of that file makes beside it, left behind when the program was stopped mid-write.
bool isTemporaryOf(str const& name, str const& file)
{
	constexpr uint32_t kSuffixLength = 11; // ".XXXXXX.tmp"
	if (name.length() != file.length() + kSuffixLength || name.substr(0, int32_t(file.length())) != file)
		return false;
	str const suffix = name.substr(file.length());
	if (suffix[0] != '.' || suffix.substr(7) != str(".tmp"))
		return false;
	for (uint32_t i = 1; i <= 6; ++i)
		if (!std::isalnum(static_cast<unsigned char>(suffix[i])))
			return false;
	return true;
}

// Removes the temporaries that writes of the pair's files and of its pending halves left when
// the program was stopped mid-write; one line when there were any. Only one game runs on the
// player folder at a time, so no other program is writing them now.
void removeStaleTemporaries(str const& base)
{
	str const userPrefix("user:");
	if (base.substr(0, int32_t(userPrefix.length())) != userPrefix || TFile::mUserDir.length() == 0)
		return;
	str const stem = base.substr(userPrefix.length());
	str const files[] = {stem + ".xml", stem + ".bin", stem + ".xml" + kPendingSuffix,
		stem + ".bin" + kPendingSuffix};
	std::vector<str> stale;
	TDirectorySearch search(TFile::DiskPath(TFile::mUserDir).c_str());
	for (str name; search.GetNextFile(&name, nullptr);)
		for (str const& file : files)
			if (isTemporaryOf(name, file))
				stale.push_back(name);
	int32_t removed = 0;
	for (str const& name : stale)
		removed += TFile::DeleteFile(userPrefix + name) ? 1 : 0;
	if (removed > 0)
		WriteDbgWarning("GameWindow: %d temporary files left by a save of %s that was cut short "
						"were removed",
			removed, base.c_str());
}

// What a save cut short left of a pair, put right before the pair is read:
// - both halves pending: both were written whole and neither has moved: both move now (if
//   they cannot, as when the save failed, they go);
// - the binary half alone: the XML half has moved: the binary half follows it;
// - the XML half alone: a failed save was removing its files: it goes.
// One line when anything was left.
void finishInterruptedSave(str const& base)
{
	removeStaleTemporaries(base);
	str xml = base + ".xml";
	str bin = base + ".bin";
	str xmlPending = xml + kPendingSuffix;
	str binPending = bin + kPendingSuffix;
	bool const xmlLeft = TFile::Exists(xmlPending);
	bool const binLeft = TFile::Exists(binPending);
	if (!xmlLeft && !binLeft)
		return;
	if (!binLeft) {
		TFile::DeleteFile(xmlPending);
		WriteDbgWarning("GameWindow: %s is what was left of a save that failed; removed",
			xmlPending.c_str());
		return;
	}
	bool const moves = (!xmlLeft || TFile::CanRenameFile(xmlPending, xml)) &&
		TFile::CanRenameFile(binPending, bin);
	if (moves && (!xmlLeft || TFile::RenameFile(xmlPending, xml)) &&
		TFile::RenameFile(binPending, bin)) {
		WriteDbgWarning("GameWindow: the save of %s was cut short; it has been finished",
			base.c_str());
		return;
	}
	discardPending(xmlPending, binPending);
	WriteDbgWarning("GameWindow: the save of %s was cut short and could not be finished; the "
					"files it left were removed",
		base.c_str());
}

// Both halves of a pair to pending files, then both over their targets; what is left of a
// failed attempt is removed. The step that failed, and the system's error number of it, when
// the pair was not saved; the caller says it. The writers below keep quiet meanwhile.
SaveOutcome savePair(GameWindow& game, str const& base, HalfWriter writeXml, HalfWriter writeBinary)
{
	TFile::TCallerTellsWriteErrors quiet;
	TFile::ClearLastWriteError();
	str xml = base + ".xml";
	str bin = base + ".bin";
	str xmlPending = xml + kPendingSuffix;
	str binPending = bin + kPendingSuffix;
	bool written = writeXml(game, xmlPending) && writeBinary(game, binPending);
	if (!written) {
		int const error = TFile::LastWriteError();
		discardPending(xmlPending, binPending);
		return {SaveOutcome::kNotWritten, error};
	}
	// Both moves are checked before either is made: a target that is a folder or read-only
	// stops the pair, not its second half.
	if (!TFile::CanRenameFile(xmlPending, xml) || !TFile::CanRenameFile(binPending, bin) ||
		!TFile::RenameFile(xmlPending, xml)) {
		int const error = TFile::LastWriteError();
		discardPending(xmlPending, binPending);
		return {SaveOutcome::kNotReplaced, error};
	}
	// Two files cannot be replaced in one step; a failure here (after the checks and the
	// first move in the same folder) is all but impossible, and said.
	if (!TFile::RenameFile(binPending, bin)) {
		int const error = TFile::LastWriteError();
		TFile::DeleteFile(binPending);
		return {SaveOutcome::kBinaryNotReplaced, error};
	}
	return {SaveOutcome::kSaved, 0};
}

} // namespace

void GameWindow::saveProgress(str stem)
{
	if (!initialized)
		return;
	str const base = OvGUI::Pathnames::instance()->getPreferences() + stem;
	TActivity saving(("saving the progress " + base).c_str());
	noteSaveOutcome("progress", base, savePair(*this, base, writeProgressXML, writeProgressBinary));
}

void GameWindow::savePersistentStats(str stem)
{
	if (!initialized)
		return;
	str const base = OvGUI::Pathnames::instance()->getPreferences() + stem;
	TActivity saving(("saving the statistics " + base).c_str());
	noteSaveOutcome("statistics", base,
		savePair(*this, base, writePersistentStatsXML, writePersistentStatsBinary));
}

// ---- the save notice ----

str GameWindow::saveFailureText(int systemError)
{
	char const* key = "savefailed";
	switch (systemError) {
	case ENOSPC:
	case EDQUOT:
		key = "savefailednospace";
		break;
	case EACCES:
	case EPERM:
	case EROFS:
		key = "savefailedreadonly";
		break;
	case TFile::kUserFolderRemoved:
		key = "savefailedfolderremoved";
		break;
	default:
		break;
	}
	return OvGUI::StringTable::instance()->getString(key);
}

void GameWindow::noteSaveOutcome(char const* what, str const& base, SaveOutcome outcome)
{
	std::string const pair = std::string(what) + "|" + base.c_str() + "|";
	std::string const kind = pair + std::to_string(int(outcome.step)) + "|" +
		std::to_string(outcome.systemError);
	if (outcome.step == SaveOutcome::kSaved) {
		saveSucceededSinceFrame = true;
		// A later failure of this pair's save is news again.
		for (auto it = saveFailuresTold.begin(); it != saveFailuresTold.end();)
			it = it->rfind(pair, 0) == 0 ? saveFailuresTold.erase(it) : std::next(it);
		return;
	}
	// One line for each kind of failure until a save of the pair succeeds: a story that saves
	// every frame on a full disk names the failure once, not every frame, even while it saves
	// another pair that succeeds between.
	if (saveFailuresTold.insert(kind).second) {
		char const* const why = outcome.systemError != 0 ?
			TFile::WriteErrorText(outcome.systemError) : "an error of its own";
		switch (outcome.step) {
		case SaveOutcome::kNotWritten:
			WriteDbgError("GameWindow: the %s files %s could not be written (%s); the previous "
						  "ones are kept",
				what, base.c_str(), why);
			break;
		case SaveOutcome::kNotReplaced:
			WriteDbgError("GameWindow: the %s files %s could not be replaced (%s); the previous "
						  "ones are kept",
				what, base.c_str(), why);
			break;
		default:
			WriteDbgError("GameWindow: the %s file %s.bin could not be replaced (%s); it is older "
						  "than %s.xml",
				what, base.c_str(), why, base.c_str());
			break;
		}
	}
	// The first failure of the frame says why.
	if (!saveFailedSinceFrame)
		saveFailureError = outcome.systemError;
	saveFailedSinceFrame = true;
}

void GameWindow::updateSaveNotice(double dt)
{
	if (saveFailedSinceFrame) {
		if (saveNoticeMayShow) {
			if (!saveNotice) {
				saveNotice = std::make_unique<MouseOverTag>(nullptr);
				saveNotice->setDesiredScreenPos(OvGUI::Vector2d(kSaveNoticeX, kSaveNoticeY));
				saveNotice->setBackOpacityMult(1.0f);
			}
			saveNotice->setText(saveFailureText(saveFailureError));
			saveNotice->setVisible(true);
			saveNoticeTime = kSaveNoticeTime;
			saveNoticeMayShow = false;
		}
	} else if (saveSucceededSinceFrame) {
		saveNoticeMayShow = true;
	}
	saveFailedSinceFrame = false;
	saveSucceededSinceFrame = false;
	if (saveNoticeTime > 0) {
		saveNoticeTime -= dt;
		if (saveNoticeTime <= 0 && saveNotice)
			saveNotice->setVisible(false);
	}
}

str GameWindow::getSaveNoticeText() const
{
	return saveNotice && isSaveNoticeShown() ? saveNotice->getText() : str();
}

// A single half, replaced on its own (the pair writers above are what the session uses).
void GameWindow::saveProgressXML(str path)
{
	if (!writeProgressXML(*this, path) && initialized)
		WriteDbgError("GameWindow: the progress file %s could not be written", path.c_str());
}

void GameWindow::saveProgressBinary(str path)
{
	if (!writeProgressBinary(*this, path) && initialized)
		WriteDbgError("GameWindow: the progress file %s could not be written", path.c_str());
}

void GameWindow::savePersistentStatsXML(str path)
{
	if (!writePersistentStatsXML(*this, path) && initialized)
		WriteDbgError("GameWindow: the statistics file %s could not be written", path.c_str());
}

void GameWindow::savePersistentStatsBinary(str path)
{
	if (!writePersistentStatsBinary(*this, path) && initialized)
		WriteDbgError("GameWindow: the statistics file %s could not be written", path.c_str());
}

void GameWindow::getSavePos(str& level, OvGUI::Vector2d& position)
{
	level = str();
	CharacterElement* player = getPlayerCharacter();
	Level* playerLevel = player ? player->getFunctionalLevel() : nullptr;
	if (playerLevel) {
		OvGUI::Vector2d at = player->getPos();
		bool inArea = false;
		Level* overrideLevel = nullptr;
		double overrideX = 0;
		double overrideY = 0;
		if (overrideSavePosManager)
			overrideSavePosManager->getInOverrideSaveArea(playerLevel, at.x, at.y, inArea,
				overrideLevel, overrideX, overrideY);
		// The overrides pass over those that name no loaded level.
		if (inArea && overrideLevel) {
			level = overrideLevel->getFilename();
			position = OvGUI::Vector2d(overrideX, overrideY);
		} else if (ElementEngine* engine = playerLevel->getElementEngine()) {
			// The engine's query may answer a position a little beyond the radius.
			Element* load = engine->findClosestLoadPosition(at, kLoadPositionRadius);
			if (load && OvGUI::distanceBetweenPoints(at, load->getPos()) <= kLoadPositionRadius) {
				level = playerLevel->getFilename();
				position = load->getPos();
			}
		}
	}
	if (level.length() == 0) {
		level = kStartLevel;
		position = OvGUI::Vector2d(kFallbackSaveX, kFallbackSaveY);
	}
}

// ---- reading ----

namespace {

// A save from anywhere the file layer reaches, rather than from the preferences folder, is a
// developer's tool.
bool fullPathLoadAllowed(str const& stem)
{
	if (GameWindow::developerToolsEnabled())
		return true;
	WriteDbgWarning("GameWindow: loading the save %s from a full path needs the developer "
					"switch; nothing was loaded",
		stem.substr(0, kLoggedNameLength).c_str());
	return false;
}

} // namespace

void GameWindow::loadProgress(str stem, bool fullPath)
{
	if (fullPath && !fullPathLoadAllowed(stem))
		return;
	str base = fullPath ? stem : OvGUI::Pathnames::instance()->getPreferences() + stem;
	TActivity loading(("loading the progress " + base).c_str());
	finishInterruptedSave(base);
	checkPair(base, "Progress file");
	loadProgressXML(base + ".xml");
	loadProgressBinary(base + ".bin");
}

void GameWindow::loadPersistentStats(str stem, bool fullPath)
{
	if (fullPath && !fullPathLoadAllowed(stem))
		return;
	str base = fullPath ? stem : OvGUI::Pathnames::instance()->getPreferences() + stem;
	TActivity loading(("loading the statistics " + base).c_str());
	finishInterruptedSave(base);
	checkPair(base, "Statistics file");
	loadPersistentStatsXML(base + ".xml");
	loadPersistentStatsBinary(base + ".bin");
}

void GameWindow::reportPartialSave(str progressStem, str statsStem)
{
	str const folder = OvGUI::Pathnames::instance()->getPreferences();
	str const progress = folder + progressStem;
	str const stats = folder + statsStem;
	bool const any = TFile::Exists(progress + ".xml") || TFile::Exists(progress + ".bin") ||
	                 TFile::Exists(stats + ".xml") || TFile::Exists(stats + ".bin");
	if (!any)
		return; // a profile that has never been saved
	auto tell = [](str const& base, char const* what) {
		for (char const* ending : {".xml", ".bin"})
			if (!TFile::Exists(base + ending))
				TFile::ReportUnreadable(what, base + ending);
	};
	tell(progress, "Progress file");
	tell(stats, "Statistics file");
}

void GameWindow::loadProgressXML(str path)
{
	forRoot(path, "Progress file", saveDocumentLimit, [this](OvGUI::XmlElement& root) {
		readChild(root, "lootcalculator",
			[](OvGUI::XmlElement& e) { LootCalculator::instance()->readXML(e); });
		readChild(root, "vehicleownership", [this](OvGUI::XmlElement& e) {
			if (vehicleManager)
				vehicleManager->readHorseOwnershipXML(e);
		});
		readChild(root, "savevars", [](OvGUI::XmlElement& e) {
			if (ScriptManager* scripts = ScriptManager::getInstanceIfAny())
				scripts->readSaveVarsXML(e);
		});
	});
}

void GameWindow::loadProgressBinary(str path)
{
	if (!missionManager || !mainInventory || !clickObjectElementManager)
		return;
	OvGUI::BinaryFile file;
	if (!file.openReadFile(path, OvGUI::BinaryFile::kMaxFileSize, "Progress file"))
		return;
	int version = file.readInt();
	double x = file.readDouble();
	double y = file.readDouble();
	str levelName = file.readString();
	if (file.isDamaged() || !std::isfinite(x) || !std::isfinite(y)) {
		// Without its header nothing in the file can be trusted: the session starts the
		// player where a new game does.
		WriteDbgError("GameWindow: the progress file %s is damaged (no whole player position); "
					  "it was not loaded",
			path.c_str());
		return;
	}
	// Each record reader stops at the damage, keeping only what it read whole; the file is
	// reported once, below. What the mission reader finds wrong in records it read whole is
	// one line too.
	{
		TDbgFileReport records("GameWindow", path, TDbgFileReport::kCurrent);
		missionManager->readProgressBinary(file, version);
	}
	missionManager->getOverridePlayerLoadPos(levelName, x, y);
	Level* level = getLevel(levelName);
	if (!level || !Element::insideLevelSquare(OvGUI::Vector2d(x, y))) {
		// Placing the player in no level would leave it outside the world; a point outside the
		// level square the level refuses, keeping the player wherever it stood before.
		if (!level)
			WriteDbgWarning("GameWindow: the progress file %s places the player in \"%s\", which "
							"is not a loaded level; the player starts at the save-position fallback",
				path.c_str(), levelName.substr(0, kLoggedNameLength).c_str());
		else
			WriteDbgWarning("GameWindow: the progress file %s places the player at (%g, %g), "
							"outside the level; the player starts at the save-position fallback",
				path.c_str(), x, y);
		level = getLevel(kStartLevel);
		x = kFallbackSaveX;
		y = kFallbackSaveY;
	}
	CharacterElement* player = getPlayerCharacter();
	if (player && level && characterManager)
		characterManager->placeCharacter(player, level, OvGUI::roundToInt(x), OvGUI::roundToInt(y));
	mainInventory->readBinary(file, version);
	clickObjectElementManager->readVarsBinary(file, version);
	if (file.isDamaged())
		WriteDbgError("GameWindow: the progress file %s is damaged (it ends early or holds a "
					  "count too large for it); the records after the damage were not loaded",
			path.c_str());
}

void GameWindow::loadPersistentStatsXML(str path)
{
	forRoot(path, "Statistics file", saveDocumentLimit, [this, &path](OvGUI::XmlElement& root) {
		readChild(root, "persistentstats", [this](OvGUI::XmlElement& e) {
			if (persistentStats)
				persistentStats->readXML(e);
		});
		readChild(root, "experience",
			[&path](OvGUI::XmlElement& e) { ExperienceSystem::instance()->readXML(e, path); });
		readChild(root, "bubblemanager", [this](OvGUI::XmlElement& e) {
			if (bubbleManager)
				bubbleManager->readXML(e);
		});
	});
}

void GameWindow::loadPersistentStatsBinary(str path)
{
	if (!missionManager)
		return;
	OvGUI::BinaryFile file;
	if (!file.openReadFile(path, OvGUI::BinaryFile::kMaxFileSize, "Statistics file"))
		return;
	int version = file.readInt();
	double time = file.readDouble();
	if (file.isDamaged() || !std::isfinite(time)) {
		WriteDbgError("GameWindow: the statistics file %s is damaged (no whole game time); it "
					  "was not loaded",
			path.c_str());
		return;
	}
	gameTime = time;
	missionManager->readPersistentBinary(file, version);
	if (file.isDamaged())
		WriteDbgError("GameWindow: the statistics file %s is damaged (it ends early or holds a "
					  "count too large for it); the mission statistics were not loaded",
			path.c_str());
}

// ---- script functions ----

int GameWindow::luaSaveProgress(lua_State* L)
{
	str name = LuaBind::GetString(L, 1);
	// A zero byte would cut the name short into another one.
	size_t length = name.length();
	if (lua_type(L, 1) == LUA_TSTRING)
		lua_tolstring(L, 1, &length);
	// The name becomes part of two file names.
	if (length != name.length() || !OvGUI::ConsolePrompt::isValidSaveName(name)) {
		WriteDbgWarning("GameWindow: save refused the save name \"%s\"",
			name.substr(0, kLoggedNameLength).c_str());
		return 0;
	}
	saveProgress(name + "pr");
	savePersistentStats(name + "pe");
	return 0;
}

int GameWindow::luaSaveIfNotInDangerOrDead(lua_State*)
{
	saveIfNotInDangerOrDead();
	return 0;
}

void GameWindow::saveIfNotInDangerOrDead()
{
	if (!initialized)
		return;
	SessionProfiles* profiles = SessionProfiles::get();
	if (!profiles || !profiles->hasActiveProfile() || !getPlayerCharacter())
		return;
	str profile = profiles->getActiveProfile();
	if (!playerInDanger && !playerIsDead())
		saveProgress(profiles->getProgressFilename(profile));
	savePersistentStats(profiles->getPersistentStatsFilename(profile));
}
