/*
 * Scans the bytes in order and stops at the first unsafe one.
 */
#include "base/safestring.h"

bool SafeString(str text)
{
	char const* bytes = text.c_str();
	uint32_t length = text.length();
	for (uint32_t i = 0; i < length; ++i) {
		unsigned char byte = static_cast<unsigned char>(bytes[i]);
		if (byte > 191 || byte == 0)
			return false;
	}
	return true;
}
