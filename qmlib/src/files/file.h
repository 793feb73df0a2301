#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

#include "files/filedata.h"
#include "files/resourceentry.h"
#include "base/str.h"

// Every file of the program is opened by a logical name, never by a real path.
//
// Name forms, tried on the lower-cased name in this order:
//   a key of the resource map   whatever the map holds for it
//   "::" + path                 the path below the resources folder, bypassing the map
//   "user:" + rest              the user folder + "/" + rest
//   "common:" + rest            the common folder + "/" + rest
//   "desktop:" + rest           the desktop folder + "/" + rest
//   "assets" + "/" or "\" + rest   the same as rest
// Keys of files in the assets folder are their paths below it ("strings.xml",
// "fonts/default.mvec"); keys of the user and common folders carry their prefix
// ("user:options.xml"). Keys are lower case; the stored paths keep the case found on disk,
// and rests of the "::", "user:", "common:" and "desktop:" forms are matched against the
// disk without regard to case, so names are case-insensitive as the data expects.
//
// A name never leads outside its folder: a name with control bytes, and a rest that is
// empty, absolute or has a ".." segment, translate to nothing; so does a "::", "user:",
// "common:" or "desktop:" name that a symbolic link on its way leads out of its folder
// (links that stay inside keep working). The scans do not follow links out of the tree
// they scan. Only names below the user,
// common and desktop folders can be opened for writing. While the user folder is held open
// (HoldUserFolder), the user folder is the folder held, wherever it is now; the paths the
// names give (TResourceEntry::mPath, the log's lines) stay those below mUserDir.
//
// The static part (the resource map, the ignore list and the folders) is used on the main
// thread only. A handle is used by one thread at a time.
class TFile {
public:
	TFile();
	TFile(TFile const&) = delete;
	TFile& operator=(TFile const&) = delete;
	~TFile();

	// Closes any open file, then opens the logical name; true when a file is open.
	// Write modes create the missing folders on the way (below the user, common or desktop
	// folder only). The two whole-file write modes write a temporary file of the handle's
	// own beside the target ("<name>.XXXXXX.tmp") and rename it over the target when the
	// file is closed, so the old file stays whole until the new one is complete, and two
	// handles writing one name each put a whole version in place (the last close wins); the
	// append modes write in place.
	bool Open(str name, eFileMode mode);
	// Opens the name for reading (mode: a read mode) when its file holds at most maxBytes.
	// A larger file is not opened: it is named in one error line, "<what> could not be read:
	// <name>: too large (<size> bytes, more than <maxBytes>)" (once for a file of that size),
	// and RefusedAsTooLarge() is then true, so that the reader goes on as it does for a
	// damaged file of its kind, without a line of its own. Each reader's bound lies far above
	// what the program writes or ships of its kind: a file past it was made by nobody the
	// game knows, and reading it whole would take the memory and the minutes it asks for.
	bool OpenToRead(str name, eFileMode mode, int64_t maxBytes, char const* what);
	// Whether the last OpenToRead refused the file for its size (and said so).
	bool RefusedAsTooLarge() const { return mTooLarge; }
	// That line, for a reader that learns a size from the bytes themselves (a compressed
	// document's stated length).
	static void ReportTooLarge(char const* what, str name, int64_t size, int64_t maxBytes);
	// False when a write to the file could not be completed; true otherwise (also without
	// an open file).
	bool Close();
	// Closes without finishing a write: a whole-file write leaves the old file as it was and
	// its temporary file goes, without a line (for a writer that found it cannot complete).
	void Abandon();
	bool IsValid() const { return mData != nullptr; }

	// 0 without an open file.
	size_t Read(void* buffer, size_t count);
	size_t Write(void const* data, size_t count);
	void Seek(int64_t offset, eFileSeek origin);
	// -1 without an open file.
	int64_t Tell();
	// 0 without an open file.
	int64_t Size();
	// True without an open file.
	bool AtEOF();
	// Steps back over the last byte read.
	void Unget();
	// A file being written becomes readable and writable by its owner only (a whole-file
	// write puts the new file in place with that mode); false without an open disk file.
	bool MakePrivate();

