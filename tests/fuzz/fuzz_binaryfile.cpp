// Reads arbitrary bytes as a binary file of the game. The bytes also steer the reader: each
// record starts with a byte that picks the next value to read, as the owners of level,
// progress and animation files read strings, numbers and counted records. Reading stops when
// the file reports damage, as those owners do.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "files/file.h"
#include "base/debug.h"
#include "toolkit/files/binaryfile.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
	static bool quiet = [] {
		SetDbgSink([](char const*) {});
		return true;
	}();
	(void)quiet;
	if (size > 1u << 20)
		return 0;
	TFile::AddMemoryFile("fuzz.bin", data, static_cast<uint32_t>(size));
	OvGUI::BinaryFile f;
	if (f.openReadFile("fuzz.bin")) {
		while (!f.isDamaged() && f.bytesLeft() > 0) {
			switch (f.readUnsignedChar() % 8) {
			case 0: f.readInt(); break;
			case 1: f.readFloat(); break;
			case 2: f.readDouble(); break;
			case 3: f.readBoolean(); break;
			case 4: f.readString(); break;
			case 5: {
				// A counted list of (string, double) records.
				int32_t count = f.readInt();
				if (!f.countFits(count, 12))
					break;
				for (int32_t i = 0; i < count && !f.isDamaged(); ++i) {
					f.readString();
					f.readDouble();
				}
				break;
			}
			case 6: {
				int32_t count = f.readInt();
				if (!f.countFits(count, 1))
					break;
				std::vector<unsigned char> bytes(static_cast<size_t>(count));
				f.readUCharArray(bytes.data(), count);
				break;
			}
			default: f.readUnsignedChar(); break;
			}
		}
		f.close();
	}
	TFile::AddMemoryFile("fuzz.bin", nullptr, 0);
	return 0;
}
