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

namespace {

std::string Packed(uint8_t const* data, size_t size)
{
	uLongf packedSize = compressBound(uLong(size));
	std::string block(12 + packedSize, '\0');
	if (compress2(reinterpret_cast<Bytef*>(block.data() + 12), &packedSize, data, uLong(size), 1) != Z_OK)
		return std::string();
	block.resize(12 + packedSize);
	std::memcpy(block.data(), "ZXML", 4);
	for (int i = 0; i < 4; ++i) {
		block[4 + i] = char(uint32_t(packedSize) >> (8 * i));
		block[8 + i] = char(uint32_t(size) >> (8 * i));
	}
	return block;
}

} // namespace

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

	std::string block = Packed(data, size);
	if (!block.empty()) {
		TFile::AddMemoryFile("settings.zxml", block.data(), uint32_t(block.size()));
		LoadSettingsFile("settings.zxml");
		TFile::AddMemoryFile("settings.zxml", nullptr, 0);
		TConfig::mConfigMap.clear();
	}
	return 0;
}
