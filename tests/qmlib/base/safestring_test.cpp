#include "base/safestring.h"

#include <gtest/gtest.h>

namespace {

TEST(SafeString, RejectsLeadBytesOfMultiByteSequences)
{
	struct Case {
		char const* text;
		bool safe;
	} const cases[] = {
		{"", true},
		{"plain ASCII text 123 ~", true},
		{"\x80\x9F\xBF", true},     // continuation bytes (at most 191) are single-byte text
		{"caf\xE9", false},          // Latin-1 e acute is 233
		{"caf\xC3\xA9", false},      // UTF-8 lead byte 195
		{"\xC0", false},             // 192, the smallest rejected byte
		{"abc\xFF", false},          // the last byte counts too
		{"\xF0\x9F\x98\x80", false}, // four-byte sequence
	};
	for (auto const& c : cases)
		EXPECT_EQ(SafeString(c.text), c.safe) << c.text;
	EXPECT_TRUE(SafeString(str()));
}

} // namespace
