#include "crypto/encrypt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/base64.h"
#include "base/config.h"
#include "app/platform.h"
#include "support/logexpect.h"

namespace {

constexpr char kKeyText[] = "7Q2WXr9mKZZP";

TEST(TEncrypt, StrRoundTrips)
{
	char const* const texts[] = {"", "a", "1234567", "12345678", "hello world",
	                             "caf\xC3\xA9 with <xml attr=\"1\"/> and more text to span blocks"};
	TEncrypt encrypt(kKeyText);
	for (char const* text : texts) {
		SCOPED_TRACE(text);
		str enciphered = encrypt.EncryptStr(text);
		EXPECT_GT(enciphered.length(), 0u);
		EXPECT_EQ(enciphered.length() % 4, 0u);
		EXPECT_EQ(enciphered.find(str("hello")), str::kNotFound);
		EXPECT_EQ(encrypt.DecryptStr(enciphered), str(text));
		// Another object with the same key text reads it.
		EXPECT_EQ(TEncrypt(kKeyText).DecryptStr(enciphered), str(text));
	}
}

// Only the first nine characters of the key text make the key: shorter texts are filled,
// longer ones cut, and the last three of the twelve are always replaced.
TEST(TEncrypt, KeyDerivationUsesTheFirstNineCharacters)
{
	str const reference = TEncrypt("7Q2WXr9mKZZP").EncryptStr("secret");
	char const* const alike[] = {"7Q2WXr9mKabc", "7Q2WXr9mK+/=", "7Q2WXr9mKZZ", "7Q2WXr9mKZZPX", "7Q2WXr9mK"};
	for (char const* key : alike)
		EXPECT_EQ(TEncrypt(key).EncryptStr("secret"), reference) << key;

	char const* const different[] = {"8Q2WXr9mKZZP", "7Q2WXr9mLZZP", "7Q2WXr9m", ""};
	for (char const* key : different) {
		SCOPED_TRACE(key);
		str enciphered = TEncrypt(key).EncryptStr("secret");
		EXPECT_NE(enciphered, reference);
		EXPECT_EQ(TEncrypt(key).DecryptStr(enciphered), str("secret"));
	}
}

TEST(TEncrypt, BinarySizeQueryProtocol)
{
	TEncrypt encrypt(kKeyText);
	EXPECT_EQ(encrypt.GetLastOutputSize(), 0u);
	char const data[] = "0123456789"; // 10 bytes enciphered: 16

	for (bool asBase64 : {false, true}) {
		SCOPED_TRACE(asBase64);
		uint32_t needed = encrypt.EncryptBinary(data, 10, nullptr, 0, asBase64);
		EXPECT_EQ(needed, asBase64 ? Base64EncodeGetLength(16) + 1 : 16u);

		// Too small a buffer: the size again, nothing written.
		std::vector<char> small(needed - 1, '#');
		EXPECT_EQ(encrypt.EncryptBinary(data, 10, small.data(), needed - 1, asBase64), needed);
		EXPECT_EQ(small, std::vector<char>(needed - 1, '#'));

		std::vector<char> out(needed + 4, '#');
		EXPECT_EQ(encrypt.EncryptBinary(data, 10, out.data(), needed, asBase64), 0u);
		EXPECT_EQ(encrypt.GetLastOutputSize(), needed);
		EXPECT_EQ(out[needed], '#');
		if (asBase64) {
			EXPECT_EQ(out[needed - 1], '\0');
		}

		// Deciphering follows the same protocol. The Base64 text is read without its zero.
		uint32_t inputLength = asBase64 ? needed - 1 : needed;
		uint32_t plainSize = encrypt.DecryptBinary(out.data(), inputLength, nullptr, 0, asBase64);
		EXPECT_EQ(plainSize, 10u);
		char plain[10];
		EXPECT_EQ(encrypt.DecryptBinary(out.data(), inputLength, plain, 9, asBase64), 10u);
		EXPECT_EQ(encrypt.DecryptBinary(out.data(), inputLength, plain, 10, asBase64), 0u);
		EXPECT_EQ(encrypt.GetLastOutputSize(), 10u);
		EXPECT_EQ(std::string(plain, 10), std::string(data, 10));
	}
}

TEST(TEncrypt, BadInputGivesNothing)
{
	TEncrypt encrypt(kKeyText);
	char out[64];
	TExpectLogErrors badData("bad data (5 bytes)", 2);
	TExpectLogErrors cannotEncipher("cannot encipher 5 bytes", 1);
	TExpectLogErrors cannotDecipher("cannot decipher 5 bytes", 1);
	EXPECT_EQ(encrypt.EncryptBinary(nullptr, 5, out, sizeof(out), false), 0u);
	EXPECT_EQ(encrypt.GetLastOutputSize(), 0u);
	EXPECT_EQ(encrypt.DecryptBinary(nullptr, 5, out, sizeof(out), true), 0u);
	EXPECT_EQ(encrypt.GetLastOutputSize(), 0u);

	// Text that is no enciphered data deciphers to garbage or nothing, never crashes.
	EXPECT_EQ(encrypt.DecryptStr(""), str());
	for (char const* junk : {"!", "====", "not base64 at all \xFF\xFE", "QUJD"})
		encrypt.DecryptStr(junk);
	// A wrong key reads garbage, not the text.
	EXPECT_NE(TEncrypt("otherkeytext").DecryptStr(encrypt.EncryptStr("secret")), str("secret"));
}

TEST(TEncrypt, KeyTextIsTheEncryptionKeySetting)
{
	TConfig::mConfigMap.erase(str(TPlatform::kEncryptionKey));
	EXPECT_EQ(TEncrypt::GetConfiguredKeyText(), str(TEncrypt::kDefaultKeyText));

	TPlatform::SetConfig(TPlatform::kEncryptionKey, "AnotherKey12");
	EXPECT_EQ(TEncrypt::GetConfiguredKeyText(), str("AnotherKey12"));
	str enciphered = TEncrypt(TEncrypt::GetConfiguredKeyText()).EncryptStr("x");
	EXPECT_EQ(TEncrypt("AnotherKey12").DecryptStr(enciphered), str("x"));
	TConfig::mConfigMap.erase(str(TPlatform::kEncryptionKey));
}

} // namespace
