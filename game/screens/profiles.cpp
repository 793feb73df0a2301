/*
 * Keeps the list of player profiles and the active one, and derives the names of each profile's
 * saved files from the install prefix and a hash of the name. The list is loaded on the first call
 * of instance() and stored by writeXML, which the caller must reach after addProfile or
 * setActiveProfile, as these change memory only. Switching, renaming and removing also steer the
 * game window's session, so that it ends or saves under the right name. A second file,
 * "completed.xml", offers finished games for import.
 */
#include "game/screens/profiles.h"

#include <algorithm>

#include "base/dbgfilereport.h"
#include "game/levels/options.h"
#include "game/screens/screenconventions.h"
#include "game/session/gamewindow.h"
#include "toolkit/core/manager.h"
#include "toolkit/files/binaryfile.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

namespace {

constexpr int kNameHashDigits = 7;
char const* const kDefaultProfile = "Player 1";
// The endings of a profile's four files, in the order an import copies them.
char const* const kFileEndings[4] = {"pe.bin", "pe.xml", "pr.bin", "pr.xml"};

str preferences()
{
	return OvGUI::Pathnames::instance()->getPreferences();
}

// A file-name prefix from the completion file names files of the preferences folder only:
// an install prefix followed by the seven digits of a name hash.
bool safeRecordPrefix(str const& prefix)
{
	// The last seven characters are the hash, so 8 to 12 characters leave 1 to 5 for the install
	// prefix: of 10, the first 3 are checked as prefix and the other 7 as digits. The length test
	// comes first because n is unsigned and n - 7 would wrap round for a shorter string.
	uint32_t const n = prefix.length();
	if (n < 8 || n > 12)
		return false;
	if (!Options::isValidInstallPrefix(prefix.substr(0, n - 7)))
		return false;
	for (char const* c = prefix.c_str() + (n - 7); *c; ++c)
		if (*c < '0' || *c > '9')
			return false;
	return true;
}

// Null when no game window exists; the callers then change the profiles without touching a
// session.
GameWindow* findGameWindow()
{
	return screens::findScreen<GameWindow>("gamewindow");
}

str installPrefix()
{
	return Options::instance()->getInstallHash();
}

} // namespace

std::unique_ptr<Profiles> Profiles::sInstance;

Profiles* Profiles::instance()
{
	if (!sInstance) {
		// The pointer is set before loading, so a call of instance() during the load gets this
		// object. The import needs the list already read to spot names that exist, and the active
		// profile is forced last so that an imported one can be chosen.
		sInstance.reset(new Profiles());
		sInstance->readXML();
		sInstance->importCompletedPart1();
		if (!sInstance->hasActiveProfile())
			sInstance->forceActiveProfile();
	}
	return sInstance.get();
}

void Profiles::registerWithSession()
{
	// Hands over a function instead of the object, so the profiles are created when the source is
	// called.
	SessionProfiles::setSource([]() -> SessionProfiles* { return instance(); });
}

// Writes nothing: call writeXML first to keep changes. A later instance() loads from the files
// again.
void Profiles::deleteInstance()
{
	sInstance.reset();
}

// This name carries no install prefix, unlike getPathname(), so installations using the same
// preferences folder share the file.
Profiles::Profiles() : completedPathname(preferences() + str("completed.xml")) {}

Profiles::~Profiles() = default;

str Profiles::hashProfileName(str name)
{
	return OvGUI::stringHashDigits(name, kNameHashDigits);
}

// With install prefix "ab" and hash 0012345 this gives "ab0012345"; the progress file then starts
// with "ab0012345pr" and the stats file with "ab0012345pe".
str Profiles::getFilenamePrefix(str name) const
{
	return installPrefix() + hashProfileName(name);
}

str Profiles::getProgressFilename(str name) const
{
	return getFilenamePrefix(name) + str("pr");
}

str Profiles::getPersistentStatsFilename(str name) const
{
	return getFilenamePrefix(name) + str("pe");
}

str Profiles::getPathname() const
{
	return preferences() + installPrefix() + str("p123.xml");
}

bool Profiles::profileExists(str name) const
{
	return std::find(profiles.begin(), profiles.end(), name) != profiles.end();
}

