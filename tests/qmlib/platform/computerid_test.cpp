#include "platform/computerid.h"

#include "base/debug.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Fake sysfs and procfs trees that qmGetComputerId reads through VELLUMKIT_SYSFS_ROOT and
// VELLUMKIT_PROCFS_ROOT (with no routing table unless a test writes one), and an
// installation's folder for its secret.
class ComputerIdTest : public testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (fs::temp_directory_path() / "computerid-XXXXXX").string();
		ASSERT_NE(mkdtemp(pattern.data()), nullptr);
		mRoot = pattern;
		mNet = mRoot / "class" / "net";
		fs::create_directories(mNet);
		fs::create_directories(mRoot / "installation");
		setenv("VELLUMKIT_SYSFS_ROOT", mRoot.c_str(), 1);
		setenv("VELLUMKIT_PROCFS_ROOT", mRoot.c_str(), 1);
		SetDbgSink([this](EDbgLevel, char const* line) { mLog.push_back(line); });
	}

	void TearDown() override
	{
		SetDbgSink(nullptr);
		unsetenv("VELLUMKIT_SYSFS_ROOT");
		unsetenv("VELLUMKIT_PROCFS_ROOT");
		std::error_code ignored;
		fs::remove_all(mRoot, ignored);
	}

	str Installation() const { return (mRoot / "installation").c_str(); }
	fs::path SecretFile() const { return mRoot / "installation" / kComputerIdSecretFile; }
	str Id() const { return qmGetComputerId(Installation()); }
	// The id of the fingerprint under the installation's secret.
	str IdUnderSecret(int64_t fingerprint) const
	{
		TComputerIdSecret secret;
		EXPECT_TRUE(qmLoadComputerIdSecret(Installation(), secret));
		return qmComputerIdFromFingerprint(fingerprint, secret);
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

	// <procfs>/net/route with the kernel's column line and these rows.
	void WriteRoutes(std::string const& rows)
	{
		fs::create_directories(mRoot / "net");
		WriteFile(mRoot / "net" / "route",
			"Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n" +
				rows);
	}

	static int64_t Fingerprint()
	{
		int64_t fingerprint = 12345;
		EXPECT_TRUE(GetHardwareFingerprint(fingerprint));
		return fingerprint;
	}

	fs::path mRoot;
	fs::path mNet;
	std::vector<std::string> mLog;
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

	str id = Id();
	EXPECT_TRUE(IsPrintableId(id)) << id.c_str();
	EXPECT_EQ(Id(), id);
	EXPECT_EQ(id, IdUnderSecret(0x0000FFEEDDCCBBAAll));
}

TEST_F(ComputerIdTest, AddressesDifferingInOneByteGiveDifferentIds)
{
	AddInterface("eth0", "00:1b:63:84:45:e6");
	str const base = Id();
	for (int position = 0; position < 6; ++position) {
		std::string address = "00:1b:63:84:45:e6";
		address[size_t(position) * 3 + 1] ^= 1; // flips the low bit of one byte
		WriteFile(mNet / "eth0" / "address", address + "\n");
		str id = Id();
		EXPECT_TRUE(IsPrintableId(id));
		EXPECT_NE(id, base) << address;
	}
}

TEST_F(ComputerIdTest, NoInterfaceGivesTheCommonFallback)
{
	str const fallback = qmCommonComputerId();
	EXPECT_TRUE(IsPrintableId(fallback));
	EXPECT_EQ(uint32_t(uint64_t(kFallbackFingerprint) >> 32), 0xDEADBEEFu);
	EXPECT_EQ(uint32_t(uint64_t(kFallbackFingerprint)), 0xDEADBEEFu);

	// No interface at all.
	EXPECT_EQ(Fingerprint(), kFallbackFingerprint);
	EXPECT_EQ(Id(), fallback);

	// Loopback only, even when the default route names it.
	AddInterface("lo", "00:00:00:00:00:00", 772);
	WriteRoutes("lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n");
	EXPECT_EQ(Id(), fallback);

	// A missing tree.
	setenv("VELLUMKIT_SYSFS_ROOT", (mRoot / "nowhere").c_str(), 1);
	EXPECT_EQ(Id(), fallback);
	// The common id needs no secret.
	EXPECT_FALSE(fs::exists(SecretFile()));
}

