// The program entry: VellumkitInit and Main run through the real start-up hand-off over
// temporary folders, with the game proper replaced by a recorder.
#include "game/screens/entry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/config.h"
#include "crypto/encrypt.h"
#include "files/file.h"
#include "app/platform.h"
#include "render/renderer.h"
#include "platform/exec.h"
#include "qmlib/platform/tempfolders.h"

namespace {

// What the game proper saw of the configuration.
struct TSeen {
	int calls = 0;
	std::string cheatMode;
	std::string encryptionKey;
	std::string vsync;
	std::string userDir;
	bool fpsOverlay = true;
};
TSeen gSeen;

std::string Config(char const* key)
{
	return TPlatform::GetConfig(key, "<absent>").c_str();
}

} // namespace

// Stands in for the game proper.
void OvGUImain()
{
	++gSeen.calls;
	gSeen.cheatMode = Config(TPlatform::kCheatMode);
	gSeen.encryptionKey = Config(TPlatform::kEncryptionKey);
	gSeen.vsync = Config(TPlatform::kVsyncWindowedMode);
	gSeen.userDir = TFile::mUserDir.c_str();
	gSeen.fpsOverlay = TRenderer::GetInstance()->GetFpsOption();
}

namespace {

char const kMachine[] = "ABCDEFGHJKLMNPQR";
char const kTestKey[] = "testKey00042";

std::string Code(char const* key, char const* id)
{
	return TEncrypt(key).EncryptStr(id).c_str();
}

struct TEntryCase {
	char const* name;
	char const* settingsKey; // null: the settings file sets no key
	std::string cheat;       // empty: no switch
	char const* cheatMode;
	char const* encryptionKey;
};

std::ostream& operator<<(std::ostream& out, TEntryCase const& c) { return out << c.name; }

class EntryTest : public ::testing::TestWithParam<TEntryCase> {
protected:
	void SetUp() override
	{
		setenv("SDL_VIDEODRIVER", "dummy", 0);
		gSeen = TSeen();
		TConfig::mConfigMap.clear();
	}
	void TearDown() override { TConfig::mConfigMap.clear(); }

	platformtest::TTempFolders mFolders;
};

// The cheat gate end to end: the settings file overrides the machine's id (and maybe the
// key); the command line brings the enciphered code; Main's key decides unless the settings
// file already set one.
TEST_P(EntryTest, CheatGateAndEntrySettings)
{
	TEntryCase const& c = GetParam();
	std::string settings = std::string("<settings><computerid>") + kMachine + "</computerid>";
	if (c.settingsKey)
		settings += std::string("<encryptionkey>") + c.settingsKey + "</encryptionkey>";
	settings += "</settings>";
	platformtest::TTempFolders::Put(mFolders.Resources() / "assets" / "settings.xml", settings);

	std::string cheat = "--cheat=" + c.cheat;
	std::vector<char const*> argv = {"orvanesabrenauts"};
	if (!c.cheat.empty())
		argv.push_back(cheat.c_str());
	VellumkitInit();
	QuillmoorExec(int(argv.size()), argv.data(), Main, false);

	EXPECT_EQ(gSeen.calls, 1);
	EXPECT_EQ(gSeen.cheatMode, c.cheatMode);
	EXPECT_EQ(gSeen.encryptionKey, c.encryptionKey);
	EXPECT_EQ(gSeen.vsync, "1");
	EXPECT_FALSE(gSeen.fpsOverlay);
	// VellumkitInit's names lay out the folders.
	EXPECT_EQ(gSeen.userDir, (mFolders.DataHome() / "orvanegames" / "orvanesabrenauts").string());
	EXPECT_EQ(TPlatform::GetInstance(), nullptr);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, EntryTest, ::testing::Values(
	TEntryCase{"SettingsKeyAndMatchingCode", kTestKey, Code(kTestKey, kMachine), "1", kTestKey},
	TEntryCase{"SettingsKeyAndCodeOfAnotherMachine", kTestKey, Code(kTestKey, "ABCDEFGHJKLMNPQS"),
		"0", kTestKey},
	TEntryCase{"CodeUnderTheWrongKey", kTestKey, Code(TEncrypt::kDefaultKeyText, kMachine), "0",
		kTestKey},
	TEntryCase{"DefaultKeyAndMatchingCode", nullptr, Code(TEncrypt::kDefaultKeyText, kMachine), "1",
		TEncrypt::kDefaultKeyText},
	TEntryCase{"DefaultKeyAndGarbage", nullptr, "garbage", "0", TEncrypt::kDefaultKeyText},
	TEntryCase{"NoCode", kTestKey, "", "<absent>", kTestKey}),
	[](auto const& info) { return std::string(info.param.name); });
// clang-format on

TEST(EntryKeyTest, BuiltInKeyIsTheFrameworkDefault)
{
	EXPECT_STREQ(ENCRYPTION_KEY, TEncrypt::kDefaultKeyText);
	EXPECT_EQ(std::string(ENCRYPTION_KEY).size(), 12u);
}

} // namespace
