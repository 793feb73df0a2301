#pragma once

#include "base/str.h"

// The player profiles as the session asks after them: the active profile and the names of its
// progress and statistics files, and the edition's part-one list. The profiles belong to the
// screens that manage them (above the session); they register where they are found at start-up
// (made on first use). Without them there is no active profile.
class SessionProfiles {
public:
	virtual bool hasActiveProfile() const = 0;
	virtual str getActiveProfile() const = 0;
	virtual str getFilenamePrefix(str name) const = 0;
	virtual str getProgressFilename(str name) const = 0;
	virtual str getPersistentStatsFilename(str name) const = 0;
	// Whether both of the profile's files exist.
	virtual bool profileNameFilesExist(str name) = 0;
	virtual bool addCompletedPart1Profile(str name, str filenamePrefix) = 0;

	// The registered profiles; null when none are registered.
	static SessionProfiles* get();
	using Source = SessionProfiles* (*)();
	static void setSource(Source source);

protected:
	SessionProfiles() = default;
	~SessionProfiles() = default;
};
