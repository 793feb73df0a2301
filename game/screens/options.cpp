/*
 * Keeps the single options object, made on first use, and lists the preference files that carry
 * this installation's prefix. The list is a snapshot: resetIterateInstallFiles scans and rewinds,
 * then hasMoreInstallFiles and nextInstallFile walk through it.
 */
#include "game/screens/options.h"

#include "toolkit/pathnames.h"
#include "toolkit/stringtable.h"
#include "toolkit/utils.h"

#include <lua.hpp>

#include <algorithm>

std::unique_ptr<Options> Options::sInstance;

Options* Options::instance()
{
	// The constructor is private, so std::make_unique could not call it. Pointers handed out
	// earlier dangle after deleteInstance.
	if (!sInstance)
		sInstance.reset(new Options());
	return sInstance.get();
}

void Options::deleteInstance()
{
	sInstance.reset();
}

namespace {

// Must equal installPrefixLength, the number of characters compared with the whole hash.
constexpr int kInstallHashDigits = 5;

} // namespace

Options::Options() : installPrefix(OvGUI::stringHashDigits("orvanegamesinstall", kInstallHashDigits))
{
}

void Options::scanForInstallFiles()
{
	installFiles.clear();
	OvGUI::Pathnames* paths = OvGUI::Pathnames::instance();
	std::vector<str> names;
	paths->getAllFilesInFolder(paths->getPreferences(), names);
	for (str const& name : names) {
		// A shorter name is compared at its own length: 3 characters cannot equal a 5-digit
		// prefix.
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
	// The index is -1 until the first reset, so a scan alone offers no files.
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
