// libFuzzer target: the computer id from a routing table, a hardware address file and an
// installation's secret file of the input's making. The input is the table, then a NUL byte,
// then the "address" file of the interface "eth0", then a NUL byte and the secret file (a
// part that is not there is a file that is not there: the secret is then made anew). A fake
// system tree has the interfaces "eth0", "wlan0" and the loopback; the id must always be 16
// printable characters.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/debug.h"
#include "platform/computerid.h"

namespace {

namespace fs = std::filesystem;

fs::path gRoot;

void RemoveRoot()
{
	std::error_code ignored;
	if (!gRoot.empty())
		fs::remove_all(gRoot, ignored);
}

void Write(fs::path const& file, char const* data, size_t size)
{
	std::ofstream out(file, std::ios::binary | std::ios::trunc);
	out.write(data, std::streamsize(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	std::string pattern = (fs::temp_directory_path() / "qmfuzz-computerid-XXXXXX").string();
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back(0);
	if (!mkdtemp(buffer.data()))
		abort();
	gRoot = buffer.data();
	atexit(RemoveRoot);
	fs::create_directories(gRoot / "net");
	for (char const* name : {"eth0", "wlan0", "lo"})
		fs::create_directories(gRoot / "class" / "net" / name);
	fs::create_directories(gRoot / "installation");
	Write(gRoot / "class" / "net" / "lo" / "type", "772\n", 4);
	Write(gRoot / "class" / "net" / "wlan0" / "address", "02:00:00:00:00:02\n", 18);
	setenv("VELLUMKIT_SYSFS_ROOT", gRoot.c_str(), 1);
	setenv("VELLUMKIT_PROCFS_ROOT", gRoot.c_str(), 1);
	// An unreadable address is logged on every run; the log is not what is being tested.
	SetDbgSink([](char const*) {});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size > 1u << 16)
		return 0;
	char const* text = reinterpret_cast<char const*>(data);
	char const* const end = text + size;
	// The part at "at", up to the next NUL byte or the end, and "at" moved past it (null after
	// the last part); false when there is no part left.
	auto part = [end](char const*& at, size_t& length) {
		if (!at)
			return false;
		char const* nul = static_cast<char const*>(std::memchr(at, 0, size_t(end - at)));
		length = size_t((nul ? nul : end) - at);
		at = nul ? nul + 1 : nullptr;
		return true;
	};
	char const* at = text;
	char const* table = at;
	size_t tableSize = 0;
	part(at, tableSize);
	Write(gRoot / "net" / "route", table, tableSize);
	fs::path const address = gRoot / "class" / "net" / "eth0" / "address";
	char const* addressText = at;
	size_t addressSize = 0;
	if (part(at, addressSize))
		Write(address, addressText, addressSize);
	else
		fs::remove(address);
	fs::path const secret = gRoot / "installation" / kComputerIdSecretFile;
	std::error_code ignored;
	fs::remove_all(secret, ignored);
	char const* secretText = at;
	size_t secretSize = 0;
	if (part(at, secretSize))
		Write(secret, secretText, secretSize);

	str const id = qmGetComputerId((gRoot / "installation").c_str());
	if (id.length() != 16)
		abort();
	for (uint32_t i = 0; i < 16; ++i)
		if (id[i] < 0x21 || id[i] > 0x7E)
			abort();
	return 0;
}
