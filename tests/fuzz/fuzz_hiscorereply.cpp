// Reads arbitrary bytes as a reply of the high-score service and as the local file's text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/debug.h"
#include "online/hiscores.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	SetDbgSink([](char const*) {});
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size > 1u << 16)
		return 0;
	std::string const text(reinterpret_cast<char const*>(data), size);
	TQmHiscores client(false);
	client.ParseReturnForErrors(text.c_str());
	client.ParseRememberedUserPreferences(text.c_str());
	client.ParseSavedLocalScores(text.c_str());
	client.ParseSavedMedals(text.c_str());
	client.BuildPreferencesText();
	return 0;
}
