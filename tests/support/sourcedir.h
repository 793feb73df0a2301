#pragma once

// Where the project's sources are, for tests that read the demo data or their own fixtures.
// Given at run time by the one object that knows it, so that a test program's own sources
// compile to the same objects in every checkout and the compiler cache finds them again.
namespace qmtest {
char const* sourceDir();
// The game program this build made.
char const* gameProgram();
// The image-map maker (tools/mkatlas) this build made.
char const* atlasProgram();
}

#define QM_SOURCE_DIR (::qmtest::sourceDir())