	// --- The resource map ---

	// Builds or adds to the map: the platform's built-in files, the ignore list ("final.txt",
	// or "previsk.txt" with mPrevisk), the assets tree with its archives, then (unless the
	// configuration value "activex" is "1") the user and common folders. Nothing is cleared:
	// a later scan adds to and overwrites what an earlier one registered.
	static void ScanForResources();
	// Registers one folder tree under a key prefix. An empty prefix derives the keys from
	// the folder's path below "assets"; "." stands for an empty key prefix.
	static void ScanFolderForResources(str folder, str prefix);
	// Splits text at blanks and line ends and adds (or removes) each lower-cased word in
	// the ignore set; the word "-*" empties the set. True when the text held "-*".
	static bool InternalAddFileMask(char const* text, bool add);
	// Where a logical name leads; kNone when nowhere. mustExist is true for reading and
	// existence tests and false for writing. User, common and desktop names are added to
	// the map as they are translated.
	static TResourceEntry TranslateResource(str name, bool mustExist);
	static bool Exists(str name);
	// Why a file that a reader needs gave it nothing, in a few words for a log line:
	// "missing", "a folder stands in its place", "empty", "not readable".
	static str WhyUnreadable(str name);
	// The one line for such a file: "<what> could not be read: <name>: <why>" (an error,
	// written once however often the file is asked for).
	static void ReportUnreadable(char const* what, str name);
	// Walks the keys after *cursor (after prefix when the cursor is empty) that begin with
	// prefix, in key order; without recurse, keys with a "/" after the prefix and one more
	// character are skipped. Stores the key in *cursor; false when none is left.
	static bool GetNextFile(str prefix, str* cursor, bool recurse);
	static bool GetNextFile(str prefix, str& cursor, bool recurse)
	{
		return GetNextFile(prefix, &cursor, recurse);
	}
	// Deletes a file of the user or common folder and forgets its name; true on success.
	static bool DeleteFile(str name);
	// Moves a file of the user or common folder to another name below the same folder,
	// replacing a file there in one step (never seen half written), and makes the move
	// durable; the old name is forgotten. False, nothing moved, for any other file or name,
	// and for a target that is a folder or read-only.
	static bool RenameFile(str from, str to);
	// Whether RenameFile(from, to) would be allowed now (it can still fail in the rename).
	static bool CanRenameFile(str from, str to);
	// Why the latest write on this thread that failed did: the system's error number of the
	// whole-file write, the folder made for it or the move (ENOSPC or EDQUOT for a full disk,
	// EACCES, EPERM or EROFS for a folder that cannot be written, EISDIR for a folder in the
	// file's place, ELOOP for links that lead round in a loop), or one of the reasons below;
	// 0 when none failed since ClearLastWriteError. A caller that tells a person what could
	// not be saved clears it first and asks after a failure.
	static int LastWriteError();
	static void ClearLastWriteError();
	// Reasons of the file layer's own, which no system error number says (those are all
	// positive): something that is neither a file nor a folder stands in the file's place (a
	// FIFO, a device, a socket); a link on the name's way leads out of its folder; or to
	// nothing that exists; the user folder held open (HoldUserFolder) was removed.
	static constexpr int kNotARegularFile = -1;
	static constexpr int kLinkLeadsOutside = -2;
	static constexpr int kLinkLeadsNowhere = -3;
	static constexpr int kUserFolderRemoved = -4;
	// A reason in a few words for a log line: the system's text for its error numbers.
	static char const* WriteErrorText(int error);
	// Kept by the file implementations when a write fails.
	static void NoteWriteError(int error);
	// The same for a write at that path (on disk as the names give it, not DiskPath's): a
	// path below a held user folder that has been removed fails for that reason, whatever
	// the system said.
	static void NoteWriteError(int error, str const& path);
	// While one lives on a thread, a failed write there writes no line of its own, nor does a
	// name refused for a link on its way (the reason is still kept for LastWriteError): its
	// caller names what could not be saved, and why, in one line, and says it once for a
	// failure that repeats. Scopes nest.
	class TCallerTellsWriteErrors {
	public:
		TCallerTellsWriteErrors();
		~TCallerTellsWriteErrors();
		TCallerTellsWriteErrors(TCallerTellsWriteErrors const&) = delete;
		TCallerTellsWriteErrors& operator=(TCallerTellsWriteErrors const&) = delete;
	};
	// False inside such a scope: the writers below the caller then keep quiet.
	static bool WriteErrorsLogged();
	// Registers a block of memory (not copied, never owned) under a logical name; a null
	// block removes the name.
	static void AddMemoryFile(str name, void const* data, uint32_t size);
	// Empties the map; the ignore set and the mounted archives stay.
	static void ShutDownFileSystem();
	// Called first by every full scan, so the platform can register its built-in memory
	// files. Null for none.
	static void SetRegisterFilesHook(void (*hook)());

