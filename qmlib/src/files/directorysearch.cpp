/*
 * Walks one folder with readdir, one returned entry per call; a null mDir means finished or never
 * opened.
 */
#include "files/directorysearch.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

TDirectorySearch::TDirectorySearch(char const* folder)
	: mFolder(folder)
{
	if (folder && *folder)
		mDir = opendir(folder);
}

TDirectorySearch::~TDirectorySearch()
{
	if (mDir)
		closedir(static_cast<DIR*>(mDir));
}

bool TDirectorySearch::GetNextFile(str* name, bool* isFolder)
{
	while (mDir) {
		dirent* entry = readdir(static_cast<DIR*>(mDir));
		if (!entry) {
			closedir(static_cast<DIR*>(mDir));
			// Keeps later calls and the destructor off the closed handle.
			mDir = nullptr;
			return false;
		}
		if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
			continue;
		bool folder;
		if (entry->d_type == DT_DIR) {
			folder = true;
		} else if (entry->d_type == DT_REG) {
			folder = false;
		} else {
			// Links and entries of unreported type land here; stat follows links, and when it
			// fails, as for a dangling link, the entry counts as a file.
			struct stat info;
			str path = mFolder + "/" + str(entry->d_name);
			folder = stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
		}
		if (folder && !isFolder)
			continue;
		if (isFolder)
			*isFolder = folder;
		if (name)
			*name = entry->d_name;
		return true;
	}
	return false;
}
