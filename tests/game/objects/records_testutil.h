#pragma once

// Shared fixture of the level-object tests: the tile fixture (file layer, recording renderer,
// image map "tiles", tile definitions given as text) plus byte builders for hand-made records
// and a writer and reader of records in memory.

#include "game/levels/tiles_testutil.h"
#include "game/singletons_testutil.h"

#include "base/byteorder.h"
#include "game/characters/pathnodes.h"
#include "game/objects/objectrecords.h"
#include "toolkit/files/binaryfile.h"

#include <cstring>
#include <functional>
#include <string>

namespace objtest {

using tiletest::Int;
using tiletest::String;

inline std::string Double(double v)
{
	uint64_t bits;
	std::memcpy(&bits, &v, 8);
	return Int(int32_t(uint32_t(bits))) + Int(int32_t(uint32_t(bits >> 32)));
}

class RecordsTest : public tiletest::TilesTest {
protected:
	// The level files hold the objects' and the path nodes' records.
	void SetUp() override
	{
		tiletest::TilesTest::SetUp();
		ObjectRecords::registerWithLevels();
		PathNodes::registerWithLevels();
	}
	void TearDown() override
	{
		gametest::LeaveNothingBehind();
		tiletest::TilesTest::TearDown();
	}
	// What a writer put into a file below the user folder.
	std::string written(std::function<void(OvGUI::BinaryFile&)> const& write)
	{
		OvGUI::BinaryFile f;
		EXPECT_TRUE(f.openWriteFile("user:rec.bin"));
		write(f);
		EXPECT_TRUE(f.close());
		return Disk("user/rec.bin");
	}
	// A reader over the given bytes.
	void openBytes(OvGUI::BinaryFile& f, std::string const& bytes)
	{
		memory = bytes;
		TFile::AddMemoryFile("mem.bin", memory.data(), uint32_t(memory.size()));
		ASSERT_TRUE(f.openReadFile("mem.bin"));
	}

	std::string memory;
};

} // namespace objtest
