#include "platform/computerid.h"

#include <nettle/hmac.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/debug.h"
#include "base/hexdigit.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSysfsRootVariable[] = "VELLUMKIT_SYSFS_ROOT";
constexpr char kDefaultSysfsRoot[] = "/sys";
constexpr char kProcfsRootVariable[] = "VELLUMKIT_PROCFS_ROOT";
constexpr char kDefaultProcfsRoot[] = "/proc";
constexpr int32_t kAddressBytes = 6;
// Interface type of loopback devices in the kernel's "type" file (ARPHRD_LOOPBACK).
constexpr int32_t kLoopbackType = 772;
// sysfs attribute files are small; anything longer is not an attribute we understand.
constexpr std::streamsize kMaxAttributeSize = 256;
// The routing table is read up to this size: a machine with more routes than that has its
// default route near the top anyway, and a damaged file is never read whole.
constexpr std::streamsize kMaxRouteTableSize = 1 << 20;
// A route that is up (RTF_UP).
constexpr uint32_t kRouteUp = 0x1;

// The id alphabet: 32 characters without the easily confused I, O, 0 and 1.
constexpr char kIdAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
static_assert(sizeof(kIdAlphabet) == 33);
constexpr int32_t kIdLength = 16;
constexpr int32_t kBitsPerCharacter = 5;
// The key that makes the common id from the fallback fingerprint. Ids are compared across
// runs, so it never changes.
constexpr uint8_t kCommonIdKey[16] = {0x3F, 0x88, 0x10, 0x24, 0x77, 0xB7, 0x74, 0x3D, 0x7A,
	0xB5, 0x33, 0x39, 0x3F, 0xBA, 0x52, 0xC4};

fs::path RootFolder(char const* variable, char const* fallback)
{
	char const* root = std::getenv(variable);
	return fs::path(root && *root ? root : fallback);
}

fs::path NetClassFolder()
{
	return RootFolder(kSysfsRootVariable, kDefaultSysfsRoot) / "class" / "net";
}

// The first line of a small attribute file, or false when it cannot be read.
bool ReadAttribute(fs::path const& file, std::string& line)
{
	std::ifstream in(file, std::ios::binary);
	if (!in)
		return false;
	char buffer[kMaxAttributeSize + 1];
	in.read(buffer, kMaxAttributeSize + 1);
	std::streamsize got = in.gcount();
	if (got <= 0 || got > kMaxAttributeSize)
		return false;
	line.assign(buffer, size_t(got));
	line.erase(std::find(line.begin(), line.end(), '\n'), line.end());
	return true;
}

bool IsLoopback(fs::path const& interfaceFolder, std::string const& name)
{
	if (name == "lo")
		return true;
	std::string type;
	return ReadAttribute(interfaceFolder / "type", type) && std::atoi(type.c_str()) == kLoopbackType;
}

// Parses "aa:bb:cc:dd:ee:ff" (longer addresses give their first six bytes) into the low six
// bytes of the fingerprint.
bool ParseAddress(std::string const& text, int64_t& fingerprint)
{
	uint64_t bits = 0;
	size_t at = 0;
	for (int32_t i = 0; i < kAddressBytes; ++i) {
		if (i > 0) {
			if (at >= text.size() || text[at] != ':')
				return false;
			++at;
		}
		if (at + 2 > text.size())
			return false;
		int32_t high = HexDigitValue(text[at]);
		int32_t low = HexDigitValue(text[at + 1]);
		if (high < 0 || low < 0)
			return false;
		bits |= uint64_t(high * 16 + low) << (8 * i);
		at += 2;
	}
	if (at < text.size() && text[at] != ':')
		return false;
	fingerprint = int64_t(bits);
	return true;
}