// The primary interface exists but gives no address: fingerprint 0, its own id, and the
// next interface is not consulted.
TEST_F(ComputerIdTest, AnInterfaceWithoutAReadableAddressGivesFingerprintZero)
{
	AddInterface("wlan0", "12:34:56:78:9a:bc");
	char const* const bad[] = {nullptr, "", "aa:bb:cc", "zz:bb:cc:dd:ee:ff", "aabbccddeeff",
		"aa:bb:cc:dd:ee:ff0"};
	for (char const* address : bad) {
		SCOPED_TRACE(address ? address : "(no file)");
		fs::remove_all(mNet / "eth0");
		AddInterface("eth0", address);
		EXPECT_EQ(Fingerprint(), 0);
		EXPECT_EQ(Id(), IdUnderSecret(0));
	}
	EXPECT_NE(IdUnderSecret(0), qmCommonComputerId());
}

// The interface of the default route comes before the first by name; a table without a
// usable default route leaves the choice to the names.
TEST_F(ComputerIdTest, TheDefaultRouteChoosesThePrimaryInterface)
{
	AddInterface("br-0a1b", "02:42:00:00:00:01");
	AddInterface("docker0", "02:42:00:00:00:02");
	AddInterface("enp3s0", "00:1b:63:84:45:e6");
	AddInterface("wlp2s0", "00:1b:63:84:45:e7");
	AddInterface("lo", "00:00:00:00:00:00", 772);
	int64_t const byName = 0x01000000'4202ll;
	int64_t const wired = 0xE6458463'1B00ll;
	int64_t const wireless = 0xE7458463'1B00ll;

	struct Case {
		char const* name;
		char const* rows;
		int64_t fingerprint;
	} const cases[] = {
		{"default route", "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
		                  "enp3s0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
			wired},
		{"lowest metric wins", "enp3s0\t00000000\t0102A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
		                       "wlp2s0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
			wireless},
		{"equal metrics: first listed", "wlp2s0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
		                                "enp3s0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
			wireless},
		// Lines padded with blanks, as the kernel writes them.
		{"padded", "enp3s0\t00000000\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0        \n", wired},
		{"route that is down", "enp3s0\t00000000\t0102A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n", byName},
		{"no default route", "enp3s0\t0002A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n", byName},
		{"host route with zero mask only", "enp3s0\t0102A8C0\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
			byName},
		{"unknown interface", "tun7\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", byName},
		{"loopback", "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", byName},
		{"name leaving the folder", "../../x\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
			byName},
		{"garbled numbers", "enp3s0\t0000000G\t0102A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
		                    "wlp2s0\t00000000\t0102A8C0\t0003\t0\t0\t-1x\t00000000\t0\t0\t0\n",
			byName},
		{"short row", "enp3s0\t00000000\t0102A8C0\t0003\n", byName},
		{"empty table", "", byName},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		WriteRoutes(c.rows);
		EXPECT_EQ(Fingerprint(), c.fingerprint);
	}

	// A table of only a header line, or of binary noise, also falls back to the names.
	WriteFile(mRoot / "net" / "route", std::string("\0\xff\t\n\n\t\t", 7));
	EXPECT_EQ(Fingerprint(), byName);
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
	EXPECT_NE(Id(), qmCommonComputerId());
}

// The id is posted with the exit statistics: it must not give the address back. Each
// installation keys it with a secret of its own, so two installations on one machine have
// different ids and the id of one follows from no address alone (a search over the addresses
// of a card maker, 2^24 of them, finds nothing without the secret); one installation keeps
// its id from start to start.
TEST_F(ComputerIdTest, EachInstallationKeysTheIdWithASecretOfItsOwn)
{
	AddInterface("eth0", "00:1b:63:84:45:e6");
	int64_t const fingerprint = Fingerprint();
	str const first = Id();
	EXPECT_TRUE(IsPrintableId(first)) << first.c_str();
	EXPECT_EQ(Id(), first) << "the next start";

	// The secret: 32 bytes, made once, readable by its owner only.
	struct stat info;
	ASSERT_EQ(stat(SecretFile().c_str(), &info), 0);
	EXPECT_EQ(info.st_size, kComputerIdSecretBytes);
	EXPECT_EQ(info.st_mode & 07777, 0600u);
	std::ifstream in(SecretFile(), std::ios::binary);
	std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_EQ(Id(), first);
	std::ifstream again(SecretFile(), std::ios::binary);
	EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
		bytes) << "the secret is kept, not made anew";

	// Another installation of the same machine.
	fs::create_directories(mRoot / "other");
	str const other = qmGetComputerId((mRoot / "other").c_str());
	EXPECT_TRUE(IsPrintableId(other));
	EXPECT_NE(other, first);

	// Neither is the id the address gives under any key the program carries.
	EXPECT_NE(first, qmCommonComputerId());
	TComputerIdSecret zero{};
	EXPECT_NE(first, qmComputerIdFromFingerprint(fingerprint, zero));
	EXPECT_TRUE(mLog.empty()) << mLog.front();
}

