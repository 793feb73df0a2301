// Reads arbitrary bytes as the local high-score file: as they stand, and enciphered with a
// matching checksum so that the text reaches the parsers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/debug.h"
#include "crypto/encrypt.h"
#include "files/file.h"
#include "online/hiscores.h"

// Each input goes through Load twice, raw and then enciphered, and an input that cannot be
// enciphered gets only the raw pass.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	SetDbgSink([](char const*) {});
	return 0;
}

namespace {

void Load(std::vector<unsigned char> const& bytes)
{
	TFile::AddMemoryFile(TQmHiscores::kFileName, bytes.data(), uint32_t(bytes.size()));
	{
		// The inner scope destroys the client while the memory file is still registered.
		TQmHiscores client(false);
		client.BuildPreferencesText();
	}
	TFile::AddMemoryFile(TQmHiscores::kFileName, nullptr, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	if (size > 1u << 16)
		return 0;
	Load(std::vector<unsigned char>(data, data + size));

	TEncrypt cipher(TEncrypt::GetConfiguredKeyText());
	// With no output buffer the call only gives the enciphered size, which fixes the layout: that
	// many bytes, then 8 for the enciphered checksum.
	uint32_t const needed = cipher.EncryptBinary(data, uint32_t(size), nullptr, 0, false);
	std::vector<unsigned char> file(needed + 8, 0);
	if (cipher.EncryptBinary(data, uint32_t(size), file.data(), needed, false) != 0)
		return 0;
	// The sum covers the enciphered bytes, not the plain input, so it must follow the encryption.
	uint32_t const sum = TQmHiscores::Checksum(file.data(), needed);
	// Lowest byte first on any host: 0x11223344 becomes 44 33 22 11.
	unsigned char const lanes[4] = {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)};
	if (cipher.EncryptBinary(lanes, 4, file.data() + needed, 8, false) != 0)
		return 0;
	Load(file);
	return 0;
}