// The interface the default route leaves through (the lowest metric, the first listed of
// equals), or the empty text when the table cannot be read or has no default route that is up.
std::string DefaultRouteInterface()
{
	std::ifstream in(RootFolder(kProcfsRootVariable, kDefaultProcfsRoot) / "net" / "route",
		std::ios::binary);
	if (!in)
		return std::string();
	// Read as it comes, in pieces: a table is a few hundred bytes, and the limit is only
	// reached by a damaged one.
	std::string table;
	char piece[4096];
	while (table.size() < size_t(kMaxRouteTableSize)) {
		size_t const room = size_t(kMaxRouteTableSize) - table.size();
		in.read(piece, std::streamsize(std::min(sizeof piece, room)));
		std::streamsize const got = in.gcount();
		if (got <= 0)
			break;
		table.append(piece, size_t(got));
	}

	std::istringstream lines(table);
	std::string line;
	std::getline(lines, line); // the column names
	std::string chosen;
	unsigned long long chosenMetric = 0;
	while (std::getline(lines, line)) {
		std::istringstream fields(line);
		std::string name, destination, gateway, flags, references, use, metric, mask;
		if (!(fields >> name >> destination >> gateway >> flags >> references >> use >> metric >> mask))
			continue;
		char* end = nullptr;
		auto const hex = [&end](std::string const& text) {
			return std::strtoull(text.c_str(), &end, 16);
		};
		bool const isDefault = hex(destination) == 0 && *end == '\0' && hex(mask) == 0 &&
			*end == '\0';
		bool const isUp = (hex(flags) & kRouteUp) != 0 && *end == '\0';
		unsigned long long const cost = std::strtoull(metric.c_str(), &end, 10);
		if (!isDefault || !isUp || *end != '\0')
			continue;
		if (chosen.empty() || cost < chosenMetric) {
			chosen = name;
			chosenMetric = cost;
		}
	}
	return chosen;
}

// A name that can only be one folder directly below the interface folder.
bool IsPlainName(std::string const& name)
{
	return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The primary interface's folder, or false when the machine has no interface but loopback.
bool FindPrimaryInterface(fs::path& found)
{
	fs::path folder = NetClassFolder();
	auto const usable = [&folder](std::string const& name) {
		std::error_code error;
		return IsPlainName(name) && fs::is_directory(folder / name, error) &&
			!IsLoopback(folder / name, name);
	};

	std::string routed = DefaultRouteInterface();
	if (usable(routed)) {
		found = folder / routed;
		return true;
	}

	std::error_code error;
	std::vector<std::string> names;
	for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
		std::error_code typeError;
		// Interfaces are folders (links to them in the real tree); files such as
		// "bonding_masters" sit beside them.
		if (it->is_directory(typeError))
			names.push_back(it->path().filename().string());
	}
	std::sort(names.begin(), names.end());
	for (std::string const& name : names) {
		if (usable(name)) {
			found = folder / name;
			return true;
		}
	}
	return false;
}

} // namespace

bool GetHardwareFingerprint(int64_t& fingerprint)
{
	fs::path primary;
	if (!FindPrimaryInterface(primary)) {
		WriteDbgWarning("GetHardwareFingerprint: no network interface, using the common id");
		fingerprint = kFallbackFingerprint;
		return true;
	}
	std::string address;
	if (!ReadAttribute(primary / "address", address) || !ParseAddress(address, fingerprint)) {
		WriteDbgWarning("GetHardwareFingerprint: the interface %s has no readable hardware "
						"address",
			primary.filename().c_str());
		fingerprint = 0;
	}
	return true;
}