	// Holds the user folder open: while the descriptor (of the folder at the path, which the
	// names below mUserDir are formed with) is held, every file below that path is reached
	// through the folder the descriptor holds, wherever that folder has been moved since:
	// reads, writes, the folders made for them, moves, deletions and scans alike. Another
	// folder put at the path is never touched; once the held folder is removed nothing more
	// is read or written below the path, and a write fails with kUserFolderRemoved. The
	// platform holds the player folder it locked, so that a game writes only into the folder
	// it keeps to itself. The descriptor stays the caller's: it lets go (-1) before closing
	// it. False, and nothing held, when no path can reach the folder through its descriptor
	// (no /proc).
	static bool HoldUserFolder(str folder, int descriptor);
	// The path the disk is reached by for a path the names give: below a held user folder, a
	// path through the folder held; any other path as it is. Whoever reaches the disk below
	// the user folder by a path of its own goes through this.
	static str DiskPath(str const& path);

	static inline TResourceMap mResourceMap;
	static inline std::set<str> mIgnoredFiles;
	// Absolute folder paths without a trailing slash; empty until the platform sets them.
	static inline str mUserDir;
	static inline str mCommonDir;
	static inline str mDesktopDir;
	// Selects "previsk.txt" in place of "final.txt" as the ignore list.
	static inline bool mPrevisk = false;

private:
	// realRoot: the scanned tree's top folder with its links resolved; links below it are
	// followed only while they stay inside it.
	static void ScanFolder(str folder, str prefix, str const& realRoot, int32_t depth);
	static bool MakeFoldersFor(TResourceEntry const& where);

	std::unique_ptr<TFileData> mData;
	bool mTooLarge = false;
};

// Stream-style wrappers over TFile for decoders and loaders. Every function accepts a null
// file or a file without an open implementation.

// An open file that closes itself when the handle goes (TFile's destructor closes it).
using TFileHandle = std::unique_ptr<TFile>;

// A new handle opened on the name; null (nothing allocated) on failure.
TFileHandle qm_open(char const* name, eFileMode mode);
size_t qm_read(TFile* file, void* buffer, size_t count);
size_t qm_write(TFile* file, void const* data, size_t count);
void qm_seek(TFile* file, int64_t offset, eFileSeek origin);
// -1 without an open file.
int64_t qm_tell(TFile* file);
// True at the end or without an open file.
bool qm_eof(TFile* file);
// The next byte as 0-255; -1 at the end or without an open file.
int qm_getc(TFile* file);
// Steps back over the last byte read.
void qm_ungetc(TFile* file);
// True when no file is open.
bool qm_error(TFile* file);
