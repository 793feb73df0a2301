#pragma once

#include "base/str.h"

// Lists the entries of one folder (not its subfolders), in the order the file system gives
// them. "." and ".." are never returned.
class TDirectorySearch {
public:
	explicit TDirectorySearch(char const* folder);
	TDirectorySearch(TDirectorySearch const&) = delete;
	TDirectorySearch& operator=(TDirectorySearch const&) = delete;
	~TDirectorySearch();

	// The next entry's name as stored on disk. With a null isFolder only files are
	// returned; otherwise *isFolder tells whether the entry is a folder (a link counts as
	// what it points to). False, and the listing closed, at the end or when the folder
	// could not be opened.
	bool GetNextFile(str* name, bool* isFolder);

private:
	void* mDir = nullptr; // DIR*, null once the listing is finished
	str mFolder;
};