namespace {

// The id: the first 80 bits of the fingerprint's keyed hash, most significant first, five to
// a character.
str IdFromFingerprint(int64_t fingerprint, uint8_t const* key, size_t keyLength)
{
	uint8_t message[8];
	for (int32_t i = 0; i < 8; ++i)
		message[i] = uint8_t(uint64_t(fingerprint) >> (8 * i));
	hmac_sha256_ctx context;
	hmac_sha256_set_key(&context, keyLength, key);
	hmac_sha256_update(&context, sizeof message, message);
	uint8_t digest[SHA256_DIGEST_SIZE];
	hmac_sha256_digest(&context, sizeof digest, digest);

	char id[kIdLength + 1];
	for (int32_t i = 0; i < kIdLength; ++i) {
		int32_t const bit = i * kBitsPerCharacter;
		uint32_t const pair = uint32_t(digest[bit / 8]) << 8 | digest[bit / 8 + 1];
		id[i] = kIdAlphabet[(pair >> (16 - kBitsPerCharacter - bit % 8)) & 31];
	}
	id[kIdLength] = '\0';
	return str(id);
}

// Reads or writes count bytes in steps (transfer(done) moves some of what is left after done
// bytes, as read and write do), going on after an interruption; false when it stops short.
template <class Transfer>
bool TransferWhole(size_t count, Transfer const& transfer)
{
	size_t done = 0;
	while (done < count) {
		ssize_t const n = transfer(done);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		done += size_t(n);
	}
	return true;
}

// Why a secret file in place cannot serve, and whether a new one may take its place.
struct TRefusal {
	char const* mWhy = nullptr; // null: the secret was read
	bool mReplace = false;
	bool mMissing = false; // there is no file: a first start makes one
};

// Reads the secret from an open file: a regular file of this user, with no other name, of
// exactly the secret's size, made private when others may read it. Nothing is changed in a
// file with another name (a hard link made in its place leads to a file elsewhere, whose
// mode must stay as it is).
TRefusal ReadSecret(int descriptor, TComputerIdSecret& secret)
{
	struct stat info;
	if (fstat(descriptor, &info) != 0)
		return {"it cannot be read", false};
	if (!S_ISREG(info.st_mode))
		return {"it is not a regular file", true};
	if (info.st_nlink != 1)
		return {"it is a file with other names (a hard link)", true};
	if (info.st_uid != geteuid())
		return {"it belongs to another user", false};
	if (info.st_size != kComputerIdSecretBytes)
		return {"it is damaged (not 32 bytes long)", true};
	if ((info.st_mode & 077) != 0 && fchmod(descriptor, S_IRUSR | S_IWUSR) != 0)
		return {"others may read it, and it cannot be made private", false};
	if (!TransferWhole(sizeof secret,
			[&](size_t done) { return read(descriptor, secret + done, sizeof secret - done); }))
		return {"it cannot be read", false};
	return {};
}

// Opens the secret file without following a link and without waiting (a pipe in its place
// would hold the start up) and reads it.
TRefusal ReadSecretFile(std::string const& file, TComputerIdSecret& secret)
{
	int const descriptor = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
	if (descriptor < 0) {
		if (errno == ENOENT)
			return {"it is missing", false, true};
		return errno == ELOOP ? TRefusal{"it is a link", true} : TRefusal{"it cannot be read", false};
	}
	TRefusal const refusal = ReadSecret(descriptor, secret);
	close(descriptor);
	return refusal;
}

// Writes a new secret whole to a private file of its own in the folder ("<file>.XXXXXX");
// its path, or the reason it could not be made.
char const* WriteNewSecret(std::string const& folder, TComputerIdSecret& secret,
	std::string& temporary)
{
	if (getrandom(secret, sizeof secret, 0) != ssize_t(sizeof secret))
		return "no random bytes could be had";
	temporary = folder + "/" + kComputerIdSecretFile + ".XXXXXX";
	int const descriptor = mkstemp(temporary.data()); // 0600
	if (descriptor < 0)
		return "the folder cannot be written";
	auto const writeRest = [&](size_t done) {
		return write(descriptor, secret + done, sizeof secret - done);
	};
	bool const whole = TransferWhole(sizeof secret, writeRest) && fsync(descriptor) == 0;
	close(descriptor);
	if (whole)
		return nullptr;
	unlink(temporary.c_str());
	return "the folder cannot be written";
}

// Makes the rename or link of a new secret durable.
void SyncFolder(std::string const& folder)
{
	int const descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (descriptor >= 0) {
		fsync(descriptor);
		close(descriptor);
	}
}

// The first secret of an installation, moved into place only where there is none, so that two
// first starts agree on one: when another start put one there first, that one is read. The
// move keeps the secret a file of one name throughout (a link and an unlink would show it
// with two for a moment, which a start reading it then would refuse). The reason the folder
// keeps no secret, or null.
char const* MakeSecret(std::string const& folder, std::string const& file,
	TComputerIdSecret& secret)
{
	std::string temporary;
	if (char const* failed = WriteNewSecret(folder, secret, temporary))
		return failed;
	bool const moved = renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, file.c_str(),
		RENAME_NOREPLACE) == 0;
	bool linked = moved;
	int linkError = errno;
	// A file system that cannot move so: a link, then the temporary name goes.
	if (!moved && (linkError == EINVAL || linkError == ENOSYS)) {
		linked = link(temporary.c_str(), file.c_str()) == 0;
		linkError = errno;
	}
	if (!moved)
		unlink(temporary.c_str());
	if (linked) {
		SyncFolder(folder);
		return nullptr;
	}
	if (linkError != EEXIST)
		return "the folder cannot keep it";
	// Another start made it meanwhile: its secret is the installation's.
	return ReadSecretFile(file, secret).mWhy;
}

