// libFuzzer target: mounts the input as a packed archive in a temporary resources folder
// and reads every entry it registered, in both read modes, with seeks and ungets.

#include <cstdint>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "files/file.h"
#include "files/flatfile.h"
#include "base/debug.h"

namespace {

std::filesystem::path gFolder;
int gHomeFolder = -1; // the fuzzer's own current folder, restored after each run

void RemoveFolder()
{
	std::error_code ignored;
	if (!gFolder.empty())
		std::filesystem::remove_all(gFolder, ignored);
}

void SetUpOnce()
{
	std::string pattern = (std::filesystem::temp_directory_path() / "qmfuzz-archive-XXXXXX").string();
	std::vector<char> buffer(pattern.begin(), pattern.end());
	buffer.push_back(0);
	if (!mkdtemp(buffer.data()))
		abort();
	gFolder = buffer.data();
	std::filesystem::create_directory(gFolder / "assets");
	gHomeFolder = open(".", O_RDONLY | O_DIRECTORY);
	if (gHomeFolder < 0)
		abort();
	atexit(RemoveFolder);
	// Damaged archives are logged on every run; keep the output readable.
	SetDbgSink([](char const*) {});
}

void ReadAll(TFile& file)
{
	char buffer[64];
	while (file.Read(buffer, sizeof buffer) > 0) {
	}
	file.Seek(-1, kSeekEnd);
	qm_getc(&file);
	file.Unget();
	file.Seek(3, kSeekCurrent);
	file.Read(buffer, 5);
	file.Seek(-7, kSeekCurrent);
	file.Unget();
	(void)file.Tell();
	(void)file.Size();
	(void)file.AtEOF();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	static bool ready = (SetUpOnce(), true);
	(void)ready;
	// The file layer reads relative to the current folder; libFuzzer writes its corpus
	// relative to its own, so move only for the length of one run.
	if (chdir(gFolder.c_str()) != 0)
		abort();

	FILE* out = fopen("assets/fuzz.qmp", "wb");
	if (!out)
		abort();
	if (size > 0 && fwrite(data, 1, size, out) != size)
		abort();
	fclose(out);

	TFile::ShutDownFileSystem();
	TFlatFile::mFlatFiles.clear();
	TFlatFile::InitFlatFiles("assets", TFile::mResourceMap);

	std::vector<str> names;
	for (auto const& [key, entry] : TFile::mResourceMap) {
		if (entry.mKind != TResourceEntry::kArchiveEntry)
			abort();
		// A registered entry never reaches past the archive.
		if (static_cast<uint64_t>(entry.mOffset) + entry.mLength > size)
			abort();
		names.push_back(key);
	}
	for (str const& name : names) {
		for (eFileMode mode : {kFileReadBinary, kFileRead}) {
			TFile file;
			if (!file.Open(name, mode))
				abort();
			ReadAll(file);
		}
		TFile writer;
		if (writer.Open(name, kFileWriteBinary))
			abort();
	}
	if (fchdir(gHomeFolder) != 0)
		abort();
	return 0;
}
