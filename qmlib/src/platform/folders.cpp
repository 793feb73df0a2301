/*
 * Works out folder paths from environment variables, the password database and the running
 * program's own location. The data and desktop lookups share one rule, an absolute variable or
 * else a path below the home folder, and the two per-game folders are built and created on top of
 * the data one. The resource lookup stands apart and tries its places in order. An empty string
 * from an inner step is passed up as failure, and nothing is cached, so each call reads the
 * environment again.
 */
#include "platform/folders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "base/debug.h"

namespace {

// stat follows links, so a link to a folder counts as one.
bool IsFolder(str const& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An unset variable and an empty one look the same to the callers.
str Environment(char const* name)
{
	char const* value = getenv(name);
	return value ? str(value) : str();
}

// Drops trailing slashes (but keeps "/").
str Trimmed(str path)
{
	while (path.length() > 1 && path[path.length() - 1] == '/')
		path = path.substr(0, static_cast<int32_t>(path.length() - 1));
	return path;
}

// realpath resolves links and needs the path to exist; a missing one gives the empty string.
str Absolute(str const& path)
{
	char resolved[PATH_MAX];
	if (realpath(path.c_str(), resolved))
		return str(resolved);
	return str();
}

bool IsPlainFolderName(str const& name)
{
	if (name.length() == 0 || name == str(".") || name == str(".."))
		return false;
	for (char const* p = name.c_str(); *p; ++p) {
		unsigned char c = static_cast<unsigned char>(*p);
		if (c == '/' || c < 0x20 || c == 0x7F)
			return false;
	}
	return true;
}

} // namespace

str TFolders::Home()
{
	str home = Environment("HOME");
	if (home.length() > 0 && home[0] == '/')
		return Trimmed(home);
	passwd* entry = getpwuid(getuid());
	if (entry && entry->pw_dir && entry->pw_dir[0] == '/')
		return Trimmed(str(entry->pw_dir));
	return str();
}

str TFolders::DataHome()
{
	return EnvironmentOrHome("XDG_DATA_HOME", "/.local/share");
}

str TFolders::EnvironmentOrHome(char const* variable, char const* belowHome)
{
	// Relative values are invalid and ignored.
	str value = Environment(variable);
	if (value.length() > 0 && value[0] == '/')
		return Trimmed(value);
	str home = Home();
	// Without this check the result would be a folder at the file system's root, such as
	// "/.local/share".
	if (home.length() == 0)
		return str();
	return home + belowHome;
}

bool TFolders::MakeFolders(str path, uint32_t mode)
{
	if (path.length() == 0 || path[0] != '/')
		return false;
	// Starting past the leading slash keeps the root out of the walk: "/a/b" tries "/a", then
	// "/a/b".
	uint32_t start = 1;
	for (;;) {
		uint32_t slash = path.find('/', 0, start);
		str folder = slash == str::kNotFound ? path : path.substr(0, static_cast<int32_t>(slash));
		// EEXIST is let through because another process may have made the folder since the check;
		// if something else has the name, the final IsFolder tells.
		if (folder.length() > 0 && !IsFolder(folder) &&
			mkdir(folder.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
			WriteDbgError("TFolders: could not create %s", folder.c_str());
			return false;
		}
		if (slash == str::kNotFound)
			break;
		start = slash + 1;
	}
	return IsFolder(path);
}

str TFolders::Resources()
{
	str configured = Environment("VELLUMKIT_RESOURCES");
	if (configured.length() > 0) {
		str path = Absolute(configured);
		if (path.length() > 0 && IsFolder(path))
			return path;
		// A bad setting is only reported; the search goes on with the places below.
		WriteDbgError("TFolders: VELLUMKIT_RESOURCES %s is not a folder", configured.c_str());
	}

	std::vector<char> exe(PATH_MAX + 1, 0);
	ssize_t length = readlink("/proc/self/exe", exe.data(), PATH_MAX);
	if (length > 0) {
		// readlink writes no terminator, so the length is passed along.
		str program(exe.data(), static_cast<uint32_t>(length));
		uint32_t slash = program.find('/', str::kReverse);
		if (slash != str::kNotFound) {
			str beside = program.substr(0, static_cast<int32_t>(slash)) + "/data";
			if (IsFolder(beside))
				return Absolute(beside);
		}
	}

#ifdef QM_SOURCE_DATA_DIR
	if (IsFolder(QM_SOURCE_DATA_DIR))
		return Absolute(QM_SOURCE_DATA_DIR);
#endif

	return Absolute(".");
}

str TFolders::User(str publisher, str game)
{
	// Checked before joining, so that neither name can lead out of the data folder.
	if (!IsPlainFolderName(publisher) || !IsPlainFolderName(game)) {
		WriteDbgError("TFolders: unusable publisher or game name %s / %s", publisher.c_str(),
			game.c_str());
		return str();
	}
	str base = DataHome();
	if (base.length() == 0)
		return str();
	str path = base + "/" + publisher + "/" + game;
	return MakeFolders(path, 0700) ? path : str();
}

str TFolders::Common(str publisher, str game)
{
	if (!IsPlainFolderName(publisher) || !IsPlainFolderName(game)) {
		WriteDbgError("TFolders: unusable publisher or game name %s / %s", publisher.c_str(),
			game.c_str());
		return str();
	}
	str base = DataHome();
	if (base.length() == 0)
		return str();
	str parent = base + "/" + publisher + "/common";
	// Made in a separate call because the modes differ; the second call finds these folders
	// present and leaves their mode alone.
	if (!MakeFolders(parent, 0700))
		return str();
	str path = parent + "/" + game;
	return MakeFolders(path, 0755) ? path : str();
}

str TFolders::Desktop()
{
	return EnvironmentOrHome("XDG_DESKTOP_DIR", "/Desktop");
}
