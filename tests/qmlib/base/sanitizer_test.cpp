// The sanitizer build is recognised whichever compiler makes it: the leak checker's
// suppressions and the allocator's sanitizer mode depend on it, and a compiler that goes
// unrecognised reports the system libraries' blocks as leaks of ours.
#include "base/sanitizer.h"

#include <gtest/gtest.h>

TEST(Sanitizer, TheSanitizerBuildIsRecognisedUnderEveryCompiler)
{
	EXPECT_EQ(QM_ADDRESS_SANITIZER, QM_SANITIZER_BUILD);
}
