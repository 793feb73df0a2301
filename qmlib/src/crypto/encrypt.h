#pragma once

#include <cstdint>
#include <memory>

#include "base/str.h"

class TBlowfish;

// Blowfish under a key derived from a key text, with the enciphered bytes given either as
// they are or as Base64 text. The program's users (encrypted documents, the local
// high-score data, medal submission, the cheat-code check) construct it from the key text
// of the "encryptionkey" setting, GetConfiguredKeyText().
//
// Key derivation (part of the format of everything enciphered: a reader must use the same
// key text and the same two built-in values as the writer):
//   1. A key text that is not exactly 12 characters long gets 12 filler characters
//      appended and is cut to its first 12.
//   2. Its last three characters are replaced by a built-in three-character tail.
//   3. The 12 characters are Base64-decoded into 9 bytes: the Blowfish key.
// So only the first nine characters of the key text matter. The effective key exists only
// inside the cipher; it is never stored or logged, and neither is the key text.
//
// Binary calls follow a size-query protocol: with no output buffer, or one that is too
// small, they write nothing and return the size needed; with a large enough buffer they
// copy, record the size (GetLastOutputSize) and return 0. A call that fails (bad
// arguments, data too large) is logged, writes nothing, records 0 and returns 0.
class TEncrypt {
public:
	// Default of the "encryptionkey" setting, used when the configuration has none.
	static constexpr char kDefaultKeyText[] = "7Q2WXr9mKZZP";

	// The key text the program enciphers with: the "encryptionkey" setting, or
	// kDefaultKeyText when it is not set.
	static str GetConfiguredKeyText();

	explicit TEncrypt(str keyText);
	~TEncrypt();
	TEncrypt(TEncrypt const&) = delete;
	TEncrypt& operator=(TEncrypt const&) = delete;

	// Pads and enciphers length bytes. The output is the enciphered bytes, or with asBase64
	// their Base64 text followed by a zero byte (the needed size counts that byte).
	uint32_t EncryptBinary(void const* data, uint32_t length, void* output, uint32_t outputSize, bool asBase64);
	// Deciphers length bytes (with inputIsBase64, length characters of Base64 text are
	// decoded first) and drops the padding; the output is the plain bytes.
	uint32_t DecryptBinary(void const* data, uint32_t length, void* output, uint32_t outputSize, bool inputIsBase64);

	// The Base64 text of the enciphered text, its terminating zero byte included in what is
	// enciphered; empty on failure.
	str EncryptStr(str text);
	// The text deciphered from Base64 text, up to its first zero byte; empty on failure.
	str DecryptStr(str text);

	// Bytes copied out by the last successful binary call; 0 before any.
	uint32_t GetLastOutputSize() const;

private:
	// Records size as the last output and copies it; returns 0 as the binary calls do.
	uint32_t CopyOut(void const* bytes, uint32_t size, void* output);

	std::unique_ptr<TBlowfish> mCipher;
};
