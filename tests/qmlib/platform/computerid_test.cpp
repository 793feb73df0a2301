#include "platform/computerid.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A fake sysfs tree that qmGetComputerId reads through VELLUMKIT_SYSFS_ROOT.
class ComputerIdTest : public testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (fs::temp_directory_path() / "computerid-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		mRoot = pattern;
		mNet = mRoot / "class" / "net";
		fs::create_directories(mNet);
		setenv("VELLUMKIT_SYSFS_ROOT", mRoot.c_str(), 1);
	}

	void TearDown() override
	{
		unsetenv("VELLUMKIT_SYSFS_ROOT");
		std::error_code ignored;
		fs::remove_all(mRoot, ignored);
	}

	static void WriteFile(fs::path const& file, std::string const& text)
	{
		std::ofstream(file) << text;
	}

	// An interface folder with an address file (none when address is null) and a type.
	void AddInterface(std::string const& name, char const* address, int type = 1)
	{
		fs::create_directories(mNet / name);
		if (address)
			WriteFile(mNet / name / "address", std::string(address) + "\n");
		WriteFile(mNet / name / "type", std::to_string(type) + "\n");
	}

	static int64_t Fingerprint()
	{
		int64_t fingerprint = 12345;
		EXPECT_TRUE(GetHardwareFingerprint(fingerprint));
		return fingerprint;
	}

	fs::path mRoot;
	fs::path mNet;
};

bool IsPrintableId(str const& id)
{
	if (id.length() != 16)
		return false;
	for (uint32_t i = 0; i < 16; ++i)
		if (id[i] < 0x21 || id[i] > 0x7E)
			return false;
	return true;
}

TEST_F(ComputerIdTest, AddressBytesFillTheFingerprintFromTheLeastSignificant)
{
	AddInterface("eth0", "aa:bb:cc:dd:ee:ff");
	EXPECT_EQ(Fingerprint(), int64_t(0x0000FFEEDDCCBBAAll));

	str id = qmGetComputerId();
	EXPECT_TRUE(IsPrintableId(id)) << id.c_str();
	EXPECT_EQ(qmGetComputerId(), id);
	EXPECT_EQ(id, qmComputerIdFromFingerprint(0x0000FFEEDDCCBBAAll));
}

TEST_F(ComputerIdTest, AddressesDifferingInOneByteGiveDifferentIds)
{
	AddInterface("eth0", "00:1b:63:84:45:e6");
	str const base = qmGetComputerId();
	for (int position = 0; position < 6; ++position) {
		std::string address = "00:1b:63:84:45:e6";
		address[size_t(position) * 3 + 1] ^= 1; // flips the low bit of one byte
		WriteFile(mNet / "eth0" / "address", address + "\n");
		str id = qmGetComputerId();
		EXPECT_TRUE(IsPrintableId(id));
		EXPECT_NE(id, base) << address;
	}
}

TEST_F(ComputerIdTest, NoReadableAddressGivesTheCommonFallback)
{
	str const fallback = qmComputerIdFromFingerprint(kFallbackFingerprint);
	EXPECT_TRUE(IsPrintableId(fallback));
	EXPECT_EQ(uint32_t(uint64_t(kFallbackFingerprint) >> 32), 0xDEADBEEFu);
	EXPECT_EQ(uint32_t(uint64_t(kFallbackFingerprint)), 0xDEADBEEFu);

	// No interface at all.
	EXPECT_EQ(Fingerprint(), kFallbackFingerprint);
	EXPECT_EQ(qmGetComputerId(), fallback);

	// Loopback only.
	AddInterface("lo", "00:00:00:00:00:00", 772);
	EXPECT_EQ(qmGetComputerId(), fallback);

	// The first real interface has no usable address: the next one is not consulted.
	AddInterface("wlan0", "12:34:56:78:9a:bc");
	char const* const bad[] = {nullptr, "", "aa:bb:cc", "zz:bb:cc:dd:ee:ff", "aabbccddeeff", "aa:bb:cc:dd:ee:ff0"};
	for (char const* address : bad) {
		fs::remove_all(mNet / "eth0");
		AddInterface("eth0", address);
		EXPECT_EQ(Fingerprint(), kFallbackFingerprint) << (address ? address : "(no file)");
	}

	// A missing tree.
	setenv("VELLUMKIT_SYSFS_ROOT", (mRoot / "nowhere").c_str(), 1);
	EXPECT_EQ(qmGetComputerId(), fallback);
}

TEST_F(ComputerIdTest, TakesTheFirstNonLoopbackInterfaceInNameOrder)
{
	// Created out of order; loopback by name and by type; a plain file beside the
	// interfaces (as "bonding_masters" is in the real tree) sorts first and is no interface.
	AddInterface("wlan0", "02:00:00:00:00:03");
	AddInterface("eth1", "02:00:00:00:00:02");
	AddInterface("eth0", "02:00:00:00:00:01");
	AddInterface("dummy-lb", "02:00:00:00:00:09", 772);
	AddInterface("lo", "00:00:00:00:00:00", 772);
	WriteFile(mNet / "Bonding_masters", "\n");
	EXPECT_EQ(Fingerprint(), int64_t(0x010000000002ll));

	// Interfaces in the real tree are links to their device folders.
	fs::create_directories(mRoot / "devices" / "virtual" / "net" / "br0");
	WriteFile(mRoot / "devices" / "virtual" / "net" / "br0" / "address", "02:00:00:00:00:04\n");
	fs::create_directory_symlink(mRoot / "devices" / "virtual" / "net" / "br0", mNet / "br0");
	EXPECT_EQ(Fingerprint(), int64_t(0x040000000002ll));
}

TEST_F(ComputerIdTest, LongerAndZeroAddresses)
{
	// Only the first six bytes of a longer hardware address count.
	AddInterface("ib0", "80:00:02:08:fe:80:00:00:00:00:00:00:00:02:c9:03:00:0a:1b:2c");
	EXPECT_EQ(Fingerprint(), int64_t(0x80FE08020080ll));

	// An all-zero address is read as it is: fingerprint 0, not the fallback.
	fs::remove_all(mNet / "ib0");
	AddInterface("tun0", "00:00:00:00:00:00");
	EXPECT_EQ(Fingerprint(), 0);
	EXPECT_NE(qmGetComputerId(), qmComputerIdFromFingerprint(kFallbackFingerprint));
}

TEST(ComputerId, ThisMachineHasAStableId)
{
	unsetenv("VELLUMKIT_SYSFS_ROOT");
	str id = qmGetComputerId();
	EXPECT_TRUE(IsPrintableId(id)) << id.c_str();
	EXPECT_EQ(qmGetComputerId(), id);
}

} // namespace
