// Reads arbitrary bytes as a settings file (from a memory file) into the configuration: as
// they stand (text or a "ZXML" block) and packed into a well-formed "ZXML" block. The
// configuration is emptied after every input, so that one input's entries do not pile up
// over the run.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <zlib.h>

#include "app/platform.h"
#include "base/config.h"
#include "files/file.h"
#include "base/debug.h"
#include "xml/settingsfile.h"
#include "zxmlpack.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	// Damaged input is logged on every run; the log is not what is being tested.
	SetDbgSink([](char const*) {});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size > 1u << 20)
		return 0;
	TFile::AddMemoryFile("settings.xml", data, uint32_t(size));
	LoadSettingsFile("settings.xml");
	TPlatform::GetConfig(TPlatform::kUTF8Mode, "");
	TFile::AddMemoryFile("settings.xml", nullptr, 0);
	TConfig::mConfigMap.clear();

	std::string block = PackedAsZxml(data, size);
	if (!block.empty()) {
		TFile::AddMemoryFile("settings.zxml", block.data(), uint32_t(block.size()));
		LoadSettingsFile("settings.zxml");
		TFile::AddMemoryFile("settings.zxml", nullptr, 0);
		TConfig::mConfigMap.clear();
	}
	return 0;
}