// A new secret in place of a file that cannot serve, moved over it in one step (a link or a
// hard link in its place is replaced, never what it leads to). The reason it could not be
// made, or null.
char const* ReplaceSecret(std::string const& folder, std::string const& file,
	TComputerIdSecret& secret)
{
	std::string temporary;
	if (char const* failed = WriteNewSecret(folder, secret, temporary))
		return failed;
	if (rename(temporary.c_str(), file.c_str()) != 0) {
		unlink(temporary.c_str());
		return "it cannot be replaced";
	}
	SyncFolder(folder);
	return nullptr;
}

} // namespace

bool qmLoadComputerIdSecret(str const& folder, TComputerIdSecret& secret)
{
	std::string const base = folder.c_str();
	std::string const file = base + "/" + kComputerIdSecretFile;
	char const* refused = nullptr;
	if (base.empty() || base[0] != '/') {
		refused = "there is no folder to keep it in";
	} else if (TRefusal const kept = ReadSecretFile(file, secret); !kept.mWhy) {
		return true;
	} else if (kept.mMissing) {
		refused = MakeSecret(base, file, secret);
	} else if (!kept.mReplace) {
		refused = kept.mWhy;
	} else if (char const* failed = ReplaceSecret(base, file, secret)) {
		std::memset(secret, 0, sizeof secret);
		WriteDbgWarning("Computer id: the installation's secret %s cannot be kept: %s, and %s; "
						"the common id is used",
			file.c_str(), kept.mWhy, failed);
		return false;
	} else {
		// An id that some service knew is gone for good: said, since it changes.
		WriteDbgWarning("Computer id: the installation's secret %s was refused (%s); a new one "
						"replaces it, so this installation's id changes",
			file.c_str(), kept.mWhy);
		return true;
	}
	if (!refused)
		return true;
	std::memset(secret, 0, sizeof secret);
	WriteDbgWarning("Computer id: the installation's secret %s cannot be kept: %s; the common "
					"id is used",
		file.c_str(), refused);
	return false;
}

str qmComputerIdFromFingerprint(int64_t fingerprint, TComputerIdSecret const& secret)
{
	return IdFromFingerprint(fingerprint, secret, sizeof secret);
}

str qmCommonComputerId()
{
	return IdFromFingerprint(kFallbackFingerprint, kCommonIdKey, sizeof kCommonIdKey);
}

str qmGetComputerId(str const& secretFolder)
{
	int64_t fingerprint = kFallbackFingerprint;
	GetHardwareFingerprint(fingerprint);
	if (fingerprint == kFallbackFingerprint)
		return qmCommonComputerId();
	TComputerIdSecret secret;
	if (!qmLoadComputerIdSecret(secretFolder, secret))
		return qmCommonComputerId();
	str const id = qmComputerIdFromFingerprint(fingerprint, secret);
	std::memset(secret, 0, sizeof secret);
	return id;
}
