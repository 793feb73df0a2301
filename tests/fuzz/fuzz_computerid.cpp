// libFuzzer target: the computer id from a routing table and a hardware address file of the
// input's making. The input is the table, then a NUL byte, then the "address" file of the
// interface "eth0" (the whole input is the table when there is no NUL). A fake system tree
// has the interfaces "eth0", "wlan0" and the loopback; the id must always be 16 printable
// characters.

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
	char const* nul = static_cast<char const*>(std::memchr(text, 0, size));
	size_t const tableSize = nul ? size_t(nul - text) : size;
	Write(gRoot / "net" / "route", text, tableSize);
	if (nul)
		Write(gRoot / "class" / "net" / "eth0" / "address", nul + 1, size - tableSize - 1);
	else
		fs::remove(gRoot / "class" / "net" / "eth0" / "address");

	str const id = qmGetComputerId();
	if (id.length() != 16)
		abort();
	for (uint32_t i = 0; i < 16; ++i)
		if (id[i] < 0x21 || id[i] > 0x7E)
			abort();
	return 0;
}