// Both ".xml" files must be among the install files; the ".bin" ones are not looked at. The
// iteration lives in Options, hence the reset before the loop.
bool Profiles::profileNameFilesExist(str name)
{
	str progress = getProgressFilename(name) + str(".xml");
	str stats = getPersistentStatsFilename(name) + str(".xml");
	bool progressFound = false;
	bool statsFound = false;
	Options* options = Options::instance();
	options->resetIterateInstallFiles();
	while (options->hasMoreInstallFiles()) {
		str file = options->nextInstallFile();
		if (file == progress)
			progressFound = true;
		if (file == stats)
			statsFound = true;
	}
	return progressFound && statsFound;
}

bool Profiles::addProfile(str name)
{
	if (int(profiles.size()) >= kMaxProfiles || profileExists(name))
		return false;
	profiles.push_back(name);
	return true;
}

void Profiles::createDefaultProfile()
{
	addProfile(kDefaultProfile);
}

void Profiles::forceActiveProfile()
{
	// With no profiles the active name stays as it was.
	if (profiles.empty())
		return;
	activeProfile = profileExists(kDefaultProfile) ? str(kDefaultProfile) : profiles.front();
}

// The order is the same for every name: changeProfileName pairs old and new files by index.
std::vector<str> Profiles::profileFiles(str name) const
{
	str const progress = getProgressFilename(name);
	str const stats = getPersistentStatsFilename(name);
	return {progress + str(".xml"), progress + str(".bin"), stats + str(".xml"), stats + str(".bin")};
}

void Profiles::setActiveProfile(str name)
{
	if (name == activeProfile)
		return;
	GameWindow* game = findGameWindow();
	// The old session ends while activeProfile still names its own profile; only then does the
	// name change and the new session start.
	if (game && game->isInitialized())
		game->finish();
	activeProfile = name;
	if (game)
		game->init(name, str());
}

// Renames through the session: the old profile is loaded if it is not the active one, then saved
// under the new name, and it ends up active. The caller must make sure that newName is not in the
// list yet, as this is not checked here.
void Profiles::changeProfileName(str oldName, str newName)
{
	if (oldName == newName)
		return;
	GameWindow* game = findGameWindow();
	if (oldName != activeProfile && game) {
		if (game->isInitialized())
			game->finish();
		game->init(oldName, str());
	}
	activeProfile = newName;
	if (game && game->isInitialized()) {
		game->saveProgress(getProgressFilename(newName));
		game->savePersistentStats(getPersistentStatsFilename(newName));
	}
	std::replace(profiles.begin(), profiles.end(), oldName, newName);
	writeXML();

	// The old files go only once their successors exist: a file the session did not write
	// under the new name is moved there, so no saved game is lost on the way. Names of the
	// same hash share their files, which then stay as they are.
	std::vector<str> const oldFiles = profileFiles(oldName);
	std::vector<str> const newFiles = profileFiles(newName);
	for (size_t i = 0; i < oldFiles.size(); ++i) {
		if (oldFiles[i] == newFiles[i])
			continue;
		str const from = preferences() + oldFiles[i];
		str const to = preferences() + newFiles[i];
		if (OvGUI::fileExists(to))
			OvGUI::deleteFile(from);
		else if (OvGUI::fileExists(from))
			OvGUI::renameFile(from, to);
	}
}

void Profiles::removeProfile(str name)
{
	// The session ends before its files are deleted, so it cannot write them afterwards. The
	// active name is then empty until the caller picks another profile.
	if (name == activeProfile) {
		GameWindow* game = findGameWindow();
		if (game && game->isInitialized())
			game->finish();
		activeProfile = str();
	}
	profiles.remove(name);
	writeXML();
	for (str const& file : profileFiles(name))
		OvGUI::deleteFile(preferences() + file);
}

void Profiles::readXML()
{
	activeProfile = str();
	profiles.clear();
	// The encryptFile setting must match the one writeXML uses. A file that does not load leaves
	// the list and the active name empty.
	OvGUI::XmlDocument doc(getPathname(), encryptFile);
	if (!doc.isLoadOkay())
		return;
	OvGUI::XmlElement root = doc.getRoot();
	if (!root.isValid())
		return;
	root.resetIterateChildren();
	for (OvGUI::XmlElement child = root.iterateChildren(); child.isValid();
	     child = root.iterateChildren()) {
		str name;
		// A profile needs a name: its files and the dialogs go by it.
		if (child.queryStringAttribute("name", name)) {
			TDbgFileReport::Note("a %s without a name; skipped", child.getName().c_str());
			continue;
		}
		profiles.push_back(name);
	}
	str active;
	root.queryStringAttribute("active", active);
	// A stored active name counts only if it is listed: with "A" and "B" listed and "C" active,
	// "A" is taken.
	if (profileExists(active))
		activeProfile = active;
	else if (!profiles.empty())
		activeProfile = profiles.front();
}