// A secret file that cannot serve (no regular file, a file with other names, damaged) is
// replaced by a new secret, written whole and moved over it, with one line saying that the id
// changes: the installation gets an id of its own again instead of the common one for good.
// What a link or a hard link led to is left exactly as it was (never made private).
TEST_F(ComputerIdTest, ASecretThatCannotServeIsReplacedAndTheIdChanges)
{
	AddInterface("eth0", "00:1b:63:84:45:e6");
	std::string const good(size_t(kComputerIdSecretBytes), 'k');
	fs::path const outside = mRoot / "elsewhere";
	struct Case {
		char const* what;
		std::function<void(fs::path const& file)> make;
		char const* reason;
		bool leadsOutside; // the file led to "elsewhere", which must stay as it was
	} const cases[] = {
		{"a pipe in its place", [](fs::path const& f) { mkfifo(f.c_str(), 0600); },
			"not a regular file", false},
		{"cut short", [&](fs::path const& f) { std::ofstream(f) << good.substr(1); }, "damaged",
			false},
		{"too long", [&](fs::path const& f) { std::ofstream(f) << good << 'k'; }, "damaged", false},
		{"empty", [](fs::path const& f) { std::ofstream{f}; }, "damaged", false},
		{"a symbolic link", [&](fs::path const& f) { fs::create_symlink(outside, f); }, "a link",
			true},
		{"a dangling symbolic link",
			[&](fs::path const& f) { fs::create_symlink(mRoot / "nothing", f); }, "a link", false},
		{"a hard link", [&](fs::path const& f) { fs::create_hard_link(outside, f); }, "hard link",
			true},
	};
	for (Case const& c : cases) {
		SCOPED_TRACE(c.what);
		fs::remove_all(mRoot / "installation");
		fs::create_directories(mRoot / "installation");
		// Someone else's file of the right size, readable by all.
		fs::remove(outside);
		std::ofstream(outside) << good;
		fs::permissions(outside, fs::perms(0644));
		c.make(SecretFile());
		mLog.clear();
		str const id = Id();
		ASSERT_EQ(mLog.size(), 1u);
		EXPECT_NE(mLog[0].find(SecretFile().string()), std::string::npos) << mLog[0];
		EXPECT_NE(mLog[0].find(c.reason), std::string::npos) << mLog[0];
		EXPECT_NE(mLog[0].find("id changes"), std::string::npos) << mLog[0];
		EXPECT_NE(id, qmCommonComputerId());
		EXPECT_TRUE(IsPrintableId(id));

		// A new secret of its own: a private regular file with one name, kept from now on.
		struct stat info;
		ASSERT_EQ(lstat(SecretFile().c_str(), &info), 0);
		EXPECT_TRUE(S_ISREG(info.st_mode));
		EXPECT_EQ(info.st_nlink, 1u);
		EXPECT_EQ(info.st_size, kComputerIdSecretBytes);
		EXPECT_EQ(info.st_mode & 07777, 0600u);
		mLog.clear();
		EXPECT_EQ(Id(), id) << "the next start";
		EXPECT_TRUE(mLog.empty()) << mLog.front();
		// Nothing left beside it.
		EXPECT_EQ(std::distance(fs::directory_iterator(mRoot / "installation"),
			          fs::directory_iterator()), 1);

		ASSERT_EQ(stat(outside.c_str(), &info), 0);
		EXPECT_EQ(info.st_mode & 07777, 0644u) << "the file a link led to";
		std::ifstream in(outside, std::ios::binary);
		EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), good);
		if (c.leadsOutside)
			EXPECT_EQ(info.st_nlink, 1u);
	}
}

