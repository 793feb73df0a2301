#include "game/levels/options.h"

#include "base/debug.h"
#include "files/file.h"
#include "toolkit/files/pathnames.h"
#include "toolkit/files/stringtable.h"
#include "toolkit/files/utils.h"
#include "toolkit/files/xmldocument.h"
#include "toolkit/files/xmlelement.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

std::unique_ptr<Options> Options::sInstance;

Options* Options::instance()
{
	if (!sInstance)
		sInstance.reset(new Options());
	return sInstance.get();
}

void Options::deleteInstance()
{
	sInstance.reset();
}

namespace {

str preferences()
{
	return OvGUI::Pathnames::instance()->getPreferences();
}

// The bytes "install.txt" may hold that are kept; more are not read.
constexpr int kInstallTxtLimit = 4999;
// The options file is a few hundred bytes; a larger one than this is no options file, and is
// neither read nor written.
constexpr uint32_t kMaxOptionsBytes = 1u << 20;

} // namespace

Options::Options()
{
	installPrefix = OvGUI::stringHashDigits("orvanegamesinstall", installHashDigits);
	readXML();
	checkForInstallTxt();
}

bool Options::isValidInstallPrefix(str const& text)
{
	uint32_t const n = text.length();
	if (n < 1 || n > 5)
		return false;
	for (char const* c = text.c_str(); *c; ++c) {
		bool ok = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
			*c == '_' || *c == '-';
		if (!ok)
			return false;
	}
	return true;
}

double Options::keptVolume(char const* setter, double wanted, double current)
{
	// "options.xml" would hold "nan" or a number outside 0 to 1 as written, and its reader
	// would call the game's own file damaged at the next start.
	if (std::isnan(wanted)) {
		if (!volumeNotANumberTold) {
			volumeNotANumberTold = true;
			WriteDbgWarning("Options: %s refused: the volume is no number; it stays %.14g (told "
				"once)", setter, current);
		}
		return current;
	}
	double const held = std::clamp(wanted, 0.0, 1.0);
	if (held != wanted && !volumeOutOfRangeTold) {
		volumeOutOfRangeTold = true;
		WriteDbgWarning("Options: %s: the volume %.14g is outside 0 to 1; %.14g used (told once)",
			setter, wanted, held);
	}
	return held;
}

bool Options::readXML()
{
	OvGUI::XmlDocument doc(preferences() + filename, encryptFile, nullptr, kMaxOptionsBytes);
	if (!doc.isLoadOkay())
		return false;
	OvGUI::XmlElement root = doc.getRoot();
	if (!root.isValid())
		return true;
	root.queryStringAttribute("lih", savedInstallPrefix);
	root.resetIterateChildren();
	OvGUI::XmlElement display = root.iterateChildren("display");
	// The stored size, depth and sensitivity steer nothing (the screen is 800 x 600 and its
	// colour depth the display's, whatever they say): kept and written back as they stand.
	if (display.isValid()) {
		display.queryIntAttribute("width", width);
		display.queryIntAttribute("height", height);
		display.queryIntAttribute("depth", depth);
		display.queryBoolAttribute("windowed", windowed);
	}
	root.resetIterateChildren();
	OvGUI::XmlElement control = root.iterateChildren("control");
	if (control.isValid()) {
		control.queryDoubleAttribute("sensitivity", sensitivity);
		control.queryBoolAttribute("joystickon", joystickOn);
	}
	root.resetIterateChildren();
	OvGUI::XmlElement sound = root.iterateChildren("sound");
	// The volumes set what is heard: one outside 0 to 1 is held to that range, told in the
	// file's one line, and written back as used.
	if (sound.isValid()) {
		sound.queryDoubleAttribute("musicvolume", musicVolume, 0.0, 1.0);
		sound.queryDoubleAttribute("effectvolume", soundEffectVolume, 0.0, 1.0);
	}
	root.resetIterateChildren();
	OvGUI::XmlElement footprint = root.iterateChildren("footprint");
	if (footprint.isValid())
		footprint.queryBoolAttribute("on", footprintGuideVisible);
	return true;
}

void Options::writeXML()
{
	OvGUI::XmlElement root("options");
	root.setAttribute("lih", installPrefix);
	OvGUI::XmlElement display("display");
	display.setAttribute("width", width);
	display.setAttribute("height", height);
	display.setAttribute("depth", depth);
	display.setBoolAttribute("windowed", windowed);
	root.insertEndChild(display);
	OvGUI::XmlElement control("control");
	control.setDoubleAttribute("sensitivity", sensitivity);
	control.setBoolAttribute("joystickon", joystickOn);
	root.insertEndChild(control);
	OvGUI::XmlElement sound("sound");
	sound.setDoubleAttribute("musicvolume", musicVolume);
	sound.setDoubleAttribute("effectvolume", soundEffectVolume);
	root.insertEndChild(sound);
	OvGUI::XmlElement footprint("footprint");
	footprint.setBoolAttribute("on", footprintGuideVisible);
	root.insertEndChild(footprint);
	OvGUI::XmlDocument doc(encryptFile);
	doc.setRoot(root);
	doc.saveFile(preferences() + filename, kMaxOptionsBytes);
}

void Options::checkForInstallTxt()
{
	str const path = preferences() + str("install.txt");
	TFile file;
	if (!file.Open(path, kFileReadBinary))
		return;
	std::string kept;
	unsigned char byte = 0;
	while (int(kept.size()) < kInstallTxtLimit && file.Read(&byte, 1) == 1) {
		if (byte > 127)
			continue;
		kept.push_back(char(byte));
	}
	file.Close();
	str const text(kept.c_str()); // up to the first zero byte
	str candidate;
	if (text.length() == 0)
		candidate = savedInstallPrefix;
	else if (int(text.length()) == installHashDigits)
		candidate = text;
	else
		return;
	// The prefix starts every preference file name of this installation: only plain name
	// characters, never a folder or an empty start.
	if (isValidInstallPrefix(candidate))
		installPrefix = candidate;
}

void Options::scanForInstallFiles()
{
	installFiles.clear();
	std::vector<str> names;
	OvGUI::Pathnames::instance()->getAllFilesInFolder(preferences(), names);
	for (str const& name : names) {
		uint32_t n = std::min<uint32_t>(uint32_t(installPrefixLength), name.length());
		if (name.substr(0, n) == installPrefix)
			installFiles.push_back(name);
	}
}

void Options::resetIterateInstallFiles()
{
	scanForInstallFiles();
	installFileIndex = 0;
}

bool Options::hasMoreInstallFiles() const
{
	return installFileIndex >= 0 && size_t(installFileIndex) < installFiles.size();
}

str Options::nextInstallFile()
{
	if (!hasMoreInstallFiles())
		return str();
	return installFiles[size_t(installFileIndex++)];
}

str Options::getWindowTitle() const
{
	return OvGUI::StringTable::instance()->getString("windowtitle");
}

int Options::luaGetWidth(lua_State* L)
{
	lua_pushinteger(L, getWidth());
	return 1;
}

int Options::luaGetHeight(lua_State* L)
{
	lua_pushinteger(L, getHeight());
	return 1;
}

int Options::luaGetMusicVolume(lua_State* L)
{
	lua_pushnumber(L, musicVolume);
	return 1;
}

int Options::luaSetMusicVolume(lua_State* L)
{
	setMusicVolume(lua_isnumber(L, 1) ? double(lua_tonumber(L, 1)) : 0.0);
	return 0;
}

int Options::luaGetExploreTutOn(lua_State* L)
{
	lua_pushboolean(L, 1);
	return 1;
}