void Profiles::writeXML()
{
	OvGUI::XmlElement root("profiles");
	root.setAttribute("active", activeProfile);
	for (str const& name : profiles) {
		OvGUI::XmlElement child("profile");
		child.setAttribute("name", name);
		root.insertEndChild(child);
	}
	OvGUI::XmlDocument doc(encryptFile);
	doc.setRoot(root);
	doc.saveFile(getPathname());
}

void Profiles::importCompletedPart1()
{
	clearCompletedPart1();
	readCompletedPart1();
	str prefix = installPrefix();
	for (auto& record : completedPart1) {
		// The prefixes of the installations that have imported this record; each imports it once.
		auto& used = record->buildsUsed;
		if (std::find(used.begin(), used.end(), prefix) != used.end())
			continue;
		// A record passed over here is not marked as used, so the next start tries it again. The
		// size test equals the one in addProfile, which therefore cannot refuse below.
		if (profileExists(record->name) || int(profiles.size()) > kMaxProfiles - 1)
			continue;
		str target = getFilenamePrefix(record->name);
		// A record this installation made names its own files: nothing to copy. A missing
		// source would leave an empty target behind.
		if (target != record->filename && safeRecordPrefix(record->filename)) {
			for (char const* ending : kFileEndings) {
				str const from = preferences() + record->filename + str(ending);
				if (OvGUI::fileExists(from))
					OvGUI::BinaryFile::copyFile(from, preferences() + target + str(ending));
			}
		}
		addProfile(record->name);
		used.push_back(prefix);
	}
	writeCompletedPart1();
	clearCompletedPart1();
}

// The file is read first because writing replaces it whole. Only the same name with the same
// prefix counts as a duplicate; the same name with another prefix gets its own record.
bool Profiles::addCompletedPart1Profile(str name, str filenamePrefix)
{
	clearCompletedPart1();
	readCompletedPart1();
	for (auto const& record : completedPart1) {
		if (record->name == name && record->filename == filenamePrefix) {
			clearCompletedPart1();
			return false;
		}
	}
	auto record = std::make_unique<CompletedPart1>();
	record->name = name;
	record->filename = filenamePrefix;
	completedPart1.push_back(std::move(record));
	writeCompletedPart1();
	clearCompletedPart1();
	return true;
}

// Appends to completedPart1, so callers clear it first or records would double.
void Profiles::readCompletedPart1()
{
	OvGUI::XmlDocument doc(completedPathname, false);
	if (!doc.isLoadOkay())
		return;
	OvGUI::XmlElement root = doc.getRoot();
	if (!root.isValid())
		return;
	root.resetIterateChildren();
	for (OvGUI::XmlElement child = root.iterateChildren(); child.isValid();
	     child = root.iterateChildren()) {
		auto record = std::make_unique<CompletedPart1>();
		child.queryStringAttribute("name", record->name);
		child.queryStringAttribute("filename", record->filename);
		child.resetIterateChildren();
		for (OvGUI::XmlElement build = child.iterateChildren("buildused"); build.isValid();
		     build = child.iterateChildren("buildused")) {
			str prefix;
			build.queryStringAttribute("name", prefix);
			record->buildsUsed.push_back(prefix);
		}
		completedPart1.push_back(std::move(record));
	}
}

void Profiles::writeCompletedPart1()
{
	OvGUI::XmlElement root("completedgame");
	for (auto const& record : completedPart1) {
		OvGUI::XmlElement child("profile");
		child.setAttribute("name", record->name);
		child.setAttribute("filename", record->filename);
		for (str const& prefix : record->buildsUsed) {
			OvGUI::XmlElement build("buildused");
			build.setAttribute("name", prefix);
			child.insertEndChild(build);
		}
		root.insertEndChild(child);
	}
	// Stored unencrypted, as readCompletedPart1 expects.
	OvGUI::XmlDocument doc(false);
	doc.setRoot(root);
	doc.saveFile(completedPathname);
}

void Profiles::clearCompletedPart1()
{
	completedPart1.clear();
}
