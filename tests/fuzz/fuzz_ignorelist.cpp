// Feeds arbitrary bytes to the resource scan as its ignore list ("final.txt" beside the
// assets tree), scans a small assets tree in a scratch folder with it and looks names up
// through the map and the ignore set; the second half of the input is then taken out of the
// set again as a mask.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <sys/stat.h>

#include "files/file.h"
#include "base/debug.h"

namespace {

void Put(std::string const& path, char const* text)
{
	if (FILE* f = std::fopen(path.c_str(), "wb")) {
		std::fputs(text, f);
		std::fclose(f);
	}
}

std::string gHome;
std::string gScratch;

// A scratch folder holding a few assets; the scan works in it, and the fuzzer's own folder
// is given back after each input (its corpus and artifact paths may be relative).
bool PrepareFolder()
{
	SetDbgSink([](char const*) {});
	char here[4096];
	char folder[] = "/tmp/fuzz_ignorelist.XXXXXX";
	if (!getcwd(here, sizeof here) || !mkdtemp(folder) || chdir(folder) != 0)
		std::abort();
	gHome = here;
	gScratch = folder;
	for (char const* dir : {"assets", "assets/levels", "assets/levels/debug", "assets/GFX"})
		mkdir(dir, 0700);
	Put("assets/strings.xml", "s");
	Put("assets/levels/debug/a.xml", "a");
	Put("assets/levels/one.xml", "1");
	Put("assets/GFX/Hero.png", "h");
	TFile::mUserDir = str();
	TFile::mCommonDir = str();
	return chdir(gHome.c_str()) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	static bool ready = PrepareFolder();
	if (!ready || chdir(gScratch.c_str()) != 0)
		std::abort();
	if (FILE* f = std::fopen("final.txt", "wb")) {
		if (size > 0)
			std::fwrite(data, 1, size, f);
		std::fclose(f);
	}
	TFile::ScanForResources();
	for (char const* name : {"strings.xml", "levels/debug/a.xml", "levels/one.xml", "gfx/hero.png"})
		TFile::Exists(name);
	std::string mask(reinterpret_cast<char const*>(data) + size / 2, size - size / 2);
	TFile::InternalAddFileMask(mask.c_str(), false);
	TFile::Exists("strings.xml");
	TFile::ShutDownFileSystem();
	TFile::mIgnoredFiles.clear();
	if (chdir(gHome.c_str()) != 0)
		std::abort();
	return 0;
}
