#include "crypto/encrypt.h"

#include <cstring>
#include <vector>

#include "crypto/base64.h"
#include "crypto/blowfish.h"
#include "app/platform.h"
#include "base/debug.h"

namespace {

// The key text is always brought to this many characters, which decode to 9 key bytes.
constexpr uint32_t kKeyTextLength = 12;
constexpr uint32_t kKeyBytes = kKeyTextLength / BASE64_DECODE_INPUT * BASE64_DECODE_OUTPUT;

// The two built-in values of the key derivation. They are part of the format of everything
// ever enciphered (high scores, encrypted documents, cheat codes): changing either makes
// existing data unreadable. The tail uses Base64 alphabet characters and no padding, so
// the last decoded bytes always come from it.
constexpr char kKeyFiller = 'Q';
constexpr char kKeyTail[] = "v9Z";
static_assert(sizeof(kKeyTail) == 4);

} // namespace

str TEncrypt::GetConfiguredKeyText()
{
	return TPlatform::GetConfig(TPlatform::kEncryptionKey, kDefaultKeyText);
}

TEncrypt::TEncrypt(str keyText)
	: mCipher(std::make_unique<TBlowfish>())
{
	char text[kKeyTextLength];
	uint32_t given = keyText.length();
	for (uint32_t i = 0; i < kKeyTextLength; ++i)
		text[i] = i < given ? keyText[i] : kKeyFiller;
	std::memcpy(text + kKeyTextLength - 3, kKeyTail, 3);

	unsigned char key[kKeyBytes];
	static_assert(sizeof(key) == kKeyTextLength / 4 * 3);
	Base64Decode(key, text, kKeyTextLength);
	mCipher->Init(key, kKeyBytes);

	// Neither the key text nor the key outlives the constructor outside the cipher.
	std::memset(text, 0, sizeof(text));
	std::memset(key, 0, sizeof(key));
	mCipher->SetLastOutputSize(0);
}

TEncrypt::~TEncrypt() = default;

uint32_t TEncrypt::GetLastOutputSize() const
{
	return mCipher->GetLastOutputSize();
}

uint32_t TEncrypt::CopyOut(void const* bytes, uint32_t size, void* output)
{
	if (size > 0)
		std::memcpy(output, bytes, size);
	mCipher->SetLastOutputSize(size);
	return 0;
}

uint32_t TEncrypt::EncryptBinary(void const* data, uint32_t length, void* output, uint32_t outputSize, bool asBase64)
{
	int32_t enciphered = 0;
	std::unique_ptr<char[]> bytes;
	if (length <= uint32_t(TBlowfish::kMaxDataLength))
		bytes = mCipher->EncryptString(static_cast<char const*>(data), int32_t(length), &enciphered);
	if (!bytes) {
		WriteDbgError("TEncrypt::EncryptBinary: cannot encipher %u bytes", static_cast<unsigned>(length));
		mCipher->SetLastOutputSize(0);
		return 0;
	}

	uint32_t size = uint32_t(enciphered);
	if (!asBase64) {
		if (!output || outputSize < size)
			return size;
		return CopyOut(bytes.get(), size, output);
	}

	// The enciphered length is below 2^31, so its Base64 length and the zero byte fit.
	uint32_t needed = Base64EncodeGetLength(size) + 1;
	if (!output || outputSize < needed)
		return needed;
	uint32_t written = Base64Encode(output, bytes.get(), size);
	static_cast<char*>(output)[written] = '\0';
	mCipher->SetLastOutputSize(needed);
	return 0;
}

uint32_t TEncrypt::DecryptBinary(void const* data, uint32_t length, void* output, uint32_t outputSize, bool inputIsBase64)
{
	char const* cipherBytes = static_cast<char const*>(data);
	uint32_t cipherLength = length;
	std::vector<char> decoded;
	if (inputIsBase64 && length > 0 && data) {
		decoded.resize(Base64DecodeGetLength(length));
		cipherLength = Base64Decode(decoded.data(), data, length);
		cipherBytes = decoded.data();
	}

	int32_t plainLength = 0;
	std::unique_ptr<char[]> plain;
	if (cipherLength <= uint32_t(TBlowfish::kMaxDataLength))
		plain = mCipher->DecryptString(cipherBytes, int32_t(cipherLength), &plainLength);
	if (!plain) {
		WriteDbgError("TEncrypt::DecryptBinary: cannot decipher %u bytes", static_cast<unsigned>(length));
		mCipher->SetLastOutputSize(0);
		return 0;
	}

	uint32_t size = uint32_t(plainLength);
	if (!output || outputSize < size)
		return size;
	return CopyOut(plain.get(), size, output);
}

str TEncrypt::EncryptStr(str text)
{
	// The terminating zero is enciphered too, so that readers of the text stop at it.
	uint32_t length = text.length() + 1;
	uint32_t needed = EncryptBinary(text.c_str(), length, nullptr, 0, true);
	if (needed < 1)
		return str();
	std::vector<char> buffer(needed);
	if (EncryptBinary(text.c_str(), length, buffer.data(), needed, true) != 0)
		return str();
	return str(buffer.data());
}

str TEncrypt::DecryptStr(str text)
{
	uint32_t needed = DecryptBinary(text.c_str(), text.length(), nullptr, 0, true);
	if (needed < 1)
		return str();
	std::vector<char> buffer(needed);
	if (DecryptBinary(text.c_str(), text.length(), buffer.data(), needed, true) != 0)
		return str();
	// Up to the first zero byte, at most the deciphered length.
	return str(buffer.data(), needed);
}
