// Entry point of every test program. It sets the headless defaults before any test runs, so
// that a test binary behaves the same under ctest and when started by hand: SDL gets its
// dummy video driver unless the program is one of the X11 tests, SDL and OpenAL make no
// sound. A value already in the environment wins.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
#ifndef QM_TEST_NEEDS_X11
	setenv("SDL_VIDEODRIVER", "dummy", 0);
#endif
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	setenv("ALSOFT_DRIVERS", "null", 0);
	setenv("QM_SOURCE_DIR", QM_SOURCE_DIR, 0);
	testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
