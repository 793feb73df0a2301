#include "files/file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "files/directorysearch.h"
#include "files/diskfiledata.h"
#include "files/flatfile.h"
#include "files/memoryfile.h"
#include "app/platform.h"
#include "base/debug.h"

namespace {

// Ignore lists longer than this are not read.
constexpr int64_t kMaxIgnoreListBytes = 99999;
// Deeper folder trees are not scanned (a link loop would otherwise never end).
constexpr int32_t kMaxScanDepth = 32;

void (*gRegisterFilesHook)() = nullptr;

// The user folder held open (TFile::HoldUserFolder): the path the names give it, its
// descriptor, and the path through the descriptor by which the disk is reached below it.
struct THeldFolder {
	str mFolder;
	int mDescriptor = -1;
	str mThrough;
};
THeldFolder gHeld;

str Lower(str text)
{
	text.downcase();
	return text;
}

// Looks at the prefix's bytes only: a search would go through the whole of a long name.
bool BeginsWith(str const& text, char const* prefix)
{
	return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

bool HasControlBytes(str const& text)
{
	for (char const* p = text.c_str(); *p; ++p) {
		unsigned char c = static_cast<unsigned char>(*p);
		if (c < 0x20 || c == 0x7F)
			return true;
	}
	return false;
}

// A rest that may be appended to a folder: not empty, not absolute, no ".." segment, not a
// folder (a trailing "/").
bool IsContainedRest(str const& rest)
{
	uint32_t length = rest.length();
	if (length == 0 || rest[0] == '/' || rest[length - 1] == '/')
		return false;
	uint32_t start = 0;
	while (start <= length) {
		uint32_t slash = rest.find('/', 0, start);
		uint32_t end = slash == str::kNotFound ? length : slash;
		if (end - start == 2 && rest[start] == '.' && rest[start + 1] == '.')
			return false;
		if (slash == str::kNotFound)
			break;
		start = slash + 1;
	}
	return true;
}

bool IsRegularFile(str const& path)
{
	struct stat info;
	return stat(TFile::DiskPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(str const& path)
{
	struct stat info;
	return stat(TFile::DiskPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether the path on disk allows access's modes (R_OK, W_OK, X_OK).
bool MayUse(str const& path, int modes)
{
	return access(TFile::DiskPath(path).c_str(), modes) == 0;
}

// Whether the path is the held user folder's own or lies below it.
bool IsBelowHeldFolder(str const& path)
{
	if (gHeld.mDescriptor < 0)
		return false;
	uint32_t const length = gHeld.mFolder.length();
	return BeginsWith(path, gHeld.mFolder.c_str()) &&
		(path.length() == length || path[length] == '/');
}

// Whether the held folder has been removed (it has no name left, though the descriptor still
// holds it).
bool HeldFolderRemoved()
{
	struct stat info;
	return gHeld.mDescriptor >= 0 && fstat(gHeld.mDescriptor, &info) == 0 && info.st_nlink == 0;
}

// Joins root and rest ("" is the resources folder, the current folder), taking for each
// segment the name on disk that matches it without regard to case, so that names keep
// working whatever case the data and the disk use. Segments that do not exist yet keep the
// case given.
str ResolveCase(str const& root, str const& rest)
{
	str path = root;
	bool lookUp = true;
	uint32_t length = rest.length();
	uint32_t start = 0;
	while (start < length) {
		uint32_t slash = rest.find('/', 0, start);
		uint32_t end = slash == str::kNotFound ? length : slash;
		str segment = rest.substr(start, static_cast<int32_t>(end - start));
		if (segment.length() > 0) {
			str candidate = path.length() > 0 ? path + "/" + segment : segment;
			struct stat info;
			if (lookUp && lstat(TFile::DiskPath(candidate).c_str(), &info) != 0) {
				str wanted = Lower(segment);
				str best;
				TDirectorySearch search(path.length() > 0 ? TFile::DiskPath(path).c_str() : ".");
				str name;
				bool folder;
				while (search.GetNextFile(&name, &folder)) {
					if (Lower(name) == wanted && (best.length() == 0 || name < best))
						best = name;
				}
				if (best.length() > 0)
					candidate = path.length() > 0 ? path + "/" + best : best;
				else
					lookUp = false;
			}
			path = candidate;
		}
		if (slash == str::kNotFound)
			break;
		start = slash + 1;
	}
	return path;
}

// The path with every link resolved; empty when something on it does not exist, with the
// system's error number in *error when one is given.
str RealPath(str const& path, int* error = nullptr)
{
	char* real = realpath(path.length() > 0 ? TFile::DiskPath(path).c_str() : ".", nullptr);
	if (!real) {
		if (error)
			*error = errno;
		return str();
	}
	str out(real);
	std::free(real);
	return out;
}

// True when the real path is the real root or lies below it, compared by whole components
// ("/data/user2" is not below "/data/user").
bool IsBelowRoot(str const& real, str const& root)
{
	if (root == str("/"))
		return real.length() > 0 && real[0] == '/';
	uint32_t length = root.length();
	return real.find(root) == 0 && (real.length() == length || real[length] == '/');
}

// Why a link makes a path unusable, from what resolving it gave: the real path (empty when
// it could not be resolved, with the system's error number) and the real root it must stay
// below; 0 when it stays below.
int LinkRefusal(str const& real, int error, str const& realRoot)
{
	if (real.length() == 0)
		return error == ELOOP ? ELOOP : TFile::kLinkLeadsNowhere;
	return IsBelowRoot(real, realRoot) ? 0 : TFile::kLinkLeadsOutside;
}

// 0 when the path (the root followed by a contained rest, or a relative rest when the root is
// empty: the resources folder) still leads below the root once every link on it is followed;
// otherwise why not (TFile::LastWriteError's reasons). A path that does not exist yet is
// judged by the deepest part of it that does; something that exists but cannot be resolved
// (a link to nowhere, or round in a loop) is refused, since a write or an append through it
// would make a file wherever it points.
int WhyNotBelow(str const& root, str const& path)
{
	if (IsBelowHeldFolder(root) && HeldFolderRemoved())
		return TFile::kUserFolderRemoved;
	str probe = path;
	for (;;) {
		if (probe == root)
			return 0; // nothing below the root exists yet: no link to follow
		struct stat info;
		if (lstat(TFile::DiskPath(probe).c_str(), &info) == 0)
			break;
		if (errno != ENOENT && errno != ENOTDIR)
			return errno;
		uint32_t slash = probe.find('/', str::kReverse);
		probe = slash == str::kNotFound ? root : probe.substr(0, static_cast<int32_t>(slash));
	}
	int rootError = 0;
	str realRoot = RealPath(root, &rootError);
	if (realRoot.length() == 0)
		return rootError != 0 ? rootError : ENOENT;
	int error = 0;
	str real = RealPath(probe, &error);
	return LinkRefusal(real, error, realRoot);
}

// Whether the path stays below the root (WhyNotBelow); a name refused for it is told in a
// warning line, unless a caller on this thread tells what it could not save (a story that
// saves every frame would name it every frame): the reason is then kept for that caller, as
// it is for a write.
bool CheckStaysBelow(str const& root, str const& path, str const& name, bool writing)
{
	int const why = WhyNotBelow(root, path);
	if (why == 0)
		return true;
	bool const told = TFile::WriteErrorsLogged();
	if (writing || !told)
		TFile::NoteWriteError(why);
	if (told)
		WriteDbgWarning("TFile: %s: %s; refused", name.c_str(), TFile::WriteErrorText(why));
	return false;
}

str const& RootFolder(TResourceEntry::eRoot root)
{
	static str const none;
	switch (root) {
	case TResourceEntry::kUser: return TFile::mUserDir;
	case TResourceEntry::kCommon: return TFile::mCommonDir;
	case TResourceEntry::kDesktop: return TFile::mDesktopDir;
	default: return none;
	}
}

// The root of the keys of a scan with this key prefix.
TResourceEntry::eRoot RootOfKeyPrefix(str const& keyPrefix)
{
	if (BeginsWith(keyPrefix, "user:"))
		return TResourceEntry::kUser;
	if (BeginsWith(keyPrefix, "common:"))
		return TResourceEntry::kCommon;
	return TResourceEntry::kResources;
}

// A map entry of a folder that changes while the program runs is only as good as the file
// on disk.
bool StillExists(TResourceEntry const& entry)
{
	if (!entry.IsWritableRoot())
		return true;
	return IsRegularFile(entry.mPath) && MayUse(entry.mPath, R_OK);
}

struct TFolderEntry {
	str mName;
	bool mIsFolder;
	bool operator<(TFolderEntry const& other) const { return mName < other.mName; }
};

} // namespace

// --- Handle ---

TFile::TFile() = default;

TFile::~TFile() = default;

bool TFile::Open(str name, eFileMode mode)
{
	Close();
	mTooLarge = false;
	if (mode < kFileReadBinary || mode > kFileAppend)
		return false;
	bool reading = IsReadMode(mode);
	TResourceEntry where = TranslateResource(name, reading);
	if (!where.IsValid())
		return false;

	std::unique_ptr<TFileData> data;
	switch (where.mKind) {
	case TResourceEntry::kArchiveEntry:
		data = std::make_unique<TFlatFile>();
		break;
	case TResourceEntry::kMemoryFile:
		data = std::make_unique<TMemoryFile>();
		break;
	default:
		if (!reading) {
			if (!where.IsWritableRoot()) {
				WriteDbgWarning("TFile: %s cannot be written (only user:, common: and desktop: names)",
					name.c_str());
				return false;
			}
			if (!MakeFoldersFor(where))
				return false;
		}
		data = std::make_unique<TDiskFileData>();
		break;
	}
	if (!data->Open(where, mode)) {
		if (!reading && where.mKind != TResourceEntry::kDiskFile)
			WriteDbgWarning("TFile: %s is packed or in memory and cannot be written", name.c_str());
		return false;
	}
	mData = std::move(data);
	return true;
}

bool TFile::OpenToRead(str name, eFileMode mode, int64_t maxBytes, char const* what)
{
	if (!IsReadMode(mode) || !Open(name, mode))
		return false;
	int64_t const size = Size();
	if (size <= maxBytes)
		return true;
	Close();
	mTooLarge = true;
	ReportTooLarge(what, name, size, maxBytes);
	return false;
}

void TFile::ReportTooLarge(char const* what, str name, int64_t size, int64_t maxBytes)
{
	// Once: a file asked for again and again is one fault.
	WriteDbgErrorOnce("%s could not be read: %s: too large (%lld bytes, more than %lld)",
		what ? what : "A file", name.c_str(), static_cast<long long>(size),
		static_cast<long long>(maxBytes));
}

namespace {

thread_local int tLastWriteError = 0;
thread_local int tCallersTelling = 0;

} // namespace

TFile::TCallerTellsWriteErrors::TCallerTellsWriteErrors()
{
	++tCallersTelling;
}

TFile::TCallerTellsWriteErrors::~TCallerTellsWriteErrors()
{
	--tCallersTelling;
}

bool TFile::WriteErrorsLogged()
{
	return tCallersTelling == 0;
}

int TFile::LastWriteError()
{
	return tLastWriteError;
}

void TFile::ClearLastWriteError()
{
	tLastWriteError = 0;
}

void TFile::NoteWriteError(int error)
{
	tLastWriteError = error != 0 ? error : EIO;
}

void TFile::NoteWriteError(int error, str const& path)
{
	NoteWriteError(IsBelowHeldFolder(path) && HeldFolderRemoved() ? kUserFolderRemoved : error);
}

char const* TFile::WriteErrorText(int error)
{
	switch (error) {
	case kNotARegularFile: return "not a regular file";
	case kLinkLeadsOutside: return "a link leads outside its folder";
	case kLinkLeadsNowhere: return "a link leads to nothing";
	case kUserFolderRemoved: return "the user folder was removed while the program ran";
	default: return std::strerror(error);
	}
}

bool TFile::MakeFoldersFor(TResourceEntry const& where)
{
	str const& root = RootFolder(where.mRoot);
	if (root.length() == 0 || !BeginsWith(where.mPath, (root + "/").c_str()))
		return false;
	uint32_t start = root.length() + 1;
	for (;;) {
		uint32_t slash = where.mPath.find('/', 0, start);
		if (slash == str::kNotFound)
			return true;
		str folder = where.mPath.substr(0, static_cast<int32_t>(slash));
		start = slash + 1;
		if (IsFolder(folder) && MayUse(folder, R_OK | W_OK | X_OK))
			continue;
		if (mkdir(DiskPath(folder).c_str(), 0755) != 0 && errno != EEXIST) {
			NoteWriteError(errno, folder);
			if (WriteErrorsLogged())
				WriteDbgError("TFile: could not create the folder %s", folder.c_str());
			return false;
		}
	}
}

bool TFile::Close()
{
	if (!mData)
		return true;
	bool ok = mData->Close();
	mData.reset();
	return ok;
}

void TFile::Abandon()
{
	if (mData)
		mData->Abandon();
	mData.reset();
}

size_t TFile::Read(void* buffer, size_t count)
{
	return mData ? mData->Read(buffer, count) : 0;
}

size_t TFile::Write(void const* data, size_t count)
{
	return mData ? mData->Write(data, count) : 0;
}

void TFile::Seek(int64_t offset, eFileSeek origin)
{
	if (mData)
		mData->Seek(offset, origin);
}

int64_t TFile::Tell()
{
	return mData ? mData->Tell() : -1;
}

int64_t TFile::Size()
{
	return mData ? mData->Size() : 0;
}

bool TFile::AtEOF()
{
	return mData ? mData->AtEOF() : true;
}

void TFile::Unget()
{
	if (mData)
		mData->Unget();
}

bool TFile::MakePrivate()
{
	return mData && mData->MakePrivate();
}

// --- Resource map ---

void TFile::SetRegisterFilesHook(void (*hook)())
{
	gRegisterFilesHook = hook;
}

// Not everything done here with a path has a form that takes a folder's descriptor (resolving
// the links on the way has none), but every call takes a path through the descriptor's entry
// in /proc: the kernel starts such a path at the folder the descriptor holds, as the "at"
// calls do, wherever that folder is now, and finds nothing in it once it is removed. One way
// for every call, so that no read or write below the folder takes its path by mistake.
bool TFile::HoldUserFolder(str folder, int descriptor)
{
	gHeld = THeldFolder();
	if (descriptor < 0 || folder.length() == 0)
		return false;
	str const through = str::getFormatted("/proc/self/fd/%d", descriptor);
	struct stat held;
	struct stat reached;
	if (fstat(descriptor, &held) != 0 || stat(through.c_str(), &reached) != 0 ||
		held.st_dev != reached.st_dev || held.st_ino != reached.st_ino || !S_ISDIR(held.st_mode)) {
		WriteDbgWarning("TFile: the user folder %s is reached by its path alone (%s does not "
						"lead to the folder held)",
			folder.c_str(), through.c_str());
		return false;
	}
	gHeld.mFolder = folder;
	gHeld.mDescriptor = descriptor;
	gHeld.mThrough = through;
	return true;
}

str TFile::DiskPath(str const& path)
{
	if (!IsBelowHeldFolder(path))
		return path;
	return gHeld.mThrough + path.substr(gHeld.mFolder.length());
}

void TFile::ScanForResources()
{
	if (gRegisterFilesHook)
		gRegisterFilesHook();

	TFile list;
	if (list.Open(mPrevisk ? "::previsk.txt" : "::final.txt", kFileReadBinary)) {
		int64_t size = list.Size();
		if (size > 0 && size <= kMaxIgnoreListBytes) {
			std::vector<char> text(static_cast<size_t>(size) + 1, 0);
			size_t got = list.Read(text.data(), static_cast<size_t>(size));
			text[got] = 0;
			InternalAddFileMask(text.data(), true);
		}
	}

	ScanFolderForResources("assets", str());

	if (TPlatform::GetConfig("activex", str()) == str("1"))
		return;
	if (mUserDir.length() > 0)
		ScanFolderForResources(mUserDir, "user:");
	if (mCommonDir.length() > 0)
		ScanFolderForResources(mCommonDir, "common:");
}

void TFile::ScanFolderForResources(str folder, str prefix)
{
	str realRoot = RealPath(folder);
	if (realRoot.length() == 0)
		return;
	ScanFolder(folder, prefix, realRoot, 0);
}

void TFile::ScanFolder(str folder, str prefix, str const& realRoot, int32_t depth)
{
	if (depth > kMaxScanDepth) {
		WriteDbgWarning("TFile: %s is nested too deeply; not scanned", folder.c_str());
		return;
	}
	// Archives belong to the game's own data: only the assets tree mounts them.
	if (prefix.length() == 0)
		TFlatFile::InitFlatFiles(folder, mResourceMap);

	str keyPrefix;
	if (prefix.length() > 0) {
		keyPrefix = Lower(prefix);
		if (keyPrefix == str("."))
			keyPrefix = str();
	} else {
		str lower = Lower(folder);
		keyPrefix = BeginsWith(lower, "assets") ? lower.substr(7) : lower;
		if (keyPrefix.length() > 0)
			keyPrefix += '/';
	}
	TResourceEntry::eRoot root = RootOfKeyPrefix(keyPrefix);

	// Sorted, so that which of two names differing only in case wins does not depend on
	// the file system.
	std::vector<TFolderEntry> entries;
	{
		TDirectorySearch search(DiskPath(folder).c_str());
		TFolderEntry entry;
		while (search.GetNextFile(&entry.mName, &entry.mIsFolder))
			entries.push_back(entry);
	}
	std::sort(entries.begin(), entries.end());

	for (TFolderEntry const& entry : entries) {
		str lowerName = Lower(entry.mName);
		str key = keyPrefix + lowerName;
		if (mIgnoredFiles.count(key) > 0)
			continue;
		str path = folder + "/" + entry.mName;
		// A link is followed only while it stays inside the tree being scanned.
		struct stat info;
		bool const found = lstat(DiskPath(path).c_str(), &info) == 0;
		bool const link = found && S_ISLNK(info.st_mode);
		if (link) {
			int error = 0;
			str real = RealPath(path, &error);
			if (int const why = LinkRefusal(real, error, realRoot)) {
				WriteDbgWarning("TFile: %s is not scanned: %s (below %s)", path.c_str(),
					WriteErrorText(why), realRoot.c_str());
				continue;
			}
		}
		if (entry.mIsFolder) {
			if (lowerName == str(".svn"))
				continue;
			ScanFolder(path, prefix.length() > 0 ? key + "/" : str(), realRoot, depth + 1);
		} else if (link ? IsRegularFile(path) : found && S_ISREG(info.st_mode)) {
			// Only regular files: a FIFO, device or socket in a file's place is no file to
			// read (its readers name it as one that is not a regular file).
			mResourceMap[key] = TResourceEntry::DiskFile(path, root);
		}
	}
}

bool TFile::InternalAddFileMask(char const* text, bool add)
{
	bool cleared = false;
	if (!text)
		return false;
	char const* p = text;
	for (;;) {
		while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
			++p;
		if (!*p)
			break;
		char const* start = p;
		while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
			++p;
		str word = Lower(str(start, static_cast<uint32_t>(p - start)));
		if (word == str("-*")) {
			mIgnoredFiles.clear();
			cleared = true;
		} else if (add) {
			mIgnoredFiles.insert(word);
		} else {
			mIgnoredFiles.erase(word);
		}
	}
	return cleared;
}

TResourceEntry TFile::TranslateResource(str name, bool mustExist)
{
	if (HasControlBytes(name))
		return TResourceEntry();
	str lower = Lower(name);

	auto found = mResourceMap.find(lower);
	if (found != mResourceMap.end()) {
		TResourceEntry const& entry = found->second;
		if (mustExist && !StillExists(entry))
			return TResourceEntry();
		// The user, common and desktop folders change while the program runs: a file may
		// have become a link since it was registered.
		if (entry.IsWritableRoot() &&
			!CheckStaysBelow(RootFolder(entry.mRoot), entry.mPath, name, !mustExist))
			return TResourceEntry();
		return entry;
	}

	if (BeginsWith(lower, "::")) {
		str rest = name.substr(2);
		if (!IsContainedRest(rest))
			return TResourceEntry();
		str path = ResolveCase(str(), rest);
		if (!IsRegularFile(path) || access(path.c_str(), R_OK) != 0)
			return TResourceEntry();
		if (!CheckStaysBelow(str(), path, name, false))
			return TResourceEntry();
		return TResourceEntry::DiskFile(path, TResourceEntry::kResources);
	}

	if (mustExist && mIgnoredFiles.count(lower) > 0)
		return TResourceEntry();

	static struct {
		char const* mPrefix;
		TResourceEntry::eRoot mRoot;
	} const kFolderForms[] = {
		{"user:", TResourceEntry::kUser},
		{"common:", TResourceEntry::kCommon},
		{"desktop:", TResourceEntry::kDesktop},
	};
	for (auto const& form : kFolderForms) {
		if (!BeginsWith(lower, form.mPrefix))
			continue;
		str const& folder = RootFolder(form.mRoot);
		str rest = name.substr(str(form.mPrefix).length());
		if (folder.length() == 0 || !IsContainedRest(rest))
			return TResourceEntry();
		str path = ResolveCase(folder, rest);
		if (mustExist && (!IsRegularFile(path) || !MayUse(path, R_OK | W_OK)))
			return TResourceEntry();
		if (!CheckStaysBelow(folder, path, name, !mustExist))
			return TResourceEntry();
		TResourceEntry entry = TResourceEntry::DiskFile(path, form.mRoot);
		mResourceMap[lower] = entry;
		return entry;
	}

	if (BeginsWith(lower, "assets/") || BeginsWith(lower, "assets\\"))
		return TranslateResource(name.substr(7), mustExist);

	return TResourceEntry();
}

bool TFile::Exists(str name)
{
	return TranslateResource(name, true).IsValid();
}

str TFile::WhyUnreadable(str name)
{
	if (Exists(name)) {
		TFile file;
		if (file.Open(name, kFileReadBinary) && file.Size() == 0)
			return "empty";
		return "not readable";
	}
	// Where the name would lead on disk, to tell a folder in a file's place from nothing.
	str path;
	str lower = Lower(name);
	bool prefixed = false;
	if (!HasControlBytes(name)) {
		static struct {
			char const* mPrefix;
			TResourceEntry::eRoot mRoot;
		} const kForms[] = {
			{"user:", TResourceEntry::kUser},
			{"common:", TResourceEntry::kCommon},
			{"desktop:", TResourceEntry::kDesktop},
			{"::", TResourceEntry::kResources},
		};
		for (auto const& form : kForms) {
			if (!BeginsWith(lower, form.mPrefix))
				continue;
			prefixed = true;
			str rest = name.substr(str(form.mPrefix).length());
			if (IsContainedRest(rest) &&
			    (form.mRoot == TResourceEntry::kResources || RootFolder(form.mRoot).length() > 0))
				path = ResolveCase(RootFolder(form.mRoot), rest);
			break;
		}
		// Other names are keys of the assets tree.
		if (!prefixed && IsContainedRest(name))
			path = ResolveCase(str(), str("assets/") + name);
	}
	struct stat info;
	if (path.length() == 0 || stat(DiskPath(path).c_str(), &info) != 0)
		return "missing";
	if (S_ISDIR(info.st_mode))
		return "a folder stands in its place";
	if (!S_ISREG(info.st_mode))
		return "not a regular file";
	// A name of the assets tree is read only through the map: a file on disk that the map
	// does not hold (removed from it, or ignored) is missing to every reader.
	if (!prefixed)
		return "missing";
	return "not readable";
}

void TFile::ReportUnreadable(char const* what, str name)
{
	// Once: a file asked for again and again (a font each time a text is drawn) is one fault.
	WriteDbgErrorOnce("%s could not be read: %s: %s", what ? what : "A file", name.c_str(),
		WhyUnreadable(name).c_str());
}

bool TFile::GetNextFile(str prefix, str* cursor, bool recurse)
{
	if (!cursor)
		return false;
	prefix.downcase();
	uint32_t prefixLength = prefix.length();
	str start = cursor->length() > 0 ? *cursor : prefix;
	for (auto it = mResourceMap.upper_bound(start); it != mResourceMap.end(); ++it) {
		str const& key = it->first;
		if (key.find(prefix) != 0 && prefixLength > 0)
			return false;
		// The extra character lets the prefix be given with or without its trailing slash.
		if (!recurse && key.find('/', 0, prefixLength + 1) != str::kNotFound)
			continue;
		*cursor = key;
		return true;
	}
	return false;
}

bool TFile::DeleteFile(str name)
{
	TResourceEntry where = TranslateResource(name, true);
	if (where.mKind != TResourceEntry::kDiskFile)
		return false;
	str lower = Lower(name);
	if (!BeginsWith(lower, "user:") && !BeginsWith(lower, "common:"))
		return false;
	if (lower.find(str("..")) != str::kNotFound)
		return false;
	if (where.mRoot != TResourceEntry::kUser && where.mRoot != TResourceEntry::kCommon)
		return false;
	if (unlink(DiskPath(where.mPath).c_str()) != 0)
		return false;
	mResourceMap.erase(lower);
	return true;
}

namespace {

// A file of the user or common folder, named as one.
bool IsPreferencesFile(str const& name, TResourceEntry const& where)
{
	str lower = Lower(name);
	return where.mKind == TResourceEntry::kDiskFile &&
		(where.mRoot == TResourceEntry::kUser || where.mRoot == TResourceEntry::kCommon) &&
		(BeginsWith(lower, "user:") || BeginsWith(lower, "common:"));
}

} // namespace

bool TFile::CanRenameFile(str from, str to)
{
	TResourceEntry source = TranslateResource(from, true);
	if (!IsPreferencesFile(from, source))
		return false;
	TResourceEntry target = TranslateResource(to, false);
	// Both ends in one folder tree: a rename across file systems is not one step.
	if (!IsPreferencesFile(to, target) || target.mRoot != source.mRoot)
		return false;
	// As a whole-file write would: never past a folder or a file the user made read-only.
	struct stat existing;
	if (stat(DiskPath(target.mPath).c_str(), &existing) == 0) {
		if (!S_ISREG(existing.st_mode)) {
			NoteWriteError(S_ISDIR(existing.st_mode) ? EISDIR : kNotARegularFile);
			return false;
		}
		if (!MayUse(target.mPath, W_OK)) {
			NoteWriteError(errno, target.mPath);
			return false;
		}
	}
	return true;
}

bool TFile::RenameFile(str from, str to)
{
	if (!CanRenameFile(from, to))
		return false;
	TResourceEntry source = TranslateResource(from, true);
	TResourceEntry target = TranslateResource(to, false);
	if (rename(DiskPath(source.mPath).c_str(), DiskPath(target.mPath).c_str()) != 0) {
		NoteWriteError(errno, target.mPath);
		return false;
	}
	// Make the rename itself durable.
	uint32_t slash = target.mPath.find('/', str::kReverse);
	str folder = slash == str::kNotFound ? str(".") : target.mPath.substr(0, static_cast<int32_t>(slash));
	if (folder.length() == 0)
		folder = "/";
	int descriptor = open(DiskPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (descriptor >= 0) {
		fsync(descriptor);
		close(descriptor);
	}
	mResourceMap.erase(Lower(from));
	mResourceMap[Lower(to)] = target;
	return true;
}

void TFile::AddMemoryFile(str name, void const* data, uint32_t size)
{
	TMemoryFile::AddFile(mResourceMap, name, data, size);
}

void TFile::ShutDownFileSystem()
{
	mResourceMap.clear();
}

// --- Stream-style functions ---

TFileHandle qm_open(char const* name, eFileMode mode)
{
	if (!name)
		return nullptr;
	auto file = std::make_unique<TFile>();
	if (!file->Open(name, mode))
		return nullptr;
	return file;
}

size_t qm_read(TFile* file, void* buffer, size_t count)
{
	return file ? file->Read(buffer, count) : 0;
}

size_t qm_write(TFile* file, void const* data, size_t count)
{
	return file ? file->Write(data, count) : 0;
}

void qm_seek(TFile* file, int64_t offset, eFileSeek origin)
{
	if (file)
		file->Seek(offset, origin);
}

int64_t qm_tell(TFile* file)
{
	return file ? file->Tell() : -1;
}

bool qm_eof(TFile* file)
{
	return file ? file->AtEOF() : true;
}

int qm_getc(TFile* file)
{
	if (!file || !file->IsValid() || file->AtEOF())
		return -1;
	unsigned char byte;
	if (file->Read(&byte, 1) != 1)
		return -1;
	return byte;
}

void qm_ungetc(TFile* file)
{
	if (file)
		file->Unget();
}

bool qm_error(TFile* file)
{
	return !file || !file->IsValid();
}
