#include "platform/computerid.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/debug.h"
#include "base/hexdigit.h"

namespace fs = std::filesystem;

namespace {

constexpr char kSysfsRootVariable[] = "VELLUMKIT_SYSFS_ROOT";
constexpr char kDefaultSysfsRoot[] = "/sys";
constexpr int32_t kAddressBytes = 6;
// Interface type of loopback devices in the kernel's "type" file (ARPHRD_LOOPBACK).
constexpr int32_t kLoopbackType = 772;
// sysfs attribute files are small; anything longer is not an attribute we understand.
constexpr std::streamsize kMaxAttributeSize = 256;

// The id alphabet: 32 characters without the easily confused I, O, 0 and 1.
constexpr char kIdAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
static_assert(sizeof(kIdAlphabet) == 33);
// Per-position constants of the mapping. Ids are compared across runs and machines, so
// these never change.
constexpr uint8_t kPositionSalt[8] = {0x5A, 0xC3, 0x1E, 0x97, 0x6D, 0xB4, 0x28, 0xF1};
constexpr uint32_t kNeighbourMultiplier = 0x9E3779B1u;
constexpr uint32_t kPositionMultiplier = 0x85EBCA6Bu;

fs::path NetClassFolder()
{
	char const* root = std::getenv(kSysfsRootVariable);
	if (!root || !*root)
		root = kDefaultSysfsRoot;
	return fs::path(root) / "class" / "net";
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

// The address of the primary interface, or false when there is none to read.
bool ReadPrimaryAddress(int64_t& fingerprint)
{
	fs::path folder = NetClassFolder();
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
		fs::path interfaceFolder = folder / name;
		if (IsLoopback(interfaceFolder, name))
			continue;
		std::string address;
		return ReadAttribute(interfaceFolder / "address", address) && ParseAddress(address, fingerprint);
	}
	return false;
}

} // namespace

bool GetHardwareFingerprint(int64_t& fingerprint)
{
	if (!ReadPrimaryAddress(fingerprint)) {
		WriteDbgWarning("GetHardwareFingerprint: no readable hardware address, using the common id");
		fingerprint = kFallbackFingerprint;
	}
	return true;
}

str qmComputerIdFromFingerprint(int64_t fingerprint)
{
	uint64_t bits = uint64_t(fingerprint);
	uint8_t bytes[8];
	for (int32_t i = 0; i < 8; ++i)
		bytes[i] = uint8_t(bits >> (8 * i));

	char id[17];
	for (uint32_t i = 0; i < 8; ++i) {
		uint32_t next = bytes[(i + 1) % 8];
		// Two bits from the neighbour and the position; the other eight carry this byte.
		uint32_t mix = ((next * kNeighbourMultiplier) ^ (i * kPositionMultiplier)) >> 30;
		uint32_t value = (uint32_t(bytes[i] ^ kPositionSalt[i]) << 2) | mix;
		id[2 * i] = kIdAlphabet[value >> 5];
		id[2 * i + 1] = kIdAlphabet[value & 31];
	}
	id[16] = '\0';
	return str(id);
}

str qmGetComputerId()
{
	int64_t fingerprint = kFallbackFingerprint;
	GetHardwareFingerprint(fingerprint);
	return qmComputerIdFromFingerprint(fingerprint);
}
