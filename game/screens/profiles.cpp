#include "game/screens/profiles.h"

#include <algorithm>

#include "game/screens/options.h"
#include "toolkit/binaryfile.h"
#include "toolkit/pathnames.h"
#include "toolkit/utils.h"
#include "toolkit/xmldocument.h"
#include "toolkit/xmlelement.h"

namespace {

constexpr int kNameHashDigits = 7;
char const* const kDefaultProfile = "Player 1";
// The endings of a profile's four files, in the order an import copies them.
char const* const kFileEndings[4] = {"pe.bin", "pe.xml", "pr.bin", "pr.xml"};

str preferences()
{
	return OvGUI::Pathnames::instance()->getPreferences();
}

// A file-name prefix from the completion file names files in the preferences folder only.
bool safePrefix(str const& prefix)
{
	if (prefix.length() == 0 || prefix.length() > 64)
		return false;
	for (char const* c = prefix.c_str(); *c; ++c) {
		bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
		          *c == '_' || *c == '-';
		if (!ok)
			return false;
	}
	return true;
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
		sInstance.reset(new Profiles());
		sInstance->readXML();
		sInstance->importCompletedPart1();
		if (!sInstance->hasActiveProfile())
			sInstance->forceActiveProfile();
	}
	return sInstance.get();
}

void Profiles::deleteInstance()
{
	sInstance.reset();
}

Profiles::Profiles() : completedPathname(preferences() + str("completed.xml")) {}

Profiles::~Profiles() = default;

str Profiles::hashProfileName(str name)
{
	return OvGUI::stringHashDigits(name, kNameHashDigits);
}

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
	if (profiles.empty())
		return;
	activeProfile = profileExists(kDefaultProfile) ? str(kDefaultProfile) : profiles.front();
}

void Profiles::readXML()
{
	activeProfile = str();
	profiles.clear();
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
		child.queryStringAttribute("name", name);
		profiles.push_back(name);
	}
	str active;
	root.queryStringAttribute("active", active);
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
		auto& used = record->buildsUsed;
		if (std::find(used.begin(), used.end(), prefix) != used.end())
			continue;
		if (profileExists(record->name) || int(profiles.size()) > kMaxProfiles - 1)
			continue;
		str target = getFilenamePrefix(record->name);
		// A record this installation made names its own files: nothing to copy.
		if (target != record->filename && safePrefix(record->filename)) {
			for (char const* ending : kFileEndings)
				OvGUI::BinaryFile::copyFile(preferences() + record->filename + str(ending),
					preferences() + target + str(ending));
		}
		addProfile(record->name);
		used.push_back(prefix);
	}
	writeCompletedPart1();
	clearCompletedPart1();
}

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
	OvGUI::XmlDocument doc(false);
	doc.setRoot(root);
	doc.saveFile(completedPathname);
}

void Profiles::clearCompletedPart1()
{
	completedPart1.clear();
}
