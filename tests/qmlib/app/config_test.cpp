/*
 * Exercises the string settings kept in the static map TConfig::mConfigMap, through TPlatform's
 * static accessors. Some tests use the map with no platform object; others construct a TPlatform,
 * which adds its own keys and empties the map again when destroyed. Because the map is shared by
 * the whole process, the order of writes matters, both before a platform is constructed and
 * between the cheat code and its key.
 */
#include "base/config.h"
#include "crypto/encrypt.h"
#include "app/platform.h"
#include "platform/platformdata.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ConfigTest : public ::testing::Test {
protected:
	// The map outlives the fixture, so a key left behind would spoil later checks of its size or
	// of absent keys.
	void TearDown() override { TConfig::mConfigMap.clear(); }
};

TEST_F(ConfigTest, GetConfigReturnsDefaultWithoutStoringIt)
{
	// Two different defaults for one key: had the first call stored "one", the second would return
	// it instead of "two".
	EXPECT_EQ(TPlatform::GetConfig("absent", "one"), str("one"));
	EXPECT_EQ(TPlatform::GetConfig("absent", "two"), str("two"));
	EXPECT_EQ(TConfig::mConfigMap.count(str("absent")), 0u);
}

TEST_F(ConfigTest, SetConfigReplacesAndKeysAreCaseSensitive)
{
	TPlatform::SetConfig("Key", "first");
	TPlatform::SetConfig("Key", "second");
	TPlatform::SetConfig("key", "lower");
	EXPECT_EQ(TPlatform::GetConfig("Key", ""), str("second"));
	EXPECT_EQ(TPlatform::GetConfig("key", ""), str("lower"));
	EXPECT_EQ(TConfig::mConfigMap.size(), 2u);
}

TEST_F(ConfigTest, IsEnabledReadsTheValueAsAnInteger)
{
	struct TCase {
		char const* value; // null: key absent
		bool enabled;
	};
	// Leading blanks and trailing letters are tolerated, so "  7x" counts as 7; text without a
	// leading number counts as 0.
	for (TCase c : {TCase{"1", true}, TCase{"12", true}, TCase{"-1", true}, TCase{"0", false},
	                TCase{"abc", false}, TCase{nullptr, false}, TCase{"  7x", true},
	                TCase{"", false}}) {
		// Without this the null case would still find "abc" from the case before.
		TConfig::mConfigMap.clear();
		if (c.value)
			TPlatform::SetConfig("flag", c.value);
		EXPECT_EQ(TPlatform::IsEnabled("flag"), c.enabled) << (c.value ? c.value : "(absent)");
	}
}

TEST_F(ConfigTest, PlatformConstructorFillsKeysAndDestructorClearsThem)
{
	TPlatform::SetConfig(TPlatform::kUTF8Mode, "1");
	TPlatform::SetConfig(TPlatform::kGameName, "orvanesabrenauts");
	{
		// The inner block ends the platform's life early, so the checks after it see what the
		// destructor did.
		TPlatform platform(new TPlatformData(0, nullptr, false));
		EXPECT_EQ(TPlatform::GetInstance(), &platform);
		EXPECT_EQ(TPlatform::GetConfig("utf8modeinit", "<absent>"), str("1"));
		EXPECT_EQ(TPlatform::GetConfig("memorymax", ""), str("100000000"));
		EXPECT_EQ(TPlatform::GetConfig("texturememorymax", ""), str("100000000"));
		EXPECT_EQ(TPlatform::GetConfig(TPlatform::kComputerId, "").length(), 16u);
		EXPECT_EQ(TPlatform::GetConfig("stringtest", "<absent>"), str("<absent>"));
		// Later changes of "utf8mode" leave the copy as it was.
		TPlatform::SetConfig(TPlatform::kUTF8Mode, "0");
		EXPECT_EQ(TPlatform::GetConfig("utf8modeinit", ""), str("1"));
	}
	EXPECT_EQ(TPlatform::GetInstance(), nullptr);
	EXPECT_TRUE(TConfig::mConfigMap.empty());
}

TEST_F(ConfigTest, UnsetUtf8ModeCopiesAsEmpty)
{
	TPlatform platform(new TPlatformData(0, nullptr, false));
	// The default "<absent>" tells a key stored as empty from one never stored.
	EXPECT_EQ(TPlatform::GetConfig("utf8modeinit", "<absent>"), str(""));
}

TEST_F(ConfigTest, StringTestSwitchFromCommandLine)
{
	char const* argv[] = {"game", "--stringtest"};
	TPlatform platform(new TPlatformData(2, argv, false));
	EXPECT_EQ(TPlatform::GetConfig("stringtest", ""), str("1"));
}

} // namespace

// The cheat gate decides at whichever of key and code is set second, and only a code that
// enciphers this machine's id under the game's key switches cheats on.
TEST_F(ConfigTest, CheatGateComparesTheDecipheredCodeWithTheComputerId)
{
	str const keyText = "testKey00042";
	TPlatform::SetConfig(TPlatform::kComputerId, "ABCDEFGHJKLMNPQR");
	str const goodCode = TEncrypt(keyText).EncryptStr("ABCDEFGHJKLMNPQR");
	// Differs from the computer id in its last letter only, S for R.
	str const otherCode = TEncrypt(keyText).EncryptStr("ABCDEFGHJKLMNPQS");

	TPlatform::SetConfig(kCheatCode, goodCode);
	// The code alone writes nothing, not even "0".
	EXPECT_EQ(TPlatform::GetConfig(TPlatform::kCheatMode, "absent"), str("absent"));
	TPlatform::SetConfig(TPlatform::kEncryptionKey, keyText);
	EXPECT_EQ(TPlatform::GetConfig(TPlatform::kCheatMode, ""), str("1"));

	TPlatform::SetConfig(kCheatCode, otherCode);
	EXPECT_EQ(TPlatform::GetConfig(TPlatform::kCheatMode, ""), str("0"));
	TPlatform::SetConfig(kCheatCode, "not a code");
	EXPECT_EQ(TPlatform::GetConfig(TPlatform::kCheatMode, ""), str("0"));
	// The matching code goes back first, so the wrong key alone accounts for the final "0".
	TPlatform::SetConfig(kCheatCode, goodCode);
	TPlatform::SetConfig(TPlatform::kEncryptionKey, "otherKey1234");
	EXPECT_EQ(TPlatform::GetConfig(TPlatform::kCheatMode, ""), str("0"));
}
