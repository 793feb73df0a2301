#pragma once

#include "game/session/sessionprofiles.h"
#include <list>
#include <memory>
#include <vector>

#include "base/str.h"

// The named player profiles: at most seven names in the order they were added, one of them
// active. Each profile's files lie in the preferences folder, named from the install prefix
// and a seven-digit hash of its name:
//   file-name prefix    install prefix + hash        (getFilenamePrefix)
//   progress            prefix + "pr" (+ ".xml", ".bin")
//   statistics          prefix + "pe" (+ ".xml", ".bin")
//   profiles file       install prefix + "p123.xml": root "profiles" with "active", one
//                       child "profile" with "name" per profile
//   completion records  "completed.xml" (no prefix, shared by every installation): root
//                       "completedgame", children "profile" (name, filename) with
//                       grandchildren "buildused" (name, an install prefix that imported it)
// Names with the same hash share their files. A file-name prefix read from the completion
// file is used only when it is an install prefix followed by seven digits.
class Profiles final : public SessionProfiles {
public:
	static constexpr int kMaxProfiles = 7;

	// Created on first use: reads the profiles file, imports the completion records that
	// this installation has not imported yet and makes a profile active when none is.
	static Profiles* instance();
	static void deleteInstance();
	// Registers where the session finds the profiles (SessionProfiles); the start-up calls it.
	static void registerWithSession();

	~Profiles();
	Profiles(Profiles const&) = delete;
	Profiles& operator=(Profiles const&) = delete;

	int getMaxProfiles() const { return kMaxProfiles; }
	bool hasActiveProfile() const override { return activeProfile.length() > 0; }
	str getActiveProfile() const override { return activeProfile; }
	std::list<str> const& getProfiles() const { return profiles; }
	bool getFirstTimePlayingGame() const { return firstTimePlayingGame; }
	void setFirstTimePlayingGame(bool f) { firstTimePlayingGame = f; }

	// djb2 over the name's signed bytes, |h| mod 10^7, zero-padded to seven digits.
	static str hashProfileName(str name);
	str getFilenamePrefix(str name) const override;
	str getProgressFilename(str name) const override;
	str getPersistentStatsFilename(str name) const override;
	// Full path of the profiles file.
	str getPathname() const;
	str getCompletedPathname() const { return completedPathname; }

	bool profileExists(str name) const;
	// Both the progress and the statistics XML file of the name are among this
	// installation's files in the preferences folder.
	bool profileNameFilesExist(str name) override;
	// False, nothing changed, with seven names listed or the name listed already.
	bool addProfile(str name);
	void createDefaultProfile();
	// "Player 1" when listed, else the first name; nothing with no names.
	void forceActiveProfile();
	// Switches the game session to the name: the running session is finished (and saved),
	// then started again from the name's files. Nothing when the name is active already.
	void setActiveProfile(str name);
	// Renames a profile and moves its files to the new name; the renamed profile is the
	// active one afterwards. The old files go only once the new ones exist; a file the
	// session did not write again is moved to its new name instead.
	void changeProfileName(str oldName, str newName);
	// Removes every listed occurrence of the name and deletes its four files; when it was
	// active the session is finished first and no profile is active afterwards.
	void removeProfile(str name);

	void readXML();
	void writeXML();

	// Adds a completion record unless one of that name and prefix exists (then false).
	bool addCompletedPart1Profile(str name, str filenamePrefix) override;
	void readCompletedPart1();
	void writeCompletedPart1();
	void clearCompletedPart1();

private:
	struct CompletedPart1 {
		str name;
		str filename;
		std::vector<str> buildsUsed;
	};

	Profiles();
	void importCompletedPart1();
	// The profile's four files, stems of the preferences folder (progress and statistics,
	// each ".xml" and ".bin").
	std::vector<str> profileFiles(str name) const;

	static std::unique_ptr<Profiles> sInstance;

	bool encryptFile = false;
	bool firstTimePlayingGame = false;
	std::vector<std::unique_ptr<CompletedPart1>> completedPart1;
	str completedPathname;
	str activeProfile;
	std::list<str> profiles;
};