// An installation that cannot keep a secret gets the common id, with one line naming the file.
TEST_F(ComputerIdTest, WithoutASecretTheCommonIdIsUsed)
{
	AddInterface("eth0", "00:1b:63:84:45:e6");
	// A folder in its place cannot be replaced, and is left as it is.
	fs::create_directory(SecretFile());
	mLog.clear();
	EXPECT_EQ(Id(), qmCommonComputerId());
	ASSERT_EQ(mLog.size(), 1u);
	EXPECT_NE(mLog[0].find(SecretFile().string()), std::string::npos) << mLog[0];
	EXPECT_NE(mLog[0].find("not a regular file"), std::string::npos) << mLog[0];
	EXPECT_TRUE(fs::is_directory(SecretFile()));

	// No folder to keep it in: none given, or one that cannot be made.
	std::ofstream(mRoot / "a file") << "x";
	for (str const& folder : {str(), str((mRoot / "a file" / "below").c_str())}) {
		SCOPED_TRACE(folder.c_str());
		mLog.clear();
		EXPECT_EQ(qmGetComputerId(folder), qmCommonComputerId());
		EXPECT_EQ(mLog.size(), 1u);
	}
}

TEST_F(ComputerIdTest, ASecretOthersMayReadIsMadePrivateAndKept)
{
	AddInterface("eth0", "00:1b:63:84:45:e6");
	str const id = Id();
	fs::permissions(SecretFile(), fs::perms::owner_read | fs::perms::owner_write |
			fs::perms::group_read | fs::perms::others_read);
	EXPECT_EQ(Id(), id);
	struct stat info;
	ASSERT_EQ(stat(SecretFile().c_str(), &info), 0);
	EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// No character depends on one byte alone: a change of one bit anywhere in the fingerprint
// changes most characters, never only those of one place. Ids are compared across runs (the
// per-machine switch of the settings): the mapping is fixed, and so is the common id.
TEST(ComputerId, TheMappingSpreadsEveryBitAndIsFixed)
{
	TComputerIdSecret secret;
	std::iota(std::begin(secret), std::end(secret), uint8_t(1));
	int64_t const fingerprints[] = {0, 0x0000FFEEDDCCBBAAll, 0x0000E6458463'1B00ll,
		kFallbackFingerprint};
	for (int64_t fingerprint : fingerprints) {
		str const id = qmComputerIdFromFingerprint(fingerprint, secret);
		EXPECT_TRUE(IsPrintableId(id)) << id.c_str();
		for (int bit = 0; bit < 64; ++bit) {
			SCOPED_TRACE(testing::Message() << std::hex << fingerprint << " bit " << std::dec << bit);
			str const other =
				qmComputerIdFromFingerprint(int64_t(uint64_t(fingerprint) ^ (1ull << bit)), secret);
			int changed = 0;
			for (uint32_t i = 0; i < 16; ++i)
				changed += id[i] != other[i];
			EXPECT_GE(changed, 9);
		}
	}
	EXPECT_STREQ(qmComputerIdFromFingerprint(0x0000FFEEDDCCBBAAll, secret).c_str(),
		"AA2KTZ7MYSN5CHPN");
	EXPECT_STREQ(qmCommonComputerId().c_str(), "ZX9PFFZW2NGK99TK");
}

TEST(ComputerId, ThisMachineHasAStableId)
{
	unsetenv("VELLUMKIT_SYSFS_ROOT");
	unsetenv("VELLUMKIT_PROCFS_ROOT");
	std::string pattern = (fs::temp_directory_path() / "computerid-XXXXXX").string();
	ASSERT_NE(mkdtemp(pattern.data()), nullptr);
	str id = qmGetComputerId(pattern.c_str());
	EXPECT_TRUE(IsPrintableId(id)) << id.c_str();
	EXPECT_EQ(qmGetComputerId(pattern.c_str()), id);
	std::error_code ignored;
	fs::remove_all(pattern, ignored);
}

} // namespace
